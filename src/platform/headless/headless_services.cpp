// Installs a fresh headless backend for a test, a benchmark or the headless runner.
#include "platform/headless/headless_services.h"

#include <memory>

#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_browser.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_keyboard.h"
#include "platform/headless/headless_machine_facts.h"
#include "platform/headless/headless_user_files.h"
#include "platform/headless/headless_window.h"
#include "platform/internet.h"
#include "platform/platform.h"
#include "platform/posix/posix_internet.h"
#include "platform/posix/posix_pictures.h"
#include "platform/registry.h"

namespace zorvik {

namespace platform::headless {

namespace {
// Owns the services of the current installation. Backend and Services hold only plain pointers to
// these objects, so replacing a member here ends the life of the old service.
struct Owned {
    std::unique_ptr<HeadlessClock> clock;
    std::unique_ptr<HeadlessKeyboard> keyboard;
    std::unique_ptr<HeadlessWindow> window;
    std::unique_ptr<HeadlessAudio> audio;
    std::unique_ptr<HeadlessDialogs> dialogs;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<MemoryUserData> userData;
    std::unique_ptr<HeadlessShell> shell;
    std::unique_ptr<InternetLibrary> internet;
    std::unique_ptr<HeadlessSystem> system;
    std::unique_ptr<Pictures> pictures;
};
Owned owned;
// One object for the whole process: installServices returns a reference to it, so a later install
// also changes what an earlier caller sees through that reference.
Backend backend{};
}  // namespace

// Each call builds a complete new set, so nothing recorded in the earlier objects carries over.
// The program gets the set through install, while the caller gets the same objects under their
// headless types and can script them.
Backend& installServices() {
    // Install the new set before the old one goes, so nothing ever points at freed objects.
    Owned next;
    next.clock = std::make_unique<HeadlessClock>();
    next.keyboard = std::make_unique<HeadlessKeyboard>();
    next.window = std::make_unique<HeadlessWindow>();
    next.audio.reset(createAudio());
    next.dialogs.reset(createDialogs());
    // The dialogs borrow the keyboard of their own set. Both move to `owned` together, and the
    // keyboard's address does not change.
    next.dialogs->keyboard = next.keyboard.get();
    next.registry.reset(createMemoryRegistry());
    next.userData = std::make_unique<MemoryUserData>();
    next.shell = std::make_unique<HeadlessShell>();
    next.internet.reset(createCurlInternet());
    next.system = std::make_unique<HeadlessSystem>();
    next.pictures = std::make_unique<posix::PictureFolder>();

    Services s;
    s.clock = next.clock.get();
    s.keyboard = next.keyboard.get();
    s.window = next.window.get();
    s.audio = next.audio.get();
    s.dialogs = next.dialogs.get();
    s.registry = next.registry.get();
    s.userData = next.userData.get();
    s.shell = next.shell.get();
    s.internet = next.internet.get();
    s.system = next.system.get();
    s.pictures = next.pictures.get();
    // The fields are filled by position, so this list must keep the order of the members in
    // Backend.
    backend =
        Backend{next.clock.get(),    next.keyboard.get(), next.window.get(),   next.audio.get(),
                next.dialogs.get(),  next.registry.get(), next.userData.get(), next.shell.get(),
                next.internet.get(), next.system.get(),   next.pictures.get()};
    install(s);
    // Moving the unique_ptrs leaves the objects where they are, so the pointers taken above stay
    // valid. The old services are destroyed here, and pointers copied from the earlier Backend
    // must not be used afterwards.
    owned = std::move(next);
    return backend;
}

}  // namespace platform::headless

}  // namespace zorvik
