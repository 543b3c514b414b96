#pragma once
// A request as the handlers see it and the response they fill in: plain values, no socket
// and no parser behind them, so that handlers never see the HTTP library.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::server::net {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;  // HEAD is served as GET, with the body left off the answer
    std::string target;  // as sent: path and query
    std::string path;    // percent-decoded
    std::string query;   // after '?', as sent
    Fields headers;
    std::string body;
    std::string remoteAddr;
    bool head = false;
    // The query's values, then those of an application/x-www-form-urlencoded body.
    std::multimap<std::string, std::string> params;

    // The first value of a header (names compare without case), or "".
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    bool hasParam(const std::string& name) const { return params.count(name) > 0; }
    // The first value of a parameter, or "".
    std::string param(const std::string& name) const;
};

struct Response {
    int status = 200;
    Fields headers;
    std::string body;
    // When set, the body is this file's content, streamed from disk.
    std::string file;
    bool close = false;  // end the connection after this answer

    void set(std::string_view name, std::string value);  // replaces
    void add(std::string name, std::string value);       // appends (Set-Cookie)
    bool has(std::string_view name) const;
    std::string get(std::string_view name) const;
    void content(std::string text, std::string type);
};

// Percent-decoding; with `plusIsSpace` for query and form values. False on a broken escape.
bool percentDecode(std::string_view in, std::string& out, bool plusIsSpace);
// "a=1&b=2" into `out`; broken pairs are skipped.
void parseParams(std::string_view text, std::multimap<std::string, std::string>& out);
// The text of a status code ("Not Found").
std::string_view reasonOf(int status);

}  // namespace zorvik::server::net
