/*
 * Turns requests into answers by looking up "METHOD path" in a route table that the constructor
 * fills, and wraps pages in a shared frame. A request may be answered in serveNow() without
 * blocking; when that returns false, serve() finds the route again and may use the database.
 * busy() gives the overload answer, and finish() adds default headers, counts the request and logs
 * it. The rendered score lists are shared under a lock and tied to a generation number, with a
 * finished start page kept per thread on top. Request counts and log lines are likewise gathered
 * so that threads seldom wait for each other.
 */
#include "http/site.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "http/account_pages.h"
#include "http/api_endpoint.h"
#include "http/game_pages.h"
#include "http/info_pages.h"
#include "http/json.h"
#include "http/report_endpoint.h"
#include "http/static_files.h"
#include "report/protocol.h"
#include "report/reply.h"

namespace zorvik::server {

using html::Html;
using html::render;

namespace {

constexpr const char* kSessionCookie = "zs";
constexpr const char* kCsrfCookie = "zc";
constexpr const char* kDescription =
    "High scores of Zorvik, a small arcade game: you are the bartender of a club. Register "
    "your best score from the game, see the week's best and download the game.";

net::Limits limitsOf(const Config& c) {
    net::Limits l;
    l.ioThreads = c.ioThreads;
    l.workers = c.httpThreads;
    l.queue = c.httpQueue;
    l.headSeconds = c.readTimeoutSeconds;
    l.bodySeconds = c.readTimeoutSeconds;
    l.keepAliveSeconds = c.keepAliveSeconds;
    // A short read timeout must not cut off slow downloads: 10 configured seconds still give 30
    // for writing, while 60 give 60.
    l.writeSeconds = std::max(30, c.readTimeoutSeconds);
    l.maxHeaderBytes = c.maxHeaderBytes;
    l.maxHeaderFields = c.maxHeaderFields;
    l.maxBodyBytes = c.maxBodyBytes;
    l.pathBodyBytes = {{std::string(report::kRecordingPath), c.maxRecordingBytes}};
    l.maxConnections = c.maxConnections;
    l.connectionsPerAddress = c.connectionsPerAddress;
    // A proxy's address carries the connections of many clients, so the per-address limit does not
    // apply to it.
    l.unlimitedAddresses = c.trustedProxies;
    l.stopSeconds = c.stopSeconds;
    return l;
}

}  // namespace

// The area files must add their routes before the two loops below: a route added later would be
// served, but counted and logged as "other". The table must also stay unchanged while serving,
// since find() hands out pointers into it without a lock.
Site::Site(const Config& config, Services& services) : config_(config), services_(services) {
    // A browser does not return a Secure cookie over plain http, so the flag follows the public
    // address; otherwise logins would not stick on an http site.
    secureCookies_ = config.publicUrl.starts_with("https://");
    http_ = std::make_unique<net::Server>(limitsOf(config), *this);
    addReportEndpoint(*this);
    addStaticFiles(*this);
    addInfoPages(*this);
    addAccountPages(*this);
    addGamePages(*this);
    addApiEndpoint(*this);
    for (const auto& [key, r] : routes_) knownPaths_.insert(key.substr(key.find(' ') + 1));
    for (const auto& [key, r] : below_) prefixes_.push_back(key.substr(key.find(' ') + 1));
}

Site::~Site() = default;

bool Site::run() {
    // The last colon splits host from port, because an IPv6 host has colons of its own:
    // "[::1]:8080" gives "[::1]" and 8080, and the brackets are then cut to leave "::1".
    const std::size_t colon = config_.listen.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "zorvik-server: listen address needs host:port, got %s\n",
                     config_.listen.c_str());
        return false;
    }
    std::string host = config_.listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    std::string error;
    const int port = http_->listen(host, std::atoi(config_.listen.c_str() + colon + 1), error);
    if (port <= 0) {
        std::fprintf(stderr, "zorvik-server: cannot listen on %s: %s\n", config_.listen.c_str(),
                     error.c_str());
        return false;
    }
    if (!config_.portFile.empty()) {
        // Written beside the target and renamed, so that a program waiting for the port file
        // cannot read it half written. The temporary stream closes at the end of its statement,
        // before the rename.
        const std::string tmp = config_.portFile + ".tmp";
        std::ofstream(tmp) << port << "\n";
        std::rename(tmp.c_str(), config_.portFile.c_str());
    }
    std::fprintf(stderr, "{\"event\":\"listening\",\"address\":%s,\"port\":%d}\n",
                 jsonString(host).c_str(), port);
    // Only now is an ephemeral port known: the links in mails point at it.
    services_.listeningOn(port);
    http_->run();
    std::fprintf(stderr, "{\"event\":\"stopped\"}\n");
    return true;
}

