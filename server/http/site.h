#pragma once
// The HTTP side of the server: routes, pages, the report endpoint, logging and metrics.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "config/config.h"
#include "http/html.h"
#include "services/services.h"

namespace zorvik::server {

class Site {
public:
    Site(const Config& config, Services& services);
    ~Site();
    // Binds, writes the port file, serves until stop(). Returns false when it cannot bind.
    bool run();
    void stop();

private:
    struct Ctx {
        std::optional<Member> member;
        std::string session;  // the session cookie's token
        std::string csrf;     // this browser's CSRF token
        bool newCsrf = false;
        std::string peer;
    };

    void routes();
    Ctx context(const httplib::Request& req, httplib::Response& res);
    bool csrfOk(const httplib::Request& req, const Ctx& ctx) const;
    std::string peerOf(const httplib::Request& req) const;
    std::string cookie(const httplib::Request& req, const std::string& name) const;
    void setCookie(httplib::Response& res, const std::string& name, const std::string& value,
                   long maxAge) const;
    void sendPage(httplib::Response& res, const Ctx& ctx, const std::string& title,
                  const html::Html& body, int status = 200);
    void startSession(httplib::Response& res, const std::string& token);
    // The answers every flow may give that are not its own: busy, too many, form expired.
    void sendAnswer(httplib::Response& res, const Ctx& ctx, const AccountResult& r);
    void formExpired(httplib::Response& res, const Ctx& ctx, const char* again);
    html::Html csrfField(const Ctx& ctx) const;
    html::Html listsHtml(Ctx& ctx);
    html::Html loginForm(const Ctx& ctx, const std::string& next, const std::string& error = "");
    void tooMany(httplib::Response& res, const Ctx& ctx);

    // Pages.
    void home(const httplib::Request&, httplib::Response&);
    void memberPage(const httplib::Request&, httplib::Response&);
    void redirectPage(const httplib::Request&, httplib::Response&);
    void signupForm(const httplib::Request&, httplib::Response&);
    void signupPost(const httplib::Request&, httplib::Response&);
    void confirm(const httplib::Request&, httplib::Response&);
    void loginPost(const httplib::Request&, httplib::Response&);
    void logoutPost(const httplib::Request&, httplib::Response&);
    void getpassForm(const httplib::Request&, httplib::Response&);
    void getpassPost(const httplib::Request&, httplib::Response&);
    void resetForm(const httplib::Request&, httplib::Response&);
    void resetPost(const httplib::Request&, httplib::Response&);
    void deletePost(const httplib::Request&, httplib::Response&);
    void sendGameForm(const httplib::Request&, httplib::Response&);
    void sendGamePost(const httplib::Request&, httplib::Response&);
    void versionPage(const httplib::Request&, httplib::Response&);
    void dllPage(const httplib::Request&, httplib::Response&);
    void infoPage(const httplib::Request&, httplib::Response&, const std::string& title,
                  const std::string& text);
    void reportPost(const httplib::Request&, httplib::Response&, const std::string& body,
                    bool tooLarge);
    void metricsPage(const httplib::Request&, httplib::Response&);

    void count(const std::string& route, int status);
    void countOutcome(const std::string& outcome);

    const Config& config_;
    Services& services_;
    httplib::Server http_;
    bool secureCookies_ = false;

    // The lists change only with reports: one rendering serves every page for a second
    // (other servers' reports show within that second), and this server's own reports
    // and deletions drop it at once.
    std::mutex listsMutex_;
    std::optional<html::Html> lists_;
    std::chrono::steady_clock::time_point listsAt_;
    std::uint64_t listsGeneration_ = 0;  // raised by every change to the lists
    std::uint64_t listsBuiltFor_ = 0;    // the generation lists_ shows
    bool listsRebuilding_ = false;
    void dropLists();

    std::mutex metricsMutex_;
    std::map<std::string, std::uint64_t> requests_;  // "route\tstatus"
    std::map<std::string, std::uint64_t> outcomes_;
};

}  // namespace zorvik::server
