#include "http/api_endpoint.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "http/json.h"
#include "report/protocol.h"

namespace zorvik::server {

using Runs = Site::Runs;

namespace {

constexpr std::string_view kPrefix = "/api/";
constexpr const char* kLists = "/api/v1/lists";
constexpr const char* kRecordings = "/api/v1/recordings/";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr int kMaxLimit = 100;
constexpr int kDefaultLimit = 10;
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;  // what a JSON number holds exactly

void sendJson(Response& res, int status, std::string body) {
    res.status = status;
    res.content(std::move(body), kJson);
}

void apiError(Response& res, int status, const std::string& message) {
    sendJson(res, status, "{\"api\":1,\"error\":" + jsonString(message) + "}");
}

// A strong tag for a body: its length and its 64-bit FNV-1a hash. Clients compare it only
// with what this server sent them for the same path.
std::string etagOf(std::string_view body) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : body) h = (h ^ c) * 0x100000001b3ull;
    char buf[48];
    std::snprintf(buf, sizeof buf, "\"%zx-%016llx\"", body.size(),
                  static_cast<unsigned long long>(h));
    return buf;
}

// If-None-Match holds `tag` (or "*"). The comparison is the weak one, as that header asks.
bool matches(const std::string& header, const std::string& tag) {
    std::size_t p = 0;
    while (p < header.size()) {
        while (p < header.size() && (header[p] == ' ' || header[p] == '\t' || header[p] == ','))
            ++p;
        if (p >= header.size()) break;
        if (header[p] == '*') return true;
        if (header.compare(p, 2, "W/") == 0) p += 2;
        if (p >= header.size() || header[p] != '"') return false;  // not a list of tags
        const std::size_t end = header.find('"', p + 1);
        if (end == std::string::npos) return false;
        if (header.compare(p, end + 1 - p, tag) == 0) return true;
        p = end + 1;
    }
    return false;
}

// A cacheable answer: 304 without a body when the client has this one already.
void sendCached(const Request& req, Response& res, std::string body, const char* type,
                const char* cacheControl) {
    const std::string tag = etagOf(body);
    res.set("ETag", tag);
    res.set("Cache-Control", cacheControl);
    if (matches(req.header("If-None-Match"), tag)) {
        res.status = 304;
        return;
    }
    res.content(std::move(body), type);
}

// 1..max from decimal digits, nothing for anything else (signs, spaces, 0, too large).
std::optional<std::int64_t> number(std::string_view s, std::int64_t max) {
    if (s.empty() || s.size() > 16) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > max) return std::nullopt;
    return v;
}

// The query as name -> value; an error message instead when it is broken or repeats a name.
std::optional<std::string> parseQuery(const std::string& query,
                                      std::map<std::string, std::string>& out) {
    std::size_t p = 0;
    while (p <= query.size() && !query.empty()) {
        std::size_t end = query.find('&', p);
        if (end == std::string::npos) end = query.size();
        const std::string_view part = std::string_view(query).substr(p, end - p);
        p = end + 1;
        if (part.empty()) continue;
        const std::size_t eq = part.find('=');
        std::string name, value;
        if (eq == std::string_view::npos || !net::percentDecode(part.substr(0, eq), name, true) ||
            !net::percentDecode(part.substr(eq + 1), value, true))
            return "malformed query";
        if (!out.emplace(std::move(name), std::move(value)).second)
            return "each parameter may be given once";
    }
    return std::nullopt;
}

std::string entryJson(const ListEntry& e) {
    std::string out = "{\"rank\":" + std::to_string(e.rank) + ",\"name\":" + jsonString(e.name) +
                      ",\"score\":" + std::to_string(e.score) +
                      ",\"level\":" + std::to_string(e.level.value_or(0)) + ",\"date\":\"" +
                      utcDay(e.reachedAt) + "\",\"verdict\":" + jsonString(e.verdict) +
                      ",\"recording\":";
    out += e.recording ? "\"" + std::string(kRecordings) + std::to_string(e.reportId) + "\""
                       : std::string("null");
    return out + "}";
}

// A list's answer is kept for a second, as the start page's lists are (other servers'
// reports show within that second, this server's own at once), so that a client polling
// fast costs no database work and can be answered on the I/O threads.
class ListCache {
public:
    struct Kept {
        std::string body;
        std::chrono::steady_clock::time_point at;
        std::uint64_t generation = 0;
    };
    std::optional<std::string> fresh(const std::string& key, std::uint64_t generation) {
        std::lock_guard lock(m_);
        const auto it = kept_.find(key);
        if (it == kept_.end() || it->second.generation != generation ||
            std::chrono::steady_clock::now() - it->second.at >= std::chrono::seconds(1))
            return std::nullopt;
        return it->second.body;
    }
    void keep(const std::string& key, Kept k) {
        std::lock_guard lock(m_);
        kept_[key] = std::move(k);  // at most 2 periods x 100 limits
    }

private:
    std::mutex m_;
    std::map<std::string, Kept> kept_;
};

