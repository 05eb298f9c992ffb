/*
 * Checks that a language switch at run time retranslates windows in place. TTextWalk turns a
 * window and everything under it into sorted "path|kind|text" entries. RetranslateTest builds each
 * WindowCases window in English, switches it to German or Russian by sending LanguageChange events
 * to its receivers, and then switches it back. It compares the three walks with the walk of a
 * window built fresh in that language. The other tests check state that must survive a switch: the
 * chosen search field, the plural of the status count, the stage of a running scan and the width
 * of the progress windows. UseLanguage changes the language for all later code, so each test
 * returns to English at its end.
 */
#include "MainFormTestSupport.h"
#include "app/AboutBox.h"
#include "app/BalloonHint.h"
#include "app/CannotOpenDlg.h"
#include "app/ErrorForm.h"
#include "app/ExceptionDlg.h"
#include "app/ExportDlg.h"
#include "app/InfoForm.h"
#include "app/NewDBForm.h"
#include "app/QtText.h"
#include "app/ScanDoneWnd.h"
#include "app/ScanForm.h"
#include "app/SettingsForm.h"
#include "app/SongsFindDialog.h"
#include "app/UpdateForm.h"
#include "app/ZipDlg.h"
#include "app/ZipExistsDlg.h"
#include "app/browse/SQLForm.h"
#include "app/browse/SongsGrid.h"
#include "app/print/PageSetupDlg.h"
#include "app/print/PreviewForm.h"
#include "base/FillText.h"
#include "catalogue/CatalogueConnection.h"
#include "catalogue/Statistics.h"
#include "readers/TabFormats.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>

#include <algorithm>

// Lets gtest print QString values as quoted UTF-8 text in the messages of failed checks, such as
// the comparisons of StatusText.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A language switch retranslates every window in place: the window told of the change shows what
// the same window built in the new language shows, and switching back gives the English texts again.

namespace {

// Fields whose texts are not translated (names, code pages, colours, the user's SQL) and what is
// inside them.
const char* const Untranslated[] = {"CBLanguage",     "CBCodePage",     "SQLMemo",
                                    "EGridTextColor", "EGridEvenColor", "EGridOddColor"};

// Builds the object's place from the top ancestor down, naming each level by objectName or, when
// that is empty, by class name. An unnamed label in a window named "InfoForm" gives
// "InfoForm/QLabel". Unnamed siblings of one class share a path, so their entries differ only by
// kind and text.
QString PathOf(const QObject* object) {
    QStringList parts;
    for (const QObject* o = object; o; o = o->parent())
        parts.prepend(o->objectName().isEmpty() ? QString(o->metaObject()->className()) : o->objectName());
    return parts.join('/');
}

// Checks the object and each of its ancestors, so the parts Qt builds inside a listed field, such
// as a combo box's list view, are skipped along with it.
bool InUntranslatedField(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent())
        for (const char* name : Untranslated)
            if (o->objectName() == name)
                return true;
    return false;
}

