/*
 * Lays out and paints the tablature list for printing, in the printer's units. The constructor
 * does all the layout once. It works out the printable rectangle from the paper and margins, then
 * the column widths (as on screen, fitted to the text, or scaled to the page width). It then
 * groups the columns into bands that fit across a page and finds the first row of each page. A
 * page index picks a group of rows and a band, and PaintPage draws that page's titles, heading row
 * and rows from these tables. Cell text is read from the source's rows again while painting.
 */
#include "app/print/GridPrinter.h"

#include "browse/ResultSet.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double PadX = 20;        // 2 points each side of a cell's text
constexpr double PadY = 10;        // 1 point above and below
constexpr double TitleGap = 40;    // between a page title and the grid
constexpr double TitlePixels = 80; // 8 points
// Lines are drawn with this pen width, and the clip rectangle leaves this much room round the grid
// so its outer lines are not cut.
constexpr double LinePen = 3;
constexpr double UnitsPerMm = TGridPrinter::UnitsPerInch / 25.4;
constexpr double UnitsPerPoint = TGridPrinter::UnitsPerInch / 72;
const QColor HeadingBackground(0xE4, 0xE4, 0xE4);
const QColor LineColour(0xA0, 0xA0, 0xA0);
const QColor PlaceholderGrey(128, 128, 128);

// Wraps text into width at word boundaries, or anywhere in a word longer than a line; the height
// of the lines.
double WrapText(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least one unit wide, so a cell whose padding takes all its width still gets lines
        // laid out.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// Used wherever a cell is measured or shown on one line: line breaks become spaces.
QString OneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    return text;
}

// The printable part of a length: the whole length when the margins leave less than a tenth of
// an inch.
std::pair<double, double> Span(double length, double before, double after) {
    // Margins of 105 mm on each side of a 210 mm sheet leave no width, so the grid uses the whole
    // sheet rather than a negative width.
    if (length - before - after < TGridPrinter::UnitsPerInch / 10)
        return {0, length};
    return {before, length - before - after};
}

} // namespace

TGridPrinter::TGridPrinter(TGridPrintSource source, const TPrintOptions& options, TPageTitles titles,
                           QSizeF paperPoints, QString date)
    : Source(std::move(source)), Titles(std::move(titles)), Date(std::move(date)),
      Stretch(options.StretchLines), Paper(paperPoints * UnitsPerPoint) {
    // Margins are in millimetres and the paper is in points; both become printer units here.
    const auto [left, width] =
        Span(Paper.width(), options.MarginLeft * UnitsPerMm, options.MarginRight * UnitsPerMm);
    const auto [top, height] =
        Span(Paper.height(), options.MarginTop * UnitsPerMm, options.MarginBottom * UnitsPerMm);
    Printable = QRectF(left, top, width, height);

    CellFont = Source.Font;
    // A font sized in pixels is turned into points through the screen's pixels per inch, so the
    // print keeps the size seen on screen. For example, 16 pixels at 96 per inch is 12 points.
    const double points = Source.Font.pointSizeF() > 0
                              ? Source.Font.pointSizeF()
                              : Source.Font.pixelSize() * 72 / std::max(Source.PixelsPerInch, 1.0);
    // At least one pixel, so a tiny font still yields a usable size.
    CellFont.setPixelSize(std::max(1, static_cast<int>(std::lround(points * UnitsPerPoint))));
    TitleFont = QFont(QStringLiteral("Tahoma"));
    TitleFont.setPixelSize(static_cast<int>(TitlePixels));
    TitleHeight = QFontMetricsF(TitleFont).height();
    LineHeight = QFontMetricsF(CellFont).height() + 2 * PadY;

    // A header or footer takes room only when one of its sides has text.
    const bool header = !Titles.HeaderLeft.isEmpty() || !Titles.HeaderRight.isEmpty();
    const bool footer = !Titles.FooterLeft.isEmpty() || !Titles.FooterRight.isEmpty();
    GridTop = Printable.top() + (header ? TitleHeight + TitleGap : 0);
    // Never less than one line, so a page too short for its titles still holds the heading row.
    GridHeight = std::max(Printable.height() - (header ? TitleHeight + TitleGap : 0) -
                              (footer ? TitleHeight + TitleGap : 0),
                          LineHeight);
    // Columns come first, because the bands need the widths and the rows need both the widths and
    // the scale.
    LayOutColumns(options);
    LayOutBands();
    LayOutRows(options.StretchLines);
}

size_t TGridPrinter::RowCount() const {
    return Source.Rows ? Source.Rows->RowCount() : 0;
}

