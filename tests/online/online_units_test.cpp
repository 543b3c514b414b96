// The online layer's pieces on the headless backend: identity, URLs, the HTTP library's
// failures, the report body on the wire and the reply parse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "fake_peer.h"
#include "online/computer_id.h"
#include "online/config.h"
#include "online/http.h"
#include "online/pages.h"
#include "online/score_report.h"
#include "platform/headless/headless_browser.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_machine_facts.h"
#include "platform/headless/headless_services.h"
#include "platform/platform.h"
#include "platform/posix/posix_internet.h"
#include "platform/registry.h"
#include "support/temp_dir.h"

using namespace zorvik;
using namespace zorvik::online;

namespace {

// The scrambler as the server reads it, written out here so that a change to the shared
// one cannot hide in both sides at once.
std::string S(const std::string& text) {
    // XORs each byte with the eight key bytes in rotation and writes it as two upper-case hex
    // digits, high half first. S("0") is 0x30 ^ 0x5A = 0x6A, so "6A", and the ninth character of a
    // longer text starts again at key[0].
    const uint8_t key[8] = {0x5A, 0x6F, 0x72, 0x76, 0x6B, 0x33, 0x36, 0x21};
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = uint8_t(uint8_t(text[i]) ^ key[i % 8]);
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

class OnlineTest : public ::testing::Test {
protected:
    // config, computerId and scoreReport are globals shared by the online functions, so each test
    // begins by resetting them. The services are installed again too: several tests count
    // guidsMade from zero and expect the first identifier made.
    void SetUp() override {
        backend = &platform::headless::installServices();
        config = OnlineConfig{};
        computerId = {};
        clearScoreReport(scoreReport);
    }
    platform::headless::Backend* backend = nullptr;

    // Puts raw bytes where refreshComputerId looks for the stored identity. Nothing here limits
    // the length, so a test can plant a value that is longer or shorter than the sixteen bytes of
    // an id.
    void storeId(const std::vector<uint8_t>& bytes) {
        platform::Registry& r = platform::registry();
        auto key = r.createKey("SOFTWARE\\tolvo\\ComputerID", nullptr);
        r.setValue(key, "ID", platform::RegistryType::Binary, bytes.data(), uint32_t(bytes.size()));
        r.closeKey(key);
    }
};

TEST_F(OnlineTest, IdentityIsMadeOnceAndReadBackTheSame) {
    refreshComputerId();
    // The headless machine's first identifier is the bytes 0..15.
    EXPECT_EQ(computerIdText(), "03020100-0504-0706-0809-0A0B0C0D0E0F");
    // Clearing the copy in memory means the second refresh can get the same text only from the
    // registry. The guidsMade count of 1 confirms that no second identifier was asked for.
    computerId = {};
    refreshComputerId();
    // The first three groups are little-endian numbers, so bytes 00 01 02 03 print as 03020100 and
    // 04 05 as 0504. The last eight bytes print in their stored order.
    EXPECT_EQ(computerIdText(), "03020100-0504-0706-0809-0A0B0C0D0E0F");
    EXPECT_EQ(backend->system->guidsMade, 1u);
}

TEST_F(OnlineTest, IdentityValueTooLongIsReplacedAndShortOneFillsTheFront) {
    // Twenty bytes do not fit into a sixteen-byte id, so the stored value is given up and a new
    // identifier is made.
    storeId(std::vector<uint8_t>(20, 0xEE));
    refreshComputerId();
    EXPECT_EQ(computerIdText(), "03020100-0504-0706-0809-0A0B0C0D0E0F");

    // The 0x11 filling shows which bytes the read touches. The eight stored bytes replace the
    // first half, giving A4A3A2A1-B2B1-C2C1, and the second half keeps its 0x11. A short value is
    // accepted as it is, so guidsMade stays at the 1 from the step before.
    computerId.fill(0x11);
    storeId({0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xC1, 0xC2});
    refreshComputerId();
    EXPECT_EQ(computerIdText(), "A4A3A2A1-B2B1-C2C1-1111-111111111111");
    EXPECT_EQ(backend->system->guidsMade, 1u);
}

TEST_F(OnlineTest, IdentityTextKeepsLeadingZerosInEveryGroup) {
    std::array<uint8_t, 16> id{};
    // These bytes are the low ends of the first three groups, and 0x05 is the very last byte. A
    // group printed without padding would come out as A instead of 0000000A, or F instead of 000F.
    id[0] = 0x0a;
    id[4] = 0x01;
    id[6] = 0x0f;
    id[8] = 0x00;
    id[15] = 0x05;
    EXPECT_EQ(computerIdText(id), "0000000A-0001-000F-0000-000000000005");
}

TEST_F(OnlineTest, HostileAddressesCannotAddOrChangeParameters) {
    config.webServer = "http://games.example:8036/";
    refreshComputerId();
    // Both addresses hold characters that have a meaning in a URL: & and = would start another
    // parameter, # would cut the query off, and %41 would be decoded to A. Each has to arrive as
    // data, so & becomes %26 and the percent sign itself becomes %25, giving %2541.
    const std::string url =
        sendGameUrl(36, "ann@x.example&to=evil@y.example", "bob @z.example#frag?x=1%41");
    EXPECT_EQ(url,
              "http://games.example:8036/sendgamefromgame.asp?computerid=03020100-0504-0706-0809-"
              "0A0B0C0D0E0F&gameid=36&from=ann%40x.example%26to%3Devil%40y.example&to=bob%20%40z."
              "example%23frag%3Fx%3D1%2541");
    // The member page carries the ticket, never a password.
    const std::string member = memberPageUrl(36, "ann+1@x.example", "t_K-9");
    // A plus sign must become %2B, because a bare plus in a query is commonly read as a space. The
    // ticket's underscore and hyphen need no escape and stay as they are.
    EXPECT_NE(member.find("&loginname=ann%2B1%40x.example&ticket=t_K-9&showable=1"),
              std::string::npos);
    EXPECT_EQ(member.find("password"), std::string::npos);
    EXPECT_EQ(passwordHelpUrl("a&b"), "http://games.example:8036/getpass.asp?mail=a%26b");
    EXPECT_EQ(newVersionUrl(5), "http://games.example:8036/version.asp?gameid=5");
    EXPECT_EQ(libraryDownloadUrl(), "http://games.example:8036/dll/");
}

TEST_F(OnlineTest, CanonicalisingAnEscapedUrlChangesNothingAndEscapesTheRest) {
    // %41 is a complete escape and is kept. In %2& the percent sign has only one hex digit after
    // it, so it is escaped itself and gives %252&. The space, the control byte and the byte above
    // 127 become %20, %01 and %E9.
    EXPECT_EQ(platform::canonicalUrl("http://h/a?x=%41%2&y=b c\x01\xE9"),
              "http://h/a?x=%41%252&y=b%20c%01%E9");
    // An address built by sendGameUrl is already fully escaped, so passing it through canonicalUrl
    // must not escape its percent signs a second time.
    const std::string safe = sendGameUrl(36, "a b&c", "d#e");
    EXPECT_EQ(platform::canonicalUrl(safe), safe);
}

TEST_F(OnlineTest, OnlyWebUrlsReachTheBrowserAndAFailureIsSaid) {
    EXPECT_TRUE(platform::isWebUrl("HTTPS://example.org/x"));
    // Besides other schemes, this refuses an address with no host, one with a space or a line
    // break in it, a bare option-like word and the empty text.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "http://", "-x",
                            "http://a b", "http://a\nb", ""})
        EXPECT_FALSE(platform::isWebUrl(bad)) << bad;
    // With the headless browser set to fail, openUrl must both return false and show the message
    // itself, once, so its callers need not report the failure again.
    backend->shell->browserWorks = false;
    EXPECT_FALSE(openUrl("http://127.0.0.1/"));
    ASSERT_EQ(backend->dialogs->messages.size(), 1u);
    EXPECT_EQ(backend->dialogs->messages[0].text, "Unable to open web browser window");
    EXPECT_EQ(backend->dialogs->messages[0].caption, "error");
}

