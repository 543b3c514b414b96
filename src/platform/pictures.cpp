// What every backend does alike for a screenshot: encode it, name it, number the name.
#include "platform/pictures.h"

#include "platform/local_time.h"
#include "platform/png_encoder.h"

namespace zorvik {

namespace platform {

std::string pictureName(const std::tm& when) {
    char name[64];
    std::strftime(name, sizeof name, "zorvik-%Y-%m-%d-%H%M%S", &when);
    return std::string(name) + ".png";
}

NewPicture encodePictureNow(const uint32_t* pixels, int width, int height) {
    NewPicture picture;
    picture.png = encodePng(pixels, width, height);
    std::tm local{};
    localTime(std::time(nullptr), local);
    picture.name = pictureName(local);
    return picture;
}

std::string picturePath(const std::string& folder, char separator, const std::string& name, int n) {
    const size_t ext = name.size() >= 4 ? name.size() - 4 : name.size();  // before ".png"
    std::string file = folder + separator + name.substr(0, ext);
    if (n > 1) file.append(1, '-').append(std::to_string(n));
    return file + name.substr(ext);
}

}  // namespace platform

}  // namespace zorvik