QString TGridPrinter::CellText(size_t row, int column) const {
    const TPrintColumn& c = Source.Columns[static_cast<size_t>(column)];
    const std::string_view text = Source.Rows->Cell(row, c.Source);
    // An empty title cell reads as the source's placeholder text, which PaintRow draws in grey.
    if (text.empty() && c.Title)
        return Source.Untitled;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

double TGridPrinter::TextWidth(const QString& text) const {
    return QFontMetricsF(CellFont).horizontalAdvance(text);
}

void TGridPrinter::LayOutColumns(const TPrintOptions& options) {
    const QFontMetricsF metrics(CellFont);
    for (size_t i = 0; i < Source.Columns.size(); ++i) {
        const TPrintColumn& c = Source.Columns[i];
        // Converts the width from screen pixels to printer units through the screen's pixels per
        // inch.
        double width = c.Width * UnitsPerInch / std::max(Source.PixelsPerInch, 1.0);
        if (options.OptimalWidths) {
            // The fitted width is the widest of the heading and every cell laid on one line, plus
            // padding on both sides.
            double longest = metrics.horizontalAdvance(c.Heading);
            for (size_t r = 0; r < RowCount(); ++r)
                longest =
                    std::max(longest, metrics.horizontalAdvance(OneLine(CellText(r, static_cast<int>(i)))));
            width = longest + 2 * PadX;
        }
        // Clamped to at least both paddings plus one unit and at most the printable width, so no
        // column is wider than a page.
        Widths.push_back(std::clamp(width, 2 * PadX + 1, std::max(Printable.width(), 2 * PadX + 1)));
    }
    const double total = std::accumulate(Widths.begin(), Widths.end(), 0.0);
    if (!options.FitWidth || total <= 0)
        return;
    // Fitting the width either resizes the columns themselves, narrower or wider, or leaves them
    // as they are and scales the painting by GridScale. For example, columns totalling 2000 units
    // on a 1000-unit page give a ratio of 0.5.
    const double ratio = Printable.width() / total;
    if (options.ChangeColumnWidths)
        for (double& w : Widths)
            w *= ratio;
    else
        GridScale = ratio;
}

void TGridPrinter::LayOutBands() {
    const auto count = static_cast<int>(Widths.size());
    TBand band;
    double used = 0;
    for (int i = 0; i < count; ++i) {
        const double w = Widths[static_cast<size_t>(i)] * GridScale;
        // A band closes before a column that would overflow the width, but only once it holds a
        // column, so a single over-wide column still gets a band of its own. The half unit absorbs
        // rounding when the widths were scaled to sum exactly to the width.
        if (band.Last > band.First && used + w > Printable.width() + 0.5) {
            Bands.push_back(band);
            band = {i, i};
            used = 0;
        }
        used += w;
        band.Last = i + 1;
    }
    // The last band is pushed even when there are no columns, so Bands is never empty.
    Bands.push_back(band);
}

double TGridPrinter::RowHeight(size_t row) const {
    double height = LineHeight;
    for (size_t i = 0; i < Widths.size(); ++i) {
        const QString text = CellText(row, static_cast<int>(i));
        const double room = Widths[i] - 2 * PadX;
        // Only a cell that overflows its room or holds a line break is laid out, which spares a
        // QTextLayout for every other cell.
        if (TextWidth(text) <= room && !text.contains(QLatin1Char('\n')))
            continue;
        QTextLayout layout(text, CellFont);
        height = std::max(height, WrapText(layout, room) + 2 * PadY);
    }
    return height;
}

void TGridPrinter::LayOutRows(bool stretch) {
    const size_t rows = RowCount();
    // The room left for rows, in unscaled units, after the heading row that each page repeats.
    const double room = GridHeight / GridScale - LineHeight;
    PageStarts = {0};
    if (!stretch) {
        // With fixed line heights a page holds at least one row, so even a very short page
        // advances. Room for 10.7 lines gives 10 rows a page, and 25 rows then start pages at rows
        // 0, 10 and 20.
        const auto perPage = static_cast<size_t>(std::max(1.0, std::floor(room / LineHeight)));
        for (size_t start = perPage; start < rows; start += perPage)
            PageStarts.push_back(start);
    } else {
        Heights.resize(rows);
        double used = 0;
        for (size_t r = 0; r < rows; ++r) {
            Heights[r] = static_cast<float>(RowHeight(r));
            // A page breaks before a row that would overflow it, unless the page is still empty.
            // So a row taller than a page gets a page to itself.
            if (used > 0 && used + Heights[r] > room) {
                PageStarts.push_back(r);
                used = 0;
            }
            used += Heights[r];
        }
    }
    // The row count closes the table, so the rows of row group p run from PageStarts[p] to
    // PageStarts[p+1]. With no rows there is one empty group.
    PageStarts.push_back(rows);
}

std::pair<size_t, size_t> TGridPrinter::PageRows(int page) const {
    // Pages cover every band of one row group before moving to the next group. With 2 bands, page
    // 3 is the second band of the second group.
    const auto rowPage = static_cast<size_t>(page / BandCount());
    return {PageStarts[rowPage], PageStarts[rowPage + 1]};
}

TPageTitles TGridPrinter::PageTitles(int page) const {
    // Titles count pages from 1.
    return {ExpandPageTitle(Titles.HeaderLeft, page + 1, Date),
            ExpandPageTitle(Titles.HeaderRight, page + 1, Date),
            ExpandPageTitle(Titles.FooterLeft, page + 1, Date),
            ExpandPageTitle(Titles.FooterRight, page + 1, Date)};
}

void TGridPrinter::PaintPage(QPainter& painter, int page) const {
    if (page < 0 || page >= PageCount())
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    PaintTitles(painter, PageTitles(page));
    const TBand& band = Bands[static_cast<size_t>(page % BandCount())];
    // Grid coordinates start at the printable left edge, just below the header. Scaling after
    // translating keeps that origin in place.
    painter.translate(Printable.left(), GridTop);
    painter.scale(GridScale, GridScale);
    // The clip reaches one pen width past each edge, so the outer lines are drawn whole.
    painter.setClipRect(QRectF(-LinePen, -LinePen, Printable.width() / GridScale + 2 * LinePen,
                               GridHeight / GridScale + 2 * LinePen));
    painter.setFont(CellFont);
    PaintHeading(painter, band);
    const auto [first, last] = PageRows(page);
    // The heading row sits at 0, so the rows start one line below it.
    double top = LineHeight;
    for (size_t r = first; r < last; ++r) {
        const double height = Stretch ? Heights[r] : LineHeight;
        PaintRow(painter, band, r, top, height);
        top += height;
    }
    painter.restore();
}

void TGridPrinter::PaintTitles(QPainter& painter, const TPageTitles& titles) const {
    painter.setFont(TitleFont);
    painter.setPen(Qt::black);
    const QRectF header(Printable.left(), Printable.top(), Printable.width(), TitleHeight);
    const QRectF footer(Printable.left(), Printable.bottom() - TitleHeight, Printable.width(), TitleHeight);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignTop, titles.HeaderLeft);
    painter.drawText(header, Qt::AlignRight | Qt::AlignTop, titles.HeaderRight);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, titles.FooterLeft);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, titles.FooterRight);
}

