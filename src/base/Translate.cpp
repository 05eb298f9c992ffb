/*
 * Keeps one process-wide translator, the catalogue folder and the language in use, behind one
 * mutex. UseLanguage builds a Boost.Locale locale outside the lock and swaps a shared pointer in
 * under it. Each lookup copies that pointer under the lock and translates outside it, so a switch
 * never disturbs a running lookup. Before the first UseLanguage, texts come back as given.
 */
#include "base/Translate.h"

#include "base/DataFolder.h"

#include <boost/locale.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const Domains[] = {"default", "SpTBX", "SQLite"};

struct TLanguage {
    std::string Code;
    std::locale Locale;
};

struct TTranslator {
    std::mutex Lock;
    std::string Folder;
    std::shared_ptr<const TLanguage> Current;
};

TTranslator& Translator() {
    static TTranslator t;
    return t;
}

// The copy keeps the language alive for the lookup even if UseLanguage replaces it meanwhile.
std::shared_ptr<const TLanguage> Current() {
    TTranslator& t = Translator();
    std::lock_guard<std::mutex> g(t.Lock);
    return t.Current;
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "en".
std::string CodeFromLocaleName(std::string name) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en";
    return name;
}

std::string UserLanguage() {
    // The first non-empty variable wins; of a list such as "de:en" only the first entry counts.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string s(v);
            return CodeFromLocaleName(s.substr(0, s.find(':')));
        }
    }
    return "en";
}

std::shared_ptr<const TLanguage> MakeLanguage(const std::string& code, const std::string& folder) {
    boost::locale::generator gen;
    gen.add_messages_path(folder);
    for (const char* d : Domains)
        gen.add_messages_domain(d);
    gen.set_default_messages_domain("default");
    return std::make_shared<const TLanguage>(TLanguage{code, gen(code + ".UTF-8")});
}

} // namespace

void SetLocaleFolder(const std::string& folder) {
    // Read before locking, as CurrentLanguage takes the same non-recursive mutex; with nothing
    // chosen yet this is "en", which is then put in use.
    const std::string code = CurrentLanguage();
    {
        std::lock_guard<std::mutex> g(Translator().Lock);
        Translator().Folder = folder;
    }
    UseLanguage(code);
}

std::string LocaleFolder() {
    TTranslator& t = Translator();
    std::lock_guard<std::mutex> g(t.Lock);
    if (t.Folder.empty())
        t.Folder = (fs::path(DataFolder()) / "locale").string();
    return t.Folder;
}

void UseLanguage(const std::string& code) {
    const std::string wanted = code.empty() ? UserLanguage() : code;
    // Catalogues load before the lock is taken, so lookups on other threads do not wait for them.
    auto lang = MakeLanguage(wanted, LocaleFolder());
    TTranslator& t = Translator();
    std::lock_guard<std::mutex> g(t.Lock);
    t.Current = std::move(lang);
}

std::string CurrentLanguage() {
    auto lang = Current();
    return lang ? lang->Code : "en";
}

std::string Tr(const char* text) {
    return TrD("default", text);
}
std::string Tr(const std::string& text) {
    return TrD("default", text.c_str());
}
std::string TrD(const char* domain, const std::string& text) {
    return TrD(domain, text.c_str());
}

std::string TrD(const char* domain, const char* text) {
    auto lang = Current();
    // An empty text skips the lookup, as gettext keeps a catalogue's header under the empty key.
    if (!lang || !*text)
        return text;
    return boost::locale::dgettext(domain, text, lang->Locale);
}

// Past a million either way, the count becomes 1000000 plus the last two digits: 1234567 gives
// 1000067 and -2000003 gives 1000003.
std::string TrN(const char* singular, const char* plural, long long n) {
    auto lang = Current();
    if (!lang)
        return n == 1 ? singular : plural;
    // Boost.Locale counts with an int; the plural rules only look at the value modulo 100 and its size.
    const int count = (n > 1000000 || n < -1000000)
                          ? static_cast<int>(1000000 + (n < 0 ? -(n % 100) : n % 100))
                          : static_cast<int>(n);
    return boost::locale::dngettext("default", singular, plural, count, lang->Locale);
}

std::vector<std::string> LanguagesWithCatalogue(const std::string& domain) {
    std::vector<std::string> codes;
    std::error_code ec;
    // With the error_code forms, a missing folder yields no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(LocaleFolder(), ec)) {
        if (!fs::is_regular_file(entry.path() / "LC_MESSAGES" / (domain + ".mo"), ec))
            continue;
        std::string code = entry.path().filename().string();
        // The unsigned char cast keeps tolower defined for bytes above 0x7F; "pt_BR" becomes
        // "pt_br".
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}
