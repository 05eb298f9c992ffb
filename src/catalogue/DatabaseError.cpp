/*
 * Turns SQLite failures and a locked file into translated messages and exceptions.
 */
#include "catalogue/DatabaseError.h"

#include "base/Translate.h"

void ThrowDatabaseError(const std::string& sqliteMessage) {
    throw EDatabaseError(TrD("SQLite", sqliteMessage));
}

std::string LockedCatalogueText() {
    return Tr("The catalogue is locked by another program");
}