void Site::stop() { http_->stop(); }

// Replaces the whole entry, including its fast path and hashing mark, so hashingForm() and
// fastPath() must be called after this for the same path.
void Site::route(const std::string& method, const std::string& path, Runs runs, Handler h) {
    routes_[method + " " + path] = Route{runs, std::move(h), {}, false};
}

// find() tries prefixes in the order they were added and takes the first match, so a longer prefix
// must be added before a shorter one that covers it.
void Site::routeBelow(const std::string& method, const std::string& prefix, Handler h, Runs runs) {
    below_.emplace_back(method + " " + prefix, Route{runs, std::move(h), {}, false});
}

// The POST route must exist already: at() throws std::out_of_range for a path not yet added, which
// stops the start.
void Site::hashingForm(const std::string& path) { routes_.at("POST " + path).hashes = true; }

void Site::fastPath(const std::string& path, std::function<bool(const Request&, Response&)> fast) {
    routes_["GET " + path].fast = std::move(fast);
}

// An exact path wins over a prefix. "GET /play/" plus a file name misses the map and falls through
// to the prefix entry. Null means that no route fits.
const Site::Route* Site::find(const Request& req, bool& wrongMethod) const {
    wrongMethod = false;
    const std::string key = req.method + " " + req.path;
    if (auto it = routes_.find(key); it != routes_.end()) return &it->second;
    for (const auto& [k, r] : below_)
        if (key.starts_with(k)) return &r;
    return nullptr;
}

// Turns what a handler throws into an answer, so that no std::exception leaves here. Catch clauses
// are tried in order, so the one for ServiceBusy must stay ahead of the general one to give "busy"
// instead of a 500.
void Site::call(const Route& route, const Request& req, Response& res) {
    try {
        route.handler(req, res);
    } catch (const ServiceBusy& e) {
        // No database connection came free in time, or the database is down for now: busy,
        // as when every worker is taken. An outage's own words go to the log.
        if (dynamic_cast<const ServiceUnreachable*>(&e)) logEvent("error", e.what());
        // Drops whatever the handler had set before it threw, such as cookies or a file, so that
        // none of it goes out with the busy answer.
        res = Response{};
        busy(req, res);
    } catch (const std::exception& e) {
        // The exception's words go to the log alone; the client gets a fixed text.
        logEvent("error", e.what());
        res = Response{};
        res.status = 500;
        res.content("Internal error\n", "text/plain; charset=utf-8");
    }
}

// Runs on an I/O thread and so must not wait for the database. True means that res is complete;
// false passes the request to serve() on a worker.
bool Site::serveNow(const Request& req, Response& res) {
    bool wrongMethod = false;
    const Route* r = find(req, wrongMethod);
    if (!r) {
        // The styled page needs the member only when a session cookie is there.
        if (hasSessionCookie(req)) return false;
        notFound(req, res);
        return true;
    }
    // Checked ahead of the normal dispatch, while the request has cost nothing yet. The page
    // context is filled by hand because context() could look up the session in the database.
    if (r->hashes && !services_.accounts.hashAllowed(peerOf(req))) {
        // This address has had its hashes for now: refused here, without taking a worker.
        PageContext ctx;
        ctx.csrf = cookie(req, kCsrfCookie);
        tooMany(res, ctx);
        return true;
    }
    if (r->runs == Runs::Now) {
        call(*r, req, res);
        return true;
    }
    // A fast path that returns false, or throws, sends the request on to the normal handler. After
    // a throw the response is emptied first, so that the handler starts afresh.
    if (r->fast) {
        try {
            return r->fast(req, res);
        } catch (const std::exception&) {
            res = Response{};
            return false;
        }
    }
    return false;
}

