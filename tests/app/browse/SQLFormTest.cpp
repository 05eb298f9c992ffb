/*
 * Tests the SQL editor dialog and its syntax highlighter. The highlighter test colours a
 * multi-line statement and reads back the format at chosen cells. The form tests check that place,
 * size and font persist through a TGridPropertyStore and that OK refuses a blank statement. They
 * also check that ExecuteSQLQuery, driven by injected steps rather than a modal run, reports
 * Cancelled, Shown or Failed against a real catalogue connection.
 */
#include "app/browse/SQLForm.h"

#include "../app/GuiTestSupport.h"
#include "../catalogue/OldCatalogues.h"
#include "app/BalloonHint.h"
#include "app/browse/SqlHighlighter.h"
#include "base/Translate.h"
#include "browse/ResultSet.h"
#include "catalogue/CatalogueConnection.h"
#include "settings/LayoutStore.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The format the highlighter gave the character at column of line.
QTextCharFormat FormatAt(const QTextDocument& doc, int line, int column) {
    // Walks the formatting ranges of the line's block and returns the first range whose half-open
    // span [start, start + length) covers the column. A column that no range covers gets a default
    // QTextCharFormat, which the test reads as Plain.
    const QTextBlock block = doc.findBlockByNumber(line);
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (column >= r.start && column < r.start + r.length)
            return r.format;
    return {};
}

TEST(SqlHighlighterTest, ColoursEachKindOfToken) {
    QTextDocument doc;
    TSqlHighlighter highlighter(&doc);
    doc.setPlainText("SELECT title, 'it''s -- no' FROM t -- note\n"
                     "WHERE year > 2000 /* open\n"
                     "still */ AND x = 'two\n"
                     "lines' AND y=1.5e-3");
    highlighter.rehighlight();
    // Maps a cell's format back to a token kind by comparing it with FormatOf for each kind in
    // turn; a format that matches none counts as Plain.
    const auto kind = [&](int line, int column) {
        const QTextCharFormat f = FormatAt(doc, line, column);
        for (auto k : {TSqlHighlighter::Comment, TSqlHighlighter::Number, TSqlHighlighter::String,
                       TSqlHighlighter::Symbol, TSqlHighlighter::Keyword})
            if (f == TSqlHighlighter::FormatOf(k))
                return k;
        return TSqlHighlighter::Plain;
    };
    struct {
        int line, column;
        TSqlHighlighter::TTokenKind expected;
    } cells[] = {
        {0, 0, TSqlHighlighter::Keyword},  {0, 7, TSqlHighlighter::Plain},
        {0, 12, TSqlHighlighter::Symbol},  {0, 14, TSqlHighlighter::String},
        {0, 17, TSqlHighlighter::String},  {0, 21, TSqlHighlighter::String},
        {0, 28, TSqlHighlighter::Keyword}, {0, 35, TSqlHighlighter::Comment},
        {1, 11, TSqlHighlighter::Symbol},  {1, 13, TSqlHighlighter::Number},
        {1, 20, TSqlHighlighter::Comment}, {2, 2, TSqlHighlighter::Comment},
        {2, 9, TSqlHighlighter::Keyword},  {2, 17, TSqlHighlighter::String},
        {3, 2, TSqlHighlighter::String},   {3, 7, TSqlHighlighter::Keyword},
        {3, 11, TSqlHighlighter::Plain},   {3, 12, TSqlHighlighter::Symbol},
        {3, 13, TSqlHighlighter::Number},  {3, 18, TSqlHighlighter::Number},
    };
    for (const auto& c : cells)
        EXPECT_EQ(kind(c.line, c.column), c.expected) << c.line << ":" << c.column;
    EXPECT_TRUE(TSqlHighlighter::FormatOf(TSqlHighlighter::Comment).fontItalic());
    EXPECT_EQ(TSqlHighlighter::FormatOf(TSqlHighlighter::String).foreground().color(), QColor(128, 0, 128));
    EXPECT_EQ(TSqlHighlighter::FormatOf(TSqlHighlighter::Keyword).fontWeight(), QFont::Bold);
}

class SQLFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLocaleFolder(QV_BUILD_DIR "/locale");
        UseLanguage("en");
    }
    TTempDir Dir;
    TGridPropertyStore Store{Dir / "config.ini"};
};

TEST_F(SQLFormTest, PlaceSizeAndFontComeBackFromSQLEditor) {
    QFont chosen("Monospace");
    chosen.setPixelSize(17);
    {
        // The third argument takes the place of the font dialog. Here it returns the chosen
        // 17-pixel font; an empty optional, as in the cancelled form below, means no choice was
        // made.
        TSQLForm form(&Store, nullptr, [&](const QFont&, QWidget*) { return std::optional<QFont>(chosen); });
        form.show();
        EXPECT_EQ(form.size(), QSize(459, 299));
        EXPECT_EQ(form.Editor()->toPlainText(), " ");
        form.setGeometry(40, 50, 333, 222);
        form.ChangeFont();
        form.reject();
    }
    // Once the first form has been rejected and destroyed, its section in the store is non-empty.
    // A new form built on the same store comes back at the stored geometry and font.
    EXPECT_FALSE(Store.Load(SQLEditorSection).empty());
    TSQLForm again(&Store);
    again.show();
    EXPECT_EQ(again.geometry(), QRect(40, 50, 333, 222));
    EXPECT_EQ(again.Editor()->font().pixelSize(), 17);
    EXPECT_EQ(again.Editor()->font().family(), chosen.family());

    // A cancelled font dialog keeps the font.
    TSQLForm cancelled(&Store, nullptr, [](const QFont&, QWidget*) { return std::optional<QFont>(); });
    const QFont before = cancelled.Editor()->font();
    cancelled.ChangeFont();
    EXPECT_EQ(cancelled.Editor()->font(), before);
}

