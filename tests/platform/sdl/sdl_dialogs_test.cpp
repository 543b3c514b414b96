// The SDL dialogs in a real window on SDL's dummy video driver, answered with key events
// that go through the same path as the player's keys.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "platform/dialog_template.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_services.h"
#include "platform/sdl/sdl_window.h"
#include "platform/window.h"

using namespace zorvik;

namespace {

void pushKey(SDL_Scancode code, bool down, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

class SdlDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZORVIK_RENDERER", "software", 1);
        ready = platform::sdl::installServices();
        if (!ready) return;
        platform::WindowOptions wanted;
        wanted.title = "Zorvik";
        wanted.clientWidth = 533;
        wanted.clientHeight = 300;
        ready = platform::window().create(wanted);
        std::vector<uint32_t> picture(400 * 300, 0xFF203040);
        if (ready) platform::window().present(picture.data(), 400, 300, 0, 0);
    }
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "SDL video cannot start here";
        // One empty frame takes in the key releases the previous test left queued: a key
        // that goes up and down within one frame does not count as a new press.
        static_cast<platform::sdl::SdlWindow&>(platform::window()).modalFrame([] {});
    }
    static bool ready;
};
bool SdlDialogsTest::ready = false;

TEST_F(SdlDialogsTest, EnterAnswersTheDefaultButton) {
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(129, t));
    std::vector<uint16_t> commands;
    int paints = 0;
    int result = platform::dialogs().run(
        t, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            if (m == platform::DialogMessage::Init) {
                d.setCaption("How to play");
                d.setItemText(1007, std::string(3000, 'x'));  // long enough to scroll
                EXPECT_EQ(d.itemText(1007, 10), std::string(10, 'x'));
                pushKey(SDL_SCANCODE_RETURN, true);
            } else if (m == platform::DialogMessage::Paint) {
                ++paints;
            } else if (m == platform::DialogMessage::Command) {
                commands.push_back(id);
                pushKey(SDL_SCANCODE_RETURN, false);
                d.end(7);
            }
        });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(commands, std::vector<uint16_t>{platform::kIdOk});
    EXPECT_EQ(paints, 1);
}

// The colours a dialog chooses for its read-only fields: a band behind each line of text,
// the field's own background beside and below it.
TEST_F(SdlDialogsTest, ReadOnlyTextShowsOnBandsOverTheFieldsBackground) {
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(129, t));
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    auto& window = static_cast<platform::sdl::SdlWindow&>(platform::window());
    platform::dialogs().run(t, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t) {
        if (m != platform::DialogMessage::Init) return;
        d.setItemText(1007, "A short line\r\n\r\nand another");
        d.setReadOnlyColours({0xFF000000, 0xFFFFFFFF, 0xFFC0C0C0});
        d.redraw();
        // What the last frame put on screen.
        SDL_Renderer* r = SDL_GetRenderer(window.sdlWindow());
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(SDL_GetRendererOutputSize(r, &width, &height), 0);
        pixels.assign(size_t(width) * size_t(height), 0);
        ASSERT_EQ(
            SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4),
            0);
        d.end(0);
    });
    // Some row holds a white band that ends in the light grey of the rest of the box.
    bool bandThenField = false;
    size_t grey = 0;
    for (int y = 0; y < height; ++y) {
        int white = 0;
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            if (p == 0xFFC0C0C0) ++grey;
            if (p == 0xFFFFFFFF) {
                ++white;
            } else {
                if (white >= 10 && x + 10 < width) {
                    bool field = true;
                    for (int i = 0; i < 10; ++i)
                        field = field &&
                                pixels[size_t(y) * size_t(width) + size_t(x + i)] == 0xFFC0C0C0;
                    bandThenField = bandThenField || field;
                }
                white = 0;
            }
        }
    }
    EXPECT_TRUE(bandThenField);
    EXPECT_GT(grey, size_t(width) * 10) << "most of the box is the field's background";
}

