/*
 * Stores mails as database rows and delivers them from a background thread through libcurl. A
 * queued row is due at once; the worker wakes every second or when poked, claims up to 20 due
 * rows, sends them one by one and writes the outcome back. Success sets sent_at and erases the
 * link, while failure counts an attempt and moves next_attempt_at further away. The mutex guards
 * just the two wake-up flags; the queue itself lives in the table, so it outlasts a restart and
 * can be shared by several servers.
 */
#include "mail/outbox.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <ctime>

namespace zorvik::server {
namespace {

// Reads columns by position, so the order here must match kMailCols. Of sent_at only its being
// NULL or not is kept.
Mail mailFromRow(const Row& r) {
    return Mail{r.integer(0), r.text(1),    r.text(2),
                r.text(3),    r.integer(4), static_cast<int>(r.integer(5)),
                !r.isNull(6), r.text(7),    r.text(8)};
}
// Ends in a space so that callers can append WHERE or ORDER BY directly.
constexpr const char* kMailCols =
    "SELECT id, recipient, subject, body, created_at, attempts, sent_at, last_error, link FROM "
    "outbox ";

// Header values come from our own texts and validated addresses, but a line break must
// never reach a header all the same.
std::string headerSafe(std::string s) {
    for (char& ch : s)
        if (ch == '\r' || ch == '\n') ch = ' ';
    return s;
}

struct Upload {
    std::string data;
    std::size_t pos = 0;
};

// Curl calls this repeatedly until it returns 0, which marks the end of the message. With 10 bytes
// left and room for 16 it hands over 10, then 0.
std::size_t readUpload(char* buf, std::size_t size, std::size_t n, void* user) {
    auto* u = static_cast<Upload*>(user);
    const std::size_t len = std::min(size * n, u->data.size() - u->pos);
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): bytes for curl, not a string
    std::memcpy(buf, u->data.data() + u->pos, len);
    u->pos += len;
    return len;
}

}  // namespace

std::string Mail::text() const {
    std::string out = body;
    const std::string mark = kLinkMark;
    const std::string with = link.empty() ? "(the link was dropped once the mail was sent)" : link;
    // The search resumes behind the inserted text, so a link that itself held the mark could not
    // loop forever.
    for (std::size_t p = 0; (p = out.find(mark, p)) != std::string::npos; p += with.size())
        out.replace(p, mark.size(), with);
    return out;
}

// Setting next_attempt_at to now makes the mail due in the worker's next round. This does not wake
// the worker; poke() does that.
void enqueueMail(Connection& c, const std::string& to, const std::string& subject,
                 const std::string& body, std::int64_t now, const std::string& link) {
    c.query(
        "INSERT INTO outbox (recipient, subject, body, created_at, next_attempt_at, link) VALUES "
        "(?, ?, ?, ?, ?, ?)",
        {to, subject, body, now, now, link});
}

std::vector<Mail> listMail(Connection& c, int limit) {
    std::vector<Mail> out;
    for (const Row& r :
         c.query(std::string(kMailCols) + "ORDER BY id DESC LIMIT ?", {std::int64_t{limit}}))
        out.push_back(mailFromRow(r));
    return out;
}

std::optional<Mail> findMail(Connection& c, std::int64_t id) {
    auto rows = c.query(std::string(kMailCols) + "WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return mailFromRow(rows[0]);
}

// Date and Message-ID come from the row's id and creation time, so a retry carries the same ones
// as the first try.
std::string formatMessage(const std::string& from, const Mail& m) {
    char date[64];
    const std::time_t t = m.createdAt;
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    std::string out =
        "Date: " + std::string(date) + "\r\nFrom: " + headerSafe(from) +
        "\r\nTo: " + headerSafe(m.recipient) + "\r\nSubject: " + headerSafe(m.subject) +
        "\r\nMessage-ID: <" + std::to_string(m.id) + "." + std::to_string(m.createdAt) +
        "@zorvik-server>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    const std::string body = m.text();
    std::size_t start = 0;
    // The <= lets an empty body, or the end of a body after its last newline, yield one empty
    // line: "a\n" becomes "a", then an empty line.
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Dot-stuffing, so that a line of its own "." never ends the message early.
        if (!line.empty() && line[0] == '.') out.push_back('.');
        out += line;
        out += "\r\n";
        start = end + 1;
    }
    return out;
}

