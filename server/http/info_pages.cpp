/*
 * Serves the start page, the download page and the short information pages, and supplies the list,
 * link and time helpers that game_pages.cpp uses too. The start page has two ways out: a fast path
 * for visitors without a session cookie, and a worker route for the others and for when the fast
 * path declines. Both put the lists through homeBody, so the content is the same either way. The
 * download page is built from what lies in the downloads folder at the time of the request.
 */
#include "http/info_pages.h"

#include <ctime>
#include <filesystem>

namespace zorvik::server {

using html::Html;
using html::render;
using Runs = Site::Runs;

namespace {

// An empty list becomes one sentence instead of a table. Player names go in as strings and are
// escaped; the replay cell stays empty for an entry without a recording.
Html listTable(const std::vector<ListEntry>& list, const char* empty, bool inPage) {
    if (list.empty()) return render("<p class=\"empty\">{e}</p>", {{"e", std::string(empty)}});
    std::string rows;
    for (const auto& e : list)
        rows += render(
                    "<tr><td class=\"rank\">{r}</td><td>{n}</td><td class=\"score\">{s}</td>"
                    "<td class=\"date\">{d}</td><td class=\"watch\">{w}</td></tr>",
                    {{"r", std::to_string(e.rank)},
                     {"n", e.name},
                     {"s", std::to_string(e.score)},
                     {"d", utcText(e.reachedAt)},
                     {"w", e.recording ? watchLinks(e.reportId, inPage) : Html{}}})
                    .text;
    return render(
        "<table><thead><tr><th>#</th><th>Player</th><th class=\"score\">Score</th>"
        "<th class=\"date\">Date</th><th class=\"watch\">Replay</th></tr></thead><tbody>{rows}"
        "</tbody></table>",
        {{"rows", html::raw(rows)}});
}

// Shared by the worker route and the fast path in addInfoPages, so a change here reaches visitors
// with and without a session alike.
Html homeBody(const Site& site, const Html& lists) {
    Html intro = html::raw(
        "<p class=\"lead\">Serve the guests, keep the dancers dancing and register your best score "
        "from the game.</p>");
    return render("{intro}{play}{lists}",
                  {{"intro", intro}, {"play", playLink(site)}, {"lists", lists}});
}

void home(Site& site, const Request& req, Response& res, const Html& lists) {
    PageContext ctx = site.context(req, res);
    site.sendPage(res, ctx, "High scores", homeBody(site, lists));
}

// The text is escaped, so it can hold no markup; a page that needs tags has to build its own Html,
// as downloadPage does.
void infoPage(Site& site, const Request& req, Response& res, const std::string& title,
              const std::string& text, const std::string& description) {
    PageContext ctx = site.context(req, res);
    site.sendPage(res, ctx, title, render("<p>{t}</p>", {{"t", text}}), 200, description);
}

// What the downloads folder offers, by kind; names the server would not serve are left out.
struct Offer {
    std::string name, kind;
    std::uintmax_t bytes = 0;
};

// Accepts 1 to 128 characters from a set with no slash, space, quote or percent sign, so a name
// can stand in the /downloads/ address without encoding. Refusing a leading dot rules out hidden
// files. The cast matters because isalnum is undefined for negative char values.
bool servableName(const std::string& n) {
    if (n.empty() || n.front() == '.' || n.size() > 128) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' ||
              c == '+' || c == '~'))
            return false;
    return true;
}

std::vector<Offer> offers(const std::string& dir) {
    std::vector<Offer> out;
    std::error_code ec;
    // With the error code, a folder that is missing or cannot be opened gives an empty range
    // instead of an exception, and the page then offers no files.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file(ec) || !servableName(name)) continue;
        std::string kind;
        // The ending alone decides the kind, and a file with another ending is not listed. For the
        // .deb the name becomes part of the install command, so "x.deb" gives "sudo apt install
        // ./x.deb"; the "./" makes apt take it as a local file.
        if (name.ends_with(".deb"))
            kind = "Linux (Debian, Ubuntu): install with sudo apt install ./" + name;
        else if (name.ends_with(".zip"))
            kind = "Windows: unpack and start the game from the folder";
        else if (name.ends_with(".tar.gz") || name.ends_with(".tar.xz"))
            kind = "Source or other systems";
        else
            continue;
        out.push_back({name, kind, e.file_size(ec)});
    }
    // Directory iteration has no defined order; sorting by name keeps the page the same from one
    // request to the next.
    std::sort(out.begin(), out.end(),
              [](const Offer& a, const Offer& b) { return a.name < b.name; });
    return out;
}

// Kilobytes are rounded up so that a small file does not show as 0 KB: 1 byte gives "1 KB" and
// 1500 bytes give "2 KB". From 1048576 bytes on it is megabytes with one decimal, so 1572864 bytes
// give "1.5 MB".
std::string sizeText(std::uintmax_t bytes) {
    char buf[32];
    if (bytes >= 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(buf, sizeof buf, "%ju KB", (bytes + 1023) / 1024);
    return buf;
}

void downloadPage(Site& site, const Request& req, Response& res) {
    PageContext ctx = site.context(req, res);
    std::string items;
    for (const auto& o : offers(site.config().downloadsDir))
        items += render(
                     "<li><a href=\"/downloads/{n}\" download>{n}</a> ({size})<br><span "
                     "class=\"small\">{kind}</span></li>",
                     {{"n", o.name}, {"size", sizeText(o.bytes)}, {"kind", o.kind}})
                     .text;
    // Playing in the browser counts as an offer: the "No downloads" notice below needs both this
    // and the file list to be empty.
    Html play = site.playable() ? html::raw(
                                      "<li><a href=\"/play/\">Play in the browser</a><br><span "
                                      "class=\"small\">Nothing to install</span></li>")
                                : Html{};
    Html body =
        items.empty() && play.text.empty()
            ? html::raw(
                  "<p class=\"notice\">No downloads are on this server yet. Ask its operator, or "
                  "build the game from its source.</p>")
            : render("<ul class=\"downloads\">{play}{items}</ul>",
                     {{"play", play}, {"items", html::raw(items)}});
    site.sendPage(res, ctx, "Download Zorvik", body, 200,
                  "Download Zorvik, a small arcade game, for Linux and Windows, or play it in the "
                  "browser.");
}

}  // namespace

