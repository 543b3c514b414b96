#pragma once
// The game's run-length image files: a big-endian frame count, then per frame the magic
// "kqv/rle\0", width and height (u16 BE), the frame's escape byte and the token stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetc {

struct IndexedFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height bytes, row-major
};

// The byte value that occurs least often in the frame (the lowest such value on a tie), so
// that as few literal bytes as possible have to be written as runs.
uint8_t chooseEscape(const std::vector<uint8_t>& pixels);

// Runs of four or more equal bytes, and every occurrence of the escape byte, become
// E V N tokens (N at most 255); everything else is written literally.
constexpr size_t kMinRun = 4;
void encodeFrame(const IndexedFrame& frame, std::vector<uint8_t>& out);
std::vector<uint8_t> encodeFile(const std::vector<IndexedFrame>& frames);

// A bounds-checked reader of the same format, for the tools' own checks. Returns nothing
// (and a reason in *error) on a damaged file; never reads past `size`.
std::optional<std::vector<IndexedFrame>> decodeFile(const uint8_t* data, size_t size,
                                                    std::string* error = nullptr);

}  // namespace assetc
