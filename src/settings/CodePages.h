#pragma once

#include <string>
#include <vector>

// The legacy code pages that a user may pick for the texts of old tablatures ("Encoding for
// non-unicode tablatures"). The setting keeps a position in the selector: 0 is "System Default",
// the code page of the interface language, and 1 onwards are these code pages in this order.

struct TLegacyCodePage {
    const char* Name;   // as iconv names it
    const char* Script; // English name of the script, translated when shown
};

const std::vector<TLegacyCodePage>& LegacyCodePages();

// The code page of a selector position as the scan and the Excel export take it: "" (the
// interface language's) for 0 and for a position outside the selector.
std::string CodePageAt(int position);
