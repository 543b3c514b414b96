// Arbitrary bytes through every DataFile reader and a full RIFF chunk walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/data_file.h"

using namespace zorvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    DataFile f;
    f.data = size ? bytes : nullptr;
    f.size = uint32_t(size);
    f.resourceBacked = true;
    f.rewind();

    // The walk must end: every chunk header moves the cursor forward or ends the data.
    uint32_t form = f.openRiff();
    (void)form;
    for (uint32_t chunks = 0;; ++chunks) {
        const uint32_t id = f.nextChunk();
        if (id == kRiffEnd) break;
        if (f.cursor > f.size || chunks > size) std::abort();
        const uint8_t* p = f.cursorPointer();
        if (p && f.remaining() > 0) (void)*p;
    }

    f.rewind();
    while (!f.endReached) {
        switch (f.readByte() & 7) {
            case 0: f.readU16BE(); break;
            case 1: f.readU16LE(); break;
            case 2: f.readU32BE(); break;
            case 3: f.readU32LE(); break;
            case 4: f.matchString("kqv/rle"); break;
            case 5: f.matchString(""); break;
            default: break;
        }
        if (f.cursor > f.size) std::abort();
    }

    // A private copy behaves like the original.
    DataFile copy;
    copy.append(bytes, uint32_t(size));
    if (copy.size != size) std::abort();
    return 0;
}