TEST_F(SdlDialogsTest, EscapeArrivesAsCancelAndTheFocusedButtonTakesEnter) {
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(135, t));
    std::vector<uint16_t> commands;
    platform::dialogs().run(
        t, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            if (m == platform::DialogMessage::Init) {
                d.setFocus(platform::kIdNo);
                pushKey(SDL_SCANCODE_ESCAPE, true);
            } else if (m == platform::DialogMessage::Command) {
                commands.push_back(id);
                if (id == platform::kIdCancel) {  // ignored, as the question does
                    pushKey(SDL_SCANCODE_ESCAPE, false);
                    pushKey(SDL_SCANCODE_RETURN, true);
                } else {
                    pushKey(SDL_SCANCODE_RETURN, false);
                    d.end(0);
                }
            }
        });
    EXPECT_EQ(commands, (std::vector<uint16_t>{platform::kIdCancel, platform::kIdNo}));
}

TEST_F(SdlDialogsTest, TypedTextReachesTheProgramAndSetTextShowsInTheField) {
    platform::DialogTemplate t;
    std::string error;
    ASSERT_TRUE(platform::parseDialogTemplate(
        "DIALOG 200 60\n"
        "STYLE popup caption\n"
        "CONTROL 1 defpushbutton \"OK\" 10 40 50 14 tabstop\n"
        "CONTROL 1003 edit \"\" 10 10 150 12 border tabstop autohscroll\n"
        "CONTROL 1004 edit \"\" 10 24 150 12 border tabstop password\n",
        t, &error))
        << error;
    std::string login, password;
    platform::dialogs().run(
        t, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            if (m == platform::DialogMessage::Init) {
                d.setItemText(1004, "secret");
                d.setFocus(1003);
                d.redraw();  // the focus reaches the field
                d.redraw();
                SDL_Event e{};
                e.type = SDL_TEXTINPUT;
                std::strcpy(e.text.text, "bob");
                SDL_PushEvent(&e);
                d.redraw();
                pushKey(SDL_SCANCODE_RETURN, true);
            } else if (m == platform::DialogMessage::Command && id == platform::kIdOk) {
                login = d.itemText(1003, 64);
                password = d.itemText(1004, 3);
                pushKey(SDL_SCANCODE_RETURN, false);
                d.end(0);
            }
        });
    EXPECT_EQ(login, "bob");
    EXPECT_EQ(password, "sec");  // cut to the length asked for
}

TEST_F(SdlDialogsTest, MessageBoxAnswers) {
    // Enter on a Yes/No box is Yes; Escape on an OK box is OK.
    pushKey(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(
        platform::dialogs().messageBox("More friends?", "Sent", platform::MessageButtons::YesNo),
        platform::kIdYes);
    pushKey(SDL_SCANCODE_RETURN, false);
    pushKey(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(platform::dialogs().messageBox("Saved.", "Note", platform::MessageButtons::Ok),
              platform::kIdOk);
    pushKey(SDL_SCANCODE_ESCAPE, false);
}

// A message box owned by a running dialog: the box takes the keys, the dialog waits.
TEST_F(SdlDialogsTest, AMessageBoxOverADialogAnswersFirst) {
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(129, t));
    int boxAnswer = 0;
    platform::dialogs().run(
        t, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            if (m == platform::DialogMessage::Init) {
                pushKey(SDL_SCANCODE_RETURN, true);
            } else if (m == platform::DialogMessage::Command && id == platform::kIdOk) {
                pushKey(SDL_SCANCODE_RETURN, false);
                // The next press comes a few frames later, from another thread, as a player's would.
                SDL_TimerID timer = SDL_AddTimer(
                    80,
                    [](Uint32, void*) -> Uint32 {
                        pushKey(SDL_SCANCODE_N, true);  // not an answer
                        pushKey(SDL_SCANCODE_ESCAPE, true);
                        return 0;
                    },
                    nullptr);
                boxAnswer = platform::dialogs().messageBox("Done.", "Reg OK",
                                                           platform::MessageButtons::OkCancel);
                SDL_RemoveTimer(timer);
                pushKey(SDL_SCANCODE_ESCAPE, false);
                pushKey(SDL_SCANCODE_N, false);
                d.end(0);
            }
        });
    EXPECT_EQ(boxAnswer, platform::kIdCancel);  // Escape on an OK/Cancel box
}

}  // namespace

