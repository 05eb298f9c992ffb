/*
 * Checks switching the interface language. Covered are the View menu's language submenu (built
 * from the catalogues and flags in a locale folder), the settings selector, retranslation of every
 * window at once, Russian plural counts and the code kept in config.ini. MakeLocale fills a
 * temporary locale folder with copies of the German catalogue under other codes, so there only the
 * codes present matter. TearDown puts back English and the build's folder, because both outlive
 * each test. TRecorder and TLogFilter append a name to one shared log on each LanguageChange
 * event, so the order of notification can be compared.
 */
#include "MainFormTestSupport.h"
#include "app/InterfaceLanguage.h"
#include "app/SettingsForm.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Notes each language change it is told of, by its name.
class TRecorder : public QDialog {
public:
    // Keeps a reference to the log, which must outlive the recorder. The object name is what the
    // log and the expected order use.
    TRecorder(const char* name, QWidget* parent, std::vector<std::string>& log) : QDialog(parent), Log(log) {
        setObjectName(name);
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange)
            Log.push_back(objectName().toStdString());
        // Handed on so the dialog's own handling of the event still runs.
        QDialog::changeEvent(event);
    }

private:
    std::vector<std::string>& Log;
};

class TLogFilter : public QObject {
public:
    TLogFilter(const char* name, std::vector<std::string>& log) : Name(name), Log(log) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LanguageChange)
            Log.push_back(Name);
        // Returning false only watches: the event still reaches the main window, which is observed
        // without subclassing it.
        return false;
    }

private:
    std::string Name;
    std::vector<std::string>& Log;
};

class MainFormLanguageTest : public TMainFormFixture {
protected:
    void TearDown() override {
        // TearDown runs even after a failed assertion, so the global language and locale folder
        // are always put back for the next test.
        UseInterfaceLanguage("en");
        SetLocaleFolder(QV_BUILD_DIR "/locale");
    }

