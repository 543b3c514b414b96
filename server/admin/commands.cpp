#include "admin/commands.h"

#include <sodium.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "mail/outbox.h"
#include "members/members.h"
#include "scores/leaderboard.h"
#include "storage/database.h"
#include "storage/migrations.h"

namespace zorvik::server {

void addAdminCommands(CLI::App& app, AdminArgs& a) {
    auto* members = app.add_subcommand("members", "list, add or confirm members");
    members->require_subcommand(1);
    auto* add =
        members->add_subcommand("add", "add a member; the password is read from standard input");
    add->add_option("login", a.login, "e-mail address")->required();
    add->add_option("name", a.name, "name on the lists")->required();
    add->add_flag("--confirmed", a.confirmed, "no confirmation mail needed");
    auto* mlist = members->add_subcommand("list", "list members");
    mlist->add_option("--limit", a.limit);
    members->add_subcommand("confirm", "mark a member confirmed")
        ->add_option("login", a.login)
        ->required();

    auto* reports = app.add_subcommand("reports", "list or flag score reports");
    reports->require_subcommand(1);
    reports->add_subcommand("list", "newest reports first")->add_option("--limit", a.limit);
    auto* flag = reports->add_subcommand("flag", "flag a report and drop its score from the lists");
    flag->add_option("id", a.id)->required();
    flag->add_option("reason", a.reason);

    auto* outbox = app.add_subcommand("outbox", "the mails the server wrote");
    outbox->require_subcommand(1);
    outbox->add_subcommand("list", "newest first")->add_option("--limit", a.limit);
    outbox->add_subcommand("show", "one mail in full")->add_option("id", a.id)->required();

    app.add_subcommand("migrate", "create or update the database schema and exit");
}

int runAdmin(CLI::App& app, const Config& config, const AdminArgs& a) {
    auto chosen = app.get_subcommands();
    if (chosen.empty()) return -1;
    const std::string cmd = chosen[0]->get_name();
    const std::string sub =
        chosen[0]->get_subcommands().empty() ? "" : chosen[0]->get_subcommands()[0]->get_name();
    auto db = Database::open(config.database, 1);
    const int version = db->migrate();
    if (cmd == "migrate") {
        std::printf("schema version %d\n", version);
        return 0;
    }
    auto c = db->lease();
    if (cmd == "members" && sub == "add") {
        std::string password;
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
        if (password.size() < 6 || password.size() > 16 || !validEmail(normalLogin(a.login))) {
            std::fprintf(
                stderr,
                "need a valid e-mail login and a password of 6 to 16 characters on stdin\n");
            return 2;
        }
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, password.data(), password.size(), config.argonOps,
                              config.argonMemKiB * 1024) != 0) {
            std::fprintf(stderr, "out of memory while hashing\n");
            return 1;
        }
        auto id = createMember(*c, normalLogin(a.login), a.name, hash, a.confirmed, unixNow());
        if (!id) {
            std::fprintf(stderr, "login %s is taken\n", a.login.c_str());
            return 1;
        }
        std::printf("member %lld added\n", static_cast<long long>(*id));
        return 0;
    }
    if (cmd == "members" && sub == "list") {
        for (const Row& r : c->query(
                 "SELECT id, login, display_name, confirmed, created_at FROM members ORDER BY id "
                 "LIMIT ?",
                 {std::int64_t{a.limit}}))
            std::printf("%s\t%s\t%s\t%s\n", r.text(0).c_str(), r.text(1).c_str(), r.text(2).c_str(),
                        r.integer(3) ? "confirmed" : "unconfirmed");
        return 0;
    }
    if (cmd == "members" && sub == "confirm") {
        auto m = findMember(*c, normalLogin(a.login));
        if (!m) {
            std::fprintf(stderr, "no member %s\n", a.login.c_str());
            return 1;
        }
        setConfirmed(*c, m->id);
        std::printf("confirmed %s\n", m->login.c_str());
        return 0;
    }
    if (cmd == "reports" && sub == "list") {
        for (const Row& r : c->query(
                 "SELECT id, received_at, login, score, status, flagged, flag_reason, peer FROM "
                 "reports ORDER BY id DESC LIMIT ?",
                 {std::int64_t{a.limit}}))
            std::printf("%s\t%s\t%s\tscore=%s\tstatus=%s\t%s%s\t%s\n", r.text(0).c_str(),
                        r.text(1).c_str(), r.text(2).c_str(), r.text(3).c_str(), r.text(4).c_str(),
                        r.integer(5) ? "flagged:" : "", r.text(6).c_str(), r.text(7).c_str());
        return 0;
    }
    if (cmd == "reports" && sub == "flag") {
        Transaction tx(*c);
        auto rows = c->query(
            "UPDATE reports SET flagged = 1, flag_reason = ? WHERE id = ? RETURNING member_id",
            {a.reason.empty() ? std::string("by admin") : a.reason, std::int64_t{a.id}});
        if (rows.empty()) {
            std::fprintf(stderr, "no report %lld\n", a.id);
            return 1;
        }
        const std::int64_t member = rows[0].integer(0);
        // Rebuild the member's entries from the reports still standing.
        c->query("DELETE FROM best_scores WHERE member_id = ?", {member});
        auto reps = c->query(
            "SELECT id, score, received_at FROM reports WHERE member_id = ? AND flagged = 0 "
            "ORDER BY id",
            {member});
        for (const Row& r : reps) {
            offerScore(*c, member, kAllTime, r.integer(1), r.integer(2), r.integer(0));
            offerScore(*c, member, isoWeek(r.integer(2)), r.integer(1), r.integer(2), r.integer(0));
        }
        tx.commit();
        std::printf("report %lld flagged\n", a.id);
        return 0;
    }
    if (cmd == "outbox" && sub == "list") {
        for (const Mail& m : listMail(*c, a.limit))
            std::printf(
                "%lld\t%s\t%s\t%s\n", static_cast<long long>(m.id), m.recipient.c_str(),
                m.subject.c_str(),
                m.sent ? "sent"
                       : (m.lastError.empty() ? "waiting" : ("retrying: " + m.lastError).c_str()));
        return 0;
    }
    if (cmd == "outbox" && sub == "show") {
        auto m = findMail(*c, a.id);
        if (!m) {
            std::fprintf(stderr, "no mail %lld\n", a.id);
            return 1;
        }
        std::printf("To: %s\nSubject: %s\n\n%s", m->recipient.c_str(), m->subject.c_str(),
                    m->body.c_str());
        return 0;
    }
    return 2;
}

}  // namespace zorvik::server
