/*
 * Tests the songs list: TSongsGridView over a TResultSetModel, the TGridLayout that holds column
 * order, widths, visibility, sort markers and row colours, and the delegates that draw cells and
 * side lists. Heading clicks only change sort markers, which SortColumnsOf and SongOrderClause
 * turn into the ORDER BY of the next fill. Layouts persist through SaveGridOptions and
 * LoadGridOptions and must survive refills, result sets of other shapes and font changes.
 */
#include "app/browse/SongsGrid.h"

#include "../catalogue/CatalogueFixtures.h"
#include "../support/MemoryQuery.h"
#include "app/ReadableColors.h"
#include "app/browse/GridDelegates.h"
#include "app/browse/ResultSetModel.h"
#include "base/Translate.h"
#include "catalogue/Sqlite.h"
#include "settings/LayoutStore.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Catalogue-shaped rows; the second has no title.
std::shared_ptr<const TResultSet> TabRows() {
    // Three rows with the catalogue's ten columns. Row 1 has a NULL title, which is the case the
    // untitled placeholder is tested on.
    return MemoryQuery(
        "SELECT 1 AS id, 'One' AS title, 'A' AS artist, '' AS album, 2001 AS year, '' AS words, "
        "'' AS music, '/t/1.gp5' AS filename, 100 AS filesize, '' AS filedate "
        "UNION ALL SELECT 2, NULL, 'B', '', NULL, '', '', '/t/2.gp5', 2048, '' "
        "UNION ALL SELECT 3, 'Three', 'C', '', NULL, '', '', '/t/3.gp5', 1, ''");
}

class SongsGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLocaleFolder(QV_BUILD_DIR "/locale");
        UseLanguage("en");
        Grid.setModel(&Model);
        Grid.resize(1200, 300);
        Model.SetResultSet(TabRows());
    }

    // Field names of the shown columns, left to right.
    std::vector<std::string> ShownFields() const {
        // Walks the header in visual order, maps each position to its logical column and skips
        // hidden ones, so the result follows any moves made through the header.
        std::vector<std::string> fields;
        const QHeaderView* header = Grid.horizontalHeader();
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (!Grid.isColumnHidden(logical))
                fields.push_back(Model.headerData(logical, Qt::Horizontal).toString().toStdString());
        }
        return fields;
    }

    int LogicalOf(const char* field) const { return Model.ResultSet()->FindColumn(field); }

    void ClickHeading(const char* field, Qt::KeyboardModifiers modifiers = {}) {
        QHeaderView* header = Grid.horizontalHeader();
        const int logical = LogicalOf(field);
        // Clicks the middle of the section, found from its viewport position and size, so the
        // click lands on the heading whatever order the columns are in.
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }

    TResultSetModel Model;
    TSongsGridView Grid;
};

