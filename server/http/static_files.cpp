/*
 * Serves the icon and stylesheet from memory, and the browser game and downloads from two
 * configured folders, without using a worker. A path from the request goes through fileInside(),
 * which gives a file name or "" for a 404. The handlers then name the file in res.file and set its
 * type and caching. Site::finish() keeps the caching and content policy set here and adds its
 * defaults elsewhere.
 */
#include "http/static_files.h"

#include <filesystem>
#include <regex>

#include "http/style.h"

namespace zorvik::server {

using Runs = Site::Runs;

namespace {

// Plain text instead of the styled page, because these handlers run on I/O threads and that page
// may need the member from the database.
void plainNotFound(Response& res) {
    res.status = 404;
    res.content("Not found\n", "text/plain; charset=utf-8");
}

// Built by a bundler as name.<hash>.ext: such a file never changes under its name.
bool contentHashed(const std::string& name) {
    // Wants eight or more hex digits before the extension: "app.1a2b3c4d.js" matches, "app.js"
    // does not. Plain digits count too, so a file named like "level-12345678.png" must not change
    // its content under that name.
    static const std::regex hashed(R"(.*[.-][0-9a-fA-F]{8,}\.[A-Za-z0-9]+$)");
    return std::regex_match(name, hashed);
}

void playFile(const Site& site, const Request& req, Response& res) {
    std::string rest = req.path.substr(std::string("/play/").size());
    // Only the bare folder gets index.html; a deeper path ending in '/' is refused by
    // fileInside().
    if (rest.empty()) rest = "index.html";
    const std::string file = fileInside(site.config().webDir, rest);
    if (file.empty()) return plainNotFound(res);
    const std::string name = std::filesystem::path(file).filename().string();
    res.file = file;
    res.set("Content-Type", mimeType(name));
    // "no-cache" makes the browser ask again before reuse, so a new index.html is noticed and can
    // lead to newly named files.
    res.set("Cache-Control",
            contentHashed(name) ? "public, max-age=31536000, immutable" : "no-cache");
    // The module may compile WebAssembly and talk to this server; no inline script.
    res.set("Content-Security-Policy",
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
            "img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'; "
            "worker-src 'self' blob:; frame-ancestors 'none'; base-uri 'none'; "
            "form-action 'self'");
    res.set("Cross-Origin-Opener-Policy", "same-origin");
}

void downloadFile(const Site& site, const Request& req, Response& res) {
    const std::string rest = req.path.substr(std::string("/downloads/").size());
    if (rest.find('/') != std::string::npos) return plainNotFound(res);
    const std::string file = fileInside(site.config().downloadsDir, rest);
    if (file.empty()) return plainNotFound(res);
    res.file = file;
    res.set("Content-Type", mimeType(rest));
    // The name can stand between quotes unescaped because fileInside() has refused quotes, spaces
    // and control characters; keep this after that check.
    res.set("Content-Disposition", "attachment; filename=\"" + rest + "\"");
    res.set("Cache-Control", "public, max-age=3600");
}

}  // namespace

std::string mimeType(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".bmp", "image/bmp"},
        {".ogg", "audio/ogg"},
        {".oga", "audio/ogg"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".woff2", "font/woff2"},
        {".deb", "application/vnd.debian.binary-package"},
        {".zip", "application/zip"},
        {".gz", "application/gzip"},
        {".xz", "application/x-xz"},
    };
    // The last extension decides, in any case: "game.tar.gz" is taken as ".gz" and "A.PNG" as
    // ".png". Unknown or missing extensions give the general binary type.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = name.substr(dot);
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& [e, t] : kTypes)
            if (ext == e) return t;
    }
    return "application/octet-stream";
}

std::string fileInside(const std::string& dir, const std::string& rest) {
    if (dir.empty() || rest.empty() || rest.size() > 512) return "";
    // Segment by segment: plain names only, so that "..", hidden files and odd characters
    // (the path arrives percent-decoded) cannot reach outside the folder.
    std::filesystem::path out(dir);
    std::size_t pos = 0;
    // "<=" gives a trailing slash one more, empty segment: for "js/" the second round starts at 3,
    // the length, and is refused. With "<" it would pass as "js".
    while (pos <= rest.size()) {
        std::size_t end = rest.find('/', pos);
        if (end == std::string::npos) end = rest.size();
        const std::string seg = rest.substr(pos, end - pos);
        if (seg.empty() || seg.front() == '.') return "";
        for (char c : seg)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' ||
                  c == '+' || c == '~'))
                return "";
        out /= seg;
        pos = end + 1;
    }
    std::error_code ec;
    // Folders and missing files also come back as "", so callers have a single case to handle.
    if (!std::filesystem::is_regular_file(out, ec)) return "";
    return out.string();
}

void addStaticFiles(Site& site) {
    const Site* s = &site;
    site.route("GET", "/favicon.svg", Runs::Now, [](const Request&, Response& r) {
        r.set("Cache-Control", "public, max-age=86400");
        r.content(kFavicon, "image/svg+xml");
    });
    site.route("GET", "/favicon.ico", Runs::Now, [](const Request&, Response& r) {
        r.status = 302;
        r.set("Location", "/favicon.svg");
    });
    site.route("GET", "/style.css", Runs::Now, [](const Request&, Response& r) {
        r.set("Cache-Control", "public, max-age=3600");
        r.content(kStyleSheet, "text/css; charset=utf-8");
    });
    // The slash matters for relative links: from "/play" a link to "app.js" would lead to
    // "/app.js", from "/play/" to "/play/app.js".
    site.route("GET", "/play", Runs::Now, [](const Request&, Response& r) {
        r.status = 301;
        r.set("Location", "/play/");
    });
    site.routeBelow("GET", "/play/", [s](const Request& q, Response& r) { playFile(*s, q, r); });
    site.routeBelow("GET", "/downloads/",
                    [s](const Request& q, Response& r) { downloadFile(*s, q, r); });
}

}  // namespace zorvik::server