// Every text a user sees in window and in what it holds, as "where|what|text", sorted.
class TTextWalk {
public:
    // findChildren searches recursively, so every descendant is visited once after the window
    // itself. Sorting makes two walks of equal content compare equal whatever order the children
    // were created in.
    explicit TTextWalk(const QWidget& window) {
        Visit(&window);
        for (const QObject* object : window.findChildren<QObject*>())
            Visit(object);
        std::sort(Entries.begin(), Entries.end());
    }
    // Compared between walks with == and reported through Difference when they differ.
    QStringList Entries;
    // The texts alone.
    QStringList Texts;

private:
    // Empty texts are left out, so an unset tooltip, status tip or placeholder adds no entry.
    void Add(const QObject* object, const char* what, const QString& text) {
        if (text.isEmpty())
            return;
        Entries << PathOf(object) + "|" + what + "|" + text;
        Texts << text;
    }
    void Visit(const QObject* object) {
        if (InUntranslatedField(object))
            return;
        // Actions are not widgets: their three texts are taken and none of the widget cases below
        // applies.
        if (const auto* action = qobject_cast<const QAction*>(object)) {
            Add(action, "text", action->text());
            Add(action, "tooltip", action->toolTip());
            Add(action, "status", action->statusTip());
            return;
        }
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (!widget)
            return;
        // Only windows, docks and tool bars show a title, so the windowTitle of any other widget
        // is ignored.
        if (widget->isWindow() || qobject_cast<const QDockWidget*>(widget) ||
            qobject_cast<const QToolBar*>(widget))
            Add(widget, "title", widget->windowTitle());
        Add(widget, "tooltip", widget->toolTip());
        Add(widget, "status", widget->statusTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            Add(label, "text", label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            Add(button, "text", button->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            Add(group, "title", group->title());
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            Add(menu, "title", menu->title());
        if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                Add(tabs, "tab", tabs->tabText(i));
        // A tab bar inside a QTabWidget is skipped because the tab widget has already reported its
        // tabs, which would otherwise appear twice.
        if (const auto* bar = qobject_cast<const QTabBar*>(widget);
            bar && !qobject_cast<QTabWidget*>(bar->parent()))
            for (int i = 0; i < bar->count(); ++i)
                Add(bar, "tab", bar->tabText(i));
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                Add(combo, "item", combo->itemText(i));
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            Add(edit, "placeholder", edit->placeholderText());
            Add(edit, "text", edit->text());
        }
        if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
            for (const QString& line : memo->toPlainText().split('\n'))
                Add(memo, "line", line);
        if (const auto* list = qobject_cast<const QListWidget*>(widget))
            for (int i = 0; i < list->count(); ++i)
                Add(list, "item", list->item(i)->text());
        // Only the first column of a table widget is read, and empty cells give nothing.
        if (const auto* table = qobject_cast<const QTableWidget*>(widget))
            for (int row = 0; row < table->rowCount(); ++row)
                if (const QTableWidgetItem* cell = table->item(row, 0))
                    Add(table, "cell", cell->text());
        // QTableWidget is also a QTableView, so a table widget gives both its column 0 cells and
        // its headings. With a TSortHeaderView the heading comes from its HeadingText rather than
        // from the model.
        if (const auto* view = qobject_cast<const QTableView*>(widget); view && view->model()) {
            const auto* sorted = qobject_cast<const TSortHeaderView*>(view->horizontalHeader());
            for (int column = 0; column < view->model()->columnCount(); ++column)
                Add(view, "heading",
                    sorted ? sorted->HeadingText(column)
                           : view->model()->headerData(column, Qt::Horizontal).toString());
        }
    }
};

// The entries of one list missing from the other, both ways, for a readable failure.
std::string Difference(const QStringList& a, const QStringList& b) {
    std::string text;
    for (const QString& entry : a)
        if (!b.contains(entry))
            text += "\n  only first:  " + entry.toStdString();
    for (const QString& entry : b)
        if (!a.contains(entry))
            text += "\n  only second: " + entry.toStdString();
    return text;
}

// sendEvent delivers synchronously, so every receiver has handled the change when this returns. A
// fresh event is made for each receiver, in the order given.
void SendLanguageChange(const std::vector<QWidget*>& receivers) {
    for (QWidget* receiver : receivers) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(receiver, &change);
    }
}

// A window built for the table, with what it needs kept alive beside it.
struct TBuilt {
    // Owns whatever the window needs, or the window itself, with its type erased; Window points
    // into it and is valid only while Keep lives.
    std::shared_ptr<void> Keep;
    QWidget* Window = nullptr;
    // Told of the change in this order, as the main window tells the program's windows; the
    // window itself when empty.
    std::vector<QWidget*> Receivers;
};

// The raw pointer is taken before the unique_ptr is moved from. The shared_ptr<T> keeps T's
// deleter after it is converted to shared_ptr<void>.
template <class T> TBuilt Own(std::unique_ptr<T> window) {
    QWidget* shown = window.get();
    return {std::shared_ptr<T>(std::move(window)), shown, {}};
}

// Where the windows of a case keep their files; each build gets a folder of its own.
struct TCaseFolder {
    TTempDir Dir;
    int Builds = 0;
    // Returns build1, build2 and so on under Dir, so the English build and the fresh build in the
    // new language never share a config or a catalogue.
    std::string Next() { return Dir / ("build" + std::to_string(++Builds)); }
};

struct TWindowCase {
    const char* Name;
    // Builds the window in the language given, which is in use when it is called.
    std::function<TBuilt(const std::string& language, TCaseFolder& folder)> Build;
};

void PrintTo(const TWindowCase& c, std::ostream* out) {
    *out << c.Name;
}

// A catalogue of three tablatures whose names are no texts of the program.
std::string SmallCatalogue(const std::string& folder) {
    // The folder has to exist before the catalogue file can be written inside it.
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/tabs.db3";
    MakeCatalogue(path, 3, "3",
                  "INSERT INTO tablatures(title, artist, album, filename, filesize) VALUES"
                  "('Zebrafish', 'Quxley', 'Vexora', '/t/1.gp5', 2048),"
                  "('Zebrine', 'Quxley', 'Wendale', '/t/2.gp5', 1024),"
                  "('Yarrowby', 'Plumtree', 'Vexora', '/t/3.gp5', 512);"
                  "INSERT INTO errors(filename, error) VALUES('/t/4.gp5', 'Cannot read file');");
    return path;
}

// The main window over a small catalogue, settled; mode "search" leaves it showing search results.
struct TMainWindow {
    std::unique_ptr<TMainForm> Form;

