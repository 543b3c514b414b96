// The Windows backend on the real Windows API: what each call leaves in the window system
// and the registry, read back with the system's own functions.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/dialogs.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_window.h"

using namespace zorvik;
using namespace zorvik::platform;
using namespace zorvik::platform::win32;

namespace {

// Drives the Windows backend through its own interface and checks the result with plain Windows
// calls, or posts Windows messages and checks which events come out. The window tests share a
// fixture whose drain collects one pass of events. Dialogs and message boxes block their caller,
// so those tests act from inside the dialog's callback or from a second thread. The registry tests
// work under a scratch key of the current user, which stands in for both the machine's and the
// user's root. Sizes given to the backend are logical and have to be multiplied by the zoom before
// they match what Windows reports.
Menu sampleMenu() {
    Menu m;
    parseMenuTemplate(
        "POPUP \"&Game\"\n"
        "  MENUITEM \"&New\" 40001\n"
        "  MENUITEM \"\" 0\n"
        "  MENUITEM \"Sound &Fx\" 40002 CHECKED\n"
        "END\n"
        "POPUP \"&Help\"\n"
        "  MENUITEM \"&Rules\" 40003 GRAYED\n"
        "END\n",
        m);
    return m;
}

// Reads by position, which also reaches popups and separators that have no command id of their
// own. The zeroed buffer gives an empty string when there is no such item, and longer texts are
// cut at 127 characters.
std::wstring menuText(HMENU menu, UINT position) {
    wchar_t buffer[128] = {};
    GetMenuStringW(menu, position, buffer, 128, MF_BYPOSITION);
    return buffer;
}

// Opens a 200 × 100 window with the sample menu for each test. The menu and the keyboard are
// handed over by pointer, so they are declared before the window and outlive it.
struct WindowFixture : ::testing::Test {
    void SetUp() override {
        menu = sampleMenu();
        WindowOptions o;
        o.title = "Zorvik test";
        o.clientWidth = 200;
        o.clientHeight = 100;
        o.menuTemplate = &menu;
        ASSERT_TRUE(window.create(o));
    }
    // Takes every waiting event, pumping the queue once.
    std::vector<WindowEvent> drain() {
        // Tests call this once before they act, to throw away the events left from creating the
        // window, and again to collect what their action caused.
        std::vector<WindowEvent> out;
        WindowEvent e;
        while (window.pollEvent(e)) out.push_back(e);
        window.present(nullptr, 0, 0, 0, 0);  // ends the pass
        return out;
    }
    Menu menu;
    Win32Keyboard keyboard;
    Win32Window window{&keyboard};
};

TEST_F(WindowFixture, ClientAreaIsThePictureAtTheWholeNumberZoom) {
    RECT c{};
    GetClientRect(window.handle(), &c);
    // Windows measures in screen pixels: at zoom 2 the client area is 400 × 200, while clientSize
    // below still answers 200 × 100.
    EXPECT_EQ(c.right - c.left, 200 * window.windowScale());
    EXPECT_EQ(c.bottom - c.top, 100 * window.windowScale());
    int w = 0, h = 0;
    window.clientSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}

TEST_F(WindowFixture, ZoomStartsAtTheLargestThatFitsAndResizesTheClientArea) {
    const int largest = window.maxZoom();
    ASSERT_GE(largest, 1);
    EXPECT_EQ(window.zoom(), largest);
    // Zero, a negative zoom and one step past the largest are refused, and the zoom in force stays
    // as it was.
    for (int z : {0, -1, largest + 1}) EXPECT_FALSE(window.setZoom(z)) << z;
    EXPECT_EQ(window.zoom(), largest);
    // Starts from the largest zoom, so the first step may shrink the window and the later ones
    // grow it again.
    for (int z = 1; z <= largest; ++z) {
        ASSERT_TRUE(window.setZoom(z));
        RECT c{};
        GetClientRect(window.handle(), &c);
        EXPECT_EQ(c.right - c.left, 200 * z);
        EXPECT_EQ(c.bottom - c.top, 100 * z);
    }
}

TEST_F(WindowFixture, MenuBarIsBuiltFromTheTreeAndFollowsItsChanges) {
    HMENU bar = GetMenu(window.handle());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(menuText(bar, 0), L"&Game");
    HMENU game = GetSubMenu(bar, 0);
    // The separator counts as an item, so the popup has three.
    ASSERT_EQ(GetMenuItemCount(game), 3);
    EXPECT_TRUE(GetMenuState(game, 1, MF_BYPOSITION) & MF_SEPARATOR);
    // A lookup by command on the bar also searches its popups, so the popup's handle is not needed
    // here.
    EXPECT_TRUE(GetMenuState(bar, 40002, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(bar, 40003, MF_BYCOMMAND) & MF_GRAYED);

    // The game changes the tree; the next present shows it.
    window.menu()->findById(40002)->checked = false;
    window.menu()->findById(40003)->grayed = false;
    window.menu()->findById(40001)->text = "Neues Spiel";
    // A popup carries no command id, so it is reached by its place in the tree.
    window.menu()->items[1].text = "Hilfe";
    // There is no picture to show, but the call still carries the tree's changes to the real menu.
    // The handles bar and game were fetched before the change and are read again below, so the
    // update has to keep them valid.
    window.present(nullptr, 0, 0, 0, 0);
    EXPECT_FALSE(GetMenuState(bar, 40002, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(bar, 40003, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(menuText(game, 0), L"Neues Spiel");
    EXPECT_EQ(menuText(bar, 1), L"Hilfe");
}

TEST_F(WindowFixture, MenuCommandsButtonsAndTheMaximiseButtonBecomeEvents) {
    ButtonHandle b = window.createButton("Rules\nof play", 150, 10, 40, 30, true);
    ASSERT_NE(b, 0u);
    // Finds the first child window of the system's button class, which shows that the button is a
    // real Windows control.
    HWND button = FindWindowExW(window.handle(), nullptr, L"BUTTON", nullptr);
    ASSERT_NE(button, nullptr);
    wchar_t text[64] = {};
    GetWindowTextW(button, text, 64);
    // Windows controls break lines at a carriage return and line feed, so the single line feed
    // given above must have been turned into the pair.
    EXPECT_EQ(std::wstring(text), L"Rules\r\nof play");
    EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & BS_MULTILINE);
    RECT r{};
    GetWindowRect(button, &r);
    // Turns the rectangle from screen to client coordinates; a RECT is handled as two points,
    // hence the count of 2.
    MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&r), 2);
    const int s = window.windowScale();
    // The position and size given to createButton are logical: at zoom 2 the left edge lies at 300
    // and the height is 60.
    EXPECT_EQ(r.left, 150 * s);
    EXPECT_EQ(r.bottom - r.top, 30 * s);

    drain();
    PostMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(40001, 0), 0);
    // Sent, not posted, so the click is handled before this call returns, while the posted
    // messages wait for the next drain. The checks below therefore look for each event and not for
    // an order.
    SendMessageW(button, BM_CLICK, 0, 0);
    PostMessageW(window.handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    PostMessageW(window.handle(), WM_CLOSE, 0, 0);
    std::vector<WindowEvent> events = drain();
    using T = WindowEvent::Type;
    // Compares all three fields, so an event must also leave the fields it does not use at 0.
    auto has = [&](T type, uint16_t command, ButtonHandle handle) {
        for (const WindowEvent& e : events)
            if (e.type == type && e.command == command && e.button == handle) return true;
        return false;
    };
    EXPECT_TRUE(has(T::MenuCommand, 40001, 0));
    EXPECT_TRUE(has(T::ButtonClick, 0, b));
    EXPECT_TRUE(has(T::MaximiseToggle, 0, 0));
    EXPECT_TRUE(has(T::Close, 0, 0));
    EXPECT_TRUE(IsWindow(window.handle())) << "a close request leaves the window to the game";
    // The maximise request is reported as an event and not carried out by Windows.
    EXPECT_FALSE(IsZoomed(window.handle()));
}

TEST_F(WindowFixture, PresentPaintsThePictureZoomedWithWholePixels) {
    // Four pixels wide and two high, stored row by row as 0xAARRGGBB, so index 7 is column 3 of
    // row 1.
    std::vector<uint32_t> pixels(4 * 2, 0xFF0000FF);  // blue
    pixels[0] = 0xFFFF0000;                           // red top-left
    pixels[7] = 0xFF00FF00;                           // green bottom-right
    // Puts the picture at logical 10, 20; its last pixel therefore lands at 13, 21.
    window.present(pixels.data(), 4, 2, 10, 20);
    const int s = window.windowScale();
    HDC dc = GetDC(window.handle());
    // GetPixel answers with red in the lowest byte, the reverse of the picture's order; the RGB
    // macro builds the same layout.
    EXPECT_EQ(GetPixel(dc, 10 * s, 20 * s), RGB(255, 0, 0));
    // The far corner of the first zoomed pixel, at zoom 2 the point 21, 41. Smoothing between
    // neighbours would mix in blue here.
    EXPECT_EQ(GetPixel(dc, 10 * s + s - 1, 20 * s + s - 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 11 * s, 20 * s), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 13 * s, 21 * s), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 5 * s, 5 * s), RGB(0, 0, 0)) << "black around the picture";
    ReleaseDC(window.handle(), dc);
}