    // A locale folder of its own: catalogues of the codes given (German's, renamed) and flags.
    void MakeLocale(const std::vector<std::string>& catalogues, const std::vector<std::string>& flags) {
        for (const std::string& code : catalogues) {
            fs::create_directories(Locale / code / "LC_MESSAGES");
            // Each code gets German's catalogue renamed, for example ru/LC_MESSAGES/default.mo
            // holding German text.
            fs::copy_file(QV_BUILD_DIR "/locale/de/LC_MESSAGES/default.mo",
                          Locale / code / "LC_MESSAGES" / "default.mo");
        }
        for (const std::string& code : flags)
            fs::copy_file(std::string(QV_BUILD_DIR "/locale/") + code + ".png", Locale / (code + ".png"));
        SetLocaleFolder(Locale.string());
    }
    std::unique_ptr<TMainForm> Start(const std::string& language) {
        return Show("[Lang]\nLanguage=" + language + "\n[Main]\nDatabaseName=" + Catalogue() + "\n");
    }
    std::string Catalogue(int rows = 1) {
        // Cached by row count. Catalogue(2) makes tabs2.db3 once with ('T0', 'A', 'X',
        // '/t/0.gp5'),('T1', 'A', 'X', '/t/1.gp5'); the first value has no leading comma because i
        // is 0.
        const std::string path = Dir / ("tabs" + std::to_string(rows) + ".db3");
        if (fs::exists(path))
            return path;
        std::string values;
        for (int i = 0; i < rows; ++i)
            values += std::string(i ? "," : "") + "('T" + std::to_string(i) + "', 'A', 'X', '/t/" +
                      std::to_string(i) + ".gp5')";
        MakeCatalogue(path, 3, "3",
                      "INSERT INTO tablatures(title, artist, album, filename) VALUES" + values + ";");
        return path;
    }
    static QMenu* LangMenu(const TMainForm& form) { return Child<QMenu>(form, "LangSubMenu"); }
    // The menu's entries, the checked one marked with "*" and a bold one with "!" (the style shows
    // no check beside a flag, so the checked entry must be the bold one).
    static QStringList Entries(const TMainForm& form) {
        QStringList entries;
        for (const QAction* item : LangMenu(form)->actions()) {
            const QString checked = item->isChecked() ? "*" : "";
            // Checked and bold gives "German*", checked but plain gives "German*!", and unchecked
            // but bold gives "German!". Expected lists without "!" therefore prove that bold marks
            // exactly the checked entry.
            entries << item->text() + (item->font().bold() == item->isChecked() ? checked : checked + "!");
        }
        return entries;
    }
    static QImage Image(const QIcon& icon) {
        // QImage equality needs the same size and pixels, so the 16 by 11 pixmap must match the
        // flag file at its own size; both are brought to ARGB32 first. A null icon gives a null
        // image.
        return icon.isNull() ? QImage()
                             : icon.pixmap(QSize(16, 11)).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static QImage Flag(const std::string& code) {
        return QImage(QString::fromStdString(std::string(QV_BUILD_DIR "/locale/") + code + ".png"))
            .convertToFormat(QImage::Format_ARGB32);
    }
    static void Choose(TMainForm& form, const char* code) {
        // Entries are found by object name, for example "Lang_de".
        auto* item = form.findChild<QAction*>(QStringLiteral("Lang_%1").arg(QLatin1String(code)));
        // An ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_NE(item, nullptr) << code;
        item->trigger();
    }

    TTempDir LocaleDir;
    // Members initialise in declaration order, so LocaleDir exists before its path is taken here.
    fs::path Locale = LocaleDir.Path;
};

TEST_F(MainFormLanguageTest, MenuAndSelectorTakeTheCodeThenItsLanguageElseEnglish) {
    // A code with a region takes its language's catalogue ("de_AT" shows German). A plain code
    // does not take a regional one: "pt" with only pt_BR falls back to English. Without any
    // catalogue only English is listed.
    struct {
        std::vector<std::string> catalogues;
        const char* current;
        QStringList menu;
        const char* selected;
    } rows[] = {
        {{"de", "ru"}, "de", {"English", "German*", "Russian"}, "German"},
        {{"de", "ru"}, "de_AT", {"English", "German*", "Russian"}, "German"},
        {{"de", "ru"}, "ru_RU", {"English", "German", "Russian*"}, "Russian"},
        {{"de", "ru"}, "pt", {"English*", "German", "Russian"}, "English"},
        {{"de", "ru"}, "en", {"English*", "German", "Russian"}, "English"},
        {{"de", "pt_BR"}, "pt_BR", {"English", "German", "Portuguese (Brazil)*"}, "Portuguese (Brazil)"},
        {{"de", "pt_BR"}, "pt", {"English*", "German", "Portuguese (Brazil)"}, "English"},
        {{}, "de", {"English*"}, "English"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.current);
        // A fresh folder for each row, so the previous row's catalogues do not carry over.
        fs::remove_all(Locale);
        fs::create_directory(Locale);
        MakeLocale(r.catalogues, {});
        auto form = Start(r.current);
        // The code in use stays as configured, "de_AT" rather than "de", even when another
        // catalogue serves it.
        EXPECT_EQ(CurrentLanguage(), r.current);
        EXPECT_EQ(Entries(*form), r.menu);
        form->OpenSettings();
        EXPECT_EQ(Child<QComboBox>(*form->SettingsForm(), "CBLanguage")->currentText(), r.selected);
        form->SettingsForm()->BtnCancelClick();
        // The window is destroyed before config.ini is read back, and the file must still hold the
        // starting code, including "pt", which has no catalogue.
        form.reset();
        // Nobody chose another language: the one in use stays, also without a catalogue.
        EXPECT_EQ(TIniFile(ConfigPath).Document().ReadString("Lang", "Language", "?"), r.current);
    }
}

TEST_F(MainFormLanguageTest, TheMenuIsOneRadioGroupWithFlags) {
    MakeLocale({"de", "ru"}, {"en", "de"}); // no Russian flag
    auto form = Start("de");
    QMenu* menu = LangMenu(*form);
    // In the View menu, before the separator that ends the language and skin submenus.
    QMenu* view = Child<QMenu>(*form, "ViewMenu");
    const QList<QAction*> viewItems = view->actions();
    // indexOf gives -1 when the submenu is absent, so requiring at least 1 covers that and leaves
    // room for the separator before it.
    const qsizetype at = viewItems.indexOf(menu->menuAction());
    ASSERT_GE(at, 1);
    EXPECT_TRUE(viewItems[at - 1]->isSeparator());
    // The Skin submenu follows it.
    ASSERT_LT(at + 2, viewItems.size());
    EXPECT_EQ(viewItems[at + 1], Child<QMenu>(*form, "SkinSubmenu")->menuAction());
    EXPECT_TRUE(viewItems[at + 2]->isSeparator());
    EXPECT_EQ(menu->title(), QString::fromUtf8("Sprache"));

    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(Image(items[0]->icon()), Flag("en"));
    EXPECT_EQ(Image(items[1]->icon()), Flag("de"));
    // Russian has a catalogue but no flag, so its entry has no icon.
    EXPECT_TRUE(items[2]->icon().isNull());
    EXPECT_EQ(Image(menu->icon()), Flag("de"));
    QActionGroup* group = items[0]->actionGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExclusive());
    for (QAction* item : items) {
        EXPECT_EQ(item->actionGroup(), group);
        EXPECT_TRUE(item->isCheckable());
    }

