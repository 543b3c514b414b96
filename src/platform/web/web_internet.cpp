// HTTP through the page's fetch. The page's own origin is the only server it can reach
// (the browser's rules), which is where the game's server is. An exchange suspends the
// program until fetch answers; the page goes on meanwhile, so no busy hook is needed.
#include <cstdlib>
#include <map>

#include "platform/internet.h"
#include "platform/posix/posix_internet.h"
#include "platform/web/web_js.h"
#include "platform/web/web_services.h"

namespace zorvik {

namespace platform::web {

namespace {

// The base has lost its trailing slashes in connect(), so sendRequest() can append a path
// directly.
struct Connection {
    std::string base;
};
// Holds the connection's handle instead of its URL; the full address is put together on each send.
// The limit starts at kNetReplyLimit until setReplyLimit() changes it.
struct Request : BufferedReply {
    NetHandle connection = 0;
    std::string verb, path;
    size_t limit = kNetReplyLimit;
};

class FetchInternet : public InternetLibrary {
public:
    NetLoad load(std::string* missing) override {
        if (missing) missing->clear();
        return NetLoad::Loaded;
    }
    std::string libraryName() const override { return "the browser's fetch"; }

    // Roots, connections and requests draw their handles from the one counter, which starts at 1.
    // A number is therefore in at most one of the three maps, and 0 is left to mean failure.
    NetHandle open(std::string_view) override {
        roots[next] = true;
        return next++;
    }
    NetHandle connect(NetHandle root, std::string_view baseUrl) override {
        if (!roots.count(root)) return fail(1, "no such root handle");
        const bool http = baseUrl.rfind("http://", 0) == 0 && baseUrl.size() > 7;
        const bool https = baseUrl.rfind("https://", 0) == 0 && baseUrl.size() > 8;
        if (!http && !https) return fail(3, "the server address is not an http or https URL");
        std::string base(baseUrl);
        while (!base.empty() && base.back() == '/') base.pop_back();
        connections[next] = Connection{base};
        return next++;
    }
    NetHandle openRequest(NetHandle connection, std::string_view verb,
                          std::string_view path) override {
        if (!connections.count(connection)) return fail(1, "no such connection handle");
        Request r;
        r.connection = connection;
        r.verb = std::string(verb);
        r.path = std::string(path);
        requests[next] = std::move(r);
        return next++;
    }
    // Blocks until the page has the whole reply, which readFile() then hands out piece by piece.
    bool sendRequest(NetHandle request, std::string_view headers, std::string_view body) override {
        auto it = requests.find(request);
        if (it == requests.end()) return false;  // its opening already said why
        Request& r = it->second;
        const std::string url = connections.at(r.connection).base + r.path;
        // The earlier reply goes first, so a request sent again and failing leaves no old bytes to
        // read.
        r.reply.clear();
        r.readPos = 0;
        r.sent = false;
        // The third element goes in as the most bytes to keep; the second comes back as the body's
        // length.
        int32_t out[3] = {0, 0, int32_t(r.limit)};
        char* reply = zw_fetch(r.verb.data(), r.verb.size(), url.data(), url.size(), headers.data(),
                               headers.size(), body.data(), body.size(), out);
        if (!reply) {
            fail(29, "cannot reach the server (" + url + ")");
            return false;
        }
        r.reply = takeBuffer(reply, uint32_t(out[1]));
        r.sent = true;
        return true;
    }
    // The count is zeroed before the lookup, so an unknown handle reports no bytes along with
    // false.
    bool readFile(NetHandle request, char* buffer, size_t size, size_t* read) override {
        *read = 0;
        auto it = requests.find(request);
        return it != requests.end() && it->second.read(buffer, size, read);
    }
    void setReplyLimit(NetHandle request, size_t bytes) override {
        auto it = requests.find(request);
        if (it != requests.end()) it->second.limit = bytes;
    }
    bool canonicalizeUrl(std::string_view url, std::string& out) override {
        out = canonicalUrl(url);
        return true;
    }
    // A handle is in one map at most, so the first erase that removes something ends the search.
    void closeHandle(NetHandle h) override {
        if (requests.erase(h)) return;
        if (connections.erase(h)) return;
        roots.erase(h);
    }
    void lastResponseInfo(int* code, std::string* text) override {
        *code = lastCode;
        *text = lastText;
    }
    void setBusyHook(std::function<void()>) override {}

private:
    // Returns 0 so that a method giving out handles can record the error and fail in one
    // statement: fail(3, ...) stores kNetErrorBase + 3. Success does not reset these values, so
    // lastResponseInfo() tells of the latest failure.
    NetHandle fail(int code, const std::string& text) {
        lastCode = kNetErrorBase + code;
        lastText = text;
        return 0;
    }
    NetHandle next = 1;
    std::map<NetHandle, bool> roots;
    std::map<NetHandle, Connection> connections;
    std::map<NetHandle, Request> requests;
    int lastCode = 0;
    std::string lastText;
};

}  // namespace

InternetLibrary* createInternet() { return new FetchInternet(); }

}  // namespace platform::web

}  // namespace zorvik