TEST_F(WindowFixture, FullScreenCoversTheMonitorWithoutAModeChangeAndComesBack) {
    DEVMODEW before{};
    // EnumDisplaySettingsW needs the size of the structure filled in before the call.
    before.dmSize = sizeof before;
    EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &before);
    RECT windowed{};
    GetWindowRect(window.handle(), &windowed);

    ASSERT_TRUE(window.setFullScreen(true));
    EXPECT_TRUE(window.fullScreen());
    int w = 0, h = 0;
    window.clientSize(w, h);
    // Full screen offers a logical area of 640 × 480, whatever client size the window was created
    // with.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    RECT full{};
    GetWindowRect(window.handle(), &full);
    // The outer rectangle is compared with the primary monitor, so the window must have no part
    // outside it and leave none uncovered.
    EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(full.bottom - full.top, GetSystemMetrics(SM_CYSCREEN));
    DEVMODEW during{};
    during.dmSize = sizeof during;
    EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &during);
    // The same width before and during full screen shows that the display mode was left alone.
    EXPECT_EQ(during.dmPelsWidth, before.dmPelsWidth);

    ASSERT_TRUE(window.setFullScreen(false));
    RECT back{};
    GetWindowRect(window.handle(), &back);
    // Width and height must come back exactly; the position is not compared.
    EXPECT_EQ(back.right - back.left, windowed.right - windowed.left);
    EXPECT_EQ(back.bottom - back.top, windowed.bottom - windowed.top);
    RECT c{};
    GetClientRect(window.handle(), &c);
    EXPECT_EQ(c.right, 200 * window.windowScale());
}