    // Running events, waiting for the query threads and running events again lets the query
    // results reach the window before it is walked.
    TMainWindow(const std::string& language, const std::string& folder, bool search) {
        const std::string db = SmallCatalogue(folder);
        WriteFile(folder + "/config.ini",
                  "[Lang]\nLanguage=" + language + "\n[Main]\nDatabaseName=" + db + "\n");
        Form = std::make_unique<TMainForm>(SettingsFiles{folder + "/config.ini", folder + "/default.ini"});
        Form->show();
        RunUntilIdle();
        Form->WaitForQueryThreads();
        RunUntilIdle();
        if (search) {
            // "Zeb" occurs only in the titles Zebrafish and Zebrine, so two of the three rows
            // remain.
            Child<QLineEdit>(*Form, "SearchEditBox")->setText("Zeb");
            Form->Action(TCommandId::AFind)->trigger();
            Form->WaitForQueryThreads();
            RunUntilIdle();
        }
    }
};

TBuilt MainWindow(const std::string& language, TCaseFolder& folder, bool search) {
    // The holder is shared so that the main window lives exactly as long as TBuilt::Keep.
    auto main = std::make_shared<TMainWindow>(language, folder.Next(), search);
    return {main, main->Form.get(), {}};
}

TBuilt SettingsWindow(const std::string& language, TCaseFolder& folder) {
    // The settings window opens over a settled main window, and the one holder keeps both alive.
    auto main = std::make_shared<TMainWindow>(language, folder.Next(), false);
    main->Form->OpenSettings(true);
    TSettingsForm* settings = main->Form->SettingsForm();
    // The main window first: the settings window's lists show the main window's captions.
    return {main, settings, {main->Form.get(), settings}};
}

TBuilt InfoWindow(TCaseFolder& folder) {
    struct THeld {
        TCatalogueConnection Db;
        TInfoForm Form;
    };
    // One catalogue for both windows, which show its path.
    const std::string db = folder.Dir / "info/tabs.db3";
    // Later builds of the case reuse the file that the first build wrote.
    if (!std::filesystem::exists(db))
        SmallCatalogue(folder.Dir / "info");
    auto held = std::make_shared<THeld>();
    // Db is declared before Form in THeld, so the form is destroyed before the connection it was
    // filled from.
    held->Db.Open(db);
    held->Form.Fill(held->Db, db);
    return {held, &held->Form, {}};
}

TBuilt FindDialog() {
    struct THeld {
        QStandardItemModel Model{1, 1};
        QTableView View;
        TSongsFindDialog* Dialog = nullptr;
    };
    auto held = std::make_shared<THeld>();
    // One cell to search in, holding a title that is no text of the program.
    held->Model.setItem(0, 0, new QStandardItem("Zebrafish"));
    held->View.setModel(&held->Model);
    held->Dialog = new TSongsFindDialog(&held->View);
    Child<QLineEdit>(*held->Dialog, "FindEdit")->setText("Nowhere");
    // The search text is in no cell, so the walk also covers whatever the dialog shows after a
    // search that finds nothing.
    held->Dialog->FindNext(false);
    return {held, held->Dialog, {}};
}

TBuilt Preview() {
    auto form = std::make_unique<TPreviewForm>(nullptr, TPreviewSteps{});
    form->show();
    // EXPECT_TRUE records a failure if the preview never renders, but the window is still returned
    // and walked.
    EXPECT_TRUE(WaitUntil([&] { return form->Rendered(); }));
    return Own(std::move(form));
}

TBuilt Balloon() {
    auto anchor = std::make_shared<QWidget>();
    anchor->show();
    // QT_TR_NOOP hands over the English source texts, which is what the balloon needs in order to
    // translate them again later.
    TBalloonHint* balloon =
        TBalloonHint::ShowTranslated(anchor.get(), QT_TR_NOOP("Error"),
                                     QT_TR_NOOP("Select at least one directory!"), TBalloonIcon::Warning, 0);
    // Only the anchor is told of the change, so the balloon's texts are expected to follow through
    // it.
    return {anchor, balloon, {anchor.get()}};
}

// Only the main window, settings and info cases use the language and folder they are given; the
// rest build their window without a catalogue.
const TWindowCase WindowCases[] = {
    {"MainWindow", [](const std::string& l, TCaseFolder& f) { return MainWindow(l, f, false); }},
    {"MainWindowSearching", [](const std::string& l, TCaseFolder& f) { return MainWindow(l, f, true); }},
    {"SettingsForm", [](const std::string& l, TCaseFolder& f) { return SettingsWindow(l, f); }},
    {"NewDBForm", [](auto&, auto&) { return Own(std::make_unique<TNewDBForm>()); }},
    {"UpdateForm", [](auto&, auto&) { return Own(std::make_unique<TUpdateForm>()); }},
    {"ScanForm", [](auto&, auto&) { return Own(std::make_unique<TScanForm>()); }},
    {"ScanDoneWnd",
     [](auto&, auto&) {
         auto notice = std::make_unique<TScanDoneWnd>();
         notice->SetResult(3, 2, 65000);
         return Own(std::move(notice));
     }},
    {"AboutBox", [](auto&, auto&) { return Own(std::make_unique<TAboutBox>()); }},
    {"CannotOpenDlg",
     [](auto&, auto&) {
         auto dialog = std::make_unique<TCannotOpenDlg>(nullptr);
         dialog->SetError("/t/tabs.db3\nfile is not a database");
         return Own(std::move(dialog));
     }},
    {"ZipDlg", [](auto&, auto&) { return Own(std::make_unique<TZipDlg>()); }},
    {"ExportDlg", [](auto&, auto&) { return Own(std::make_unique<TExportDlg>()); }},
    {"ZipExistsDlg",
     [](auto&, auto&) {
         auto dialog = std::make_unique<TZipExistsDlg>();
         dialog->SetFileName("/t/tabs.zip");
         return Own(std::move(dialog));
     }},
    {"InfoForm", [](auto&, TCaseFolder& f) { return InfoWindow(f); }},
    {"ErrorForm",
     [](auto&, auto&) {
         auto form = std::make_unique<TErrorForm>();
         form->SetErrors({{"/t/4.gp5", "Cannot read file"}});
         return Own(std::move(form));
     }},
    {"ExceptionDlg",
     [](auto&, auto&) {
         auto dialog = std::make_unique<TExceptionDlg>();
         dialog->SetFailure("Cannot write database", "std::runtime_error", "TMainForm");
         return Own(std::move(dialog));
     }},
    {"SongsFindDialog", [](auto&, auto&) { return FindDialog(); }},
    {"SQLForm",
     [](auto&, auto&) {
         auto form = std::make_unique<TSQLForm>(nullptr);
         form->Editor()->setPlainText("SELECT * FROM tablatures WHERE title = 'Title'");
         return Own(std::move(form));
     }},
    {"PreviewForm", [](auto&, auto&) { return Preview(); }},
    {"PageSetupDlg", [](auto&, auto&) { return Own(std::make_unique<TPageSetupDlg>(nullptr)); }},
    {"BalloonHint", [](auto&, auto&) { return Balloon(); }},
};

// Each window, switched to German and to Russian.
class RetranslateTest : public TMainFormFixture,
                        public testing::WithParamInterface<std::tuple<TWindowCase, const char*>> {
protected:
    // The language is set before building, so the window is created in it. A case that names no
    // receivers is told of changes through its window alone.
    TBuilt Build(const std::string& language) {
        UseLanguage(language);
        TBuilt built = std::get<0>(GetParam()).Build(language, Folder);
        if (built.Receivers.empty())
            built.Receivers = {built.Window};
        return built;
    }
    // The language is set first, so each receiver retranslates into it when the event arrives.
    static void Switch(const TBuilt& built, const std::string& language) {
        UseLanguage(language);
        SendLanguageChange(built.Receivers);
    }

    // gtest makes a new fixture for each parameter pair, so each pair gets a folder of its own.
    TCaseFolder Folder;
};

TEST_P(RetranslateTest, ASwitchShowsWhatTheWindowBuiltInTheNewLanguageShowsAndBack) {
    const std::string language = std::get<1>(GetParam());
    QStringList english, switched, back;
    {
        // The English build lives only in this block, so it and everything it keeps are destroyed
        // before the fresh build below.
        const TBuilt built = Build("en");
        english = TTextWalk(*built.Window).Entries;
        Switch(built, language);
        const TTextWalk translated(*built.Window);
        switched = translated.Entries;
        // No English source text is left where its translation differs.
        for (const QString& text : translated.Texts)
            EXPECT_EQ(QTr(text.toUtf8().constData()), text) << "left in English: " << text.toStdString();
        Switch(built, "en");
        back = TTextWalk(*built.Window).Entries;
    }
    EXPECT_FALSE(english.isEmpty());
    // This keeps a window that nothing translates from passing the comparisons below trivially.
    EXPECT_TRUE(switched != english) << "nothing changed";
    EXPECT_TRUE(back == english) << "back in English:" << Difference(back, english);
    // The language is set again here, after the switch back to English above.
    const TBuilt fresh = Build(language);
    const QStringList built = TTextWalk(*fresh.Window).Entries;
    EXPECT_TRUE(switched == built) << "switched, built in the language:" << Difference(switched, built);
    // English is restored for the tests that follow.
    UseLanguage("en");
}

// Twenty window cases times two languages give 40 tests, named by case and language, such as
// MainWindow_de.
INSTANTIATE_TEST_SUITE_P(EveryWindow, RetranslateTest,
                         testing::Combine(testing::ValuesIn(WindowCases), testing::Values("de", "ru")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param);
                         });