void Site::serve(const Request& req, Response& res) {
    bool wrongMethod = false;
    const Route* r = find(req, wrongMethod);
    if (!r) {
        try {
            // serveNow() passes on an unknown path when a session cookie came with it, so this may
            // read the member from the database. If that fails for a reason other than being busy,
            // the visitor still gets a 404, just without the page frame.
            notFound(req, res);
        } catch (const ServiceBusy&) {
            res = Response{};
            busy(req, res);
        } catch (const std::exception&) {
            res.status = 404;
            res.content("Not found\n", "text/plain; charset=utf-8");
        }
        return;
    }
    call(*r, req, res);
}

// Also reached from call() and serve() when a service reports itself busy, so it must not touch
// the database. The form of the answer follows the path: report protocol, API, plain text for
// /healthz, or a page.
void Site::busy(const Request& req, Response& res) {
    res.set("Retry-After", "5");
    if (req.path == report::kReportPath) {
        countOutcome("busy");
        res.content(report::formatReply(report::status::kUnavailable, config_.version,
                                        "Server busy; try again in a minute", ""),
                    "text/plain; charset=us-ascii");
        return;
    }
    if (isApiPath(req.path)) return apiBusy(res);
    if (req.path == "/healthz") {
        res.status = 503;
        res.content("http_workers: every worker busy and the queue full\n",
                    "text/plain; charset=utf-8");
        return;
    }
    // No session lookup: that would need the database the workers are busy with.
    PageContext ctx;
    ctx.csrf = cookie(req, kCsrfCookie);
    busyPage(res, ctx);
}

namespace {

// The routes the metrics and the log name; anything else is "other", so that scanners
// cannot grow the table.
std::string routeName(const std::string& method, const std::string& path,
                      const std::set<std::string>& known,
                      const std::vector<std::string>& prefixes) {
    // Keeps the set of names bounded: files below "/downloads/" all count as "/downloads/", and an
    // unknown path becomes "other". The method is not part of the name, so GET and POST on one
    // path share a counter.
    if (method.empty()) return "other";
    for (const auto& p : prefixes)
        if (path.starts_with(p)) return p;
    if (known.count(path)) return path;
    return "other";
}

}  // namespace

