/*
 * Checks the tablature list as the main window runs it. Covered are SQL queries typed into the SQL
 * window with their fallback on failure, and a status bar that follows the list's focus, current
 * row and marks. Also covered are re-sorting by heading clicks with the scroll position kept, and
 * the full and short views with a layout stored for the next start. The modal hook types Query
 * into the SQL window and accepts it, keeps each message box's text, and fails the test on any
 * other dialog. Start and RunSql wait for the query threads, so every check sees the refilled
 * rows.
 */
#include "MainFormTestSupport.h"
#include "app/browse/SQLForm.h"
#include "app/browse/SongsGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>

// The tablature list and the SQL window as the main window runs them.

namespace {

class MainFormListTest : public TMainFormFixture {
protected:
    void SetUp() override {
        // Base set-up runs first, so this hook replaces any it installed.
        TMainFormFixture::SetUp();
        // The SQL window gets the query typed; an error box is read and closed.
        Hooks.RunModal = [this](QDialog& dialog) {
            if (auto* sql = qobject_cast<TSQLForm*>(&dialog)) {
                // The query goes in before the window is accepted; RunSql sets Query before
                // triggering the command.
                sql->Editor()->setPlainText(Query);
                return int(QDialog::Accepted);
            }
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                Errors.push_back(box->text());
                return int(QMessageBox::Ok);
            }
            // Any other dialog is a failure and is rejected so the test can go on.
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        };
    }

    std::unique_ptr<TMainForm> Start(const std::string& config = "") {
        auto form = Show(config);
        form->WaitForQueryThreads();
        return form;
    }

    // Title order and artist order differ.
    std::string Catalogue() {
        const std::string path = Dir / "list.db3";
        // Rows are T1/B/X/1999/1 KB, T2/A/Y/2004/2 KB and T3/C/Y/2010/3 KB. Sorted by title they
        // read T1, T2, T3; by artist, T2, T1, T3.
        MakeCatalogue(path, 3, "3",
                      "INSERT INTO tablatures(title, artist, album, year, filename, filesize) VALUES"
                      "('T1', 'B', 'X', 1999, '/t/1.gp5', 1024), ('T2', 'A', 'Y', 2004, '/t/2.gp5', 2048),"
                      "('T3', 'C', 'Y', 2010, '/t/3.gp5', 3072);");
        return path;
    }

    void RunSql(TMainForm& form, const std::string& query) {
        Query = QString::fromStdString(query);
        form.Action("ASQLQuery")->trigger();
        form.WaitForQueryThreads();
    }

    QString Query;
    std::vector<QString> Errors;
};

TSongsGridView* Songs(const TMainForm& form) {
    return Child<TSongsGridView>(form, "SongsGrid");
}

// The list's rows, the value of field in each.
std::vector<std::string> Column(const TMainForm& form, const char* field) {
    // Matches the heading text exactly. No such heading gives an empty vector, and a further
    // heading with the same text would append its values as well.
    const QAbstractItemModel* model = Songs(form)->model();
    std::vector<std::string> values;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == field)
            for (int r = 0; r < model->rowCount(); ++r)
                values.push_back(model->index(r, c).data().toString().toStdString());
    return values;
}

int ColumnIndex(const TMainForm& form, const char* field) {
    const QAbstractItemModel* model = Songs(form)->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == field)
            return c;
    return -1;
}

QString InfoLine(const TMainForm& form) {
    return Child<QLabel>(form, "SongsInfoLabel")->text();
}

