// HTTP over libcurl loaded at run time. Each request is one easy transfer driven through a
// multi handle, so that a blocked exchange still calls the busy hook every few
// milliseconds and the window stays alive. The reply is kept up to a fixed size (the
// request's own for a download); a peer that sends more is cut off there rather than read
// to the end.
#include "platform/posix/posix_internet.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/runtime_internet.h"

namespace zorvik {

namespace platform {

namespace {

// The few parts of the library's binary interface we use, with their documented values.
using CurlCode = int;
constexpr CurlCode kOk = 0;
constexpr CurlCode kCouldNotConnect = 7;  // nobody listens there
constexpr CurlCode kWriteError = 23;
constexpr CurlCode kTimedOut = 28;
// In libcurl's numbering an option's value tells the type of its argument: below 10000 a long,
// from 10000 a data pointer, from 20000 a function pointer. Nothing checks this at the call, so a
// new option has to be passed with the matching type.
constexpr long kOptUrl = 10002;
constexpr long kOptWriteFunction = 20011;
constexpr long kOptWriteData = 10001;
constexpr long kOptPostFields = 10015;
constexpr long kOptPostFieldSize = 60;
constexpr long kOptHttpHeader = 10023;
constexpr long kOptUserAgent = 10018;
constexpr long kOptConnectTimeoutMs = 156;
constexpr long kOptTimeoutMs = 155;
constexpr long kOptNoSignal = 99;
constexpr long kOptProtocols = 181;
constexpr long kOptErrorBuffer = 10010;
constexpr long kOptPost = 47;
constexpr long kProtoHttpAndHttps = 1 | 2;
constexpr long kGlobalAll = 3;
constexpr int kMsgDone = 1;
constexpr size_t kErrorBufferSize = 256;

// Has to match the layout of libcurl's own CURLMsg, because run() reads these fields through a
// pointer that the library returns.
struct CurlMessage {
    int msg;
    void* easy;
    union {
        void* whatever;
        CurlCode result;
    } data;
};

// Left incomplete on purpose: the list is built and freed by libcurl, and this code just passes
// the pointer along.
struct Slist;

// Filled in by name from symbols(), so a member added here needs an entry there too, or it stays
// null.
struct Api {
    CurlCode (*global_init)(long);
    void* (*easy_init)();
    // Variadic, so arguments are not converted to what libcurl expects: numbers must be passed as
    // long, hence 1L and long(...) in sendRequest.
    CurlCode (*easy_setopt)(void*, long, ...);
    void (*easy_cleanup)(void*);
    const char* (*easy_strerror)(CurlCode);
    Slist* (*slist_append)(Slist*, const char*);
    void (*slist_free_all)(Slist*);
    void* (*multi_init)();
    int (*multi_add_handle)(void*, void*);
    int (*multi_perform)(void*, int*);
    int (*multi_wait)(void*, void*, unsigned, int, int*);
    CurlMessage* (*multi_info_read)(void*, int*);
    int (*multi_remove_handle)(void*, void*);
    int (*multi_cleanup)(void*);
};

// Time-outs of one exchange: a server that does not take the connection, and one that
// takes it and never answers.
constexpr long kConnectTimeoutMs = 5000;
// libcurl counts this from the start of the transfer, connecting included. A long download still
// arriving after 20 seconds therefore ends with kTimedOut.
constexpr long kExchangeTimeoutMs = 20000;
constexpr size_t kReplyLimit = kNetReplyLimit;

struct Root {
    std::string agent;
};
// `base` has no trailing slash, so a request's path has to bring its own.
struct Connection {
    NetHandle root = 0;
    std::string base;
};
// collect() writes into this object through a raw pointer while a transfer runs, so it must stay
// in `requests` until run() has returned.
struct Request : BufferedReply {
    NetHandle connection = 0;
    std::string verb, path;
    size_t limit = kReplyLimit;
    bool overflow = false;
};

// libcurl's write callback: a return value other than the bytes offered makes the transfer fail
// with kWriteError. With a limit of 100, 90 bytes held and 20 arriving, 10 are appended and 0 is
// returned; sendRequest then sees `overflow` and treats that error as success. A reply of exactly
// 100 bytes does not set `overflow`. The subtraction relies on the reply never being longer than
// the limit.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    const size_t n = size * count;
    const size_t room = r->limit - r->reply.size();
    if (n > room) {
        r->reply.append(data, room);
        r->overflow = true;
        return 0;  // ends the transfer: the rest is never read
    }
    r->reply.append(data, n);
    return n;
}

// strchr also finds the string's terminating zero, so a zero byte has to be excluded separately.
bool isUrlChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    return std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr && c != 0;
}

// The cast matters: isxdigit is undefined for the negative values a plain char can have.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Handles form a chain: a request names its connection, and a connection names its root.
// sendRequest walks that chain to put together the URL and the agent, run() drives the transfer,
// and collect() fills the reply that reply() hands to the base class.
class CurlInternet : public RuntimeInternet {
public:
    explicit CurlInternet(std::string file) : RuntimeInternet(std::move(file)) {}

