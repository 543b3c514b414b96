#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

// Assets that could not be read. The game goes on without them; each is said once on
// standard error, and the shell shows the list when start-up is done, so that a player with
// a damaged install knows why the picture or a figure is missing.
void reportAssetProblem(std::string_view what, std::string_view why);
// "what: why", in the order reported, each once.
const std::vector<std::string>& assetProblems();
void clearAssetProblems();

}  // namespace zorvik
