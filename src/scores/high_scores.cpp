// The local high-score table and its file.
#include "scores/high_scores.h"

#include <charconv>
#include <cstdio>

#include "platform/platform.h"
#include "platform/user_data.h"

namespace zorvik {

// Keeps the best games in memory, best first, and carries them to and from a text file in the
// user's data. add ranks and inserts a finished game, format and parse convert the table to text
// and back, and load and save move that text through platform::UserData. load decides through
// canWrite whether save may replace the file, so it should run before the first save. parse
// accepts only what format would write for a table built by add, which ties the rules of these
// methods together.
HighScoreTable highScores;

namespace {

constexpr const char* kHeader = "ZORVIK-SCORES 1";

// One whole number of the line at `p`, followed by one blank.
template <typename T>
bool number(const std::string& line, size_t& p, T& out) {
    // p moves past the blank only on success. from_chars skips no leading blanks, so two blanks in
    // a row make the next number fail.
    const char* end = line.data() + line.size();
    auto [next, ec] = std::from_chars(line.data() + p, end, out);
    if (ec != std::errc() || next == end || *next != ' ') return false;
    p = size_t(next - line.data()) + 1;
    return true;
}

}  // namespace

std::string HighScoreTable::cleanName(const std::string& name) {
    std::string s;
    // The cast keeps bytes from 0x80 up, such as those of UTF-8 letters, from counting as negative
    // and being blanked where char is signed.
    for (char c : name) s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
    const size_t first = s.find_first_not_of(' ');
    // A name of nothing but blanks or control characters becomes "?", so a stored name is never
    // empty.
    if (first == std::string::npos) return "?";
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
    // The cut can leave a blank at the new end, hence the second trim. Cleaning a cleaned name
    // must change nothing, because parse refuses a file whose names differ from their cleaned
    // form.
    if (s.size() > kMaxNameChars) s.resize(kMaxNameChars);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Places count from 1, and 0 means the game does not make the table. Equal scores are passed over,
// so a newcomer ranks below them: 300 against 500, 300, 200 gets place 3.
size_t HighScoreTable::placeFor(int32_t score) const {
    if (score <= 0) return 0;
    size_t place = 0;
    while (place < entries.size() && entries[place].score >= score) ++place;
    return place < kPlaces ? place + 1 : 0;
}

// Changes only the table in memory; save writes it out. The game needs a level of at least 1 and a
// date that is not negative, since parse refuses a whole file over one such line.
size_t HighScoreTable::add(HighScore game) {
    const size_t place = placeFor(game.score);
    if (place == 0) return 0;
    game.name = cleanName(game.name);
    entries.insert(entries.begin() + long(place - 1), std::move(game));
    if (entries.size() > kPlaces) entries.resize(kPlaces);
    return place;
}

// The name goes last because it may contain blanks; parse takes everything after the third number
// as the name.
std::string HighScoreTable::format() const {
    std::string out = std::string(kHeader) + "\n";
    for (const HighScore& g : entries)
        out += std::to_string(g.score) + " " + std::to_string(g.level) + " " +
               std::to_string(g.date) + " " + g.name + "\n";
    return out;
}

bool HighScoreTable::parse(const std::string& text) {
    if (text.size() > kMaxFileBytes) return false;
    // Lines collect here and replace entries only once the whole text has passed, so a refused
    // file leaves the table as it was.
    std::vector<HighScore> read;
    size_t at = 0;
    bool header = false;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) return false;  // every line ends: a cut file does not
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (!header) {
            if (line != kHeader) return false;
            header = true;
            continue;
        }
        HighScore g;
        size_t p = 0;
        if (!number(line, p, g.score) || !number(line, p, g.level) || !number(line, p, g.date))
            return false;
        g.name = line.substr(p);
        // What add() would have made of it, or the file was not written by us.
        if (g.score <= 0 || g.level < 1 || g.date < 0 || g.name != cleanName(g.name)) return false;
        // Best first, ties in the order they were played.
        if (!read.empty() && read.back().score < g.score) return false;
        read.push_back(std::move(g));
        // One line too many refuses the file instead of being cut off, since add never leaves more
        // than kPlaces.
        if (read.size() > kPlaces) return false;
    }
    // An empty text has no header and is refused too, so load treats an empty file as damaged.
    if (!header) return false;
    entries = std::move(read);
    return true;
}

void HighScoreTable::load() {
    // Every outcome starts from an empty, writable table, so a second load does not inherit flags
    // or entries from the first.
    entries.clear();
    damaged = false;
    canWrite = true;
    asideTo.clear();
    platform::UserData* data = platform::userData();
    if (!data) return;
    std::string text;
    switch (data->read(kFileName, text, kMaxFileBytes)) {
        case platform::FileRead::Missing: return;  // no game placed yet
        case platform::FileRead::Unreadable:
            std::fprintf(stderr,
                         "zorvik: cannot read the high scores in %s; they are kept for this run "
                         "only\n",
                         data->describe(kFileName).c_str());
            canWrite = false;  // never replace a file that could not even be read
            return;
        case platform::FileRead::Read: break;
    }
    if (parse(text)) return;
    damaged = true;
    // The damaged file is moved away so that the next save cannot overwrite it. If the move fails,
    // canWrite goes false and the file stays where it is.
    asideTo = data->keepAside(kFileName);
    if (asideTo.empty()) {
        canWrite = false;
        std::fprintf(stderr,
                     "zorvik: the high scores in %s are damaged and cannot be moved aside; they "
                     "are kept for this run only\n",
                     data->describe(kFileName).c_str());
    } else {
        std::fprintf(stderr,
                     "zorvik: the high scores in %s are damaged; moved to %s, starting an empty "
                     "table\n",
                     data->describe(kFileName).c_str(), asideTo.c_str());
    }
}

bool HighScoreTable::save() {
    platform::UserData* data = platform::userData();
    // Returns false without a message here: either there is no user data, or load has already
    // reported why the file must not be replaced.
    if (!data || !canWrite) return false;
    if (data->write(kFileName, format())) return true;
    std::fprintf(stderr, "zorvik: cannot write the high scores to %s\n",
                 data->describe(kFileName).c_str());
    return false;
}

}  // namespace zorvik
