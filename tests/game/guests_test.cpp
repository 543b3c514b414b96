// Guests: serving, tips, waiting, leaving, giving up and arrivals.
#include <gtest/gtest.h>

#include <set>

#include "game_fixture.h"

using namespace zorvik;

namespace {

// A wait in ticks and the points that the last drink pays after it.
struct TipCase {
    int32_t wait;
    int32_t tip;
};

class Tips : public GameTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(Tips, LastDrinkPaysByTheWait) {
    const TipCase c = GetParam();
    // Two drinks are already served, so the one poured here is the third and satisfies the guest.
    seatGuest(1, 2, c.wait);
    // Table t is served from column t, row 1.
    placeBartender(1, 1);
    pressSpace();
    // The tables' step is left out on purpose: it would advance the wait, and the tip has to be
    // for exactly c.wait ticks.
    rig->bartenderStep();
    EXPECT_EQ(game->score(), c.tip);
    EXPECT_EQ(view().drinks, 9);
    EXPECT_EQ(view().tables[1].drinksServed, 3);
    // The drink restarts the wait, which from now on times the satisfied guest's departure.
    EXPECT_EQ(view().tables[1].waitTicks, 0);
    EXPECT_EQ(state().tables[1].guest->currentFrame(), 1);  // cheering
}

// The tip falls as the wait grows. These are sample points and do not pin down where one tip
// changes to the next.
INSTANTIATE_TEST_SUITE_P(ByWait, Tips,
                         ::testing::Values(TipCase{1, 90}, TipCase{10, 50}, TipCase{40, 20},
                                           TipCase{70, 12}, TipCase{120, 7}));

TEST_F(GameTest, ServingBeforeTheLastDrinkPaysNothingAndShowsGlassesAndBottles) {
    seatGuest(0, 0, 5);  // wants three
    placeBartender(0, 1);
    // Each drink takes a tick with Space down and one with it released, so the second press counts
    // as a new one. The tables' step runs both times because it is what brings the glasses and
    // bottles up to date.
    for (int i = 0; i < 2; ++i) {
        pressSpace();
        serveAndWait();
        clearKeys();
        serveAndWait();
    }
    const TableNodes& table = game->scenes().tables[0];
    EXPECT_EQ(game->score(), 0);
    EXPECT_EQ(view().tables[0].drinksServed, 2);
    EXPECT_EQ(view().tables[0].glassesShown, 2);
    EXPECT_TRUE(table.glasses[0]->visible);
    EXPECT_TRUE(table.glasses[1]->visible);
    EXPECT_FALSE(table.glasses[2]->visible);
    // Markers are hidden from index 0 upwards as drinks are served, so after two drinks the third
    // is the one left.
    EXPECT_FALSE(table.thirstMarkers[0]->visible);
    EXPECT_FALSE(table.thirstMarkers[1]->visible);
    EXPECT_TRUE(table.thirstMarkers[2]->visible);  // one bottle still wanted
}

struct NoServeCase {
    const char* what;
    bool guest;
    int32_t served;
    int32_t drinks;
};

class NoServe : public GameTest, public ::testing::WithParamInterface<NoServeCase> {};

TEST_P(NoServe, SpaceChangesNothingAndShowsTheIdlePose) {
    const NoServeCase c = GetParam();
    if (c.guest) {
        Sprite* guest = seatGuest(2, c.served, 3);
        // Three drinks served is the satisfied state, so the guest is also given the cheering
        // frame that goes with it.
        if (c.served == 3) guest->setFrameRange(1, 1);
    }
    state().drinks = c.drinks;
    placeBartender(2, 1);
    pressSpace();
    rig->bartenderStep();
    // With the empty tray this also shows that the count does not drop below 0.
    EXPECT_EQ(view().drinks, c.drinks) << c.what;
    EXPECT_EQ(view().tables[2].drinksServed, c.guest ? c.served : 0) << c.what;
    EXPECT_EQ(game->scenes().bartenderSprite->firstFrame, 6) << c.what;  // idle at a table
}

INSTANTIATE_TEST_SUITE_P(Table, NoServe,
                         ::testing::Values(NoServeCase{"satisfied guest", true, 3, 5},
                                           NoServeCase{"empty table", false, 0, 5},
                                           NoServeCase{"empty tray", true, 1, 0}));

TEST_F(GameTest, GuestWaitsOnWhileTheBartenderStandsAtHisTable) {
    benchDancers();
    seatGuest(0, 1, 120);
    // The hold depends on where the bartender stood when the tick started. This test runs the
    // tables' step alone, so it has to fill in that position itself.
    state().tickStartColumn = 0;
    state().tickStartRow = 1;
    for (int i = 0; i < 50; ++i) {
        rig->updateTables();
        // The wait is frozen at 120, one tick short of giving up, for as long as the bartender is
        // there.
        ASSERT_EQ(view().tables[0].waitTicks, 120);
        ASSERT_NE(view().tables[0].seated, false);
    }
    EXPECT_EQ(game->warningsLeft(), 3);
    // The first tick that starts with the bartender elsewhere.
    state().tickStartColumn = 1;
    // One step is enough, because the 50 held ticks left the wait right at its limit.
    rig->updateTables();
    const TableNodes& table = game->scenes().tables[0];
    EXPECT_FALSE(view().tables[0].seated);
    EXPECT_EQ(game->warningsLeft(), 2);
    EXPECT_TRUE(table.tableSkull->visible);
    EXPECT_TRUE(table.tableSkull->blinking);
    EXPECT_FALSE(view().roundClean);
    EXPECT_TRUE(view().roundOver);
}

TEST_F(GameTest, UnservedGuestBlinksAtSeventyAndGivesUpAtHisHundredAndTwentyFirstTick) {
    seatGuest(2, 1, 0);
    // Row 0 is not a serving place, so the guest is not held and his wait grows by one per tick.
    state().tickStartColumn = 0;
    state().tickStartRow = 0;
    for (int tick = 1; tick <= 121; ++tick) {
        rig->updateTables();
        // One drink is served, so the bottle at index 2 is still wanted and its marker stays in
        // use until he gives up.
        const bool blinking = scenes().tables[2].thirstMarkers[2]->blinking;
        ASSERT_EQ(blinking, tick >= 70 && tick <= 120) << tick;  // giving up stops it
        // Tick 121 is left out, since that is the tick in which he goes.
        if (tick <= 120) {
            ASSERT_NE(view().tables[2].seated, false) << tick;
        }
    }
    EXPECT_EQ(view().tables[2].seated, false);
    EXPECT_EQ(game->warningsLeft(), 2);
}

TEST_F(GameTest, TwoGiveUpsInOneTickCostTwoWarnings) {
    seatGuest(0, 0, 120);
    seatGuest(2, 0, 120);
    state().tickStartColumn = 1;
    state().tickStartRow = 1;  // at table 1: neither guest is held
    rig->updateTables();
    // Three warnings at the start less one for each of the two guests. A step that stopped at the
    // first give-up would leave 2.
    EXPECT_EQ(game->warningsLeft(), 1);
    EXPECT_EQ(view().guestGiveUps, 2u);
}

TEST_F(GameTest, SatisfiedGuestLeavesInTheSixteenthTickFromHisLastDrink) {
    Sprite* guest = seatGuest(1, 2, 9);
    placeBartender(1, 1);
    pressSpace();
    int leftAt = 0;
    for (int tick = 1; tick <= 30 && !leftAt; ++tick) {
        serveAndWait();
        // Space is down for the first tick only, so the loop serves one drink and then just lets
        // time pass.
        clearKeys();
        if (!view().tables[1].seated) leftAt = tick;
    }
    EXPECT_EQ(leftAt, 16);
    // Leaving marks the sprite as expired instead of deleting it on the spot, which is why the
    // pointer can still be read here.
    EXPECT_TRUE(guest->expired);
    EXPECT_FALSE(game->scenes().tables[1].thirstBubble->visible);
    EXPECT_EQ(view().tables[1].waitTicks, 1);  // a new guest may sit down next tick
    EXPECT_EQ(game->warningsLeft(), 3);
    // His glass is cleared away in the next tick's display step.
    EXPECT_TRUE(game->scenes().tables[1].glasses[0]->visible);
    rig->updateTables();
    EXPECT_FALSE(game->scenes().tables[1].glasses[0]->visible);
}

TEST_F(GameTest, ArrivalsAtLevelOneFollowOneDrawInSeventy) {
    // The ticks at which a guest sits down, from the fixture's seed: 50 in 3000 ticks,
    // near the one in seventy that the level calls for.
    static const std::set<int> kArrivals = {
        189,  370,  448,  530,  578,  598,  679,  681,  768,  787,  809,  892,  913,
        920,  941,  951,  966,  1036, 1147, 1165, 1316, 1393, 1538, 1548, 1670, 1785,
        1814, 1880, 1949, 2050, 2065, 2128, 2150, 2193, 2204, 2234, 2245, 2254, 2283,
        2381, 2403, 2417, 2464, 2466, 2639, 2725, 2879, 2897, 2934, 2952};
    // The ticks listed above depend on the seed and on the draws already made while the fixture
    // set up its round. A change in the number of draws made there shifts the whole list.
    setLevel(1);
    int arrivals = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        const bool expected = kArrivals.count(tick) != 0;
        const uint64_t before = rig->random().draws;
        rig->guestArrival();
        bool arrived = false;
        // A guest who sits down is removed at once. Otherwise the three tables would soon be full,
        // and later arrivals would find no place and use a different number of draws.
        for (TableState& table : state().tables) {
            if (!table.guest) continue;
            arrived = true;
            table.guest->expired = true;
            table.guest = nullptr;
        }
        ASSERT_EQ(arrived, expected) << tick;
        // The test, then the table and a discarded draw, the figure and the wish.
        ASSERT_EQ(rig->random().draws - before, expected ? 5u : 1u) << tick;
        arrivals += arrived;
    }
    EXPECT_EQ(arrivals, 50);
    EXPECT_EQ(view().guestsCreated, uint64_t(arrivals));
}