TEST_F(MainFormListTest, SqlQueryFillsTheListAndAFailedOneFallsBackToTheBrowseRows) {
    const std::string db = Catalogue();
    const auto form = Start(Config(db));
    ASSERT_TRUE(form->BrowseSession().CatalogueOpen());
    EXPECT_TRUE(form->Action("ASQLQuery")->isEnabled());
    const std::vector<std::string> browseRows{"T1", "T2", "T3"};
    ASSERT_EQ(Column(*form, "title"), browseRows);

    // Lines run as one text.
    RunSql(*form, "SELECT * FROM tablatures\nWHERE year > 2000\nORDER BY year DESC");
    EXPECT_TRUE(Errors.empty());
    EXPECT_TRUE(form->BrowseSession().SQLMode());
    EXPECT_EQ(Column(*form, "title"), (std::vector<std::string>{"T3", "T2"}));
    EXPECT_EQ(InfoLine(*form), "SQL Query Results");
    EXPECT_TRUE(form->Action("ASQLModeOFF")->isVisible());

    // Other columns are shown as they come; a refill while SQL mode lasts runs the window's
    // present text.
    RunSql(*form, "SELECT artist, count(*) AS n FROM tablatures GROUP BY artist");
    // Each artist occurs once, so every count is 1.
    EXPECT_EQ(Column(*form, "n"), (std::vector<std::string>{"1", "1", "1"}));
    // The SQL window is still found as a child of the main form after closing, so its present text
    // can be changed and a refill runs it; B's row drops out.
    form->findChild<TSQLForm*>()->Editor()->setPlainText("SELECT artist FROM tablatures WHERE artist <> 'B'");
    form->RequerySongs();
    form->WaitForQueryThreads();
    EXPECT_EQ(Column(*form, "artist"), (std::vector<std::string>{"A", "C"}));

    const struct {
        const char* Query;
    } failures[] = {{"SELEC * FROM tablatures"}, {"DELETE FROM tablatures"}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.Query);
        // Each failure starts from SQL mode, so the fallback can be seen.
        RunSql(*form, "SELECT * FROM tablatures WHERE year > 2000");
        ASSERT_TRUE(form->BrowseSession().SQLMode());
        Errors.clear();
        RunSql(*form, f.Query);
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_TRUE(Errors[0].startsWith("Error executing SQL:\n")) << Errors[0].toStdString();
        // The message carries more than the prefix alone.
        EXPECT_GT(Errors[0].size(), QString("Error executing SQL:\n").size());
        EXPECT_FALSE(form->BrowseSession().SQLMode());
        EXPECT_EQ(Column(*form, "title"), browseRows);
        EXPECT_NE(InfoLine(*form), "SQL Query Results");
        EXPECT_FALSE(form->Action("ASQLModeOFF")->isVisible());
    }
    // All three rows remain in the file after the DELETE attempt.
    EXPECT_EQ(Rows(db, "SELECT count(*) FROM tablatures"), (TRows{{"3"}}));

    // The mode-off button ends SQL mode.
    RunSql(*form, "SELECT * FROM tablatures WHERE year > 2000");
    form->Action("ASQLModeOFF")->trigger();
    form->WaitForQueryThreads();
    EXPECT_FALSE(form->BrowseSession().SQLMode());
    EXPECT_EQ(Column(*form, "title"), browseRows);
}

// The status bar follows the list's focus, current row and marks.
TEST_F(MainFormListTest, StatusBarNamesTheCurrentTablatureOrTheMarkedOnesWhileTheListHasFocus) {
    const auto form = Start(Config(Catalogue()));
    // The window is made active so the grid truly holds the focus, on which the status text
    // depends.
    QApplication::setActiveWindow(form.get());
    TSongsGridView* grid = Songs(*form);
    grid->setFocus();
    // A refilled list stands on its first row.
    EXPECT_EQ(form->StatusText(), "/t/1.gp5 - 1 KB");
    grid->setCurrentIndex(grid->model()->index(1, ColumnIndex(*form, "title")));
    EXPECT_EQ(form->StatusText(), "/t/2.gp5 - 2 KB");
    // setCurrentIndex above also selected row 1, so adding row 2 makes two marked.
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(form->StatusText(), "2 tablatures selected");
    Child<QWidget>(*form, "SearchEditBox")->setFocus();
    // With the focus elsewhere, the total count is shown.
    EXPECT_EQ(form->StatusText(), "3 tablatures");
}

