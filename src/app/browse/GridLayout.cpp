/*
 * Keeps the grid's column layout: the table of known fields with their headings and default
 * widths, the sort markers and their order, visibility in short and full view, and the row and
 * text colours. A layout is written as one "Column:" line per column, carrying its position, and
 * one "Colors:" line of hex values. ReadGridLayout starts from the defaults and applies only the
 * values it can parse and that lie in range, so a damaged line leaves defaults in place.
 * LoadGridOptions and SaveGridOptions pass the section through the store and keep its other lines
 * apart as extra lines. Renumber keeps the rule that marked columns carry sort indexes 1, 2, … and
 * unmarked ones carry 0.
 */
#include "app/browse/GridLayout.h"

#include "settings/LayoutStore.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace {

struct TFieldInfo {
    const char* Field;
    const char* Heading;
    int Width; // for an 8-point font
    bool HeadingToolTip;
    const char* Sample; // the widest usual value, where the values have a fixed form
};

// The order of this table is the default column order, and its first entry starts as the ascending
// sort column.
constexpr TFieldInfo Fields[] = {
    {"title", QT_TR_NOOP("Title"), 200, false, ""},
    {"artist", QT_TR_NOOP("Artist"), 150, false, ""},
    {"album", QT_TR_NOOP("Album"), 130, false, ""},
    {"year", QT_TR_NOOP("Year"), 30, false, "0000"},
    {"music", QT_TR_NOOP("Music"), 100, false, ""},
    {"words", QT_TR_NOOP("Words"), 100, false, ""},
    {"filename", QT_TR_NOOP("File Name"), 400, true, ""},
    {"filesize", QT_TR_NOOP("Size"), 45, true, "00000000"},
    {"filedate", QT_TR_NOOP("Date"), 95, true, "0000-00-00 00:00"},
};

constexpr const char* ColumnPrefix = "Column:";
constexpr const char* ColorsPrefix = "Colors:";

// Only ASCII letters are folded to lower case; texts of different lengths never match.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

const TFieldInfo* FindField(std::string_view field) {
    for (const TFieldInfo& f : Fields)
        if (SameName(f.Field, field))
            return &f;
    return nullptr;
}

// Numbers the marked columns 1, 2, ... in their present order of sort index.
void Renumber(TGridLayout& layout) {
    // Unmarked columns lose any index first, so stale numbers and gaps disappear: marked indexes 3
    // and 7 become 1 and 2.
    std::vector<TGridColumn*> marked;
    for (TGridColumn& c : layout.Columns)
        if (c.Marker == TSortMarker::None)
            c.SortIndex = 0;
        else
            marked.push_back(&c);
    // A stable sort, so marked columns with equal indexes keep their column order.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const TGridColumn* a, const TGridColumn* b) { return a->SortIndex < b->SortIndex; });
    for (size_t i = 0; i < marked.size(); ++i)
        marked[i]->SortIndex = static_cast<int>(i + 1);
}

// The whole text must be a number: "12a", an empty text or a value that overflows long long gives
// nothing.
std::optional<long long> Number(std::string_view text, int base = 10) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Calls take(key, value) for each "key=value" of a comma-separated list.
template <typename F> void ForEachPair(std::string_view list, F take) {
    while (!list.empty()) {
        // Without a further comma, the rest of the list is taken as the last pair.
        const size_t comma = std::min(list.find(','), list.size());
        const std::string_view pair = list.substr(0, comma);
        const size_t eq = pair.find('=');
        // A piece without '=' is skipped.
        if (eq != std::string_view::npos)
            take(pair.substr(0, eq), pair.substr(eq + 1));
        // Moves past the comma, or to the end; min keeps it from running past the text when no
        // comma is left.
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
}

std::string Hex(uint32_t color) {
    // Six hex digits and the terminator fit in 8 chars. The mask drops the top byte, so no more
    // than six digits are printed.
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color & 0xFFFFFF));
    return text;
}

void ReadColumn(std::string_view line, TGridLayout& layout, std::vector<long long>& positions) {
    // The field name runs to the first comma. The rest still starts with that comma, which gives
    // an empty piece that ForEachPair skips.
    const size_t comma = std::min(line.find(','), line.size());
    const int at = FindGridColumn(layout, line.substr(0, comma));
    // A line naming a field the layout lacks is ignored.
    if (at < 0)
        return;
    TGridColumn& column = layout.Columns[static_cast<size_t>(at)];
    ForEachPair(line.substr(comma), [&](std::string_view key, std::string_view value) {
        const auto n = Number(value);
        if (!n)
            return;
        // Each value counts only within its range, and one out of range keeps the current value,
        // as with Width=0 or SortMarker=3. A Position is only gathered here; ReadGridLayout
        // reorders the columns once every line is read.
        if (key == "Position" && *n >= 0)
            positions[static_cast<size_t>(at)] = *n;
        else if (key == "Width" && *n > 0 && *n <= 10000)
            column.Width = static_cast<int>(*n);
        else if (key == "Visible")
            column.Visible = *n != 0;
        else if (key == "SortIndex" && *n >= 0 && *n < 1000)
            column.SortIndex = static_cast<int>(*n);
        else if (key == "SortMarker" && *n >= 0 && *n <= 2)
            column.Marker = static_cast<TSortMarker>(*n);
    });
}

