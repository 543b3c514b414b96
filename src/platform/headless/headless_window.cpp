/*
 * Stands in for a screen by recording what the program shows and handing it events from a queue.
 * create copies the options and resets the buttons and the menu; later calls update plain fields
 * that a test can read. Clicks and menu choices are not acted on here: they join the queue, and
 * the program meets them through pollEvent in the order they were pushed.
 */
#include "platform/headless/headless_window.h"

#include <algorithm>

#include "platform/window_layout.h"

namespace zorvik {

namespace platform::headless {

bool HeadlessWindow::create(const WindowOptions& s) {
    if (createFails) return false;
    options.title = s.title;
    options.clientWidth = s.clientWidth;
    options.clientHeight = s.clientHeight;
    options.iconPixels = s.iconPixels;
    options.iconSize = s.iconSize;
    options.menuTemplate = nullptr;  // the caller's template need not outlive the call
    options.zoom = s.zoom;
    options.fillScreen = s.fillScreen;
    options.shortcuts = s.shortcuts;
    // Zero or less asks for the largest zoom, and a larger wish is cut down: with largestZoom 3, a
    // zoom of 0 gives 3, 2 gives 2 and 5 gives 3. setZoom differs, as it raises 0 to 1.
    zoomLevel = s.zoom > 0 ? std::min(s.zoom, largestZoom) : largestZoom;
    fill = s.fillScreen;
    buttons.clear();  // a window made again starts without children
    hasMenu = s.menuTemplate != nullptr;
    if (hasMenu) copyMenu(*s.menuTemplate, ownMenu);
    created = true;
    return true;
}

bool HeadlessWindow::pollEvent(WindowEvent& event) {
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

void HeadlessWindow::present(const uint32_t* pixels, int width, int height, int x, int y) {
    ++presentCount;
    // The call is counted even when no frames are kept.
    if (frameHistory == 0) return;
    Frame f;
    // Without a usable picture the frame is still recorded with the size it was given but no
    // pixels, so look at pixels.size() before indexing.
    if (pixels && width > 0 && height > 0)
        f.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    f.width = width;
    f.height = height;
    f.x = x;
    f.y = y;
    // With a history of 4, the fifth frame pushes out the first.
    if (frames.size() >= frameHistory) frames.pop_front();
    frames.push_back(std::move(f));
}

bool HeadlessWindow::setFullScreen(bool on) {
    // Only entering can be made to fail; leaving full screen succeeds regardless.
    if (on && fullScreenFails) return false;
    // Asking for the state the window already has succeeds but does not count as a change.
    if (on != full) ++fullScreenChanges;
    full = on;
    return true;
}

void HeadlessWindow::clientSize(int& width, int& height) const {
    width = full ? kFullScreenWidth : options.clientWidth;
    height = full ? kFullScreenHeight : options.clientHeight;
}

ButtonHandle HeadlessWindow::createButton(const std::string& caption, int x, int y, int width,
                                          int height, bool multiline) {
    buttons.push_back(Button{caption, x, y, width, height, multiline});
    // The size after the push is index + 1, so the first button gets 1 and 0 can mean no button.
    // Numbering starts again once create has cleared the list.
    return ButtonHandle(buttons.size());
}

void HeadlessWindow::setButtonText(ButtonHandle handle, const std::string& caption) {
    if (handle >= 1 && handle <= buttons.size()) buttons[handle - 1].caption = caption;
}

void HeadlessWindow::moveButton(ButtonHandle handle, int x, int y, int width, int height) {
    if (handle < 1 || handle > buttons.size()) return;
    Button& b = buttons[handle - 1];
    b.x = x;
    b.y = y;
    b.width = width;
    b.height = height;
}

void HeadlessWindow::clickButton(ButtonHandle handle) {
    push(WindowEvent{WindowEvent::Type::ButtonClick, 0, handle});
}

void HeadlessWindow::chooseMenu(uint16_t command) {
    push(WindowEvent{WindowEvent::Type::MenuCommand, command, 0});
}

const Button* HeadlessWindow::button(ButtonHandle handle) const {
    if (handle < 1 || handle > buttons.size()) return nullptr;
    // Points into the vector, so it holds only until the next createButton or create.
    return &buttons[handle - 1];
}

bool HeadlessWindow::setZoom(int z) {
    if (z < 1) z = 1;
    if (z > largestZoom) z = largestZoom;
    zoomLevel = z;
    return true;
}

}  // namespace platform::headless

}  // namespace zorvik
