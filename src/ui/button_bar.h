#pragma once
#include <cstdint>
#include <string>

#include "engine/node_list.h"
#include "engine/scene_node.h"
#include "platform/window.h"

namespace zorvik {

// One push button of the column beside the picture; a node only for its position and
// reference count, never put into a scene.
class BarButton : public SceneNode {
public:
    BarButton(const char* caption, uint32_t command);
    ~BarButton() override = default;
    void setCaption(const char* text);
    const char* caption() const { return captionText; }
    void setSize(int32_t w, int32_t h);
    void create(platform::Window* parent);
    void moveTo(int32_t dx, int32_t dy);

    char captionText[50] = {};
    platform::Window* parent = nullptr;
    platform::ButtonHandle buttonWindow = 0;
    uint32_t command = 0;
    int32_t width = 100;
    int32_t height = 30;
    bool multiline = false;
};

// The column of buttons, in layout order; the links own the buttons.
class ButtonBar : public NodeList {
public:
    void setColumn(int32_t left, int32_t top, int32_t width);
    void addButton(BarButton* button, int32_t height);
    int32_t barWidth() const { return columnWidth + 2; }
    void createButtons(platform::Window* parent);
    uint32_t commandFor(platform::ButtonHandle handle);
    void moveAll(int32_t dx, int32_t dy);

    bool columnLayout = false;
    int32_t columnWidth = 0;
    int32_t nextLeft = 0;
    int32_t nextTop = 0;
};

}  // namespace zorvik
