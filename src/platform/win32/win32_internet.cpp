// HTTP over WinINet, loaded at run time so that the game starts without it. Each exchange
// (send, then the whole reply up to a fixed size, or the request's own) runs on a worker thread while the caller's
// busy hook is called every few milliseconds; an exchange that outlasts its time-out has
// its request handle closed, which ends WinINet's blocked call. Errors are WinINet's own
// codes, which start at kNetErrorBase as the interface wants, with WinINet's text.
#include <windows.h>
// After windows.h, which it builds on.
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/runtime_internet.h"

#include "platform/win32/win32_internet.h"

namespace zorvik {

namespace platform::win32 {

namespace {

// Time-outs of one exchange: a server that does not take the connection, and one that
// takes it and never answers.
constexpr DWORD kConnectTimeoutMs = 5000;
constexpr DWORD kExchangeTimeoutMs = 20000;
constexpr size_t kReplyLimit = kNetReplyLimit;
constexpr DWORD kBusyEveryMs = 15;

struct Api {
    decltype(&::InternetOpenA) open;
    decltype(&::InternetConnectA) connect;
    decltype(&::HttpOpenRequestA) openRequest;
    decltype(&::HttpSendRequestA) sendRequest;
    decltype(&::InternetReadFile) readFile;
    decltype(&::InternetGetLastResponseInfoA) lastResponseInfo;
    decltype(&::InternetCloseHandle) closeHandle;
    decltype(&::InternetCanonicalizeUrlA) canonicalizeUrl;
    decltype(&::InternetSetOptionA) setOption;
};

struct Connection {
    HINTERNET handle = nullptr;
    std::string prefix;  // the base URL's own path, before every request's
    bool secure = false;
};
struct Request : BufferedReply {
    HINTERNET handle = nullptr;
    size_t limit = kReplyLimit;
};

// What the worker thread found: WinINet's error state is per thread.
struct Outcome {
    bool ok = false;
    DWORD error = 0;
    std::string text;
    std::string reply;
};

class WinInet : public RuntimeInternet {
public:
    explicit WinInet(std::string file) : RuntimeInternet(std::move(file)) {}

