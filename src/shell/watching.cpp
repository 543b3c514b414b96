// Recorded games in the window: watching one, and the title's attract mode.
#include "shell/watching.h"

#include <algorithm>
#include <cstdio>

#include "engine/input.h"
#include "engine/scene.h"
#include "game/bar_game.h"
#include "graphics/image.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/disk_files.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "record/replay.h"
#include "shell/commands.h"
#include "shell/shell_state.h"
#include "sound/sound_effect.h"
#include "ui/main_window.h"

namespace zorvik {

Watching* watching = nullptr;
bool attractSound = false;

namespace {

constexpr int kMaxSpeed = 8;
// A pass never runs more than this many ticks of the recording, so a stalled machine
// does not answer its keys late.
constexpr uint32_t kMaxTicksPerPass = 8 * 25;

platform::Window* windowOf() { return mainWindow ? mainWindow->handle() : nullptr; }

// A fresh press of the key since the last look, as the desktop's pause key is read.
bool pressed(int key) { return (platform::keyboard().asyncKeyState(key) & 1) != 0; }

// The player's game was paused by the watching, not by the player.
bool pausedForWatching = false;
// The title's idle time so far, and when the last pass looked.
uint32_t titleIdleMs = 0;
uint32_t titleLookedAt = 0;
bool titleLooking = false;

}  // namespace

Watching::Watching(const record::Recording& recording, Kind k) : kind(k), rec(recording) {
    watched = std::make_unique<BarGame>(&appState);
    rerun = std::make_unique<record::Replay>(rec, *watched);
    watched->setSoundEffectsSwitch(&soundOn);
    lastMs = platform::clock().nowMs();
}

Watching::~Watching() {
    rerun.reset();
    watched.reset();
}

std::string Watching::band() const {
    // The window's texts are 8-bit (Latin-1): a middle dot, guillemets for the arrows.
    if (kind == Kind::Attract) return "Press Space to play";
    std::string text = "Replay \xB7 " + std::to_string(rec.result.score);
    if (paused) return text + " \xB7 paused \xB7 Space steps \xB7 P plays \xB7 Esc stops";
    if (speed != 1) text += " \xB7 " + std::to_string(speed) + "\xD7";
    return text + " \xB7 Esc stops \xB7 \xAB \xBB speed \xB7 P pause";
}

void Watching::faster() { speed = std::min(speed * 2, kMaxSpeed); }
void Watching::slower() { speed = std::max(speed / 2, 1); }

void Watching::draw() {
    Scene* scene = watched->currentScene();
    if (!scene) return;
    screenImage.setPalette(scene->palette.entries);
    scene->draw();
}

bool Watching::pass() {
    platform::Clock& clock = platform::clock();
    const uint32_t now = clock.nowMs();
    const uint32_t elapsed = now - lastMs;
    lastMs = now;
    bool stepOnce = false;
    if (kind == Kind::Watch) {
        if (pressed(platform::vk::Escape)) stopped = true;
        if (pressed(platform::vk::Right)) faster();
        if (pressed(platform::vk::Left)) slower();
        if (pressed(platform::actionKey(platform::Action::Pause))) paused = !paused;
        if (pressed(platform::vk::Space) && paused) stepOnce = true;
        // Sound as in the game, but not in a blur of ticks.
        soundOn = soundEffectsOn && speed <= 2 && !paused;
    } else {
        soundOn = soundEffectsOn && attractSound;
    }
    if (stopped) return false;
    uint32_t ticks = 0;
    if (paused) {
        budgetMs = 0;
        ticks = stepOnce ? 1 : 0;
    } else {
        budgetMs += elapsed * uint32_t(speed);
        ticks = std::min(budgetMs / 40, kMaxTicksPerPass);
        budgetMs = ticks == kMaxTicksPerPass ? 0 : budgetMs % 40;
    }
    bool going = !rerun->done();
    for (uint32_t i = 0; i < ticks && going; ++i) going = rerun->step();
    draw();
    if (kind == Kind::Watch) {
        // The player's game is frozen, so the loop's own sleep does not pace the window.
        const uint32_t wait = paused ? 20 : (40 - budgetMs) / uint32_t(speed);
        clock.sleepMs(std::max<uint32_t>(wait, 1));
    }
    return going || paused;
}

// ---------------------------------------------------------------------------------------
// The program's side

namespace {

void showBand() {
    if (platform::Window* w = windowOf()) w->setBanner(watching ? watching->band() : "");
}

bool begin(const record::Recording& rec, Watching::Kind kind) {
    stopWatching();
    if (kind == Watching::Kind::Watch && game && !game->isPaused()) {
        game->pause();
        pausedForWatching = true;
    }
    watching = new Watching(rec, kind);
    showBand();
    return true;
}

}  // namespace

bool startWatching(const std::vector<uint8_t>& file, std::string& why) {
    record::Recording rec;
    if (!record::decode(file.data(), file.size(), rec, why)) return false;
    return begin(rec, Watching::Kind::Watch);
}

bool startAttract() {
    const platform::Resource r = platform::probeResource("RCDATA", "attract");
    record::Recording rec;
    std::string why;
    if (!r.found || !record::decode(r.bytes.data(), r.bytes.size(), rec, why)) return false;
    return begin(rec, Watching::Kind::Attract);
}

void stopWatching() {
    if (!watching) return;
    const bool wasWatch = watching->kind == Watching::Kind::Watch;
    delete watching;
    watching = nullptr;
    showBand();
    titleIdleMs = 0;
    if (wasWatch && pausedForWatching && game) {
        pausedForWatching = false;
        game->resume();  // the watching time is skipped; keys held now count as held
    }
}

bool watchingPass() {
    if (!watching) return false;
    const bool freeze = watching->kind == Watching::Kind::Watch;
    const std::string before = watching->band();
    if (!watching->pass()) {
        stopWatching();
        return freeze;
    }
    if (watching->band() != before) showBand();
    return freeze;
}

void endWatching() {
    stopWatching();
    pausedForWatching = false;
    titleIdleMs = 0;
    titleLooking = false;
}

bool startWatchingFile(const std::string& path, std::string& why) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes =
        platform::readWholeFile(path, size, uint32_t(record::kMaxFileBytes));
    if (!bytes) {
        why = size > record::kMaxFileBytes ? "the file is larger than 1 MiB" : "it cannot be read";
        return false;
    }
    return startWatching(std::vector<uint8_t>(bytes.get(), bytes.get() + size), why);
}

