#pragma once
#include "storage/database.h"

namespace zorvik::server {

// Applies, in one transaction each, every numbered migration above the recorded version.
// Safe when several servers start on one database at once.
int applyMigrations(Connection& c);

// The newest migration's number.
int latestSchemaVersion();

}  // namespace zorvik::server
