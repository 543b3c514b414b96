#pragma once
// The connection to the score server through the run-time HTTP library: loading it once,
// a root handle and a connection per exchange, and its failures as a status and a message
// in the caller's record.
#include <string>

#include "online/score_report.h"
#include "platform/internet.h"

namespace zorvik::online {

// The handles of the current connection (0 when none).
extern platform::NetHandle rootHandle;
extern platform::NetHandle connectionHandle;

// False on failure, with record.status and record.message set.
bool connect(ScoreReport& record);
void disconnect();
// The library's last failure into record.status and record.message; returns the code.
int reportError(ScoreReport& record);

// The agent name every request carries.
inline constexpr const char* kAgentName = "VaroDazo";

}  // namespace zorvik::online