TEST_F(WindowFixture, MinimiseComesBeforeTheFocusLossAndRestoreFollows) {
    drain();
    ShowWindow(window.handle(), SW_MINIMIZE);
    std::vector<WindowEvent> events = drain();
    using T = WindowEvent::Type;
    // Gives the place of the first event of a type, or -1 when there is none. It holds the list by
    // reference, so after the second drain it searches the new events.
    auto at = [&](T type) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].type == type) return int(i);
        return -1;
    };
    ASSERT_GE(at(T::Minimised), 0);
    // A window that never had the focus cannot lose it, so the order is checked just when the loss
    // was reported.
    if (at(T::Deactivated) >= 0) {
        EXPECT_LT(at(T::Minimised), at(T::Deactivated));
    }
    ShowWindow(window.handle(), SW_RESTORE);
    events = drain();
    EXPECT_GE(at(T::Restored), 0);
    EXPECT_LT(at(T::Minimised), 0) << "one minimise, one event";
}

TEST_F(WindowFixture, KeyDownMessagesAreLatchedUntilAsked) {
    drain();
    PostMessageW(window.handle(), WM_KEYDOWN, VK_SPACE, 0);
    // Bit 30 says the key was down before and bit 31 that it is being released, as Windows sets
    // them on a real key release.
    PostMessageW(window.handle(), WM_KEYUP, VK_SPACE, (1L << 30) | (1L << 31));
    // A repeat is not a new press.
    PostMessageW(window.handle(), WM_KEYDOWN, VK_LEFT, 1L << 30);
    drain();
    // The low bit means pressed since the last read, and reading clears it. The key is already up
    // again here, so the press must have been remembered from the message.
    EXPECT_EQ(keyboard.asyncKeyState(VK_SPACE) & 1, 1) << "a tap between two reads counts";
    EXPECT_EQ(keyboard.asyncKeyState(VK_SPACE) & 1, 0) << "and only once";
    EXPECT_EQ(keyboard.asyncKeyState(VK_LEFT) & 1, 0);
    // Neither 0 nor 300 is a virtual key code, and both must answer 0 instead of reading outside
    // the table of keys.
    EXPECT_EQ(keyboard.asyncKeyState(0), 0);
    EXPECT_EQ(keyboard.asyncKeyState(300), 0);
}

