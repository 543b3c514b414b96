/*
 * Gives the server program its administration commands: one function describes them to the CLI11
 * parser, the other carries out the one that was chosen. The parser writes option values straight
 * into a shared AdminArgs, so the calls go in a fixed order: addAdminCommands, then the parse,
 * then runAdmin with the same app and arguments. Branches in runAdmin are picked by command name,
 * so a name changed on one side must change on the other. Results go to standard output; errors
 * and password prompts go to standard error, which keeps redirected lists free of them.
 */
#include "admin/commands.h"

#include <termios.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "services/services.h"

namespace zorvik::server {
namespace {

// Text from members and reports as the terminal should show it: control characters (an
// escape sequence could rewrite the screen) and backslashes written as escapes.
std::string shown(std::string_view s, bool keepLines = false) {
    std::string out;
    // The unsigned type matters: as a negative char, a byte from 0x80 up would pass the test for <
    // 0x20 and UTF-8 names would be broken into escapes.
    for (unsigned char ch : s) {
        if (keepLines && ch == '\n') {
            out.push_back('\n');
        } else if (ch == '\\') {
            // Doubled so that the output has one reading: an ESC byte prints as \x1b, while a name
            // that spells out those four characters prints as \\x1b.
            out += "\\\\";
        } else if (ch < 0x20 || ch == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        } else {
            out.push_back(static_cast<char>(ch));
        }
    }
    return out;
}

std::string utcTime(std::int64_t t) {
    char buf[32];
    const std::time_t tt = t;
    std::tm tm{};
    gmtime_r(&tt, &tm);
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%SZ", &tm);
    return buf;
}

// Errors in the form of the start-up ones.
int fail(int code, const std::string& message) {
    // Hands the code back so that a caller can print and leave in one statement, as in return
    // fail(1, ...).
    std::fprintf(stderr, "zorvik-server: %s\n", message.c_str());
    return code;
}

// One line from standard input; in a terminal, asked for without echo.
std::string readPassword(const char* prompt) {
    const bool tty = isatty(STDIN_FILENO) == 1;
    termios old{};
    if (tty) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops input typed but not yet read, so keys pressed while echo was still
        // on do not become part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // With echo off the user's Enter did not move the cursor, so the line break is written
        // here.
        std::fprintf(stderr, "\n");
    }
    // getline removes the \n alone; a password piped from a file with CRLF line ends would
    // otherwise keep the \r as its last character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// The options keep references to the fields of a, which must therefore outlive the parse. Several
// subcommands share login, id and limit; that works because require_subcommand(1) lets one
// subcommand through per group.
void addAdminCommands(CLI::App& app, AdminArgs& a) {
    auto* members = app.add_subcommand("members", "list, add or confirm members");
    members->require_subcommand(1);
    auto* add =
        members->add_subcommand("add", "add a member; the password is read from standard input");
    add->add_option("login", a.login, "e-mail address")->required();
    add->add_option("name", a.name, "name on the lists")->required();
    add->add_flag("--confirmed", a.confirmed, "no confirmation mail needed");
    const auto limit = CLI::Range(0, 1000000000).description("a count of 0 or more");
    auto* mlist = members->add_subcommand("list", "list members");
    mlist->add_option("--limit", a.limit, "at most this many (50)")->check(limit);
    members->add_subcommand("confirm", "mark a member confirmed")
        ->add_option("login", a.login)
        ->required();

    auto* reports = app.add_subcommand("reports", "list or flag score reports");
    reports->require_subcommand(1);
    reports->add_subcommand("list", "newest reports first")
        ->add_option("--limit", a.limit, "at most this many (50)")
        ->check(limit);
    auto* flag = reports->add_subcommand("flag", "flag a report and drop its score from the lists");
    flag->add_option("id", a.id)->required();
    flag->add_option("reason", a.reason);
    reports
        ->add_subcommand("verify", "re-play a report's recording again (a serving server does it)")
        ->add_option("id", a.id)
        ->required();

    auto* outbox = app.add_subcommand("outbox", "the mails the server wrote");
    outbox->require_subcommand(1);
    outbox->add_subcommand("list", "newest first")
        ->add_option("--limit", a.limit, "at most this many (50)")
        ->check(limit);
    outbox->add_subcommand("show", "one mail in full")->add_option("id", a.id)->required();

    app.add_subcommand("migrate", "create or update the database schema and exit");
    app.add_subcommand("backup", "copy the SQLite database into a new file while it serves")
        ->add_option("file", a.file, "the new file")
        ->required();
}

// Returns -1 when no command was given, so the caller can go on with something else. Otherwise the
// result is an exit code: 0 for done, 1 when the operation failed or its target was not found, 2
// for unusable input.
int runAdmin(CLI::App& app, const Config& config, const AdminArgs& a) {
    auto chosen = app.get_subcommands();
    if (chosen.empty()) return -1;
    const std::string cmd = chosen[0]->get_name();
    const std::string sub =
        chosen[0]->get_subcommands().empty() ? "" : chosen[0]->get_subcommands()[0]->get_name();
    // Tested before Services is built, so a refused backup ends without opening them.
    if (cmd == "backup" && std::filesystem::exists(a.file))
        return fail(1, a.file + " exists already; name a new file");
    Services services(config, Services::Role::Admin);
    if (cmd == "backup") {
        try {
            services.backup(a.file);
        } catch (const ServiceError& e) {
            return fail(1, e.what());
        }
        std::printf("backed up to %s\n", a.file.c_str());
        return 0;
    }
    if (cmd == "migrate") {
        // This branch just asks for the version; any schema change has to come from building
        // Services above or from this call.
        std::printf("schema version %d\n", services.schemaVersion());
        return 0;
    }
    if (cmd == "members" && sub == "add") {
        const std::string password = readPassword("Password for the new member: ");
        // The repeat is asked for in a terminal, where typing is unseen. Piped input supplies a
        // single line, and a second read would find nothing to match.
        if (isatty(STDIN_FILENO) == 1 && readPassword("Again: ") != password)
            return fail(2, "the two passwords differ");
        const AccountResult r = services.accounts.addMember(a.login, a.name, password, a.confirmed);
        if (r.answer != AccountAnswer::Done)
            return fail(r.answer == AccountAnswer::Invalid ? 2 : 1, r.message);
        // On success r.message is printed as the member's name; on failure the same field holds
        // the error text.
        std::printf("member %s added\n", r.message.c_str());
        return 0;
    }
    if (cmd == "members" && sub == "list") {
        const auto list = services.accounts.members(a.limit);
        if (list.empty()) std::printf("no members\n");
        // The columns are separated by tabs, and shown turns a tab inside a name into \x09, so one
        // member stays one line with four fields.
        for (const Member& m : list)
            std::printf("%lld\t%s\t%s\t%s\n", static_cast<long long>(m.id), shown(m.login).c_str(),
                        shown(m.displayName).c_str(), m.confirmed ? "confirmed" : "unconfirmed");
        return 0;
    }
    if (cmd == "members" && sub == "confirm") {
        auto login = services.accounts.confirmMember(a.login);
        if (!login) return fail(1, "no member " + shown(a.login));
        std::printf("confirmed %s\n", shown(*login).c_str());
        return 0;
    }
    if (cmd == "reports" && sub == "list") {
        const auto list = services.reports.recent(a.limit);
        if (list.empty()) {
            std::printf("no reports\n");
            return 0;
        }
        std::printf("id\treceived (UTC)\tlogin\tscore\tstatus\tflag\tpeer\tverdict\n");
        // The flag column joins two strings: a report flagged with the reason "test" prints
        // flagged:test, an unflagged one starts with a dash.
        for (const ReportSummary& r : list)
            std::printf("%lld\t%s\t%s\t%lld\t%d\t%s%s\t%s\t%s\n", static_cast<long long>(r.id),
                        utcTime(r.receivedAt).c_str(), shown(r.login).c_str(),
                        static_cast<long long>(r.score), r.status, r.flagged ? "flagged:" : "-",
                        shown(r.flagReason).c_str(), shown(r.peer).c_str(),
                        shown(r.verdict).c_str());
        return 0;
    }
    if (cmd == "reports" && sub == "verify") {
        // The verdict stays until the re-play gives a new one; nothing is re-played unasked.
        if (!services.recordings.reverify(a.id))
            return fail(1, "report " + std::to_string(a.id) + " has no recording");
        std::printf("report %lld waits for verification\n", a.id);
        return 0;
    }
    if (cmd == "reports" && sub == "flag") {
        if (!services.reports.flag(a.id, a.reason))
            return fail(1, "no report " + std::to_string(a.id));
        std::printf("report %lld flagged\n", a.id);
        return 0;
    }
    if (cmd == "outbox" && sub == "list") {
        // The last column is sent, waiting, or retrying with the last error. Its c_str() points
        // into a temporary string, which lives until the printf call is complete.
        for (const Mail& m : services.outbox(a.limit))
            std::printf("%lld\t%s\t%s\t%s\n", static_cast<long long>(m.id),
                        shown(m.recipient).c_str(), shown(m.subject).c_str(),
                        m.sent ? "sent"
                               : (m.lastError.empty() ? std::string("waiting")
                                                      : "retrying: " + shown(m.lastError))
                                     .c_str());
        return 0;
    }
    if (cmd == "outbox" && sub == "show") {
        auto m = services.outboxMail(a.id);
        if (!m) return fail(1, "no mail " + std::to_string(a.id));
        // Just the body keeps its line breaks; one in the recipient or subject prints as \x0a and
        // cannot pass for a further header line.
        std::printf("To: %s\nSubject: %s\n\n%s", shown(m->recipient).c_str(),
                    shown(m->subject).c_str(), shown(m->text(), true).c_str());
        return 0;
    }
    // Reached when a registered command has no branch above, for example one newly added to
    // addAdminCommands alone.
    return 2;
}

}  // namespace zorvik::server
