// Web pages open in a new tab of the browser the game runs in.
#include "platform/shell.h"
#include "platform/web/web_js.h"
#include "platform/web/web_services.h"

namespace zorvik {

namespace platform::web {

namespace {

class TabShell : public Shell {
public:
    bool openUrl(std::string_view url) override {
        if (!isWebUrl(url)) return false;
        return zw_open_url(url.data(), url.size()) != 0;
    }
};

}  // namespace

Shell* createBrowser() { return new TabShell(); }

}  // namespace platform::web

}  // namespace zorvik
