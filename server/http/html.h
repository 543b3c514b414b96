#pragma once
// The template layer. Every value put into a page is escaped unless it is already Html,
// which only this layer and the page code's own literals make.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zorvik::server::html {

struct Html {
    std::string text;
};

std::string escape(std::string_view s);
inline Html raw(std::string s) { return Html{std::move(s)}; }

// "{name}" in `tpl` is replaced by the value of that name: a string is escaped, Html is
// inserted as it is. An unknown name stays visible so that the mistake shows.
using Arg = std::variant<std::string, Html>;
Html render(std::string_view tpl, std::initializer_list<std::pair<std::string_view, Arg>> args);

// Percent-encoding for values put into a URL's query.
std::string urlEncode(std::string_view s);

}  // namespace zorvik::server::html
