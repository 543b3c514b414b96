// The server's high-score lists: reading its answers, keeping the last good one, and
// fetching a listed game's recording.
#include "online/online_scores.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "online/config.h"
#include "online/http.h"
#include "online/json.h"
#include "platform/internet.h"
#include "platform/platform.h"
#include "platform/user_data.h"
#include "report/protocol.h"

namespace zorvik::online {

namespace {

// Fetches the server's weekly and all-time lists, checks each JSON answer and turns it into rows,
// keeps the raw answers in a local file, and fetches the recording of a listed game. All requests
// go through an Exchange, which owns the connection for the length of one call. The kept file
// stores the bodies as received, and loadKeptScores puts them through the same parseOnlineList as
// a fresh answer. A list's recording path is checked when the list is read and again before it is
// requested.
constexpr std::string_view kListsPath = "/api/v1/lists?period=";
constexpr std::string_view kRecordingsPrefix = "/api/v1/recordings/";
// The first line of the kept file. Any other text there makes the file unreadable to
// decodeKeptScores, so a change of the layout calls for a new text here.
constexpr const char* kKeptMagic = "zorvik online scores 1";
// Two answers cut at the reply limit, and the lines around them.
constexpr size_t kMaxKeptBytes = 2 * platform::kNetReplyLimit + 1024;

// An empty text is refused, so callers may look at the first character after a true result.
bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "YYYY-MM-DD" with a month and day that can be.
bool isDate(std::string_view d) {
    // The length is tested first, which makes the fixed positions below valid.
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    if (!isDigits(d.substr(0, 4)) || !isDigits(d.substr(5, 2)) || !isDigits(d.substr(8, 2)))
        return false;
    // In "2024-07-15" this gives 0 * 10 + 7 = 7 and 1 * 10 + 5 = 15. The day is held to 1 to 31
    // whatever the month.
    const int month = (d[5] - '0') * 10 + (d[6] - '0');
    const int day = (d[8] - '0') * 10 + (d[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The upper bound here and a `lo` not below INT32_MIN make the narrowing exact. A missing member
// fails like a wrong one, and `out` then keeps its value.
bool int32Member(const json::Value& entry, const char* key, int64_t lo, int32_t& out) {
    const json::Value* v = entry.find(key);
    int64_t n = 0;
    if (!v || !v->integer(lo, INT32_MAX, n)) return false;
    out = int32_t(n);
    return true;
}

// On failure `out` may already hold a rank or score; parseOnlineList drops such an entry along
// with the list.
bool readEntry(const json::Value& e, OnlineEntry& out, std::string& why) {
    if (!e.isObject()) {
        why = "an entry is not an object";
        return false;
    }
    const json::Value* name = e.find("name");
    const json::Value* date = e.find("date");
    const json::Value* verdict = e.find("verdict");
    const json::Value* recording = e.find("recording");
    // Ranks count from 1, while score and level may be negative.
    if (!int32Member(e, "rank", 1, out.rank) || !int32Member(e, "score", INT32_MIN, out.score) ||
        !int32Member(e, "level", INT32_MIN, out.level)) {
        why = "an entry's rank, score or level is not a whole number in range";
        return false;
    }
    if (!name || !name->isString() || !date || !date->isString() || !isDate(date->text) ||
        !verdict || !verdict->isString()) {
        why = "an entry's name, date or verdict is not a text of its kind";
        return false;
    }
    // Absent, null and text are all accepted. A number or an object here refuses the entry,
    // whereas a text that is no recording path only leaves the entry without a recording.
    if (recording && !recording->isNull() && !recording->isString()) {
        why = "an entry's recording is neither a path nor null";
        return false;
    }
    // Name and verdict become display text of limited length; the date needs no conversion, since
    // isDate let only digits and dashes through.
    out.name = windowText(name->text, 40);
    out.date = date->text;
    out.verdict = windowText(verdict->text, 16);
    // Only the API's own recording paths are ever asked for; any other is none.
    out.recording = recording && recording->isString() && isRecordingPath(recording->text)
                        ? recording->text
                        : "";
    return true;
}

// A line "<word> <value>" of the kept file, from `at`; false at anything else.
bool keptLine(std::string_view bytes, size_t& at, std::string_view word, std::string& value) {
    // `at` moves past the line only on success. With the word "week", the line "week 120" gives
    // "120"; "weekly 120" fails because no blank follows the word.
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return false;
    const std::string_view line = bytes.substr(at, end - at);
    if (line.substr(0, word.size()) != word || line.size() <= word.size() ||
        line[word.size()] != ' ')
        return false;
    value = std::string(line.substr(word.size() + 1));
    at = end + 1;
    return true;
}

// "<word> <length>" and that many bytes, then a line feed.
bool keptBody(std::string_view bytes, size_t& at, std::string_view word, std::string& body) {
    std::string length;
    // At most six digits are taken, so the conversion cannot overflow.
    if (!keptLine(bytes, at, word, length) || !isDigits(length) || length.size() > 6) return false;
    const size_t n = size_t(std::strtoul(length.c_str(), nullptr, 10));
    // One way to write each number: the file reads back to the same bytes.
    if (std::to_string(n) != length || n > platform::kNetReplyLimit || bytes.size() - at < n + 1 ||
        bytes[at + n] != '\n')
        return false;
    body = std::string(bytes.substr(at, n));
    at += n + 1;
    return true;
}

// Paths begin with a slash, so the base must not end in one. It also makes "host" and "host/" the
// same server when kept scores are compared.
std::string baseOf(std::string server) {
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server;
}

// One connection to the score server for a few exchanges.
class Exchange {
public:
    // The library is only borrowed; the two handles belong to this object, with 0 for none.
    Exchange() : net(platform::internet()) {}
    ~Exchange() {
        // The connection was made from the root handle, so it is closed first.
        if (connection) net.closeHandle(connection);
        if (root) net.closeHandle(root);
    }
    // A copy would close the same handles a second time.
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Loads the library and opens the connection; the outcome when it cannot.
    FetchOutcome open(const std::string& server, std::string& detail) {
        // Without a server the network library is not even loaded.
        if (server.empty()) return FetchOutcome::NoServer;
        std::string missing;
        if (net.load(&missing) != platform::NetLoad::Loaded) {
            detail = net.libraryName();
            return FetchOutcome::NoLibrary;
        }
        root = net.open(kAgentName);
        // If the root cannot be opened, the connection stays 0, so the one test below covers both
        // steps.
        if (root) connection = net.connect(root, server);
        if (!connection) {
            detail = failure();
            return FetchOutcome::Unreachable;
        }
        // Here the value says only that the connection is ready; get() must not be called after
        // any other outcome.
        return FetchOutcome::Fresh;
    }

    // GET `path`; the reply's first `limit` bytes, or false with the failure in words.
    bool get(std::string_view path, size_t limit, std::string& body, std::string& detail) {
        const platform::NetHandle request = net.openRequest(connection, "GET", path);
        if (!request) {
            detail = failure();
            return false;
        }
        net.setReplyLimit(request, limit);
        bool ok = net.sendRequest(request, "Accept: application/json", "");
        body.clear();
        char buffer[16384];
        size_t got = 0;
        // Reads in pieces until the limit is reached, a read fails or a read brings no bytes,
        // which is the end of the reply. After a failure `body` may hold the part that arrived.
        while (ok && body.size() < limit) {
            if (!net.readFile(request, buffer, sizeof buffer, &got)) ok = false;
            if (!ok || got == 0) break;
            body.append(buffer, got);
        }
        // The reason is asked for before the request is closed, so that it describes the exchange
        // and not the closing.
        if (!ok) detail = failure();
        net.closeHandle(request);
        return ok;
    }

private:
    // Refusals and timeouts get fixed words; for the rest the library's own text is used, without
    // its trailing line ends and cut to 120 characters.
    std::string failure() {
        int code = 0;
        std::string text;
        net.lastResponseInfo(&code, &text);
        switch (net.failureKind(code)) {
            case platform::NetFailure::Refused: return "it refused the connection";
            case platform::NetFailure::TimedOut: return "it did not answer in time";
            case platform::NetFailure::Other: break;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return windowText(text, 120);
    }

    platform::InternetLibrary& net;
    platform::NetHandle root = 0;
    platform::NetHandle connection = 0;
};

}  // namespace

// Turns UTF-8 into one byte per character, keeping code points up to 0xFF and writing "?" for the
// rest. The bytes C3 A9 give 3 << 6 | 0x29 = 0xE9, a single byte. As each character yields one
// byte, `maxChars` limits both the characters and the size.
std::string windowText(std::string_view s, size_t maxChars) {
    std::string out;
    size_t i = 0;
    while (i < s.size() && out.size() < maxChars) {
        const auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        size_t len = 0;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1Fu;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0Fu;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07u;
            len = 4;
        }
        // A length of 0 means the byte cannot begin a character; the second test catches a
        // sequence cut off by the end of the text.
        bool valid = len > 0 && i + len <= s.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) valid = false;
            cp = cp << 6 | (c & 0x3Fu);
        }
        // Overlong forms are no characters either.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 AF would decode to 0x2F, which fits in one byte; being below the least value for two
        // bytes, it is refused.
        if (valid && cp < kLeast[len]) valid = false;
        // A broken sequence costs one "?" however many continuation bytes follow: E2 82 at the end
        // gives "?", and C3 41 gives "?A".
        if (!valid) {
            out += '?';
            ++i;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        i += len;
        // Covers both control ranges, 0x00 to 0x1F and 0x7F to 0x9F.
        const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        out += control || cp > 0xFF ? '?' : char(cp);
    }
    return out;
}

bool isRecordingPath(std::string_view path) {
    if (path.substr(0, kRecordingsPrefix.size()) != kRecordingsPrefix) return false;
    // Only digits may follow the prefix, so a path from a list cannot add another slash or a query
    // to the request.
    const std::string_view id = path.substr(kRecordingsPrefix.size());
    // 1 to 2^53, without leading zeros.
    return isDigits(id) && id.size() <= 16 && id[0] != '0';
}

// `out` is emptied first and may be partly filled on failure, so it counts only when the result is
// true. `serverError` is written only for an error answer, which lets the caller tell that from a
// malformed one.
bool parseOnlineList(std::string_view body, std::string_view period, OnlineList& out,
                     std::string& why, std::string* serverError) {
    out = OnlineList{};
    json::Value v;
    if (!json::parse(body, v, why)) {
        why = "not JSON: " + why;
        return false;
    }
    const json::Value* api = v.find("api");
    int64_t version = 0;
    // Both bounds are 1, so only the number 1 passes. A value that is no object fails here too, as
    // find() returns null for it.
    if (!api || !api->integer(1, 1, version)) {
        why = "not an answer of version 1 of the API";
        return false;
    }
    // Looked for before the list's own members, since otherwise an error answer without them would
    // be reported as the wrong list.
    if (const json::Value* error = v.find("error")) {
        why = "an error answer";
        if (serverError)
            *serverError = error->isString() ? windowText(error->text, 160) : "an error";
        return false;
    }
    const json::Value* p = v.find("period");
    const json::Value* week = v.find("week");
    const json::Value* lists = v.find("lists");
    const json::Value* entries = v.find("entries");
    // Keeps a weekly list from being taken for the all-time one, in a reply as well as in the kept
    // file.
    if (!p || !p->isString() || p->text != period) {
        why = "not the list asked for";
        return false;
    }
    // Week and lists may be absent but must be texts when present; entries is required.
    if ((week && !week->isString()) || (lists && !lists->isString()) || !entries ||
        !entries->isArray()) {
        why = "its week, lists or entries are not of their kind";
        return false;
    }
    out.period = p->text;
    if (week) out.week = windowText(week->text, 16);
    if (lists) out.lists = windowText(lists->text, 16);
    // Entries beyond kOnlineRows are ignored without a check; among those before it, one bad entry
    // refuses the whole list.
    for (const json::Value& e : entries->items) {
        if (out.entries.size() == size_t(kOnlineRows)) break;
        OnlineEntry entry;
        if (!readEntry(e, entry, why)) return false;
        out.entries.push_back(std::move(entry));
    }
    return true;
}

std::string encodeKeptScores(const OnlineScores& s) {
    std::string out = std::string(kKeptMagic) + "\n";
    out += "server " + s.server + "\n";
    out += "fetched " + std::to_string(s.fetchedAt) + "\n";
    // The length comes before the body because a body may itself contain line feeds. A body of
    // "{}" is written as "week 2", then "{}" on a line of its own.
    out += "week " + std::to_string(s.weekBody.size()) + "\n" + s.weekBody + "\n";
    out += "all " + std::to_string(s.allBody.size()) + "\n" + s.allBody + "\n";
    return out;
}

// Reads the parts in the order in which encodeKeptScores writes them. `out` can be half filled
// after a failure.
bool decodeKeptScores(std::string_view bytes, OnlineScores& out) {
    out = OnlineScores{};
    const std::string magic = std::string(kKeptMagic) + "\n";
    if (bytes.substr(0, magic.size()) != magic) return false;
    size_t at = magic.size();
    std::string fetched, why;
    if (!keptLine(bytes, at, "server", out.server) || !keptLine(bytes, at, "fetched", fetched))
        return false;
    // The sign is set aside for the digit test, so a lone "-" leaves an empty text and is refused.
    // Twenty characters are enough for the longest 64-bit value, sign included.
    const bool negative = !fetched.empty() && fetched[0] == '-';
    if (!isDigits(std::string_view(fetched).substr(negative ? 1 : 0)) || fetched.size() > 20)
        return false;
    out.fetchedAt = std::strtoll(fetched.c_str(), nullptr, 10);
    // strtoll stops at the limits of its range, so a number too large no longer matches its text;
    // leading zeros fail the same way.
    if (std::to_string(out.fetchedAt) != fetched) return false;
    // The last test refuses bytes left over after the second body.
    if (!keptBody(bytes, at, "week", out.weekBody) || !keptBody(bytes, at, "all", out.allBody) ||
        at != bytes.size())
        return false;
    return parseOnlineList(out.weekBody, "week", out.week, why) &&
           parseOnlineList(out.allBody, "all", out.all, why);
}

// `now` is only stored with the scores. Both lists are present only when the outcome is Fresh,
// since the first failure returns at once with whatever was filled by then.
FetchResult fetchOnlineScores(int64_t now) {
    FetchResult r;
    r.scores.server = baseOf(config.scoreServer);
    r.scores.fetchedAt = now;
    Exchange exchange;
    r.outcome = exchange.open(r.scores.server, r.detail);
    if (r.outcome != FetchOutcome::Fresh) return r;
    struct Part {
        const char* period;
        std::string* body;
        OnlineList* list;
    };
    // The pointers lead into `r`, so one loop fills both lists and their raw bodies.
    const Part parts[] = {{"week", &r.scores.weekBody, &r.scores.week},
                          {"all", &r.scores.allBody, &r.scores.all}};
    for (const Part& part : parts) {
        const std::string path =
            std::string(kListsPath) + part.period + "&limit=" + std::to_string(kOnlineRows);
        if (!exchange.get(path, platform::kNetReplyLimit, *part.body, r.detail)) {
            r.outcome = FetchOutcome::Unreachable;
            return r;
        }
        std::string serverWords;
        if (!parseOnlineList(*part.body, part.period, *part.list, r.detail, &serverWords)) {
            // Words from the server mean it answered with an error, and they replace the parser's
            // reason in the detail.
            r.outcome = serverWords.empty() ? FetchOutcome::BadAnswer : FetchOutcome::ServerError;
            if (!serverWords.empty()) r.detail = serverWords;
            return r;
        }
    }
    return r;
}

bool loadKeptScores(const std::string& server, OnlineScores& out) {
    platform::UserData* data = platform::userData();
    std::string bytes;
    if (!data || data->read(kOnlineScoresFile, bytes, kMaxKeptBytes) != platform::FileRead::Read ||
        bytes.size() > kMaxKeptBytes)
        return false;
    // Decoding goes into a local value, so `out` keeps its contents unless the file is whole and
    // comes from the same server.
    OnlineScores kept;
    if (!decodeKeptScores(bytes, kept) || kept.server != baseOf(server)) return false;
    out = std::move(kept);
    return true;
}

bool keepScores(const OnlineScores& scores) {
    platform::UserData* data = platform::userData();
    // False also when there is no user data to write to.
    return data && data->write(kOnlineScoresFile, encodeKeptScores(scores));
}

bool fetchRecording(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    bytes.clear();
    // An entry without a recording has an empty path, which ends here before any connection is
    // opened.
    if (!isRecordingPath(path)) {
        why = "the list names no recording for it";
        return false;
    }
    Exchange exchange;
    // open() leaves its detail in `why`, and the cases build the full sentence around it.
    switch (exchange.open(baseOf(config.scoreServer), why)) {
        case FetchOutcome::Fresh: break;
        case FetchOutcome::NoLibrary: why = "the HTTP library " + why + " is missing"; return false;
        case FetchOutcome::NoServer: why = "no score server is set"; return false;
        default: why = "the server cannot be reached: " + why; return false;
    }
    std::string body;
    // One byte more than a recording may have tells a larger answer from a full one.
    if (!exchange.get(path, report::kMaxRecordingBytes + 1, body, why)) {
        why = "the server cannot be reached: " + why;
        return false;
    }
    if (body.size() > report::kMaxRecordingBytes) {
        why = "the server's answer is larger than any recording";
        return false;
    }
    // A refusal comes as the API's error: the server's own words say why.
    json::Value v;
    std::string ignored;
    // A body that begins with a brace and parses as JSON is never handed on as a recording, even
    // when it names no error.
    if (!body.empty() && body[0] == '{' && json::parse(body, v, ignored)) {
        const json::Value* error = v.find("error");
        why = error && error->isString() ? "the server says: " + windowText(error->text, 160)
                                         : "the server's answer is not a recording";
        return false;
    }
    // Filled only at the very end, so `bytes` is empty after every failure.
    bytes.assign(body.begin(), body.end());
    return true;
}

}  // namespace zorvik::online
