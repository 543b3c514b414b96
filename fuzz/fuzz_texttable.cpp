// TextTable::load on arbitrary text, then look-ups of every key it found: no record may
// run outside the source, and every key must find a text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/text_table.h"

using namespace zorvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);  // zero-terminated copy
    TextTable table;
    table.load(source.c_str());
    if (table.keys.size() != table.texts.size()) std::abort();
    for (const std::string& key : table.keys) {
        if (key.size() > 1023 || !table.lookup(key.c_str())) std::abort();
    }
    for (const std::string& text : table.texts)
        if (text.size() > 8095) std::abort();
    table.clear();
    return 0;
}