    NetHandle open(std::string_view agent) override {
        if (!loaded()) return fail(1, "the HTTP library is not loaded");
        auto h = newHandle();
        roots[h] = Root{std::string(agent)};
        return h;
    }

    NetHandle connect(NetHandle root, std::string_view baseUrl) override {
        if (!roots.count(root)) return fail(1, "no such root handle");
        const bool http = baseUrl.rfind("http://", 0) == 0 && baseUrl.size() > 7;
        const bool https = baseUrl.rfind("https://", 0) == 0 && baseUrl.size() > 8;
        if (!http && !https) return fail(3, "the server address is not an http or https URL");
        std::string base(baseUrl);
        while (!base.empty() && base.back() == '/') base.pop_back();
        auto h = newHandle();
        connections[h] = Connection{root, base};
        return h;
    }

    NetHandle openRequest(NetHandle connection, std::string_view verb,
                          std::string_view path) override {
        if (!connections.count(connection)) return fail(1, "no such connection handle");
        auto h = newHandle();
        Request r;
        r.connection = connection;
        r.verb = std::string(verb);
        r.path = std::string(path);
        requests[h] = std::move(r);
        return h;
    }

    // Blocks until the transfer ends, calling the busy hook meanwhile. The connection and its root
    // must still be open, since at() throws when an entry is gone. An HTTP error status is no
    // failure here: libcurl delivers such a page like another reply unless told otherwise.
    bool sendRequest(NetHandle request, std::string_view headers, std::string_view body) override {
        auto it = requests.find(request);
        // A request that could not be opened has already reported why.
        if (it == requests.end()) return false;
        Request& r = it->second;
        const Connection& c = connections.at(r.connection);
        const Root& root = roots.at(c.root);
        // Clears what an earlier send left, so the same request can be sent again.
        r.reply.clear();
        r.readPos = 0;
        r.overflow = false;

        void* easy = api.easy_init();
        if (!easy) return fail(2, "cannot start a transfer") != 0;
        // Zeroed so that an empty text later means libcurl gave no details. libcurl keeps the
        // pointer, so the buffer has to outlive the easy handle.
        char errorText[kErrorBufferSize] = {};
        const std::string url = c.base + r.path;
        // libcurl does not copy the data given as kOptPostFields, so this copy has to live until
        // the transfer is over.
        const std::string bodyCopy(body);
        Slist* headerList = nullptr;
        // Splits the headers at CRLF and skips empty lines. For "A: 1\r\nB: 2" the first line ends
        // at 4, the next starts at 6 and ends at 10, and pos becomes 12, past the end.
        for (size_t pos = 0; pos < headers.size();) {
            size_t end = headers.find("\r\n", pos);
            if (end == std::string_view::npos) end = headers.size();
            if (end > pos) {
                const std::string line(headers.substr(pos, end - pos));
                // The append copies the text, so `line` may go out of scope, and it returns the
                // list's head, which has to be kept for freeing.
                headerList = api.slist_append(headerList, line.c_str());
            }
            pos = end + 2;
        }
        api.easy_setopt(easy, kOptErrorBuffer, errorText);
        api.easy_setopt(easy, kOptUrl, url.c_str());
        api.easy_setopt(easy, kOptProtocols, kProtoHttpAndHttps);
        api.easy_setopt(easy, kOptUserAgent, root.agent.c_str());
        // Keeps libcurl from using signals for its time-outs, which would disturb a process with
        // several threads.
        api.easy_setopt(easy, kOptNoSignal, 1L);
        api.easy_setopt(easy, kOptConnectTimeoutMs, kConnectTimeoutMs);
        api.easy_setopt(easy, kOptTimeoutMs, kExchangeTimeoutMs);
        api.easy_setopt(easy, kOptWriteFunction, &collect);
        api.easy_setopt(easy, kOptWriteData, &r);
        if (headerList) api.easy_setopt(easy, kOptHttpHeader, headerList);
        // Verbs other than "POST" are sent as libcurl's default, GET, and their body is ignored.
        if (r.verb == "POST") {
            api.easy_setopt(easy, kOptPost, 1L);
            // With the size given, libcurl does not look for a terminating zero, so a body with
            // zero bytes goes out whole.
            api.easy_setopt(easy, kOptPostFieldSize, long(bodyCopy.size()));
            api.easy_setopt(easy, kOptPostFields, bodyCopy.c_str());
        }

        CurlCode result = run(easy);
        // The easy handle goes first because it still refers to the header list.
        api.easy_cleanup(easy);
        if (headerList) api.slist_free_all(headerList);

        // A reply cut off at the limit is a reply: its first part is what the game reads.
        if (result == kWriteError && r.overflow) result = kOk;
        r.sent = true;
        if (result != kOk) {
            // The error buffer names the particular cause, such as the host; the general text for
            // the code is the fallback.
            const char* why = errorText[0] ? errorText : api.easy_strerror(result);
            fail(result, why ? why : "transfer failed");
            r.reply.clear();
            r.sent = false;
            return false;
        }
        return true;
    }

