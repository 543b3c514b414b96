#include "http/site.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "http/style.h"
#include "report/protocol.h"
#include "report/reply.h"

namespace zorvik::server {
namespace {

thread_local std::chrono::steady_clock::time_point tRequestStart;

// The routes the metrics name; anything else is counted as "other" so that scanners cannot
// grow the table.
const char* const kRoutes[] = {"/",
                               "/r0005.asp",
                               "/user/default.asp",
                               "/redirect.asp",
                               "/signup",
                               "/confirm",
                               "/login",
                               "/logout",
                               "/getpass.asp",
                               "/reset",
                               "/account/delete",
                               "/sendgamefromgame.asp",
                               "/version.asp",
                               "/dll/",
                               "/about",
                               "/sponsor",
                               "/download",
                               "/healthz",
                               "/metrics",
                               "/style.css"};

std::string routeOf(const std::string& path) {
    for (const char* r : kRoutes)
        if (path == r) return r;
    return "other";
}

std::string jsonEscape(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

}  // namespace

Site::Site(const Config& config, Services& services) : config_(config), services_(services) {
    secureCookies_ = config.publicUrl.starts_with("https://");
    const std::size_t threads = static_cast<std::size_t>(config.httpThreads);
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_.set_read_timeout(config.readTimeoutSeconds, 0);
    http_.set_write_timeout(config.readTimeoutSeconds, 0);
    http_.set_keep_alive_timeout(5);
    // Each open connection holds a worker while it lives; a longer keep-alive saves the
    // reconnects of browsers and the game alike.
    http_.set_keep_alive_max_count(1000);
    http_.set_tcp_nodelay(true);
    // Bigger report bodies get the report's own "malformed" answer; this only bounds memory.
    http_.set_payload_max_length(256 * 1024);
    routes();
}

Site::~Site() = default;

bool Site::run() {
    const std::size_t colon = config_.listen.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "zorvik-server: listen address needs host:port, got %s\n",
                     config_.listen.c_str());
        return false;
    }
    std::string host = config_.listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    const int wanted = std::atoi(config_.listen.c_str() + colon + 1);
    int port = wanted;
    if (wanted == 0)
        port = http_.bind_to_any_port(host);
    else if (!http_.bind_to_port(host, wanted))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "zorvik-server: cannot listen on %s\n", config_.listen.c_str());
        return false;
    }
    if (!config_.portFile.empty()) {
        const std::string tmp = config_.portFile + ".tmp";
        std::ofstream(tmp) << port << "\n";
        std::rename(tmp.c_str(), config_.portFile.c_str());
    }
    std::fprintf(stderr, "{\"event\":\"listening\",\"address\":\"%s\",\"port\":%d}\n",
                 jsonEscape(host).c_str(), port);
    return http_.listen_after_bind();
}

void Site::stop() { http_.stop(); }

void Site::count(const std::string& route, int status) {
    std::lock_guard lock(metricsMutex_);
    ++requests_[route + "\t" + std::to_string(status)];
}

void Site::countOutcome(const std::string& outcome) {
    std::lock_guard lock(metricsMutex_);
    ++outcomes_[outcome];
}

std::string Site::peerOf(const httplib::Request& req) const {
    // Behind a trusted proxy the client is the last address it added.
    for (const auto& p : config_.trustedProxies) {
        if (p == req.remote_addr && req.has_header("X-Forwarded-For")) {
            std::string xff = req.get_header_value("X-Forwarded-For");
            const std::size_t comma = xff.rfind(',');
            std::string last = comma == std::string::npos ? xff : xff.substr(comma + 1);
            while (!last.empty() && last.front() == ' ') last.erase(0, 1);
            if (!last.empty() && last.size() < 64) return last;
        }
    }
    return req.remote_addr;
}