namespace {

// In a child process of its own: the signal's flag stays up for the rest of the process.
TEST_F(SdlDialogsTest, ATerminationSignalEndsTheDialogAndClosesTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::DialogTemplate t;
            if (!platform::loadDialogTemplate(129, t)) std::_Exit(3);
            const int result = platform::dialogs().run(
                t, [&](platform::DialogHost&, platform::DialogMessage m, uint16_t) {
                    if (m == platform::DialogMessage::Init) std::raise(SIGTERM);
                });
            const int box =
                platform::dialogs().messageBox("Sure?", "Zorvik", platform::MessageButtons::YesNo);
            platform::WindowEvent e{};
            bool closed = false;
            while (platform::window().pollEvent(e))
                closed = closed || e.type == platform::WindowEvent::Type::Close;
            std::_Exit(result == -1 && box == platform::kIdNo && closed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// A tap whose press and release arrive within one frame, as a quick key stroke often does.
TEST_F(SdlDialogsTest, AQuickReturnTapAnswersTheDefaultButton) {
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(129, t));
    // Should the tap be lost, a slow Escape ends the dialog instead of leaving it open.
    SDL_TimerID rescue = SDL_AddTimer(
        1500,
        [](Uint32, void*) -> Uint32 {
            static bool down = false;
            pushKey(SDL_SCANCODE_ESCAPE, down = !down);
            return down ? 200 : 0;
        },
        nullptr);
    std::vector<uint16_t> commands;
    platform::dialogs().run(t,
                            [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
                                if (m == platform::DialogMessage::Init) {
                                    pushKey(SDL_SCANCODE_RETURN, true);
                                    pushKey(SDL_SCANCODE_RETURN, false);
                                } else if (m == platform::DialogMessage::Command) {
                                    commands.push_back(id);
                                    d.end(0);
                                }
                            });
    SDL_RemoveTimer(rescue);
    EXPECT_EQ(commands, std::vector<uint16_t>{platform::kIdOk});
}

// Return pressed while the procedure is busy (between the redraws of a long step) does not
// press the button again once the step is over; a key after it does act.
TEST_F(SdlDialogsTest, KeysPressedWhileBusyAreDropped) {
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(129, t));
    std::vector<uint16_t> commands;
    platform::dialogs().run(
        t, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            if (m == platform::DialogMessage::Init) {
                pushKey(SDL_SCANCODE_RETURN, true);
            } else if (m == platform::DialogMessage::Command) {
                commands.push_back(id);
                if (id == platform::kIdCancel) {
                    pushKey(SDL_SCANCODE_ESCAPE, false);
                    d.end(0);
                    return;
                }
                pushKey(SDL_SCANCODE_RETURN, false);
                d.redraw();
                for (int i = 0; i < 3; ++i) {  // the player presses Return again meanwhile
                    pushKey(SDL_SCANCODE_RETURN, true);
                    d.redraw();
                    pushKey(SDL_SCANCODE_RETURN, false);
                    d.redraw();
                }
                pushKey(SDL_SCANCODE_ESCAPE, true);
            }
        });
    EXPECT_EQ(commands, (std::vector<uint16_t>{platform::kIdOk, platform::kIdCancel}));
}