    NetHandle open(std::string_view agent) override {
        if (!loaded()) return fail(1, "the HTTP library is not loaded");
        const std::string name(agent);
        HINTERNET h = api.open(name.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        if (!h) return failFromSystem(GetLastError());
        DWORD connectMs = kConnectTimeoutMs, exchangeMs = kExchangeTimeoutMs;
        api.setOption(h, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
        api.setOption(h, INTERNET_OPTION_SEND_TIMEOUT, &exchangeMs, sizeof exchangeMs);
        api.setOption(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &exchangeMs, sizeof exchangeMs);
        const NetHandle id = newHandle();
        roots[id] = h;
        return id;
    }

    NetHandle connect(NetHandle root, std::string_view baseUrl) override {
        auto r = roots.find(root);
        if (r == roots.end()) return fail(1, "no such root handle");
        Connection c;
        std::string_view rest;
        if (baseUrl.rfind("http://", 0) == 0 && baseUrl.size() > 7) {
            rest = baseUrl.substr(7);
        } else if (baseUrl.rfind("https://", 0) == 0 && baseUrl.size() > 8) {
            rest = baseUrl.substr(8);
            c.secure = true;
        } else {
            return fail(3, "the server address is not an http or https URL");
        }
        const size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        if (slash != std::string_view::npos) c.prefix = std::string(rest.substr(slash));
        while (!c.prefix.empty() && c.prefix.back() == '/') c.prefix.pop_back();
        // host, host:port, [v6] or [v6]:port; no user names in a server address.
        std::string host;
        INTERNET_PORT port = c.secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
        const size_t colon = authority.rfind(':');
        const size_t bracket = authority.rfind(']');
        if (colon != std::string_view::npos &&
            (bracket == std::string_view::npos || colon > bracket)) {
            const std::string digits(authority.substr(colon + 1));
            char* end = nullptr;
            const unsigned long n = std::strtoul(digits.c_str(), &end, 10);
            if (digits.empty() || *end || n == 0 || n > 65535)
                return fail(3, "the server address has a bad port");
            port = INTERNET_PORT(n);
            authority = authority.substr(0, colon);
        }
        host = std::string(authority);
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        if (host.empty() || host.find('@') != std::string::npos)
            return fail(3, "the server address has no host");
        // For HTTP this only records the server: no bytes move yet.
        c.handle = api.connect(r->second, host.c_str(), port, nullptr, nullptr,
                               INTERNET_SERVICE_HTTP, 0, 0);
        if (!c.handle) return failFromSystem(GetLastError());
        const NetHandle id = newHandle();
        connections[id] = std::move(c);
        return id;
    }

    NetHandle openRequest(NetHandle connection, std::string_view verb,
                          std::string_view path) override {
        auto c = connections.find(connection);
        if (c == connections.end()) return fail(1, "no such connection handle");
        const std::string v(verb), target = c->second.prefix + std::string(path);
        // Nothing cached, stored or followed: each exchange is exactly the one asked for.
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                      INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI |
                      INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_PRAGMA_NOCACHE;
        if (c->second.secure) flags |= INTERNET_FLAG_SECURE;
        HINTERNET h = api.openRequest(c->second.handle, v.c_str(), target.c_str(), nullptr, nullptr,
                                      nullptr, flags, 0);
        if (!h) return failFromSystem(GetLastError());
        const NetHandle id = newHandle();
        requests[id].handle = h;
        return id;
    }

    bool sendRequest(NetHandle request, std::string_view headers, std::string_view body) override {
        auto it = requests.find(request);
        // A request that could not be opened has already reported why.
        if (it == requests.end()) return false;
        Request& r = it->second;
        r.reply.clear();
        r.readPos = 0;
        r.sent = false;

        auto outcome = std::make_shared<Outcome>();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        HINTERNET handle = r.handle;
        Api calls = api;
        HMODULE library = module;
        const size_t limit = r.limit;
        std::thread worker([outcome, finished, handle, calls, library, limit,
                            h = std::string(headers), b = std::string(body)]() mutable {
            exchange(calls, library, handle, h, b, limit, *outcome);
            finished->store(true);
        });
        const ULONGLONG start = GetTickCount64();
        bool timedOut = false;
        while (!finished->load()) {
            if (GetTickCount64() - start > kExchangeTimeoutMs) {
                // Meant to end the blocked call on the worker; the handle is gone with it.
                timedOut = true;
                api.closeHandle(handle);
                r.handle = nullptr;
                break;
            }
            Sleep(kBusyEveryMs);
            busyTick();
        }
        // A call the closed handle did not end (Wine's keeps waiting on the socket) must not
        // hold the game past the time-out: the worker keeps only its own copies.
        if (timedOut)
            worker.detach();
        else
            worker.join();
        if (timedOut) {
            fail(ERROR_INTERNET_TIMEOUT - kNetErrorBase, "the exchange took too long");
            return false;
        }
        if (!outcome->ok) {
            failWithCode(
                outcome->error >= DWORD(kNetErrorBase) ? int(outcome->error) : kNetErrorBase + 2,
                outcome->text);
            return false;
        }
        r.reply = std::move(outcome->reply);
        r.sent = true;
        return true;
    }

    void setReplyLimit(NetHandle request, size_t bytes) override {
        auto it = requests.find(request);
        if (it != requests.end()) it->second.limit = bytes;
    }

    bool canonicalizeUrl(std::string_view url, std::string& out) override {
        if (!loaded()) return false;
        const std::string in(url);
        DWORD size = DWORD(in.size() * 3 + 16);
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string buffer(size_t(size) + 1, '\0');
            DWORD n = size;
            if (api.canonicalizeUrl(in.c_str(), buffer.data(), &n, 0)) {
                buffer.resize(n);
                out = std::move(buffer);
                return true;
            }
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
            size = n + 1;
        }
        return false;
    }

    void closeHandle(NetHandle h) override {
        if (auto r = requests.find(h); r != requests.end()) {
            if (r->second.handle) api.closeHandle(r->second.handle);
            requests.erase(r);
        } else if (auto c = connections.find(h); c != connections.end()) {
            api.closeHandle(c->second.handle);
            connections.erase(c);
        } else if (auto root = roots.find(h); root != roots.end()) {
            api.closeHandle(root->second);
            roots.erase(root);
        }
    }

    NetFailure failureKind(int code) const override {
        switch (DWORD(code)) {
            case ERROR_INTERNET_CANNOT_CONNECT: return NetFailure::Refused;
            case ERROR_INTERNET_TIMEOUT: return NetFailure::TimedOut;
            default: return NetFailure::Other;
        }
    }

protected:
    bool openLibrary(const std::string& file) override {
        module = LoadLibraryA(file.c_str());
        return module != nullptr;
    }

    void* findSymbol(const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(module, name));
    }

