// The info dialog (a long read-only text) and the registration question.
#include "ui/info_dialogs.h"

#include "ui/main_window.h"
#include "platform/dialogs.h"
#include "ui/text_table.h"

namespace zorvik {

const char* infoCaption = nullptr;
const char* infoBody = nullptr;
bool registrationOffered = false;
bool registrationRequested = false;

namespace {

constexpr uint32_t kInfoTemplate = 129;
constexpr uint32_t kQuestionTemplate = 135;
constexpr uint16_t kInfoBody = 1007;
constexpr uint16_t kQuestionBody = 1009;
// Black lines on white bands over light grey: the long text reads like a sheet of paper
// while the box still sits in the grey dialog.
constexpr platform::ReadOnlyColours kInfoBodyColours{0xFF000000, 0xFFFFFFFF, 0xFFC0C0C0};

// The game picture under the dialog is shown again after the dialog moved over it.
void repaintGame() {
    if (mainWindow) mainWindow->present();
}

}  // namespace

void runInfoDialog() {
    platform::runDialog(kInfoTemplate,
                        [](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
                            switch (m) {
                                case platform::DialogMessage::Init:
                                    if (infoCaption) d.setCaption(infoCaption);
                                    if (infoBody) d.setItemText(kInfoBody, infoBody);
                                    d.setItemText(platform::kIdOk, textTable.lookup("[ok]"));
                                    d.setReadOnlyColours(kInfoBodyColours);
                                    break;
                                case platform::DialogMessage::Command:
                                    // Only OK closes it; Escape arrives as Cancel, which this dialog does not have.
                                    if (id == platform::kIdOk) {
                                        infoCaption = nullptr;
                                        infoBody = nullptr;
                                        d.end(0);
                                    }
                                    break;
                                case platform::DialogMessage::Move: repaintGame(); break;
                                case platform::DialogMessage::Paint: break;
                            }
                        });
}

void runRegistrationQuestion() {
    platform::runDialog(
        kQuestionTemplate, [](platform::DialogHost& d, platform::DialogMessage m, uint16_t id) {
            switch (m) {
                case platform::DialogMessage::Init:
                    d.setItemText(platform::kIdYes, textTable.lookup("[yes]"));
                    d.setItemText(platform::kIdNo, textTable.lookup("[no]"));
                    if (registrationOffered) {
                        d.setCaption(textTable.lookup("[regquery_head]"));
                        d.setItemText(kQuestionBody, textTable.lookup("[regquery_body]"));
                        d.setFocus(platform::kIdYes);
                    }
                    break;
                case platform::DialogMessage::Command:
                    if (id == platform::kIdYes) {
                        if (registrationOffered) registrationRequested = true;
                        d.end(0);
                    } else if (id == platform::kIdNo) {
                        d.end(0);
                    }
                    break;
                case platform::DialogMessage::Move:
                case platform::DialogMessage::Paint: repaintGame(); break;
            }
        });
}

}  // namespace zorvik
