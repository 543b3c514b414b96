// The operator's side: settings files, admin commands and their messages, the backup, the
// base of links in mails, and an old database brought up to date.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "report/reply.h"
#include "server_process.h"
#include "smtp_relay.h"

namespace zorvik::server::test {
namespace {
namespace fs = std::filesystem;

// The code stays -1 when the program could not be started or was ended by a signal, so neither
// case can pass for one of the exit codes 0, 1 or 2 that the tests expect.
struct Ran {
    int code = -1;
    std::string out, err;
};

// The server program with `args` after the database and fast hash settings, stdin empty.
Ran runServer(const ServerProcess& s, std::vector<std::string> args) {
    // The common options come first and the caller's after them, so a caller may pass further
    // options such as --config before its command.
    std::vector<std::string> all = {
        ZORVIK_SERVER_BIN, "--database", s.database(), "--argon-ops", "1",
        "--argon-mem-kib", "8192"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must therefore not grow or change until
    // the spawn is done.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Each run on the same server truncates and reuses these two files. Runs must follow one
    // another, and the result carries its own copy of the text.
    const std::string out = (s.dir() / "run.out").string(), err = (s.dir() / "run.err").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Ran r;
    // posix_spawn returns the error number itself, so anything but 0 means that no child exists to
    // wait for.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return r;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    // The output files are complete only once the child has ended, so they are read after this
    // wait. It has no time limit: a command that hangs holds up the test.
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto read = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.out = read(out);
    r.err = read(err);
    return r;
}

std::string writeFile(const ServerProcess& s, const std::string& name, const std::string& text) {
    const fs::path p = s.dir() / name;
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // path is handed to another process.
    std::ofstream(p) << text;
    return p.string();
}

TEST(Admin, MessagesAndRefusals) {
    ServerProcess s;
    const std::string misspelt = writeFile(s, "misspelt.toml", "[limits]\nlogin_failure = 3\n");
    // The blank line counts too: the key without a value stands on the third line, which the
    // message must name.
    const std::string broken = writeFile(s, "broken.toml", "listen = \"a\"\n\nport_file = \n");
    // A refused command line or settings file ends in 2, a well-formed command whose member,
    // report or mail does not exist in 1, and listing an empty table in 0. The empty lists need a
    // database in which nothing has been stored yet.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;  // text each must hold
    } cases[] = {
        {{"members", "list"}, 0, "no members", ""},
        {{"reports", "list"}, 0, "no reports", ""},
        {{"members", "list", "--limit", "-1"}, 2, "", "zorvik-server: --limit"},
        {{"reports", "list", "--limit", "-1"}, 2, "", "zorvik-server: --limit"},
        {{"--config", misspelt, "members", "list"}, 2, "", "unknown setting limits.login_failure"},
        {{"--config", broken, "members", "list"}, 2, "", "line 3"},
        {{"members", "confirm", "nobody@example.org"}, 1, "", "zorvik-server: no member"},
        {{"reports", "flag", "99"}, 1, "", "zorvik-server: no report 99"},
        {{"outbox", "show", "99"}, 1, "", "zorvik-server: no mail 99"},
        {{"members", "add", "bad", "Bad"}, 2, "", "zorvik-server: need a valid e-mail"},
    };
    for (const auto& c : cases) {
        const Ran r = runServer(s, c.args);
        // The joined arguments tell which case failed, since the expectations below let the loop
        // go on to the next one.
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        EXPECT_EQ(r.code, c.code) << what << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << what << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << what << r.err;
    }
}

TEST(Admin, ListsShowControlCharactersEscapedAndTimesInUtc) {
    ServerProcess s;
    // The names hold terminal control sequences, which would act on the operator's screen if
    // printed raw. A hex escape in C++ takes in every hex digit that follows it; here the bracket
    // ends it.
    addMember(s, "ann@example.org", "Ann\x1b[2J\x07", "secret1");
    Browser b(s);
    signUp(b, "bob@example.org", "Bob\x1b]0;owned\x07");
    postReport(s, gameReport("ann@example.org", "secret1", 42));
    const Ran members = runServer(s, {"members", "list"});
    EXPECT_EQ(members.out.find('\x1b'), std::string::npos) << members.out;
    EXPECT_EQ(members.out.find('\x07'), std::string::npos);
    // The doubled backslash means literal text: the one byte 0x1b must come out as the four
    // characters \x1b.
    EXPECT_NE(members.out.find("Ann\\x1b[2J\\x07"), std::string::npos) << members.out;
    EXPECT_NE(members.out.find("Bob\\x1b]0;owned\\x07"), std::string::npos) << members.out;
    const Ran reports = runServer(s, {"reports", "list"});
    EXPECT_TRUE(reports.out.starts_with("id\treceived (UTC)\tlogin\tscore")) << reports.out;
    // A tab is required on both sides, so the time with its closing Z must fill a whole column.
    EXPECT_TRUE(std::regex_search(reports.out, std::regex("\\t20[0-9]{2}-[0-9]{2}-[0-9]{2} "
                                                          "[0-9]{2}:[0-9]{2}:[0-9]{2}Z\\t")))
        << reports.out;
}

TEST(Admin, BackupWhileServing) {
    ServerProcess s;
    addMember(s, "ann@example.org", "Ann", "secret1");
    postReport(s, gameReport("ann@example.org", "secret1", 42));
    const std::string copy = (s.dir() / "copy.db").string();
    // The backup runs in a second process while the server still has the database open.
    const Ran r = runServer(s, {"backup", copy});
    if (usingPostgres()) {
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("pg_dump"), std::string::npos) << r.err;
        return;
    }
    // Everything below reads the copy, so the test stops here if none was made.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(sql(copy, "SELECT login FROM members")[0][0], "ann@example.org");
    EXPECT_EQ(sql(copy, "SELECT score FROM best_scores WHERE period = 'all'")[0][0], "42");
    // Never over an existing file.
    const Ran again = runServer(s, {"backup", copy});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("exists already"), std::string::npos);
}