namespace {
std::string startupRecording;
}

void setStartupRecording(const std::string& path) { startupRecording = path; }

void watchStartupRecording() {
    if (startupRecording.empty()) return;
    const std::string path = startupRecording;
    startupRecording.clear();
    std::string why;
    if (startWatchingFile(path, why)) return;
    const std::string said = "The recording " + path + " cannot be shown: " + why + ".";
    std::fprintf(stderr, "zorvik: %s\n", said.c_str());
    if (platform::services().dialogs)
        platform::dialogs().messageBox(said, "Zorvik", platform::MessageButtons::Ok);
    if (game) game->rebase();
}

void attractPassEnd() {
    BarGame* g = game;
    const uint32_t now = platform::clock().nowMs();
    const bool onTitle =
        g && g->awaitingStart && g->currentScene() == &g->scenes().titleScene && !g->isPaused();
    const bool key = inputState.firePressed || inputState.enterPressed ||
                     inputState.horizontalPress || inputState.verticalPress ||
                     inputState.fireHeld || inputState.enterHeld;
    if (watching && watching->kind == Watching::Kind::Attract) {
        // The first key the title reads ends it; the title acts on that key as always.
        if (!onTitle || key) stopWatching();
        return;
    }
    if (watching || !onTitle || key) {
        titleIdleMs = 0;
        titleLooking = false;
        return;
    }
    if (titleLooking) titleIdleMs += now - titleLookedAt;
    titleLooking = true;
    titleLookedAt = now;
    if (titleIdleMs >= kAttractIdleMs) startAttract();
}

}  // namespace zorvik