// A fast typist: into every edit field of every dialog of the game, a password typed at
// 10 ms a character by another thread (as the desktop delivers keys, between frames),
// three quick BackSpaces and the last three characters again, then Ctrl+A tapped and the
// whole password typed over it, then Tab to the next field. Every field must hold it.
TEST_F(SdlDialogsTest, AFastTypistLosesNoKeyInAnyEditField) {
    const std::string password = "Zq7!x9#Lm";
    auto pushText = [](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    };
    auto tap = [](SDL_Scancode code, Uint16 mod = 0) {
        pushKey(code, true, mod);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        pushKey(code, false, mod);
    };
    auto type = [&](const std::string& text) {
        for (char c : text) {
            const char one[2] = {c, '\0'};
            tap(SDL_SCANCODE_A);  // a key goes down and up around each character
            pushText(one);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    for (uint32_t number : {131u, 142u, 380u}) {
        SCOPED_TRACE(number);
        platform::DialogTemplate t;
        ASSERT_TRUE(platform::loadDialogTemplate(number, t));
        std::vector<uint16_t> fields;
        for (const auto& c : t.controls)
            if (c.kind == platform::ControlKind::Edit && !(c.style & platform::ctl::ReadOnly))
                fields.push_back(c.id);
        ASSERT_FALSE(fields.empty());
        std::thread typist;
        std::atomic<bool> ended{false};
        std::map<uint16_t, std::string> typed;
        platform::dialogs().run(
            t, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
                if (m == platform::DialogMessage::Init) {
                    d.setFocus(fields[0]);
                    typist = std::thread([&] {
                        for (size_t f = 0; f < fields.size(); ++f) {
                            type(password);
                            for (int i = 0; i < 3; ++i) {
                                tap(SDL_SCANCODE_BACKSPACE);
                                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                            }
                            type(password.substr(password.size() - 3));
                            // Ctrl+A tapped: all of it is chosen ...
                            pushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
                            tap(SDL_SCANCODE_A, KMOD_LCTRL);
                            pushKey(SDL_SCANCODE_LCTRL, false);
                            type(password);  // ... and typed over
                            if (f + 1 < fields.size()) tap(SDL_SCANCODE_TAB);
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        }
                        tap(SDL_SCANCODE_RETURN);
                        // Should Return be lost, Escape ends the dialog, but only after a
                        // generous wait: an Escape sent while a slow machine is still taking
                        // the Return would end the next dialog instead.
                        for (int i = 0; i < 160 && !ended; ++i) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(250));
                            if (!ended && i >= 80) tap(SDL_SCANCODE_ESCAPE);
                        }
                    });
                } else if (m == platform::DialogMessage::Command &&
                           (id == platform::kIdOk || id == platform::kIdCancel)) {
                    for (uint16_t f : fields) typed[f] = d.itemText(f, 64);
                    ended = true;
                    d.end(0);
                }
            });
        typist.join();
        // Whatever is still queued goes before the next dialog.
        for (int i = 0; i < 10; ++i)
            static_cast<platform::sdl::SdlWindow&>(platform::window()).modalFrame([] {});
        for (uint16_t f : fields) EXPECT_EQ(typed[f], password) << "field " << f;
    }
}

// The password typed into a field stays nowhere in the editor's memory once the dialog is
// gone: not in its text, the text it started from, nor its undo record.
TEST_F(SdlDialogsTest, APasswordTypedIsWipedFromTheEditorWhenTheDialogEnds) {
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(131, t));
    std::string read;
    platform::dialogs().run(
        t, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            if (m == platform::DialogMessage::Init) {
                d.setItemText(1004, "old-secret");
                d.setFocus(1004);
                d.redraw();
                d.redraw();
                SDL_Event e{};
                e.type = SDL_TEXTINPUT;
                std::strcpy(e.text.text, "hunter22");
                SDL_PushEvent(&e);
                d.redraw();
                pushKey(SDL_SCANCODE_BACKSPACE, true);  // something for the undo record
                d.redraw();
                pushKey(SDL_SCANCODE_BACKSPACE, false);
                d.redraw();
                pushKey(SDL_SCANCODE_RETURN, true);
            } else if (m == platform::DialogMessage::Command && id == platform::kIdOk) {
                read = d.itemText(1004, 64);
                pushKey(SDL_SCANCODE_RETURN, false);
                d.end(0);
            }
        });
    EXPECT_EQ(read, "hunter2");  // the focus chose all of the old text
    const ImGuiInputTextState& st = ImGui::GetCurrentContext()->InputTextState;
    auto holds = [](const void* p, size_t n, const std::string& what) {
        const std::string bytes(static_cast<const char*>(p), n);
        return bytes.find(what) != std::string::npos;
    };
    EXPECT_FALSE(holds(st.TextA.Data, size_t(st.TextA.Size), "hunter"));
    EXPECT_FALSE(holds(st.InitialTextA.Data, size_t(st.InitialTextA.Size), "old-secret"));
    std::string wide;  // the editor keeps its text as 16-bit characters
    for (int i = 0; i < st.TextW.Size; ++i) wide += char(st.TextW.Data[i]);
    EXPECT_EQ(wide.find("hunter"), std::string::npos);
    std::string undo;
    for (auto c : st.Stb.undostate.undo_char) undo += char(c);
    EXPECT_EQ(undo.find_first_not_of('\0'), std::string::npos);
}

