// zorvik-assetc: builds the game's assets (archive, font strip, clips, icon) from the
// sources in assets/. Run by the build; see assets/CMakeLists.txt.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "build.h"

namespace {
// Printed to stderr, so it stays apart from the summary on stdout. The caller picks the exit
// status: 2 for a bad command line, 1 for a failed build.
void usage() {
    std::fprintf(stderr,
                 "usage: zorvik-assetc --art DIR --font FILE --sound DIR --out DIR "
                 "[--threads N] [--quiet]\n");
}
}  // namespace

int main(int argc, char** argv) {
    // This has to stay the first statement: on Linux the restart runs main() again from the top
    // with the same argv, so work placed above it would be done twice.
    assetc::restartWithOneOpenMpThread(argv);
    assetc::BuildOptions options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the option's value, so the loop does not read that value as an option; null
        // when the option is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        // Handled before the value is fetched, because it is the one option that takes none.
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        if (!(v = value())) {
            usage();
            return 2;
        }
        if (arg == "--art")
            options.artDir = v;
        else if (arg == "--font")
            options.fontFile = v;
        else if (arg == "--sound")
            options.soundDir = v;
        else if (arg == "--out")
            options.outDir = v;
        else if (arg == "--threads")
            options.threads = unsigned(std::strtoul(v, nullptr, 10));
        else {
            usage();
            return 2;
        }
    }
    // --threads may be left out: its default of 0 means one per processor.
    if (options.artDir.empty() || options.fontFile.empty() || options.soundDir.empty() ||
        options.outDir.empty()) {
        usage();
        return 2;
    }
    std::vector<std::string> summary;
    std::string error;
    if (!assetc::buildAssets(options, summary, &error)) {
        std::fprintf(stderr, "zorvik-assetc: error: %s\n", error.c_str());
        return 1;
    }
    if (!quiet)
        for (const std::string& line : summary) std::printf("  %s\n", line.c_str());
    return 0;
}