TEST_F(OnlineTest, MissingLibraryOrFunctionFailsEveryConnectTheSameWay) {
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"libzorvik-no-such-library.so", "Kunde inte hitta libzorvik-no-such-library.so"},
        // A real library that is not the HTTP library: its first function is missing.
        {"libz.so.1", "Kunde inte hitta funktionen curl_global_init i libz.so.1"},
    };
    for (const Case& c : cases) {
        // The services hold only a plain pointer to this library, while net owns it. The
        // installServices call at the end of the pass takes the pointer out of use before net is
        // destroyed.
        std::unique_ptr<platform::InternetLibrary> net(platform::createCurlInternet(c.file));
        // Starts from the installed services and exchanges the internet member alone, so the rest
        // of the headless backend stays in place.
        platform::Services s = platform::services();
        s.internet = net.get();
        platform::install(s);
        // The second attempt checks that a failed load leaves nothing behind that would change the
        // status or the message next time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ScoreReport r{};
            EXPECT_FALSE(connect(r));
            EXPECT_EQ(r.status, -1);
            EXPECT_STREQ(r.message, c.message);
            // A library that cannot be loaded gives -1 here. The tests with an unreachable server
            // or an unusable reply get -2, so a caller can tell the two kinds of failure apart.
            EXPECT_EQ(sendScoreReport(r), -1);
        }
        platform::headless::installServices();
    }
}

