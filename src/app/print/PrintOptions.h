#pragma once

#include "settings/Settings.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <string>
#include <vector>

// The printing layer's options, kept with the tablature list's layout in "GridOptions". Rows are
// always printed in the list's colours, so that is no option here.
struct TPrintOptions {
    bool FitWidth = false;           // the grid fills the page width
    bool ChangeColumnWidths = false; // when fitting: narrow or widen the columns instead of scaling
    bool OptimalWidths = false;      // each column as wide as its longest text
    bool StretchLines = false;       // long texts wrap and make their row taller
    // Millimetres.
    double MarginLeft = 10;
    double MarginRight = 10;
    double MarginTop = 10;
    double MarginBottom = 10;
    // The paper chosen in the printer setup; the printer's own when invalid.
    QPageSize Paper;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;

    bool operator==(const TPrintOptions&) const = default;
};

// One line of the grid property store's section; "Print:" followed by comma-separated pairs.
std::string PrintOptionsLine(const TPrintOptions& options);
// The options of the "Print:" line among lines; defaults for anything missing or unreadable.
TPrintOptions ReadPrintOptions(const std::vector<std::string>& lines);
// Replaces the "Print:" line of lines (or adds one), keeping the others.
void StorePrintOptions(std::vector<std::string>& lines, const TPrintOptions& options);

// A margin as stored: four decimal places.
double RoundMargin(double millimetres);
// The four margins in millimetres, and back (rounded as stored).
QMarginsF MarginsOf(const TPrintOptions& options);
void SetMargins(TPrintOptions& options, const QMarginsF& millimetres);

// The left and right texts of the page header and footer; "&[Page]" stands for the page number
// and "&[Date]" for the current date.
struct TPageTitles {
    QString HeaderLeft;
    QString HeaderRight;
    QString FooterLeft;
    QString FooterRight;

    bool operator==(const TPageTitles&) const = default;
};

// Page number (the translation of "Page" and the number) on the right and the date on the left,
// both in the header or both in the footer.
TPageTitles ComposePageTitles(const PrintSettings& settings);
QString ExpandPageTitle(const QString& text, int pageNumber, const QString& date);
// The current date as the system writes it short.
QString PrintDateText();