void Site::finish(const Request& req, Response& res, double milliseconds) {
    // A handler's own policy stands, which the game's files rely on: this default has no
    // script-src, and 'none' would stop their scripts.
    if (!res.has("Content-Security-Policy"))
        res.set("Content-Security-Policy",
                "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
                "frame-ancestors 'none'; base-uri 'none'");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    res.set("X-Frame-Options", "DENY");
    // Pages can show a member's name and form token, so nothing is stored by caches unless the
    // handler chose otherwise.
    if (!res.has("Cache-Control")) res.set("Cache-Control", "no-store");

    const std::string route = routeName(req.method, req.path, knownPaths_, prefixes_);
    {
        // Counted before the access log is considered, so the metrics work with the log switched
        // off. The tab separates route from status, and metricsText() splits at it.
        Counts& c = threadCounts();
        std::lock_guard lock(c.mutex);
        ++c.requests[route + "\t" + std::to_string(res.status)];
    }
    if (!config_.accessLog) return;
    std::size_t bytes = res.body.size();
    if (!res.file.empty()) {
        std::error_code ec;
        // The error_code form does not throw when the file has vanished since the handler named
        // it; the body size is logged then.
        const auto n = std::filesystem::file_size(res.file, ec);
        if (!ec) bytes = static_cast<std::size_t>(n);
    }
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.2f", milliseconds);
    char ts[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The _r form fills a local struct; plain gmtime shares one buffer between threads.
    gmtime_r(&now, &tm);
    std::strftime(ts, sizeof ts, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The route only, never a query: queries can carry tickets, passwords and addresses.
    const std::string line =
        std::string("{\"ts\":\"") + ts + "\",\"peer\":" + jsonString(peerOf(req)) +
        ",\"method\":" + jsonString(req.head ? "HEAD" : req.method.substr(0, 16)) +
        ",\"path\":" + jsonString(route == "other" ? std::string("(other)") : route) +
        ",\"status\":" + std::to_string(res.status) + ",\"ms\":" + ms +
        ",\"bytes\":" + std::to_string(bytes) + "}\n";
    writeLog(line);
}

void Site::writeLog(const std::string& line) {
    {
        std::lock_guard lock(pendingMutex_);
        pending_ += line;
    }
    // Whoever holds the writer's lock writes what is pending: alone a line goes out at once,
    // under load lines go out in batches instead of queueing on one write each.
    for (;;) {
        std::unique_lock writer(writeMutex_, std::try_to_lock);
        if (!writer.owns_lock()) return;  // the holder looks again after it lets go
        for (;;) {
            std::string batch;
            {
                std::lock_guard lock(pendingMutex_);
                // Taking the text by swap keeps pendingMutex_ free during the slow write, so other
                // threads can go on adding lines.
                batch.swap(pending_);
            }
            if (batch.empty()) break;
            std::fwrite(batch.data(), 1, batch.size(), stderr);
        }
        writer.unlock();
        // Closes a gap: a thread may add its line after the last empty swap but before the unlock,
        // fail to get the writer's lock and leave. Without this second look that line would wait
        // until the next one is logged.
        std::lock_guard lock(pendingMutex_);
        if (pending_.empty()) return;
    }
}

void Site::logEvent(const std::string& event, const std::string& what) {
    const std::string line =
        "{\"event\":" + jsonString(event) + ",\"what\":" + jsonString(what) + "}\n";
    writeLog(line);
}

// Registers a counter block for a thread on its first request and returns the same one afterwards
// without countsMutex_. Site owns the blocks through unique_ptr, so the pointers hold when the
// vector grows, and the counts of a finished thread stay in the totals.
Site::Counts& Site::threadCounts() {
    thread_local const Site* owner = nullptr;
    thread_local Counts* mine = nullptr;
    if (owner != this) {
        std::lock_guard lock(countsMutex_);
        counts_.push_back(std::make_unique<Counts>());
        mine = counts_.back().get();
        owner = this;
    }
    return *mine;
}

// The outcome becomes a label value in metricsText() as it stands, so it must hold no quote,
// backslash or line break.
void Site::countOutcome(const std::string& outcome) {
    std::lock_guard lock(metricsMutex_);
    ++outcomes_[outcome];
}

std::string Site::metricsText() {
    std::string out;
    out += "# HELP zorvik_http_requests_total HTTP requests by route and status.\n";
    out += "# TYPE zorvik_http_requests_total counter\n";
    // Sums the blocks of the threads into a local map, so that the text is built after
    // countsMutex_ is released. Each block is locked just while it is read, which holds up its own
    // thread briefly.
    std::map<std::string, std::uint64_t> requests;
    {
        std::lock_guard lock(countsMutex_);
        for (const auto& c : counts_) {
            std::lock_guard one(c->mutex);
            for (const auto& [k, v] : c->requests) requests[k] += v;
        }
    }
    {
        std::lock_guard lock(metricsMutex_);
        for (const auto& [k, v] : requests) {
            // "/play/", a tab and "200" become route="/play/",status="200".
            const std::size_t tab = k.find('\t');
            out += "zorvik_http_requests_total{route=\"" + k.substr(0, tab) + "\",status=\"" +
                   k.substr(tab + 1) + "\"} " + std::to_string(v) + "\n";
        }
        out +=
            "# HELP zorvik_reports_total Score reports by outcome.\n# TYPE zorvik_reports_total "
            "counter\n";
        for (const auto& [k, v] : outcomes_)
            out += "zorvik_reports_total{outcome=\"" + k + "\"} " + std::to_string(v) + "\n";
    }
    out +=
        "# HELP zorvik_http_connections Open HTTP connections.\n# TYPE zorvik_http_connections "
        "gauge\n";
    out += "zorvik_http_connections " + std::to_string(http_->connections()) + "\n";
    out +=
        "# HELP zorvik_http_workers_busy Requests on or waiting for a worker.\n# TYPE "
        "zorvik_http_workers_busy gauge\n";
    out += "zorvik_http_workers_busy " + std::to_string(http_->workersBusy()) + "\n";
    const ServiceMetrics m = services_.metrics();
    for (const Metric& f : m.all) {
        char value[32];
        // Seventeen digits keep a double exact; the default six would print 12345678 as
        // 1.23457e+07 and hide small increases of a counter.
        std::snprintf(value, sizeof value, "%.17g", f.value);
        out += "# HELP " + f.name + " " + f.help + "\n# TYPE " + f.name + " " + f.type + "\n" +
               f.name + " " + value + "\n";
    }
    out += "# HELP zorvik_db_statement_seconds Time spent in database statements.\n";
    out += "# TYPE zorvik_db_statement_seconds summary\n";
    out += "zorvik_db_statement_seconds_sum " + std::to_string(m.dbStatementSeconds) + "\n";
    out += "zorvik_db_statement_seconds_count " + std::to_string(m.dbStatements) + "\n";
    return out;
}

// Gives the address used for the hash limit and the log. The header counts only when the
// connection comes from a listed proxy, because a client can write what it likes into it.
std::string Site::peerOf(const Request& req) const {
    // Behind a trusted proxy the client is the last address it added.
    for (const auto& p : config_.trustedProxies) {
        if (p == req.remoteAddr && req.hasHeader("X-Forwarded-For")) {
            const std::string xff = req.header("X-Forwarded-For");
            // Entries further left may come from the client itself: from "a, b" the result is "b".
            // An empty entry or one of 64 characters and more is ignored, and the connection's
            // address stands.
            const std::size_t comma = xff.rfind(',');
            std::string last = comma == std::string::npos ? xff : xff.substr(comma + 1);
            while (!last.empty() && last.front() == ' ') last.erase(0, 1);
            if (!last.empty() && last.size() < 64) return last;
        }
    }
    return req.remoteAddr;
}

// Returns the first cookie of that name, or "" both when it is missing and when it is empty. With
// "zs=abc; zc=def" and the name "zc", the first part does not match, the space before the second
// is dropped, and "def" is returned.
std::string Site::cookie(const Request& req, const std::string& name) {
    const std::string all = req.header("Cookie");
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        std::string part = all.substr(pos, end - pos);
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        // The length test keeps the index below in range, and the '=' test stops "zs" from
        // matching a cookie called "zsx".
        if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 &&
            part[name.size()] == '=')
            return part.substr(name.size() + 1);
        pos = end + 1;
    }
    return "";
}

