// The registration and send-game dialogs.
#include "online/online_dialogs.h"

#include "engine/counter.h"
#include "online/pages.h"
#include "online/score_report.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/internet.h"
#include "platform/platform.h"
#include "report/protocol.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik::online {

namespace {

using platform::DialogHost;
using platform::DialogMessage;

// Runs the two dialogs as handlers of window messages: Init fills in the texts and sets the focus,
// Command acts on a button, Move repaints the main window. An OK in the registration goes to
// sendReport, which copies the fields into the shared scoreReport record, sends it, and lets the
// status in that record decide what the dialog shows and which web page opens. The send-game
// dialog checks the friend's address, opens the page that mails the game and asks whether another
// friend follows. Both dialogs take their first field's text from scoreReport, so a login typed in
// one appears as the sender in the other.
constexpr size_t kLoginChars = 64;
constexpr size_t kPasswordChars = 16;
constexpr size_t kAddressChars = 99;

// Called while a dialog is moved over the main window; without a main window there is nothing to
// repaint.
void repaintGame() {
    if (mainWindow) mainWindow->present();
}

std::string text(const char* key) { return textTable.lookup(key); }

// The server's own words in a reply: its third line ("status", "version", then the text).
std::string serverWords(const char* message) {
    std::string_view m(message);
    // Each pass drops the text up to and including the next line feed. "5\n2\nName taken\r\n"
    // leaves "Name taken\r\n", and a reply with fewer than two line feeds leaves nothing.
    for (int line = 0; line < 2; ++line) {
        const size_t lf = m.find('\n');
        m = lf == std::string_view::npos ? std::string_view() : m.substr(lf + 1);
    }
    // Without a line end, find_first_of gives npos and substr keeps the whole rest.
    m = m.substr(0, m.find_first_of("\r\n"));
    std::string words;
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
    // dropped with the control characters.
    for (char c : m)
        if (static_cast<unsigned char>(c) >= 0x20) words += c;
    // A reply without usable words still yields a text. The number comes from the shared
    // scoreReport, the same record that sendReport passes to failureLine.
    return words.empty() ? "status " + std::to_string(scoreReport.status) : words;
}

// The status line after a failed try: what happened, in plain words.
std::string failureLine(const ScoreReport& r) {
    // These statuses have texts of their own and are settled first; what remains is either a
    // network error or an answer that declines the report.
    switch (r.status) {
        case -1: return fillText(text("[reg_status_nolib]"), {platform::internet().libraryName()});
        case report::status::kUnknownLogin:
            return fillText(text("[reg_status_unknown]"), {r.loginName});
        case report::status::kWrongPassword: return text("[reg_status_password]");
        case kBadReply: return text("[reg_status_garbage]");
        default: break;
    }
    if (r.status >= platform::kNetErrorBase) {  // the exchange itself failed
        switch (platform::internet().failureKind(r.status)) {
            case platform::NetFailure::TimedOut: return text("[reg_status_timeout]");
            case platform::NetFailure::Refused: return text("[reg_status_refused]");
            case platform::NetFailure::Other: break;
        }
        return fillText(text("[reg_status_unreachable]"), {r.message});
    }
    // Below kNetErrorBase the server did answer, so its own words explain the refusal.
    return fillText(text("[reg_status_declined]"), {serverWords(r.message)});
}

// The score is reported; the outcome decides what the dialog shows and opens.
void sendReport(DialogHost& d, const RegistrationHooks& hooks) {
    ScoreReport& r = scoreReport;
    std::string login = d.itemText(item::kLogin, kLoginChars);
    std::string password = d.itemText(item::kPassword, kPasswordChars);
    // The fields are stored before the check for empty ones, so even an incomplete try is
    // remembered: the next Init shows the login and password from this record.
    copyField(r.loginName, login);
    copyField(r.password, password);
    for (char& c : password) c = '\0';  // the record holds it now; no other copy stays
    platform::clock().sleepMs(10);
    // A missing login or password ends the try before anything is sent; the status line and the
    // button keep their texts.
    if (r.loginName[0] == '\0' || r.password[0] == '\0') return;

    r.score = hooks.bestScore;
    r.playTimeAtBest = hooks.playTimeAtBest;
    r.totalPlayTime = hooks.totalPlayTime;
    r.guardFlag = tamperFlag ? 1 : 0;
    // The button and status line change only once both fields are known to be filled, since the
    // early return above would leave "Sending..." standing.
    d.setItemText(platform::kIdOk, text("[reg_sending_btn]"));
    d.setItemText(item::kRegistrationStatus, text("[reg_status_sending]"));
    d.redraw();  // "Sending..." shows before the exchange blocks

    // The callback holds a reference to the dialog, so it is taken away as soon as the send
    // returns; left in place, it could run after the dialog is gone.
    setKeepAlive([&d] { d.redraw(); });
    sendScoreReport(r);
    setKeepAlive({});
    // The score stays in the record only for the exchange; another try sets it from the hooks
    // again.
    r.score = 0;

    if (r.versionGameId > 1) {
        openUrl(newVersionUrl(r.versionGameId));
        d.end(0);
    }
    // Both statuses count as success. The scores are cleared before the message box opens and the
    // login is stored whatever the answer is; only OK opens the member page. The hooks may be
    // unset, hence the tests.
    if (r.status == report::status::kNewBest || r.status == report::status::kRegistered) {
        if (hooks.clearScores) hooks.clearScores();
        const int answer = platform::dialogs().messageBox(
            text("[regok_body]"), text("[regok_head]"), platform::MessageButtons::OkCancel);
        if (hooks.storeLastLogin) hooks.storeLastLogin(r.loginName);
        if (answer == platform::kIdOk) openMemberPage(report::kGameId, r.loginName, r.ticket);
        // The ticket signs in once; it is spent either way.
        for (char& c : r.ticket) c = '\0';
        d.end(0);
        return;
    }
    // Every failure says what happened and leaves the button ready for another try.
    d.setItemText(platform::kIdOk, text("[reg_again_btn]"));
    d.setItemText(item::kRegistrationStatus, failureLine(r));
    // The status line is already set when a page opens, so the dialog explains the failure even if
    // no browser appears. Only these three failures have a page that helps; the others leave it at
    // the text.
    switch (r.status) {
        case -1: openUrl(libraryDownloadUrl()); break;
        case report::status::kUnknownLogin: openUrl(signUpUrl(r.loginName)); break;
        case report::status::kWrongPassword: openUrl(passwordHelpUrl(r.loginName)); break;
        default: break;
    }
}

}  // namespace

