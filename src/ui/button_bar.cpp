// The column of push buttons beside the picture.
#include "ui/button_bar.h"

#include <cstring>

namespace zorvik {

namespace {
constexpr size_t kMaxCaption = sizeof(BarButton::captionText) - 1;  // 49
}

BarButton::BarButton(const char* text, uint32_t commandId) : command(commandId) {
    setCaption(text);
    setXY(0, 0);
    setSize(100, 30);
}

void BarButton::setCaption(const char* text) {
    if (!text) text = "";
    if (std::strlen(text) > kMaxCaption) text = "caption to long";
    std::strncpy(captionText, text, kMaxCaption);
    captionText[kMaxCaption] = '\0';
    if (buttonWindow && parent) parent->setButtonText(buttonWindow, captionText);
}

void BarButton::setSize(int32_t w, int32_t h) {
    width = w;
    height = h;
    multiline = height > 45;
}

void BarButton::create(platform::Window* parentWindow) {
    parent = parentWindow;
    if (!parent) return;
    // Decided once, from the caption as it is now (still the key): later texts keep the style.
    bool lines = multiline || std::strchr(captionText, '\n') != nullptr;
    buttonWindow = parent->createButton(captionText, ix, iy, width, height, lines);
}

void BarButton::moveTo(int32_t dx, int32_t dy) {
    if (buttonWindow && parent) parent->moveButton(buttonWindow, ix + dx, iy + dy, width, height);
}

void ButtonBar::setColumn(int32_t left, int32_t top, int32_t width) {
    columnLayout = true;
    nextLeft = left;
    nextTop = top;
    columnWidth = width;
}

void ButtonBar::addButton(BarButton* button, int32_t height) {
    if (!columnLayout || !button) return;
    button->setSize(columnWidth, height);
    button->setXY(float(nextLeft), float(nextTop));
    nextTop += height;
    append(button);
}

void ButtonBar::createButtons(platform::Window* parent) {
    for (SceneNode* n = first(); n; n = next()) static_cast<BarButton*>(n)->create(parent);
}

uint32_t ButtonBar::commandFor(platform::ButtonHandle handle) {
    // 0 is no button: an unknown handle must not match a button that has no window yet.
    if (handle == 0) return 0;
    uint32_t found = 0;
    for (SceneNode* n = first(); n; n = next()) {
        auto* b = static_cast<BarButton*>(n);
        if (b->buttonWindow == handle) found = b->command;
    }
    return found;
}

void ButtonBar::moveAll(int32_t dx, int32_t dy) {
    for (SceneNode* n = first(); n; n = next()) static_cast<BarButton*>(n)->moveTo(dx, dy);
}

}  // namespace zorvik
