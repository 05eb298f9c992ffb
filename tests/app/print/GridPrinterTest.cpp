/*
 * Tests the grid printer by building it over in-memory query rows, printing it to a PDF in a
 * temporary folder and reading the text back, page by page and line by line. Page counts, page row
 * ranges, band counts, column widths, scale and printable rect reported by TGridPrinter are
 * checked against what the PDF shows. The title composition and the stored print options line are
 * tested on their own, without printing. The last test times layout plus painting of two pages of
 * a very long list.
 */
#include "app/print/GridPrinter.h"
#include "../../catalogue/CatalogueFixtures.h"
#include "MemoryQuery.h"
#include "PdfText.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <numeric>

// The grid printer: page titles, columns, rows and page breaks, fitting, as the printed PDF reads.

namespace {

// Builds a recursive query that counts i from 1 to rows and selects the given column expressions
// of i. The base row is always produced, so rows of 0 or less still yield one row.
std::string Numbered(int rows, const std::string& columns) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(rows) + ") SELECT " + columns + " FROM n";
}

// Rows "Row 001", "Row 002", ... with an artist column; both columns shown at the given widths.
TGridPrintSource Source(int rows, double titleWidth = 150, double artistWidth = 150) {
    TGridPrintSource source;
    source.Rows =
        MemoryQuery(Numbered(rows, "printf('Row%03d', i) AS title, printf('Artist%d', i) AS artist"));
    source.Columns = {{"Title", 0, titleWidth, true}, {"Artist", 1, artistWidth, false}};
    source.Font = QFont(QStringLiteral("DejaVu Sans"), 9);
    return source;
}

TPageTitles NoTitles() {
    return {};
}

class GridPrinterTest : public testing::Test {
protected:
    // Every call renders to the same file in the temporary folder, overwriting the last print, and
    // returns each page's text lines from top to bottom.
    std::vector<std::vector<std::string>> Print(const TGridPrinter& grid) {
        const std::string pdf = Dir / "list.pdf";
        RenderPdf(grid, pdf);
        return PdfPages(pdf);
    }
    TTempDir Dir;
};

// "Row001" ... from the printed lines that hold rows.
std::vector<std::string> PrintedRows(const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    for (const std::string& line : lines)
        for (const std::string& word : Words(line))
            if (word.starts_with("Row"))
                rows.push_back(word);
    return rows;
}

