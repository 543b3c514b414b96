#pragma once
#include <functional>
#include <string>

#include "config/config.h"

namespace CLI {
class App;
}

namespace zorvik::server {

// Adds the setting flags to `app` (and the --config flag); after app.parse, call the
// returned function: it reads the TOML file if one was named, then lets flags win.
// Throws std::runtime_error with a clear text on a bad file or value.
std::function<void()> addConfigOptions(CLI::App& app, Config& config);

// Fills the defaults that depend on the environment (data dir, database path).
void finishConfig(Config& config);

}  // namespace zorvik::server
