// zorvik-verify: re-plays one recorded game with the game's own rules on the headless
// backend and says whether it makes the score a report claims. The score server runs it
// in a process of its own for every uploaded recording; it trusts nothing it reads.
//
//   zorvik-verify --score N --play-time MS [--max-key-changes N] [FILE|-]
//
// One line on standard output:
//   verified score=S level=L warnings=W ticks=T playtime=P game=DIGEST
//   mismatch: REASON
//   refused: REASON
// DIGEST names the game played (record::PlayDigest): a copy of a registered game, however
// its file was re-spelt, has the same one.
// Exit status 0 when verified, 1 for a mismatch or refusal, 2 for a wrong command line.
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__linux__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#endif

#include "engine/input.h"
#include "game/bar_game.h"
#include "platform/headless/headless_services.h"
#include "record/recording.h"
#include "record/replay.h"
#include "shell/program_objects.h"

using namespace zorvik;

namespace {

constexpr uint32_t kTicksPerSecond = 1000 / record::kTickLength;

#ifdef ZORVIK_ASAN
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// From here on the process may only compute, allocate and write what it has open: every
// other system call (opening a file, a socket, starting a program) fails. Installed after
// the input is read and the game is built, before the first recorded byte is interpreted.
// The sanitizers' own run-time needs files at exit, so their builds go without it.
bool confine() {
#if defined(__linux__) && defined(__x86_64__)
    if (kSanitized) return true;
    static const int allowed[] = {
        SYS_read,           SYS_write,        SYS_writev,        SYS_close,
        SYS_fstat,          SYS_newfstatat,   SYS_lseek,         SYS_brk,
        SYS_mmap,           SYS_munmap,       SYS_mremap,        SYS_mprotect,
        SYS_madvise,        SYS_futex,        SYS_clock_gettime, SYS_gettimeofday,
        SYS_getpid,         SYS_gettid,       SYS_tgkill,        SYS_rt_sigaction,
        SYS_rt_sigprocmask, SYS_rt_sigreturn, SYS_exit,          SYS_exit_group,
        SYS_getrandom,      SYS_sched_yield,  SYS_nanosleep,     SYS_clock_nanosleep,
    };
    std::vector<sock_filter> f;
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (int nr : allowed) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(nr), 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)));
    sock_fprog prog{static_cast<unsigned short>(f.size()), f.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
#else
    return true;
#endif
}

bool number(const char* text, uint32_t& out) {
    const char* end = text + std::strlen(text);
    const auto [stop, ec] = std::from_chars(text, end, out);
    return text[0] && ec == std::errc() && stop == end;
}

// The most key changes the recording makes within any one second of ticks, and the tick
// at which that second ends. Recorded key states change only when a key goes down or up;
// a person's hands make a handful of such changes a second, a program one every tick.
uint32_t busiestSecond(const record::Recording& rec, uint32_t& atTick) {
    std::vector<uint32_t> changeTicks;  // the tick of each change, in order
    uint32_t tick = 0;
    record::OpReader ops(rec.ops);
    record::Op o;
    std::string why;
    while (ops.next(o, why)) {
        if (o.kind == record::Op::Kind::Keys) changeTicks.push_back(tick);
        if (o.kind == record::Op::Kind::Ticks || o.kind == record::Op::Kind::Keys ||
            o.kind == record::Op::Kind::Repeat)
            tick += o.ticks;
    }
    uint32_t best = 0;
    atTick = 0;
    for (size_t first = 0, last = 0; last < changeTicks.size(); ++last) {
        while (changeTicks[last] - changeTicks[first] >= kTicksPerSecond) ++first;
        const uint32_t n = uint32_t(last - first + 1);
        if (n > best) best = n, atTick = changeTicks[last];
    }
    return best;
}

// A reason on one line, whatever the recording made of it.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

int say(const std::string& line, int status) {
    std::fputs((oneLine(line) + "\n").c_str(), stdout);
    return std::fflush(stdout) != 0 ? 1 : status;
}

void usage() {
    std::fprintf(stderr,
                 "usage: zorvik-verify --score N --play-time MS [--max-key-changes N] [FILE|-]\n"
                 "Re-plays a recorded game (standard input without FILE) and says whether it\n"
                 "makes the claimed score in the claimed play time: one line, \"verified ...\",\n"
                 "\"mismatch: REASON\" or \"refused: REASON\".\n");
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t score = 0, playTime = 0, maxChanges = 20;
    bool haveScore = false, havePlayTime = false;
    std::string path = "-";
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--score") && hasValue) {
            if (!number(argv[++i], score)) return usage(), 2;
            haveScore = true;
        } else if (!std::strcmp(a, "--play-time") && hasValue) {
            if (!number(argv[++i], playTime)) return usage(), 2;
            havePlayTime = true;
        } else if (!std::strcmp(a, "--max-key-changes") && hasValue) {
            if (!number(argv[++i], maxChanges)) return usage(), 2;
        } else if (!std::strcmp(a, "--help")) {
            return usage(), 0;
        } else if (a[0] != '-' || !std::strcmp(a, "-")) {
            path = a;
        } else {
            return usage(), 2;
        }
    }
    if (!haveScore || !havePlayTime) return usage(), 2;

    // One byte past the largest recording tells a file that is too large.
    std::vector<uint8_t> bytes(record::kMaxFileBytes + 1);
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!in) return say("refused: cannot read the recording", 1);
    size_t n = 0, got = 0;
    while (n < bytes.size() && (got = std::fread(bytes.data() + n, 1, bytes.size() - n, in)) > 0)
        n += got;
    if (std::ferror(in)) return say("refused: cannot read the recording", 1);
    if (in != stdin) std::fclose(in);
    bytes.resize(n);

    record::Recording rec;
    std::string why;
    if (!record::decode(bytes.data(), bytes.size(), rec, why)) return say("refused: " + why, 1);
    if (!rec.result.ended) return say("refused: the recorded game was cut short", 1);
    uint32_t at = 0;
    const uint32_t busiest = busiestSecond(rec, at);
    if (busiest > maxChanges)
        return say("refused: input no person makes: " + std::to_string(busiest) +
                       " key changes within one second at tick " + std::to_string(at) +
                       " (at most " + std::to_string(maxChanges) + ")",
                   1);

    platform::headless::installServices();
    resetProgramObjects();
    BarGame game(&appState);
    if (!confine()) return say("refused: the verifier cannot confine itself", 1);
    record::Replay replay(rec, game);
    const record::Verdict verdict = replay.run();
    const record::Result r = replay.replayed();
    if (verdict == record::Verdict::Refused) return say("refused: " + replay.reason, 1);
    if (verdict == record::Verdict::Mismatch) return say("mismatch: " + replay.reason, 1);
    if (r.score < 0 || uint32_t(r.score) != score)
        return say("mismatch: the re-played game ends at " + std::to_string(r.score) +
                       ", the report says " + std::to_string(score),
                   1);
    const uint64_t runPlayTime = uint64_t(rec.start.playTime) + r.playTime;
    if (runPlayTime != playTime)
        return say("mismatch: the re-played run's play time is " + std::to_string(runPlayTime) +
                       " ms, the report says " + std::to_string(playTime),
                   1);
    return say("verified score=" + std::to_string(r.score) + " level=" + std::to_string(r.level) +
                   " warnings=" + std::to_string(r.warnings) + " ticks=" + std::to_string(r.ticks) +
                   " playtime=" + std::to_string(r.playTime) + " game=" + replay.playDigest(),
               0);
}
