// zorvik-server: the score and web server of the game. Serves by default; the admin
// subcommands work on the same database.

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "admin/commands.h"
#include "config/load.h"
#include "http/site.h"
#include "services/services.h"

// Only running out of memory escapes here, and ends the program as it should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    using namespace zorvik::server;
    Config config;
    CLI::App app{"zorvik-server: score reports, high-score lists and member pages for Zorvik"};
    auto applyConfig = addConfigOptions(app, config);
    AdminArgs admin;
    addAdminCommands(app, admin);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "zorvik-server: %s\nRun with --help for more information.\n",
                     e.what());
        return 2;
    }
    try {
        applyConfig();
        finishConfig(config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvik-server: %s\n", e.what());
        return 2;
    }
    if (!servicesInit()) {
        std::fprintf(stderr, "zorvik-server: libsodium failed to start\n");
        return 1;
    }
    std::error_code ec;
    if (config.database.find("://") == std::string::npos) {
        std::filesystem::create_directories(std::filesystem::path(config.database).parent_path(),
                                            ec);
    }

    try {
        const int code = runAdmin(app, config, admin);
        if (code >= 0) return code;

        // Signals are taken by one thread, so that stopping is an ordinary call.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::signal(SIGPIPE, SIG_IGN);

        // The HTTP layer tells the services the port it bound (an ephemeral one too).
        Services services(config, Services::Role::Serve);
        Site site(config, services);
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&set, &sig);
            site.stop();
        });
        const bool ok = site.run();
        // Wake the waiter if the server ended on its own (the signal is blocked: sigwait
        // takes it, nothing is killed).
        // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvik-server: %s\n", e.what());
        return 1;
    }
}