TEST(GridLayoutTest, HeadingClicksSetMarkersThatBecomeTheOrderBy) {
    const auto order = [](const TGridLayout& layout) {
        BrowseInput in;
        in.SortColumns = SortColumnsOf(layout);
        return SongOrderClause(in);
    };
    TGridLayout layout = DefaultGridLayout();
    // The default layout sorts by title ascending, and every sorted column gets COLLATE NOCASE,
    // year included.
    EXPECT_EQ(order(layout), "ORDER BY title COLLATE NOCASE;");
    struct {
        const char* field;
        bool add;
        const char* expected;
    } steps[] = {
        {"title", false, "ORDER BY title COLLATE NOCASE DESC;"},
        {"title", false, "ORDER BY title COLLATE NOCASE;"},
        {"artist", false, "ORDER BY artist COLLATE NOCASE;"},
        {"year", true, "ORDER BY artist COLLATE NOCASE, year COLLATE NOCASE;"},
        {"album", true, "ORDER BY artist COLLATE NOCASE, year COLLATE NOCASE, album COLLATE NOCASE;"},
        {"year", true, "ORDER BY artist COLLATE NOCASE, year COLLATE NOCASE DESC, album COLLATE NOCASE;"},
        {"nosuch", true, "ORDER BY artist COLLATE NOCASE, year COLLATE NOCASE DESC, album COLLATE NOCASE;"},
        {"year", false, "ORDER BY year COLLATE NOCASE;"},
    };
    // A plain click on the only sorted column flips its direction, and a plain click on another
    // column replaces all markers. With add set, a new field is appended, an already marked field
    // flips in place, and an unknown field changes nothing. The last step shows a plain click on
    // year starting over ascending, although year was descending.
    for (const auto& s : steps) {
        ClickSortMarker(layout, s.field, s.add);
        EXPECT_EQ(order(layout), s.expected) << s.field << (s.add ? " with Ctrl" : "");
    }
    // Appending filename numbers the markers 1 and 2, and title, no longer sorted, has the empty
    // look. A plain click then flips filename as the sole marker.
    ClickSortMarker(layout, "filename", true);
    EXPECT_EQ(MarkerLook(layout, FindGridColumn(layout, "year")), (TMarkerLook{TSortMarker::Ascending, 1}));
    EXPECT_EQ(MarkerLook(layout, FindGridColumn(layout, "filename")),
              (TMarkerLook{TSortMarker::Ascending, 2}));
    EXPECT_EQ(MarkerLook(layout, FindGridColumn(layout, "title")), TMarkerLook{});
    ClickSortMarker(layout, "filename", false);
    // A single sorted column shows its arrow without a number.
    EXPECT_EQ(MarkerLook(layout, FindGridColumn(layout, "filename")),
              (TMarkerLook{TSortMarker::Descending, 0}));
}

TEST_F(SongsGridTest, ClicksOnHeadingsMarkColumnsAndAskForARefill) {
    Grid.show();
    QSignalSpy changed(&Grid, &TSongsGridView::SortMarkersChanged);
    ClickHeading("artist");
    ClickHeading("year", Qt::ControlModifier);
    ClickHeading("year", Qt::ControlModifier);
    EXPECT_EQ(changed.count(), 3);
    const std::vector<SortColumn> sort = Grid.SortColumns();
    ASSERT_EQ(sort.size(), 2u);
    EXPECT_EQ(sort[0].Field, "artist");
    EXPECT_FALSE(sort[0].Descending);
    EXPECT_EQ(sort[1].Field, "year");
    EXPECT_TRUE(sort[1].Descending);
    // The rows keep their order: the list never sorts itself.
    EXPECT_EQ(Model.index(0, LogicalOf("title")).data().toString(), "One");
    EXPECT_EQ(Grid.horizontalHeader()->isSortIndicatorShown(), false);
}

TEST_F(SongsGridTest, ShortAndFullViewsRestoreTheSavedVisibility) {
    // The visibility is saved before album is toggled off. The full view later brings that saved
    // table back, so album shows again.
    Grid.SaveVisibilityTable();
    Grid.SetColumnVisible("filedate", false);
    Grid.ToggleColumn("album");
    EXPECT_FALSE(Grid.ColumnVisible("album"));
    // With the first argument false only the title column shows and the header hides. Grid lines
    // stay off even with the second argument true; they show only when both arguments are true.
    Grid.ApplyGridView(false, true);
    EXPECT_EQ(ShownFields(), std::vector<std::string>{"title"});
    EXPECT_TRUE(Grid.horizontalHeader()->isHidden());
    EXPECT_FALSE(Grid.showGrid());
    // Saved in short view: the full view's columns.
    EXPECT_TRUE(Grid.LayoutForSaving().Columns[2].Visible);
    Grid.ApplyGridView(true, false);
    EXPECT_FALSE(Grid.horizontalHeader()->isHidden());
    EXPECT_EQ(ShownFields(), (std::vector<std::string>{"title", "artist", "album", "year", "music", "words",
                                                       "filename", "filesize"}));
    EXPECT_FALSE(Grid.showGrid());
    Grid.ApplyGridView(true, true);
    EXPECT_TRUE(Grid.showGrid());

    // Ninth position keeps whatever it had, in both views.
    Grid.SetColumnVisible("filedate", true);
    Grid.ApplyGridView(false, true);
    EXPECT_EQ(ShownFields(), (std::vector<std::string>{"title", "filedate"}));

    // The short view shows the title wherever it stands.
    Grid.SetColumnVisible("filedate", false);
    Grid.ApplyGridView(true, true);
    // Moving title from position 0 to 2 does not change what the short view shows, and the full
    // view keeps the moved order.
    Grid.MoveColumn(0, 2);
    Grid.ApplyGridView(false, true);
    EXPECT_EQ(ShownFields(), std::vector<std::string>{"title"});
    Grid.ApplyGridView(true, true);
    EXPECT_EQ(ShownFields(), (std::vector<std::string>{"artist", "album", "title", "year", "music", "words",
                                                       "filename", "filesize"}));
}