// The volume sliders move with the keys: arrows a step of 5, Home the lowest; Tab takes the
// keyboard to the next slider.
TEST_F(SdlDialogsTest, SlidersMoveWithTheKeysAndTabGoesToTheNext) {
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(140, t));
    std::vector<std::pair<uint16_t, std::string>> moves;
    const std::vector<SDL_Scancode> keys = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT,
                                            SDL_SCANCODE_TAB,   SDL_SCANCODE_LEFT,
                                            SDL_SCANCODE_HOME,  SDL_SCANCODE_ESCAPE};
    size_t next = 0;
    bool down = false;
    platform::dialogs().run(t,
                            [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
                                if (m == platform::DialogMessage::Init) {
                                    d.setItemText(1002, "50");
                                    d.setItemText(1004, "50");
                                    d.setFocus(1002);
                                    // One key change per frame, from the dialog's idle step.
                                    d.setIdle([&] {
                                        if (next < keys.size()) pushKey(keys[next], down = !down);
                                        if (!down) ++next;
                                    });
                                } else if (m == platform::DialogMessage::Command) {
                                    if (id == platform::kIdCancel) {
                                        pushKey(SDL_SCANCODE_ESCAPE, false);
                                        d.end(0);
                                        return;
                                    }
                                    moves.emplace_back(id, d.itemText(id));
                                }
                            });
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {1002, "55"}, {1002, "60"}, {1004, "45"}, {1004, "0"}};
    EXPECT_EQ(moves, expected);
}

// Full screen and back twice with F11, as the player toggles it; then a dialog still takes
// Return and Escape.
TEST_F(SdlDialogsTest, ReturnAndEscapeReachADialogAfterF11Twice) {
    platform::Window& w = platform::window();
    for (int i = 0; i < 4; ++i) {
        pushKey(SDL_SCANCODE_F11, true);
        pushKey(SDL_SCANCODE_F11, false);
        platform::WindowEvent e;
        while (w.pollEvent(e))
            if (e.type == platform::WindowEvent::Type::MaximiseToggle) w.setFullScreen(i % 2 == 0);
        std::vector<uint32_t> picture(400 * 300, 0xFF203040);
        w.present(picture.data(), 400, 300, 0, 0);
    }
    EXPECT_FALSE(w.fullScreen());
    platform::DialogTemplate t;
    ASSERT_TRUE(platform::loadDialogTemplate(380, t));
    std::vector<uint16_t> commands;
    platform::dialogs().run(t,
                            [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
                                if (m == platform::DialogMessage::Init) {
                                    pushKey(SDL_SCANCODE_RETURN, true);
                                } else if (m == platform::DialogMessage::Command) {
                                    commands.push_back(id);
                                    if (id == platform::kIdOk) {
                                        pushKey(SDL_SCANCODE_RETURN, false);
                                        pushKey(SDL_SCANCODE_ESCAPE, true);
                                    } else {
                                        pushKey(SDL_SCANCODE_ESCAPE, false);
                                        d.end(0);
                                    }
                                }
                            });
    EXPECT_EQ(commands, (std::vector<uint16_t>{platform::kIdOk, platform::kIdCancel}));
}

}  // namespace
