/*
 * Looks up and sets header fields, decodes percent escapes and splits query or form text for the
 * plain request and response values. Header lookups scan the fields in order and ignore case, so
 * the first match wins, whereas parameter names must match exactly. percentDecode serves paths
 * directly and parameters through parseParams, which also turns + into a space.
 */
#include "net/message.h"

#include <cctype>

namespace zorvik::server::net {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    // Equal lengths first, so the loop can index both.
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Request::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (sameName(k, name)) return v;
    return "";
}

// Tells a header sent empty from one not sent, which header() cannot.
bool Request::hasHeader(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (sameName(k, name)) return true;
    return false;
}

std::string Request::param(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? "" : it->second;
}

void Response::set(std::string_view name, std::string value) {
    for (auto& [k, v] : headers)
        if (sameName(k, name)) {
            v = std::move(value);
            return;
        }
    headers.emplace_back(std::string(name), std::move(value));
}

void Response::add(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
}

bool Response::has(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (sameName(k, name)) return true;
    return false;
}

std::string Response::get(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (sameName(k, name)) return v;
    return "";
}

void Response::content(std::string text, std::string type) {
    body = std::move(text);
    // A file left set would be sent instead of the body.
    file.clear();
    set("Content-Type", std::move(type));
}

// `in` must not view `out`, which is cleared first. On failure `out` holds the part decoded so
// far.
bool percentDecode(std::string_view in, std::string& out, bool plusIsSpace) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            // Two digits must follow: "%4" fails here, while "%41" gives 4 * 16 + 1 = 65, an "A".
            if (i + 2 >= in.size()) return false;
            const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Output is not scanned again, so "%2541" becomes "%41".
            i += 2;
        } else if (c == '+' && plusIsSpace)
            out.push_back(' ');
        else
            out.push_back(c);
    }
    return true;
}

// Adds to `out` without clearing it, so a query and a form body can share one map.
void parseParams(std::string_view text, std::multimap<std::string, std::string>& out) {
    std::size_t pos = 0;
    // pos may equal the size, after a trailing & or for empty text; that last pair is empty and
    // skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find('&', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(pos, end - pos);
        if (!pair.empty()) {
            // Splits before decoding, so an escaped & or = stays part of its value. "a=b=c" gives
            // "b=c" for a, "flag" gives an empty value, and "=x" is dropped for want of a key.
            const std::size_t eq = pair.find('=');
            std::string key, value;
            const bool ok =
                percentDecode(pair.substr(0, eq), key, true) &&
                (eq == std::string_view::npos || percentDecode(pair.substr(eq + 1), value, true));
            if (ok && !key.empty()) out.emplace(std::move(key), std::move(value));
        }
        pos = end + 1;
    }
}

std::string_view reasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        default: return "Unknown";
    }
}

}  // namespace zorvik::server::net