TEST_F(SongsGridTest, LayoutSurvivesRefillsAndResultsOfOtherShapes) {
    QHeaderView* header = Grid.horizontalHeader();
    header->moveSection(header->visualIndex(LogicalOf("artist")), 0);
    header->resizeSection(LogicalOf("album"), 77);
    Grid.SetColumnVisible("music", false);
    const std::vector<std::string> catalogueFields{"artist", "title",    "album",    "year",
                                                   "words",  "filename", "filesize", "filedate"};
    EXPECT_EQ(ShownFields(), catalogueFields);
    EXPECT_EQ(Grid.GridLayout().Columns[0].Field, "artist");

    // TITLE takes the layout's place for title despite its case. path and id are not in the
    // layout, so they follow in the result's own order.
    Model.SetResultSet(MemoryQuery("SELECT 'x' AS path, 1 AS id, 'y' AS TITLE, 'z' AS artist"));
    // Known columns in the layout's order, then the others; the id shows outside catalogue rows.
    EXPECT_EQ(ShownFields(), (std::vector<std::string>{"artist", "TITLE", "path", "id"}));
    // A null result set leaves the header with no sections. Refilling with catalogue rows brings
    // back the moved artist, the hidden music column and album's width of 77.
    Model.SetResultSet(nullptr);
    EXPECT_EQ(header->count(), 0);
    Model.SetResultSet(TabRows());
    EXPECT_EQ(ShownFields(), catalogueFields);
    EXPECT_EQ(header->sectionSize(LogicalOf("album")), 77);
}

// Columns the user has not sized follow the list's font: with a large font the heading and a value
// of the fixed-form fields fit. A width the user gave stays as given, whatever the font.
TEST_F(SongsGridTest, UnsizedColumnsFollowTheFont) {
    QFont large = Grid.font();
    large.setPointSize(16);
    Grid.setFont(large);
    Grid.SetGridLayout(DefaultGridLayout());
    Grid.show();
    const QFontMetrics metrics(large);
    const std::pair<const char*, const char*> values[] = {
        {"year", "2024"}, {"filesize", "12345678"}, {"filedate", "2024-12-31 23:59"}, {"title", ""}};
    for (const auto& [field, value] : values) {
        SCOPED_TRACE(field);
        const int width = Grid.columnWidth(LogicalOf(field));
        // At the 16-point font, each unsized column must fit a value plus 4 pixels and a heading
        // plus 8. Title's sample value is empty, so for title only the heading and the check that
        // it is wider than 200 pixels matter.
        EXPECT_GT(width, metrics.horizontalAdvance(value) + 4);
        EXPECT_GT(width, metrics.horizontalAdvance(Tr(FieldHeading(field)).c_str()) + 8);
    }
    EXPECT_GT(Grid.columnWidth(LogicalOf("title")), 200);

    Grid.horizontalHeader()->resizeSection(LogicalOf("year"), 120);
    QFont small = large;
    small.setPointSize(6);
    Grid.setFont(small);
    // Reapplying the saved layout under a 6-point font keeps the 120 pixels the user gave year.
    // Title is saved with width 0, which marks a width still taken from the font.
    Grid.SetGridLayout(Grid.LayoutForSaving());
    EXPECT_EQ(Grid.columnWidth(LogicalOf("year")), 120);
    const TGridLayout saved = Grid.LayoutForSaving();
    EXPECT_EQ(saved.Columns[FindGridColumn(saved, "year")].Width, 120);
    EXPECT_EQ(saved.Columns[FindGridColumn(saved, "title")].Width, 0) << "still the font's";
}

