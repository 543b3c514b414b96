/*
 * Connects the game's score reports and recordings, the health check and the metrics to the site's
 * services. A report is checked for size and type, taken by the report service, counted and
 * answered in the game's reply format. A recording comes in a second request, which names its
 * report by the upload id from that reply.
 */
#include "http/report_endpoint.h"

#include "report/protocol.h"
#include "report/reply.h"

namespace zorvik::server {

using Runs = Site::Runs;

namespace {

void reportPost(Site& site, const Request& req, Response& res) {
    ReportOutcome out;
    // Only the start of this header is compared, so parameters after the type are accepted.
    const std::string type = req.header("Content-Type");
    // Bodies over a report but within the server's body limit get the report's own answer.
    if (req.body.size() > report::kMaxBodyBytes)
        out = {report::status::kMalformed, "Malformed report: report too large", "", "malformed"};
    else if (type.substr(0, report::kContentType.size()) != report::kContentType)
        out = {report::status::kMalformed, "Malformed report: wrong content type", "", "malformed"};
    else {
        out = site.services().reports.take(req.body, site.peerOf(req));
        if (!out.error.empty()) site.logEvent("report_error", out.error);
    }
    // Refused reports are counted too, since all three branches fill in an outcome.
    site.countOutcome(out.outcome);
    // Only these two results change the lists. Marking them stale before replying means the cached
    // copy no longer counts as fresh once the game has its answer.
    if (out.status == report::status::kNewBest || out.status == report::status::kRegistered)
        site.dropLists();
    res.content(report::formatReply(out.status, site.config().version, out.message, out.ticket,
                                    out.upload),
                "text/plain; charset=us-ascii");
}

// The recording of an accepted report's game, sent with the reply's upload id.
void recordingPost(Site& site, const Request& req, Response& res) {
    const UploadAnswer a =
        site.services().recordings.upload(req.param("id"), req.header("Content-Type"), req.body);
    res.status = a.httpStatus;
    res.content(a.text + "\n", "text/plain; charset=us-ascii");
}

}  // namespace

void addReportEndpoint(Site& site) {
    // The handlers keep this pointer, so the Site must outlive its routes.
    Site* s = &site;
    site.route("POST", std::string(report::kReportPath), Runs::OnWorker, site.page(reportPost));
    site.route("POST", std::string(report::kRecordingPath), Runs::OnWorker,
               site.page(recordingPost));
    site.route("GET", "/healthz", Runs::OnWorker, [s](const Request&, Response& r) {
        const Health h = s->services().health();
        if (!h.ok) r.status = 503;
        r.content(h.ok ? std::string("ok\n") : h.reason + "\n", "text/plain; charset=utf-8");
    });
    site.route("GET", "/metrics", Runs::Now, [s](const Request&, Response& r) {
        r.content(s->metricsText(), "text/plain; version=0.0.4; charset=utf-8");
    });
}

}  // namespace zorvik::server