class RetranslateMainWindowTest : public TMainFormFixture {
protected:
    // Opens the main window on the small catalogue and lets its queries finish before the test
    // starts.
    std::unique_ptr<TMainForm> Start() {
        auto form = Show(Config(SmallCatalogue(Dir / "db")));
        form->WaitForQueryThreads();
        RunUntilIdle();
        return form;
    }
};

// The field chosen stays chosen under its new name; a position that names no field becomes "All".
TEST_F(RetranslateMainWindowTest, SearchFieldSelectorKeepsItsPosition) {
    auto form = Start();
    auto* selector = Child<QComboBox>(*form, "SearchComboBox");
    // Index -1 clears the choice; after the switch the selector must stand at index 3, the "All"
    // item.
    const struct {
        int Chosen;
        int Kept;
    } rows[] = {{0, 0}, {2, 2}, {3, 3}, {-1, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Chosen);
        // Each row starts from English, so the index is set among the English items.
        UseLanguage("en");
        SendLanguageChange({form.get()});
        selector->setCurrentIndex(row.Chosen);
        UseLanguage("de");
        SendLanguageChange({form.get()});
        EXPECT_EQ(selector->currentIndex(), row.Kept);
        QStringList items;
        for (int i = 0; i < selector->count(); ++i)
            items << selector->itemText(i);
        EXPECT_EQ(items, (QStringList{QTr("Title"), QTr("Artist"), QTr("Album"), QTr("All")}));
        // Proves that the items really changed language and were not left as QTr's unchanged
        // English.
        EXPECT_NE(items.front(), "Title");
    }
    UseLanguage("en");
}

