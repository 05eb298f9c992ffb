#pragma once

#include "catalogue/Sqlite.h"

#include <string>

// What a scan checks of an existing file before it writes into it.

// How long the check waits for another program's lock on the file before it gives up.
constexpr int CatalogueLockWaitMs = 2000;

// Why a scan must leave the existing file at path alone, translated; empty when the scan may go
// on (the file is a catalogue, an empty database, or no database at all, which the scan's own
// opening reports). Refused: a file another program holds locked, and a database that holds
// tables other than a catalogue's. Nothing is written to the file.
std::string ScanRefusal(const std::string& path, int lockWaitMs = CatalogueLockWaitMs);

// True when the database open on db holds a table that is not a catalogue's (false as well when
// its tables cannot be read).
bool HoldsForeignTables(TSqlConnection& db);
// The translated refusal to write into such a database.
std::string ForeignDatabaseText();
