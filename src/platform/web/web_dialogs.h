#pragma once
#include "platform/dialogs.h"

namespace zorvik {

namespace platform::web {

// Dialogs and message boxes as HTML elements over the picture, built from the templates;
// the program waits in run() while the page goes on, as a modal dialog waits on the desktop.
Dialogs* createDialogs();

}  // namespace platform::web

}  // namespace zorvik