// gmtime_r fills a local tm, so threads formatting times at once do not share a buffer as they
// would with gmtime. strftime returns 0 when the result does not fit in 64 bytes, and the buffer's
// contents are then unspecified, hence the empty string. 0 seconds with "%H:%M" gives "00:00".
std::string utcText(std::int64_t unixSeconds, const char* format) {
    char buf[64];
    const std::time_t tt = unixSeconds;
    std::tm tm{};
    gmtime_r(&tt, &tm);
    if (std::strftime(buf, sizeof buf, format, &tm) == 0) return "";
    return buf;
}

Html watchLinks(std::int64_t reportId, bool inPage) {
    // This path has to stay in step with kRecordings in api_endpoint.cpp, where the route is
    // registered. For report 42 the Watch link is /play/?watch=/api/v1/recordings/42 when inPage
    // is set, and otherwise the recording itself, like the .zvr link.
    const std::string file = "/api/v1/recordings/" + std::to_string(reportId);
    return render(
        "<a href=\"{watch}\">Watch</a> <a class=\"small\" href=\"{file}\" download "
        "title=\"The recording, to watch in the game\">.zvr</a>",
        {{"watch", inPage ? "/play/?watch=" + file : file}, {"file", file}});
}

Html renderLists(const TopLists& lists, bool inPage) {
    return render(
        "<div class=\"lists\"><section><h2>This week</h2>{week}</section>"
        "<section><h2>All time</h2>{all}</section></div>",
        {{"week", listTable(lists.thisWeek, "No scores yet this week. Be the first!", inPage)},
         {"all", listTable(lists.allTime, "No scores yet.", inPage)}});
}

// Without a playable build the result is empty Html, so callers can put it in their template
// unconditionally.
Html playLink(const Site& site) {
    if (!site.playable()) return {};
    return html::raw(
        "<p class=\"play\"><a class=\"button\" href=\"/play/\">Play in the "
        "browser</a></p>");
}

void addInfoPages(Site& site) {
    // The handlers keep this pointer, so the Site must outlive the routes registered here.
    Site* s = &site;
    site.route("GET", "/", Runs::OnWorker,
               [s](const Request& q, Response& r) { home(*s, q, r, s->listsHtml()); });
    // Without a session and with the lists in hand the start page needs no worker.
    site.fastPath("/", [s](const Request& q, Response& r) {
        // Returning false leaves the request to the worker route above. A visitor with a session
        // cookie may be a member, and the page built below has no member in it.
        if (s->hasSessionCookie(q)) return false;
        std::string page;
        // The page is built into a throwaway Response with an empty PageContext, and only its body
        // is taken. Headers set on that Response are lost, which is why the content type and the
        // cookie are set on r afterwards.
        const bool ready = s->strangerHome(page, [s](const Html& lists) {
            Response built;
            s->sendPage(built, PageContext{}, "High scores", homeBody(*s, lists));
            return std::move(built.body);
        });
        if (!ready) return false;
        // Called for its effect on r; the returned context is not needed. It comes after the last
        // return of false, so a declined request reaches the worker with r untouched.
        s->context(q, r);  // the form token's cookie, for the next page with a form
        r.content(std::move(page), "text/html; charset=utf-8");
        return true;
    });
    site.route("GET", "/about", Runs::OnWorker, [s](const Request& q, Response& r) {
        infoPage(*s, q, r, "About Zorvik",
                 "Zorvik is a small arcade game: you are the bartender of a club. Serve the "
                 "guests, keep the dancers happy and register your best score here.",
                 "About Zorvik, a small arcade game where you are the bartender of a club.");
    });
    site.route("GET", "/sponsor", Runs::OnWorker, [s](const Request& q, Response& r) {
        infoPage(*s, q, r, "Our sponsor",
                 "This page is where the game's sponsor introduces itself.",
                 "The sponsor of Zorvik, a small arcade game.");
    });
    site.route("GET", "/download", Runs::OnWorker,
               [s](const Request& q, Response& r) { downloadPage(*s, q, r); });
    // The answer is fixed text that needs no service, so it runs at once instead of taking a
    // worker. Disallow rules match by prefix: "/reset" also covers "/reset?..." with a query,
    // while "/downloads/" blocks the files but not the /download page.
    site.route("GET", "/robots.txt", Runs::Now, [](const Request&, Response& r) {
        r.set("Cache-Control", "public, max-age=86400");
        r.content(
            "User-agent: *\nDisallow: /user/\nDisallow: /r0005.asp\nDisallow: /confirm\n"
            "Disallow: /reset\nDisallow: /sendgamefromgame.asp\nDisallow: /redirect.asp\n"
            "Disallow: /downloads/\n",
            "text/plain; charset=utf-8");
    });
}

}  // namespace zorvik::server
