/*
 * Checks the score report as text on the wire: the byte scrambling, the key's text form, the form
 * body and the reply. Scrambling XORs the bytes with an eight-byte key used over and over and
 * writes two hex digits for each. encodeBody joins the values as name=value pairs in a fixed
 * order, and decodeBody undoes this or stops with an error and the name of the field it concerns.
 * Several form tests start from the one set of values in sample() and change a single thing, so a
 * failure points at one rule. Replies pass through formatReply and parseReply, which have to agree
 * on line order and length.
 */
#include <gtest/gtest.h>

#include <string>

#include "report/form.h"
#include "report/protocol.h"
#include "report/reply.h"
#include "report/scramble.h"

namespace zorvik::report {
namespace {

// A key of zeros leaves bytes as they are, so expected bodies read as plain hex of ASCII.
constexpr Key kZeroKey{};

std::string hexOf(std::string_view s) { return scramble(s, kZeroKey); }

// Some values sit near the edges of their types: 4000000000 is above the int32 limit of
// 2147483647, 0xFFFFFFFF has to come out as 4294967295, and the guard word -5 needs its sign. The
// game id is not set here, so the 36 seen in f2 is the default of ReportValues. Expected texts in
// several tests depend on these numbers, such as 1300 from score 1200 plus byte count 100.
ReportValues sample() {
    ReportValues v;
    v.login = "ann@example.org";
    v.password = "secret";
    v.score = 1200;
    v.playTimeAtBest = 61000;
    v.totalPlayTime = 4000000000u;
    v.speedFigure = 123456;
    v.systemText = "CPU UNKNOWN Ver 6.1 Build 0";
    v.checksum = 0xFFFFFFFFu;
    v.byteCount = 100;
    v.computerIdText = "0A1B2C3D-0001-00FF-ABCD-0123456789EF";
    v.guardValueWord = -5;
    v.guardCheckWord = 77;
    return v;
}

TEST(Scramble, EdgeCases) {
    EXPECT_EQ(scramble("", kDefaultKey), "");
    // The ninth byte is combined with the first key byte again.
    const std::string nine = scramble("AAAAAAAAA", kDefaultKey);
    // Two digits per byte make 18 for nine bytes. The ASSERT ends the test on a shorter result,
    // where substr(16, 2) could throw.
    ASSERT_EQ(nine.size(), 18u);
    EXPECT_EQ(nine.substr(16, 2), nine.substr(0, 2));
    EXPECT_EQ(nine.substr(0, 2), "1B");  // 'A' 0x41 ^ 0x5A
    // The explicit length 2 keeps the NUL byte, which a plain C string would lose.
    EXPECT_EQ(scramble(std::string("\xff\x00", 2), kZeroKey), "FF00");
    EXPECT_EQ(unscramble(nine, kDefaultKey), "AAAAAAAAA");
    EXPECT_EQ(unscramble("1b", kDefaultKey), "A");  // lower case is read too
    EXPECT_FALSE(unscramble("ABC", kDefaultKey));   // odd length
    EXPECT_FALSE(unscramble("G0", kDefaultKey));    // not hex
    // The first digit is good and the second is a blank, so checking only the start of a pair, as
    // "G0" would allow, is not enough.
    EXPECT_FALSE(unscramble("0 ", kDefaultKey));
    EXPECT_EQ(unscramble("", kDefaultKey), "");
}

TEST(Scramble, KeySetting) {
    EXPECT_EQ(parseKey(keyText(kDefaultKey)), kDefaultKey);
    // Eight bytes make exactly 16 digits; one digit fewer or more is refused below.
    EXPECT_EQ(keyText(kDefaultKey), "5A6F72766B333621");
    EXPECT_FALSE(parseKey("5A6F72766B33362"));    // 15 digits
    EXPECT_FALSE(parseKey("5A6F72766B3336211"));  // 17
    EXPECT_FALSE(parseKey("5A6F72766B33362Z"));
}

TEST(Form, BodyByteForByte) {
    // Two fields are derived: fa is the score followed by the login, fb is score plus byte count.
    // f2 goes out as plain digits, and the last three fields are sent by name even though they
    // have no value.
    const std::string expected =
        "f1=" + hexOf("ann@example.org") + "&f2=36&f3=" + hexOf("secret") + "&f4=" + hexOf("1200") +
        "&f5=" + hexOf("61000") + "&f5b=" + hexOf("4000000000") + "&f6=" + hexOf("123456") +
        "&f7=" + hexOf("CPU UNKNOWN Ver 6.1 Build 0") + "&f8=" + hexOf("4294967295") +
        "&f9=" + hexOf("100") + "&fa=" + hexOf("1200ann@example.org") + "&fb=" + hexOf("1300") +
        "&fc=" + hexOf("0A1B2C3D-0001-00FF-ABCD-0123456789EF") + "&fd=" + hexOf("0") +
        "&fe=" + hexOf("-5") + "&ff=" + hexOf("77") + "&fg=&fh=&fi=";
    EXPECT_EQ(encodeBody(sample(), kZeroKey), expected);
}

TEST(Form, ScoreLoginField) {
    ReportValues v;
    v.login = "ann";
    v.score = 1200;
    const std::string body = encodeBody(v, kDefaultKey);
    // Score and login are joined with no separator and scrambled as one string, so the login's
    // first letter meets the fifth key byte, not the first. The closing "&" in the search makes
    // sure the value ends there.
    EXPECT_NE(body.find("&fa=" + scramble("1200ann", kDefaultKey) + "&"), std::string::npos);
}

TEST(Form, TamperedScoreRoundTrips) {
    // The result is -score - 1, so 1200 gives -1201. Applying it twice gives the score back: 77 to
    // -78 to 77. Zero also changes, which a plain change of sign would not do.
    EXPECT_EQ(tamperedScore(0), -1);
    EXPECT_EQ(tamperedScore(1200), -1201);
    EXPECT_EQ(tamperedScore(tamperedScore(77)), 77);
    ReportValues v = sample();
    v.score = tamperedScore(v.score);
    const auto d = decodeBody(encodeBody(v, kDefaultKey), kDefaultKey);
    ASSERT_TRUE(d.ok()) << errorText(d.error);
    EXPECT_EQ(d.values.score, -1201);
    EXPECT_EQ(d.scoreLogin, "-1201ann@example.org");
    // The derived sum is made from the tampered score: -1201 + 100 = -1101.
    EXPECT_EQ(d.scorePlusBytes, -1101);
}

TEST(Form, DecodeRoundTrip) {
    const auto d = decodeBody(encodeBody(sample(), kDefaultKey), kDefaultKey);
    ASSERT_TRUE(d.ok()) << errorText(d.error) << " " << d.field;
    const ReportValues& v = d.values;
    EXPECT_EQ(v.login, "ann@example.org");
    EXPECT_EQ(v.gameId, 36);
    EXPECT_EQ(v.password, "secret");
    EXPECT_EQ(v.totalPlayTime, 4000000000u);
    EXPECT_EQ(v.checksum, 0xFFFFFFFFu);
    EXPECT_EQ(v.guardValueWord, -5);
    EXPECT_EQ(v.computerIdText, "0A1B2C3D-0001-00FF-ABCD-0123456789EF");
    EXPECT_EQ(d.scoreLogin, "1200ann@example.org");
    EXPECT_EQ(d.scorePlusBytes, 1300);
}

// Replaces the value of one field in a good body.
std::string withField(std::string body, std::string_view name, std::string_view value) {
    // The "&" and "=" around the name keep a search for f5 from matching f5b.
    const std::string key = "&" + std::string(name) + "=";
    // f1 opens the body and has no "&" before it, so it is not searched for: its value starts at
    // 3, just after "f1=". Any other name must be present in the body.
    std::size_t at = name == "f1" ? 0 : body.find(key);
    std::size_t start = name == "f1" ? 3 : at + key.size();
    std::size_t end = body.find('&', start);
    // The last field has no "&" after it; its value runs to the end of the body.
    if (end == std::string::npos) end = body.size();
    return body.replace(start, end - start, value);
}

std::string withoutField(std::string body, std::string_view name) {
    const std::size_t at = body.find("&" + std::string(name) + "=");
    // Removes the leading "&" too, so the neighbours stay joined by a single one. For the last
    // field the second find gives npos, and erase then stops at the end of the string. f1 cannot
    // be removed this way, as no "&" stands before it.
    return body.erase(at, body.find('&', at + 1) - at);
}

TEST(Form, DecodeRejects) {
    const std::string good = encodeBody(sample(), kDefaultKey);
    const Key& k = kDefaultKey;
    struct Case {
        const char* what;
        std::string body;
        DecodeError error;
        const char* field;
    };
    // Each case names the error and the field blamed. With f7 gone the decoder meets f8 too early,
    // so the error is OutOfOrder at f8; only a body that ends too soon gives MissingField. The
    // number cases sit just past the limits: 2147483648 is one above int32 and 4294967296 one
    // above uint32. "012" and "-0" are refused, so a number has one accepted spelling.
    const Case cases[] = {
        {"empty", "", DecodeError::Empty, ""},
        {"oversized", good + "&" + std::string(kMaxBodyBytes, 'A'), DecodeError::TooLarge, ""},
        {"missing last", good.substr(0, good.rfind("&fi=")), DecodeError::MissingField, "fi"},
        {"missing middle", withoutField(good, "f7"), DecodeError::OutOfOrder, "f8"},
        {"repeated", good + "&fi=", DecodeError::RepeatedField, "fi"},
        {"repeated early", "f1=&f1=", DecodeError::RepeatedField, "f1"},
        {"unknown at end", good + "&zz=1", DecodeError::UnknownField, "zz"},
        {"unknown first", "x=1&" + good, DecodeError::UnknownField, "x"},
        {"out of order", "f2=36&f1=", DecodeError::OutOfOrder, "f2"},
        {"no equals", "f1", DecodeError::BadSyntax, "f1"},
        {"percent escape", withField(good, "f1", "%41"), DecodeError::BadSyntax, "f1"},
        {"odd length", withField(good, "f3", "ABC"), DecodeError::BadScramble, "f3"},
        {"non hex", withField(good, "f3", "0-"), DecodeError::BadScramble, "f3"},
        {"plain f2 bad", withField(good, "f2", "3A"), DecodeError::BadNumber, "f2"},
        {"score not a number", withField(good, "f4", scramble("12x", k)), DecodeError::BadNumber,
         "f4"},
        {"score leading zero", withField(good, "f4", scramble("012", k)), DecodeError::BadNumber,
         "f4"},
        {"score minus zero", withField(good, "f4", scramble("-0", k)), DecodeError::BadNumber,
         "f4"},
        {"score empty", withField(good, "f4", ""), DecodeError::BadNumber, "f4"},
        {"score over int32", withField(good, "f4", scramble("2147483648", k)),
         DecodeError::BadNumber, "f4"},
        {"time negative", withField(good, "f5", scramble("-1", k)), DecodeError::BadNumber, "f5"},
        {"time over uint32", withField(good, "f5b", scramble("4294967296", k)),
         DecodeError::BadNumber, "f5b"},
        {"huge digits", withField(good, "f8", scramble(std::string(30, '9'), k)),
         DecodeError::BadNumber, "f8"},
        {"NUL in login", withField(good, "f1", scramble(std::string("a\0b", 3), k)),
         DecodeError::BadText, "f1"},
        {"login too long", withField(good, "f1", scramble(std::string(129, 'a'), k)),
         DecodeError::TooLong, "f1"},
    };
    for (const auto& c : cases) {
        const auto d = decodeBody(c.body, k);
        EXPECT_EQ(d.error, c.error) << c.what << ": " << errorText(d.error);
        EXPECT_EQ(d.field, c.field) << c.what;
    }
}

TEST(Reply, ParseCases) {
    struct Case {
        const char* what;
        std::string bytes;
        int status, version;
        std::string message, ticket;
    };
    const std::string ticket = "AbC-_0123456789abcdefghijklmnopqrstuvwxyzAB";
    // The first number is the status and the second the version; one that cannot be read counts as
    // 0, so "-3" followed by "x" gives -3 and 0. The message is the whole reply, number lines
    // included, without the blanks at its ends. In the NUL case the length 8 carries the bytes
    // after the NUL into the string, and the parser has to ignore them.
    const Case cases[] = {
        {"two lines CR LF", "0\r\n37\r\n", 0, 37, "0\r\n37", ""},
        {"blanks and a digit", "  2", 2, 0, "2", ""},
        {"not a number", "hello", 0, 0, "hello", ""},
        {"negative", "\t-3\nx", -3, 0, "-3\nx", ""},
        {"empty", "", 0, 0, "", ""},
        {"only blanks", " \r\n\t ", 0, 0, "", ""},
        {"with ticket", "1\r\n1\r\nRegistered\r\nticket=" + ticket + "\r\n", 1, 1,
         "1\r\n1\r\nRegistered\r\nticket=" + ticket, ticket},
        {"stops at NUL", std::string("3\n4\0 9\n9", 8), 3, 4, "3\n4", ""},
    };
    for (const auto& c : cases) {
        const Reply r = parseReply(c.bytes);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.versionGameId, c.version) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.ticket, c.ticket) << c.what;
    }
    const Reply longOne = parseReply("5\n" + std::string(400, 'x'));
    // The input has 402 characters; the message is cut to 255.
    EXPECT_EQ(longOne.message.size(), 255u);
}

