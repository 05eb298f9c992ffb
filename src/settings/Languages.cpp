/*
 * Picks the help page for a language and maps between language codes, their English names and
 * positions in a selector list whose position 0 is English. HelpFileName falls back step by step
 * from the language's own page to a related page and then to any HTML page in the folder. The two
 * selector functions turn a code into a position and back, with 0 and out-of-range positions
 * meaning "en".
 */
#include "settings/Languages.h"

#include "base/DataFolder.h"
#include "base/Translate.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    // Each byte is cast to unsigned char before tolower, so bytes above 127 are never passed as
    // negative values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsFile(const fs::path& p) {
    // The error_code overload gives false for a missing or unreadable path instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string FirstHtmlFile(const std::string& folder) {
    std::vector<fs::path> pages;
    std::error_code ec;
    // If the folder cannot be opened, ec is set and the loop runs zero times, so the result is
    // empty. The extension is lowercased first, so "Guide.HTML" also counts.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (Lower(entry.path().extension().string()) == ".html" && IsFile(entry.path()))
            pages.push_back(entry.path());
    // min_element compares paths, so the choice does not depend on directory order: "a.html" wins
    // over "b.html".
    return pages.empty() ? std::string() : std::min_element(pages.begin(), pages.end())->string();
}

} // namespace

std::string HelpFileName(const std::string& folder, const std::string& languageCode) {
    // A code shorter than two characters is taken whole. "pt_BR" becomes "pt" and looks for
    // "help_pt.html".
    const std::string lang = Lower(languageCode.substr(0, 2));
    const fs::path own = fs::path(folder) / ("help_" + lang + ".html");
    if (IsFile(own))
        return own.string();
    // For "uk" without "help_uk.html" this tries "help_ru.html"; for "de" it tries "help_en.html".
    const fs::path near = fs::path(folder) / (lang == "be" || lang == "uk" ? "help_ru.html" : "help_en.html");
    if (IsFile(near))
        return near.string();
    const std::string any = FirstHtmlFile(folder);
    // The folder is returned when it has no page, so the caller still gets a path.
    return any.empty() ? folder : any;
}

std::string HelpFileName() {
    return HelpFileName(DataFolder(), CurrentLanguage());
}

std::vector<std::string> SelectableLanguages() {
    std::vector<std::string> codes = LanguagesWithCatalogue("default");
    // Every "en" entry is removed, because English is always offered at position 0.
    std::erase(codes, "en");
    return codes;
}

std::string LanguageName(const std::string& code) {
    const QLocale locale(QString::fromStdString(code));
    // C and AnyLanguage mean Qt has no language for the code, so the code itself is shown.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return code;
    std::string name = QLocale::languageToString(locale.language()).toStdString();
    // The territory is added only when the code has a "_" or "-" part, so "de" stays "German" even
    // though QLocale picks a default territory for it.
    if (code.find_first_of("_-") != std::string::npos && locale.territory() != QLocale::AnyTerritory)
        name += " (" + QLocale::territoryToString(locale.territory()).toStdString() + ")";
    return name;
}

int LanguageSelectorIndex(const std::vector<std::string>& codes, const std::string& current) {
    // The full code is tried first, then its first two letters. With current "pt_BR" and codes
    // {"de","pt"}, the first pass finds nothing and the second matches "pt" at i = 1, giving 2.
    for (const std::string& wanted : {Lower(current), Lower(current.substr(0, 2))}) {
        for (size_t i = 0; i < codes.size(); ++i)
            if (Lower(codes[i]) == wanted)
                return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string LanguageAtSelectorIndex(const std::vector<std::string>& codes, int index) {
    if (index < 1 || static_cast<size_t>(index) > codes.size())
        return "en";
    return codes[static_cast<size_t>(index) - 1];
}
