#pragma once
// Where the online services are and the key of the report form: settings, with defaults
// that reach a score server on this machine.
#include <string>

#include "report/scramble.h"

namespace zorvik::online {

inline constexpr const char* kDefaultServer = "http://127.0.0.1:8036";

struct OnlineConfig {
    std::string webServer = kDefaultServer;       // member pages, send-game, help pages
    std::string redirectServer = kDefaultServer;  // the maker's, the sponsor's, sign-up
    std::string scoreServer = kDefaultServer;     // the score report
    report::Key key = report::kDefaultKey;        // the report form's scrambling key
};

extern OnlineConfig config;

// The names of the settings values that hold them.
inline constexpr const char* kWebServerValue = "webServer";
inline constexpr const char* kRedirectServerValue = "redirectServer";
inline constexpr const char* kScoreServerValue = "scoreServer";
inline constexpr const char* kReportKeyValue = "reportKey";

}  // namespace zorvik::online