// Refills that keep the list focused name its current tablature; opening a catalogue names the
// count, whatever has the focus.
TEST_F(MainFormListTest, TheStatusBarFollowsEveryRefillOfTheFocusedList) {
    const std::string db = Catalogue();
    // Both refill paths are run: in place, and through the worker threads, as chosen by
    // UseThreads.
    for (const bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "workers" : "in place");
        const auto form = Start(Config(db) + "[Search]\nUseThreads=" + (threads ? "1" : "0") + "\n");
        QApplication::setActiveWindow(form.get());
        TSongsGridView* grid = Songs(*form);
        grid->setFocus();
        ASSERT_TRUE(grid->hasFocus());
        // After each step below, the status must name the first row's tablature, because the list
        // keeps the focus.
        const auto expectCurrent = [&](const char* step) {
            SCOPED_TRACE(step);
            form->WaitForQueryThreads();
            RunUntilIdle();
            EXPECT_EQ(form->StatusText(), "/t/1.gp5 - 1 KB");
        };
        // The folder of the current row is /t, which holds all three.
        form->Action("ASelectDir")->trigger();
        expectCurrent("All tabs from this folder");
        form->Action("AFolderModeOFF")->trigger();
        expectCurrent("folder mode off");
        RunSql(*form, "SELECT * FROM tablatures ORDER BY title");
        expectCurrent("SQL query");
        form->Action("ASQLModeOFF")->trigger();
        expectCurrent("SQL mode off");
        // The failed query's box is recorded by the hook, and the list falls back to the browse
        // rows.
        RunSql(*form, "SELEC nothing");
        expectCurrent("failed SQL query");
        grid->ClickHeading("title", false);
        grid->ClickHeading("title", false);
        expectCurrent("sorted twice by title");

        // Opening a catalogue shows the count even though the list keeps the focus.
        form->LoadCatalogue(db);
        form->WaitForQueryThreads();
        RunUntilIdle();
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(form->StatusText(), "3 tablatures");
    }
}

TEST_F(MainFormListTest, AHeadingClickResortsTheList) {
    const auto form = Start(Config(Catalogue()));
    TSongsGridView* grid = Songs(*form);
    QHeaderView* header = grid->horizontalHeader();
    const auto click = [&](const char* field, Qt::KeyboardModifiers modifiers = {}) {
        const int column = ColumnIndex(*form, field);
        // An ASSERT here returns only from the lambda.
        ASSERT_GE(column, 0) << field;
        // Centre of the heading in viewport coordinates, so the click lands on that section even
        // when scrolled.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
        form->WaitForQueryThreads();
    };
    click("artist");
    EXPECT_EQ(Column(*form, "artist"), (std::vector<std::string>{"A", "B", "C"}));
    click("artist");
    EXPECT_EQ(Column(*form, "artist"), (std::vector<std::string>{"C", "B", "A"}));
    // Album first, the artist's descending order within it.
    click("album");
    // Control-click adds artist after album. The first click makes it ascending and the second
    // flips it, giving T1 (album X) and then Y's C before A: T1, T3, T2.
    click("artist", Qt::ControlModifier);
    click("artist", Qt::ControlModifier);
    EXPECT_EQ(Column(*form, "title"), (std::vector<std::string>{"T1", "T3", "T2"}));
}

// A column scrolled into view stays in view when a click on its heading re-sorts the list, so a
// second click at the same place sorts it the other way.
TEST_F(MainFormListTest, AResortKeepsTheHorizontalPosition) {
    const auto form = Start(Config(Catalogue()));
    // Narrow enough that the filesize column needs horizontal scrolling.
    form->resize(400, 400);
    RunUntilIdle();
    TSongsGridView* grid = Songs(*form);
    QHeaderView* header = grid->horizontalHeader();
    const int column = ColumnIndex(*form, "filesize");
    grid->scrollTo(grid->model()->index(0, column));
    const int scrolled = grid->horizontalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // Taken once after scrolling and used for both clicks, so the second click hits filesize only
    // if the sort kept the scroll position.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    for (const std::vector<std::string>& sizes : {std::vector<std::string>{"1024", "2048", "3072"},
                                                  std::vector<std::string>{"3072", "2048", "1024"}}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        form->WaitForQueryThreads();
        RunUntilIdle();
        EXPECT_EQ(Column(*form, "filesize"), sizes);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), scrolled);
        EXPECT_EQ(header->logicalIndexAt(at), column);
    }
}