TEST_F(OnlineTest, ServerAddressThatIsNotHttpFailsTheConnect) {
    config.scoreServer = "ftp://127.0.0.1:21";
    ScoreReport r{};
    EXPECT_FALSE(connect(r));
    EXPECT_EQ(r.status, platform::kNetErrorBase + 3);
    // A connect that fails must not leave a root handle behind.
    EXPECT_EQ(rootHandle, 0u);
}

TEST_F(OnlineTest, ReplyParse) {
    // The first number of a reply is the status and the next line the version, which stays 0 when
    // it is missing. The message is the whole text with the white space at both ends removed. A
    // reply that does not begin with a number gets kBadReply but still keeps its readable text.
    struct Case {
        std::string bytes;
        int status, version;
        std::string message, ticket;
    } cases[] = {
        {"0\r\n37\r\n", 0, 37, "0\r\n37", ""},
        {"  2", 2, 0, "2", ""},
        {"1\r\n1\r\nRegistered\r\nticket=AbC-_9", 1, 1, "1\r\n1\r\nRegistered\r\nticket=AbC-_9",
         "AbC-_9"},
        // A ticket only signs in after a registered report.
        {"3\r\n1\r\nWrong password\r\nticket=x", 3, 1, "3\r\n1\r\nWrong password\r\nticket=x", ""},
        {"\t-7 \n", -7, 0, "-7", ""},
        // Not a reply at all: nothing was registered.
        {"", kBadReply, 0, "", ""},
        {"<html>0</html>", kBadReply, 0, "<html>0</html>", ""},
        {std::string("\0"
                     "1\r\n1",
                     5),
         kBadReply, 0, "", ""},
    };
    for (const Case& c : cases) {
        ScoreReport r{};
        // The length is passed along because a reply may contain zero bytes. The last case has
        // five bytes beginning with a zero, and must be refused rather than read on to the 1
        // behind it.
        takeReply(r, c.bytes.data(), c.bytes.size());
        if (r.status != 0 && r.status != 1) r.ticket[0] = '\0';  // as postReport does
        EXPECT_EQ(r.status, c.status) << c.bytes;
        EXPECT_EQ(r.versionGameId, c.version) << c.bytes;
        EXPECT_EQ(std::string(r.message), c.message) << c.bytes;
        EXPECT_EQ(std::string(r.ticket), c.ticket) << c.bytes;
    }
    // This reply is 402 characters long. The message keeps the first 255, which are the "1\n" and
    // 253 times m, and still ends in a zero.
    const std::string longReply = "1\n" + std::string(400, 'm');
    ScoreReport r{};
    takeReply(r, longReply.data(), longReply.size());
    EXPECT_EQ(std::string(r.message), longReply.substr(0, 255));
}

