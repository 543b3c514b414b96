#pragma once

namespace zorvik {

// Values the main loop and the two small dialogs share.
extern const char* infoCaption;
extern const char* infoBody;
extern bool registrationOffered;
extern bool registrationRequested;

// Modal dialogs from templates 129 (info) and 135 (registration question), owned by the
// main window; they return when the player has answered.
void runInfoDialog();
void runRegistrationQuestion();

}  // namespace zorvik
