#pragma once
// The ten best games on this computer, kept in the player's data folder as "scores":
//
//   ZORVIK-SCORES 1
//   <score> <level> <date, seconds since 1970> <name>      one line per game, best first
//
// A file that cannot be read as that is moved aside (scores.bad) and the table starts empty;
// one that cannot be read at all is left alone and nothing is written over it.
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

struct HighScore {
    std::string name;  // 8-bit text, 1 to kMaxNameChars characters, no control characters
    int32_t score = 0;
    int32_t level = 0;
    int64_t date = 0;  // seconds since 1970, UTC
    bool operator==(const HighScore&) const = default;
};

class HighScoreTable {
public:
    static constexpr size_t kPlaces = 10;
    static constexpr size_t kMaxNameChars = 24;
    static constexpr size_t kMaxFileBytes = 4096;
    static constexpr const char* kFileName = "scores";

    // The place (1 to kPlaces) a game with this score would take, or 0 when it would not
    // place: a score of 0 never does, and a tie ranks below the games already there.
    size_t placeFor(int32_t score) const;
    // Enters the game at its place, pushing the last one out of a full table; its place,
    // or 0 when it does not place. The name is cleaned first (cleanName).
    size_t add(HighScore game);

    const std::vector<HighScore>& games() const { return entries; }
    void clear() { entries.clear(); }

    // The file's text, and reading it back; false (table unchanged) when it is damaged.
    std::string format() const;
    bool parse(const std::string& text);

    // From the player's data folder (platform::userData()); without one the table lives for
    // this run only. A damaged file is moved aside and reported on standard error.
    void load();
    bool save();
    bool loadedDamaged() const { return damaged; }
    const std::string& movedAsideTo() const { return asideTo; }

    // Control characters become blanks, blanks at either end go, the rest is cut to
    // kMaxNameChars; an empty result becomes "?".
    static std::string cleanName(const std::string& name);

private:
    std::vector<HighScore> entries;
    bool damaged = false;
    bool canWrite = true;
    std::string asideTo;
};

extern HighScoreTable highScores;

}  // namespace zorvik
