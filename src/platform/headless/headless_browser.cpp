// Recorded URLs.
#include "platform/headless/headless_browser.h"

namespace zorvik {

namespace platform::headless {

bool HeadlessShell::openUrl(std::string_view url) {
    opened.emplace_back(url);
    return browserWorks && isWebUrl(url);
}

}  // namespace platform::headless

}  // namespace zorvik
