#pragma once
// HTTP through a library loaded at run time, in the shape the online code expects: a root
// handle, a connection to one server, a request sent with headers and a body, its reply
// read in pieces, URL canonicalisation, and the last error as a code and a text. The game
// starts and plays without the library; only `load` then fails.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace zorvik {

namespace platform {

using NetHandle = uintptr_t;  // 0 is no handle

enum class NetLoad {
    Loaded,           // every function resolved
    LibraryMissing,   // the library file cannot be loaded
    FunctionMissing,  // `missing` names the first function it lacks
};

// Error codes of the library's own failures start here, above every status a server
// sends, so that a transport error is never read as a reply.
constexpr int kNetErrorBase = 12000;

// What a failed exchange means to the player, whatever the library's own code for it.
enum class NetFailure {
    Other,
    TimedOut,  // the server took the connection but did not answer in time
    Refused,   // nobody took the connection: the server is down or not reachable there
};

// Every reply the game reads fits in one read of this many bytes; the rest is never read.
constexpr size_t kNetReplyLimit = 16383;

// A request's reply as the backends keep it once the exchange is over, read out in pieces.
struct BufferedReply {
    std::string reply;
    size_t readPos = 0;
    bool sent = false;

    // The next bytes into `buffer` (raw: the caller terminates them where it needs text).
    // False when nothing was received; the failure that caused it stays the last error.
    bool read(char* buffer, size_t size, size_t* got) {
        *got = 0;
        if (!sent) return false;
        const size_t n = std::min(size, reply.size() - readPos);
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
        std::memcpy(buffer, reply.data() + readPos, n);
        readPos += n;
        *got = n;
        return true;
    }
};

class InternetLibrary {
public:
    virtual ~InternetLibrary() = default;
    // Loads and resolves the library the first time; later calls answer the same.
    virtual NetLoad load(std::string* missing) = 0;
    // The library's file name, for messages.
    virtual std::string libraryName() const = 0;

    virtual NetHandle open(std::string_view agent) = 0;
    // A connection to the server at `baseUrl` ("http://host:port", or https). No bytes
    // move yet. 0 when the URL is not an http or https base.
    virtual NetHandle connect(NetHandle root, std::string_view baseUrl) = 0;
    virtual NetHandle openRequest(NetHandle connection, std::string_view verb,
                                  std::string_view path) = 0;
    // Runs the whole exchange; false on a transport failure or time-out. `headers` holds
    // header lines separated by CR LF.
    virtual bool sendRequest(NetHandle request, std::string_view headers,
                             std::string_view body) = 0;
    // Copies up to `size` bytes of the reply body; `*read` 0 at its end.
    virtual bool readFile(NetHandle request, char* buffer, size_t size, size_t* read) = 0;
    // Keeps up to `bytes` of this request's reply instead of kNetReplyLimit, for a download;
    // called before sendRequest. The rest of a longer reply is never read.
    virtual void setReplyLimit(NetHandle request, size_t bytes) = 0;
    // Escapes the characters a URL cannot carry; keeps what is already escaped.
    virtual bool canonicalizeUrl(std::string_view url, std::string& out) = 0;
    virtual void closeHandle(NetHandle handle) = 0;
    // The last failure of this library: a code from kNetErrorBase and its text.
    virtual void lastResponseInfo(int* code, std::string* text) = 0;
    // What a code that lastResponseInfo gave means; Other for the codes it does not sort.
    virtual NetFailure failureKind(int code) const {
        (void)code;
        return NetFailure::Other;
    }
    // Called every few milliseconds while an exchange blocks, so that the caller can keep
    // its window alive. Empty: nothing is called.
    virtual void setBusyHook(std::function<void()> hook) = 0;
};

}  // namespace platform

}  // namespace zorvik