// --- dialogs ---

DialogTemplate sampleDialog() {
    // Gives a template with a read-only text, an input field and a default button. A parse error
    // is recorded as a failure but the template is still returned, so the callers look at its
    // controls before they run it. ASSERT_TRUE could not be used, because it needs a function that
    // returns nothing.
    DialogTemplate t;
    std::string error;
    EXPECT_TRUE(
        parseDialogTemplate("DIALOG 180 90\n"
                            "STYLE popup caption sysmenu modalframe\n"
                            "FONT 8 \"MS Shell Dlg\"\n"
                            "CAPTION \"[rules]\"\n"
                            "CONTROL 1000 edit \"text\" 5 5 170 50 multiline readonly vscroll\n"
                            "CONTROL 1001 edit \"\" 5 58 100 12 autohscroll tabstop\n"
                            "CONTROL 1 defpushbutton \"OK\" 65 72 50 14 tabstop\n",
                            t, &error))
        << error;
    return t;
}

TEST(Win32Dialogs, RunsTheTemplateAsARealDialogAndEndsWithTheProceduresResult) {
    WindowOptions o;
    o.title = "owner";
    o.clientWidth = 100;
    o.clientHeight = 100;
    Win32Window owner;
    ASSERT_TRUE(owner.create(o));
    std::unique_ptr<Dialogs> dialogs(createDialogs(owner));
    DialogTemplate t = sampleDialog();
    if (t.controls.empty()) GTEST_SKIP() << "template syntax differs";

    std::vector<DialogMessage> seen;
    std::wstring caption, shownText;
    LONG editStyle = 0;
    std::string typed;
    // The call returns once the dialog has ended, so the work is done in stages by the callback:
    // Init fills the controls, the first Paint reads them back and posts OK, and the resulting
    // Command ends the dialog with 42.
    int r = dialogs->run(t, [&](DialogHost& d, DialogMessage m, uint16_t id) {
        seen.push_back(m);
        if (m == DialogMessage::Init) {
            // The byte E9 has to arrive in the caption as the character U+00E9.
            d.setCaption("Rules \xE9t\xE9");  // 8-bit text
            d.setItemText(1000, "line one\nline two");
            d.setItemText(1001, "alice");
            d.setFocus(1001);
            // Everything else is checked from inside, once the dialog is on screen.
            return;
        }
        // Paint can come more than once; the caption, filled in here, keeps the checks and the
        // posted OK to a single time.
        if (m == DialogMessage::Paint && caption.empty()) {
            // GetFocus answers for the calling thread, which works because the callback runs on
            // the dialog's own. The focus is in an edit field, whose parent is the dialog.
            HWND edit = GetFocus();
            HWND dlg = GetParent(edit);
            wchar_t buf[128] = {};
            GetWindowTextW(dlg, buf, 128);
            caption = buf;
            GetDlgItemTextW(dlg, 1000, buf, 128);
            shownText = buf;
            editStyle = GetWindowLongW(GetDlgItem(dlg, 1000), GWL_STYLE);
            EXPECT_EQ(GetDlgCtrlID(edit), 1001) << "the focus the procedure chose";
            EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner.handle());
            // Enter presses the default button.
            PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        if (m == DialogMessage::Command && id == kIdOk) {
            // Read before end, while the controls still exist.
            typed = d.itemText(1001);
            d.end(42);
        }
    });
    EXPECT_EQ(r, 42);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), DialogMessage::Init);
    EXPECT_EQ(caption, L"Rules \u00E9t\u00E9");
    EXPECT_EQ(shownText, L"line one\r\nline two");
    EXPECT_TRUE(editStyle & ES_MULTILINE);
    EXPECT_TRUE(editStyle & ES_READONLY);
    EXPECT_TRUE(editStyle & WS_VSCROLL);
    EXPECT_EQ(typed, "alice");
    EXPECT_TRUE(IsWindowEnabled(owner.handle())) << "the owner is enabled again";
}

