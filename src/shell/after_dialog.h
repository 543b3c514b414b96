#pragma once

namespace zorvik {

class GameLoop;

// Whether F1 was down when the last modal dialog closed and has not been let go since:
// an F1 held since a dialog starts a new game only after a release and a new press.
extern bool f1FromDialog;

// What follows every modal dialog: the time it was open is not caught up (the loop
// re-bases), and keys that answered it, or were pressed or held while it was open, reach
// the game only after a release and a new press.
void afterDialog(GameLoop& loop);

}  // namespace zorvik