void Site::routes() {
    http_.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tRequestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
                       "frame-ancestors 'none'; base-uri 'none'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("X-Frame-Options", "DENY");
        if (!res.has_header("Cache-Control")) res.set_header("Cache-Control", "no-store");
    });
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                   std::exception_ptr ep) {
        std::string what = "error";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {}
        std::fprintf(stderr, "{\"event\":\"error\",\"what\":\"%s\"}\n", jsonEscape(what).c_str());
        res.status = 500;
        res.set_content("Internal error\n", "text/plain; charset=utf-8");
    });
    http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            res.set_content(res.status == 404 ? "Not found\n" : "Request refused\n",
                            "text/plain; charset=utf-8");
        }
    });
    http_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        const std::string route = routeOf(req.path);
        count(route, res.status);
        if (!config_.accessLog) return;
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - tRequestStart)
                              .count();
        char ts[32];
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::strftime(ts, sizeof ts, "%Y-%m-%dT%H:%M:%SZ", &tm);
        // The path only: queries can carry tickets, passwords and addresses.
        std::fprintf(
            stderr,
            "{\"ts\":\"%s\",\"peer\":\"%s\",\"method\":\"%s\",\"path\":\"%s\",\"status\":%d,"
            "\"ms\":%.2f,\"bytes\":%zu}\n",
            ts, jsonEscape(peerOf(req)).c_str(), jsonEscape(req.method).c_str(),
            jsonEscape(route == "other" ? std::string("(other)") : req.path).c_str(), res.status,
            ms, res.body.size());
    });

    using Req = const httplib::Request&;
    using Res = httplib::Response&;
    // Read through a content reader: the library's own form parsing refuses bodies over
    // 8 KB with a bare 413, where the game must get the report's "malformed" reply.
    http_.Post(std::string(report::kReportPath),
               [this](Req q, Res r, const httplib::ContentReader& reader) {
                   std::string body;
                   bool tooLarge = false;
                   reader([&](const char* data, std::size_t n) {
                       if (body.size() + n > report::kMaxBodyBytes)
                           tooLarge = true;
                       else
                           body.append(data, n);
                       return true;
                   });
                   reportPost(q, r, tooLarge ? std::string() : body, tooLarge);
               });
    http_.Get("/healthz", [this](Req, Res r) {
        const Health h = services_.health();
        if (!h.ok) r.status = 503;
        r.set_content(h.ok ? std::string("ok\n") : h.reason + "\n", "text/plain; charset=utf-8");
    });
    http_.Get("/metrics", [this](Req q, Res r) { metricsPage(q, r); });
    http_.Get("/favicon.svg", [](Req, Res r) {
        r.set_header("Cache-Control", "public, max-age=86400");
        r.set_content(kFavicon, "image/svg+xml");
    });
    http_.Get("/favicon.ico", [](Req, Res r) {
        r.status = 302;
        r.set_header("Location", "/favicon.svg");
    });
    http_.Get("/style.css", [](Req, Res r) {
        r.set_header("Cache-Control", "public, max-age=3600");
        r.set_content(kStyleSheet, "text/css; charset=utf-8");
    });
    http_.Get("/", [this](Req q, Res r) { home(q, r); });
    http_.Get("/user/default.asp", [this](Req q, Res r) { memberPage(q, r); });
    http_.Get("/redirect.asp", [this](Req q, Res r) { redirectPage(q, r); });
    http_.Get("/signup", [this](Req q, Res r) { signupForm(q, r); });
    http_.Post("/signup", [this](Req q, Res r) { signupPost(q, r); });
    http_.Get("/confirm", [this](Req q, Res r) { confirm(q, r); });
    http_.Post("/login", [this](Req q, Res r) { loginPost(q, r); });
    http_.Post("/logout", [this](Req q, Res r) { logoutPost(q, r); });
    http_.Get("/getpass.asp", [this](Req q, Res r) { getpassForm(q, r); });
    http_.Post("/getpass.asp", [this](Req q, Res r) { getpassPost(q, r); });
    http_.Get("/reset", [this](Req q, Res r) { resetForm(q, r); });
    http_.Post("/reset", [this](Req q, Res r) { resetPost(q, r); });
    http_.Post("/account/delete", [this](Req q, Res r) { deletePost(q, r); });
    http_.Get("/sendgamefromgame.asp", [this](Req q, Res r) { sendGameForm(q, r); });
    http_.Post("/sendgamefromgame.asp", [this](Req q, Res r) { sendGamePost(q, r); });
    http_.Get("/version.asp", [this](Req q, Res r) { versionPage(q, r); });
    http_.Get("/dll/", [this](Req q, Res r) { dllPage(q, r); });
    http_.Get("/about", [this](Req q, Res r) {
        infoPage(q, r, "About Zorvik",
                 "Zorvik is a small arcade game: you are the bartender of a club. Serve the "
                 "guests, keep the "
                 "dancers happy and register your best score here.");
    });
    http_.Get("/sponsor", [this](Req q, Res r) {
        infoPage(q, r, "Our sponsor", "This page is where the game's sponsor introduces itself.");
    });
    http_.Get("/download", [this](Req q, Res r) {
        infoPage(q, r, "Download Zorvik",
                 "Zorvik runs on Linux. Build it from source with the two commands of its README: "
                 "scripts/play to play, scripts/test to test.");
    });
}

void Site::reportPost(const httplib::Request& req, httplib::Response& res, const std::string& body,
                      bool tooLarge) {
    ReportOutcome out;
    const std::string type = req.get_header_value("Content-Type");
    if (tooLarge)
        out = {report::status::kMalformed, "Malformed report: report too large", "", "malformed"};
    else if (type.substr(0, report::kContentType.size()) != report::kContentType)
        out = {report::status::kMalformed, "Malformed report: wrong content type", "", "malformed"};
    else {
        out = services_.reports.take(body, peerOf(req));
        if (!out.error.empty())
            std::fprintf(stderr, "{\"event\":\"report_error\",\"what\":\"%s\"}\n",
                         jsonEscape(out.error).c_str());
    }
    countOutcome(out.outcome);
    if (out.status == report::status::kNewBest || out.status == report::status::kRegistered)
        dropLists();
    res.set_content(report::formatReply(out.status, config_.version, out.message, out.ticket),
                    "text/plain; charset=us-ascii");
}

void Site::metricsPage(const httplib::Request&, httplib::Response& res) {
    std::string out;
    out += "# HELP zorvik_http_requests_total HTTP requests by route and status.\n";
    out += "# TYPE zorvik_http_requests_total counter\n";
    {
        std::lock_guard lock(metricsMutex_);
        for (const auto& [k, v] : requests_) {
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
        "# HELP zorvik_hash_queue_depth Password hashes waiting or running.\n# TYPE "
        "zorvik_hash_queue_depth gauge\n";
    const ServiceMetrics m = services_.metrics();
    out += "zorvik_hash_queue_depth " + std::to_string(m.hashQueueDepth) + "\n";
    const std::uint64_t n = m.dbStatements;
    const double sum = m.dbStatementSeconds;
    out += "# HELP zorvik_db_statement_seconds Time spent in database statements.\n";
    out += "# TYPE zorvik_db_statement_seconds summary\n";
    out += "zorvik_db_statement_seconds_sum " + std::to_string(sum) + "\n";
    out += "zorvik_db_statement_seconds_count " + std::to_string(n) + "\n";
    res.set_content(out, "text/plain; version=0.0.4; charset=utf-8");
}

}  // namespace zorvik::server
