// What the page can tell of the machine: little. The report then says "unknown".
#include <emscripten/emscripten.h>

#include "platform/system.h"
#include "platform/web/web_js.h"
#include "platform/web/web_services.h"

namespace zorvik {

namespace platform::web {

namespace {

class PageSystem : public System {
public:
    OsVersion version() override { return {}; }
    uint32_t processorType() override { return 0; }  // unknown: the page cannot tell
    std::string executablePath() override { return {}; }
    bool newGuid(std::array<uint8_t, 16>& out) override {
        return zw_random(out.data(), out.size()) != 0;
    }
    uint32_t seconds() override { return uint32_t(uint64_t(emscripten_get_now()) / 1000); }
};

}  // namespace

System* createMachineFacts() { return new PageSystem(); }

}  // namespace platform::web

}  // namespace zorvik
