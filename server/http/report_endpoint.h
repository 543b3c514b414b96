#pragma once
// What the game and the operator's tools call: the score report, /healthz and /metrics.

#include "http/site.h"

namespace zorvik::server {

void addReportEndpoint(Site& site);

}  // namespace zorvik::server
