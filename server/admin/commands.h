#pragma once
// The administration commands of zorvik-server: members, reports, outbox, migrate, backup.

#include <string>
#include <vector>

#include "config/config.h"

namespace CLI {
class App;
}

namespace zorvik::server {

// Adds the subcommands to `app`; after parsing, runAdmin runs the chosen one and returns
// its exit code, or -1 when none was chosen (serve).
struct AdminArgs {
    std::string login, name, reason, file;
    long long id = 0;
    int limit = 50;
    bool confirmed = false;
};
void addAdminCommands(CLI::App& app, AdminArgs& args);
int runAdmin(CLI::App& app, const Config& config, const AdminArgs& args);

}  // namespace zorvik::server
