/*
 * Checks the catalogue information window and the error list it opens. Each test builds a
 * catalogue in a temporary folder with MakeCatalogue and SQL inserts, opens it through a
 * TCatalogueConnection, fills a TInfoForm from that connection and the file path, then reads back
 * the named child widgets. GridTexts flattens a table into one text list per row, so a whole grid
 * is compared in one assertion, and Tab writes one tablature row with a given file name and size.
 * The error list is reached in two ways: through the info form's action, answered by a WhenModal
 * handler registered before the trigger, or by filling a TErrorForm directly.
 */
#include "../catalogue/OldCatalogues.h"
#include "GuiTestSupport.h"
#include "app/ErrorForm.h"
#include "app/InfoForm.h"
#include "base/Translate.h"
#include "catalogue/CatalogueConnection.h"
#include "catalogue/Statistics.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <regex>

namespace {

// Builds one INSERT for the tablatures table with a fixed title and the given path and size in
// bytes; callers join several of them into one SQL script.
std::string Tab(const std::string& file, int size) {
    return "INSERT INTO tablatures(title, filename, filesize) VALUES('x', '" + file + "', " +
           std::to_string(size) + ");";
}

// Returns each row's cell texts from left to right, one list per row; every cell must hold an
// item, because each one is dereferenced.
std::vector<QStringList> GridTexts(const QTableWidget& grid) {
    std::vector<QStringList> rows(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            rows[r] << grid.item(r, c)->text();
    return rows;
}

// Expected kilobyte cells are built with DecimalText from the same number, so the expectation
// follows its formatting rather than a typed literal.
QString Kb(double value) {
    return QString::fromStdString(DecimalText(value));
}

// Every family, extensions in capitals counted in theirs, one file of no family in the total only.
TEST(InfoForm, ShowsTheFileTheLastUpdateAndTheStatistics) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    // Worked sums: Guitar Pro has four 1024-byte files, 4 KB in all and 1 KB each; TuxGuitar has 3
    // × 512 = 1536 bytes, 1.5 KB and 0.5 KB; TablEdit has 2048 + 1024 bytes, 3 KB and 1.5 KB;
    // Power Tab has one 100-byte file, about 0.1 KB. The .gpz file counts only in the total: 11
    // files of 8904 bytes, 8.7 KB, and 8904 / 11 ≈ 809 bytes, 0.79 KB each.
    MakeCatalogue(db, 3, "'3'",
                  Tab("/t/a.gp5", 1024) + Tab("/t/B.GP4", 1024) + Tab("/t/c.GPX", 1024) +
                      Tab("/t/d.gtp", 1024) + Tab("/t/e.TG", 512) + Tab("/t/f.tg", 512) +
                      Tab("/t/g.Tg", 512) + Tab("/t/h.TEF", 2048) + Tab("/t/i.tef", 1024) +
                      Tab("/t/j.PTB", 100) + Tab("/t/k.gpz", 100) +
                      "INSERT INTO dbinfo VALUES('upd_date', '05/03/2010'), ('upd_time', '14:07:36');");
    TCatalogueConnection connection;
    connection.Open(db);
    TInfoForm form;
    form.Fill(connection, db);
    EXPECT_EQ(Child<QLineEdit>(form, "EFileName")->text().toStdString(), db);
    const std::string size = Child<QLineEdit>(form, "EFileSize")->text().toStdString();
    EXPECT_TRUE(std::regex_match(
        size, std::regex("0[.,]\\d\\d MB \\(" + std::to_string(std::filesystem::file_size(db)) + " B\\)")))
        << size;
    // The date and time from dbinfo's upd_date and upd_time rows are joined with one space.
    EXPECT_EQ(Child<QLineEdit>(form, "ELastUpdate")->text(), "05/03/2010 14:07:36");
    const auto* grid = Child<QTableWidget>(form, "StatGrid");
    const std::vector<QStringList> expected = {
        {"Guitar Pro", "4", Kb(4), Kb(1)},  {"TuxGuitar", "3", Kb(1.5), Kb(0.5)},
        {"TablEdit", "2", Kb(3), Kb(1.5)},  {"Power Tab", "1", Kb(0.1), Kb(0.1)},
        {"Total", "11", Kb(8.7), Kb(0.79)},
    };
    EXPECT_EQ(GridTexts(*grid), expected);
    // Only the last row, the total, is shaded light grey; every other cell is white.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_EQ(grid->item(r, c)->background().color(),
                      r == grid->rowCount() - 1 ? QColor(238, 238, 238) : QColor(Qt::white))
                << r << "," << c;
    // Close must succeed after Fill; going by the message, a false result is taken to mean that a
    // statement stayed open.
    EXPECT_TRUE(connection.Close()) << "a statement was left open";
}

