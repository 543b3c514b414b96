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

// Fills the defaults that depend on the environment (data dir, database path, hash workers).
void finishConfig(Config& config);

// The base URL of links in mails: public_url when set, else this server's own address as it
// listens on `port` (a wildcard address becomes the machine's host name).
std::string mailBaseUrl(const Config& config, int port);

// Hash workers for this machine: half its cores, at least one, and no more than a quarter of
// its memory holds at `memKiB` each.
int defaultHashThreads(std::uint64_t memKiB);

}  // namespace zorvik::server