bool Site::hasSessionCookie(const Request& req) const {
    return !cookie(req, kSessionCookie).empty();
}

// The value goes into the header unescaped, so it must hold no semicolon or line break. HttpOnly
// hides it from scripts, and Lax keeps it off form posts from other sites.
void Site::setCookie(Response& res, const std::string& name, const std::string& value,
                     long maxAge) const {
    std::string c =
        name + "=" + value + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(maxAge);
    if (secureCookies_) c += "; Secure";
    res.add("Set-Cookie", c);
}

void Site::startSession(Response& res, const std::string& token) const {
    setCookie(res, kSessionCookie, token, kSessionSeconds);
}

// Max-Age=0 tells the browser to delete the cookie. The session on the server is not touched here.
void Site::endSession(Response& res) const { setCookie(res, kSessionCookie, "", 0); }

// May set a cookie on res, so call it before res is sent. With a session cookie it asks the
// account service for the member, which can throw ServiceBusy; without one it makes no such call.
PageContext Site::context(const Request& req, Response& res) {
    PageContext ctx;
    ctx.peer = peerOf(req);
    ctx.csrf = cookie(req, kCsrfCookie);
    // A missing token, or one of another length, is replaced. newCsrf then marks that the browser
    // has not yet sent this token back, so csrfOk() refuses the present request.
    if (ctx.csrf.size() != 43) {
        ctx.csrf = AccountService::newFormToken();
        ctx.newCsrf = true;
        setCookie(res, kCsrfCookie, ctx.csrf, kSessionSeconds);
    }
    ctx.session = cookie(req, kSessionCookie);
    if (!ctx.session.empty()) ctx.member = services_.accounts.sessionMember(ctx.session);
    return ctx;
}

