/*
 * Builds the score report's form body and reads it back. encodeBody lays 19 values out in the
 * order of kFieldNames, scrambling all but f2, and decodeBody undoes this in stages: split and
 * check the names, unscramble, check text lengths, parse numbers, and only then fill the values.
 * The first failing stage ends the work with an error and the field concerned. Both directions
 * address fields by their index in kFieldNames, so a change to that list must be carried into the
 * arrays and index tables here.
 */
#include "report/form.h"

#include <charconv>
#include <limits>

namespace zorvik::report {
namespace {

// Strict decimal: an optional '-', then digits without a leading zero ("0" itself is
// fine, "-0" is not). Nothing else, so that a value has exactly one spelling.
bool parseDecimal(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& out) {
    // Twenty characters is the length of the longest 64-bit value, "-9223372036854775808", so
    // longer text cannot be in range.
    if (text.empty() || text.size() > 20) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    // When i is 1 there was a minus sign, so this refuses "-0" and "-05" as well as "007", while a
    // plain "0" passes.
    if (text[i] == '0' && (text.size() > i + 1 || i == 1)) return false;
    // from_chars alone would stop quietly at the first foreign character, reading "12a" as 12.
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Twenty digits without a sign pass the length test but can exceed 64 bits; from_chars then
    // reports an error and out stays untouched.
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    if (v < min || v > max) return false;
    out = v;
    return true;
}

// The bounds are 64-bit so that they can be added without overflow, as the range of "fb" does in
// decodeBody.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// No length limit is applied here: a login over kMaxLoginBytes is encoded all the same, and
// decodeBody then answers TooLong.
std::string encodeBody(const ReportValues& v, const Key& key) {
    const std::string score = std::to_string(v.score);
    // Entry i belongs to kFieldNames[i], so the order here is the order on the wire. The score is
    // widened before byteCount is added because a 32-bit sum would be unsigned: score -5 with 3
    // bytes must give -2, not 4294967294.
    const std::string fields[19] = {
        scramble(v.login, key),
        std::to_string(v.gameId),
        scramble(v.password, key),
        scramble(score, key),
        scramble(std::to_string(v.playTimeAtBest), key),
        scramble(std::to_string(v.totalPlayTime), key),
        scramble(std::to_string(v.speedFigure), key),
        scramble(v.systemText, key),
        scramble(std::to_string(v.checksum), key),
        scramble(std::to_string(v.byteCount), key),
        scramble(score + v.login, key),
        scramble(std::to_string(static_cast<std::int64_t>(v.score) + v.byteCount), key),
        scramble(v.computerIdText, key),
        scramble(std::to_string(v.reserved), key),
        scramble(std::to_string(v.guardValueWord), key),
        scramble(std::to_string(v.guardCheckWord), key),
        scramble(v.extra1, key),
        scramble(v.extra2, key),
        scramble(v.extra3, key),
    };
    std::string body;
    // Values need no form escaping, since they hold only hex digits or, for f2, a decimal number,
    // and so can never contain "&" or "=".
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (i) body.push_back('&');
        body.append(kFieldNames[i]);
        body.push_back('=');
        body.append(fields[i]);
    }
    return body;
}

DecodedReport decodeBody(std::string_view body, const Key& key) {
    DecodedReport r;
    // Errors leave through this lambda before any of r.values is assigned, so a failed report
    // carries only default values.
    auto fail = [&](DecodeError e, std::string_view field) {
        r.error = e;
        r.field = std::string(field);
        return r;
    };
    if (body.empty()) return fail(DecodeError::Empty, {});
    if (body.size() > kMaxBodyBytes) return fail(DecodeError::TooLarge, {});

    // These are views into body, not copies; they hold up because body outlives the call.
    std::string_view raw[19];
    std::size_t next = 0;  // index of the field expected next
    std::size_t pos = 0;
    // The test is <= so that a "&" at the very end of a short body still yields an empty pair,
    // which has no "=" and fails as BadSyntax.
    while (pos <= body.size()) {
        std::size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(pos, end - pos);
        const std::size_t eq = pair.find('=');
        // Text that is not a known name is cut to 8 bytes before it goes into the error, so a
        // sender cannot fill a log through it.
        if (eq == std::string_view::npos) return fail(DecodeError::BadSyntax, pair.substr(0, 8));
        const std::string_view name = pair.substr(0, eq);
        const std::string_view value = pair.substr(eq + 1);
        std::size_t index = kFieldNames.size();
        for (std::size_t i = 0; i < kFieldNames.size(); ++i)
            if (kFieldNames[i] == name) index = i;
        if (index == kFieldNames.size()) return fail(DecodeError::UnknownField, name.substr(0, 8));
        // Fields are accepted strictly in turn, so an index below next was already read. With next
        // at 3, "f1" (index 0) is a repeat and "f5" (index 4) is out of order; a skipped field
        // therefore shows up as OutOfOrder under the name found in its place.
        if (index < next) return fail(DecodeError::RepeatedField, name);
        if (index > next) return fail(DecodeError::OutOfOrder, name);
        // One alphabet serves all fields. The "-" is there for the sign of f2; in a scrambled
        // field it passes here and fails later as BadScramble.
        for (char c : value) {
            const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
                            (c >= 'a' && c <= 'f') || c == '-';
            if (!ok) return fail(DecodeError::BadSyntax, name);
        }
        raw[next++] = value;
        // A complete body has to leave here: further down, pos would be one past the end and
        // substr would throw.
        if (end == body.size()) break;
        pos = end + 1;
        if (next == kFieldNames.size()) {
            // Anything after the last field is a field too many.
            const std::string_view rest = body.substr(pos);
            const std::string_view extra = rest.substr(0, rest.find('='));
            for (auto n : kFieldNames)
                if (n == extra) return fail(DecodeError::RepeatedField, extra);
            return fail(DecodeError::UnknownField, extra.substr(0, 8));
        }
    }
    // Reached with too few fields only when the body simply stops, so next names the first one
    // that did not come.
    if (next != kFieldNames.size()) return fail(DecodeError::MissingField, kFieldNames[next]);

    std::string text[19];
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        // f2 travels unscrambled. Hex letters in it got through the alphabet check, but
        // parseDecimal refuses them below.
        if (i == 1) {
            text[i] = std::string(raw[i]);
            continue;
        }
        auto plain = unscramble(raw[i], key);
        if (!plain) return fail(DecodeError::BadScramble, kFieldNames[i]);
        if (plain->find('\0') != std::string::npos)
            return fail(DecodeError::BadText, kFieldNames[i]);
        text[i] = std::move(*plain);
    }

