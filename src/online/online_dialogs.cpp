// The registration and send-game dialogs.
#include "online/online_dialogs.h"

#include "engine/counter.h"
#include "online/pages.h"
#include "online/score_report.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "report/protocol.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik::online {

namespace {

using platform::DialogHost;
using platform::DialogMessage;

constexpr size_t kLoginChars = 64;
constexpr size_t kPasswordChars = 16;
constexpr size_t kAddressChars = 99;

void repaintGame() {
    if (mainWindow) mainWindow->present();
}

std::string text(const char* key) { return textTable.lookup(key); }

// The score is reported; the outcome decides what the dialog shows and opens.
void sendReport(DialogHost& d, const RegistrationHooks& hooks) {
    ScoreReport& r = scoreReport;
    std::string login = d.itemText(item::kLogin, kLoginChars);
    std::string password = d.itemText(item::kPassword, kPasswordChars);
    copyField(r.loginName, login);
    copyField(r.password, password);
    for (char& c : password) c = '\0';  // the record holds it now; no other copy stays
    platform::clock().sleepMs(10);
    if (r.loginName[0] == '\0' || r.password[0] == '\0') return;

    r.score = hooks.bestScore;
    r.playTimeAtBest = hooks.playTimeAtBest;
    r.totalPlayTime = hooks.totalPlayTime;
    r.guardFlag = tamperFlag ? 1 : 0;
    d.setItemText(platform::kIdOk, text("[reg_sending_btn]"));
    d.redraw();  // "Sending..." shows before the exchange blocks

    setKeepAlive([&d] { d.redraw(); });
    sendScoreReport(r);
    setKeepAlive({});
    r.score = 0;

    if (r.versionGameId > 1) {
        openUrl(newVersionUrl(r.versionGameId));
        d.end(0);
    }
    switch (r.status) {
        case -1:
            d.setItemText(platform::kIdOk, text("[reg_again_btn]"));
            openUrl(libraryDownloadUrl());
            break;
        case report::status::kUnknownLogin:
            d.setItemText(platform::kIdOk, text("[reg_again_btn]"));
            openRedirectPage("new_user");
            break;
        case report::status::kWrongPassword:
            d.setItemText(platform::kIdOk, text("[reg_again_btn]"));
            openUrl(passwordHelpUrl(r.loginName));
            break;
        case report::status::kNewBest:
        case report::status::kRegistered: {
            if (hooks.clearScores) hooks.clearScores();
            const int answer = platform::dialogs().messageBox(
                text("[regok_body]"), text("[regok_head]"), platform::MessageButtons::OkCancel);
            if (hooks.storeLastLogin) hooks.storeLastLogin(r.loginName);
            if (answer == platform::kIdOk) openMemberPage(report::kGameId, r.loginName, r.ticket);
            // The ticket signs in once; it is spent either way.
            for (char& c : r.ticket) c = '\0';
            d.end(0);
            break;
        }
        default: break;  // the button keeps "Sending..."; the player may try again
    }
}

}  // namespace

int runRegistrationDialog(const RegistrationHooks& hooks) {
    return platform::runDialog(
        kRegistrationDialog, [&](DialogHost& d, DialogMessage m, uint16_t id) {
            ScoreReport& r = scoreReport;
            switch (m) {
                case DialogMessage::Init:
                    d.setCaption(text("[reg_head_begin]") + std::to_string(hooks.bestScore) +
                                 text("[reg_head_end]"));
                    d.setItemText(item::kRegistrationBody, text("[reg_body]"));
                    d.setItemText(item::kLogin, r.loginName);
                    d.setItemText(item::kPassword, r.password);
                    d.setItemText(platform::kIdOk, text("[ok]"));
                    d.setItemText(platform::kIdCancel, text("[cancel]"));
                    d.setItemText(item::kNewUser, text("[reg_newuser_btn]"));
                    d.setItemText(item::kLoginFrame, text("[reg_user_grp]"));
                    d.setItemText(item::kPasswordFrame, text("[reg_passwd_grp]"));
                    if (r.loginName[0] == '\0')
                        d.setFocus(item::kLogin);
                    else if (r.password[0] == '\0')
                        d.setFocus(item::kPassword);
                    else
                        d.setFocus(platform::kIdOk);
                    break;
                case DialogMessage::Command:
                    if (id == platform::kIdOk)
                        sendReport(d, hooks);
                    else if (id == platform::kIdCancel)
                        d.end(0);
                    else if (id == item::kNewUser)
                        openRedirectPage("new_user");
                    break;
                case DialogMessage::Move: repaintGame(); break;
                case DialogMessage::Paint: break;
            }
        });
}

int runSendGameDialog() {
    return platform::runDialog(kSendGameDialog, [](DialogHost& d, DialogMessage m, uint16_t id) {
        switch (m) {
            case DialogMessage::Init:
                d.setCaption(text("[sendgame_head]"));
                d.setItemText(item::kSendGameBody, text("[sendgame_body]"));
                d.setItemText(platform::kIdOk, text("[sendgame_send]"));
                d.setItemText(platform::kIdCancel, text("[cancel]"));
                d.setItemText(item::kSenderFrame, text("[sendgame_sender]"));
                d.setItemText(item::kRecipientFrame, text("[sendgame_recipient]"));
                d.setItemText(item::kSender, scoreReport.loginName);
                break;
            case DialogMessage::Command:
                if (id == platform::kIdOk) {
                    const std::string sender = d.itemText(item::kSender, kAddressChars);
                    const std::string recipient = d.itemText(item::kRecipient, kAddressChars);
                    openSendGamePage(report::kGameId, sender, recipient);
                    const int answer = platform::dialogs().messageBox(
                        text("[sent_body]"), text("[sent_head]"), platform::MessageButtons::YesNo);
                    // With Yes the next friend's address can be typed at once.
                    d.setItemText(item::kRecipient, "");
                    if (answer != platform::kIdYes) d.end(0);
                } else if (id == platform::kIdCancel) {
                    d.end(0);
                }
                break;
            case DialogMessage::Move: repaintGame(); break;
            case DialogMessage::Paint: break;
        }
    });
}

}  // namespace zorvik::online
