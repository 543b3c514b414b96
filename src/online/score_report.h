#pragma once
// The score report: one program-wide record of the registration and its last reply, the
// exchange that posts it to the score server, and the facts about the machine and the
// program's own file that go with it.
#include <cstdint>
#include <functional>
#include <string>

#include "report/form.h"

namespace zorvik::online {

struct ScoreReport {
    char loginName[129];  // an e-mail address; at most 64 characters from the dialog
    char password[19];    // at most 16 characters; in memory only, wiped at exit
    int32_t score;        // bestScore while a report is sent, 0 otherwise
    uint32_t playTimeAtBest;
    uint32_t totalPlayTime;
    uint8_t guardFlag;  // the counters' tamper flag, taken just before sending
    int32_t status;     // the reply's status, or a failure code
    char message[260];  // the reply text (255 characters at most) or a failure text
    int32_t versionGameId;
    int32_t gameId;
    int32_t reserved;
    uint32_t guardValueWord, guardCheckWord;  // where bestScore's guard keeps its value
    char extra1[257], extra2[257], extra3[257];
    // The single-use sign-in ticket of the last registered report, for the member page.
    char ticket[129];
};

extern ScoreReport scoreReport;

// The status of a reply that does not start with a number: nothing was registered.
inline constexpr int32_t kBadReply = -3;

// Copies `text` into a field of `capacity` bytes, cut to fit and always terminated.
void copyField(char* field, size_t capacity, const std::string& text);
template <size_t N>
void copyField(char (&field)[N], const std::string& text) {
    copyField(field, N, text);
}

// Clears the record to zero bytes, for the start of a run.
void clearScoreReport(ScoreReport& record);
// Overwrites the password (and the ticket, which signs in as well) so that it does not
// outlive the run in memory.
void wipeSecrets(ScoreReport& record);

// The whole exchange: identity, connection, request and reply. 0, -1 when the connection
// failed, -2 when the report failed; the caller reads record.status.
int sendScoreReport(ScoreReport& record);
// The request and its reply on an open connection; true when status is 0.
bool postReport(ScoreReport& record);

// The values sent, before encoding: the record, the machine facts and the tamper rule.
report::ReportValues reportValues(const ScoreReport& record, int32_t speed,
                                  const std::string& system, uint32_t checksum, uint32_t byteCount);
// Reads a reply's bytes into the record: status, version, message and ticket.
void takeReply(ScoreReport& record, const char* bytes, size_t size);

// Counts clock readings over a whole second: three to four seconds of polling.
int32_t speedFigure();
// "CPU … Ver major.minor Build n" for the processor and the system's version.
std::string systemText();
// CRC-32 (reflected, starting at 0, no final inversion) of the program's own file; sets
// `byteCount` to its length. 0 and a count of 0 when the file cannot be read.
uint32_t fileChecksum(uint32_t& byteCount);
uint32_t fileChecksum(const std::string& path, uint32_t& byteCount);

}  // namespace zorvik::online

namespace zorvik::online {
// Called every few milliseconds while a report blocks (the speed figure, the exchange),
// so that the window keeps painting and answering the desktop. Empty: nothing is called.
void setKeepAlive(std::function<void()> hook);
}  // namespace zorvik::online
