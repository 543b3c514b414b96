/*
 * Carries out the account flows against the database, the hash pool and the mail queue, turning
 * each outcome into an AccountResult. Password hashing is slow, so no flow holds a leased
 * connection while it hashes; a flow that needs the database before and after takes two leases.
 * Changes that must stand together share one Transaction, and the mail worker is woken only once
 * the mail is stored. Password-help requests pass through resetQueue_ to a single background
 * thread, which looks up the member after the page has answered and prunes old attempt rows in
 * quiet minutes.
 */
#include "services/accounts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "members/crypto.h"
#include "services/limits.h"

namespace zorvik::server {

namespace {

constexpr std::size_t kMaxWaitingResets = 1024;

// Swaps control characters, quotes and backslashes for '?', so that an exception's text cannot end
// the JSON string it is logged in: a"b becomes a?b. The loop variable is unsigned because a signed
// char would make bytes from 0x80 up negative, and so below 0x20.
std::string jsonSafe(std::string_view s) {
    std::string out;
    for (unsigned char ch : s) out.push_back(ch < 0x20 || ch == '"' || ch == '\\' ? '?' : ch);
    return out;
}

// The flows answer "busy" rather than fail when the pool has no connection free in time.
template <class F>
AccountResult guarded(F&& flow) {
    // Only DatabaseBusy becomes an answer; any other exception passes on to the caller.
    try {
        return flow();
    } catch (const DatabaseBusy&) {
        return {AccountAnswer::Busy};
    }
}

}  // namespace

// resetThread_ is the last member declared in the class, so resetLoop starts only when the mutex,
// the condition, the queue and stop_ exist. A member the loop uses must stay declared above it.
// The config, database and hash pool are held by reference and must outlive the service.
AccountService::AccountService(const Config& config, Database& db, HashPool& hashes,
                               MailWorker* mailer)
    : config_(config),
      db_(db),
      hashes_(hashes),
      hashesPerPeer_(config.hashesPerMinute, 60),
      mailer_(mailer),
      resetThread_([this] { resetLoop(); }) {}

// stop_ changes under the mutex, or the loop could test it, miss the wake-up and sleep on. The
// join waits until the requests still queued have been handled, since the loop leaves only on an
// empty queue.
AccountService::~AccountService() {
    {
        std::lock_guard lock(resetMutex_);
        stop_ = true;
    }
    resetWake_.notify_all();
    resetThread_.join();
}

// Made at the first unknown login rather than at start. call_once lets logins on several threads
// share one hash, and it is not written again afterwards, so the reference may be read without a
// lock.
const std::string& AccountService::dummyHash() {
    std::call_once(dummyOnce_, [this] { dummyHash_ = hashes_.hash(randomToken(12)).value_or(""); });
    return dummyHash_;
}

std::string AccountService::newFormToken() { return randomToken(); }

bool AccountService::sameFormToken(const std::string& a, const std::string& b) {
    return sameSecret(a, b);
}

void AccountService::setMailBase(std::string url) {
    std::lock_guard lock(baseMutex_);
    mailBase_ = std::move(url);
}

// Returns a copy, because a reference would be read after the lock is gone while setMailBase may
// be replacing the string.
std::string AccountService::mailBase() const {
    std::lock_guard lock(baseMutex_);
    return mailBase_;
}

// The mailer may be null; then nothing is woken. Call this after the commit, as the worker cannot
// see rows of an open transaction.
void AccountService::mailsQueued() {
    if (mailer_) mailer_->poke();
}

std::string AccountService::startSession(Connection& c, std::int64_t memberId, std::int64_t now) {
    return issueToken(c, token_kind::kSession, memberId, "", kSessionSeconds, now);
}

std::optional<Member> AccountService::sessionMember(const std::string& sessionToken) {
    if (sessionToken.empty()) return std::nullopt;
    auto c = db_.lease();
    // The namespace must be spelled out: inside the class the plain name finds this one-argument
    // method and hides the free function.
    return server::sessionMember(*c, sessionToken, unixNow());
}

std::optional<std::string> AccountService::redeemTicket(const std::string& ticket,
                                                        const std::string& login,
                                                        const std::string& computerId) {
    const std::int64_t now = unixNow();
    auto c = db_.lease();
    auto use = redeemToken(*c, token_kind::kTicket, ticket, now);
    if (!use) return std::nullopt;
    auto m = findMemberById(*c, use->memberId);
    // The member may have been deleted since the ticket was issued. The login is normalised first
    // because the stored one is in that form.
    if (!m || m->login != normalLogin(login) || use->computerId != computerId) return std::nullopt;
    return startSession(*c, m->id, now);
}

// Checks run from cheap to dear: the form, the address's hash allowance, the mail allowance in the
// database, then the hash itself. The database is written only when all of them have passed.
AccountResult AccountService::signUp(const SignUpForm& form, const std::string& peer) {
    const std::string login = normalLogin(form.login);
    std::string name = form.name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    const std::string& pw = form.password;
    AccountResult invalid(AccountAnswer::Invalid);
    if (!validEmail(login)) {
        invalid.field = "login";
        invalid.message = "Please give a valid e-mail address of at most 64 characters.";
    } else if (name.empty() || name.size() > 24 || name.find('@') != std::string::npos ||
               name.find('\0') != std::string::npos) {
        invalid.field = "name";
        invalid.message = "Please give a name of 1 to 24 characters (no e-mail address).";
    } else if (pw.size() < 6 || pw.size() > 16) {
        invalid.field = "password";
        invalid.message = "The password needs 6 to 16 characters.";
    } else if (pw != form.password2) {
        invalid.field = "password";
        invalid.message = "The two passwords differ.";
    }
    // Every failed check above names a field, so an empty field means that the form passed. Only
    // the first fault is reported.
    if (!invalid.field.empty()) return invalid;
    if (!hashesPerPeer_.take(peer)) return {AccountAnswer::TooMany};
    try {
        // This runs outside guarded, so DatabaseBusy is caught here. mayMail gives its connection
        // back on return, which leaves none held during the hash.
        if (!mayMail({"signup:" + peer})) return {AccountAnswer::TooMany};
    } catch (const DatabaseBusy&) {
        return {AccountAnswer::Busy};
    }
    auto hash = hashes_.hash(pw);
    if (!hash) return {AccountAnswer::Busy};
    return guarded([&]() -> AccountResult {
        auto c = db_.lease();
        // Member, confirm token and mail are committed together; a member stored without the mail
        // would have no link to confirm with.
        Transaction tx(*c);
        const std::int64_t now = unixNow();
        // The new member starts unconfirmed. No id comes back when the login is taken.
        auto id = createMember(*c, login, name, *hash, false, now);
        if (id) {
            const std::string token =
                issueToken(*c, token_kind::kConfirm, *id, "", kConfirmSeconds, now);
            // The text holds kLinkMark where the link belongs, and the link itself is handed over
            // separately as the last argument.
            enqueueMail(*c, login, "Confirm your Zorvik account",
                        "Hello " + name +
                            ",\n\nplease confirm your Zorvik account by opening this link:\n\n" +
                            kLinkMark +
                            "\n\nThe link works once, for three days. If you did not sign up, "
                            "ignore this mail.\n",
                        now, mailBase() + "/confirm?token=" + token);
        } else {
            // Same page either way, so that the form does not tell who is a member.
            enqueueMail(
                *c, login, "Your Zorvik account",
                "Someone tried to sign up with this address, which already has an account.\n"
                "If you forgot your password: " +
                    mailBase() + "/getpass.asp\n",
                now);
        }
        tx.commit();
        mailsQueued();
        return {AccountAnswer::Done, "", login};
    });
}

AccountResult AccountService::confirm(const std::string& token) {
    return guarded([&]() -> AccountResult {
        auto c = db_.lease();
        // Redeeming uses the link up, so opening it a second time answers LinkNotValid.
        auto use = redeemToken(*c, token_kind::kConfirm, token, unixNow());
        if (!use) return {AccountAnswer::LinkNotValid};
        setConfirmed(*c, use->memberId);
        // An empty result means Done, the default of the constructor's first argument.
        return {};
    });
}

// Counts the attempt, looks the member up, checks the password with no connection held, then
// settles the count. keys[0] is the address and keys[1] the address and login pair, as
// takePasswordAttempt expects.
AccountResult AccountService::logIn(const std::string& rawLogin, const std::string& password,
                                    const std::string& peer) {
    const std::string login = normalLogin(rawLogin);
    const std::vector<std::string> keys = passwordAttemptKeys(peer, login);
    // This limit is in memory, so a peer over it costs no database access.
    if (!hashesPerPeer_.take(peer)) return {AccountAnswer::TooMany};
    return guarded([&]() -> AccountResult {
        std::optional<Member> m;
        {
            auto c = db_.lease();
            // Counted before the hash, in the database: see members/attempts.h.
            if (!takePasswordAttempt(*c, config_, keys, unixNow())) return {AccountAnswer::TooMany};
            m = findMember(*c, login);
        }
        // No value means that the hash pool had no room, which is not the same as a wrong
        // password.
        std::optional<bool> ok = hashes_.verify(m ? m->passwordHash : dummyHash(), password);
        // Without a member the answer must be no, even if the password happened to match the dummy
        // hash. The code below relies on this when it uses m without a test.
        if (!m && ok) ok = false;
        // No password was judged, so the attempt counted above is given back.
        if (!ok) {
            giveBackPasswordAttempt(db_, keys);
            return {AccountAnswer::Busy};
        }
        // An unknown login and a wrong password get the same words, so the form does not tell who
        // is a member.
        if (!*ok) return {AccountAnswer::WrongPassword, "Wrong e-mail or password."};
        auto c = db_.lease();
        // The right password gives the address its one attempt back, as giveBackPasswordAttempt
        // does; the pair goes into the other list, which that function leaves empty.
        settleAttempt(*c, {keys[1]}, {keys[0]});
        // Tested after the password, so that only someone who knows it learns that the account is
        // unconfirmed.
        if (!m->confirmed)
            return {AccountAnswer::NotConfirmed,
                    "Please confirm your account first: open the link in the mail we sent."};
        return {AccountAnswer::Done, "", login, startSession(*c, m->id, unixNow())};
    });
}

void AccountService::logOut(const std::string& sessionToken) {
    if (sessionToken.empty()) return;
    auto c = db_.lease();
    dropToken(*c, sessionToken);
}

AccountResult AccountService::requestReset(const std::string& address, const std::string& peer) {
    const std::string login = normalLogin(address);
    try {
        // Counted for the address asked about and for the asking peer, before any member lookup,
        // so TooMany says nothing about membership.
        if (!mayMail({"reset:" + login, "resetpeer:" + peer})) return {AccountAnswer::TooMany};
    } catch (const DatabaseBusy&) {
        return {AccountAnswer::Busy};
    }
    {
        std::lock_guard lock(resetMutex_);
        // A full queue drops the request: the answer is the same, and a flood should not
        // grow memory.
        if (resetQueue_.size() < kMaxWaitingResets) resetQueue_.push_back(login);
    }
    // resetLoop is the only waiter, so waking one thread is enough.
    resetWake_.notify_one();
    return {};
}

void AccountService::resetLoop() {
    for (;;) {
        std::string login;
        {
            std::unique_lock lock(resetMutex_);
            // False means a full minute passed with neither a stop nor a request, which makes it a
            // good time for housekeeping.
            if (!resetWake_.wait_for(lock, std::chrono::minutes(1),
                                     [this] { return stop_ || !resetQueue_.empty(); })) {
                // Pruning goes to the database; with the lock held, requestReset would have to
                // wait for it.
                lock.unlock();
                pruneQuietAttempts();
                continue;
            }
            // The wait ended, so an empty queue here means stop_ is set. Testing the queue and not
            // stop_ lets waiting requests go out before the thread ends.
            if (resetQueue_.empty()) return;
            login = std::move(resetQueue_.front());
            resetQueue_.pop_front();
        }
        // An exception leaving the thread function would end the whole process. The request is
        // already off the queue, so a failure is logged and not retried.
        try {
            mailResetLink(login);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "{\"event\":\"reset_mail_error\",\"what\":\"%s\"}\n",
                         jsonSafe(e.what()).c_str());
        }
    }
}

