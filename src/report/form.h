#pragma once
// The report body: the values the game sends, encoded as the form it posts, and the
// strict decoder the server reads it with.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/protocol.h"
#include "report/scramble.h"

namespace zorvik::report {

// The field names in body order.
inline constexpr std::array<std::string_view, 19> kFieldNames = {
    "f1", "f2", "f3", "f4", "f5", "f5b", "f6", "f7", "f8", "f9",
    "fa", "fb", "fc", "fd", "fe", "ff",  "fg", "fh", "fi"};

// The values before encoding. `score` is what is sent: the caller passes
// tamperedScore(best) when the guard flag is up.
struct ReportValues {
    std::string login;                   // f1
    std::int32_t gameId = kGameId;       // f2
    std::string password;                // f3
    std::int32_t score = 0;              // f4 (fa, fb derive from it)
    std::uint32_t playTimeAtBest = 0;    // f5, milliseconds
    std::uint32_t totalPlayTime = 0;     // f5b, milliseconds
    std::int32_t speedFigure = 0;        // f6
    std::string systemText;              // f7
    std::uint32_t checksum = 0;          // f8
    std::uint32_t byteCount = 0;         // f9
    std::string computerIdText;          // fc
    std::int32_t reserved = 0;           // fd
    std::int32_t guardValueWord = 0;     // fe
    std::int32_t guardCheckWord = 0;     // ff
    std::string extra1, extra2, extra3;  // fg, fh, fi
};

// The score sent when the guard flag is up: always negative, and reversible.
constexpr std::int32_t tamperedScore(std::int32_t score) { return -1 - score; }

// Exactly the body the game posts: "f1=…&f2=…&…&fi=…"; f2 plain, the rest scrambled;
// "fa" is the score followed by the login, "fb" the score plus the byte count.
std::string encodeBody(const ReportValues& values, const Key& key);

// Limits on decoded texts (bytes). The game's own buffers are smaller still.
inline constexpr std::size_t kMaxLoginBytes = 128;
inline constexpr std::size_t kMaxPasswordBytes = 18;
inline constexpr std::size_t kMaxTextBytes = 256;

enum class DecodeError {
    None,
    Empty,          // no body at all
    TooLarge,       // over kMaxBodyBytes
    BadSyntax,      // a pair without "=", or a character outside the form's alphabet
    UnknownField,   // a name that is not one of kFieldNames
    RepeatedField,  // a name seen twice
    OutOfOrder,     // a known name in the wrong place
    MissingField,   // the body ends before all fields came
    BadScramble,    // odd length or non-hex digits
    BadNumber,      // not a decimal number, or out of the field's range
    TooLong,        // a decoded text over its limit
    BadText,        // a NUL byte in a decoded text
};

struct DecodedReport {
    DecodeError error = DecodeError::None;
    std::string field;                // the field the error was found in, if any
    ReportValues values;              // valid when error is None
    std::string scoreLogin;           // "fa" as sent
    std::int64_t scorePlusBytes = 0;  // "fb" as sent

    bool ok() const { return error == DecodeError::None; }
};

// Parses a body strictly: every field once, in order, nothing else, well-formed values.
DecodedReport decodeBody(std::string_view body, const Key& key);

// A short English name of the error, for logs and the reply's message.
std::string_view errorText(DecodeError error);

}  // namespace zorvik::report