// The font dialog opens on the font the editor is drawn with (an installed stand-in when the
// editor's family is missing); OK without a choice leaves the editor's font as it was.
TEST_F(SQLFormTest, FontDialogOpensOnTheEditorsFont) {
    TSQLForm form(&Store);
    form.show();
    const QFont before = form.Editor()->font();
    QString offered;
    // WhenModal handles the next QFontDialog that opens. It records the family the dialog starts
    // on and accepts without picking anything.
    WhenModal<QFontDialog>([&](QFontDialog& dialog) {
        offered = dialog.currentFont().family();
        dialog.accept();
    });
    form.ChangeFont();
    EXPECT_EQ(offered, QFontInfo(before).family());
    EXPECT_EQ(form.Editor()->font(), before) << form.Editor()->font().toString().toStdString();
    form.reject();
}

TEST_F(SQLFormTest, OkNeedsAStatement) {
    TSQLForm form(&Store);
    form.show();
    QCoreApplication::processEvents(); // the highlighter's first pass
    // Whitespace, newlines and the control character 0x01 together count as no statement. OK must
    // leave the form open and show an error balloon on the editor for 2000 ms.
    form.Editor()->setPlainText("  \n\t\n \x01 ");
    QTest::mouseClick(form.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    ASSERT_NE(TBalloonHint::Current(), nullptr);
    EXPECT_EQ(TBalloonHint::Current()->Anchor(), form.Editor());
    EXPECT_EQ(TBalloonHint::Current()->Title(), "Error");
    EXPECT_EQ(TBalloonHint::Current()->Text(), "Write SQL here or click \"Cancel\".");
    EXPECT_EQ(TBalloonHint::Current()->Timeout(), 2000);
    TBalloonHint::CloseCurrent();

    form.Editor()->setPlainText("\nSELECT 1\n");
    // The keyword on the second line is coloured as soon as the text is set, and QueryText keeps
    // the leading and trailing newlines as typed.
    EXPECT_EQ(FormatAt(*form.Editor()->document(), 1, 0),
              TSqlHighlighter::FormatOf(TSqlHighlighter::Keyword));
    QTest::mouseClick(form.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.QueryText(), "\nSELECT 1\n");
}

// The command's path as the main window runs it, against a catalogue on its read connection.
TEST_F(SQLFormTest, QueriesRunReadOnlyAndErrorsFallBack) {
    const std::string path = Dir / "tabs.db3";
    MakeCatalogue(path, 3, "3",
                  "INSERT INTO tablatures(title, year) VALUES('Old', 1990), ('New', 2005), ('Newer', 2010);");
    TCatalogueConnection db;
    db.Open(path);
    TSQLForm form(nullptr);
    std::shared_ptr<const TResultSet> shown;
    QString error;
    int fallBacks = 0;
    // These four steps replace the main window's. They read the dialog's result, run the query on
    // the read connection, count a fallback after a failure, and record an error as title|text.
    const TSqlQuerySteps steps{
        [](QDialog& dialog) { return dialog.result(); },
        [&] { shown = RunQuery(db, form.QueryText()); },
        [&] { ++fallBacks; },
        [&](const QString& title, const QString& text) { error = title + "|" + text; },
    };
    // Sets the text and the dialog result directly, so ExecuteSQLQuery sees an answered dialog
    // without running one.
    const auto run = [&](const char* sql, int answer) {
        form.Editor()->setPlainText(sql);
        form.setResult(answer);
        error.clear();
        return ExecuteSQLQuery(form, nullptr, steps);
    };

    EXPECT_EQ(run("SELECT title\nFROM tablatures\nWHERE year > 2000", QDialog::Rejected),
              TSqlQueryResult::Cancelled);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(run("SELECT title\nFROM tablatures\nWHERE year > 2000", QDialog::Accepted),
              TSqlQueryResult::Shown);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->RowCount(), 2u);

    EXPECT_EQ(run("SELEC title FROM tablatures", QDialog::Accepted), TSqlQueryResult::Failed);
    // The text after the heading is SQLite's parse error, which names the misspelt keyword.
    EXPECT_TRUE(error.startsWith("Error|Error executing SQL:\nnear \"SELEC\"")) << error.toStdString();
    EXPECT_EQ(fallBacks, 1);

    // Each statement that would change the catalogue must fail on the read connection. Together
    // with the parse error that makes five fallbacks, and the row count of 3 afterwards shows that
    // none of them took effect.
    for (const char* change : {"DELETE FROM tablatures", "DROP TABLE tablatures",
                               "UPDATE tablatures SET title = ''", "CREATE TABLE x (a)"}) {
        EXPECT_EQ(run(change, QDialog::Accepted), TSqlQueryResult::Failed) << change;
        EXPECT_TRUE(error.startsWith("Error|Error executing SQL:\n")) << error.toStdString();
    }
    EXPECT_EQ(RunQuery(db, "SELECT count(*) FROM tablatures")->Cell(0, 0), "3");
    EXPECT_EQ(fallBacks, 5);
}

} // namespace
