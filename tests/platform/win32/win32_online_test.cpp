// What the online layer and the desktop features get from Windows: the browser refusing
// what is not a web address, the machine facts, the player's files, screenshots, and HTTP
// through WinINet against a server on the loopback address.
#include <gtest/gtest.h>
#include <winsock2.h>
// After winsock2.h, which must come first.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32/win32_browser.h"
#include "platform/win32/win32_folders.h"
#include "platform/win32/win32_internet.h"
#include "platform/win32/win32_machine_facts.h"
#include "platform/win32/win32_pictures.h"
#include "platform/win32/win32_user_files.h"

using namespace zorvik;
using namespace zorvik::platform;
using namespace zorvik::platform::win32;

namespace {

// Checks the Windows backends against the real system, cleaning up the files they leave. The
// shell, system, file and picture tests each call one object directly and compare its answers with
// what Windows itself reports or with bytes read back. The HTTP tests share a path: a
// LoopbackServer listens on a port of its own, the library is loaded, root, connection and request
// handles are opened in that order, the request is sent, and readAll collects the reply. Loading
// has to come first, as open gives 0 before it. Failed calls leave a code and a text that
// lastResponseInfo hands out.
TEST(Win32Shell, RefusesWhatIsNotAWebAddressWithoutStartingAnything) {
    Win32Shell shell;
    // The strings cover other schemes, a bare path and a bare name, a web scheme without a host, a
    // space, a line break after a good address, and nothing at all.
    for (const char* url :
         {"file:///C:/Windows/notepad.exe", "C:\\Windows\\notepad.exe", "notepad",
          "javascript:alert(1)", "http://", "http://a b/", "https://example.invalid/\r\nx", ""})
        EXPECT_FALSE(shell.openUrl(url)) << url;
}

TEST(Win32System, TellsTheVersionProcessorOwnPathAndFreshGuids) {
    Win32System system;
    const OsVersion v = system.version();
    EXPECT_GE(v.major, 5u);
    EXPECT_EQ(system.processorType(), cpu::Amd64);  // this build is for x86-64 only
    const std::string exe = system.executablePath();
    // Asserted rather than expected, because substr below would throw if size() - 4 wrapped
    // around.
    ASSERT_GT(exe.size(), 4u);
    EXPECT_EQ(exe.substr(exe.size() - 4), ".exe");
    // The attributes can be read only if the path names something that exists, so a well-formed
    // but invented path fails here.
    EXPECT_NE(GetFileAttributesA(exe.c_str()), INVALID_FILE_ATTRIBUTES) << exe;
    std::array<uint8_t, 16> a{}, b{};
    ASSERT_TRUE(system.newGuid(a));
    ASSERT_TRUE(system.newGuid(b));
    EXPECT_NE(a, b);
    // The third group is a 16-bit number stored low byte first in bytes 6 and 7. A group of 4ABC
    // lies in memory as BC 4A, and 0x4A >> 4 leaves the 4.
    EXPECT_EQ(a[7] >> 4, 4);  // a random one: version 4 in the third group's top digit
}

// A folder of its own for one test. The process id and the tick count in the name keep parallel
// and repeated runs apart.
struct TempFolder {
    TempFolder() {
        char base[MAX_PATH];
        // The path comes back with its closing backslash, so the folder name can be appended
        // directly.
        GetTempPathA(MAX_PATH, base);
        path = std::string(base) + "zorvik-user-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount64());
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~TempFolder() {
        // RemoveDirectoryA removes only an empty folder, so a test that leaves a file under
        // another name has to add that name here.
        for (const char* f : {"\\scores", "\\scores.bad", "\\scores.bad.1"})
            DeleteFileA((path + f).c_str());
        RemoveDirectoryA(path.c_str());
    }
    std::string path;
};

TEST(Win32UserData, KeepsFilesWholeReadsAtMostTheLimitAndMovesDamagedOnesAside) {
    TempFolder dir;
    Win32UserData data(dir.path);
    std::string bytes;
    EXPECT_EQ(data.read("scores", bytes, 100), FileRead::Missing);
    // The explicit length carries the text past its embedded zero: eleven characters and the
    // literal's own terminator make 12. 0x1A is there because text mode on Windows takes it for
    // the end of the file.
    const std::string content("a\r\nb\n\0\x1a end", 12);  // binary: no line-end translation
    ASSERT_TRUE(data.write("scores", content));
    ASSERT_EQ(data.read("scores", bytes, 100), FileRead::Read);
    EXPECT_EQ(bytes, content);
    ASSERT_TRUE(data.write("scores", "new"));  // replaces the existing file
    ASSERT_EQ(data.read("scores", bytes, 100), FileRead::Read);
    EXPECT_EQ(bytes, "new");
    ASSERT_TRUE(data.write("scores", std::string(50000, 'x')));
    ASSERT_EQ(data.read("scores", bytes, 10), FileRead::Read);
    EXPECT_EQ(bytes.size(), 11u);  // one more than asked: the caller sees it is too long
    EXPECT_EQ(data.keepAside("scores"), dir.path + "\\scores.bad");
    // A second damaged file arrives while scores.bad still exists. The earlier copy has to
    // survive, so the new one gets a numbered name.
    ASSERT_TRUE(data.write("scores", "again"));
    EXPECT_EQ(data.keepAside("scores"), dir.path + "\\scores.bad.1");
    EXPECT_EQ(data.read("scores", bytes, 100), FileRead::Missing);
    EXPECT_EQ(data.describe("scores"), dir.path + "\\scores");
    EXPECT_FALSE(data.userName().empty());

    // Without a folder nothing can be stored, and a read reports the file as missing instead of
    // failing in some other way.
    Win32UserData nowhere("");
    EXPECT_FALSE(nowhere.write("scores", "x"));
    EXPECT_EQ(nowhere.read("scores", bytes, 100), FileRead::Missing);
}

TEST(Win32Pictures, ASavedScreenshotIsAPngInThePicturesFolder) {
    Win32Pictures pictures;
    const uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0, 0xFFFFFF, 0x123456};
    std::string where;
    ASSERT_TRUE(pictures.save(pixels, 3, 2, where)) << where;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(where.rfind(picturesFolder() + "\\zorvik-", 0), 0u) << where;
    std::ifstream f(where, std::ios::binary);
    char magic[8] = {};
    f.read(magic, 8);
    // A PNG begins with the byte 0x89, and the three letters follow it at positions 1 to 3.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    // Windows refuses to delete a file while the stream still holds it open.
    f.close();
    DeleteFileA(where.c_str());
    EXPECT_FALSE(pictures.save(nullptr, 0, 0, where));
}

// A one-shot HTTP server on 127.0.0.1: takes one request, keeps it, sends `reply`.
class LoopbackServer {
public:
    // Without `answer` it keeps the connection open and silent for `silenceMs`.
    explicit LoopbackServer(std::string answerText, bool answer = true, int silenceMs = 1500)
        : reply(std::move(answerText)), silence(silenceMs) {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The zeroed address leaves the port at 0, which lets the system pick a free one.
        // getsockname then reads back which it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int size = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
        // Listening starts before the constructor returns, so a client can connect at once and
        // wait in the queue until the worker accepts it.
        listen(listener, 4);
        worker = std::thread([this, answer] { serve(answer); });
    }
    ~LoopbackServer() {
        // The order matters. The flag ends a silent wait, closing the listener wakes an accept
        // that no client ever reached, and only then can the join return. Winsock is released last
        // because the worker uses it until it ends.
        stop = true;
        closesocket(listener);
        worker.join();
        WSACleanup();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
    // The worker fills this without a lock and stops before it replies, so read it only once the
    // reply has arrived.
    std::string request;
    int port = 0;

private:
    void serve(bool answer) {
        SOCKET s = accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        char buf[4096];
        for (;;) {
            const size_t head = request.find("\r\n\r\n");
            if (head != std::string::npos) {
                const size_t at = request.find("Content-Length: ");
                // A missing header gives npos, which is never below head, so the length becomes 0;
                // so does a match inside the body. The 16 skips "Content-Length: " itself.
                const size_t length =
                    at < head ? std::strtoul(request.c_str() + at + 16, nullptr, 10) : 0;
                // The 4 is the blank line's own size. A body of 19 bytes is complete once head +
                // 23 bytes are in, however the packets were split.
                if (request.size() >= head + 4 + length) break;
            }
            const int n = recv(s, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        if (answer) {
            send(s, reply.data(), int(reply.size()), 0);
        } else {
            // Never answers before the client gives up.
            for (int waited = 0; waited < silence && !stop; waited += 20) Sleep(20);
        }
        closesocket(s);
    }
    std::string reply;
    int silence;
    std::atomic<bool> stop{false};
    SOCKET listener = INVALID_SOCKET;
    std::thread worker;
};

// Collects the reply in pieces of at most 1000 bytes. A successful read of 0 bytes is the end; a
// failed read stops the loop too, so the caller sees it only as a shorter text.
std::string readAll(InternetLibrary& net, NetHandle request) {
    std::string out;
    char buf[1000];
    size_t got = 0;
    while (net.readFile(request, buf, sizeof buf, &got) && got > 0) out.append(buf, got);
    return out;
}

TEST(WinInet, PostsTheBodyWithItsHeadersAndReadsTheReply) {
    const std::string body = "status=0\r\nticket=abc\r\n";
    LoopbackServer server("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n" + body);
    std::unique_ptr<InternetLibrary> net(createWinInet());
    ASSERT_EQ(net->load(nullptr), NetLoad::Loaded);
    int busyCalls = 0;
    net->setBusyHook([&] { ++busyCalls; });
    const NetHandle root = net->open("VaroDazo");
    ASSERT_NE(root, 0u);
    const NetHandle connection = net->connect(root, server.base() + "/");
    ASSERT_NE(connection, 0u);
    const NetHandle request = net->openRequest(connection, "POST", "/report");
    ASSERT_NE(request, 0u);
    ASSERT_TRUE(net->sendRequest(request, "Content-Type: application/x-www-form-urlencoded",
                                 "name=a%20b&score=12"));
    EXPECT_EQ(readAll(*net, request), body);
    EXPECT_EQ(server.request.rfind("POST /report HTTP/1.1\r\n", 0), 0u) << server.request;
    EXPECT_NE(server.request.find("User-Agent: VaroDazo\r\n"), std::string::npos);
    EXPECT_NE(server.request.find("Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    // The body is exactly these last 19 bytes, and its %20 was not escaped a second time.
    EXPECT_EQ(server.request.substr(server.request.size() - 19), "name=a%20b&score=12");
    net->closeHandle(request);
    net->closeHandle(connection);
    net->closeHandle(root);
}

TEST(WinInet, AnErrorStatusIsAReplyAndAnOverlongOneIsCutAtTheLimit) {
    const std::string big(40000, 'z');
    LoopbackServer server("HTTP/1.0 500 Oops\r\nContent-Length: 40000\r\n\r\n" + big);
    std::unique_ptr<InternetLibrary> net(createWinInet());
    ASSERT_EQ(net->load(nullptr), NetLoad::Loaded);
    const NetHandle root = net->open("VaroDazo");
    const NetHandle request = net->openRequest(net->connect(root, server.base()), "GET", "/");
    ASSERT_TRUE(net->sendRequest(request, "", ""));
    // The limit holds for the whole reply and not for one read: 16383 bytes need at least 17 calls
    // through the 1000-byte buffer.
    EXPECT_EQ(readAll(*net, request), std::string(16383, 'z'));
    net->closeHandle(request);
    net->closeHandle(root);
}

TEST(WinInet, FailuresAreReportedWithACodeFromTheBaseAndAText) {
    std::unique_ptr<InternetLibrary> net(createWinInet());
    EXPECT_EQ(net->open("VaroDazo"), 0u);  // before load
    int code = 0;
    std::string text;
    net->lastResponseInfo(&code, &text);
    EXPECT_EQ(code, kNetErrorBase + 1);
    ASSERT_EQ(net->load(nullptr), NetLoad::Loaded);
    const NetHandle root = net->open("VaroDazo");
    // In turn: a foreign scheme, no scheme, no host, port 0, a port above 65535, and a user name
    // before the host. They all share one code.
    for (const char* bad : {"ftp://127.0.0.1", "127.0.0.1:80", "http://", "http://h:0",
                            "http://h:99999", "http://user@h"}) {
        EXPECT_EQ(net->connect(root, bad), 0u) << bad;
        net->lastResponseInfo(&code, &text);
        EXPECT_EQ(code, kNetErrorBase + 3) << bad;
        EXPECT_FALSE(text.empty());
    }

    // A port nobody listens on: the exchange fails, and nothing is there to read.
    int closedPort = 0;
    {
        // The server lives only for this block. It yields a port number that was free a moment
        // ago, and its destructor closes the port again.
        LoopbackServer gone("", false);
        closedPort = gone.port;
    }
    const NetHandle request = net->openRequest(
        net->connect(root, "http://127.0.0.1:" + std::to_string(closedPort)), "POST", "/r");
    // Opening a request makes no contact with the server, so the handle is valid here and the
    // refusal shows up only in sendRequest.
    ASSERT_NE(request, 0u);
    EXPECT_FALSE(net->sendRequest(request, "", "x=1"));
    net->lastResponseInfo(&code, &text);
    EXPECT_GT(code, kNetErrorBase);
    EXPECT_EQ(net->failureKind(code), NetFailure::Refused) << code << " " << text;
    EXPECT_FALSE(text.empty());
    // Starts at a value no read into this buffer can give, to show that a failed read sets the
    // count to 0.
    size_t got = 99;
    char buf[8];
    EXPECT_FALSE(net->readFile(request, buf, sizeof buf, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(net->sendRequest(0, "", ""));  // a request that never opened
    net->closeHandle(request);
    net->closeHandle(root);
}

// A server that takes the request and never answers: the exchange gives up after its 20
// seconds as a time-out, and the window was kept alive all the while.
TEST(WinInet, ASilentServerTimesOutAfterTwentySeconds) {
    // Two minutes of silence far outlast the client's limit, so only the client can end the
    // exchange. The destructor's flag then frees the worker within one 20 ms step.
    LoopbackServer silent("", false, 120000);
    std::unique_ptr<InternetLibrary> net(createWinInet());
    ASSERT_EQ(net->load(nullptr), NetLoad::Loaded);
    int busyCalls = 0;
    net->setBusyHook([&] { ++busyCalls; });
    const NetHandle root = net->open("VaroDazo");
    const NetHandle request = net->openRequest(net->connect(root, silent.base()), "POST", "/r");
    ASSERT_NE(request, 0u);
    const ULONGLONG t0 = GetTickCount64();
    EXPECT_FALSE(net->sendRequest(request, "", "x=1"));
    const ULONGLONG took = GetTickCount64() - t0;
    int code = 0;
    std::string text;
    net->lastResponseInfo(&code, &text);
    EXPECT_EQ(net->failureKind(code), NetFailure::TimedOut) << code << " " << text;
    // One second below the nominal 20 leaves room for coarse timers while still catching an early
    // failure.
    EXPECT_GE(took, 19000u);
    EXPECT_LT(took, 60000u);  // a generous bound: it does give up
    // Over a 20-second wait this means more than five calls a second on average.
    EXPECT_GT(busyCalls, 100);
    net->closeHandle(request);
    net->closeHandle(root);
}

TEST(WinInet, MissingLibraryOrFunctionIsNamed) {
    std::unique_ptr<InternetLibrary> none(createWinInet("no-such-library.dll"));
    EXPECT_EQ(none->load(nullptr), NetLoad::LibraryMissing);
    EXPECT_EQ(none->libraryName(), "no-such-library.dll");
    // kernel32.dll can be loaded but has no WinINet functions, so loading gets past the library
    // and stops at a function.
    std::unique_ptr<InternetLibrary> other(createWinInet("kernel32.dll"));
    std::string missing;
    EXPECT_EQ(other->load(&missing), NetLoad::FunctionMissing);
    EXPECT_EQ(missing, "InternetOpenA");
}

TEST(WinInet, CanonicalisingEscapesWhatAUrlCannotCarryAndKeepsEscapes) {
    std::unique_ptr<InternetLibrary> net(createWinInet());
    ASSERT_EQ(net->load(nullptr), NetLoad::Loaded);
    std::string out;
    // The space becomes %20, while %41 is neither decoded to A nor escaped again to %2541.
    ASSERT_TRUE(net->canonicalizeUrl("http://example.invalid/a b?x=%41", out));
    EXPECT_EQ(out, "http://example.invalid/a%20b?x=%41");
}

}  // namespace
