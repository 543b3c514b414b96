#pragma once
// Mail goes into the outbox table first; a worker delivers it over SMTP when a relay is
// configured, with retries. Without a relay the mails wait there (admin: outbox show).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "storage/database.h"

namespace zorvik::server {

// A mail's body may hold "{link}" where its link goes: the link (which carries a token) is
// kept apart and dropped once the mail is sent.
inline constexpr const char* kLinkMark = "{link}";

struct Mail {
    std::int64_t id = 0;
    std::string recipient, subject, body;
    std::int64_t createdAt = 0;
    int attempts = 0;
    bool sent = false;
    std::string lastError;
    std::string link;  // empty once sent
    // The body as it is sent: the link in its place, or a note when it was dropped.
    std::string text() const;
};

void enqueueMail(Connection& c, const std::string& to, const std::string& subject,
                 const std::string& body, std::int64_t now, const std::string& link = "");
std::vector<Mail> listMail(Connection& c, int limit);
std::optional<Mail> findMail(Connection& c, std::int64_t id);

// One message in wire form (headers and body, CRLF lines, dot-safe).
std::string formatMessage(const std::string& from, const Mail& m);

// Sends one mail; empty on success, else the error text.
std::string sendSmtp(const std::string& relayUrl, const std::string& from, const Mail& m);

class MailWorker {
public:
    MailWorker(Database& db, std::string relayUrl, std::string from);
    ~MailWorker();
    void poke();  // a mail was queued: look now

private:
    void loop();
    Database& db_;
    std::string relay_, from_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false, poked_ = false;
    std::thread thread_;
};

inline constexpr int kMaxMailAttempts = 8;

}  // namespace zorvik::server