// The handler refers to hooks and to the local flag, which works because the dialog is modal and
// both outlive it. The result is that of runDialog, not whether a score was registered.
int runRegistrationDialog(const RegistrationHooks& hooks) {
    bool trying = false;
    return platform::runDialog(
        kRegistrationDialog, [&](DialogHost& d, DialogMessage m, uint16_t id) {
            ScoreReport& r = scoreReport;
            switch (m) {
                case DialogMessage::Init:
                    d.setItemText(item::kRegistrationStatus, "");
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
                    // The focus goes to the first field that still needs typing: with a known
                    // login and no password, to the password; with both known, to OK.
                    if (r.loginName[0] == '\0')
                        d.setFocus(item::kLogin);
                    else if (r.password[0] == '\0')
                        d.setFocus(item::kPassword);
                    else
                        d.setFocus(platform::kIdOk);
                    break;
                case DialogMessage::Command:
                    if (id == platform::kIdOk) {
                        // One try at a time: an OK pressed while one runs does nothing.
                        if (trying) break;
                        // The flag covers all of sendReport, its message box included, so an OK
                        // that arrives during either is dropped. It is reset afterwards, which
                        // lets a failed try be repeated.
                        trying = true;
                        sendReport(d, hooks);
                        trying = false;
                    } else if (id == platform::kIdCancel)
                        d.end(0);
                    else if (id == item::kNewUser)
                        openRedirectPage("new_user");
                    break;
                case DialogMessage::Move: repaintGame(); break;
                case DialogMessage::Paint: break;
            }
        });
}