TEST(InfoForm, AFamilyWithoutFilesShowsNoSizes) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    // Only Guitar Pro has a file here, so TuxGuitar in row 1 has a count of zero; with no dbinfo
    // date rows, the update field holds a single space.
    MakeCatalogue(db, 3, "'3'", Tab("/t/a.gp5", 1024));
    TCatalogueConnection connection;
    connection.Open(db);
    TInfoForm form;
    form.Fill(connection, db);
    const std::vector<QStringList> rows = GridTexts(*Child<QTableWidget>(form, "StatGrid"));
    ASSERT_EQ(rows.size(), 5u);
    // mid(1) drops the family name; the two size cells of a family with no files are blank rather
    // than zero.
    EXPECT_EQ(rows[1].mid(1), (QStringList{"0", "", ""}));
    EXPECT_EQ(Child<QLineEdit>(form, "ELastUpdate")->text(), " ");
}

// The statistics' headings fit their columns in every language, also with a large font.
TEST(InfoForm, HeadingsFitInEveryLanguageAndFont) {
    // Translations come from the build's locale folder, and the application font is raised to 14
    // points before any form is built.
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSize(14);
    QApplication::setFont(large);
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        TInfoForm form;
        const auto* grid = Child<QTableWidget>(form, "StatGrid");
        // Widths are measured with the header's own font metrics, and each column must be strictly
        // wider than its translated heading.
        const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QString heading = grid->horizontalHeaderItem(column)->text();
            EXPECT_GT(grid->columnWidth(column), metrics.horizontalAdvance(heading)) << heading.toStdString();
        }
    }
    // The language and font are set back so that the tests after this one run in English with the
    // normal font.
    UseLanguage("en");
    QApplication::setFont(normal);
}

// A sheet that makes the headings taller and wider, set when the window is shown (as a skin is),
// still leaves every row and column in sight.
TEST(InfoForm, TheStatisticsFitAfterASheetChangesTheHeadings) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    MakeCatalogue(db, 3, "'3'", Tab("/t/a.gp5", 1024));
    TCatalogueConnection connection;
    connection.Open(db);
    TInfoForm form;
    form.Fill(connection, db);
    // The sheet is applied after Fill, as a skin applied on showing would be, so the form has to
    // respond to the heading's new size hints.
    form.setStyleSheet("QHeaderView::section { padding: 12px 30px; font-size: 20px; }");
    const auto* grid = Child<QTableWidget>(form, "StatGrid");
    const QHeaderView* heading = grid->horizontalHeader();
    // The grid's height must take in the styled heading, the heights of all rows together and the
    // frame on both sides.
    EXPECT_GE(grid->height(),
              heading->sizeHint().height() + grid->verticalHeader()->length() + 2 * grid->frameWidth());
    for (int column = 0; column < grid->columnCount(); ++column)
        EXPECT_GE(grid->columnWidth(column), heading->sectionSizeHint(column)) << column;
    EXPECT_TRUE(connection.Close());
}

