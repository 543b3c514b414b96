#pragma once
// The web side of the server: the routes, the page frame, cookies and form tokens, the
// security headers, the access log and the metrics. The pages themselves are in the area
// files (account_pages, game_pages, info_pages, static_files, report_endpoint); each adds
// its routes here. Handlers parse and render only: every flow is a call into the services.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/config.h"
#include "http/html.h"
#include "net/server.h"
#include "services/services.h"

namespace zorvik::server {

using net::Request;
using net::Response;

// What a page knows of the browser asking.
struct PageContext {
    std::optional<Member> member;
    std::string session;  // the session cookie's token
    std::string csrf;     // this browser's form token
    bool newCsrf = false;
    std::string peer;
};

class Site : public net::Service {
public:
    Site(const Config& config, Services& services);
    ~Site() override;
    // Binds, writes the port file, serves until stop(). False when it cannot listen.
    bool run();
    // Graceful: stops accepting, lets what is in flight finish (http.stop_timeout_seconds).
    void stop();

    using Handler = std::function<void(const Request&, Response&)>;
    // Now: never blocks (no database, no hash), runs on an I/O thread. OnWorker: may block.
    enum class Runs { Now, OnWorker };
    void route(const std::string& method, const std::string& path, Runs runs, Handler h);
    // Every path below `prefix` (which ends in '/').
    void routeBelow(const std::string& method, const std::string& prefix, Handler h,
                    Runs runs = Runs::Now);
    // A page function of an area file as a handler.
    using PageFn = void (*)(Site&, const Request&, Response&);
    Handler page(PageFn f) {
        return [this, f](const Request& q, Response& r) { f(*this, q, r); };
    }
    // A form whose POST hashes a password for a visitor not logged in: refused at once when
    // the address has used up its hashes (limits.hashes_per_minute).
    void hashingForm(const std::string& path);
    // A route that runs on the worker pool may answer at once when `fast` returns true.
    void fastPath(const std::string& path, std::function<bool(const Request&, Response&)> fast);

    // For the pages.
    const Config& config() const { return config_; }
    Services& services() { return services_; }
    PageContext context(const Request& req, Response& res);
    bool csrfOk(const Request& req, const PageContext& ctx) const;
    html::Html csrfField(const PageContext& ctx) const;
    // A new form token, for a browser that has just logged in.
    void rotateCsrf(Response& res, PageContext& ctx) const;
    static std::string cookie(const Request& req, const std::string& name);
    void setCookie(Response& res, const std::string& name, const std::string& value,
                   long maxAge) const;
    void startSession(Response& res, const std::string& token) const;
    void endSession(Response& res) const;
    bool hasSessionCookie(const Request& req) const;
    void sendPage(Response& res, const PageContext& ctx, const std::string& title,
                  const html::Html& body, int status = 200, const std::string& description = "");
    // The answers every flow may give that are not its own: busy, too many, link not valid.
    void sendAnswer(Response& res, const PageContext& ctx, const AccountResult& r);
    void formExpired(Response& res, const PageContext& ctx, const char* again);
    void tooMany(Response& res, const PageContext& ctx);
    void busyPage(Response& res, const PageContext& ctx);
    void notFound(const Request& req, Response& res);
    std::string peerOf(const Request& req) const;

    // Both high-score lists, rendered at most once a second.
    html::Html listsHtml();
    // The start page as a stranger sees it (no member, no form in it), from the lists in
    // hand, without the database; false when the lists must be read first. Kept per thread
    // with the lists it shows, so that most requests take no lock.
    bool strangerHome(std::string& page,
                      const std::function<std::string(const html::Html&)>& build);
    void dropLists();
    // Raised by every dropLists(): what was built from the lists before is out of date.
    std::uint64_t listsGeneration() const { return listsGeneration_.load(); }
    // Whether the browser build is installed (its folder holds index.html).
    bool playable() const;

    void countOutcome(const std::string& outcome);
    // One JSON line on the log: {"event":…,"what":…}.
    void logEvent(const std::string& event, const std::string& what);
    std::string metricsText();

    // net::Service
    bool serveNow(const Request& req, Response& res) override;
    void serve(const Request& req, Response& res) override;
    void busy(const Request& req, Response& res) override;
    void finish(const Request& req, Response& res, double milliseconds) override;

private:
    struct Route {
        Runs runs = Runs::OnWorker;
        Handler handler;
        std::function<bool(const Request&, Response&)> fast;
        bool hashes = false;  // see hashingForm
    };
    const Route* find(const Request& req, bool& wrongMethod) const;
    void call(const Route& route, const Request& req, Response& res);
    void routeFor(const Request& req, Response& res, bool onWorker);

    const Config& config_;
    Services& services_;
    bool secureCookies_ = false;
    std::map<std::string, Route> routes_;               // "METHOD path"
    std::vector<std::pair<std::string, Route>> below_;  // "METHOD prefix"
    std::set<std::string> knownPaths_;                  // the names metrics and the log use
    std::vector<std::string> prefixes_;
    mutable std::atomic<std::int64_t> playableCheckedAt_{-100};
    mutable std::atomic<bool> playable_{false};
    std::unique_ptr<net::Server> http_;

    // The lists change only with reports: one rendering serves every page for a second
    // (other servers' reports show within that second), and this server's own reports
    // and deletions drop it at once.
    std::mutex listsMutex_;
    std::optional<html::Html> lists_;
    std::chrono::steady_clock::time_point listsAt_;
    std::atomic<std::uint64_t> listsGeneration_{0};  // raised by every change to the lists
    std::uint64_t listsBuiltFor_ = 0;                // the generation lists_ shows
    bool listsRebuilding_ = false;

    // Requests by "route\tstatus", counted per thread (its own lock, uncontended but for
    // the scrape) so that the I/O threads do not queue on one lock.
    struct Counts {
        std::mutex mutex;
        std::map<std::string, std::uint64_t> requests;
    };
    Counts& threadCounts();
    std::mutex countsMutex_;
    std::vector<std::unique_ptr<Counts>> counts_;
    std::mutex metricsMutex_;
    std::map<std::string, std::uint64_t> outcomes_;
    // The log on stderr: lines wait in pending_ while another thread writes.
    void writeLog(const std::string& line);
    std::mutex pendingMutex_, writeMutex_;
    std::string pending_;
};

}  // namespace zorvik::server
