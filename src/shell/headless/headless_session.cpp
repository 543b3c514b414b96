// The program on the headless backend, pass by pass, and the runner that plays a key
// script through it.
#include "shell/headless/headless_session.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "data/asset_problems.h"
#include "engine/game_loop.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/bar_game.h"
#include "platform/headless/headless_browser.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_machine_facts.h"
#include "platform/headless/headless_window.h"
#include "platform/keyboard.h"
#include "platform/png_encoder.h"
#include "record/recorder.h"
#include "record/state_line.h"
#include "shell/best_recording.h"
#include "shell/commands.h"
#include "shell/entry.h"
#include "shell/headless/key_script.h"
#include "shell/program_objects.h"
#include "shell/shell_state.h"
#include "ui/main_window.h"

namespace zorvik {

HeadlessSession::HeadlessSession(
    uint32_t seed, const std::function<void(platform::headless::Backend&)>& beforeStartup)
    : services(platform::headless::installServices()) {
    services.clock->set(seed);
    resetProgramObjects();  // a new run of the program, which says its own asset problems
    if (beforeStartup) beforeStartup(services);

    startProgram();
}

HeadlessSession::~HeadlessSession() { shutdown(); }

BarGame& HeadlessSession::game() const { return *zorvik::game; }

bool HeadlessSession::quitting() const { return shutDown || mainWindow->isQuitting(); }

void HeadlessSession::pass() {
    if (shutDown) return;
    GameLoop& loop = *zorvik::game;
    // Exactly one tick is due when the pass starts. A clock that something else moved
    // further is left alone; the loop then catches up as it would on a slow machine.
    const uint32_t due = loop.baseTime + (loop.tickCount + 1) * loop.tickLength;
    if (int32_t(due - services.clock->now) > 0) services.clock->set(due);

    // Return that answered a dialog in the previous pass is let go after this one: the
    // player's finger is still on it when the game resumes.
    std::vector<int> answered;
    answered.swap(services.dialogs->keysPressed);
    runPass();
    ++passes;
    for (int key : answered) services.keyboard->release(key);
}

void HeadlessSession::shutdown() {
    if (shutDown) return;
    shutDown = true;
    endProgram();
}

namespace {

// The window manager's part: focus and minimise change what the window reports too.
void windowEvent(platform::headless::HeadlessWindow& window, KeyScript::Event::Kind kind) {
    using Kind = KeyScript::Event::Kind;
    using Type = platform::WindowEvent::Type;
    switch (kind) {
        case Kind::Blur:
            window.foreground = false;
            window.push(Type::Deactivated);
            break;
        case Kind::Focus:
            window.foreground = true;
            window.push(Type::Activated);
            break;
        case Kind::Minimise:
            window.foreground = false;
            window.push(Type::Minimised);
            window.push(Type::Deactivated);
            break;
        case Kind::Restore:
            window.foreground = true;
            window.push(Type::Restored);
            window.push(Type::Activated);
            break;
        default: break;
    }
}

}  // namespace

std::string HeadlessSession::stateLine() const {
    if (shutDown) return "closed";
    return record::stateLine(game(), passes, bestScore.get(), playTimeThisRun);
}

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height) {
    const std::string png = platform::encodePng(pixels, width, height);
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), std::streamsize(png.size()));
    return bool(out.flush());
}

int runKeyScript(const KeyScript& script, uint32_t seed, uint32_t ticks, std::ostream& out,
                 const std::string& frameDir, std::vector<record::Recording>* recordings) {
    HeadlessSession session(seed);
    auto& backend = session.backend();
    record::Recorder recorder;
    if (recordings) {
        recorder.best = &bestScore;
        recorder.wallClock = [] { return uint64_t(0); };  // the same script, the same file
        // A best game goes with its registration, as in the window.
        recorder.onFinished = [&recorder](record::Recording&& r) {
            offerFinishedGame(r);
            recorder.finished.push_back(std::move(r));
        };
        recorder.attach(session.game());
    }
    for (const KeyScript::Answer& a : script.answers) {
        using Kind = KeyScript::Answer::Kind;
        using platform::headless::DialogAnswer;
        switch (a.kind) {
            case Kind::Press: backend.dialogs->answer(DialogAnswer::press(a.id)); break;
            case Kind::Enter: backend.dialogs->answer(DialogAnswer::enter()); break;
            case Kind::Escape: backend.dialogs->answer(DialogAnswer::escape()); break;
            case Kind::Close: backend.dialogs->answer(DialogAnswer::close()); break;
            case Kind::Type: backend.dialogs->answer(DialogAnswer::type(a.id, a.text)); break;
        }
    }

    int status = 0;
    for (uint32_t tick = 1; tick <= ticks && !session.quitting(); ++tick) {
        for (const KeyScript::Hold& h : script.holds) {
            if (h.first != tick) continue;
            if (h.key >= kPadKeyBase)
                backend.keyboard->padPress(platform::PadButton(h.key - kPadKeyBase));
            else
                backend.keyboard->press(h.key);
        }
        for (const KeyScript::Event& e : script.events) {
            if (e.tick != tick) continue;
            using Kind = KeyScript::Event::Kind;
            if (e.kind == Kind::Menu)
                backend.window->chooseMenu(uint16_t(e.value));
            else if (e.kind == Kind::Button)
                backend.window->clickButton(e.value);
            else if (e.kind == Kind::Close)
                backend.window->push(platform::WindowEvent::Type::Close);
            else
                windowEvent(*backend.window, e.kind);
        }
        session.pass();
        // Every page the game opened in this pass, before the pass's state line.
        platform::headless::HeadlessShell& shell = *backend.shell;
        for (; shell.reported < shell.opened.size(); ++shell.reported)
            out << "url=" << shell.opened[shell.reported] << '\n';
        out << session.stateLine() << '\n';
        for (const KeyScript::Hold& h : script.holds) {
            if (h.last != tick) continue;
            if (h.key >= kPadKeyBase)
                backend.keyboard->padRelease(platform::PadButton(h.key - kPadKeyBase));
            else
                backend.keyboard->release(h.key);
        }
        if (script.frames.count(tick) && !frameDir.empty()) {
            const platform::headless::Frame* frame = backend.window->lastFrame();
            const std::string path = frameDir + "/tick-" + std::to_string(tick) + ".png";
            if (!frame || !writePng(path, frame->pixels.data(), frame->width, frame->height)) {
                std::fprintf(stderr, "zorvik-headless: cannot write %s\n", path.c_str());
                status = 1;
            }
        }
    }
    if (recordings) {
        recorder.finish();
        *recordings = std::move(recorder.finished);
        recorder.detach();
    }
    session.shutdown();
    return status;
}

}  // namespace zorvik
