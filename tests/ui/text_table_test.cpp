// The text table: parsing, look-up, the built-in English table, and localising the menu and
// the buttons with putting them back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless_services.h"
#include "platform/headless/headless_window.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "ui/button_bar.h"
#include "ui/text_table.h"

using namespace zorvik;

namespace {

// The records are listed in the order they must come out, which is also the order of the two
// parallel lists keys and texts.
struct ParseCase {
    const char* name;
    std::string source;
    std::vector<std::pair<std::string, std::string>> records;
};

TEST(TextTableParse, Cases) {
    const std::string longKey(1500, 'k');
    // A key runs to the first |str| after it, and a text runs to the next |key| or to the end of
    // the source. So in "|key|[a]|str|x|str|y" the second |str| belongs to the text. A last record
    // that has no |str| is dropped, while an empty key or an empty text is kept.
    const std::vector<ParseCase> cases = {
        {"two records", "|key|[a]|str|A|key|[b]|str|B", {{"[a]", "A"}, {"[b]", "B"}}},
        {"empty text", "|key|[a]|str||key|[b]|str|B", {{"[a]", ""}, {"[b]", "B"}}},
        {"last text runs to the end", "|key|[a]|str|one\r\ntwo\n", {{"[a]", "one\r\ntwo\n"}}},
        {"duplicate keys are both kept",
         "|key|[a]|str|1|key|[a]|str|2",
         {{"[a]", "1"}, {"[a]", "2"}}},
        {"a text may hold |str|", "|key|[a]|str|x|str|y", {{"[a]", "x|str|y"}}},
        {"a record without |str| ends the table", "|key|[a]|str|A|key|[b]", {{"[a]", "A"}}},
        {"empty source", "", {}},
        {"only a marker", "|key|", {}},
        {"empty key", "|key||str|T", {{"", "T"}}},
        {"over-long key is cut", "|key|" + longKey + "|str|T", {{std::string(1023, 'k'), "T"}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextTable t;
        t.load(c.source.c_str());
        // Both sizes are asserted, since the loop below indexes the two lists by the expected
        // count.
        ASSERT_EQ(t.keys.size(), c.records.size());
        ASSERT_EQ(t.texts.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(t.keys[i], c.records[i].first);
            EXPECT_EQ(t.texts[i], c.records[i].second);
        }
    }
}

// Of the 9000 characters the first 8095 are kept and the other 905 dropped; they do not start a
// record of their own.
TEST(TextTableParse, OverLongTextIsCut) {
    std::string source = "|key|[a]|str|" + std::string(9000, 't');
    TextTable t;
    t.load(source.c_str());
    ASSERT_EQ(t.texts.size(), 1u);
    EXPECT_EQ(t.texts[0].size(), 8095u);
}

TEST(TextTableLookup, FirstExactMatchOrTheMissingText) {
    TextTable t;
    // [ok] appears twice to show that the first record wins. [empty] shows that a key with an
    // empty text counts as found, which differs from a key that is missing.
    t.load("|key|[ok]|str|OK|key|[empty]|str||key|[ok]|str|second");
    EXPECT_STREQ(t.lookup("[ok]"), "OK");
    EXPECT_STREQ(t.lookup("[empty]"), "");
    EXPECT_STREQ(t.lookup("[OK]"), "[translation missing]");
    EXPECT_STREQ(t.lookup(""), "[translation missing]");
    EXPECT_STREQ(t.lookup("[nope]"), "[translation missing]");
    // A null key gets the same text as an unknown one, so a caller can show the result without
    // testing it.
    EXPECT_STREQ(t.lookup(nullptr), "[translation missing]");
    t.add("[new]", "added");
    EXPECT_STREQ(t.lookup("[new]"), "added");
    t.clear();
    EXPECT_STREQ(t.lookup("[ok]"), "[translation missing]");
}

TEST(BuiltInTextTable, HasTheSixtyRecordsWithTheirFixedTexts) {
    TextTable t;
    t.load(builtInTextTable());
    // The game's sixty records come first, in their order; the desktop's own texts follow.
    ASSERT_GE(t.keys.size(), 60u);
    // Checking the first key and the one at index 59 pins both ends of the sixty, so a record
    // inserted or lost among them shows.
    EXPECT_EQ(t.keys.front(), "[txt_info_gamerules_head]");
    EXPECT_EQ(t.keys[59], "[bgrp_clientwww2]");
    const std::vector<std::pair<const char*, const char*>> fixed = {
        {"[txt_info_gamerules_head]", "How to play"},
        {"[txt_info_compoinfo_head]", "Info about competition"},
        {"[txt_info_comporules_head]", "Rules of competition"},
        {"[txt_info_comporules_body]", ""},
        {"[ok]", "OK"},
        {"[cancel]", "Cancel"},
        {"[yes]", "Yes"},
        {"[no]", "No"},
        {"[regquery_head]", "Register your score"},
        {"[regquery_body]",
         "Do you want to register your score and join in the competition? (requires Internet "
         "connection)"},
        {"[reg_head_begin]", "Register your score ("},
        {"[reg_head_end]", ")"},
        {"[reg_newuser_btn]", "New User"},
        {"[reg_sending_btn]", "Sending..."},
        {"[reg_again_btn]", "Try again"},
        {"[reg_user_grp]", "Username (e-mail address)"},
        {"[reg_passwd_grp]", "Password"},
        {"[regok_head]", "Reg OK"},
        {"[mnu_game]", "Game"},
        {"[mnu_game_new]", "New game (F1)"},
        {"[mnu_game_start]", "Start game (space)"},
        {"[mnu_game_quit]", "Quit (Alt+F4)"},
        {"[mnu_settings_sfx]", "Sound Fx"},
        {"[bgrp_compoinfo]", "Info about\ncompetition"},
        {"[bgrp_comporules]", "Rules of\ncompetition"},
        {"[bgrp_send]", "Send the game\nto a friend"},
        {"[sendgame_sender]", "Your e-mail address (sender):"},
        {"[sendgame_recipient]", "Your friend's e-mail address (recipient):"},
        {"[sent_body]",
         "Confirm on the page that opened in your browser: the game is mailed to your friend "
         "once you press Send there.\r\n\r\nDo you want to send the game to more friends now?"},
        {"[space_continue]", "Press space..."},
        {"[space_continue2]", "Press space"},
    };
    for (const auto& [key, text] : fixed) EXPECT_STREQ(t.lookup(key), text) << key;
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix and leaves the rest of the text open.
    EXPECT_EQ(std::string(t.lookup("[txt_info_tolvo_head]")).rfind("About ", 0), 0u);
    // The last text runs to the end of the resource: a line break there would show.
    EXPECT_EQ(t.texts[59], t.lookup("[bgrp_clientwww]"));
    EXPECT_EQ(t.texts.back().find_first_of("\r\n"), std::string::npos);
    for (size_t i = 0; i < t.keys.size(); ++i) {
        const std::string& k = t.keys[i];
        const std::string& s = t.texts[i];
        SCOPED_TRACE(k);
        EXPECT_TRUE(k.size() > 2 && k.front() == '[' && k.back() == ']');
        // Look-up returns the first match, so a second record with the same key and another text
        // would get the earlier text here and fail.
        EXPECT_STREQ(t.lookup(k.c_str()), s.c_str()) << "keys are unique";
        // Line breaks are CR LF, except in the two-line button captions.
        bool button = k.rfind("[bgrp_", 0) == 0;
        // Both sides are truth values: for a button caption no line feed may follow a carriage
        // return, for any other text each one must. The test p > 0 comes first so that a line feed
        // at the very start does not read before the string.
        for (size_t p = s.find('\n'); p != std::string::npos; p = s.find('\n', p + 1))
            EXPECT_EQ(p > 0 && s[p - 1] == '\r', !button);
        if (button) {
            EXPECT_LE(s.size(), 49u) << "longer captions show as an error text";
        }
        EXPECT_EQ(s.find("http"), std::string::npos);
    }
}

// The window's menu and the shell's button column, as the program builds them.
class LocaliseTest : public ::testing::Test {
protected:
    // The order matters: the menu is parsed before the window that shows it, and the buttons are
    // created last, once the window exists and the bar is full. The captions and menu texts are
    // still keys at this point.
    void SetUp() override {
        backend = &platform::headless::installServices();
        platform::Resource r = platform::findResource("MENU", 128);
        ASSERT_TRUE(r.found);
        platform::Menu menu;
        // The resource is passed with its length, so it does not depend on a closing zero byte.
        ASSERT_TRUE(platform::parseMenuTemplate(
            std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()), menu));
        platform::WindowOptions wanted;
        wanted.title = "Zorvik";
        wanted.clientWidth = 533;
        wanted.clientHeight = 300;
        // The options only point at a local menu, which is gone when SetUp returns; the tests read
        // the menu held by the window.
        wanted.menuTemplate = &menu;
        ASSERT_TRUE(backend->window->create(wanted));
        bar.setColumn(401, 2, 130);
        const std::vector<std::tuple<const char*, uint32_t, int>> buttons = {
            {"[bgrp_gamerules]", 40002, 38},
            {"[bgrp_compoinfo]", 40030, 49},
            {"[bgrp_reg]", 40007, 38},
            {"[bgrp_clientwww]", 40009, 38},
            {"[bgrp_tolvowww]", 40010, 38},
            {"[bgrp_send]", 40031, 49},
            {"", 0, 48}};
        for (auto [caption, command, height] : buttons)
            bar.addButton(new BarButton(caption, command), height);
        bar.createButtons(backend->window);
    }
    // The bar itself keeps the position of the walk, as next() takes no argument. The cast holds
    // because the fixture adds nothing but BarButton nodes.
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (SceneNode* n = bar.first(); n; n = bar.next())
            out.push_back(static_cast<BarButton*>(n)->caption());
        return out;
    }
    // Flattens the menu to each top entry followed by its items, one level deep, so that two
    // snapshots can be compared by index.
    std::vector<std::string> menuTexts() {
        std::vector<std::string> out;
        for (const platform::MenuItem& top : backend->window->menu()->items) {
            out.push_back(top.text);
            if (top.submenu)
                for (const platform::MenuItem& item : top.submenu->items) out.push_back(item.text);
        }
        return out;
    }

    platform::headless::Backend* backend = nullptr;
    ButtonBar bar;
};

TEST_F(LocaliseTest, LoadShowsTextsAndClearPutsTheKeysBack) {
    // Both snapshots are taken before a table is loaded, so they hold the keys that clear() has to
    // bring back.
    const std::vector<std::string> keys = menuTexts();
    const std::vector<std::string> keyCaptions = captions();
    TextTable t;
    // Window and bar are attached before the load, because it is load that swaps the keys for
    // texts.
    t.attachWindow(backend->window);
    t.setButtonBar(&bar);
    t.load(builtInTextTable());

    std::vector<std::string> shown = menuTexts();
    ASSERT_EQ(shown.size(), keys.size());
    EXPECT_EQ(shown.front(), "Game");
    EXPECT_EQ(shown.back(), " ");  // the blank item stays blank
    // The loop leaves out the last item: a blank is no key, and looking it up would give the
    // missing text.
    for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i], t.lookup(keys[i].c_str()));
    // The menu saves every text, the blank one too, so this list matches the items one to one. The
    // captions below save six for seven buttons, so putting them back has to pass over the filler
    // in the same way.
    EXPECT_EQ(t.savedMenuTexts, keys);
    platform::MenuItem* sfx = backend->window->menu()->findById(40034);
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(sfx->text, "Sound Fx");
    EXPECT_TRUE(sfx->checked);  // only the text changes

    std::vector<std::string> c = captions();
    EXPECT_EQ(c[0], "How to play");
    EXPECT_EQ(c[1], "Info about\ncompetition");
    EXPECT_EQ(c[6], "");                    // the filler keeps its empty caption
    EXPECT_EQ(t.savedCaptions.size(), 6u);  // and takes no place among the saved ones
    EXPECT_TRUE(t.buttonsLocalised);
    // The button windows show the new captions too.
    EXPECT_EQ(backend->window->button(static_cast<BarButton*>(bar.first())->buttonWindow)->caption,
              "How to play");

    // Loading again starts from the keys, not from the texts.
    t.load(builtInTextTable());
    // Were the second load to look up what is on show, it would search for "Game" instead of
    // [mnu_game] and fill the menu with the missing text.
    EXPECT_EQ(menuTexts(), shown);
    EXPECT_EQ(captions(), c);

    t.clear();
    // clear() puts the keys back first and then forgets them; afterwards the saved lists are empty
    // and a new load can start over.
    EXPECT_EQ(menuTexts(), keys);
    EXPECT_EQ(captions(), keyCaptions);
    EXPECT_FALSE(t.buttonsLocalised);
    EXPECT_TRUE(t.keys.empty() && t.savedMenuTexts.empty() && t.savedCaptions.empty());
}

