/*
 * Tests for the find dialog on the songs grid. The fixture fills a five-row model of title, artist
 * and file name, shows the grid and attaches the dialog, which Ctrl+F then opens. The tests drive
 * FindNext and the dialog's controls and check which cell becomes current. They also check the
 * not-found note and that the dialog is reused.
 */
#include "app/SongsFindDialog.h"

#include "GuiTestSupport.h"
#include "app/browse/SongsGrid.h"
#include "base/Translate.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

namespace {

class SongsFindDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLocaleFolder(QV_BUILD_DIR "/locale");
        UseLanguage("en");
        Model.setHorizontalHeaderLabels({"title", "artist", "filename"});
        // The rows spread "intro" over cases and columns: "Intro" and "intro" as whole titles,
        // "Introvert" as an artist and "/t/intro.gp5" as a file name.
        const char* const rows[][3] = {
            {"Intro", "Ann", "/t/1.gp5"},      {"Outro", "Bob", "/t/2.gp5"},    {"intro", "Cy", "/t/3.gp5"},
            {"Solo", "Introvert", "/t/4.gp5"}, {"Coda", "Dee", "/t/intro.gp5"},
        };
        for (const auto& row : rows)
            Model.appendRow(
                {new QStandardItem(row[0]), new QStandardItem(row[1]), new QStandardItem(row[2])});
        Grid.setModel(&Model);
        Grid.resize(600, 300);
        Grid.show();
        // Open sends Ctrl+F to the grid, so the grid is made the active window and given focus
        // first.
        QApplication::setActiveWindow(&Grid);
        Grid.setFocus();
        TSongsFindDialog::Attach(&Grid);
    }

    TSongsFindDialog* Open() {
        QTest::keyClick(&Grid, Qt::Key_F, Qt::ControlModifier);
        // Yields null when no dialog exists, which the first test asserts against.
        return Grid.findChild<TSongsFindDialog*>();
    }

    // The rows that Find Next (or Previous) visits from the current row, until it fails or comes
    // back round.
    std::vector<int> Visits(TSongsFindDialog& dialog, bool backward, int times) {
        std::vector<int> rows;
        // A failed find is recorded as -1, so a mismatched list shows where the search stopped.
        for (int i = 0; i < times; ++i)
            rows.push_back(dialog.FindNext(backward) ? Grid.currentIndex().row() : -1);
        return rows;
    }

    QStandardItemModel Model;
    TSongsGridView Grid;
};

TEST_F(SongsFindDialogTest, CtrlFOpensTheDialogThatFindsInTheShownColumns) {
    TSongsFindDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Find");
    Child<QLineEdit>(*dialog, "FindEdit")->setText("intro");
    Grid.setCurrentIndex(Model.index(0, 0));

    const struct {
        const char* Name;
        bool MatchCase, WholeCell, Backward;
        std::vector<int> Rows;
    } cases[] = {
        {"any case, part of a cell, going round", false, false, false, {2, 3, 4, 0, 2}},
        {"backward", false, false, true, {4, 3, 2, 0, 4}},
        {"match case", true, false, false, {2, 4, 2}},
        {"whole cell", false, true, false, {2, 0}},
        {"whole cell, match case", true, true, false, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts again from row 0. For example, with match case only rows 2 ("intro")
        // and 4 (the file name) match, giving 2, 4, then 2 again after wrapping past the end.
        Grid.setCurrentIndex(Model.index(0, 0));
        Child<QCheckBox>(*dialog, "MatchCaseBox")->setChecked(c.MatchCase);
        Child<QCheckBox>(*dialog, "WholeCellBox")->setChecked(c.WholeCell);
        EXPECT_EQ(Visits(*dialog, c.Backward, static_cast<int>(c.Rows.size())), c.Rows);
    }

    // A hidden column is not searched; the buttons run the search.
    Grid.setColumnHidden(1, true);
    Child<QCheckBox>(*dialog, "MatchCaseBox")->setChecked(false);
    Child<QCheckBox>(*dialog, "WholeCellBox")->setChecked(false);
    // From row 2, the next match in row 3 is "Introvert" in the now-hidden artist column, so the
    // search moves on to the file name at (4, 2).
    Grid.setCurrentIndex(Model.index(2, 0));
    Child<QPushButton>(*dialog, "BtnFindNext")->click();
    EXPECT_EQ(Grid.currentIndex(), Model.index(4, 2));
    Child<QPushButton>(*dialog, "BtnFindPrevious")->click();
    EXPECT_EQ(Grid.currentIndex(), Model.index(2, 0));

    Child<QLineEdit>(*dialog, "FindEdit")->setText("nowhere");
    EXPECT_FALSE(dialog->FindNext(false));
    EXPECT_EQ(Grid.currentIndex(), Model.index(2, 0));
    EXPECT_EQ(Child<QLabel>(*dialog, "NoteLabel")->text(), "\"nowhere\" was not found.");
    dialog->close();
    // Closing only hides the dialog, so Ctrl+F brings back the same object.
    EXPECT_EQ(Open(), dialog);
}

TEST_F(SongsFindDialogTest, HomeAndEndGoToTheFirstAndLastRow) {
    // Home and End keep the column: from (2, 1), End goes to (4, 1) and Home to (0, 1).
    Grid.setCurrentIndex(Model.index(2, 1));
    QTest::keyClick(&Grid, Qt::Key_End);
    EXPECT_EQ(Grid.currentIndex(), Model.index(4, 1));
    QTest::keyClick(&Grid, Qt::Key_Home);
    EXPECT_EQ(Grid.currentIndex(), Model.index(0, 1));
}

} // namespace