TEST_F(GameTest, FromLevelElevenEveryFreeTableFillsWithinAFewTicks) {
    for (int32_t level : {11, 25}) {
        // Empties the tables again, which the pass for the previous level left full.
        rig->newRound();
        setLevel(level);
        int ticks = 0;
        auto full = [&] {
            for (const GameView::Table& t : view().tables)
                if (!t.seated) return false;
            return true;
        };
        // The limit of 10 keeps the test from looping forever if a table stays free.
        while (!full() && ticks < 10) {
            rig->guestArrival();
            ++ticks;
        }
        EXPECT_TRUE(full()) << "level " << level;
        // One call seats at most one guest, so three tables need at least three calls.
        EXPECT_GE(ticks, 3);
        const GameView v = view();
        for (int t = 0; t < kTables; ++t) {
            const Sprite* guest = state().tables[t].guest;
            const Sprite& bubble = *game->scenes().tables[t].thirstBubble;
            ASSERT_NE(guest, nullptr);
            EXPECT_TRUE(bubble.visible);
            // Frames come in pairs, the even one waiting and the odd one cheering, so a newly
            // seated guest must be on an even frame.
            EXPECT_EQ(guest->currentFrame() % 2, 0);
            EXPECT_EQ(bubble.currentFrame(), guest->currentFrame());
            // A guest's wish is stored as drinks already served: 0 means he wants three and 2
            // means he wants one. A start at 3 would make him satisfied on arrival.
            EXPECT_GE(v.tables[t].drinksServed, 0);
            EXPECT_LE(v.tables[t].drinksServed, 2);
        }
    }
}