    std::vector<Symbol> symbols() override {
        return {
            {"InternetOpenA", reinterpret_cast<void**>(&api.open)},
            {"InternetConnectA", reinterpret_cast<void**>(&api.connect)},
            {"HttpOpenRequestA", reinterpret_cast<void**>(&api.openRequest)},
            {"HttpSendRequestA", reinterpret_cast<void**>(&api.sendRequest)},
            {"InternetReadFile", reinterpret_cast<void**>(&api.readFile)},
            {"InternetGetLastResponseInfoA", reinterpret_cast<void**>(&api.lastResponseInfo)},
            {"InternetCloseHandle", reinterpret_cast<void**>(&api.closeHandle)},
            {"InternetCanonicalizeUrlA", reinterpret_cast<void**>(&api.canonicalizeUrl)},
            {"InternetSetOptionA", reinterpret_cast<void**>(&api.setOption)},
        };
    }

    BufferedReply* reply(NetHandle request) override {
        auto it = requests.find(request);
        return it == requests.end() ? nullptr : &it->second;
    }

private:
    static void exchange(const Api& api, HMODULE library, HINTERNET request, std::string& headers,
                         std::string& body, size_t limit, Outcome& out) {
        const BOOL sent = api.sendRequest(request, headers.empty() ? nullptr : headers.c_str(),
                                          DWORD(headers.size()),
                                          body.empty() ? nullptr : body.data(), DWORD(body.size()));
        if (!sent) {
            describe(api, library, GetLastError(), out);
            return;
        }
        char buffer[4096];
        while (out.reply.size() < limit) {
            DWORD got = 0;
            const DWORD want = DWORD(std::min(sizeof buffer, limit - out.reply.size()));
            if (!api.readFile(request, buffer, want, &got)) {
                describe(api, library, GetLastError(), out);
                out.reply.clear();
                return;
            }
            if (got == 0) break;
            out.reply.append(buffer, got);
        }
        out.ok = true;  // a reply cut off at the limit is a reply: its first part is read
    }

    // WinINet's text for its error: the server's own words for an extended error, else the
    // message table of the library.
    static void describe(const Api& api, HMODULE library, DWORD error, Outcome& out) {
        out.error = error;
        if (error == ERROR_INTERNET_EXTENDED_ERROR) {
            DWORD code = 0;
            char text[512];
            DWORD size = sizeof text;
            if (api.lastResponseInfo(&code, text, &size) && size > 0) {
                out.text.assign(text, std::min<DWORD>(size, sizeof text - 1));
                return;
            }
        }
        char text[512] = {};
        const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       library, error, 0, text, sizeof text, nullptr);
        out.text.assign(text, n);
        while (!out.text.empty() && (out.text.back() == '\n' || out.text.back() == '\r'))
            out.text.pop_back();
        if (out.text.empty()) out.text = "HTTP error " + std::to_string(error);
    }

    NetHandle failFromSystem(DWORD error) {
        Outcome o;
        describe(api, module, error, o);
        failWithCode(error >= DWORD(kNetErrorBase) ? int(error) : kNetErrorBase + 2, o.text);
        return 0;
    }

    HMODULE module = nullptr;  // never freed: the library stays for the run
    Api api{};
    std::map<NetHandle, HINTERNET> roots;
    std::map<NetHandle, Connection> connections;
    std::map<NetHandle, Request> requests;
};

}  // namespace

InternetLibrary* createWinInet(const std::string& libraryFile) {
    return new WinInet(httpLibraryFile(libraryFile, "wininet.dll"));
}

}  // namespace platform::win32

}  // namespace zorvik
