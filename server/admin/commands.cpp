#include "admin/commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "services/services.h"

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
    Services services(config, Services::Role::Admin);
    if (cmd == "migrate") {
        std::printf("schema version %d\n", services.schemaVersion());
        return 0;
    }
    if (cmd == "members" && sub == "add") {
        std::string password;
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
        const AccountResult r = services.accounts.addMember(a.login, a.name, password, a.confirmed);
        if (r.answer != AccountAnswer::Done) {
            std::fprintf(stderr, "%s\n", r.message.c_str());
            return r.answer == AccountAnswer::Invalid ? 2 : 1;
        }
        std::printf("member %s added\n", r.message.c_str());
        return 0;
    }
    if (cmd == "members" && sub == "list") {
        for (const Member& m : services.accounts.members(a.limit))
            std::printf("%lld\t%s\t%s\t%s\n", static_cast<long long>(m.id), m.login.c_str(),
                        m.displayName.c_str(), m.confirmed ? "confirmed" : "unconfirmed");
        return 0;
    }
    if (cmd == "members" && sub == "confirm") {
        auto login = services.accounts.confirmMember(a.login);
        if (!login) {
            std::fprintf(stderr, "no member %s\n", a.login.c_str());
            return 1;
        }
        std::printf("confirmed %s\n", login->c_str());
        return 0;
    }
    if (cmd == "reports" && sub == "list") {
        for (const ReportSummary& r : services.reports.recent(a.limit))
            std::printf("%lld\t%lld\t%s\tscore=%lld\tstatus=%d\t%s%s\t%s\n",
                        static_cast<long long>(r.id), static_cast<long long>(r.receivedAt),
                        r.login.c_str(), static_cast<long long>(r.score), r.status,
                        r.flagged ? "flagged:" : "", r.flagReason.c_str(), r.peer.c_str());
        return 0;
    }
    if (cmd == "reports" && sub == "flag") {
        if (!services.reports.flag(a.id, a.reason)) {
            std::fprintf(stderr, "no report %lld\n", a.id);
            return 1;
        }
        std::printf("report %lld flagged\n", a.id);
        return 0;
    }
    if (cmd == "outbox" && sub == "list") {
        for (const Mail& m : services.outbox(a.limit))
            std::printf(
                "%lld\t%s\t%s\t%s\n", static_cast<long long>(m.id), m.recipient.c_str(),
                m.subject.c_str(),
                m.sent ? "sent"
                       : (m.lastError.empty() ? "waiting" : ("retrying: " + m.lastError).c_str()));
        return 0;
    }
    if (cmd == "outbox" && sub == "show") {
        auto m = services.outboxMail(a.id);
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