// Check csrfOk() before this, since ctx holds the new token afterwards. Forms opened earlier, in
// another tab for example, still carry the old token and will be refused.
void Site::rotateCsrf(Response& res, PageContext& ctx) const {
    ctx.csrf = AccountService::newFormToken();
    ctx.newCsrf = false;
    setCookie(res, kCsrfCookie, ctx.csrf, kSessionSeconds);
}

// Compares the form's field with the browser's cookie. Another site can make the browser post a
// form, but cannot read the cookie to fill in the field.
bool Site::csrfOk(const Request& req, const PageContext& ctx) const {
    return !ctx.newCsrf && AccountService::sameFormToken(req.param("csrf"), ctx.csrf);
}

Html Site::csrfField(const PageContext& ctx) const {
    return render("<input type=\"hidden\" name=\"csrf\" value=\"{t}\">", {{"t", ctx.csrf}});
}

// Sets status and body but leaves other headers alone, so cookies set earlier survive. With a
// member in ctx the header holds a logout form, which needs ctx.csrf to be filled.
void Site::sendPage(Response& res, const PageContext& ctx, const std::string& title,
                    const Html& body, int status, const std::string& description) {
    Html account =
        ctx.member
            ? render(
                  "<span class=\"who\">{name}</span><form method=\"post\" action=\"/logout\" "
                  "class=\"inline\">{csrf}<button class=\"link\">Log out</button></form>",
                  {{"name", ctx.member->displayName}, {"csrf", csrfField(ctx)}})
            : html::raw("<a href=\"/user/default.asp\">Log in</a> <a href=\"/signup\">Sign up</a>");
    Html page = render(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta name=\"description\" content=\"{description}\">"
        "<title>{title} · Zorvik</title><link rel=\"stylesheet\" href=\"/style.css\"><link "
        "rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\"></head>"
        "<body><header><a class=\"brand\" href=\"/\">Zorvik</a><nav>{account}</nav></header>"
        "<main><h1>{title}</h1>{body}</main>"
        "<footer>Zorvik high scores · <a href=\"/about\">About</a> · <a "
        "href=\"/download\">Download</a>"
        "</footer></body></html>\n",
        {{"title", title},
         {"description", description.empty() ? std::string(kDescription) : description},
         {"account", account},
         {"body", body}});
    res.status = status;
    res.content(std::move(page.text), "text/html; charset=utf-8");
}

void Site::tooMany(Response& res, const PageContext& ctx) {
    sendPage(
        res, ctx, "Slow down",
        html::raw(
            "<p class=\"notice error\">Too many attempts. Please wait a while and try again.</p>"),
        429);
}

void Site::busyPage(Response& res, const PageContext& ctx) {
    sendPage(res, ctx, "Busy",
             html::raw("<p class=\"notice error\">The server is busy; try again soon.</p>"), 503);
}

// The text goes in as raw markup, so it must be a fixed piece of HTML and not hold input from a
// visitor.
void Site::formExpired(Response& res, const PageContext& ctx, const char* again) {
    sendPage(res, ctx, "Form expired", html::raw(again), 403);
}

void Site::sendAnswer(Response& res, const PageContext& ctx, const AccountResult& r) {
    switch (r.answer) {
        case AccountAnswer::Busy: return busyPage(res, ctx);
        case AccountAnswer::TooMany: return tooMany(res, ctx);
        case AccountAnswer::LinkNotValid:
            return sendPage(res, ctx, "Link not valid",
                            html::raw("<p class=\"notice error\">This link was used already or "
                                      "has expired.</p>"),
                            400);
        // What is not named above ends as a 400 with its message, a success included, so a caller
        // must deal with its own good answers first.
        default:
            return sendPage(res, ctx, "Error",
                            render("<p class=\"notice error\">{e}</p>", {{"e", r.message}}), 400);
    }
}

