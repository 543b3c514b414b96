// The Volume dialog: two sliders that the player hears while moving them.
#include "ui/volume_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/dialogs.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik {

namespace {

// Lets the player set two volumes from 0 to 100 and passes each change to a callback at once. The
// dialog works on local copies, and the caller's values are written only after OK. A last call of
// the callback then settles on either the accepted pair or the starting pair.
constexpr uint32_t kVolumeTemplate = 140;
constexpr uint16_t kEffectsLabel = 1001;
constexpr uint16_t kEffectsSlider = 1002;
constexpr uint16_t kMusicLabel = 1003;
constexpr uint16_t kMusicSlider = 1004;

// The slider's position is read as decimal text. Text without a number gives 0, and clamping
// before the cast keeps a negative from wrapping: "-5" gives 0 and "130" gives 100.
uint32_t sliderValue(platform::DialogHost& d, uint16_t id) {
    return uint32_t(std::clamp(std::atoi(d.itemText(id, 8).c_str()), 0, 100));
}

}  // namespace

bool runVolumeDialog(uint32_t& effects, uint32_t& music,
                     const std::function<void(uint32_t, uint32_t)>& apply) {
    const uint32_t oldEffects = std::min<uint32_t>(effects, 100);
    const uint32_t oldMusic = std::min<uint32_t>(music, 100);
    uint32_t fx = oldEffects, mu = oldMusic;
    bool ok = false;
    const int shown = platform::runDialog(
        kVolumeTemplate, [&](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            switch (m) {
                case platform::DialogMessage::Init:
                    d.setCaption(textTable.lookup("[volume_head]"));
                    d.setItemText(kEffectsLabel, textTable.lookup("[volume_fx]"));
                    d.setItemText(kMusicLabel, textTable.lookup("[volume_music]"));
                    d.setItemText(platform::kIdOk, textTable.lookup("[ok]"));
                    d.setItemText(platform::kIdCancel, textTable.lookup("[cancel]"));
                    d.setItemText(kEffectsSlider, std::to_string(fx));
                    d.setItemText(kMusicSlider, std::to_string(mu));
                    d.setFocus(kEffectsSlider);
                    break;
                case platform::DialogMessage::Command:
                    // A slider reports its movement as a command under its own id; both are read,
                    // so apply gets a current pair.
                    if (id == kEffectsSlider || id == kMusicSlider) {
                        fx = sliderValue(d, kEffectsSlider);
                        mu = sliderValue(d, kMusicSlider);
                        if (apply) apply(fx, mu);
                    } else if (id == platform::kIdOk) {
                        fx = sliderValue(d, kEffectsSlider);
                        mu = sliderValue(d, kMusicSlider);
                        ok = true;
                        d.end(0);
                    } else if (id == platform::kIdCancel) {  // Cancel, Escape, the close box
                        d.end(0);
                    }
                    break;
                case platform::DialogMessage::Move:
                case platform::DialogMessage::Paint:
                    if (mainWindow) mainWindow->present();
                    break;
            }
        });
    if (shown < 0) ok = false;
    if (ok) {
        effects = fx;
        music = mu;
    }
    // Runs however the dialog ended, to undo what was previewed. With effects at 80 dragged to 30
    // and then Cancel, apply has already received 30; this call sends 80 again, and the caller's
    // variable was never changed.
    if (apply) apply(ok ? fx : oldEffects, ok ? mu : oldMusic);
    return ok;
}

}  // namespace zorvik
