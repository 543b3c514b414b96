// Report round trip on loopback (the headless machine's speed figure takes no time, so the
// figure is the exchange, the checksum of the program and the server's work), the online
// high scores' two lists fetched and read beside the server's start page, then the real
// window's frame pacing while a registration waits on a silent server.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../tests/online/fake_peer.h"
#include "../tests/online/score_server.h"
#include "online/config.h"
#include "online/online_scores.h"
#include "platform/internet.h"
#include "online/score_report.h"
#include "platform/dialog_template.h"
#include "platform/dialogs.h"
#include "platform/headless/headless_services.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_services.h"
#include "shell/commands.h"
#include "shell/entry.h"

using namespace zorvik;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the values by copy because it sorts them, which leaves the caller's in the order measured;
// an empty set prints nothing.
void summary(const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    // Picks a measured value by rank, with no interpolation: of 50 values p50 is index 25, p95
    // index 47 and p99 index 49, which is also the maximum. The clamp would keep q = 1 inside the
    // vector.
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    std::printf("%-34s n=%-5zu mean=%8.2f ms  p50=%8.2f  p95=%8.2f  p99=%8.2f  max=%8.2f\n", what,
                v.size(), sum / double(v.size()), at(0.5), at(0.95), at(0.99), v.back());
}

// The callers pass one shared report again for each exchange, so it is cleared before the login,
// game and score are set.
void fill(online::ScoreReport& r, const char* login, const char* password) {
    online::clearScoreReport(r);
    online::copyField(r.loginName, login);
    online::copyField(r.password, password);
    r.gameId = 36;
    r.score = 500;
}

}  // namespace

int main(int argc, char** argv) {
    // An argument that is not a number gives 0; the report and list loops then make no pass and
    // their summaries print nothing.
    const int reports = argc > 1 ? std::atoi(argv[1]) : 50;
    if (!test::serverBuilt()) {
        std::fprintf(stderr, "zorvik-server is not built\n");
        return 1;
    }
    test::ScoreServer server;
    server.addMember("bench@x.example", "benchpw");

    // Round trip, on the headless machine.
    platform::headless::installServices();
    online::config.scoreServer = server.url();
    std::vector<double> trips, checksums;
    for (int i = 0; i < reports; ++i) {
        fill(online::scoreReport, "bench@x.example", "benchpw");
        online::scoreReport.score = 500 + i;
        const auto t0 = Clock::now();
        online::sendScoreReport(online::scoreReport);
        trips.push_back(ms(Clock::now() - t0));
        if (online::scoreReport.status > 1)
            std::fprintf(stderr, "report %d: status %d\n", i, online::scoreReport.status);
        uint32_t bytes = 0;
        const auto c0 = Clock::now();
        // The checksum is timed by a call of its own after the exchange, so the second figure is a
        // comparison and not a part cut out of the trip just measured.
        online::fileChecksum(bytes);
        checksums.push_back(ms(Clock::now() - c0));
    }
    summary("report round trip (loopback)", trips);
    summary("  of which: checksum of own file", checksums);

    // Info → Online high scores: both lists as the dialog fetches them, beside the start
    // page a player would open in the browser instead; then the reading of a full answer.
    std::vector<double> lists, pages;
    std::string weekBody;
    for (int i = 0; i < reports; ++i) {
        const auto t0 = Clock::now();
        const online::FetchResult r = online::fetchOnlineScores(0);
        lists.push_back(ms(Clock::now() - t0));
        if (r.outcome != online::FetchOutcome::Fresh)
            std::fprintf(stderr, "lists: %s\n", r.detail.c_str());
        weekBody = r.scores.weekBody;
        platform::InternetLibrary& net = platform::internet();
        // The clock covers the whole visit, from opening the session to closing its three handles,
        // the innermost first.
        const auto p0 = Clock::now();
        const platform::NetHandle root = net.open("bench");
        const platform::NetHandle c = net.connect(root, server.url());
        const platform::NetHandle q = net.openRequest(c, "GET", "/");
        net.setReplyLimit(q, 1 << 20);
        net.sendRequest(q, "", "");
        net.closeHandle(q);
        net.closeHandle(c);
        net.closeHandle(root);
        pages.push_back(ms(Clock::now() - p0));
    }
    summary("online lists, both (loopback)", lists);
    summary("start page GET / (loopback)", pages);
    std::string full = "{\"api\":1,\"period\":\"all\",\"lists\":\"verified\",\"entries\":[";
    for (int i = 1; i <= 100; ++i)
        full += std::string(i > 1 ? "," : "") + "{\"rank\":" + std::to_string(i) +
                ",\"name\":\"Player \\u00c5 " + std::to_string(i) +
                "\",\"score\":" + std::to_string(100000 - i) +
                ",\"level\":7,\"date\":\"2026-12-18\",\"verdict\":\"verified\","
                "\"recording\":\"/api/v1/recordings/" +
                std::to_string(i) + "\"}";
    full += "]}";
    std::vector<double> reads;
    for (int i = 0; i < 2000; ++i) {
        // A fresh list and string for each read, made before the clock starts so that their set-up
        // is not timed.
        online::OnlineList list;
        std::string why;
        const auto t0 = Clock::now();
        if (!online::parseOnlineList(full, "all", list, why))
            std::fprintf(stderr, "%s\n", why.c_str());
        reads.push_back(ms(Clock::now() - t0));
    }
    std::printf("a full answer: %zu bytes, 100 entries\n", full.size());
    summary("  read (JSON reader, first ten)", reads);

    // Frame pacing in the real window while the exchange waits on a silent server.
    test::FakePeer silent(test::FakePeer::Mode::Silent);
    if (!platform::sdl::installServices()) {
        std::fprintf(stderr, "no display: pacing not measured\n");
        // Ends with status 0, because the loopback figures are already printed by now.
        return 0;
    }
    setServerOverride(silent.url());
    startProgram();
    platform::DialogTemplate tpl;
    if (!platform::loadDialogTemplate(131, tpl)) return 1;
    std::vector<double> gaps;
    Clock::time_point last{}, start{};
    double total = 0;
    platform::dialogs().run(tpl, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t) {
        // The measurement runs inside the paint handler, when there is a window to redraw; the
        // exchange holds the handler until it ends, and end(0) then closes the dialog.
        if (m != platform::DialogMessage::Paint) return;
        fill(online::scoreReport, "bench@x.example", "benchpw");
        start = last = Clock::now();
        // Each call records the time since the one before, the first counting from the start of
        // the exchange. The mark is moved on before the redraw, so time spent in redraw() falls in
        // the following interval.
        online::setKeepAlive([&] {
            const auto now = Clock::now();
            gaps.push_back(ms(now - last));
            last = now;
            d.redraw();
        });
        online::sendScoreReport(online::scoreReport);
        // The callback holds references to d and to locals of main, so it is taken out before this
        // handler returns.
        online::setKeepAlive({});
        total = ms(Clock::now() - start);
        d.end(0);
    });
    std::printf("waited %.1f s on the silent server (status %d)\n", total / 1000.0,
                online::scoreReport.status);
    summary("frame interval while waiting", gaps);
    endProgram();
    // The services go last, after the program that was started on them has ended.
    platform::sdl::shutdownServices();
    return 0;
}
