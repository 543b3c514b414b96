// zorvik-headless: plays the real game on the headless backend from a seed and a key
// script, writing one state line per tick and, on request, pictures of chosen ticks.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "record/recording.h"
#include "shell/command_line.h"
#include "shell/commands.h"
#include "shell/headless/headless_session.h"
#include "shell/headless/key_script.h"
#include "shell/headless/recording_runs.h"

using namespace zorvik;

namespace {

// The caller picks the stream: --help prints to standard output, a wrong command line to standard
// error, apart from the state lines.
void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: zorvik-headless [--seed N] [--ticks N] [--frames DIR] [--out FILE] "
                 "[--server URL] [--record FILE] [--help] [--version] [SCRIPT|-]\n"
                 "       zorvik-headless --play FILE [--out FILE]\n"
                 "       zorvik-headless --verify FILE\n"
                 "Runs the game tick by tick from SCRIPT (or standard input with -) and writes\n"
                 "one state line per tick. The script format is described in the README.\n"
                 "--record writes each game the script plays as a recording; --play re-plays\n"
                 "a recording with its state lines; --verify re-plays it as fast as it goes\n"
                 "and prints one line with the re-played result and the verdict.\n");
}

// Decimal only: a leading zero or "0x" does not change what the number means.
bool parseNumber(const char* option, const char* text, uint32_t max, uint32_t& value) {
    // from_chars takes no sign, space or prefix for an unsigned value, so "-1", "+1" and "0x10"
    // are all refused.
    const char* end = text + std::strlen(text);
    const auto [stop, ec] = std::from_chars(text, end, value);
    // Tested before the range: from_chars runs past all the digits even when they overflow, so a
    // long number with trailing letters is reported as no number rather than as too large.
    if (!text[0] || ec == std::errc::invalid_argument || stop != end) {
        std::fprintf(stderr, "zorvik-headless: %s takes a decimal number, not \"%s\"\n", option,
                     text);
        return false;
    }
    // On overflow from_chars leaves `value` unchanged, so the error code has to be tested as well
    // as the limit.
    if (ec == std::errc::result_out_of_range || value > max) {
        std::fprintf(stderr, "zorvik-headless: %s %s is out of range (0 to %u)\n", option, text,
                     unsigned(max));
        return false;
    }
    return true;
}

// The whole of standard input or of a regular file; false with a message when it cannot
// be read.
bool readScript(const std::string& path, std::string& text) {
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "zorvik-headless: cannot read %s (%s)\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    struct stat st;
    // On POSIX systems fopen can open a directory for reading and only the read fails, so this is
    // tested before reading. It also covers standard input redirected from a directory.
    if (::fstat(::fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "zorvik-headless: cannot read %s (it is a directory)\n", path.c_str());
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(in) != 0;
    // Kept now because fclose may change errno before the message is printed.
    const int why = errno;
    if (in != stdin) std::fclose(in);
    if (failed) {
        std::fprintf(stderr, "zorvik-headless: cannot read %s (%s)\n",
                     path == "-" ? "standard input" : path.c_str(), std::strerror(why));
        return false;
    }
    return true;
}

}  // namespace

