#pragma once
// The desktop's way of showing a web page: hand the URL to the user's browser.
#include <string_view>

namespace zorvik {

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens an http or https URL in the web browser. False when the URL is of another
    // kind or no browser could be started.
    virtual bool openUrl(std::string_view url) = 0;
};

// True for an absolute http:// or https:// URL (scheme in any case) with no control
// characters or blanks: the only kind the game hands to a browser.
bool isWebUrl(std::string_view url);

}  // namespace platform

}  // namespace zorvik