void ReadColors(std::string_view line, TGridLayout& layout) {
    ForEachPair(line, [&](std::string_view key, std::string_view value) {
        // Read as hex without any prefix; a value outside 0..FFFFFF leaves that colour as it was.
        const auto n = Number(value, 16);
        if (!n || *n < 0 || *n > 0xFFFFFF)
            return;
        const auto color = static_cast<uint32_t>(*n);
        if (key == "EvenRow")
            layout.EvenRowColor = color;
        else if (key == "OddRow")
            layout.OddRowColor = color;
        else if (key == "Text")
            layout.TextColor = color;
    });
}

bool IsLayoutLine(const std::string& line) {
    // Lines with neither prefix are what LoadGridOptions keeps apart as extra lines.
    return line.starts_with(ColumnPrefix) || line.starts_with(ColorsPrefix);
}

} // namespace

TGridLayout DefaultGridLayout() {
    TGridLayout layout;
    for (const TFieldInfo& f : Fields)
        layout.Columns.push_back({f.Field, 0, true, TSortMarker::None, 0});
    // The first field, title, sorts ascending by default.
    layout.Columns.front().Marker = TSortMarker::Ascending;
    layout.Columns.front().SortIndex = 1;
    return layout;
}

const char* FieldHeading(std::string_view field) {
    const TFieldInfo* f = FindField(field);
    return f ? f->Heading : nullptr;
}

TShippedWidth ShippedWidth(std::string_view field) {
    const TFieldInfo* f = FindField(field);
    return f ? TShippedWidth{f->Width, f->Sample} : TShippedWidth{};
}

bool HeadingHasToolTip(std::string_view field) {
    const TFieldInfo* f = FindField(field);
    return f && f->HeadingToolTip;
}

int FindGridColumn(const TGridLayout& layout, std::string_view field) {
    for (size_t i = 0; i < layout.Columns.size(); ++i)
        if (SameName(layout.Columns[i].Field, field))
            return static_cast<int>(i);
    return -1;
}

void ClickSortMarker(TGridLayout& layout, std::string_view field, bool addColumn) {
    const int at = FindGridColumn(layout, field);
    if (at < 0)
        return;
    TGridColumn& clicked = layout.Columns[static_cast<size_t>(at)];
    // Any column that is not ascending turns ascending, and an ascending one turns descending, so
    // clicks alternate and never return to no marker.
    const TSortMarker next =
        clicked.Marker == TSortMarker::Ascending ? TSortMarker::Descending : TSortMarker::Ascending;
    // A plain click clears every marker, leaving one sort column. With addColumn, the clicked
    // column joins the ones already sorted.
    if (!addColumn) {
        for (TGridColumn& c : layout.Columns)
            c.Marker = TSortMarker::None;
    } else if (clicked.Marker == TSortMarker::None) {
        // Count plus one lies above any index Renumber gives, so a newly added column sorts last:
        // with 9 columns it gets 10 before renumbering.
        clicked.SortIndex = static_cast<int>(layout.Columns.size()) + 1;
    }
    clicked.Marker = next;
    // Closes the gaps. After a plain click the clicked column is the only one marked and gets 1.
    Renumber(layout);
}

std::vector<SortColumn> SortColumnsOf(const TGridLayout& layout) {
    std::vector<const TGridColumn*> marked;
    for (const TGridColumn& c : layout.Columns)
        if (c.Marker != TSortMarker::None)
            marked.push_back(&c);
    // Marked columns in order of their index; each result names the field and whether it descends.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const TGridColumn* a, const TGridColumn* b) { return a->SortIndex < b->SortIndex; });
    std::vector<SortColumn> columns;
    for (const TGridColumn* c : marked)
        columns.push_back({c->Field, c->Marker == TSortMarker::Descending});
    return columns;
}

TMarkerLook MarkerLook(const TGridLayout& layout, int position) {
    // A position outside the columns gives an empty look.
    if (position < 0 || position >= static_cast<int>(layout.Columns.size()))
        return {};
    const TGridColumn& column = layout.Columns[static_cast<size_t>(position)];
    const auto sorted = std::count_if(layout.Columns.begin(), layout.Columns.end(),
                                      [](const TGridColumn& c) { return c.Marker != TSortMarker::None; });
    if (column.Marker == TSortMarker::None)
        return {};
    // The number is shown only when more than one column is sorted; 0 means no number.
    return {column.Marker, sorted > 1 ? column.SortIndex : 0};
}