// Reads the options, then takes one of three paths: verify a recording, play one, or run a key
// script. A bad command line, an unreadable or malformed script and an output file that cannot be
// opened end with 2; results that cannot be written end with 1.
int main(int argc, char** argv) {
    bool haveSeed = false, haveTicks = false;
    uint32_t seed = 0, ticks = 0;
    std::string frameDir, outPath, scriptPath, recordPath, playPath, verifyPath;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Advances the loop's own `i`, so the value is not read again as an option. Whatever
        // follows is taken, even if it starts with a dash.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zorvik-headless: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(a, "--seed")) {
            if (!parseNumber(a, value(a), UINT32_MAX, seed)) return 2;
            haveSeed = true;
        } else if (!std::strcmp(a, "--ticks")) {
            if (!parseNumber(a, value(a), KeyScript::kMaxTick, ticks)) return 2;
            haveTicks = true;
        } else if (!std::strcmp(a, "--frames")) {
            frameDir = value(a);
        } else if (!std::strcmp(a, "--out")) {
            outPath = value(a);
        } else if (!std::strcmp(a, "--record")) {
            recordPath = value(a);
        } else if (!std::strcmp(a, "--play")) {
            playPath = value(a);
        } else if (!std::strcmp(a, "--verify")) {
            verifyPath = value(a);
        } else if (!std::strcmp(a, "--server")) {
            setServerOverride(value(a));
        } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            usage(stdout);
            return 0;
        } else if (!std::strcmp(a, "--version")) {
            std::printf("zorvik-headless %s\n", programVersion());
            return 0;
        } else if (scriptPath.empty()) {
            // A lone "-" matches no option and arrives here as the script path, which readScript
            // takes as standard input. A second such argument is an error.
            scriptPath = a;
        } else {
            usage(stderr);
            return 2;
        }
    }

    // Handled before any script is read or output file opened, as verifying needs neither.
    if (!verifyPath.empty()) {
        if (!playPath.empty() || !scriptPath.empty() || !recordPath.empty()) {
            usage(stderr);
            return 2;
        }
        const int status = verifyRecording(verifyPath, std::cout);
        // A verdict that could not be written counts as a failure, whatever the verdict was.
        return std::fflush(stdout) != 0 ? 1 : status;
    }

    std::string text;
    if (!scriptPath.empty() && !readScript(scriptPath, text)) return 2;

    // Without a script the parser gets empty text, so seed and ticks fall back to the defaults
    // below.
    KeyScript script;
    std::string error;
    if (!parseKeyScript(text, script, error)) {
        std::fprintf(stderr, "zorvik-headless: %s: %s\n",
                     scriptPath.empty() ? "script" : scriptPath.c_str(), error.c_str());
        return 2;
    }
    // The command line wins over the script, and the script over 0. The flag is needed because 0
    // is itself a valid seed.
    if (!haveSeed) seed = script.hasSeed ? script.seed : 0;
    if (!haveTicks) {
        // 50 ticks past the last one the script names, without wrapping past the largest.
        const uint32_t last = script.lastNamedTick();
        // With no count from either source, a script whose last named tick is 120 runs for 170
        // ticks.
        ticks = script.hasTicks ? script.ticks : (last > UINT32_MAX - 50 ? UINT32_MAX : last + 50);
    }
    if (!script.frames.empty() && frameDir.empty()) {
        std::fprintf(stderr,
                     "zorvik-headless: the script asks for frames but no --frames DIR was given; "
                     "writing them to the current folder\n");
    }
    if (frameDir.empty()) frameDir.assign(1, '.');

    std::ofstream file;
    std::ostream* out = &std::cout;
    const char* outName = "standard output";
    if (!outPath.empty()) {
        // Binary mode writes the line ends as they are, so the bytes do not depend on the
        // platform.
        file.open(outPath, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "zorvik-headless: cannot write %s (%s)\n", outPath.c_str(),
                         std::strerror(errno));
            return 2;
        }
        out = &file;
        // Points into outPath, which must stay unchanged until the last message below.
        outName = outPath.c_str();
    }
    int status = 0;
    if (!playPath.empty()) {
        // Checked only now, so a script given along with --play has already been read and parsed,
        // and the output file opened.
        if (!scriptPath.empty() || !recordPath.empty()) {
            usage(stderr);
            return 2;
        }
        status = playRecording(playPath, *out);
    } else {
        std::vector<record::Recording> games;
        // The null pointer tells the run that no recordings are wanted; otherwise `games` collects
        // them for writing afterwards.
        status = runKeyScript(script, seed, ticks, *out, frameDir,
                              recordPath.empty() ? nullptr : &games);
        // The recordings are written even when the run returned an error. A failed write sets 1
        // only if the run itself succeeded, so the earlier status is not lost.
        if (!recordPath.empty() && !writeRecordings(games, recordPath) && status == 0) status = 1;
    }
    // A full disk or a closed pipe shows only here; the state lines are the run's result.
    out->flush();
    // Closed before the stream is tested, since close can fail too and then sets the stream's fail
    // bit.
    if (file.is_open()) file.close();
    if (!*out || (outPath.empty() && std::fflush(stdout) != 0)) {
        // A stream can fail without setting errno; EIO then stands in, so the message never
        // reports success as the reason.
        std::fprintf(stderr, "zorvik-headless: cannot write %s (%s)\n", outName,
                     std::strerror(errno ? errno : EIO));
        return 1;
    }
    return status;
}
