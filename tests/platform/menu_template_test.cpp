// Reading menu templates, and finding items by command.
#include <gtest/gtest.h>

#include <string>

#include "platform/resources.h"
#include "platform/window.h"
#include "platform/window_layout.h"

using namespace zorvik;

namespace {

using platform::Menu;

TEST(MenuTemplate, ReadsTheProgramsMenu) {
    auto r = platform::findResource("MENU", 128);
    ASSERT_TRUE(r.found);
    // The resource is a run of bytes with a known length, so the parser gets both as a string_view
    // and needs no zero at the end.
    Menu menu;
    ASSERT_TRUE(platform::parseMenuTemplate(
        std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()), menu));
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_EQ(menu.items[0].text, "[mnu_game]");
    ASSERT_TRUE(menu.items[0].submenu);
    EXPECT_EQ(menu.items[0].submenu->items.size(), 5u);  // new, start, pause, watch, quit
    // The blank item at the end of the bar.
    EXPECT_EQ(menu.items[4].text, " ");
    EXPECT_TRUE(menu.items[4].grayed);
    // 65535 is the largest id a template may use; 65536 is refused in the test of damaged
    // templates.
    EXPECT_EQ(menu.items[4].id, 65535);
    // findById also looks inside the submenus and returns null for an id that no item has, so
    // callers have to check the result.
    auto* sfx = menu.findById(40034);
    ASSERT_NE(sfx, nullptr);
    EXPECT_TRUE(sfx->checked);
    EXPECT_EQ(menu.findById(12345), nullptr);
}

TEST(MenuTemplate, ParsesItemsFlagsNestingAndEscapes) {
    // The source mixes comments on their own line and behind an item, indentation, both kinds of
    // line end, and a popup inside a popup. None of these may change the items that come out.
    Menu menu;
    ASSERT_TRUE(
        platform::parseMenuTemplate("# comment\n"
                                    "POPUP \"A\"   # trailing comment\n"
                                    "  MENUITEM \"one\" 1 CHECKED GRAYED\n"
                                    "  POPUP \"deeper\"\n"
                                    "    MENUITEM \"say \\\"hi\\\"\" 2\n"
                                    "  END\n"
                                    "END\r\n"
                                    "MENUITEM \"top\" 3\r\n",
                                    menu));
    ASSERT_EQ(menu.items.size(), 2u);
    const auto& one = menu.items[0].submenu->items[0];
    EXPECT_TRUE(one.checked);
    EXPECT_TRUE(one.grayed);
    // This item lies two popups deep, and the backslashes before its inner quotes are removed from
    // the text.
    EXPECT_EQ(menu.findById(2)->text, "say \"hi\"");
    EXPECT_EQ(menu.findById(3)->text, "top");
    // A popup's own id (0) is not an item.
    EXPECT_EQ(menu.findById(0), nullptr);
}

TEST(MenuTemplate, RejectsDamagedTemplatesKeepingWhatParsed) {
    // itemsKept counts the items at the top level that remain after the failure. In the popup
    // without END these are "a" and the unfinished popup "b", so 2; its inner item "c" does not
    // count. Parsing stops at the first error, so after a missing id the good line for "b" is not
    // read.
    struct Case {
        const char* name;
        const char* source;
        size_t itemsKept;
    } cases[] = {
        {"popup without END", "MENUITEM \"a\" 1\nPOPUP \"b\"\n MENUITEM \"c\" 2\n", 2},
        {"END at top level", "MENUITEM \"a\" 1\nEND\n", 1},
        {"unknown keyword", "MENU \"a\" 1\n", 0},
        {"missing id", "MENUITEM \"a\"\nMENUITEM \"b\" 2\n", 0},
        {"id too large", "MENUITEM \"a\" 65536\n", 0},
        {"unterminated text", "MENUITEM \"a 1\n", 0},
        {"unknown flag", "MENUITEM \"a\" 1 BOLD\n", 0},
        {"text not quoted", "MENUITEM a 1\n", 0},
    };
    for (const Case& c : cases) {
        Menu menu;
        EXPECT_FALSE(platform::parseMenuTemplate(c.source, menu)) << c.name;
        EXPECT_EQ(menu.items.size(), c.itemsKept) << c.name;
    }
    // Nesting deep enough to exhaust the stack is refused, not followed.
    std::string deep;
    // 100000 open popups would need as many nested calls in a parser that recurses without a
    // limit. The test passes only if the call comes back with false instead of crashing.
    for (int i = 0; i < 100000; ++i) deep += "POPUP \"p\"\n";
    Menu menu;
    EXPECT_FALSE(platform::parseMenuTemplate(deep, menu));
}

TEST(MenuTemplate, CopyIsDeep) {
    Menu a;
    ASSERT_TRUE(platform::parseMenuTemplate("POPUP \"p\"\nMENUITEM \"x\" 7\nEND\n", a));
    Menu b;
    platform::copyMenu(a, b);
    // Item 7 lies in a submenu. If the copy shared its submenus with the original, ticking the
    // item in b would tick it in a as well.
    b.findById(7)->checked = true;
    EXPECT_FALSE(a.findById(7)->checked);
}

}  // namespace
