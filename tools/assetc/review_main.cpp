// zorvik-review: review sheets of the built assets, for the people drawing them.
//   zorvik-review --assets <build>/assets --out <dir>
// writes contact-sheet.png (every frame over a checkerboard), play-scene.png,
// play-scene-b.png and round-end.png (the play screen with every node at its place, 2x).
#include <cstdio>
#include <string>

#include "review.h"

int main(int argc, char** argv) {
    std::filesystem::path assetsDir, outDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--assets")
            assetsDir = argv[i + 1];
        else if (arg == "--out")
            outDir = argv[i + 1];
    }
    if (assetsDir.empty() || outDir.empty()) {
        std::fprintf(stderr, "usage: zorvik-review --assets DIR --out DIR\n");
        return 2;
    }
    assetc::BuiltAssets assets;
    std::string error;
    if (!assetc::loadBuiltAssets(assetsDir, assets, &error) ||
        !assetc::writePng(outDir / "contact-sheet.png", assetc::contactSheet(assets), 1, &error) ||
        !assetc::writePng(outDir / "play-scene.png", assetc::playScene(assets, 0, false), 2,
                          &error) ||
        !assetc::writePng(outDir / "play-scene-b.png", assetc::playScene(assets, 1, false), 2,
                          &error) ||
        !assetc::writePng(outDir / "round-end.png", assetc::playScene(assets, 0, true), 2,
                          &error)) {
        std::fprintf(stderr, "zorvik-review: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