void Site::notFound(const Request& req, Response& res) {
    PageContext ctx = context(req, res);
    sendPage(res, ctx, "Not found",
             html::raw("<p>There is no such page.</p><p><a href=\"/\">Home</a></p>"), 404);
}

// Leaves lists_ in place, so that the old copy can serve while one request rebuilds. Raising the
// number is enough to make that copy, and the page each thread keeps, count as outdated.
void Site::dropLists() {
    std::lock_guard lock(listsMutex_);
    ++listsGeneration_;
}

bool Site::strangerHome(std::string& page, const std::function<std::string(const Html&)>& build) {
    struct Kept {
        const Site* site = nullptr;
        std::uint64_t generation = 0;
        std::chrono::steady_clock::time_point at;
        std::string page;
    };
    thread_local Kept kept;
    const auto now = std::chrono::steady_clock::now();
    // The common case takes no lock: the thread's own page serves while the generation is
    // unchanged and its lists are under a second old.
    if (kept.site == this && kept.generation == listsGeneration_.load() &&
        now - kept.at < std::chrono::seconds(1)) {
        page = kept.page;
        return true;
    }
    Kept fresh{this, 0, {}, {}};
    std::optional<Html> lists;
    {
        std::lock_guard lock(listsMutex_);
        const bool current = lists_ && listsBuiltFor_ == listsGeneration_ &&
                             now - listsAt_ < std::chrono::seconds(1);
        // While one request rebuilds, the copy in hand serves.
        if (!current && !(lists_ && listsRebuilding_)) return false;
        lists = lists_;
        // The page inherits the generation and age of its lists, not the present ones. Lists built
        // for 7 while the number is 8 give a page marked 7, which the next request rejects; lists
        // 0.9 seconds old give a page good for 0.1 more.
        fresh.generation = listsBuiltFor_;
        fresh.at = listsAt_;
    }
    // Built from a copy outside the lock, so that rendering does not hold up other threads.
    fresh.page = build(*lists);
    kept = std::move(fresh);
    page = kept.page;
    return true;
}

Html Site::listsHtml() {
    std::uint64_t generation;
    {
        std::lock_guard lock(listsMutex_);
        const bool fresh = lists_ && listsBuiltFor_ == listsGeneration_ &&
                           std::chrono::steady_clock::now() - listsAt_ < std::chrono::seconds(1);
        // One request rebuilds; the others keep serving the copy they have meanwhile, so
        // that a report does not send every waiting request to the database at once.
        if (fresh || (lists_ && listsRebuilding_)) return *lists_;
        listsRebuilding_ = true;
        // Noted before the database is read. If a report raises 7 to 8 during the query, the
        // result is stored as 7 and the next request rebuilds; noting it afterwards could pass off
        // old lists as current.
        generation = listsGeneration_;
    }
    std::optional<Html> out;
    try {
        out = renderLists(services_.lists.top(20), playable());
    } catch (...) {
        // Without this reset a failed query would leave the flag up, and an existing copy would be
        // served from then on without another attempt.
        std::lock_guard lock(listsMutex_);
        listsRebuilding_ = false;
        throw;
    }
    std::lock_guard lock(listsMutex_);
    lists_ = *out;
    listsAt_ = std::chrono::steady_clock::now();
    listsBuiltFor_ = generation;
    listsRebuilding_ = false;
    return *out;
}

bool Site::playable() const {
    // Looked up at most every few seconds: the start page is served at a high rate.
    auto& checkedAt = playableCheckedAt_;
    auto& present = playable_;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    // The starting value of -100 makes the first call look even if the clock reads 0, as 0 -
    // (-100) is at least 2. Two threads may both look at once, which costs just a second check.
    if (now - checkedAt.load() >= 2) {
        std::error_code ec;
        // Stored before the time, so that a thread seeing the new time also sees the new answer. A
        // missing folder gives false instead of an exception.
        present = std::filesystem::is_regular_file(
            std::filesystem::path(config_.webDir) / "index.html", ec);
        checkedAt = now;
    }
    return present;
}

}  // namespace zorvik::server
