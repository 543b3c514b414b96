#pragma once
// The whole program on the headless backend, driven pass by pass.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "engine/scene.h"
#include "game/bar_game.h"
#include "game/game_rig.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_window.h"
#include "platform/keyboard.h"
#include "shell/headless/headless_session.h"

namespace zorvik {

class SessionTest : public ::testing::Test {
protected:
    void start(uint32_t seed = 4242,
               const std::function<void(platform::headless::Backend&)>& before = {}) {
        session = std::make_unique<HeadlessSession>(seed, before);
    }
    void TearDown() override { session.reset(); }

    BarGame& game() { return session->game(); }
    // The game's inside, for the few tests that set a score or a level by hand.
    GameRig rig() { return GameRig(session->game()); }
    platform::headless::Backend& backend() { return session->backend(); }

    // One pass with these keys tapped: down for the pass, up after it.
    void tick(std::initializer_list<int> keys = {}) {
        for (int k : keys) backend().keyboard->press(k);
        session->pass();
        for (int k : keys) backend().keyboard->release(k);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Runs passes until `done` holds, at most `limit`; the passes it took, or -1.
    template <typename Done>
    int until(Done done, int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (done()) return i;
        }
        return -1;
    }

    // From the title into the first play tick of a game.
    void startGame() {
        ASSERT_GE(until([&] { return game().awaitingStart && !game().currentScene()->onHold; }), 0);
        tick({platform::vk::Space});
        ASSERT_GE(until([&] {
                      return game().currentScene() == &game().scenes().playScene &&
                             !game().scenes().playScene.onHold;
                  }),
                  0);
    }

    // Ends the game being played at the next play tick, with `score` on the counter.
    void endGameWithScore(int32_t score) {
        rig().scenes().scoreCounter->set(score);
        rig().scenes().warningsCounter->set(0);
        tick();
    }

    // Passes until one more best-score question (dialog 135) has been shown; at most 400.
    int passesUntilQuestion() {
        const int before = dialogsShown(135);
        int passes = 0;
        while (dialogsShown(135) == before && passes < 400) {
            tick();
            ++passes;
        }
        return passes;
    }

    int dialogsShown(uint32_t number) {
        int n = 0;
        for (const auto& d : backend().dialogs->shown) n += d.number == number;
        return n;
    }

    std::unique_ptr<HeadlessSession> session;
};

}  // namespace zorvik
