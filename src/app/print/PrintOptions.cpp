/*
 * Reads and writes the print options as one "Print:" line of comma-separated key=value pairs among
 * the grid store's lines, and builds the page header and footer texts. Writing emits every option,
 * and the paper only when it is a named size. Reading starts from defaults and takes only known
 * keys with valid values, so an unknown, malformed or out-of-range pair leaves that option
 * unchanged. Margins are rounded to four decimals both when set and when read back, so a stored
 * set reads back equal.
 */
#include "app/print/PrintOptions.h"

#include "app/QtText.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view Prefix = "Print:";
// Upper bound in millimetres for a margin read back; a larger, negative, infinite or non-numeric
// value keeps the margin as it was.
constexpr double MaxMargin = 1000;

std::string Flag(bool on) {
    return on ? "1" : "0";
}

std::string Decimal(double value) {
    return QString::number(value, 'f', 4).toStdString();
}

// Calls take(key, value) for each "key=value" of a comma-separated list.
template <typename F> void ForEachPair(std::string_view list, F take) {
    while (!list.empty()) {
        // Without a further comma, comma becomes the list's size, so the last pair runs to the end
        // and remove_prefix then empties the list.
        const size_t comma = std::min(list.find(','), list.size());
        const std::string_view pair = list.substr(0, comma);
        // A piece without "=" is skipped; the value is everything after the first "=", so
        // "Left=1=2" yields "1=2", which ReadMargin rejects.
        if (const size_t eq = pair.find('='); eq != std::string_view::npos)
            take(pair.substr(0, eq), QString::fromUtf8(pair.substr(eq + 1)));
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
}

void ReadMargin(const QString& value, double& margin) {
    bool ok = false;
    const double mm = value.toDouble(&ok);
    if (ok && std::isfinite(mm) && mm >= 0 && mm <= MaxMargin)
        margin = RoundMargin(mm);
}

void ReadPair(std::string_view key, const QString& value, TPrintOptions& o) {
    const std::pair<std::string_view, bool*> flags[] = {{"FitWidth", &o.FitWidth},
                                                        {"ChangeColumnWidths", &o.ChangeColumnWidths},
                                                        {"OptimalWidths", &o.OptimalWidths},
                                                        {"StretchLines", &o.StretchLines}};
    // Only "0" or "1" is taken for a flag; any other value keeps its default.
    for (const auto& [name, flag] : flags)
        if (key == name && (value == u"0" || value == u"1"))
            *flag = value == u"1";
    const std::pair<std::string_view, double*> margins[] = {{"Left", &o.MarginLeft},
                                                            {"Right", &o.MarginRight},
                                                            {"Top", &o.MarginTop},
                                                            {"Bottom", &o.MarginBottom}};
    for (const auto& [name, margin] : margins)
        if (key == name)
            ReadMargin(value, *margin);
    if (key == "Paper") {
        // Compares the key against every named page size; a key matching none leaves Paper
        // invalid, which means the printer's own paper.
        for (int id = 0; id <= QPageSize::LastPageSize; ++id)
            if (QPageSize::key(static_cast<QPageSize::PageSizeId>(id)) == value)
                o.Paper = QPageSize(static_cast<QPageSize::PageSizeId>(id));
    } else if (key == "Landscape" && (value == u"0" || value == u"1")) {
        o.Orientation = value == u"1" ? QPageLayout::Landscape : QPageLayout::Portrait;
    }
}

} // namespace

double RoundMargin(double millimetres) {
    // For example 12.34567 becomes 123456.7, rounds to 123457, and gives 12.3457.
    return std::round(millimetres * 10000) / 10000;
}

QMarginsF MarginsOf(const TPrintOptions& options) {
    return {options.MarginLeft, options.MarginTop, options.MarginRight, options.MarginBottom};
}

void SetMargins(TPrintOptions& options, const QMarginsF& millimetres) {
    options.MarginLeft = RoundMargin(millimetres.left());
    options.MarginTop = RoundMargin(millimetres.top());
    options.MarginRight = RoundMargin(millimetres.right());
    options.MarginBottom = RoundMargin(millimetres.bottom());
}

std::string PrintOptionsLine(const TPrintOptions& o) {
    std::string line(Prefix);
    line += "FitWidth=" + Flag(o.FitWidth) + ",ChangeColumnWidths=" + Flag(o.ChangeColumnWidths) +
            ",OptimalWidths=" + Flag(o.OptimalWidths) + ",StretchLines=" + Flag(o.StretchLines) +
            ",Left=" + Decimal(o.MarginLeft) + ",Right=" + Decimal(o.MarginRight) +
            ",Top=" + Decimal(o.MarginTop) + ",Bottom=" + Decimal(o.MarginBottom);
    // Named papers only: a custom size has no key to find it by.
    if (o.Paper.isValid() && o.Paper.id() != QPageSize::Custom)
        line += ",Paper=" + QPageSize::key(o.Paper.id()).toStdString();
    line += ",Landscape=" + Flag(o.Orientation == QPageLayout::Landscape);
    return line;
}

TPrintOptions ReadPrintOptions(const std::vector<std::string>& lines) {
    TPrintOptions options;
    // Every line with the prefix is read in order, so when there are several, a key in a later
    // line overrides an earlier one.
    for (const std::string& line : lines)
        if (line.starts_with(Prefix))
            ForEachPair(std::string_view(line).substr(Prefix.size()),
                        [&](std::string_view key, const QString& value) { ReadPair(key, value, options); });
    return options;
}

void StorePrintOptions(std::vector<std::string>& lines, const TPrintOptions& options) {
    // Removes all prefixed lines, so duplicates collapse into the single line appended at the end.
    std::erase_if(lines, [](const std::string& line) { return line.starts_with(Prefix); });
    lines.push_back(PrintOptionsLine(options));
}

TPageTitles ComposePageTitles(const PrintSettings& settings) {
    TPageTitles titles;
    // The references pick header or footer once, so both texts land on the same edge of the page.
    QString& right = settings.ColontitlesAtTop ? titles.HeaderRight : titles.FooterRight;
    QString& left = settings.ColontitlesAtTop ? titles.HeaderLeft : titles.FooterLeft;
    if (settings.PrintPageNumber)
        right = QTr("Page") + QStringLiteral(" &[Page]");
    if (settings.PrintCurrentDate)
        left = QStringLiteral("&[Date]");
    return titles;
}

QString ExpandPageTitle(const QString& text, int pageNumber, const QString& date) {
    QString expanded = text;
    expanded.replace(QLatin1String("&[Page]"), QString::number(pageNumber));
    expanded.replace(QLatin1String("&[Date]"), date);
    return expanded;
}

QString PrintDateText() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}