// Each case is {PrintPageNumber, PrintCurrentDate, ColontitlesAtTop}: the date takes the left slot
// and the page number the right one, in the first pair of titles at the top and in the second pair
// at the bottom. With neither chosen, every title is empty wherever they would go.
TEST(PageTitlesTest, ComposedIntoHeaderOrFooter) {
    struct Case {
        PrintSettings Settings;
        TPageTitles Expected;
    } const cases[] = {
        {{true, false, false}, {"", "", "", "Page &[Page]"}},
        {{true, true, false}, {"", "", "&[Date]", "Page &[Page]"}},
        {{true, true, true}, {"&[Date]", "Page &[Page]", "", ""}},
        {{false, true, true}, {"&[Date]", "", "", ""}},
        {{false, false, true}, {"", "", "", ""}},
        {{false, false, false}, {"", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposePageTitles(c.Settings), c.Expected)
            << c.Settings.PrintPageNumber << c.Settings.PrintCurrentDate << c.Settings.ColontitlesAtTop;
    // Each placeholder is replaced in place: "&[Page]" by the page number and "&[Date]" by the
    // given text.
    EXPECT_EQ(ExpandPageTitle("Page &[Page] &[Date]", 12, "1/2/03"), "Page 12 1/2/03");
}

TEST(PrintOptionsTest, StoredLineReadsBackAndBadValuesKeepDefaults) {
    TPrintOptions options;
    options.FitWidth = true;
    options.ChangeColumnWidths = true;
    options.StretchLines = true;
    options.MarginLeft = 12.34567;
    options.MarginBottom = 0;
    options.Paper = QPageSize(QPageSize::Letter);
    options.Orientation = QPageLayout::Landscape;
    std::vector<std::string> lines = {"Column:title,Position=0", "Print:FitWidth=0", "Other"};
    // The earlier "Print:" line is dropped and the other lines keep their order, so three lines
    // remain, the stored options being the one after "Other".
    StorePrintOptions(lines, options);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Column:title,Position=0");
    EXPECT_EQ(lines[1], "Other");
    const TPrintOptions read = ReadPrintOptions(lines);
    EXPECT_TRUE(read.FitWidth && read.ChangeColumnWidths && read.StretchLines && !read.OptimalWidths);
    // Margins are stored with four decimals, so 12.34567 reads back rounded to 12.3457.
    EXPECT_DOUBLE_EQ(read.MarginLeft, 12.3457);
    EXPECT_DOUBLE_EQ(read.MarginBottom, 0);
    EXPECT_EQ(read.Paper.id(), QPageSize::Letter);
    EXPECT_EQ(read.Orientation, QPageLayout::Landscape);

    // Each value here is out of range or unreadable; the whole result must equal the defaults.
    const TPrintOptions bad = ReadPrintOptions(
        {"Print:FitWidth=yes,Left=-3,Right=nan,Top=1e9,Bottom=x,Paper=Nonsense,Landscape=2"});
    EXPECT_EQ(bad, TPrintOptions());
}

// Page number and date at the top or the bottom, on every page: the date on the left and "Page" with
// the page's number on the right of the same line; the other end of the page holds grid lines only.
TEST_F(GridPrinterTest, TitlesOnEveryPageAtTheChosenEnd) {
    const std::string date = "2026-12-13";
    for (const bool pageNumber : {false, true})
        for (const bool printDate : {false, true})
            for (const bool atTop : {false, true}) {
                // All eight combinations of page number, date and position are printed.
                SCOPED_TRACE(testing::Message() << pageNumber << printDate << atTop);
                const TGridPrinter grid(Source(150), {}, ComposePageTitles({pageNumber, printDate, atTop}),
                                        A4Points(), QString::fromStdString(date));
                const auto pages = Print(grid);
                // 150 rows do not fit on one page, so every combination is checked over at least
                // two pages.
                ASSERT_GE(pages.size(), 2u);
                ASSERT_EQ(pages.size(), static_cast<size_t>(grid.PageCount()));
                for (size_t p = 0; p < pages.size(); ++p) {
                    // The titles are the first text line of each page when at the top and the last
                    // one otherwise.
                    const std::string& titles = atTop ? pages[p].front() : pages[p].back();
                    const std::string& other = atTop ? pages[p].back() : pages[p].front();
                    EXPECT_TRUE(other.find("Page") == std::string::npos &&
                                other.find(date) == std::string::npos)
                        << other;
                    // With nothing to print, the end of the page holds a heading or row line
                    // instead of a title line.
                    if (!pageNumber && !printDate) {
                        EXPECT_TRUE(titles.find("Row") != std::string::npos ||
                                    titles.find("Title") != std::string::npos)
                            << titles;
                        continue;
                    }
                    std::vector<std::string> expected;
                    if (printDate)
                        expected.push_back(date);
                    if (pageNumber)
                        expected.insert(expected.end(), {"Page", std::to_string(p + 1)});
                    EXPECT_EQ(Words(titles), expected);
                }
                // The date at the left margin, the page number at the right one (10 mm, 28.35 points).
                if (pageNumber && printDate) {
                    const auto words = PdfWords(Dir / "list.pdf");
                    int found = 0;
                    for (const TPdfWord& word : words[0]) {
                        if (word.Text == date) {
                            EXPECT_NEAR(word.Left, 28.35, 1);
                            ++found;
                        }
                        // Row texts are single words such as "Row001", so a lone "1" can only be
                        // the page number; Right > 300 also demands it lies in the right half of
                        // the page.
                        if (word.Text == "1" && word.Right > 300) {
                            EXPECT_NEAR(word.Right, A4Points().width() - 28.35, 1);
                            ++found;
                        }
                        if (word.Text == date || word.Text == "Page") {
                            // Top < 100 points is near the top edge, so the titles' words must be
                            // there exactly when atTop is set.
                            EXPECT_EQ(word.Top < 100, atTop) << word.Top;
                        }
                    }
                    EXPECT_EQ(found, 2);
                }
            }
}

// Rows print in the list's order, each once, every page beginning with the heading row.
TEST_F(GridPrinterTest, PageBreaksRepeatTheHeadingAndKeepTheOrder) {
    // Two 150-wide columns fit the page width, so there is one band and 250 rows spread over at
    // least three pages.
    const TGridPrinter grid(Source(250), {}, NoTitles(), A4Points(), {});
    const auto pages = Print(grid);
    ASSERT_EQ(pages.size(), static_cast<size_t>(grid.PageCount()));
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(grid.BandCount(), 1);
    std::vector<std::string> all;
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(Words(pages[p].front()), (std::vector<std::string>{"Title", "Artist"})) << p;
        const auto rows = PrintedRows(pages[p]);
        const auto [first, last] = grid.PageRows(static_cast<int>(p));
        // PageRows gives a half-open range, last minus first being the page's row count.
        EXPECT_EQ(rows.size(), last - first);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= 250; ++i)
        expected.push_back(QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0')).toStdString());
    EXPECT_EQ(all, expected);
}

// Wider than the page: without fitting the columns that do not fit go on a page of their own; fit
// keeps every column on the page, by scaling or by narrower columns.
TEST_F(GridPrinterTest, FitGridWidthKeepsEveryColumnOnThePage) {
    // Columns of 600 each are wider than the printable width together, so unfitted printing splits
    // them into two bands, one column per page for these 10 rows.
    const TGridPrintSource wide = Source(10, 600, 600);
    const TGridPrinter banded(wide, {}, NoTitles(), A4Points(), {});
    EXPECT_EQ(banded.BandCount(), 2);
    auto pages = Print(banded);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Words(pages[0].front()), std::vector<std::string>{"Title"});
    EXPECT_EQ(Words(pages[1].front()), std::vector<std::string>{"Artist"});

    for (const bool changeWidths : {false, true}) {
        TPrintOptions options;
        options.FitWidth = true;
        options.ChangeColumnWidths = changeWidths;
        const TGridPrinter fitted(wide, options, NoTitles(), A4Points(), {});
        const auto& widths = fitted.ColumnWidths();
        // Whichever way fitting works, the printed width is the sum of the column widths times the
        // scale, and must equal the printable width.
        const double total = std::accumulate(widths.begin(), widths.end(), 0.0) * fitted.Scale();
        EXPECT_NEAR(total, fitted.PrintableRect().width(), 0.01);
        // Fitting by scale shrinks the whole grid below 1; fitting by narrower columns keeps the
        // scale at 1.
        EXPECT_EQ(fitted.Scale() < 1, !changeWidths);
        EXPECT_EQ(fitted.PageCount(), 1);
        pages = Print(fitted);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(Words(pages[0].front()), (std::vector<std::string>{"Title", "Artist"}));
        EXPECT_EQ(PrintedRows(pages[0]).size(), 10u);
    }
}

// Long texts: cut with an ellipsis, or whole on wrapped lines; optimal widths follow the longest
// text, never past the page.
TEST_F(GridPrinterTest, LongTextsCutWrappedOrWidened) {
    TGridPrintSource source;
    source.Rows =
        MemoryQuery("SELECT 'Short' AS title, 'alpha beta gamma delta epsilon zeta eta theta' AS artist "
                    "UNION ALL SELECT 'Second', 'x'");
    // At 80 wide, the long artist text cannot fit in its cell.
    source.Columns = {{"Title", 0, 80, true}, {"Artist", 1, 80, false}};
    source.Font = QFont(QStringLiteral("DejaVu Sans"), 9);

    auto pages = Print(TGridPrinter(source, {}, NoTitles(), A4Points(), {}));
    ASSERT_EQ(pages.size(), 1u);
    // One heading line and two row lines: the long text is cut, not wrapped.
    ASSERT_EQ(pages[0].size(), 3u);
    EXPECT_NE(pages[0][1].find("…"), std::string::npos) << pages[0][1];
    EXPECT_EQ(pages[0][1].find("theta"), std::string::npos);

    TPrintOptions stretch;
    stretch.StretchLines = true;
    const TGridPrinter wrapped(source, stretch, NoTitles(), A4Points(), {});
    pages = Print(wrapped);
    ASSERT_EQ(pages.size(), 1u);
    std::string text;
    for (const std::string& line : pages[0])
        text += line + "\n";
    for (const char* word : {"alpha", "delta", "theta", "Second"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    EXPECT_EQ(text.find("…"), std::string::npos);
    // Wrapping spreads the long text over extra lines, so the page has more than three text lines.
    EXPECT_GT(pages[0].size(), 3u);

    TPrintOptions optimal;
    optimal.OptimalWidths = true;
    const TGridPrinter widened(source, optimal, NoTitles(), A4Points(), {});
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
    // Optimal widths follow each column's longest text, so the long artist text gets the wider
    // column.
    EXPECT_LT(widened.ColumnWidths()[0], widened.ColumnWidths()[1]);
    pages = Print(widened);
    EXPECT_NE(pages[0][1].find("theta"), std::string::npos) << pages[0][1];

    // One word far wider than the page, so the optimal width of its column hits the cap.
    source.Rows = MemoryQuery("SELECT 'T' AS title, printf('%.*c', 2000, 'w') AS artist");
    const TGridPrinter capped(source, optimal, NoTitles(), A4Points(), {});
    // The widened column is capped exactly at the printable width.
    EXPECT_NEAR(capped.ColumnWidths()[1], capped.PrintableRect().width(), 0.01);
}

// Margins are millimetres from the paper's edges.
TEST(GridPrinterLayoutTest, MarginsInMillimetres) {
    TPrintOptions options;
    options.MarginLeft = 25.4;
    options.MarginTop = 12.7;
    options.MarginRight = 0;
    options.MarginBottom = 50.8;
    const TGridPrinter grid(Source(1), options, {}, A4Points(), {});
    const QRectF printable = grid.PrintableRect();
    // Printer units are 720 per inch: 25.4 mm is one inch, 720 units; 12.7 mm gives 360 and 50.8
    // mm gives 1440.
    EXPECT_NEAR(printable.left(), 720, 0.01);
    EXPECT_NEAR(printable.top(), 360, 0.01);
    // A zero right margin puts the printable edge at the paper's edge.
    EXPECT_NEAR(printable.right(), grid.PaperSize().width(), 0.01);
    EXPECT_NEAR(grid.PaperSize().height() - printable.bottom(), 1440, 0.01);
}

// A long list is laid out without painting it: the pages are painted one by one as they are asked
// for.
TEST(GridPrinterLayoutTest, LongListLaysOutAtOnceAndPaintsAnyPage) {
    const TGridPrintSource source = Source(100000);
    QElapsedTimer timer;
    timer.start();
    // Building the printer lays out all 100000 rows; nothing is painted yet.
    const TGridPrinter grid(source, {}, ComposePageTitles({true, true, false}), A4Points(), "d");
    QImage image(600, 850, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // One factor for both axes maps the paper width onto the 600-pixel image width, keeping the
    // page's proportions.
    painter.scale(600 / grid.PaperSize().width(), 600 / grid.PaperSize().width());
    grid.PaintPage(painter, grid.PageCount() - 1);
    grid.PaintPage(painter, grid.PageCount() / 2);
    painter.end();
    // The time covers construction and painting two pages, so layout must not paint every page.
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_GT(grid.PageCount(), 1000);
    // The last page's range ends at the row count, so no row is lost.
    EXPECT_EQ(grid.PageRows(grid.PageCount() - 1).second, 100000u);
    // Page numbers are expanded per page, the last footer naming the total page count.
    EXPECT_EQ(grid.PageTitles(grid.PageCount() - 1).FooterRight,
              QStringLiteral("Page %1").arg(grid.PageCount()));
}

} // namespace