TEST(GridLayoutTest, GridOptionsRoundTrip) {
    TTempDir dir;
    const TGridPropertyStore store(dir / "config.ini");
    std::vector<std::string> extra;
    // An empty config loads as the default layout. Lines passed to SaveGridOptions as extras come
    // back in extra unchanged.
    EXPECT_EQ(LoadGridOptions(store, &extra), DefaultGridLayout());

    TGridLayout layout = DefaultGridLayout();
    std::swap(layout.Columns[0], layout.Columns[6]);
    layout.Columns[1].Width = 321;
    layout.Columns[3].Visible = false;
    // A plain click on filesize replaces the default title marker. Two Ctrl clicks then add artist
    // and flip it to descending, so the round trip carries two markers.
    ClickSortMarker(layout, "filesize", false);
    ClickSortMarker(layout, "artist", true);
    ClickSortMarker(layout, "artist", true);
    layout.EvenRowColor = 0xF0F0F0;
    layout.OddRowColor = 0x102030;
    layout.TextColor = 0x0000FF;
    SaveGridOptions(store, layout, {"PrintMargins=10,10,10,10"});
    EXPECT_EQ(LoadGridOptions(store, &extra), layout);
    EXPECT_EQ(extra, std::vector<std::string>{"PrintMargins=10,10,10,10"});

    // A stored layout without sort markers stays unsorted; damaged values and unknown fields are
    // skipped; a field missing from the lines keeps its shipped place after the stored ones.
    const TGridLayout read =
        ReadGridLayout({"Column:artist,Position=0,Width=abc,Visible=0", "Column:nosuch,Position=1",
                        "Colors:Text=ZZ,OddRow=00FF00", "Column:title,Position=1,Width=-5,SortMarker=7"});
    // Artist's width abc reads as 0 and Visible=0 hides it, and the nosuch line is dropped.
    // Title's width -5 reads as 0 and its SortMarker=7 sets no marker. Album, the first field
    // without a line, comes next. Text=ZZ leaves the text colour at 0, while OddRow reads as hex.
    EXPECT_EQ(read.Columns[0].Field, "artist");
    EXPECT_EQ(read.Columns[0].Width, 0);
    EXPECT_FALSE(read.Columns[0].Visible);
    EXPECT_EQ(read.Columns[1].Field, "title");
    EXPECT_EQ(read.Columns[1].Width, 0);
    EXPECT_EQ(read.Columns[2].Field, "album");
    EXPECT_EQ(read.OddRowColor, 0x00FF00u);
    EXPECT_EQ(read.TextColor, 0u);
    EXPECT_TRUE(SortColumnsOf(read).empty());
}

TEST_F(SongsGridTest, EmptyTitlesShowUntitledOutsideSqlMode) {
    TGridLayout layout = DefaultGridLayout();
    layout.EvenRowColor = 0x00FF00;
    layout.OddRowColor = 0x0000FF;
    Grid.SetGridLayout(layout);
    TSongsCellDelegate* cells = Grid.CellDelegate();
    QStyleOptionViewItem option;
    option.palette = Grid.palette();
    const QModelIndex untitled = Model.index(1, LogicalOf("title"));
    // Row 1 is the second record and takes EvenRowColor, while row 0 takes OddRowColor. The
    // placeholder is drawn in grey 128,128,128 and appears only for an empty title, not for an
    // empty album.
    auto look = cells->Look(option, untitled);
    EXPECT_EQ(look.Placeholder, "<untitled>");
    EXPECT_EQ(look.Text, QColor(128, 128, 128));
    EXPECT_EQ(look.Background, QColor(0x00FF00)) << "second record is even";
    EXPECT_EQ(cells->Look(option, Model.index(0, LogicalOf("title"))).Placeholder, "");
    EXPECT_EQ(cells->Look(option, Model.index(0, LogicalOf("title"))).Background, QColor(0x0000FF));
    EXPECT_EQ(cells->Look(option, Model.index(1, LogicalOf("album"))).Placeholder, "");
    bool sqlMode = true;
    Grid.SetSqlModeSource([&] { return sqlMode; });
    EXPECT_EQ(cells->Look(option, untitled).Placeholder, "");
    sqlMode = false;

    Grid.show();
    QApplication::setActiveWindow(&Grid);
    Grid.setFocus();
    Grid.selectRow(1);
    option.widget = &Grid;
    option.state |= QStyle::State_Selected;
    ASSERT_TRUE(Grid.hasFocus());
    // A selected row draws its placeholder like the rest of the row, readable on the highlight.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        SCOPED_TRACE(group);
        option.state.setFlag(QStyle::State_Active, group == QPalette::Active);
        look = cells->Look(option, untitled);
        const QColor highlight = Grid.palette().color(group, QPalette::Highlight);
        EXPECT_EQ(look.Background, highlight);
        EXPECT_NE(look.Text, Grid.palette().color(group, QPalette::HighlightedText)) << "dimmed";
        EXPECT_GE(ContrastRatio(look.Text, highlight), 2.0);
    }
    EXPECT_NO_THROW(Grid.grab());
}