TEST_F(OnlineTest, SystemTextFollowsTheProcessorAndTheKernelRelease) {
    struct Case {
        uint32_t cpu;
        const char* text;
    } cases[] = {
        {platform::processorTypeFromMachine("i386"), "CPU INTEL 386 Ver 6.1 Build 0"},
        {platform::processorTypeFromMachine("i486"), "CPU INTEL 486 Ver 6.1 Build 0"},
        {platform::processorTypeFromMachine("i686"), "CPU INTEL PENTIUM Ver 6.1 Build 0"},
        {platform::processorTypeFromMachine("mips"), "CPU MIPS R4000 Ver 6.1 Build 0"},
        {platform::processorTypeFromMachine("alpha"), "CPU ALPHA 21064 Ver 6.1 Build 0"},
        {platform::processorTypeFromMachine("x86_64"), "CPU UNKNOWN Ver 6.1 Build 0"},
        {platform::processorTypeFromMachine("aarch64"), "CPU UNKNOWN Ver 6.1 Build 0"},
    };
    // Only the processor changes between the cases; the version part of the text comes from the
    // headless system and stays the same. 64-bit machine names have no processor type of their own
    // and read as UNKNOWN.
    for (const Case& c : cases) {
        backend->system->processor = c.cpu;
        EXPECT_EQ(systemText(), c.text);
    }
    // Packing the three parts into one number checks them together: 6.1.0 gives 6 * 10000 + 1 *
    // 100 + 0 = 60100. The suffix after the dash is ignored.
    const auto v = platform::versionFromRelease("6.1.0-18-amd64");
    EXPECT_EQ(v.major * 10000 + v.minor * 100 + v.build, 60100u);
    // A release without a third part has build 0, so 5.15 gives 51500.
    const auto w = platform::versionFromRelease("5.15");
    EXPECT_EQ(w.major * 10000 + w.minor * 100 + w.build, 51500u);
    const auto x = platform::versionFromRelease("weird");
    EXPECT_EQ(x.major + x.minor + x.build, 0u);
}

