/*
 * Plays key scripts in the headless game binary, decodes the recordings it writes, and polls for
 * conditions that become true at no fixed time.
 */
#include "recorded_games.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace zorvik::server::test {

std::string recordGame(const std::filesystem::path& dir, const std::string& script, int seed) {
    const std::filesystem::path keys = dir / "game.keys", out = dir / "game.zvr";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the runner opens it.
    std::ofstream(keys) << script;
    const std::string cmd = std::string(ZORVIK_HEADLESS_BIN) + " --seed " + std::to_string(seed) +
                            " --record " + out.string() + " " + keys.string() + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return readFile(out);
}

record::Recording decoded(const std::string& bytes) {
    record::Recording r;
    std::string why;
    EXPECT_TRUE(
        record::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), r, why))
        << why;
    return r;
}

bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The condition is tried before the clock is looked at, so one that already holds costs no
    // sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace zorvik::server::test
