// The player's controls: defaults, refused changes, the settings text, and the key states
// read through them.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/keyboard.h"

using namespace zorvik;
using platform::Action;
using platform::Controls;
using platform::PadButton;
namespace vk = platform::vk;

namespace {

TEST(Controls, DefaultsAreTheGamesOwnKeysAndTheUsualPad) {
    // The game asks for its own fixed keys, so the default key of these seven actions must be the
    // one actionKey gives. Pause is checked separately against P.
    const Controls c = Controls::defaults();
    for (Action a : {Action::Left, Action::Right, Action::Up, Action::Down, Action::Fire,
                     Action::Start, Action::NewGame})
        EXPECT_EQ(c.keys[size_t(a)], platform::actionKey(a));
    EXPECT_EQ(c.keys[size_t(Action::Pause)], 'P');
    EXPECT_EQ(c.pad[size_t(Action::Fire)], PadButton::A);
    EXPECT_EQ(c.pad[size_t(Action::Start)], PadButton::Start);
    // Start and Pause share one pad button by default, which the conflict rule for pad buttons has
    // to allow.
    EXPECT_EQ(c.pad[size_t(Action::Pause)], PadButton::Start);
    EXPECT_EQ(c.pad[size_t(Action::NewGame)], PadButton::Back);
}

TEST(Controls, ConflictsAndKeptKeysAreRefusedWithAClearMessage) {
    // The message is a part of the expected error text, and an empty one matches anything. The
    // rules at work are that an action may be given its own key again, a key of another action is
    // refused, keys kept for the window are refused, and a key without a name cannot be chosen.
    // The Pause key is kept from Fire but allowed for the Pause action.
    struct Case {
        Action action;
        int key;
        bool ok;
        const char* message;
    } cases[] = {
        {Action::Fire, 'X', true, ""},
        {Action::Fire, vk::Space, true, ""},  // its own key again
        {Action::Fire, vk::Left, false, "Left is already the key for another action"},
        {Action::Up, 'P', false, "P is already the key for another action"},
        {Action::Fire, vk::Escape, false, "kept for the window"},
        {Action::Fire, vk::F12, false, "kept for the window"},
        {Action::Fire, vk::Pause, false, "kept for the window"},
        {Action::Pause, vk::Pause, true, ""},
        {Action::Fire, 0x5D, false, "cannot be used"},  // a key without a name
        {Action::Fire, 0, false, "cannot be used"},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults, so a key accepted in one case cannot cause a
        // conflict in the next.
        Controls controls = Controls::defaults();
        std::string error;
        EXPECT_EQ(controls.setKey(c.action, c.key, error), c.ok) << c.key;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.key << ": " << error;
        if (!c.ok) {
            // A refused change must leave every key and button as it was, not only the action
            // asked about.
            EXPECT_EQ(controls, Controls::defaults()) << c.key;
        }
    }
    Controls controls = Controls::defaults();
    std::string error;
    // Back belongs to NewGame by default, so Fire cannot have it.
    EXPECT_FALSE(controls.setPad(Action::Fire, PadButton::Back, error));
    EXPECT_NE(error.find("Pad button Back is already"), std::string::npos) << error;
    // Pause is moved away first, so that giving it Start again is a real change and shows that the
    // sharing is accepted on request, not only in the defaults.
    EXPECT_TRUE(controls.setPad(Action::Pause, PadButton::Y, error));
    EXPECT_TRUE(controls.setPad(Action::Pause, PadButton::Start, error));  // shared with Start
    // The stick's left direction is refused even for the Left action.
    EXPECT_FALSE(controls.setPad(Action::Left, PadButton::StickLeft, error));
}

TEST(Controls, SettingsTextRoundTripsAndDamageFallsBack) {
    // Both a key and a pad button differ from the defaults, so a decode that merely returned the
    // defaults would fail the comparison.
    Controls mine = Controls::defaults();
    std::string error;
    ASSERT_TRUE(mine.setKey(Action::Fire, 'X', error));
    ASSERT_TRUE(mine.setPad(Action::Fire, PadButton::B, error));
    Controls read;
    ASSERT_TRUE(Controls::decode(mine.encode(), read)) << mine.encode();
    EXPECT_EQ(read, mine);
    // A settings text has one part for each of the eight actions, made of a name, the key code in
    // hex and the name of the pad button: left=25:DpadLeft. Decoding demands each action exactly
    // once and applies the same rules on conflicts and kept keys as setKey.
    const char* damaged[] = {
        "",
        "left=25:DpadLeft",  // the others missing
        "left=25:DpadLeft left=25:DpadLeft right=27:DpadRight up=26:DpadUp down=28:DpadDown "
        "fire=20:A start=0D:Start newgame=70:Back pause=50:Start",  // twice
        "left=25:Nope right=27:DpadRight up=26:DpadUp down=28:DpadDown fire=20:A start=0D:Start "
        "newgame=70:Back pause=50:Start",
        "left=25:DpadLeft right=25:DpadRight up=26:DpadUp down=28:DpadDown fire=20:A "
        "start=0D:Start newgame=70:Back pause=50:Start",  // a conflict
        "left=1B:DpadLeft right=27:DpadRight up=26:DpadUp down=28:DpadDown fire=20:A "
        "start=0D:Start newgame=70:Back pause=50:Start",  // Escape
        "left=zz:DpadLeft",
        "junk",
    };
    for (const char* text : damaged) {
        // The output starts as the changed controls, not the defaults, so this catches a failed
        // decode that writes some of its parts as well as one that resets everything.
        Controls out = mine;
        EXPECT_FALSE(Controls::decode(text, out)) << text;
        EXPECT_EQ(out, mine) << text;
    }
}

TEST(ControlState, KeysAndPadLatchAsOneKey) {
    platform::ControlState s;
    s.pad(PadButton::A, true);
    s.key(vk::Space, true);  // down already through the pad: no second press
    // A read gives 0x8000 while the key is down and adds 0x0001 when there was a press since the
    // last read. Reading clears that low bit, which is why the next read of the held key gives
    // only 0x8000.
    EXPECT_EQ(s.read(vk::Space), int16_t(0x8001));
    // Space is Fire's key and A its pad button, and the action is up only when both have been let
    // go.
    s.pad(PadButton::A, false);
    EXPECT_EQ(s.read(vk::Space), int16_t(0x8000));  // still down by the key
    s.key(vk::Space, false);
    EXPECT_EQ(s.read(vk::Space), 0);
    // Keys of no action read as themselves; remapped ones no longer do.
    s.key('Q', true);
    EXPECT_EQ(s.read('Q'), int16_t(0x8001));
    // read takes the game's own key for an action and looks at the key the player chose for it.
    // With Left moved to A, pressing the real Left key does nothing, and asking for Left reports
    // the state of A.
    Controls c = Controls::defaults();
    std::string error;
    ASSERT_TRUE(c.setKey(Action::Left, 'A', error));
    s.setControls(c);
    s.key(vk::Left, true);
    EXPECT_EQ(s.read(vk::Left), 0);
    s.key('A', true);
    EXPECT_EQ(s.read(vk::Left), int16_t(0x8001));
    // physicalFor goes the same way as read, from the game's own key to the one the player has to
    // press.
    EXPECT_EQ(s.physicalFor(vk::Left), 'A');
    // The Pause key always pauses, besides the chosen key.
    s.key(vk::Pause, true);
    EXPECT_EQ(s.read(vk::Pause), int16_t(0x8001));
}

}  // namespace