    struct Limit {
        std::size_t index;
        std::size_t max;
    };
    // Pairs of field index and largest size in bytes. "fa" is the score followed by the login, and
    // the longest score, "-2147483648", takes 11 characters.
    const Limit limits[] = {{0, kMaxLoginBytes},
                            {2, kMaxPasswordBytes},
                            {7, kMaxTextBytes},
                            {10, kMaxLoginBytes + 11},
                            {12, 64},
                            {16, kMaxTextBytes},
                            {17, kMaxTextBytes},
                            {18, kMaxTextBytes}};
    for (auto [i, max] : limits)
        if (text[i].size() > max) return fail(DecodeError::TooLong, kFieldNames[i]);

    struct Number {
        std::size_t index;
        std::int64_t min, max;
    };
    // Each range matches the type its value is cast to below, so those casts lose nothing. "fb"
    // stays 64-bit, its upper bound being 2147483647 + 4294967295 = 6442450942.
    const Number numbers[] = {{1, kI32Min, kI32Max},  {3, kI32Min, kI32Max},
                              {4, 0, kU32Max},        {5, 0, kU32Max},
                              {6, kI32Min, kI32Max},  {8, 0, kU32Max},
                              {9, 0, kU32Max},        {11, kI32Min, kI32Max + kU32Max},
                              {13, kI32Min, kI32Max}, {14, kI32Min, kI32Max},
                              {15, kI32Min, kI32Max}};
    // Indexed by field like text, so the entries of text fields just stay 0.
    std::int64_t n[19] = {};
    for (auto [i, min, max] : numbers)
        if (!parseDecimal(text[i], min, max, n[i]))
            return fail(DecodeError::BadNumber, kFieldNames[i]);

    auto& v = r.values;
    v.login = std::move(text[0]);
    v.gameId = static_cast<std::int32_t>(n[1]);
    v.password = std::move(text[2]);
    v.score = static_cast<std::int32_t>(n[3]);
    v.playTimeAtBest = static_cast<std::uint32_t>(n[4]);
    v.totalPlayTime = static_cast<std::uint32_t>(n[5]);
    v.speedFigure = static_cast<std::int32_t>(n[6]);
    v.systemText = std::move(text[7]);
    v.checksum = static_cast<std::uint32_t>(n[8]);
    v.byteCount = static_cast<std::uint32_t>(n[9]);
    // "fa" and "fb" are handed back as sent and are not compared here with the score, login or
    // byte count they derive from.
    r.scoreLogin = std::move(text[10]);
    r.scorePlusBytes = n[11];
    v.computerIdText = std::move(text[12]);
    v.reserved = static_cast<std::int32_t>(n[13]);
    v.guardValueWord = static_cast<std::int32_t>(n[14]);
    v.guardCheckWord = static_cast<std::int32_t>(n[15]);
    v.extra1 = std::move(text[16]);
    v.extra2 = std::move(text[17]);
    v.extra3 = std::move(text[18]);
    return r;
}

// The views point at string literals, so they stay valid after the call.
std::string_view errorText(DecodeError error) {
    switch (error) {
        case DecodeError::None: return "ok";
        case DecodeError::Empty: return "empty report";
        case DecodeError::TooLarge: return "report too large";
        case DecodeError::BadSyntax: return "bad form syntax";
        case DecodeError::UnknownField: return "unknown field";
        case DecodeError::RepeatedField: return "repeated field";
        case DecodeError::OutOfOrder: return "field out of order";
        case DecodeError::MissingField: return "missing field";
        case DecodeError::BadScramble: return "bad field encoding";
        case DecodeError::BadNumber: return "bad number";
        case DecodeError::TooLong: return "field too long";
        case DecodeError::BadText: return "bad text";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown error";
}

}  // namespace zorvik::report
