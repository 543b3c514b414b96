#pragma once
#include <cstdint>
#include <functional>

namespace zorvik {

// The Volume dialog (template 140): one slider for the sound effects and one for the booth
// music, each 0 to 100. `apply` is called with both levels whenever a slider moves, so the
// player hears the change at once, and with the old levels again on Cancel. True on OK: the
// two levels then hold the chosen values.
bool runVolumeDialog(uint32_t& effects, uint32_t& music,
                     const std::function<void(uint32_t, uint32_t)>& apply);

}  // namespace zorvik