    // Russian's catalogue holds German text here; only the code in use and the menu state are
    // checked.
    items[2]->trigger();
    EXPECT_EQ(CurrentLanguage(), "ru");
    EXPECT_EQ(Entries(*form), QStringList({"English", "German", "Russian*"}));
    // No Russian flag: the submenu has no image.
    EXPECT_TRUE(menu->icon().isNull());
    items[0]->trigger();
    EXPECT_EQ(Entries(*form), QStringList({"English*", "German", "Russian"}));
    EXPECT_EQ(Image(menu->icon()), Flag("en"));
}

TEST_F(MainFormLanguageTest, NoFlagsNoCataloguesOnlyEnglish) {
    MakeLocale({}, {});
    auto form = Start("de");
    EXPECT_EQ(Entries(*form), QStringList({"English*"}));
    EXPECT_TRUE(LangMenu(*form)->actions()[0]->icon().isNull());
    EXPECT_TRUE(LangMenu(*form)->icon().isNull());
}

TEST_F(MainFormLanguageTest, SwitchingToGermanAndBackTranslatesAtOnce) {
    // The build's real catalogues, so titles and toolkit texts are truly translated.
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    auto form = Start("en");
    EXPECT_EQ(Image(LangMenu(*form)->icon()), Flag("en"));
    Choose(*form, "de");
    EXPECT_EQ(CurrentLanguage(), "de");
    EXPECT_EQ(LangMenu(*form)->title(), QString::fromUtf8("Sprache"));
    EXPECT_EQ(Image(LangMenu(*form)->icon()), Flag("de"));
    // The toolkit's own texts (the print dialog's, the standard buttons') follow.
    EXPECT_TRUE(HasToolkitTranslation());
    // The toolkit's strings switch along with the program's: German here, and the untranslated
    // text after going back to English.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Abbrechen"));
    Choose(*form, "en");
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_EQ(LangMenu(*form)->title(), "Language");
    EXPECT_EQ(Image(LangMenu(*form)->icon()), Flag("en"));
    EXPECT_FALSE(HasToolkitTranslation());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    Choose(*form, "ru");
    form.reset();
    EXPECT_EQ(TIniFile(ConfigPath).Document().ReadString("Lang", "Language", "?"), "ru");
    // Both the raw ini value and the start-up reader see the last choice.
    EXPECT_EQ(ReadStartLanguage(SettingsFiles{ConfigPath, Dir / "default.ini"}), "ru");
}

