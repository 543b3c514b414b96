#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene_node.h"

namespace zorvik {

class AnimationSet;

// A grid of characters drawn with a bitmap font, like a small text console.
class TextNode : public SceneNode {
public:
    TextNode();
    ~TextNode() override;
    void draw() override;

    void setGridSize(int32_t columns, int32_t rows);
    void clear();
    void setCursor(int32_t column, int32_t row);
    void print(const char* text);
    void newLine();
    void setFont(AnimationSet* set);
    void setColour(uint32_t colour);
    void setShadow(uint32_t colour);

    std::vector<uint8_t> grid;
    int32_t columns = 80;
    int32_t rows = 25;
    int32_t cursorColumn = 0;
    int32_t cursorRow = 0;
    AnimationSet* font = nullptr;
    bool ownsFont = false;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    uint8_t glyphTable[256];
};

}  // namespace zorvik
