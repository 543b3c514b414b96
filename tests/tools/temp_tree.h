#pragma once
// A scratch folder for one test, removed afterwards, with helpers that write source files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "asset_table.h"

namespace testtree {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorvik-tools-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::filesystem::path path;
};

// An SVG of the given size: a filled rectangle inset by `inset` px on a clear ground.
inline std::string svg(int w, int h, const std::string& fill = "#3366cc", int inset = 1,
                       const std::string& viewBox = "") {
    const std::string box =
        viewBox.empty() ? "0 0 " + std::to_string(w) + " " + std::to_string(h) : viewBox;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" viewBox=\"" + box + "\"><rect x=\"" +
           std::to_string(inset) + "\" y=\"" + std::to_string(inset) + "\" width=\"" +
           std::to_string(std::max(1, w - 2 * inset)) + "\" height=\"" +
           std::to_string(std::max(1, h - 2 * inset)) + "\" fill=\"" + fill + "\"/></svg>";
}

// A font source that draws every glyph of the order as a box.
inline std::string fontSource() {
    std::string text = "; test font\n";
    for (uint8_t c : assetc::glyphOrder()) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", c);
        text += std::string("\nglyph ") + name + "\n";
        for (int y = 0; y < assetc::kGlyphHeight; ++y)
            text += (y >= 3 && y <= 11) ? ".#####..\n" : "........\n";
    }
    return text;
}

// A complete source tree at the binding frame sizes, with one short clip per number.
inline void writeSourceTree(const TempDir& dir) {
    static const char* colours[] = {"#e0306a", "#30c0e0", "#f0c040", "#60d070", "#8040c0"};
    int k = 0;
    for (const assetc::SetEntry& set : assetc::animationSets())
        for (size_t f = 0; f < set.frames.size(); ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "art/%s/%02zu-frame.svg", set.folder, f);
            dir.write(name, svg(set.frames[f].width, set.frames[f].height, colours[k++ % 5]));
        }
    dir.write("art/icon/00-icon.svg", svg(64, 64, "#ff00ff", 4));
    dir.write("font/glyphs.txt", fontSource());
    for (int clip : assetc::clipNumbers())
        dir.write("sound/" + std::to_string(clip) + "-test.txt",
                  "tempo 60\nlength 0.2s\ninst t tone wave=sine a=0.01 d=0.1 s=0.5 r=0.02\n"
                  "note t 0 0.1 A4\n");
}

}  // namespace testtree