TEST_F(MainFormListTest, ViewsSwitchAndTheLayoutComesBackAtTheNextStart) {
    const std::string config = Config(Catalogue());
    {
        const auto form = Start(config);
        TSongsGridView* grid = Songs(*form);
        EXPECT_TRUE(form->Action("AGridFull")->isChecked());
        // A recognisable width, checked again after switching views and after restarting.
        grid->horizontalHeader()->resizeSection(ColumnIndex(*form, "artist"), 173);
        // This sort is stored too: after the restart the artists read A, B, C.
        grid->ClickHeading("artist", false);
        form->Action("AColumnFileDate")->trigger();
        EXPECT_FALSE(form->Action("AColumnFileDate")->isChecked());
        EXPECT_TRUE(grid->isColumnHidden(ColumnIndex(*form, "filedate")));

        // Round 0 returns to the full view with the short-view button, round 1 with the full-view
        // button.
        for (int round = 0; round < 2; ++round) {
            form->Action("AGridShort")->trigger();
            EXPECT_TRUE(form->Action("AGridShort")->isChecked());
            EXPECT_FALSE(form->Action("AGridFull")->isChecked());
            EXPECT_TRUE(grid->horizontalHeader()->isHidden());
            EXPECT_FALSE(grid->isColumnHidden(ColumnIndex(*form, "title")));
            EXPECT_TRUE(grid->isColumnHidden(ColumnIndex(*form, "artist")));
            EXPECT_FALSE(form->Action("AColumnArtist")->isChecked());
            // Each button flips the view: the button of the view shown switches to the other.
            form->Action(round == 0 ? "AGridShort" : "AGridFull")->trigger();
            EXPECT_TRUE(form->Action("AGridFull")->isChecked());
            EXPECT_FALSE(form->Action("AGridShort")->isChecked());
            EXPECT_FALSE(grid->horizontalHeader()->isHidden());
            EXPECT_FALSE(grid->isColumnHidden(ColumnIndex(*form, "artist")));
            EXPECT_EQ(grid->columnWidth(ColumnIndex(*form, "artist")), 173);
            // In the full view, the full-view button switches to the short view.
            form->Action("AGridFull")->trigger();
            EXPECT_TRUE(form->Action("AGridShort")->isChecked());
            EXPECT_FALSE(form->Action("AGridFull")->isChecked());
            EXPECT_TRUE(grid->horizontalHeader()->isHidden());
            form->Action("AGridShort")->trigger();
            EXPECT_TRUE(form->Action("AGridFull")->isChecked());
        }
        // Closed in the short view: what is stored is the full view's layout.
        form->Action("AGridShort")->trigger();
        form->close();
    }
    // Started with no config text of its own. The short view, artist sort, width and hidden file
    // date checked below are what the first window stored.
    const auto form = Start();
    TSongsGridView* grid = Songs(*form);
    EXPECT_TRUE(form->Action("AGridShort")->isChecked());
    EXPECT_TRUE(grid->horizontalHeader()->isHidden());
    EXPECT_TRUE(grid->isColumnHidden(ColumnIndex(*form, "artist")));
    EXPECT_EQ(Column(*form, "artist"), (std::vector<std::string>{"A", "B", "C"}));
    form->Action("AGridFull")->trigger();
    EXPECT_FALSE(grid->isColumnHidden(ColumnIndex(*form, "artist")));
    EXPECT_EQ(grid->columnWidth(ColumnIndex(*form, "artist")), 173);
    EXPECT_TRUE(grid->isColumnHidden(ColumnIndex(*form, "filedate")));
    EXPECT_FALSE(form->Action("AColumnFileDate")->isChecked());
}

} // namespace
