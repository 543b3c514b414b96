#pragma once
// The account flows of the web pages and the admin commands: sign-up, confirm, login,
// logout, password reset, delete and send-game. Each flow takes the database, the hash
// workers, the limits and the mails itself and answers with a value the page renders;
// the pages never see a connection or a transaction.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/config.h"
#include "mail/outbox.h"
#include "members/attempts.h"
#include "members/hash_pool.h"
#include "members/members.h"
#include "members/rate_limit.h"
#include "storage/database.h"

namespace zorvik::server {

inline constexpr long kSessionSeconds = 30L * 24 * 3600;
inline constexpr std::int64_t kConfirmSeconds = 3 * 24 * 3600;
inline constexpr std::int64_t kResetSeconds = 3600;

// How a flow ended. Done is the only success; the page renders the others.
enum class AccountAnswer {
    Done,
    Invalid,        // the form's values do not do: `message` says why
    Busy,           // the hash queue is full: try again soon
    TooMany,        // a limit said no
    LinkNotValid,   // the token was used already, has expired or never was
    WrongPassword,  // `message` for the page
    NotConfirmed,   // `message` for the page
    Taken,          // admin: the login belongs to a member already
};

struct AccountResult {
    AccountResult(AccountAnswer a = AccountAnswer::Done, std::string msg = {}, std::string who = {},
                  std::string token = {})
        : answer(a), message(std::move(msg)), login(std::move(who)), session(std::move(token)) {}
    AccountAnswer answer;
    std::string message;
    std::string login;    // the login as stored (sign-up, send-game: the recipient)
    std::string session;  // a new session token to set (login)
    // The form field an Invalid answer of sign-up concerns: "login", "name" or "password".
    std::string field;
};

struct SignUpForm {
    std::string login, name, password, password2;
};

class AccountService {
public:
    AccountService(const Config& config, Database& db, HashPool& hashes, MailWorker* mailer);
    ~AccountService();
    AccountService(const AccountService&) = delete;

    std::optional<Member> sessionMember(const std::string& sessionToken);
    // The game's ticket for the member page: a new session token when the ticket is live and
    // was issued for this login and computer, else nothing. Used up either way.
    std::optional<std::string> redeemTicket(const std::string& ticket, const std::string& login,
                                            const std::string& computerId);

    AccountResult signUp(const SignUpForm& form, const std::string& peer);
    AccountResult confirm(const std::string& token);
    AccountResult logIn(const std::string& login, const std::string& password,
                        const std::string& peer);
    void logOut(const std::string& sessionToken);
    // Mails a reset link when the address belongs to a member. The same answer in the same
    // time either way: the answer comes first, the member is looked up and mailed after it.
    AccountResult requestReset(const std::string& address, const std::string& peer);
    // Checks the link before any hash; a used link ends the member's other reset links.
    AccountResult reset(const std::string& token, const std::string& password,
                        const std::string& password2, const std::string& peer);
    // Whether `peer` may have a password hashed now (sign-up, login and reset forms share
    // `limits.hashes_per_minute` per address); counts nothing, so the HTTP layer can refuse
    // early. The flows check and count it themselves.
    bool hashAllowed(const std::string& peer);
    // Whether a reset link is live (for the form), without using it.
    bool resetLinkLive(const std::string& token);
    AccountResult deleteAccount(const Member& member, const std::string& password);
    AccountResult sendGame(const std::string& from, const std::string& to,
                           const std::string& computerId, const std::string& peer);

    // The browser's form token (CSRF): a fresh one, and the constant-time comparison.
    static std::string newFormToken();
    static bool sameFormToken(const std::string& a, const std::string& b);

    // The base of the links in mails (see mailBaseUrl); set once the port is known.
    void setMailBase(std::string url);
    std::string mailBase() const;

    // The admin's side.
    AccountResult addMember(const std::string& login, const std::string& name,
                            const std::string& password, bool confirmed);
    std::vector<Member> members(int limit);
    // The member's login as stored, or nothing when there is no such member.
    std::optional<std::string> confirmMember(const std::string& login);

private:
    std::string startSession(Connection& c, std::int64_t memberId, std::int64_t now);
    void mailsQueued();
    const std::string& dummyHash();
    void mailResetLink(const std::string& login);
    void pruneQuietAttempts();
    void resetLoop();

    const Config& config_;
    Database& db_;
    HashPool& hashes_;
    // The mails a visitor can have sent (sign-up, password help, send-game), counted in the
    // database for every server: `limits.send_game_per_hour` in a row per key, then one an
    // hour. False when any key says wait.
    bool mayMail(const std::vector<std::string>& keys);
    RateLimiter hashesPerPeer_;
    MailWorker* mailer_;
    // Checked in place of a member's hash for unknown logins, so that the login form takes
    // as long for strangers as for members.
    std::string dummyHash_;
    std::once_flag dummyOnce_;
    mutable std::mutex baseMutex_;
    std::string mailBase_;

    // The password-help requests waiting to be looked up and mailed.
    std::mutex resetMutex_;
    std::condition_variable resetWake_;
    std::deque<std::string> resetQueue_;
    bool stop_ = false;
    std::thread resetThread_;
};

}  // namespace zorvik::server