TEST(Reply, FormatStaysShortAndParses) {
    const std::string ticket(43, 'T');
    const std::string text =
        formatReply(status::kRegistered, 3, std::string(500, 'm') + "\nx", ticket);
    // The 500-letter message has to be shortened, never the ticket: its line takes 52 characters
    // with the line break, and an upload line takes 52 more.
    EXPECT_LT(text.size(), 255u);
    const Reply r = parseReply(text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.versionGameId, 3);
    EXPECT_EQ(r.ticket, ticket);
    EXPECT_EQ(r.upload, "");
    // The upload line follows the ticket line; an older game reads the same ticket from it.
    const std::string upload(43, 'U');
    const std::string withUpload =
        formatReply(status::kNewBest, 1, std::string(500, 'm'), ticket, upload);
    EXPECT_LT(withUpload.size(), 255u);
    EXPECT_TRUE(withUpload.ends_with("\r\nticket=" + ticket + "\r\nupload=" + upload));
    const Reply u = parseReply(withUpload);
    EXPECT_EQ(u.ticket, ticket);
    EXPECT_EQ(u.upload, upload);
    EXPECT_EQ(formatReply(0, 1, "x", "", upload), "0\r\n1\r\nx");  // no ticket, no upload
    EXPECT_EQ(formatReply(2, 1, "Unknown login"), "2\r\n1\r\nUnknown login");
    // The line break inside the message becomes two blanks, one for CR and one for LF, so a
    // message cannot add a line that the parser would take for a ticket.
    EXPECT_EQ(parseReply(formatReply(4, 1, "bad\r\nline")).message, "4\r\n1\r\nbad  line");
}

}  // namespace
}  // namespace zorvik::report