TSavedVisibility SaveVisibility(const TGridLayout& layout) {
    TSavedVisibility saved{};
    // Each slot holds one column position. A slot beyond the layout's columns is saved as hidden,
    // and columns beyond the slots are not saved.
    for (size_t i = 0; i < saved.size(); ++i)
        saved[i] = i < layout.Columns.size() && layout.Columns[i].Visible;
    return saved;
}

void ApplyViewVisibility(TGridLayout& layout, bool fullView, const TSavedVisibility& saved) {
    for (size_t i = 0; i < layout.Columns.size(); ++i) {
        TGridColumn& column = layout.Columns[i];
        // Short view shows the title and hides every other saved column. Full view restores the
        // saved visibility, the title's included. Columns beyond the saved slots keep their state
        // in both.
        if (!fullView && column.Field == "title")
            column.Visible = true;
        else if (i < saved.size())
            column.Visible = fullView && saved[i];
    }
}

std::vector<std::string> GridLayoutLines(const TGridLayout& layout) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < layout.Columns.size(); ++i) {
        const TGridColumn& c = layout.Columns[i];
        // Position is the column's index in the current order; ReadGridLayout uses it to restore
        // that order.
        lines.push_back(ColumnPrefix + c.Field + ",Position=" + std::to_string(i) +
                        ",Width=" + std::to_string(c.Width) + ",Visible=" + (c.Visible ? "1" : "0") +
                        ",SortIndex=" + std::to_string(c.SortIndex) +
                        ",SortMarker=" + std::to_string(static_cast<int>(c.Marker)));
    }
    // Only the low 24 bits of each colour are written.
    lines.push_back(std::string(ColorsPrefix) + "EvenRow=" + Hex(layout.EvenRowColor) +
                    ",OddRow=" + Hex(layout.OddRowColor) + ",Text=" + Hex(layout.TextColor));
    return lines;
}

TGridLayout ReadGridLayout(const std::vector<std::string>& lines) {
    TGridLayout layout = DefaultGridLayout();
    const bool anyColumn = std::any_of(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.starts_with(ColumnPrefix); });
    if (anyColumn) // a stored layout brings its own markers, none included
        for (TGridColumn& c : layout.Columns)
            c = {c.Field, c.Width, c.Visible, TSortMarker::None, 0};
    // -1 marks a column whose line gave no usable position.
    std::vector<long long> positions(layout.Columns.size(), -1);
    for (const std::string& line : lines) {
        const std::string_view text(line);
        if (text.starts_with(ColumnPrefix))
            ReadColumn(text.substr(std::string_view(ColumnPrefix).size()), layout, positions);
        else if (text.starts_with(ColorsPrefix))
            ReadColors(text.substr(std::string_view(ColorsPrefix).size()), layout);
    }
    std::vector<size_t> order(layout.Columns.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto key = [&](size_t i) {
        // A column without a position sorts after all that have one, keeping its default order: A
        // at 1, B at 0 and C with none come out as B, A, C.
        return positions[i] >= 0 ? positions[i] : (1LL << 40) + static_cast<long long>(i);
    };
    // A stable sort, so duplicate positions keep the default field order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    std::vector<TGridColumn> columns;
    for (size_t i : order)
        columns.push_back(layout.Columns[i]);
    layout.Columns = std::move(columns);
    // Read sort indexes may have gaps or repeats. A layout with column lines but no markers ends
    // unsorted, with every index 0.
    Renumber(layout);
    return layout;
}

std::vector<std::string> GridOptionsLines(const TGridLayout& layout,
                                          const std::vector<std::string>& extraLines) {
    std::vector<std::string> lines = GridLayoutLines(layout);
    // The extra lines follow the layout lines unchanged.
    lines.insert(lines.end(), extraLines.begin(), extraLines.end());
    return lines;
}

void SaveGridOptions(const TGridPropertyStore& store, const TGridLayout& layout,
                     const std::vector<std::string>& extraLines) {
    store.Save(GridOptionsSection, GridOptionsLines(layout, extraLines));
}

TGridLayout LoadGridOptions(const TGridPropertyStore& store, std::vector<std::string>* extraLines) {
    const std::vector<std::string> lines = store.Load(GridOptionsSection);
    // extraLines may be null. When given, it is replaced by every line that is neither a column
    // nor a colours line, in stored order.
    if (extraLines) {
        extraLines->clear();
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(*extraLines),
                     [](const std::string& l) { return !IsLayoutLine(l); });
    }
    // All lines are parsed, since ReadGridLayout itself ignores lines without a layout prefix.
    return ReadGridLayout(lines);
}
