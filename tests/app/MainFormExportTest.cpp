/*
 * Drives the Database menu's export commands through the real main window. The fixture's
 * ChooseSaveFile hook records each save dialog's title, filters, suffix and whether it would
 * confirm overwriting, then answers with Target; RunModal records every message box as title and
 * text and fails on any other window. Start builds a catalogue of three known rows plus a chosen
 * number of generated ones and waits for the list to load. Tests trigger an export, then read the
 * written file, the status text and the recorded boxes, and TShowCounter checks whether the
 * progress window was shown at all.
 */
#include "../output/OutputTestSupport.h"
#include "MainFormTestSupport.h"
#include "app/ExportDlg.h"
#include "app/browse/SongsGrid.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <sys/stat.h>

// Exporting the catalogue from the Database menu's Export submenu.

namespace {

class MainFormExportTest : public TMainFormFixture {
protected:
    void SetUp() override {
        TMainFormFixture::SetUp();
        Hooks.ChooseSaveFile = [this](QFileDialog& dialog) {
            // AsksOverwrite is true when the dialog itself would confirm replacing an existing
            // file.
            Dialogs.push_back({dialog.windowTitle(), dialog.nameFilters().join(";"), dialog.defaultSuffix(),
                               !dialog.testOption(QFileDialog::DontConfirmOverwrite)});
            return QString::fromStdString(Target);
        };
        Hooks.RunModal = [this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                // Each box is stored as its title and text joined by ": ", so tests can tell
                // errors from warnings.
                Boxes.push_back(box->windowTitle() + ": " + box->text());
                return int(QMessageBox::Ok);
            }
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        };
    }

    // Titles in natural order T1, T2, T3; artists B, A, C; count more rows after them.
    std::unique_ptr<TMainForm> Start(int more = 0) {
        // The recursive CTE counts i from 1 to more. When more is 0, n still yields 1, and the
        // final WHERE keeps no row. For more = 2 it adds 'More 1' and 'More 2' by artist D, with
        // files /t/m1 and /t/m2 and sizes 1 and 2.
        const std::string db = Dir / "tabs.db3";
        MakeCatalogue(db, 3, "3",
                      "INSERT INTO tablatures(title, artist, album, year, filename, filesize) VALUES"
                      "('T1', 'B', 'X', 1999, '/t/1.gp5', 1024), ('T2', 'A', 'Y', NULL, '/t/2.gp5', 2048),"
                      "('T3', 'C', 'Y', 2010, '/t/3.gp5', 3072);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(more) +
                          ") INSERT INTO tablatures(title, artist, filename, filesize) "
                          "SELECT 'More ' || i, 'D', '/t/m' || i, i FROM n WHERE " +
                          std::to_string(more) + " > 0;");
        auto form = Show(Config(db));
        form->WaitForQueryThreads();
        return form;
    }
    // Sorts the tablature list by artist, descending.
    static void SortByArtistDescending(TMainForm& form) {
        auto* grid = Child<TSongsGridView>(form, "SongsGrid");
        // The artist heading is clicked twice, and the test relies on the second click leaving the
        // order descending: artists C, B, A.
        grid->ClickHeading("artist", false);
        grid->ClickHeading("artist", false);
        // The sort reruns the query, so its threads are waited for.
        form.WaitForQueryThreads();
    }

    struct TDialogSeen {
        QString Title, Filter, Suffix;
        bool AsksOverwrite;
    };

    std::string Target = Dir / "out";
    std::vector<TDialogSeen> Dialogs;
    std::vector<QString> Boxes;
};

// Where each text first stands in the file, in the order given; npos for a missing one.
std::vector<size_t> Positions(const std::string& bytes, std::initializer_list<const char*> texts) {
    // Only the first occurrence of each text counts, so a text that also appears earlier in the
    // file takes that earlier position.
    std::vector<size_t> at;
    for (const char* text : texts)
        at.push_back(bytes.find(text));
    return at;
}

// The titles of an Access database's rows, in table order; empty without mdb-export.
std::string AccessTitles(const std::string& file) {
    // -H drops the header line, -Q drops the quotes around text and cut keeps the first column,
    // the title; a nonzero exit status gives an empty string.
    const auto [status, output] =
        RunCommand("mdb-export -H -Q " + Quoted(file) + " tablatures | cut -d, -f1");
    return status == 0 ? output : "";
}