void TGridPrinter::PaintHeading(QPainter& painter, const TBand& band) const {
    double left = 0;
    for (int i = band.First; i < band.Last; ++i) {
        const QRectF cell(left, 0, Widths[static_cast<size_t>(i)], LineHeight);
        painter.fillRect(cell, HeadingBackground);
        painter.setPen(Source.Text);
        const QRectF area = cell.adjusted(PadX, PadY, -PadX, -PadY);
        const QString heading = QFontMetricsF(CellFont).elidedText(
            Source.Columns[static_cast<size_t>(i)].Heading, Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, heading);
        painter.setPen(QPen(LineColour, LinePen));
        painter.drawRect(cell);
        left += cell.width();
    }
}

void TGridPrinter::PaintRow(QPainter& painter, const TBand& band, size_t row, double top,
                            double height) const {
    // Row numbers count from 1, so the first row is odd.
    const QColor background = row % 2 == 0 ? Source.OddRow : Source.EvenRow;
    double left = 0;
    for (int i = band.First; i < band.Last; ++i) {
        const QRectF cell(left, top, Widths[static_cast<size_t>(i)], height);
        painter.fillRect(cell, background);
        const TPrintColumn& column = Source.Columns[static_cast<size_t>(i)];
        // Checked on the raw cell, since CellText has already put the placeholder in.
        const bool placeholder = column.Title && Source.Rows->Cell(row, column.Source).empty();
        painter.setPen(placeholder ? PlaceholderGrey : Source.Text);
        PaintCell(painter, cell, CellText(row, i));
        painter.setPen(QPen(LineColour, LinePen));
        painter.drawRect(cell);
        left += cell.width();
    }
}

void TGridPrinter::PaintCell(QPainter& painter, const QRectF& cell, const QString& text) const {
    const QRectF area = cell.adjusted(PadX, PadY, -PadX, -PadY);
    // Stretched rows were made tall enough for the wrapped text in RowHeight. Otherwise the text
    // stays on one line and is cut with an ellipsis.
    if (Stretch) {
        QTextLayout layout(text, CellFont);
        WrapText(layout, area.width());
        layout.draw(&painter, area.topLeft());
        return;
    }
    const QString shown = QFontMetricsF(CellFont).elidedText(OneLine(text), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

QSizeF PaperPoints(const QPrinter& printer) {
    // The whole sheet, margins included; the constructor applies the margins.
    return printer.pageLayout().fullRect(QPageLayout::Point).size();
}