struct ListQuery {
    bool weekly = false;
    int limit = kDefaultLimit;
    std::string key() const { return (weekly ? "week/" : "all/") + std::to_string(limit); }
};

// The query of /api/v1/lists, or its error message.
std::optional<std::string> listQuery(const Request& req, ListQuery& out) {
    std::map<std::string, std::string> q;
    if (auto bad = parseQuery(req.query, q)) return bad;
    for (const auto& [name, value] : q)
        if (name != "period" && name != "limit")
            return "unknown parameter; known are period and limit";
    const auto period = q.find("period");
    if (period == q.end()) return "period is required: week or all";
    if (period->second != "week" && period->second != "all") return "period must be week or all";
    out.weekly = period->second == "week";
    if (const auto l = q.find("limit"); l != q.end()) {
        const auto n = number(l->second, kMaxLimit);
        if (!n) return "limit must be a whole number from 1 to 100";
        out.limit = static_cast<int>(*n);
    }
    return std::nullopt;
}

std::string listBody(Site& site, const ListQuery& q) {
    ListService& lists = site.services().lists;
    std::string week;
    const std::vector<ListEntry> entries =
        q.weekly ? lists.thisWeek(q.limit, week) : lists.allTime(q.limit);
    std::string body = q.weekly ? "{\"api\":1,\"period\":\"week\",\"week\":" + jsonString(week)
                                : std::string("{\"api\":1,\"period\":\"all\"");
    body += ",\"lists\":\"";
    body += lists.board() == Board::Verified ? "verified" : "all";
    body += "\",\"entries\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) body += ',';
        body += entryJson(entries[i]);
    }
    return body + "]}";
}

constexpr const char* kListsCache = "public, max-age=30";

void listsGet(Site& site, ListCache& cache, const Request& req, Response& res) {
    ListQuery q;
    if (auto bad = listQuery(req, q)) return apiError(res, 400, *bad);
    const std::uint64_t generation = site.listsGeneration();
    std::optional<std::string> body = cache.fresh(q.key(), generation);
    if (!body) {
        const auto at = std::chrono::steady_clock::now();
        body = listBody(site, q);
        cache.keep(q.key(), {*body, at, generation});
    }
    sendCached(req, res, std::move(*body), kJson, kListsCache);
}

// On an I/O thread: answers what needs no database (errors, a kept answer).
bool listsNow(Site& site, ListCache& cache, const Request& req, Response& res) {
    ListQuery q;
    if (auto bad = listQuery(req, q)) {
        apiError(res, 400, *bad);
        return true;
    }
    std::optional<std::string> body = cache.fresh(q.key(), site.listsGeneration());
    if (!body) return false;
    sendCached(req, res, std::move(*body), kJson, kListsCache);
    return true;
}

void recordingGet(Site& site, const Request& req, Response& res) {
    const auto id =
        number(std::string_view(req.path).substr(std::string_view(kRecordings).size()), kMaxId);
    // "042" is not how this server names report 42: one name per recording, for the caches.
    if (!id || req.path[std::string_view(kRecordings).size()] == '0')
        return apiError(res, 404, "no such recording");
    std::optional<std::string> bytes = site.services().lists.recording(*id);
    if (!bytes) return apiError(res, 404, "no such recording");
    res.set("Content-Disposition",
            "attachment; filename=\"zorvik-" + std::to_string(*id) + ".zvr\"");
    sendCached(req, res, std::move(*bytes), report::kRecordingContentType.data(),
               "public, max-age=86400, immutable");
}

}  // namespace

bool isApiPath(std::string_view path) { return path.starts_with(kPrefix); }

void apiBusy(Response& res) {
    res.set("Retry-After", "5");
    apiError(res, 503, "server busy; try again soon");
}

void addApiEndpoint(Site& site) {
    auto cache = std::make_shared<ListCache>();
    Site* s = &site;
    site.route("GET", kLists, Runs::OnWorker,
               [s, cache](const Request& q, Response& r) { listsGet(*s, *cache, q, r); });
    site.fastPath(kLists,
                  [s, cache](const Request& q, Response& r) { return listsNow(*s, *cache, q, r); });
    site.routeBelow("GET", kRecordings, site.page(recordingGet), Runs::OnWorker);
    // Anything else under the API answers in JSON too, never with a page.
    site.routeBelow("GET", std::string(kPrefix), [](const Request&, Response& res) {
        apiError(res, 404, "no such API path; see /api/v1/lists");
    });
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH"})
        site.routeBelow(method, std::string(kPrefix), [](const Request&, Response& res) {
            res.set("Allow", "GET, HEAD");
            apiError(res, 405, "the API is read-only: GET or HEAD");
        });
}

}  // namespace zorvik::server