TEST_F(MainFormExportTest, TheSubmenuOffersTheFourKindsInOrder) {
    auto form = Start();
    QMenu* menu = Child<QMenu>(*form, "ExportMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Export");
    std::vector<QString> database;
    for (const QAction* action : Child<QMenu>(*form, "DatabaseMenu")->actions())
        database.push_back(action->isSeparator() ? "-" : action->text());
    // Export sits as a submenu between Open Database and the second separator.
    EXPECT_EQ(database, (std::vector<QString>{"&Update", "-", "&New Database", "&Open Database...", "Export",
                                              "-", "&Properties", "&Exit"}));
    const char* const names[] = {"AExportMDB", "AExportXLS", "AExportXML", "AExportHTML"};
    ASSERT_EQ(menu->actions().size(), 4);
    const struct {
        const char* Caption;
        const char* ToolTip;
        const char* StatusTip;
    } rows[] = {
        {"MS Access", "Export to MS Access", "Export database to MS Access format (.mdb)"},
        {"MS Excel", "Export to MS Excel", "Export database to MS Excel format (.xls)"},
        {"XML", "Export to XML", "Export database to XML format (.xml)"},
        {"HTML", "Export to HTML", "Export database to HTML format (.htm)"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const QAction* action = menu->actions()[i];
        // Each menu entry is the same action that is registered under its name, and each is
        // enabled.
        EXPECT_EQ(action, form->Action(names[i]));
        EXPECT_EQ(action->text(), rows[i].Caption);
        EXPECT_EQ(action->toolTip(), rows[i].ToolTip);
        EXPECT_EQ(action->statusTip(), rows[i].StatusTip);
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_TRUE(action->isEnabled());
    }
}

// Each kind writes every tablature in the list's sort order, whatever the list shows.
TEST_F(MainFormExportTest, EachKindExportsEveryRowInTheListsSortOrder) {
    auto form = Start();
    // Descending by artist gives C, B, A, which is T3, T1, T2: the order every export must follow.
    SortByArtistDescending(*form);
    // The list shows one artist only; the export still has all three.
    Child<TSongsGridView>(*form, "SongsGrid")
        ->setCurrentIndex(Child<TSongsGridView>(*form, "SongsGrid")->model()->index(0, 0));
    // After the sort, row 0 is artist C, so selecting its artist leaves one row in the list.
    form->Action("ASelectArtist")->trigger();
    form->WaitForQueryThreads();
    ASSERT_EQ(Child<TSongsGridView>(*form, "SongsGrid")->model()->rowCount(), 1);

    const struct {
        const char* Command;
        const char* Filter;
        const char* Suffix;
        bool AsksOverwrite;
    } kinds[] = {
        {"AExportMDB", "MS Access Database (*.mdb)", "mdb", true},
        {"AExportXLS", "MS Excel Files (*.xls)", "xls", false},
        {"AExportXML", "XML Files (*.xml)", "xml", false},
        {"AExportHTML", "HTML Files (*.htm)", "htm", false},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Command);
        Target = Dir / (std::string("out.") + kind.Suffix);
        // Each target already exists with other bytes; only the Access kind has its dialog confirm
        // the overwrite.
        WriteFile(Target, "earlier");
        form->Action(kind.Command)->trigger();
        ASSERT_FALSE(Dialogs.empty());
        EXPECT_EQ(Dialogs.back().Title, form->Action(kind.Command)->toolTip());
        EXPECT_EQ(Dialogs.back().Filter, kind.Filter);
        EXPECT_EQ(Dialogs.back().Suffix, kind.Suffix);
        EXPECT_EQ(Dialogs.back().AsksOverwrite, kind.AsksOverwrite);
        EXPECT_EQ(form->StatusText(), "3 tablatures exported.");
        const std::string bytes = FileBytes(Target);
        // The Access file is binary and is read with mdb-export when that is installed; without it
        // the check is skipped.
        if (std::string(kind.Suffix) == "mdb") {
            if (FindProgram("mdb-export").empty())
                continue;
            EXPECT_EQ(AccessTitles(Target), "T3\nT1\nT2\n");
        } else {
            // The text kinds must contain the three titles in sort order.
            const std::vector<size_t> at = Positions(bytes, {"T3", "T1", "T2"});
            EXPECT_NE(at[0], std::string::npos);
            EXPECT_LT(at[0], at[1]);
            EXPECT_LT(at[1], at[2]);
            EXPECT_EQ(at[2] == std::string::npos, false);
        }
    }
    EXPECT_TRUE(Boxes.empty());
}

