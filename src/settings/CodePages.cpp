/*
 * Lists the legacy code pages the encoding selector offers, in selector order, and maps a selector
 * position to a code-page name.
 */
#include "settings/CodePages.h"

#include <QtGlobal>

const std::vector<TLegacyCodePage>& LegacyCodePages() {
    // A function-local static is built once, on the first call; QT_TR_NOOP only marks each script
    // name for translation.
    static const std::vector<TLegacyCodePage> pages = {
        {"CP1250", QT_TR_NOOP("Central European")},
        {"CP1251", QT_TR_NOOP("Cyrillic")},
        {"CP1252", QT_TR_NOOP("Western European")},
        {"CP1253", QT_TR_NOOP("Greek")},
        {"CP1254", QT_TR_NOOP("Turkish")},
        {"CP1255", QT_TR_NOOP("Hebrew")},
        {"CP1256", QT_TR_NOOP("Arabic")},
        {"CP1257", QT_TR_NOOP("Baltic")},
        {"CP874", QT_TR_NOOP("Thai")},
        {"CP932", QT_TR_NOOP("Japanese")},
        {"CP936", QT_TR_NOOP("Simplified Chinese")},
        {"CP949", QT_TR_NOOP("Korean")},
        {"CP950", QT_TR_NOOP("Traditional Chinese")},
    };
    return pages;
}

std::string CodePageAt(int position) {
    const auto& pages = LegacyCodePages();
    // Position 1 is index 0, so 3 gives "CP1252"; 0 and positions past the list give an empty
    // name.
    if (position < 1 || static_cast<size_t>(position) > pages.size())
        return std::string();
    return pages[static_cast<size_t>(position) - 1].Name;
}
