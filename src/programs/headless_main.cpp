// zorvik-headless: plays the real game on the headless backend from a seed and a key
// script, writing one state line per tick and, on request, pictures of chosen ticks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "shell/commands.h"
#include "shell/headless/headless_session.h"
#include "shell/headless/key_script.h"

using namespace zorvik;

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: zorvik-headless [--seed N] [--ticks N] [--frames DIR] [--out FILE] "
                 "[--server URL] [SCRIPT|-]\n"
                 "Runs the game tick by tick from SCRIPT (or standard input with -) and writes\n"
                 "one state line per tick. The script format is described in the README.\n");
}

bool parseNumber(const char* text, uint32_t& value) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (!text[0] || *end || v > 0xFFFFFFFFull) return false;
    value = uint32_t(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool haveSeed = false, haveTicks = false;
    uint32_t seed = 0, ticks = 0;
    std::string frameDir = ".", outPath, scriptPath;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zorvik-headless: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(a, "--seed")) {
            if (!parseNumber(value(a), seed)) return usage(), 2;
            haveSeed = true;
        } else if (!std::strcmp(a, "--ticks")) {
            if (!parseNumber(value(a), ticks)) return usage(), 2;
            haveTicks = true;
        } else if (!std::strcmp(a, "--frames")) {
            frameDir = value(a);
        } else if (!std::strcmp(a, "--out")) {
            outPath = value(a);
        } else if (!std::strcmp(a, "--server")) {
            setServerOverride(value(a));
        } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            usage();
            return 0;
        } else if (scriptPath.empty()) {
            scriptPath = a;
        } else {
            usage();
            return 2;
        }
    }

    std::string text;
    if (scriptPath == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else if (!scriptPath.empty()) {
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "zorvik-headless: cannot read %s\n", scriptPath.c_str());
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    KeyScript script;
    std::string error;
    if (!parseKeyScript(text, script, error)) {
        std::fprintf(stderr, "zorvik-headless: %s: %s\n",
                     scriptPath.empty() ? "script" : scriptPath.c_str(), error.c_str());
        return 2;
    }
    if (!haveSeed) seed = script.hasSeed ? script.seed : 0;
    if (!haveTicks) {
        // 50 ticks past the last one the script names, without wrapping past the largest.
        const uint32_t last = script.lastNamedTick();
        ticks = script.hasTicks ? script.ticks : (last > UINT32_MAX - 50 ? UINT32_MAX : last + 50);
    }

    std::ofstream file;
    std::ostream* out = &std::cout;
    if (!outPath.empty()) {
        file.open(outPath, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "zorvik-headless: cannot write %s\n", outPath.c_str());
            return 2;
        }
        out = &file;
    }
    return runKeyScript(script, seed, ticks, *out, frameDir);
}
