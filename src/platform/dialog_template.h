#pragma once
// Dialog templates kept as text resources ("DIALOG" type): the dialog's size, caption and
// styles, then one line per control with its identifier, kind, text, position, size and
// styles. Positions and sizes are in dialog units.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

namespace platform {

// A slider holds a whole number from 0 to 100 as its text; moving it sends its identifier
// as a command, so the dialog can follow it while it moves.
enum class ControlKind { PushButton, DefaultButton, Edit, Static, GroupBox, Slider };

// Control styles, as bits.
namespace ctl {
constexpr uint32_t TabStop = 1u << 0;
constexpr uint32_t MultiLine = 1u << 1;
constexpr uint32_t ReadOnly = 1u << 2;
constexpr uint32_t VScroll = 1u << 3;
constexpr uint32_t AutoHScroll = 1u << 4;
constexpr uint32_t Password = 1u << 5;
constexpr uint32_t Border = 1u << 6;
constexpr uint32_t ClientEdge = 1u << 7;  // sunken edge
constexpr uint32_t Group = 1u << 8;
}  // namespace ctl

// Dialog styles, as bits.
namespace dlg {
constexpr uint32_t Popup = 1u << 0;
constexpr uint32_t Caption = 1u << 1;
constexpr uint32_t SysMenu = 1u << 2;  // the caption has a close box
constexpr uint32_t ModalFrame = 1u << 3;
}  // namespace dlg

struct DialogControl {
    uint16_t id = 0;
    ControlKind kind = ControlKind::Static;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0;
};

struct DialogTemplate {
    uint32_t number = 0;  // the resource number it came from; 0 when built by hand
    int width = 0, height = 0;
    uint32_t style = 0;
    std::string caption;
    std::string fontName;
    int fontPoints = 8;
    std::vector<DialogControl> controls;

    const DialogControl* control(uint16_t id) const;
    // The default push button's identifier, or 0.
    uint16_t defaultButton() const;
};

// Parses a template. False with a line-numbered reason in `error` when it is malformed;
// `out` is then unspecified.
bool parseDialogTemplate(std::string_view source, DialogTemplate& out, std::string* error);

// The template of the DIALOG resource `number`; false when missing or malformed (reported
// on standard error).
bool loadDialogTemplate(uint32_t number, DialogTemplate& out);

}  // namespace platform

}  // namespace zorvik