bool looksLikeMailAddress(std::string_view a) {
    const size_t at = a.find('@');
    if (at == 0 || at == std::string_view::npos || a.find('@', at + 1) != std::string_view::npos)
        return false;
    // Bytes from 0x80 up pass, thanks to the unsigned comparison; blanks, control characters and
    // DEL do not.
    for (char c : a)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    const std::string_view domain = a.substr(at + 1);
    const size_t dot = domain.find('.');
    // The order counts: back() needs a domain that is not empty, and a dot found in it proves
    // that.
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

namespace {

// After the page opened: the mail goes from there. True when the player wants to send the
// game to another friend; Escape, the close box and a question that cannot be shown say no.
bool askForAnotherFriend() {
    // This value stands when the question cannot be shown, because then no command ever changes
    // it.
    bool again = false;
    platform::runDialog(kSentQuestion, [&](DialogHost& d, DialogMessage m, uint16_t id) {
        switch (m) {
            case DialogMessage::Init:
                d.setCaption(text("[sent_head]"));
                d.setItemText(item::kSentBody, text("[sent_body]"));
                d.setItemText(platform::kIdYes, text("[yes]"));
                d.setItemText(platform::kIdNo, text("[no]"));
                d.setFocus(platform::kIdYes);
                break;
            case DialogMessage::Command:
                // Yes, No and Cancel all close the question, but only Yes makes the answer true;
                // other controls leave it open.
                if (id == platform::kIdYes || id == platform::kIdNo || id == platform::kIdCancel) {
                    again = id == platform::kIdYes;
                    d.end(0);
                }
                break;
            case DialogMessage::Move: repaintGame(); break;
            case DialogMessage::Paint: break;
        }
    });
    return again;
}

}  // namespace

// The handler captures nothing: what it shows comes from scoreReport and the controls. One run can
// serve several friends, as the dialog stays open until a No or a Cancel.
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
                d.setItemText(item::kSendGameStatus, "");
                // The address to type first: the friend's when the player's own is known.
                d.setFocus(scoreReport.loginName[0] ? item::kRecipient : item::kSender);
                break;
            case DialogMessage::Command:
                if (id == platform::kIdOk) {
                    const std::string sender = d.itemText(item::kSender, kAddressChars);
                    const std::string recipient = d.itemText(item::kRecipient, kAddressChars);
                    if (!looksLikeMailAddress(recipient)) {
                        // An empty field and a malformed address get different texts; the second
                        // quotes what was typed. The dialog stays open for a correction.
                        d.setItemText(item::kSendGameStatus,
                                      recipient.empty() ? text("[sendgame_no_recipient]")
                                                        : fillText(text("[sendgame_bad_recipient]"),
                                                                   {recipient}));
                        d.setFocus(item::kRecipient);
                        break;
                    }
                    // Removes the complaint of an earlier try, which no longer holds for this
                    // address.
                    d.setItemText(item::kSendGameStatus, "");
                    if (!openSendGamePage(report::kGameId, sender, recipient)) {
                        // The game goes only from the page: without it nothing was sent.
                        d.setItemText(item::kSendGameStatus, text("[sendgame_no_browser]"));
                        break;
                    }
                    // The question runs as a second modal dialog inside this handler, so the lines
                    // below wait for its answer. The sender stays filled in for the next friend.
                    const bool again = askForAnotherFriend();
                    // With Yes the next friend's address can be typed at once.
                    d.setItemText(item::kRecipient, "");
                    if (again)
                        d.setFocus(item::kRecipient);
                    else
                        d.end(0);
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
