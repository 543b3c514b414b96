// Screenshots as PNG downloads, named by the date and time.
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/pictures.h"
#include "platform/web/web_js.h"
#include "platform/web/web_services.h"

namespace zorvik {

namespace platform::web {

namespace {

class Downloads : public Pictures {
public:
    // On success `where` names the download; on failure it holds the reason, so it is filled on
    // each path.
    bool save(const uint32_t* pixels, int width, int height, std::string& where) override {
        if (!pixels || width <= 0 || height <= 0) {
            where = "there is no picture to keep";
            return false;
        }
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        // The page wants bytes in the order red, green, blue, alpha: 0x00123456 becomes 12 34 56
        // FF. The pixel's top byte is dropped and alpha set to 255, making the picture opaque.
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            rgba[4 * i] = uint8_t(pixels[i] >> 16);
            rgba[4 * i + 1] = uint8_t(pixels[i] >> 8);
            rgba[4 * i + 2] = uint8_t(pixels[i]);
            rgba[4 * i + 3] = 255;
        }
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char name[64];
        // Hyphens part the time because some systems refuse colons in file names. With a
        // four-digit year the name takes 30 characters, well within the buffer.
        std::strftime(name, sizeof name, "Zorvik %Y-%m-%d %H-%M-%S.png", &local);
        if (!zw_save_png(rgba.data(), width, height, name, std::strlen(name))) {
            where = "the browser cannot save pictures";
            return false;
        }
        where = std::string("your downloads (") + name + ")";
        return true;
    }
};

}  // namespace

Pictures* createPictures() { return new Downloads(); }

}  // namespace platform::web

}  // namespace zorvik