// The age is the longer of the password window and the hour mayMail uses, as both kinds of row are
// pruned together: a window of 900 seconds gives 3600, one of 7200 gives 7200.
void AccountService::pruneQuietAttempts() {
    // A row quiet for longer than every window is as good as none.
    const std::int64_t quiet = std::max<std::int64_t>(config_.failureWindowSeconds, 3600);
    try {
        auto c = db_.lease();
        pruneAttempts(*c, quiet, unixNow());
    } catch (const DatabaseError&) {
        // The next minute tries again.
    }
}

void AccountService::mailResetLink(const std::string& login) {
    {
        auto c = db_.lease();
        auto m = findMember(*c, login);
        // Nothing is reported for a stranger; the page has answered long since.
        if (!m) return;
        const std::int64_t now = unixNow();
        // Token and mail are committed together, so no reset link becomes live without its mail
        // being queued.
        Transaction tx(*c);
        const std::string token = issueToken(*c, token_kind::kReset, m->id, "", kResetSeconds, now);
        enqueueMail(*c, m->login, "Choose a new Zorvik password",
                    "Hello " + m->displayName +
                        ",\n\nto choose a new password, open this link:\n\n" + kLinkMark +
                        "\n\nThe link works once, for one hour. If you did not ask for it, "
                        "ignore this mail.\n",
                    now, mailBase() + "/reset?token=" + token);
        tx.commit();
    }
    mailsQueued();
}