TEST_F(OnlineTest, ChecksumAndByteCountOfAFile) {
    TempDir dir;
    writeFile(dir.path("exe"), "123456789");
    // The 99 shows that the function sets the count itself instead of adding to it. For a missing
    // file both the checksum and the count come back as 0.
    uint32_t count = 99;
    EXPECT_EQ(fileChecksum(dir.path("exe"), count), 0x2DFD2D88u);
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(fileChecksum(dir.path("missing"), count), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(OnlineTest, SpeedFigureEndsAndIsTheSameEveryRun) {
    const int32_t first = speedFigure();
    // Setting the read counter back puts the headless system where the first call found it, so the
    // measurement runs over the same values again.
    backend->system->reads = 0;
    EXPECT_EQ(speedFigure(), first);
    EXPECT_EQ(first, 1998);
}

// The exact bytes the game puts on the wire for a known record, tampered and not.
TEST_F(OnlineTest, ReportOnTheWire) {
    TempDir dir;
    // The report includes the checksum and size of the program file, so exePath is pointed at a
    // small file with known contents: nine bytes with checksum 0x2DFD2D88, which is the 771566984
    // expected in f8.
    writeFile(dir.path("exe"), "123456789");
    backend->system->exePath = dir.path("exe");
    for (bool tampered : {false, true}) {
        test::FakePeer peer(test::FakePeer::Mode::Reply,
                            test::FakePeer::response("0\r\n1\r\nok\r\nticket=T1"));
        config.scoreServer = peer.url();
        // The speed figure in f6 depends on this counter. Without the reset the second pass would
        // not be sure to send 1998 again.
        backend->system->reads = 0;
        ScoreReport& r = scoreReport;
        // The report is the shared global one, so it is cleared in each pass. Otherwise the status
        // and ticket of the first pass could satisfy the checks of the second.
        clearScoreReport(r);
        copyField(r.loginName, "ann");
        copyField(r.password, "pw");
        r.gameId = 36;
        r.score = 1200;
        r.playTimeAtBest = 60000;
        r.totalPlayTime = 120000;
        r.guardValueWord = 7;
        r.guardCheckWord = 8;
        r.guardFlag = tampered ? 1 : 0;
        EXPECT_EQ(sendScoreReport(r), 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_STREQ(r.ticket, "T1");

        // With the guard flag set the score goes out as -score - 1, so 1200 becomes -1201.
        const std::string score = tampered ? "-1201" : "1200";
        // fb is the score as sent plus the nine bytes of the program file: 1200 + 9 = 1209, and
        // -1201 + 9 = -1192.
        const std::string bytes = tampered ? "-1192" : "1209";
        // The comparison is exact, so the order of the fields counts as well as their contents.
        // The game id in f2 goes out as plain digits, while fa scrambles the score and the login
        // name joined together, such as "1200ann". The last three fields are sent even though they
        // are empty.
        const std::string body =
            "f1=" + S("ann") + "&f2=36&f3=" + S("pw") + "&f4=" + S(score) + "&f5=" + S("60000") +
            "&f5b=" + S("120000") + "&f6=" + S("1998") + "&f7=" + S("CPU UNKNOWN Ver 6.1 Build 0") +
            "&f8=" + S("771566984") + "&f9=" + S("9") + "&fa=" + S(score + "ann") +
            "&fb=" + S(bytes) + "&fc=" + S("03020100-0504-0706-0809-0A0B0C0D0E0F") +
            "&fd=" + S("0") + "&fe=" + S("7") + "&ff=" + S("8") + "&fg=&fh=&fi=";
        const std::string request = peer.request();
        // rfind with position 0 matches only at the very start of the request, so the result 0
        // means that the request line comes first.
        EXPECT_EQ(request.rfind("POST /r0005.asp HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_NE(request.find("\r\nUser-Agent: VaroDazo\r\n"), std::string::npos);
        EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
                  std::string::npos);
        EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);
    }
}

TEST_F(OnlineTest, GarbageAndHugeRepliesAreNoRegistration) {
    std::string garbage;
    // As 37 is odd, i * 37 runs through all 256 byte values before it repeats. The first byte
    // would be zero, so it is replaced by x, which cannot begin a number either.
    for (int i = 0; i < 3000; ++i) garbage += char((i * 37) % 256);
    garbage[0] = 'x';
    struct Case {
        std::string reply;
        int status;
    } cases[] = {
        {test::FakePeer::response(garbage), kBadReply},
        {test::FakePeer::response(std::string(1 << 20, 'z')), kBadReply},
        // A megabyte that starts like a reply: its first 16383 bytes are read, no more.
        {test::FakePeer::response("4\r\n1\r\n" + std::string(1 << 20, 'z')), 4},
        {"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", kBadReply},
        {"not http at all\r\n\r\n", platform::kNetErrorBase + 1},  // not HTTP
    };
    for (const Case& c : cases) {
        test::FakePeer peer(test::FakePeer::Mode::Reply, c.reply);
        config.scoreServer = peer.url();
        ScoreReport r{};
        copyField(r.loginName, "ann");
        // Every case counts as not registered, even the one with a readable status of 4: the
        // return value is -2 while r.status keeps the exact cause.
        EXPECT_EQ(sendScoreReport(r), -2);
        EXPECT_EQ(r.status, c.status) << c.reply.substr(0, 40);
        EXPECT_LE(std::strlen(r.message), 255u);
        EXPECT_STREQ(r.ticket, "");
    }
}

TEST_F(OnlineTest, ServerDownIsAFailureWithTheLibrarysText) {
    // Nothing listens on this port, so the connection itself fails. The wording of the message
    // belongs to the library, so the test only asks that there is some.
    config.scoreServer = "http://127.0.0.1:" + std::to_string(test::closedPort());
    ScoreReport r{};
    EXPECT_EQ(sendScoreReport(r), -2);
    EXPECT_EQ(r.status, platform::kNetErrorBase + 7);
    EXPECT_GT(std::strlen(r.message), 0u);
}

}  // namespace