std::string sendSmtp(const std::string& relayUrl, const std::string& from, const Mail& m) {
    CURL* curl = curl_easy_init();
    if (!curl) return "curl init failed";
    Upload up{formatMessage(from, m)};
    // Curl keeps a pointer to this list and to the upload state, so both must live until the
    // transfer is over; the list is freed after it.
    curl_slist* rcpt = curl_slist_append(nullptr, ("<" + m.recipient + ">").c_str());
    const std::string mailFrom = "<" + from + ">";
    curl_easy_setopt(curl, CURLOPT_URL, relayUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    std::string err = rc == CURLE_OK ? "" : curl_easy_strerror(rc);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return err;
}

MailWorker::MailWorker(Database& db, std::string relayUrl, std::string from)
    : db_(db), relay_(std::move(relayUrl)), from_(std::move(from)) {
    // Started in the body, when the members that loop() uses are already initialised.
    thread_ = std::thread([this] { loop(); });
}

// The join waits for a round in progress, including the mails it has still to send, so shutdown
// can take a while.
MailWorker::~MailWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MailWorker::poke() {
    {
        std::lock_guard lock(mutex_);
        // The flag stays set if the worker is busy, so its next wait returns at once. Several
        // pokes in that time merge into one round.
        poked_ = true;
    }
    wake_.notify_all();
}

void MailWorker::loop() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The one-second timeout finds retries that have come due and mails queued by other
            // processes, for which nobody pokes.
            wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_ || poked_; });
            if (stop_) return;
            // Cleared before the query, so a poke arriving during the round leads to another one.
            poked_ = false;
        }
        // A database error ends the whole round. Mails claimed but not yet tried come due again
        // when their claim runs out.
        try {
            const std::int64_t now = unixNow();
            std::vector<Mail> due;
            {
                // The lease ends with this block, so no connection is held during the slow SMTP
                // transfers.
                auto c = db_.lease();
                for (const Row& r :
                     c->query(std::string(kMailCols) +
                                  "WHERE sent_at IS NULL AND attempts < ? AND next_attempt_at <= ? "
                                  "ORDER BY id LIMIT 20",
                              {std::int64_t{kMaxMailAttempts}, now})) {
                    Mail m = mailFromRow(r);
                    // Claim it for a while, so that another server does not send it too.
                    auto claimed = c->query(
                        "UPDATE outbox SET next_attempt_at = ? WHERE id = ? AND next_attempt_at <= "
                        "? RETURNING id",
                        {now + 120, m.id, now});
                    // The update repeats the due check: if another server moved next_attempt_at
                    // first, no row comes back and the mail is left to it.
                    if (!claimed.empty()) due.push_back(std::move(m));
                }
            }
            for (const Mail& m : due) {
                const std::string err = sendSmtp(relay_, from_, m);
                auto c = db_.lease();
                if (err.empty()) {
                    c->query(
                        "UPDATE outbox SET sent_at = ?, attempts = attempts + 1, last_error = '', "
                        "link = '' WHERE id = ?",
                        {unixNow(), m.id});
                } else {
                    // Back off: 30 s, 1 min, 2 min, … up to the attempt limit.
                    const std::int64_t wait = 30LL << std::min(m.attempts, 10);
                    c->query(
                        "UPDATE outbox SET attempts = attempts + 1, last_error = ?, "
                        "next_attempt_at = ? "
                        "WHERE id = ?",
                        {err, unixNow() + wait, m.id});
                }
            }
        } catch (const DatabaseError&) {
            // The next round tries again.
        }
    }
}

}  // namespace zorvik::server