// Throws DatabaseBusy when no connection is free, so callers must catch it or run inside guarded.
// The "mail:" prefix keeps these counts apart from other attempts under the same key.
bool AccountService::mayMail(const std::vector<std::string>& keys) {
    std::vector<std::string> named;
    for (const auto& k : keys) named.push_back("mail:" + k);
    const std::int64_t hour = 3600;
    auto c = db_.lease();
    // The first step and the longest step are both an hour, so the wait does not double as it does
    // for passwords.
    return takeAttempt(*c, named, {config_.sendGameLimit, hour, hour, hour}, unixNow());
}

bool AccountService::hashAllowed(const std::string& peer) { return !hashesPerPeer_.blocked(peer); }

AccountResult AccountService::reset(const std::string& token, const std::string& password,
                                    const std::string& password2, const std::string& peer) {
    // Checked before the link is touched, so a typing mistake does not use it up.
    if (password.size() < 6 || password.size() > 16 || password != password2)
        return {AccountAnswer::Invalid,
                "The passwords must match and have 6 to 16 characters. Go back and try again."};
    return guarded([&]() -> AccountResult {
        // The link first: a made-up token costs one lookup, never a hash.
        if (!resetLinkLive(token)) return {AccountAnswer::LinkNotValid};
        if (!hashesPerPeer_.take(peer)) return {AccountAnswer::TooMany};
        auto hash = hashes_.hash(password);
        if (!hash) return {AccountAnswer::Busy};
        auto c = db_.lease();
        Transaction tx(*c);
        // The look above did not use the link, which may have been redeemed or have expired during
        // the hash, so this call decides. Sharing the transaction with the new password ties the
        // two together.
        auto use = redeemToken(*c, token_kind::kReset, token, unixNow());
        if (!use) return {AccountAnswer::LinkNotValid};
        setPasswordHash(*c, use->memberId, *hash);
        // A reset also proves the address; old sessions and every other reset link end.
        setConfirmed(*c, use->memberId);
        dropTokens(*c, use->memberId, token_kind::kSession);
        dropTokens(*c, use->memberId, token_kind::kReset);
        tx.commit();
        return {};
    });
}

