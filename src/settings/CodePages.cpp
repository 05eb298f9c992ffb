#include "settings/CodePages.h"

const std::vector<TLegacyCodePage>& LegacyCodePages() {
    static const std::vector<TLegacyCodePage> pages = {
        {"CP1250", "Central European"},
        {"CP1251", "Cyrillic"},
        {"CP1252", "Western European"},
        {"CP1253", "Greek"},
        {"CP1254", "Turkish"},
        {"CP1255", "Hebrew"},
        {"CP1256", "Arabic"},
        {"CP1257", "Baltic"},
        {"CP874", "Thai"},
        {"CP932", "Japanese"},
        {"CP936", "Simplified Chinese"},
        {"CP949", "Korean"},
        {"CP950", "Traditional Chinese"},
    };
    return pages;
}

std::string CodePageAt(int position) {
    const auto& pages = LegacyCodePages();
    if (position < 1 || static_cast<size_t>(position) > pages.size())
        return std::string();
    return pages[static_cast<size_t>(position) - 1].Name;
}