TEST_F(GameTest, ArrivalWithEveryTableTakenDrawsTwentyThreeTimesAndChangesNothing) {
    setLevel(11);  // the arrival test always passes
    Sprite* seated[3];
    for (int t = 0; t < 3; ++t) seated[t] = seatGuest(t, 1, 7);
    const uint64_t created = view().guestsCreated;
    const uint64_t before = rig->random().draws;
    rig->guestArrival();
    // The total fits one draw for the arrival test and eleven tries at a table with two draws
    // each: 1 + 11 * 2 = 23.
    EXPECT_EQ(rig->random().draws - before, 23u);
    EXPECT_EQ(view().guestsCreated, created);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(state().tables[t].guest, seated[t]);
        EXPECT_EQ(view().tables[t].drinksServed, 1);
        EXPECT_EQ(view().tables[t].waitTicks, 7);
    }
}

TEST_F(GameTest, EarliestServeIsTheTickAfterArrivalAndPaysNinety) {
    setLevel(11);
    benchDancers();
    placeBartender(0, 1);
    // Fill table 0 only: the others are taken.
    seatGuest(1, 0, 0);
    seatGuest(2, 0, 0);
    rig->guestArrival();
    ASSERT_NE(view().tables[0].seated, false);
    // Replaces the randomly drawn wish, so that the next drink is the last one and pays.
    state().tables[0].drinksServed = 2;  // wants one
    rig->updateTables();                 // his first tick: wait 1
    pressSpace();
    rig->bartenderStep();
    EXPECT_EQ(game->score(), 90);
}

}  // namespace