// A fast typist, through the system's own keyboard input: into every edit field of every
// dialog of the game, a password at 10 ms a character, three quick BackSpaces and the last
// three characters again, then Tab to the next field and Return at the end.
TEST(Win32Dialogs, AFastTypistLosesNoKeyInAnyEditField) {
    WindowOptions o;
    o.title = "owner";
    o.clientWidth = 100;
    o.clientHeight = 100;
    Win32Window owner;
    ASSERT_TRUE(owner.create(o));
    std::unique_ptr<Dialogs> dialogs(createDialogs(owner));
    const std::wstring password = L"Zq7!x9#Lm";
    // Sends one press and its release. A character travels as Unicode in wScan with wVk at 0; with
    // a character of 0 the virtual key is sent instead, as for BackSpace, Tab and Return.
    auto send = [](WORD vk, wchar_t unicode) {
        INPUT in[2] = {};
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wVk = unicode ? 0 : vk;
            in[i].ki.wScan = unicode;
            in[i].ki.dwFlags = (unicode ? KEYEVENTF_UNICODE : 0) | (i ? KEYEVENTF_KEYUP : 0);
        }
        // Both halves go in one call, so no other input can come between the press and the
        // release.
        SendInput(2, in, sizeof(INPUT));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    for (uint32_t number : {131u, 142u, 380u}) {
        SCOPED_TRACE(number);
        DialogTemplate t;
        ASSERT_TRUE(loadDialogTemplate(number, t));
        std::vector<uint16_t> fields;
        // Collects the editable fields in template order. The typist moves on with Tab, so the
        // text lands in the right fields just when the tab order is the same.
        for (const auto& c : t.controls)
            if (c.kind == ControlKind::Edit && !(c.style & ctl::ReadOnly)) fields.push_back(c.id);
        ASSERT_FALSE(fields.empty());
        std::thread typist;
        // Set by the dialog's thread and read by the typist's, hence atomic.
        std::atomic<bool> ended{false};
        std::map<uint16_t, std::string> typed;
        uint16_t endedBy = 0;
        dialogs->run(t, [&](DialogHost& d, DialogMessage m, uint16_t id) {
            if (m == DialogMessage::Init) {
                // Typing starts in the first collected field, wherever the dialog would have put
                // the focus.
                d.setFocus(fields[0]);
            } else if (m == DialogMessage::Paint && !typist.joinable()) {
                HWND dlg = GetParent(GetFocus());
                // SendInput goes to whatever window is in front, so the dialog must be there
                // before the first key.
                SetForegroundWindow(dlg);
                // The thread is started at the first Paint and stays joinable from then on, so
                // later ones start no second typist. The dialog's handle is copied because it is
                // local to the callback; the rest is held by reference and lives until the join.
                typist = std::thread([&, dlg] {
                    for (size_t f = 0; f < fields.size(); ++f) {
                        for (wchar_t c : password) send(0, c);
                        for (int i = 0; i < 3; ++i) send(VK_BACK, 0);
                        // The text has 9 characters: three BackSpaces leave 6, and the part from
                        // index 6 makes it whole again. A lost or doubled key therefore shows in
                        // the final text.
                        for (wchar_t c : password.substr(password.size() - 3)) send(0, c);
                        if (f + 1 < fields.size()) send(VK_TAB, 0);
                    }
                    send(VK_RETURN, 0);
                    // Should Return be lost, the dialog is ended after a while.
                    for (int i = 0; i < 40 && !ended; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(250));
                    // After 40 × 250 ms = 10 s without an end, Cancel closes the dialog. The test
                    // then fails on endedBy instead of waiting for ever.
                    if (!ended) PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                });
            } else if (m == DialogMessage::Command && (id == kIdOk || id == kIdCancel)) {
                // All fields are read before end, in the case of Cancel too, so a failure still
                // shows what arrived.
                for (uint16_t f : fields) typed[f] = d.itemText(f, 64);
                endedBy = id;
                ended = true;
                d.end(0);
            }
        });
        // A thread must be joined before its object is destroyed, or the program is terminated. It
        // also uses this round's variables, so the join comes before the round ends.
        if (typist.joinable()) typist.join();
        for (uint16_t f : fields) EXPECT_EQ(typed[f], "Zq7!x9#Lm") << "field " << f;
        EXPECT_EQ(endedBy, kIdOk) << "Return reached the default button";
    }
}

