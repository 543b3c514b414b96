// Screenshots on Windows.
#include "platform/win32/win32_pictures.h"

#include <windows.h>

#include "platform/posix/atomic_file.h"
#include "platform/win32/win32_folders.h"

namespace zorvik {

namespace platform::win32 {

// On success `where` receives the path of the new file, on failure the reason as a text.
bool Win32Pictures::save(const uint32_t* pixels, int width, int height, std::string& where) {
    const std::string folder = picturesFolder();
    if (folder.empty()) {
        where = "no Pictures folder to keep pictures in";
        return false;
    }
    const NewPicture picture = encodePictureNow(pixels, width, height);
    if (picture.png.empty()) {
        where = "the picture could not be encoded";
        return false;
    }
    // Tries the numbers 1 to 99 with the same picture name, so pictures that share a name get
    // different files.
    for (int n = 1; n < 100; ++n) {
        const std::string file = picturePath(folder, '\\', picture.name, n);
        if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        std::string why;
        // A failed write ends the search at once: the next number would go to the same folder. The
        // writer's own reason is preferred when it gives one.
        if (!writeFileAtomically(file, picture.png, {}, &why)) {
            where = why.empty() ? "the picture could not be written" : why;
            return false;
        }
        where = file;
        return true;
    }
    where = "too many pictures taken this second";
    return false;
}

}  // namespace platform::win32

}  // namespace zorvik
