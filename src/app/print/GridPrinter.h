#pragma once

#include "app/print/PrintOptions.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TResultSet;

// A visible column of the tablature list, in display order.
struct TPrintColumn {
    QString Heading;
    int Source = 0;     // column of the rows
    double Width = 100; // pixels of the list
    bool Title = false; // an empty value prints as the untitled placeholder
};

// The list as it is shown, taken when a rendering starts.
struct TGridPrintSource {
    std::vector<TPrintColumn> Columns;
    std::shared_ptr<const TResultSet> Rows; // none prints the heading row alone
    QFont Font;                             // the list's font; its point size is printed
    double PixelsPerInch = 96;              // of the columns' widths
    QColor EvenRow = Qt::white;
    QColor OddRow = Qt::white;
    QColor Text = Qt::black;
    QString Untitled; // drawn grey for an empty title; empty in SQL mode
};

// The grid printer: lays the list out on pages once, then paints any page on request, so a long
// list costs a moment per page shown. Coordinates are in units of 1/720 inch (tenths of a point)
// from the paper's top left corner; a painter is scaled to them by the caller.
//
// Layout: columns take the list's widths (or, with OptimalWidths, their longest text), never
// wider than the printable width. FitWidth scales the whole grid to the printable width, or with
// ChangeColumnWidths changes the widths instead; without it, columns that do not fit go on further
// pages, so that each band of columns is printed for each page of rows, the bands side by side.
// Every page starts with the heading row. Long texts are cut with an ellipsis, or with
// StretchLines wrapped into taller rows.
class TGridPrinter {
public:
    static constexpr double UnitsPerInch = 720;

    // paperPoints: the paper's size in points, as oriented. date replaces "&[Date]".
    TGridPrinter(TGridPrintSource source, const TPrintOptions& options, TPageTitles titles,
                 QSizeF paperPoints, QString date);

    int PageCount() const { return RowPages() * BandCount(); }
    QSizeF PaperSize() const { return Paper; }
    // page counts from 0.
    void PaintPage(QPainter& painter, int page) const;

    // The layout.
    double Scale() const { return GridScale; }
    // The printed widths of the visible columns in units, after fitting and before scaling.
    const std::vector<double>& ColumnWidths() const { return Widths; }
    int BandCount() const { return static_cast<int>(Bands.size()); }
    int RowPages() const { return static_cast<int>(PageStarts.size()) - 1; }
    // The rows printed on a page: first and one past the last.
    std::pair<size_t, size_t> PageRows(int page) const;
    // The header and footer texts of a page, expanded.
    TPageTitles PageTitles(int page) const;
    QRectF PrintableRect() const { return Printable; }

private:
    struct TBand {
        int First = 0;
        int Last = 0; // one past
    };

    size_t RowCount() const;
    QString CellText(size_t row, int column) const;
    void LayOutColumns(const TPrintOptions& options);
    void LayOutBands();
    void LayOutRows(bool stretch);
    double TextWidth(const QString& text) const;
    double RowHeight(size_t row) const;
    void PaintTitles(QPainter& painter, const TPageTitles& titles) const;
    void PaintHeading(QPainter& painter, const TBand& band) const;
    void PaintRow(QPainter& painter, const TBand& band, size_t row, double top, double height) const;
    void PaintCell(QPainter& painter, const QRectF& cell, const QString& text) const;

    TGridPrintSource Source;
    TPageTitles Titles;
    QString Date;
    bool Stretch = false;
    QSizeF Paper;
    QRectF Printable;
    QFont CellFont;
    QFont TitleFont;
    double TitleHeight = 0;
    double GridTop = 0;
    double GridHeight = 0; // in page units
    double GridScale = 1;
    double LineHeight = 0;
    std::vector<double> Widths;
    std::vector<TBand> Bands;
    std::vector<size_t> PageStarts; // first row of each page of rows, then the row count
    std::vector<float> Heights;     // of each row, when long lines stretch rows
};

// The paper of printer in points, as oriented.
QSizeF PaperPoints(const QPrinter& printer);