TEST(Win32Dialogs, SlidersHoldAWholeNumberToAHundredAndReportTheirMoves) {
    WindowOptions o;
    o.title = "owner";
    o.clientWidth = 100;
    o.clientHeight = 100;
    Win32Window owner;
    ASSERT_TRUE(owner.create(o));
    std::unique_ptr<Dialogs> dialogs(createDialogs(owner));
    DialogTemplate t;
    std::string error;
    ASSERT_TRUE(
        parseDialogTemplate("DIALOG 150 60\n"
                            "STYLE popup caption modalframe\n"
                            "CAPTION \"Volume\"\n"
                            "CONTROL 1002 slider \"30\" 5 5 120 14 tabstop\n"
                            "CONTROL 1 defpushbutton \"OK\" 50 40 50 14 tabstop\n",
                            t, &error))
        << error;
    // Collects the slider's readings in order: 30 from the template, 75 as set, 250 held to 100,
    // text that is no number read as 0, and last the 40 read after the move.
    std::vector<std::string> values;
    bool moved = false;
    dialogs->run(t, [&](DialogHost& d, DialogMessage m, uint16_t id) {
        if (m == DialogMessage::Init) {
            values.push_back(d.itemText(1002));  // the template's value
            d.setItemText(1002, "75");
            values.push_back(d.itemText(1002));
            d.setItemText(1002, "250");
            values.push_back(d.itemText(1002));
            d.setItemText(1002, "x");
            values.push_back(d.itemText(1002));
            d.setItemText(1002, "40");
            return;
        }
        // Paint can come again, so the flag lets the move be posted once.
        if (m == DialogMessage::Paint && !moved) {
            moved = true;
            // The slider is the first control that can take the focus, and its parent is the
            // dialog.
            HWND dlg = GetParent(GetFocus());
            HWND slider = GetDlgItem(dlg, 1002);
            // What the trackbar sends its dialog when the player drags it.
            PostMessageW(dlg, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 40),
                         reinterpret_cast<LPARAM>(slider));
        }
        // A move reaches the procedure as a Command with the slider's own id. The posted message
        // does not shift the thumb itself; the 40 read here was set during Init.
        if (m == DialogMessage::Command && id == 1002) {
            values.push_back(d.itemText(1002));
            d.end(1);
        }
    });
    EXPECT_EQ(values, (std::vector<std::string>{"30", "75", "100", "0", "40"}));
}

TEST(Win32Dialogs, EscapeAndTheCloseBoxAreCancel) {
    Win32Window owner;
    WindowOptions o;
    o.title = "owner";
    o.clientWidth = 100;
    o.clientHeight = 100;
    ASSERT_TRUE(owner.create(o));
    std::unique_ptr<Dialogs> dialogs(createDialogs(owner));
    DialogTemplate t = sampleDialog();
    if (t.controls.empty()) GTEST_SKIP() << "template syntax differs";
    // Case 0 posts the close request of the close box; case 1 posts the cancel command that
    // Windows makes of Escape in a dialog.
    for (UINT how : {0u, 1u}) {
        int commands = 0;
        int r = dialogs->run(t, [&](DialogHost& d, DialogMessage m, uint16_t id) {
            if (m == DialogMessage::Paint && commands == 0) {
                HWND dlg = GetActiveWindow();
                if (how == 0)
                    PostMessageW(dlg, WM_CLOSE, 0, 0);
                else
                    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                // Counts the posts, so that a repeated Paint does not ask for a second close.
                ++commands;
            }
            // Ends with whatever id arrives, so the result shows that both ways were delivered as
            // Cancel.
            if (m == DialogMessage::Command) d.end(id);
        });
        EXPECT_EQ(r, kIdCancel) << "case " << how;
    }
}