TEST(Admin, MailLinksPointWhereTheServerListens) {
    // The port is chosen before the start because both the logged base and the mailed link are
    // compared with it.
    const int port = freePort();
    ServerProcess s({"--listen", "127.0.0.1:" + std::to_string(port)});
    // The quotes around the base are part of the match, so a trailing slash or path after the port
    // would fail it.
    EXPECT_NE(s.log().find("\"base\":\"http://127.0.0.1:" + std::to_string(port) + "\""),
              std::string::npos)
        << s.log();
    Browser b(s);
    signUp(b, "ann@example.org", "Ann");
    std::string mail;
    // Mail 1 is the confirmation from the sign-up above, the first row in this server's outbox.
    s.admin({"outbox", "show", "1"}, &mail);
    EXPECT_NE(mail.find("http://127.0.0.1:" + std::to_string(port) + "/confirm?token="),
              std::string::npos)
        << mail;
    // A public URL, when set, wins.
    ServerProcess p({"--public-url", "https://scores.example.org/"});
    Browser pb(p);
    signUp(pb, "ann@example.org", "Ann");
    p.admin({"outbox", "show", "1"}, &mail);
    // The setting ends in a slash, yet the link must have just one before "confirm".
    EXPECT_NE(mail.find("https://scores.example.org/confirm?token="), std::string::npos) << mail;
}

// A database made by the first schema, with members, reports and mails in it, comes up to
// date at start and keeps all of it.
TEST(Admin, AnOldDatabaseIsUpgradedWithoutLoss) {
    ServerProcess first;  // stopped below; its folder (and a SQLite file) stays till the end
    const std::string database = first.database();
    addMember(first, "ann@example.org", "Ann", "secret1");
    postReport(first, gameReport("ann@example.org", "secret1", 42));
    Browser b(first);
    b.get("/getpass.asp");
    b.post("/getpass.asp", {{"mail", "ann@example.org"}});
    // The reset mail must be in the outbox before the server is stopped, as the count of one mail
    // after the upgrade rests on it.
    ASSERT_FALSE(newestMailLink(first, "/reset").empty());
    first.kill9();
    // Back to the first schema, as a server of that time left it.
    for (const char* undo :
         {"DROP INDEX reports_member_newest", "DROP TABLE verified_best",
          "DROP TABLE verifications", "ALTER TABLE reports DROP COLUMN verdict",
          "DROP TABLE attempts", "DROP TABLE health_probe", "DROP INDEX reports_same_body",
          "ALTER TABLE outbox DROP COLUMN link", "ALTER TABLE reports DROP COLUMN body_hash",
          "DELETE FROM schema_version WHERE version > 1"})
        sql(database, undo);
    // Dropping `verifications` also removes its indexes and the column from migration 5. The index
    // on `body_hash` goes before the column, as SQLite will not drop an indexed column. A new
    // migration needs its own undo in that list, or its CREATE or ADD COLUMN may meet what is
    // already there.
    ASSERT_EQ(sql(database, "SELECT MAX(version) FROM schema_version")[0][0], "1");
    // Starting on the old database runs migrations 2 to 5, since the recorded version is 1.
    ServerProcess again({}, database);
    // This is the number of the newest migration and has to rise with each one added.
    EXPECT_EQ(sql(database, "SELECT MAX(version) FROM schema_version")[0][0], "5");
    EXPECT_EQ(sql(database, "SELECT COUNT(*) FROM members")[0][0], "1");
    EXPECT_EQ(sql(database, "SELECT COUNT(*) FROM reports")[0][0], "1");
    EXPECT_EQ(sql(database, "SELECT COUNT(*) FROM outbox")[0][0], "1");
    // The best score is still the 42 reported before the upgrade, so the 50 sent next beats it.
    EXPECT_EQ(sql(database, "SELECT score FROM best_scores WHERE period = 'all'")[0][0], "42");
    // And it works: the owner reports again.
    EXPECT_EQ(
        report::parseReply(postReport(again, gameReport("ann@example.org", "secret1", 50))->body)
            .status,
        report::status::kNewBest);
}

}  // namespace
}  // namespace zorvik::server::test