// The count in the status bar takes the plural form the count needs in the new language.
TEST_F(RetranslateMainWindowTest, StatusCountUsesThePluralFormsOfTheNewLanguage) {
    auto form = Start();
    // With no search, all three rows are counted.
    EXPECT_EQ(form->StatusText(), "3 tablatures");
    // Russian uses a different ending for each of these three counts, so each count gets a row of
    // its own.
    const struct {
        int Rows;
        const char* Russian;
    } rows[] = {{3, "3 табулатуры"}, {1, "1 табулатура"}, {0, "0 табулатур"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Rows);
        UseLanguage("en");
        SendLanguageChange({form.get()});
        // "Yarrow" matches only Yarrowby and the other text matches no row, which gives counts 1
        // and 0. The row for 3 needs the unfiltered catalogue, so it comes first.
        if (row.Rows < 3) {
            Child<QLineEdit>(*form, "SearchEditBox")->setText(row.Rows ? "Yarrow" : "Nothing like it");
            form->Action(TCommandId::AFind)->trigger();
            form->WaitForQueryThreads();
            RunUntilIdle();
        }
        // FillText gives the expected English text with the count filled in, singular only for 1.
        ASSERT_EQ(form->StatusText(),
                  QString::fromStdString(FillText(row.Rows == 1 ? "%d tablature" : "%d tablatures",
                                                  {std::to_string(row.Rows)})));
        UseLanguage("ru");
        SendLanguageChange({form.get()});
        EXPECT_EQ(form->StatusText(), row.Russian);
    }
    UseLanguage("en");
}

