/*
 * Turns a member's stored reports into the rows their page shows. recent reads them, and
 * playerVerdict maps each verdict and flag to a status and a sentence, handing the verifier's
 * reasons to two helpers. Those match on the reasons' opening words, so a change to the verifier's
 * wording must be followed here.
 */
#include "services/member_reports.h"

#include <string_view>

#include "scores/reports.h"
#include "verify/queue.h"

namespace zorvik::server {

namespace {

bool has(std::string_view s, std::string_view part) { return s.find(part) != s.npos; }

// The verifier explains a refusal to the operator (ticks, clock readings, byte offsets);
// the player is told what kind of fault it was.
std::string refusalInPlayerWords(std::string_view why) {
    struct Kind {
        std::string_view starts;
        const char* words;
    };
    // The first match wins, so the particular "the file …" entries must stay above the bare "the
    // file", which would otherwise take them all.
    static constexpr Kind kKinds[] = {
        {"the same game was registered before", "this game was registered before"},
        {"input no person makes", "the keys change faster than a person can press them"},
        {"the file is larger than", "the recording is too large"},
        {"the file is truncated", "the recording is incomplete"},
        {"the file is too short", "the recording is incomplete"},
        {"the file has format version",
         "the recording was made by a version of the game this server does not read"},
        {"the file", "the recording is damaged"},
        {"the game was recorded under rules version",
         "the game was played by another version of the game"},
        {"the game is longer than", "the recording is longer than any game can be"},
        {"the recorded game was cut short", "the recorded game does not reach its end"},
        {"the re-play ran past its time limit", "the re-play took far longer than a game"},
        {"the verifier", "the server could not re-play the game"},
        {"cannot read the recording", "the server could not re-play the game"},
    };
    for (const Kind& k : kKinds)
        if (why.starts_with(k.starts)) return k.words;
    // What is left are the re-play's checks of the recorded clock: pauses, re-bases,
    // readings out of order.
    if (has(why, "clock") || has(why, "tick") || has(why, "pause") || has(why, "re-base") ||
        has(why, "stopwatch") || has(why, "backlog"))
        return "the recording's clock does not run as a real game's does";
    // A reason that matches nothing is shown as the verifier wrote it.
    return std::string(why);
}

std::string mismatchInPlayerWords(std::string_view why) {
    // "the re-played game ends at 1530, the report says 2000": the page shows the 2000.
    constexpr std::string_view kEndsAt = "the re-played game ends at ";
    // Cuts at the comma, leaving "the re-played game ends at 1530"; without a comma the whole text
    // stays.
    if (why.starts_with(kEndsAt)) return std::string(why.substr(0, why.find(',')));
    // This wording is brought to the same form: the 35 characters of the prefix are skipped and
    // the text up to the comma kept, so a score of 1530 also reads "ends at 1530".
    constexpr std::string_view kEndsWithScore = "the re-played game ends with score ";
    if (why.starts_with(kEndsWithScore))
        return "the re-played game ends at " +
               std::string(
                   why.substr(kEndsWithScore.size(), why.find(',') - kEndsWithScore.size()));
    if (why.starts_with("the re-played run's play time"))
        return "the re-played game's play time is not the one the game reported";
    return "the re-played game does not play out as the recording says";
}

}  // namespace

PlayerVerdict playerVerdict(const std::string& stored, bool flagged) {
    // The flag comes before the stored verdict: a verified report that was flagged later shows as
    // refused.
    if (flagged) return {"refused", "refused: taken off the lists for review"};
    if (stored == verdict::kVerified) return {"verified", "verified"};
    if (stored == verdict::kPending) return {"pending", "waiting for verification"};
    if (stored == verdict::kNotVerified) return {"not verified", "not verified: no recording came"};
    constexpr std::string_view kMismatch = "mismatch: ", kRefused = "refused: ";
    const std::string_view s = stored;
    // "mismatch: the re-played game ends at 1530, the report says 2000" becomes "not verified: the
    // re-played game ends at 1530".
    if (s.starts_with(kMismatch))
        return {"mismatch", "not verified: " + mismatchInPlayerWords(s.substr(kMismatch.size()))};
    if (s.starts_with(kRefused))
        return {"refused", "refused: " + refusalInPlayerWords(s.substr(kRefused.size()))};
    // A verdict this server does not know (a newer server's): nothing listed it.
    return {"not verified", "not verified"};
}

MemberReports MemberReportService::recent(std::int64_t memberId, int limit) {
    auto c = db_.lease();
    MemberReports out;
    for (const MemberReportRow& r : memberReports(*c, memberId, limit))
        out.newest.push_back({r.id, r.receivedAt, r.score, playerVerdict(r.verdict, r.flagged),
                              recordingServed(board_, r.verdict, r.received, r.flagged)});
    // Fewer rows than the limit means these are all there are, which saves the count query: with a
    // limit of 20, 7 rows give a total of 7, while 20 rows need the count. A negative limit would
    // turn huge in the cast.
    out.total = out.newest.size() < static_cast<std::size_t>(limit)
                    ? static_cast<std::int64_t>(out.newest.size())
                    : memberReportCount(*c, memberId);
    return out;
}

}  // namespace zorvik::server
