/*
 * Checks the translation lookups against the catalogues in the build tree's locale folder. The
 * current language is process-wide state. The fixture therefore points at that folder and starts
 * each test in English, and TearDown switches back so that no test inherits another's language.
 */
#include "base/Translate.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

class TranslateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLocaleFolder(QV_BUILD_DIR "/locale");
        UseLanguage("en");
    }
    void TearDown() override { UseLanguage("en"); }
};

TEST_F(TranslateTest, RussianPluralFormsFollowTheCatalogueRule) {
    UseLanguage("ru");
    EXPECT_EQ(CurrentLanguage(), "ru");
    struct {
        long long n;
        const char* expected;
    } rows[] = {
        {1, "всего %d табулатура."},       {21, "всего %d табулатура."}, {2, "всего %d табулатуры."},
        {24, "всего %d табулатуры."},      {5, "всего %d табулатур."},   {11, "всего %d табулатур."},
        {12, "всего %d табулатур."},       {111, "всего %d табулатур."}, {0, "всего %d табулатур."},
        {3000001, "всего %d табулатура."},
    };
    // Russian picks one of three forms by n mod 10 and n mod 100: 21 and 3000001 end in 1 but not
    // 11 and take the first, 24 the second, while 111 ends in 11 and 0 in 0, both taking the
    // third.
    for (const auto& r : rows)
        EXPECT_EQ(TrN("%d tablature total.", "%d tablatures total.", r.n), r.expected) << r.n;
}

TEST_F(TranslateTest, MissingTranslationFallsBackToTheSource) {
    // With no translation found, the source singular is returned for 1 and the plural for any
    // other count, 0 included.
    EXPECT_EQ(TrN("%d tablature total.", "%d tablatures total.", 1), "%d tablature total.");
    EXPECT_EQ(TrN("%d tablature total.", "%d tablatures total.", 0), "%d tablatures total.");
    UseLanguage("de");
    EXPECT_EQ(Tr("Done."), "Fertig.");
    EXPECT_EQ(Tr("A text nobody translated"), "A text nobody translated");
    // Domains are looked up apart: the German text for Done. does not answer for the SQLite
    // domain.
    EXPECT_EQ(TrD("SQLite", "Done."), "Done.");
    UseLanguage("xx");
    EXPECT_EQ(Tr("Done."), "Done.");
}

// Every message SQLite gives for a result code, as the windows show it, in German and Russian.
TEST_F(TranslateTest, SQLitesMessagesAreTranslated) {
    std::vector<int> codes = {SQLITE_ROW, SQLITE_DONE, SQLITE_ABORT_ROLLBACK};
    for (int code = SQLITE_OK; code <= SQLITE_WARNING; ++code)
        codes.push_back(code);
    for (const char* language : {"de", "ru"}) {
        UseLanguage(language);
        for (const int code : codes) {
            const char* message = sqlite3_errstr(code);
            // sqlite3_errstr gives the English text, so a translated message must differ from it.
            EXPECT_NE(TrD("SQLite", message), message) << language << " " << code;
        }
    }
}

TEST_F(TranslateTest, EmptyCodeTakesTheEnvironmentsLanguage) {
    // The pointer from getenv may not survive setenv, so its text is copied before the variable is
    // changed.
    const char* saved = std::getenv("LANGUAGE");
    const std::string keep = saved ? saved : "";
    setenv("LANGUAGE", "de_DE.UTF-8", 1);
    UseLanguage("");
    // The codeset is dropped from the environment's value, and de_DE still finds the German texts.
    EXPECT_EQ(CurrentLanguage(), "de_DE");
    EXPECT_EQ(Tr("Done."), "Fertig.");
    saved ? setenv("LANGUAGE", keep.c_str(), 1) : unsetenv("LANGUAGE");
}

TEST_F(TranslateTest, CataloguesAreListedByDomain) {
    const auto codes = LanguagesWithCatalogue("default");
    EXPECT_TRUE(std::set<std::string>(codes.begin(), codes.end()).count("ru"));
    EXPECT_TRUE(std::set<std::string>(codes.begin(), codes.end()).count("de"));
    EXPECT_TRUE(LanguagesWithCatalogue("NoSuchDomain").empty());
}

TEST_F(TranslateTest, LookupsAreSafeWhileAnotherThreadSwitches) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                const std::string s = Tr("Done.");
                // A reader may see any of the three languages while the main thread switches, but
                // any other text counts as bad.
                if (s != "Done." && s != "Fertig." && s != "Готово.")
                    ++bad;
            }
        });
    for (int i = 0; i < 200; ++i)
        UseLanguage(i % 3 == 0 ? "de" : i % 3 == 1 ? "ru" : "en");
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(bad, 0);
}

} // namespace