// Cancel takes effect at the next progress step: the file is complete in form and holds fewer rows.
TEST_F(MainFormExportTest, CancelEndsALongExportWithACompleteFile) {
    // 1000 generated rows plus three known ones, 1003 in all.
    auto form = Start(1000);
    Target = Dir / "out.xml";
    int shown = -1;
    WhenModal<TExportDlg>([&](TExportDlg& window) {
        EXPECT_EQ(window.windowTitle(), "Exporting database...");
        // Only the first progress report is acted on, by clicking Cancel once.
        QObject::connect(&window, &TExportDlg::ProgressShown, &window, [&](int percent) {
            if (shown >= 0)
                return;
            shown = percent;
            Child<QPushButton>(window, "BtnCancel")->click();
        });
    });
    form->Action("AExportXML")->trigger();
    EXPECT_GT(shown, 0);
    const std::string xml = FileBytes(Target);
    size_t rows = 0;
    // "<tablature>" does not match the enclosing "<tablatures>" tag, whose next character is s, so
    // only row elements are counted.
    for (size_t at = xml.find("<tablature>"); at != std::string::npos; at = xml.find("<tablature>", at + 1))
        ++rows;
    EXPECT_GT(rows, 0u);
    EXPECT_LT(rows, 1003u);
    // Fewer than all rows, and a multiple of 200, so writing stopped at a step boundary.
    EXPECT_EQ(rows % 200, 0u);
    // The closing root tag with CRLF shows that the file was finished despite the cancel.
    EXPECT_TRUE(xml.ends_with("</tablatures>\r\n"));
    EXPECT_EQ(form->StatusText(), QString("Export stopped: %1 tablatures written.").arg(rows));
    EXPECT_TRUE(Boxes.empty());
}

// Counts the showings of windows of type T while it lives.
template <class T> class TShowCounter : public QObject {
public:
    // The filter is installed on the whole application, so every object's events pass through it;
    // destroying the counter removes the filter.
    TShowCounter() { qApp->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<T*>(watched))
            ++Count;
        // Returning false lets every event go on to its target.
        return false;
    }
};

// Refused targets: a read-only file, the open catalogue; and the Access template that cannot be put
// in place. Each is told in a box, and no file is written or changed.
TEST_F(MainFormExportTest, RefusedTargetsAreToldAndLeftAsTheyWere) {
    auto form = Start();
    const std::string readOnly = Dir / "locked.xml";
    WriteFile(readOnly, "locked");
    ::chmod(readOnly.c_str(), 0444);
    // The catalogue's bytes are kept to prove that nothing is written to it.
    const std::string catalogue = Dir / "tabs.db3";
    const std::string catalogueBytes = FileBytes(catalogue);
    // An Access export into a folder that does not exist is the case where the template cannot be
    // put in place.
    const std::string noFolder = Dir / "missing/out.mdb";
    const struct {
        const char* Command;
        std::string Target;
        std::string Box;
    } cases[] = {
        {"AExportXML", readOnly,
         "Error: Cannot export database\n" + readOnly +
             "\nFile is read only. Please select another file name."},
        {"AExportMDB", readOnly,
         "Error: Cannot export database\n" + readOnly +
             "\nFile is read only. Please select another file name."},
        {"AExportXLS", catalogue, "Error: \"" + catalogue + "\" is the open catalogue; choose another file."},
        {"AExportMDB", catalogue, "Error: \"" + catalogue + "\" is the open catalogue; choose another file."},
        {"AExportMDB", noFolder, "Error: Cannot create file \"" + noFolder + "\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command + (" " + c.Target));
        Boxes.clear();
        Target = c.Target;
        // Told before any progress is shown.
        TShowCounter<TExportDlg> progress;
        // The counter is created fresh for each case, so a progress window from one case cannot
        // count for another.
        form->Action(c.Command)->trigger();
        EXPECT_EQ(progress.Count, 0);
        ASSERT_EQ(Boxes.size(), 1u);
        // Only the start of the box is compared, so further text after it is allowed.
        EXPECT_TRUE(Boxes[0].startsWith(QString::fromStdString(c.Box))) << Boxes[0].toStdString();
    }
    EXPECT_EQ(FileBytes(readOnly), "locked");
    EXPECT_EQ(FileBytes(catalogue), catalogueBytes);
    // The missing folder is not created as a side effect.
    EXPECT_FALSE(std::filesystem::exists(Dir / "missing"));
}

// A worksheet holds 65,536 rows; the rest are left out and the user is told so.
TEST_F(MainFormExportTest, AnExcelExportOverTheRowLimitSaysSo) {
    // 65,536 generated rows plus the three known ones exceed the worksheet's limit by three.
    auto form = Start(65536);
    Target = Dir / "big.xls";
    form->Action("AExportXLS")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].startsWith("Warning: ")) << Boxes[0].toStdString();
    // The warning does not stop the file from being written.
    EXPECT_TRUE(std::filesystem::exists(Target));
}

} // namespace