TEST(Win32Dialogs, MessageBoxesAnswerWithTheButtonPressed) {
    Win32Window owner;
    WindowOptions o;
    o.title = "owner";
    o.clientWidth = 100;
    o.clientHeight = 100;
    ASSERT_TRUE(owner.create(o));
    std::unique_ptr<Dialogs> dialogs(createDialogs(owner));
    // The buttons the box offers, the Windows id of the one to press, and the answer expected from
    // the backend.
    struct Case {
        MessageButtons buttons;
        WORD press;
        int answer;
    };
    const Case cases[] = {{MessageButtons::YesNo, IDYES, kIdYes},
                          {MessageButtons::YesNo, IDNO, kIdNo},
                          {MessageButtons::OkCancel, IDCANCEL, kIdCancel}};
    for (const Case& c : cases) {
        // Someone else presses the button once the box is up, as the player would.
        std::thread presser([&] {
            for (int i = 0; i < 6000; ++i) {  // 60 s: Wine under load is slow to show it
                // The class name is the one Windows gives its standard dialog windows. The title
                // must match too, so the box is found just when its byte E9 was shown as U+00E9.
                if (HWND box = FindWindowW(L"#32770", L"Question \u00E9")) {
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(c.press, BN_CLICKED), 0);
                    return;
                }
                Sleep(10);
            }
        });
        // Blocks until the box is answered, which is why the pressing is left to another thread.
        int r = dialogs->messageBox("Register the score?", "Question \xE9", c.buttons);
        // Each presser is finished before the next box opens under the same title, so none can
        // answer a box that is not its own.
        presser.join();
        EXPECT_EQ(r, c.answer) << int(c.press);
    }
}

// --- registry ---

struct RegistryFixture : ::testing::Test {
    void SetUp() override {
        // Clears what an interrupted run may have left; an old key would make createKey report
        // that nothing was created.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZorvikTest");
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ZorvikTest\\machine", 0, nullptr,
                                  0, KEY_ALL_ACCESS, nullptr, &machine, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ZorvikTest\\user", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &user, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // The handles are closed first, then the whole scratch key is removed.
        RegCloseKey(machine);
        RegCloseKey(user);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZorvikTest");
    }
    HKEY machine = nullptr;
    HKEY user = nullptr;
};

