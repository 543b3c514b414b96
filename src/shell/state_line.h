#pragma once
#include <cstdint>
#include <string>

namespace zorvik {

// One line describing the running game after `passes` passes of the main loop (the format
// is in the README): tick, scene, score, the bartender, tables, dancers and the counters.
std::string gameStateLine(uint32_t passes);

}  // namespace zorvik