bool AccountService::resetLinkLive(const std::string& token) {
    auto c = db_.lease();
    return liveToken(*c, token_kind::kReset, token, unixNow()).has_value();
}

// Asks for the password again, so a live session alone cannot delete the account.
AccountResult AccountService::deleteAccount(const Member& member, const std::string& password) {
    auto ok = hashes_.verify(member.passwordHash, password);
    if (!ok) return {AccountAnswer::Busy};
    if (!*ok) return {AccountAnswer::WrongPassword, "Wrong password: your account stays."};
    return guarded([&]() -> AccountResult {
        auto c = db_.lease();
        Transaction tx(*c);
        deleteMember(*c, member.id);
        tx.commit();
        return {};
    });
}

AccountResult AccountService::sendGame(const std::string& rawFrom, const std::string& rawTo,
                                       const std::string& computerId, const std::string& peer) {
    const std::string from = normalLogin(rawFrom), to = normalLogin(rawTo);
    // The id comes from the caller and becomes part of a stored key, so its length is capped.
    const std::string cid = computerId.substr(0, 64);
    if (!validEmail(from) || !validEmail(to))
        return {AccountAnswer::Invalid, "Please give two valid e-mail addresses."};
    return guarded([&]() -> AccountResult {
        // Computer, sender, recipient and peer are each counted, and one of them at its limit is
        // enough to refuse.
        if (!mayMail({"cid:" + cid, "from:" + from, "to:" + to, "sendpeer:" + peer}))
            return {AccountAnswer::TooMany};
        auto c = db_.lease();
        enqueueMail(
            *c, to, "A game for you: Zorvik",
            "Hello,\n\nsomeone who gave the address " + from +
                " (not checked by us) thinks you would like Zorvik, a small arcade game.\n\n"
                "Get it here: " +
                mailBase() + "/download\n",
            unixNow());
        mailsQueued();
        return {AccountAnswer::Done, "", to};
    });
}

