// The score report: the record, the exchange with the score server and the facts it
// carries about the machine and the program's own file.
#include "online/score_report.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/crc32.h"
#include "online/computer_id.h"
#include "online/config.h"
#include "online/http.h"
#include "online/recording_upload.h"
#include "platform/clock.h"
#include "platform/internet.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "report/reply.h"

namespace zorvik::online {

ScoreReport scoreReport{};

namespace {

std::function<void()> keepAlive;

// Overwrites memory in a way the compiler may not drop as a dead store.
void secureZero(void* p, size_t n) {
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}

}  // namespace

void setKeepAlive(std::function<void()> hook) {
    keepAlive = hook;
    platform::internet().setBusyHook(std::move(hook));
}

void copyField(char* field, size_t capacity, const std::string& text) {
    if (capacity == 0) return;
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void clearScoreReport(ScoreReport& record) { secureZero(&record, sizeof record); }

void wipeSecrets(ScoreReport& record) {
    secureZero(record.password, sizeof record.password);
    secureZero(record.ticket, sizeof record.ticket);
}

report::ReportValues reportValues(const ScoreReport& r, int32_t speed, const std::string& system,
                                  uint32_t checksum, uint32_t byteCount) {
    report::ReportValues v;
    v.login = r.loginName;
    v.gameId = r.gameId;
    v.password = r.password;
    // A raised tamper flag travels as a negative score the server can recognise.
    v.score = r.guardFlag ? report::tamperedScore(r.score) : r.score;
    v.playTimeAtBest = r.playTimeAtBest;
    v.totalPlayTime = r.totalPlayTime;
    v.speedFigure = speed;
    v.systemText = system;
    v.checksum = checksum;
    v.byteCount = byteCount;
    v.computerIdText = computerIdText();
    v.reserved = r.reserved;
    v.guardValueWord = int32_t(r.guardValueWord);
    v.guardCheckWord = int32_t(r.guardCheckWord);
    v.extra1 = r.extra1;
    v.extra2 = r.extra2;
    v.extra3 = r.extra3;
    return v;
}

namespace {
// True when the reply, trimmed as the parse trims it, starts with a number.
bool startsWithNumber(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}
}  // namespace

void takeReply(ScoreReport& record, const char* bytes, size_t size) {
    const report::Reply reply = report::parseReply(std::string_view(bytes, size));
    // An empty reply, or one that is not a number (an error page, a stranger's server),
    // would read as status 0, "registered": it is a failure of its own instead.
    record.status = startsWithNumber(std::string_view(bytes, size)) ? reply.status : kBadReply;
    record.versionGameId = reply.versionGameId;
    copyField(record.message, reply.message);
    copyField(record.ticket, reply.ticket);
}

bool postReport(ScoreReport& record) {
    platform::InternetLibrary& net = platform::internet();
    uint32_t byteCount = 0;
    const int32_t speed = speedFigure();
    const std::string system = systemText();
    const uint32_t checksum = fileChecksum(byteCount);
    std::string body =
        report::encodeBody(reportValues(record, speed, system, checksum, byteCount), config.key);

    const platform::NetHandle request =
        net.openRequest(connectionHandle, "POST", report::kReportPath);
    // A request that did not open makes the next calls fail too; each reports its error.
    if (!request) reportError(record);
    if (!net.sendRequest(request, report::kContentTypeHeader, body)) reportError(record);
    secureZero(body.data(), body.size());  // it carries the password, scrambled

    static char reply[16384];
    size_t got = 0;
    std::string uploadId;
    if (!net.readFile(request, reply, 16383, &got)) {
        reportError(record);
    } else {
        takeReply(record, reply, got);
        // Only a registered report signs the member in.
        if (record.status != 0 && record.status != 1)
            record.ticket[0] = '\0';
        else
            uploadId = report::parseReply(std::string_view(reply, got)).upload;
    }
    if (request) net.closeHandle(request);
    // The registered score's proof: the server lists it once its re-play of this game
    // agrees. What the upload answers changes nothing of the registration's outcome.
    if (!uploadId.empty()) uploadBestRecording(connectionHandle, uploadId);
    return record.status == 0;
}

int sendScoreReport(ScoreReport& record) {
    refreshComputerId();
    record.ticket[0] = '\0';
    if (!connect(record)) return -1;
    const bool ok = postReport(record);
    disconnect();
    return ok ? 0 : -2;
}

int32_t speedFigure() {
    platform::System& system = platform::system();
    // The window is kept alive now and then, without a clock read on every poll.
    uint32_t lastAlive = platform::clock().nowMs();
    uint32_t polls = 0;
    auto alive = [&] {
        if (!keepAlive || (++polls & 0xFFF) != 0) return;
        const uint32_t now = platform::clock().nowMs();
        if (now - lastAlive >= 20) {
            lastAlive = now;
            keepAlive();
        }
    };
    const uint32_t t0 = system.seconds();
    while (system.seconds() <= t0 + 1) alive();
    const uint32_t t1 = system.seconds();
    int64_t count = 0;
    while (system.seconds() <= t1 + 1) {
        if (count < INT32_MAX) ++count;
        alive();
    }
    return int32_t(count);
}

std::string systemText() {
    platform::System& system = platform::system();
    const platform::OsVersion v = system.version();
    const char* format = "CPU UNKNOWN Ver %u.%u Build %u";
    switch (system.processorType()) {
        case platform::cpu::Intel386: format = "CPU INTEL 386 Ver %u.%u Build %u"; break;
        case platform::cpu::Intel486: format = "CPU INTEL 486 Ver %u.%u Build %u"; break;
        case platform::cpu::Pentium: format = "CPU INTEL PENTIUM Ver %u.%u Build %u"; break;
        case platform::cpu::MipsR4000: format = "CPU MIPS R4000 Ver %u.%u Build %u"; break;
        case platform::cpu::Alpha21064: format = "CPU ALPHA 21064 Ver %u.%u Build %u"; break;
        default: break;
    }
    char text[96];
    std::snprintf(text, sizeof text, format, unsigned(v.major), unsigned(v.minor),
                  unsigned(v.build));
    return text;
}

uint32_t fileChecksum(const std::string& path, uint32_t& byteCount) {
    byteCount = 0;
    if (path.empty()) return 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    uint32_t reg = 0;
    unsigned char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        reg = crc32::update(reg, buffer, n);
        byteCount += uint32_t(n);
    }
    std::fclose(f);
    return reg;
}

uint32_t fileChecksum(uint32_t& byteCount) {
    return fileChecksum(platform::system().executablePath(), byteCount);
}

}  // namespace zorvik::online