    // Has to be set before sendRequest to hold for the whole reply. Lowering it below what has
    // already arrived would break the subtraction in collect(). An unknown handle is ignored.
    void setReplyLimit(NetHandle request, size_t bytes) override {
        auto it = requests.find(request);
        if (it != requests.end()) it->second.limit = bytes;
    }

    bool canonicalizeUrl(std::string_view url, std::string& out) override {
        out = canonicalUrl(url);
        return true;
    }

    // Takes off the base to get back to libcurl's code: kNetErrorBase + 7 gives 7, which is
    // Refused.
    NetFailure failureKind(int code) const override {
        switch (code - kNetErrorBase) {
            case kCouldNotConnect: return NetFailure::Refused;
            case kTimedOut: return NetFailure::TimedOut;
            default: return NetFailure::Other;
        }
    }

    // Closing a connection or root does not close what was opened from it, so close requests
    // first. An unknown handle does nothing.
    void closeHandle(NetHandle h) override {
        if (requests.erase(h)) return;
        if (connections.erase(h)) return;
        roots.erase(h);
    }

protected:
    // RTLD_NOW makes a library with unresolved symbols fail here rather than in the middle of a
    // request.
    bool openLibrary(const std::string& file) override {
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        return handle != nullptr;
    }

    void* findSymbol(const char* name) override { return dlsym(handle, name); }