// The error-list button shows only when the last update had errors, and opens their list.
TEST(InfoForm, ErrorListButtonOpensTheErrors) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    MakeCatalogue(db, 3, "'3'",
                  "INSERT INTO errors(filename, error) VALUES('/t/a.gp5', 'Cannot read BYTE'), "
                  "('/t/b.ptb', 'Stream read error'), ('/t/c.tg', 'Unsupported version');");
    TCatalogueConnection connection;
    connection.Open(db);
    // The err_count cases are absent, zero, not a number and three; only the last one leaves the
    // error-list action visible.
    for (const char* count : {"", "'0'", "'x'", "'3'"}) {
        SCOPED_TRACE(count);
        // Each pass deletes the previous err_count row first, so passes do not pile up, and an
        // empty count inserts nothing. The last pass leaves err_count at three for the form built
        // after the loop.
        ExecSql(db,
                "DELETE FROM dbinfo WHERE iKey = 'err_count';" +
                    (*count ? "INSERT INTO dbinfo VALUES('err_count', " + std::string(count) + ");" : ""));
        TInfoForm form;
        form.Fill(connection, db);
        EXPECT_EQ(Child<QAction>(form, "ShowErrorsAction")->isVisible(), std::string(count) == "'3'");
    }
    TInfoForm form;
    form.Fill(connection, db);
    std::vector<QStringList> listed;
    // The handler is registered before the trigger and runs when the error window becomes modal;
    // it reads the grid, then closes the window with OK.
    WhenModal<TErrorForm>([&](TErrorForm& errors) {
        listed = GridTexts(*Child<QTableWidget>(errors, "ErrorsGrid"));
        Child<QPushButton>(errors, "BtnOK")->click();
    });
    Child<QAction>(form, "ShowErrorsAction")->trigger();
    const std::vector<QStringList> expected = {{"/t/a.gp5", "Cannot read BYTE"},
                                               {"/t/b.ptb", "Stream read error"},
                                               {"/t/c.tg", "Unsupported version"}};
    EXPECT_EQ(listed, expected);
}

// Long paths of one folder: at the window's first size the names get the room the short reasons
// leave, are cut in the middle so that their ends tell them apart, and show whole as tooltips.
TEST(ErrorForm, LongPathsKeepTheirEndsAndShowWholeAsTooltips) {
    const std::string folder = "/home/user/music/tablatures/collection/rock/seventies/bootlegs/";
    TErrorForm form;
    // Both paths share one long folder, so only their ends tell them apart.
    form.SetErrors(
        {{folder + "first.gp5", "Cannot read BYTE"}, {folder + "second.ptb", "Stream read error"}});
    form.show();
    // Processing events lets the column widths set at showing take effect before they are
    // measured.
    QApplication::processEvents();
    const auto* grid = Child<QTableWidget>(form, "ErrorsGrid");
    // The name column gets more than twice the width of the reason column, the reason column still
    // fits its longest text, and together the two fill the viewport exactly.
    EXPECT_GT(grid->columnWidth(0), 2 * grid->columnWidth(1));
    EXPECT_GT(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance("Stream read error"));
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width());
    EXPECT_EQ(grid->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(grid->item(1, 0)->toolTip(), QString::fromStdString(folder + "second.ptb"));
    EXPECT_EQ(grid->item(1, 1)->toolTip(), "Stream read error");
}

TEST(InfoForm, ACatalogueFileThatIsGoneIsAFailure) {
    TTempDir dir;
    const std::string db = dir / "tabs.db3";
    MakeCatalogue(db, 3, "'3'");
    TCatalogueConnection connection;
    connection.Open(db);
    // The file is deleted while the connection stays open; Fill is then expected to throw
    // std::filesystem::filesystem_error.
    std::filesystem::remove(db);
    TInfoForm form;
    EXPECT_THROW(form.Fill(connection, db), std::filesystem::filesystem_error);
}

} // namespace