// Not wrapped in guarded, so DatabaseBusy reaches the admin command. With `confirmed` false no
// mail goes out, and the member cannot log in until confirmMember or a password reset confirms
// them.
AccountResult AccountService::addMember(const std::string& rawLogin, const std::string& name,
                                        const std::string& password, bool confirmed) {
    const std::string login = normalLogin(rawLogin);
    if (password.size() < 6 || password.size() > 16 || !validEmail(login))
        return {AccountAnswer::Invalid,
                "need a valid e-mail login and a password of 6 to 16 characters on stdin"};
    auto hash = hashes_.hash(password);
    if (!hash) return {AccountAnswer::Busy, "out of memory while hashing"};
    auto c = db_.lease();
    auto id = createMember(*c, login, name, *hash, confirmed, unixNow());
    if (!id) return {AccountAnswer::Taken, "login " + rawLogin + " is taken"};
    // For this flow the message of a Done answer is the new member's id in decimal.
    return {AccountAnswer::Done, std::to_string(*id), login};
}

std::vector<Member> AccountService::members(int limit) {
    auto c = db_.lease();
    return listMembers(*c, limit);
}

std::optional<std::string> AccountService::confirmMember(const std::string& login) {
    auto c = db_.lease();
    auto m = findMember(*c, normalLogin(login));
    if (!m) return std::nullopt;
    setConfirmed(*c, m->id);
    return m->login;
}

}  // namespace zorvik::server