TEST(GridDelegatesTest, SideListsNameEmptyValuesAndCutTextsShowTooltips) {
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    UseLanguage("en");
    bool onHeading = false;
    TSideListDelegate artists(TSideListDelegate::Artists, [&] { return onHeading; });
    TSideListDelegate albums(TSideListDelegate::Albums, {});
    bool placeholder = false;
    // An empty value becomes the list's placeholder and sets the flag; a real value passes through
    // and clears it.
    EXPECT_EQ(artists.DisplayText("", &placeholder), "<unknown artist>");
    EXPECT_TRUE(placeholder);
    EXPECT_EQ(albums.DisplayText("", &placeholder), "<unknown album>");
    EXPECT_EQ(albums.DisplayText("Ace", &placeholder), "Ace");
    EXPECT_FALSE(placeholder);

    TResultSetModel model;
    model.SetResultSet(MemoryQuery("SELECT 'A' AS artist UNION ALL SELECT ''"));
    QTableView list;
    list.setModel(&model);
    list.setItemDelegate(&artists);
    list.setCurrentIndex(model.index(1, 0));
    QStyleOptionViewItem option;
    option.widget = &list;
    option.palette = list.palette();
    const auto white = std::pair<QColor, QColor>(Qt::white, Qt::black);
    // A row that is not current draws white with black text. The current row, with the list
    // unfocused and the heading predicate false, draws in the palette's Mid grey with text that
    // meets ReadableContrast.
    EXPECT_EQ(artists.Colors(option, model.index(0, 0)), white);
    // Unfocused, the current row is workspace grey with readable text.
    const auto [grey, rowText] = artists.Colors(option, model.index(1, 0));
    EXPECT_EQ(grey, list.palette().color(QPalette::Active, QPalette::Mid));
    EXPECT_GE(ContrastRatio(grey, rowText), ReadableContrast);
    onHeading = true;
    EXPECT_EQ(artists.Colors(option, model.index(1, 0)), white);
    list.setItemDelegate(nullptr);

    const QFont font;
    const QString text = "A rather long title of a song";
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // The tooltip appears only when the text does not fit. At exactly the text's advance it is
    // empty; one pixel less gives the whole text.
    EXPECT_EQ(CutTextToolTip(font, text, width), "");
    EXPECT_EQ(CutTextToolTip(font, text, width - 1), text);
}

TEST_F(SongsGridTest, SelectionModeKeepsMarksAndTheWheelClearsThem) {
    Grid.show();
    Grid.setFocus();
    Grid.selectRow(0);
    Grid.selectionModel()->select(Model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(Grid.MarkedRows(), (std::vector<int>{0, 2}));

    Grid.SetSelectionMode(true);
    // In selection mode the Down key moves the current row to 1 without touching the marks.
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.MarkedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Grid.currentIndex().row(), 1);

    // One wheel notch, a delta of -120, clears the marks and leaves only the current row 1 marked.
    QWheelEvent wheel(QPointF(10, 10), Grid.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid.viewport(), &wheel);
    EXPECT_EQ(Grid.MarkedRows(), std::vector<int>{1});

    Grid.SetSelectionMode(false);
    Grid.selectionModel()->select(Model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Out of selection mode, Down from row 1 replaces the marks with the new current row 2,
    // dropping row 0 that was added just before.
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.MarkedRows(), std::vector<int>{2});
}

} // namespace
