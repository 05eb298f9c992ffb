/*
 * Builds the status bar texts for the tablature list from a snapshot of the list's state.
 * SongsStatusText takes the event and the state and returns one of the texts built by
 * CurrentTabText, CountText, TabCountText and SelectionText, or none to leave the bar as it is.
 * CurrentTabText reads the file name and size from the row of the result and formats the size with
 * FormatKiloBytes. Nothing is kept between calls.
 */
#include "app/browse/SongsStatus.h"

#include "base/FillText.h"
#include "base/Translate.h"
#include "browse/ResultSet.h"

#include <charconv>

namespace {

// The result columns of the file name and its size: the catalogue's rows start with their id.
constexpr int FileNameColumn = 7;
constexpr int FileSizeColumn = 8;

// Parses the whole of text as a decimal integer. Empty text, a leading plus, spaces, trailing
// characters or a value beyond long long all give none.
std::optional<long long> Integer(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

QString FormatKiloBytes(long long bytes, QChar decimalPoint) {
    // Tenths of a KiB in integers: exact for any size, where a double would round twice.
    const bool negative = bytes < 0;
    // Negated in unsigned arithmetic, so the smallest long long has a magnitude too.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(bytes) : static_cast<unsigned long long>(bytes);
    // Whole tenths, truncated; rest is what the division by 1024 left over, in 1024ths of a tenth.
    // For 1536 bytes this gives 1 * 10 + 512 * 10 / 1024 = 15 and a rest of 0, so "1.5". For 256
    // bytes it gives 2 and a rest of 512, an exact half; 2 is even, so the text stays "0.2".
    unsigned long long tenths = magnitude / 1024 * 10 + magnitude % 1024 * 10 / 1024;
    const unsigned long long rest = magnitude % 1024 * 10 % 1024;
    if (rest > 512 || (rest == 512 && tenths % 2 == 1))
        ++tenths;
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0)
        text += decimalPoint + QString::number(tenths % 10);
    // No sign when the value rounds to 0, so a few negative bytes show as "0" rather than "-0".
    return negative && tenths != 0 ? u'-' + text : text;
}

QString CurrentTabText(const TResultSet* rows, int row, bool workerBusy, QChar decimalPoint) {
    // The size column is the last column read, so a result that reaches it has the name column
    // too.
    if (workerBusy || !rows || row < 0 || static_cast<size_t>(row) >= rows->RowCount() ||
        rows->ColumnCount() <= FileSizeColumn)
        return {};
    const auto r = static_cast<size_t>(row);
    const auto size = Integer(rows->Cell(r, FileSizeColumn));
    if (!size)
        return {};
    const std::string_view name = rows->Cell(r, FileNameColumn);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + " - " +
           FormatKiloBytes(*size, decimalPoint) + " " + QString::fromStdString(Tr("KB"));
}

QString CountText(size_t rows) {
    const auto n = static_cast<long long>(rows);
    return QString::fromStdString(FillText(TrN("%d tablature", "%d tablatures", n), {std::to_string(n)}));
}

QString TabCountText(size_t rows, bool workerBusy) {
    return workerBusy ? QString() : CountText(rows);
}

QString SelectionText(size_t marked) {
    const auto n = static_cast<long long>(marked);
    return QString::fromStdString(
        FillText(TrN("%d tablature selected", "%d tablatures selected", n), {std::to_string(n)}));
}

std::optional<QString> SongsStatusText(TSongsEvent event, const TSongsState& s, const QString& hint) {
    const size_t rowCount = s.Rows ? s.Rows->RowCount() : 0;
    // Deferred, so the row is only read on the branches that show it.
    const auto current = [&] { return CurrentTabText(s.Rows, s.CurrentRow, s.WorkerBusy, s.DecimalPoint); };
    const bool severalMarked = s.Marked >= 2;
    switch (event) {
    case TSongsEvent::HintChanged: {
        // Only the part after the first bar is status text; a hint without a bar is status text as
        // a whole. With "Open|Opens a catalogue" the bar shows "Opens a catalogue". An empty part
        // falls back to the list's own text.
        const qsizetype bar = hint.indexOf(u'|');
        const QString longPart = bar < 0 ? hint : hint.mid(bar + 1);
        if (!longPart.isEmpty())
            return longPart;
        if (s.HasFocus && s.ListOpen && s.CatalogueOpen)
            return severalMarked ? SelectionText(s.Marked) : current();
        return s.CatalogueOpen ? TabCountText(rowCount, s.WorkerBusy) : QString();
    }
    case TSongsEvent::DataChanged:
        // While several rows are marked, the selection count stays in the bar. Without a catalogue
        // there is nothing to show.
        if (severalMarked || !s.CatalogueOpen)
            return std::nullopt;
        return s.HasFocus ? current() : CountText(rowCount);
    case TSongsEvent::MarksChanged:
        if (severalMarked)
            return SelectionText(s.Marked);
        if (s.HasFocus && s.CatalogueOpen)
            return current();
        return std::nullopt;
    case TSongsEvent::FocusIn:
        return current();
    case TSongsEvent::FocusOut:
        // Leaving the list shows the count, or empties the bar while the worker runs.
        return TabCountText(rowCount, s.WorkerBusy);
    }
    return std::nullopt;
}

std::optional<bool> SongsCommandsEnabled(bool catalogueOpen, bool listOpen, size_t rowCount) {
    // Without a catalogue the commands are disabled, whatever the list holds. With one, they are
    // enabled only when the result has rows.
    if (!catalogueOpen)
        return false;
    if (!listOpen)
        return std::nullopt;
    return rowCount > 0;
}
