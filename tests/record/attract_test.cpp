// The attract mode's shipped recording plays under today's rules.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "game/bar_game.h"
#include "platform/resources.h"
#include "record/replay.h"
#include "support/spine_fixture.h"

using namespace zorvik;

using ShippedRecording = SpineTest;

TEST_F(ShippedRecording, TheAttractGameVerifies) {
    const platform::Resource r = platform::findResource("RCDATA", "attract");
    ASSERT_TRUE(r.found);
    BarGame game(&appState);
    const record::Verification v = record::verify(r.bytes.data(), r.bytes.size(), game);
    EXPECT_EQ(v.verdict, record::Verdict::Match)
        << record::describe(v) << "\n(rebuild it with scripts/record-attract)";
    // About a minute of a good game.
    EXPECT_GE(v.replayed.ticks, 1250u);
    EXPECT_GE(v.replayed.score, 1000);
    EXPECT_EQ(v.replayed.warnings, 3);
}
