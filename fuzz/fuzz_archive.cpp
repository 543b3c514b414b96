// Arbitrary bytes mounted as the resource archive, then looked up by the game's names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/data_file.h"
#include "engine_fuzz_support.h"

using namespace zorvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzzsupport::mountInPlace(bytes, size);
    static const char* const names[] = {"gamepal.pal", "intro.ani", "background_a.ani", "a", ""};
    for (const char* name : names) {
        DataFile f;
        if (!f.load(name)) continue;
        // A found entry is a copy of bytes that lie wholly inside the archive.
        if (f.size > size || f.resourceBacked || f.cursor != 0) std::abort();
        if (f.size && !f.data) std::abort();
        if (f.size) (void)std::memchr(f.data, 0xA5, f.size);
    }
    fuzzsupport::mountInPlace(nullptr, 0);
    return 0;
}