TEST_F(MainFormLanguageTest, EveryWindowIsToldOnceInItsOrder) {
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    auto form = Start("en");
    std::vector<std::string> log;
    TLogFilter mainLog("MainForm", log);
    form->installEventFilter(&mainLog);
    // Inside the main window, inside another of the program's windows, on their own, and one window
    // that is none of the program's.
    auto* about = new TRecorder("AboutBox", form.get(), log);
    new TRecorder("Inside", about, log);
    new TRecorder("ErrorForm", form.get(), log);
    auto* preview = new TRecorder("PreviewForm", form.get(), log);
    new TRecorder("PageSetupDlg", preview, log);
    // The parentless recorders are declared after log, so they are destroyed before it; the others
    // are owned by their Qt parents.
    TRecorder report("ExceptionDlg", nullptr, log);
    TRecorder stray("Stray", nullptr, log);
    TRecorder update("UpdateForm", nullptr, log);
    report.show();

    Choose(*form, "de");
    // Lets queued events run so every notification is in the log before it is compared.
    RunUntilIdle();
    // This is not the order of creation. The main window comes first and UpdateForm, never shown,
    // second. ErrorForm, made before PreviewForm, comes after it and PageSetupDlg. Nested windows
    // follow right after their parent, each window appears once, and the one with an unknown name
    // is last.
    const std::vector<std::string> order = {"MainForm",  "UpdateForm",   "AboutBox",
                                            "Inside",    "PreviewForm",  "PageSetupDlg",
                                            "ErrorForm", "ExceptionDlg", "Stray"};
    EXPECT_EQ(log, order);
    log.clear();
    Choose(*form, "en");
    RunUntilIdle();
    EXPECT_EQ(log, order);
    form->removeEventFilter(&mainLog);
}

TEST_F(MainFormLanguageTest, CountsTakeRussianPluralFormsAfterTheSwitch) {
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    // 1 and 21 share one form, 2 takes another and 5 a third.
    const std::pair<int, const char*> rows[] = {
        {1, "1 табулатура"}, {2, "2 табулатуры"}, {5, "5 табулатур"}, {21, "21 табулатура"}};
    for (const auto& [count, text] : rows) {
        // A new window for each count, since each count has its own catalogue file.
        auto form = Show("[Lang]\nLanguage=en\n[Main]\nDatabaseName=" + Catalogue(count) + "\n");
        form->WaitForQueryThreads();
        // The count must be known before the switch, which then changes only the wording.
        RunUntilIdle();
        Choose(*form, "ru");
        EXPECT_EQ(form->TabCountText(), QString::fromUtf8(text));
        Choose(*form, "en");
        EXPECT_EQ(form->TabCountText(), QString::number(count) + (count == 1 ? " tablature" : " tablatures"));
    }
}

TEST_F(MainFormLanguageTest, SettingsOkSwitchesAtOnceAndRebuildsTheMenu) {
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    auto form = Start("en");
    form->OpenSettings();
    TSettingsForm* settings = form->SettingsForm();
    auto* selector = Child<QComboBox>(*settings, "CBLanguage");
    // Chosen but then cancelled: the language stays, and when reopened the selector shows English
    // again.
    selector->setCurrentIndex(selector->findText("German"));
    // Cancel keeps the language.
    settings->BtnCancelClick();
    EXPECT_EQ(CurrentLanguage(), "en");
    form->OpenSettings();
    EXPECT_EQ(selector->currentText(), "English");
    selector->setCurrentIndex(selector->findText("German"));
    Child<QPushButton>(*settings, "BtnOK")->click();
    EXPECT_EQ(CurrentLanguage(), "de");
    EXPECT_EQ(LangMenu(*form)->title(), QString::fromUtf8("Sprache"));
    // The menu is rebuilt with German checked and bold, and the submenu shows the German flag.
    EXPECT_EQ(Entries(*form), QStringList({"English", "German*", "Russian"}));
    EXPECT_EQ(Image(LangMenu(*form)->icon()), Flag("de"));
    form->OpenSettings();
    EXPECT_EQ(selector->currentText(), "German");
    settings->BtnCancelClick();
    form.reset();
    EXPECT_EQ(TIniFile(ConfigPath).Document().ReadString("Lang", "Language", "?"), "de");
}

} // namespace