TEST_F(LocaliseTest, MissingKeysShowTheMissingText) {
    TextTable t;
    t.attachWindow(backend->window);
    t.setButtonBar(&bar);
    // With a single record only the first menu entry finds its text. The others show the missing
    // text, so a gap in a table is visible on screen, while the blank item is left alone.
    t.load("|key|[mnu_game]|str|Game");
    EXPECT_EQ(menuTexts()[0], "Game");
    EXPECT_EQ(menuTexts()[1], "[translation missing]");
    EXPECT_EQ(menuTexts().back(), " ");
    EXPECT_EQ(captions()[0], "[translation missing]");
}

TEST_F(LocaliseTest, ATableBeingDestroyedLeavesMenuAndButtonsAlone) {
    {
        // The inner scope ends the table while the window and the bar live on, so what its
        // destructor does to them can be seen. Only an explicit clear() brings the keys back.
        TextTable t;
        t.attachWindow(backend->window);
        t.setButtonBar(&bar);
        t.load(builtInTextTable());
    }  // the destructor must not put anything back
    EXPECT_EQ(menuTexts()[0], "Game");
    EXPECT_EQ(captions()[0], "How to play");
}

TEST_F(LocaliseTest, WithoutMenuOrBarOnlyTheTableLoads) {
    // Switched off before attachWindow, because the table fetches the menu at that moment.
    backend->window->hasMenu = false;
    TextTable t;
    t.attachWindow(backend->window);
    EXPECT_EQ(t.menu, nullptr);
    t.load(builtInTextTable());
    EXPECT_GE(t.keys.size(), 60u);
    EXPECT_TRUE(t.savedMenuTexts.empty());
    EXPECT_FALSE(t.buttonsLocalised);
    // No bar was given to this table, so the buttons still show their keys.
    EXPECT_EQ(captions()[0], "[bgrp_gamerules]");
}

}  // namespace