TEST_F(RegistryFixture, ValuesKeepTheirTypeAndBytesAcrossHandles) {
    // The list names the paths that belong to the machine's root. The path used in this test is
    // not among them, so its key goes to the user's.
    Win32Registry reg({"SOFTWARE\\tolvo\\ComputerID"}, machine, user);
    bool created = false;
    RegistryKey k = reg.createKey("SOFTWARE\\tolvo\\Zorvik", &created);
    ASSERT_NE(k, 0u);
    EXPECT_TRUE(created);
    // The number 123456 (0x0001E240) with its lowest byte first.
    const uint8_t time[4] = {0x40, 0xE2, 0x01, 0x00};
    ASSERT_TRUE(reg.setValue(k, "time", RegistryType::Dword, time, 4));
    // The length of 5 leaves out the terminating zero.
    ASSERT_TRUE(reg.setValue(k, "lastLogin", RegistryType::String,
                             reinterpret_cast<const uint8_t*>("alice"), 5));
    // Closing and opening again shows that the values are in the registry and not just tied to the
    // handle.
    reg.closeKey(k);

    RegistryKey again = reg.createKey("SOFTWARE\\tolvo\\Zorvik", &created);
    ASSERT_NE(again, 0u);
    EXPECT_FALSE(created);
    uint8_t buffer[16] = {};
    // Goes in as the room in the buffer and comes back as the size of the value, so it is set
    // again before each query that follows.
    uint32_t size = 4;
    RegistryType type = RegistryType::None;
    ASSERT_TRUE(reg.queryValue(again, "TIME", &type, buffer, &size)) << "names ignore case";
    EXPECT_EQ(type, RegistryType::Dword);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 0x40);
    size = sizeof buffer;
    ASSERT_TRUE(reg.queryValue(again, "lastLogin", &type, buffer, &size));
    EXPECT_EQ(type, RegistryType::String);
    // The stored text may count a terminating zero, so the size can be larger than 5 and just the
    // first 5 bytes are compared.
    ASSERT_GE(size, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "alice");
    // Too small a buffer and a missing value both fail; the size says what is needed.
    size = 2;
    EXPECT_FALSE(reg.queryValue(again, "lastLogin", &type, buffer, &size));
    EXPECT_GE(size, 5u);
    size = sizeof buffer;
    EXPECT_FALSE(reg.queryValue(again, "missing", &type, buffer, &size));
    // A handle that was never given out makes reading and writing fail.
    EXPECT_FALSE(reg.queryValue(12345, "time", &type, buffer, &size));
    EXPECT_FALSE(reg.setValue(12345, "time", RegistryType::Dword, time, 4));
    reg.closeKey(again);
    reg.closeKey(again);  // twice is harmless

    // The settings live in the user's part.
    HKEY direct = nullptr;
    // Looks below the user's root with the system's own call, past the backend.
    EXPECT_EQ(RegOpenKeyExW(user, L"SOFTWARE\\tolvo\\Zorvik", 0, KEY_READ, &direct), ERROR_SUCCESS);
    if (direct) RegCloseKey(direct);
}

TEST_F(RegistryFixture, TheIdentityGoesToTheMachineOrToTheUserWhenTheMachineCannotBeWritten) {
    {
        Win32Registry reg({"SOFTWARE\\tolvo\\ComputerID"}, machine, user);
        // Written in another case than the listed path, and it must still be taken for the same
        // key.
        RegistryKey k = reg.createKey("software\\TOLVO\\computerid", nullptr);
        ASSERT_NE(k, 0u);
        EXPECT_TRUE(reg.lastKeyOnMachine());
        reg.closeKey(k);
    }
    // Wine does not enforce the rights of registry keys, so a machine root that cannot be
    // written to is played by a key handle that is already closed.
    HKEY closed = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZorvikTest\\machine", 0, KEY_READ, &closed),
        ERROR_SUCCESS);
    RegCloseKey(closed);
    // Empties the user's part, so the key found there at the end can have come from the fallback
    // alone.
    RegDeleteTreeW(user, L"SOFTWARE");
    Win32Registry reg({"SOFTWARE\\tolvo\\ComputerID"}, closed, user);
    RegistryKey k = reg.createKey("SOFTWARE\\tolvo\\ComputerID", nullptr);
    ASSERT_NE(k, 0u) << "falls back instead of losing the identity";
    // Tells the caller where the last key ended up, here in the user's part although the path is
    // listed for the machine.
    EXPECT_FALSE(reg.lastKeyOnMachine());
    const uint8_t guid[16] = {1, 2, 3};
    EXPECT_TRUE(reg.setValue(k, "ID", RegistryType::Binary, guid, 16));
    reg.closeKey(k);
    HKEY direct = nullptr;
    // Confirms the place independently of what lastKeyOnMachine answered.
    EXPECT_EQ(RegOpenKeyExW(user, L"SOFTWARE\\tolvo\\ComputerID", 0, KEY_READ, &direct),
              ERROR_SUCCESS);
    if (direct) RegCloseKey(direct);
}

// --- clock ---

TEST(Win32Clock, SleepsAtLeastAsLongAsAskedWithTheFinePeriod) {
    Win32Clock clock;
    clock.requestFinePeriod();
    uint32_t start = clock.nowMs();
    clock.sleepMs(20);
    // Unsigned subtraction gives the right span even if the millisecond counter wraps to 0 during
    // the sleep.
    uint32_t elapsed = clock.nowMs() - start;
    // Allows one millisecond less than the 20 asked for. There is no upper limit, because a busy
    // machine may wake the thread late.
    EXPECT_GE(elapsed, 19u);
}

}  // namespace
