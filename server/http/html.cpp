/*
 * Builds page text from templates and values. render copies the template, sends plain strings
 * through escape and inserts Html unchanged, so a value's type decides how it is treated.
 * urlEncode serves query values and is applied before the finished address goes into a page or
 * header.
 */
#include "http/html.h"

namespace zorvik::server::html {

std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            // HTML does not allow a NUL character, so the replacement character stands in for it.
            case '\0': out += "&#xFFFD;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

Html render(std::string_view tpl, std::initializer_list<std::pair<std::string_view, Arg>> args) {
    std::string out;
    out.reserve(tpl.size() + 256);
    std::size_t pos = 0;
    // One pass over the template: pos moves on in tpl, not in the output, so a "{name}" inside an
    // inserted value is not expanded. An unclosed '{' ends the loop and the rest is copied as it
    // is.
    while (pos < tpl.size()) {
        const std::size_t open = tpl.find('{', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = tpl.find('}', open);
        if (close == std::string_view::npos) break;
        const std::string_view name = tpl.substr(open + 1, close - open - 1);
        const Arg* found = nullptr;
        for (const auto& [k, v] : args)
            if (k == name) found = &v;
        out.append(tpl.substr(pos, open - pos));
        if (!found)
            out.append(tpl.substr(open, close - open + 1));
        else if (auto* s = std::get_if<std::string>(found))
            out += escape(*s);
        else
            out += std::get<Html>(*found).text;
        pos = close + 1;
    }
    out.append(tpl.substr(pos));
    return Html{std::move(out)};
}

std::string urlEncode(std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~')
            out.push_back(static_cast<char>(c));
        else {
            // The unsigned char above keeps both indexes within 0 to 15: byte 0xE9 becomes "%E9".
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace zorvik::server::html