// The stage a running scan shows is told again in the new language.
TEST(RetranslateScanForm, TheStageOfARunningScanFollowsTheLanguage) {
    // Translations are loaded from the locale folder of the build.
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    UseLanguage("en");
    TTempDir dir;
    WriteFile(dir / "a/1.gp5", Gp5File("Zebrafish"));
    TScanForm form;
    QString stage;
    bool switched = false;
    // The handler runs inside the scan while ProgressShown is emitted. switched makes it act only
    // on the first "Processing directory:" stage, and English is restored before the scan goes on.
    QObject::connect(&form, &TScanForm::ProgressShown, &form, [&](const QString& shown, const QString&) {
        if (switched || shown != "Processing directory:")
            return;
        switched = true;
        UseLanguage("de");
        SendLanguageChange({&form});
        stage = form.StageText();
        UseLanguage("en");
    });
    form.RunScan({dir / "a"}, ttAll, dir / "tabs.db3");
    EXPECT_TRUE(switched);
    // The expected text is looked up in German after the scan, because the handler restored
    // English.
    UseLanguage("de");
    EXPECT_EQ(stage, QTr("Processing directory:"));
    EXPECT_NE(stage, "Processing directory:");
    UseLanguage("en");
}

// The progress windows are as wide as their bar unless the title needs more: its bold text and
// room for the icon and three buttons of a title bar fit, built in the language and after a switch.
TEST(ProgressWindows, TheTitleFitsInEveryLanguage) {
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    UseLanguage("en");
    // These two are built once in English and switched through each language in turn, while zip
    // and exporting are built fresh for each language.
    TZipDlg switchedZip;
    TExportDlg switchedExport;
    for (const char* language : {"en", "de", "ru"}) {
        UseLanguage(language);
        SendLanguageChange({&switchedZip, &switchedExport});
        TZipDlg zip;
        TExportDlg exporting;
        for (QDialog* dialog :
             std::initializer_list<QDialog*>{&zip, &exporting, &switchedZip, &switchedExport}) {
            SCOPED_TRACE(std::string(language) + " " + dialog->windowTitle().toStdString());
            // adjustSize gives the dialog the width its layout needs for its current texts.
            dialog->adjustSize();
            QFont bold = dialog->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            // The bold title plus four line heights: with a 150-pixel title and 16-pixel lines,
            // the dialog must be at least 214 pixels wide.
            EXPECT_GE(dialog->width(),
                      metrics.horizontalAdvance(dialog->windowTitle()) + 4 * metrics.height())
                << dialog->width();
        }
    }
    UseLanguage("en");
}

} // namespace
