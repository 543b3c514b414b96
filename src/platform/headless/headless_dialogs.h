#pragma once
// Dialogs without a screen: each dialog takes its answers from a script (buttons to press,
// Enter, Escape, the close box, a move, text typed into a field), and everything shown is
// recorded for the test to look at.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace zorvik {

namespace platform::headless {

class HeadlessKeyboard;

struct DialogAnswer {
    enum class Kind { Press, Enter, Escape, Close, Move, Type };
    Kind kind = Kind::Press;
    uint16_t id = 0;   // Press: the button; Type: the field
    std::string text;  // Type
    // Given while the dialog is busy (at its next redraw, as a click meanwhile), not between
    // frames.
    bool whileBusy = false;

    static DialogAnswer press(uint16_t id) { return {Kind::Press, id, {}}; }
    static DialogAnswer pressWhileBusy(uint16_t id) { return {Kind::Press, id, {}, true}; }
    static DialogAnswer enter() { return {Kind::Enter, 0, {}}; }
    static DialogAnswer escape() { return {Kind::Escape, 0, {}}; }
    static DialogAnswer close() { return {Kind::Close, 0, {}}; }
    static DialogAnswer move() { return {Kind::Move, 0, {}}; }
    static DialogAnswer type(uint16_t id, std::string text) {
        return {Kind::Type, id, std::move(text)};
    }
};

struct ShownDialog {
    uint32_t number = 0;
    // As the procedure left them after initialisation.
    std::string initCaption;
    std::map<uint16_t, std::string> initTexts;
    uint16_t initFocus = 0;
    // As they were when the dialog ended.
    std::string caption;
    std::map<uint16_t, std::string> texts;
    uint16_t focus = 0;
    int result = 0;
    bool ended = false;      // the procedure ended it
    bool abandoned = false;  // the script ran out first; the dialog was closed with -1
    int answersUsed = 0;
    int redraws = 0;
    // As they were at the first redraw: what the dialog showed before it first blocked.
    std::map<uint16_t, std::string> firstRedrawTexts;
    ReadOnlyColours readOnlyColours;  // as the procedure last chose them
};

struct ShownMessage {
    std::string text;
    std::string caption;
    MessageButtons buttons = MessageButtons::Ok;
    int answer = 0;
};

class HeadlessDialogs : public Dialogs {
public:
    int run(const DialogTemplate& dialog, const DialogProc& proc) override;
    int messageBox(std::string_view text, std::string_view caption,
                   MessageButtons buttons) override;

    // Driving it from a test.
    void answer(DialogAnswer a) { script.push_back(std::move(a)); }
    void answerMessage(int id) { messageAnswers.push_back(id); }
    const ShownDialog* last() const { return shown.empty() ? nullptr : &shown.back(); }

    std::deque<DialogAnswer> script;
    std::deque<int> messageAnswers;  // when empty a box answers its first button
    std::vector<ShownDialog> shown;
    std::vector<ShownMessage> messages;

    // Where an Enter answer presses Return, as the player does; the key stays down until
    // the session lets it go after the next pass. Null: answers press no key.
    HeadlessKeyboard* keyboard = nullptr;
    std::vector<int> keysPressed;  // pressed by answers, not yet let go
};

}  // namespace platform::headless

}  // namespace zorvik
