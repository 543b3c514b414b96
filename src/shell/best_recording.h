#pragma once
// The recording that goes with a registration: a finished game that made the run's best
// score is kept for the online layer, which sends it after the report is accepted.

namespace zorvik {

namespace record {
struct Recording;
}

// Keeps the game's recording when it ended over the best score it started from; any
// other game leaves the kept one as it is.
void offerFinishedGame(const record::Recording& game);

}  // namespace zorvik
