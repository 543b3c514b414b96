#pragma once
// The column the program lays out beside the picture: caption key, command, height.
#include <cstdint>

#include "ui/button_bar.h"

namespace zorvik {

struct ButtonRow {
    const char* caption;
    uint32_t command;
    int32_t height;
};

inline constexpr ButtonRow kColumn[] = {
    {"[bgrp_gamerules]", 40002, 38},
    {"[bgrp_compoinfo]", 40030, 49},
    {"[bgrp_reg]", 40007, 38},
    {"[bgrp_clientwww]", 40009, 38},
    {"[bgrp_tolvowww]", 40010, 38},
    {"[bgrp_send]", 40031, 49},
    {"", 0, 48},
};

inline void layOutColumn(ButtonBar& bar) {
    bar.setColumn(401, 2, 130);
    for (const ButtonRow& row : kColumn)
        bar.addButton(new BarButton(row.caption, row.command), row.height);
}

}  // namespace zorvik
