/*
 * Holds 256 colour words that a ramp or a palette file fills and that select() hands to the shared
 * screen image.
 */
#pragma once
#include <cstdint>

#include "platform/resources.h"

namespace zorvik {

class Palette {
public:
    Palette();
    virtual ~Palette() = default;
    void fillRamp(int32_t first, int32_t count, uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2,
                  uint8_t g2, uint8_t b2);
    void load(platform::ResourceName name);
    void select() const;
    uint32_t entries[256];
};

}  // namespace zorvik
