// The list of assets that could not be read.
#include "data/asset_problems.h"

#include <algorithm>
#include <cstdio>

namespace zorvik {

namespace {
std::vector<std::string> problems;
std::vector<std::string> names;  // of the assets already reported
}  // namespace

void reportAssetProblem(std::string_view what, std::string_view why) {
    // A badly damaged file could name a new place on every read; a few say enough.
    constexpr size_t kMostSaid = 32;
    const std::string name(what);
    if (names.size() >= kMostSaid) return;
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(name);
    std::string line = name;
    line.append(": ").append(why);
    std::fprintf(stderr, "zorvik: damaged install: %s\n", line.c_str());
    problems.push_back(std::move(line));
}

const std::vector<std::string>& assetProblems() { return problems; }

void clearAssetProblems() {
    problems.clear();
    names.clear();
}

}  // namespace zorvik