    std::vector<Symbol> symbols() override {
        return {
            {"curl_global_init", reinterpret_cast<void**>(&api.global_init)},
            {"curl_easy_init", reinterpret_cast<void**>(&api.easy_init)},
            {"curl_easy_setopt", reinterpret_cast<void**>(&api.easy_setopt)},
            {"curl_easy_cleanup", reinterpret_cast<void**>(&api.easy_cleanup)},
            {"curl_easy_strerror", reinterpret_cast<void**>(&api.easy_strerror)},
            {"curl_slist_append", reinterpret_cast<void**>(&api.slist_append)},
            {"curl_slist_free_all", reinterpret_cast<void**>(&api.slist_free_all)},
            {"curl_multi_init", reinterpret_cast<void**>(&api.multi_init)},
            {"curl_multi_add_handle", reinterpret_cast<void**>(&api.multi_add_handle)},
            {"curl_multi_perform", reinterpret_cast<void**>(&api.multi_perform)},
            {"curl_multi_wait", reinterpret_cast<void**>(&api.multi_wait)},
            {"curl_multi_info_read", reinterpret_cast<void**>(&api.multi_info_read)},
            {"curl_multi_remove_handle", reinterpret_cast<void**>(&api.multi_remove_handle)},
            {"curl_multi_cleanup", reinterpret_cast<void**>(&api.multi_cleanup)},
        };
    }

    // Null means success; otherwise the name of the call that failed is returned.
    const char* start() override {
        return api.global_init(kGlobalAll) == kOk ? nullptr : "curl_global_init";
    }

    // The pointer leads into `requests` and is valid until that handle is closed.
    BufferedReply* reply(NetHandle request) override {
        auto it = requests.find(request);
        return it == requests.end() ? nullptr : &it->second;
    }

private:
    // Runs one transfer to its end and returns its result. The initial 2, the code sendRequest
    // also uses when it cannot start, stands if the loop ends without a completion message.
    CurlCode run(void* easy) {
        void* multi = api.multi_init();
        if (!multi) return 2;
        api.multi_add_handle(multi, easy);
        CurlCode result = 2;
        for (bool done = false; !done;) {
            int running = 0;
            if (api.multi_perform(multi, &running) != 0) break;
            int left = 0;
            while (CurlMessage* m = api.multi_info_read(multi, &left)) {
                if (m->msg == kMsgDone && m->easy == easy) {
                    // Copied at once, because the message belongs to the multi handle and does not
                    // outlive the clean-up below.
                    result = m->data.result;
                    done = true;
                }
            }
            // Stopping when nothing runs any more keeps the loop from spinning forever if no
            // completion message came.
            if (done || running == 0) break;
            int fds = 0;
            // Waits for socket activity, at most 15 ms, so that busyTick() gets its turn even when
            // the server is silent.
            api.multi_wait(multi, nullptr, 0, 15, &fds);
            busyTick();
        }
        // libcurl wants the easy handle detached before the multi handle is cleaned up;
        // sendRequest frees the easy handle after that.
        api.multi_remove_handle(multi, easy);
        api.multi_cleanup(multi);
        return result;
    }

    void* handle = nullptr;  // never closed: the library stays for the run
    Api api{};
    std::map<NetHandle, Root> roots;
    std::map<NetHandle, Connection> connections;
    // A std::map keeps its elements in place when others are added or removed, which the pointers
    // held by libcurl and returned by reply() depend on.
    std::map<NetHandle, Request> requests;
};

}  // namespace

// Existing escapes stay as they are, so running the result through again changes nothing. "a b%zz"
// becomes "a%20b%25zz", while "%2F" is kept.
std::string canonicalUrl(std::string_view url) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // Both digits must lie inside the text, so the "%" ending "50%" is escaped to "%25". For a
        // real escape just the "%" is copied here; its digits pass as ordinary characters in the
        // next two rounds.
        if (c == '%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2])) {
            out.push_back('%');
        } else if (c != '%' && isUrlChar(c)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// The caller owns the returned object.
InternetLibrary* createCurlInternet(const std::string& libraryFile) {
    return new CurlInternet(httpLibraryFile(libraryFile, "libcurl.so.4"));
}

}  // namespace platform

}  // namespace zorvik
