/*
 * Draws and drives the tablature list. TSortHeaderView paints each heading with its translated
 * caption and a sort arrow taken from the grid's TGridLayout, and reports clicks with the
 * modifiers held at release. TSongsGridView owns that layout: ApplyLayout pushes its order, widths
 * and visibility onto the header sections, while SectionResized and SectionMoved write the user's
 * drags back. Those two ignore changes made while Applying is set, so the view's own adjustments
 * are not recorded. A model reset keeps the horizontal scroll and reapplies the layout, and sort
 * clicks only change markers and emit SortMarkersChanged.
 */
#include "app/browse/SongsGrid.h"

#include "app/FormText.h"
#include "app/browse/GridDelegates.h"
#include "base/Translate.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Arrow size in pixels, and the gap kept between the heading text, the marker and the section
// edges.
constexpr int ArrowWidth = 8;
constexpr int ArrowHeight = 5;
constexpr int Padding = 4;

} // namespace

TSortHeaderView::TSortHeaderView(TSongsGridView* grid) : QHeaderView(Qt::Horizontal, grid), Grid(grid) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The modifiers sent are the ones mouseReleaseEvent stores just before the base release
    // handler emits sectionClicked, so they belong to this click.
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { emit HeadingClicked(logicalIndex, ReleaseModifiers); });
}

QString TSortHeaderView::HeadingText(int logicalIndex) const {
    // The model's heading is the field name. Known fields show their translated English heading;
    // any other column shows its raw name.
    const QString field = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const char* heading = FieldHeading(field.toStdString());
    return heading ? QString::fromStdString(Tr(heading)) : field;
}

int TSortHeaderView::MarkerWidth(const TMarkerLook& look) const {
    if (look.Marker == TSortMarker::None)
        return 0;
    // The number adds its text width plus two pixels. For example, an arrow with index 2 takes 8 +
    // 4 + width("2") + 2.
    const int number = look.Number ? fontMetrics().horizontalAdvance(QString::number(look.Number)) + 2 : 0;
    return ArrowWidth + Padding + number;
}

int TSortHeaderView::HeadingWidth(int logicalIndex) const {
    // Room is always kept for an unnumbered arrow, so a section sized to its heading shows that
    // arrow without eliding the text.
    return fontMetrics().horizontalAdvance(HeadingText(logicalIndex)) + 2 * Padding +
           MarkerWidth({TSortMarker::Ascending, 0});
}

QSize TSortHeaderView::sectionSizeFromContents(int logicalIndex) const {
    return {HeadingWidth(logicalIndex), QHeaderView::sectionSizeFromContents(logicalIndex).height()};
}

void TSortHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    // The style's own text and sort indicator are cleared: the style draws only the section
    // background, and this code draws the label and marker.
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // MarkerLook gets the layout position of this section's field, not the logical index; a field
    // the layout lacks gives -1.
    const TMarkerLook look = MarkerLook(Grid->GridLayout(), Grid->PositionOf(logicalIndex));
    QStyleOptionHeader label = opt;
    // The label loses the padding on both sides and the marker's width on the right, then is
    // elided to the width that remains.
    label.rect = rect.adjusted(Padding, 0, -Padding - MarkerWidth(look), 0);
    label.text = fontMetrics().elidedText(HeadingText(logicalIndex), Qt::ElideRight, label.rect.width());
    label.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    DrawMarker(painter, rect, look);
    painter->restore();
}

// An arrow pointing up for ascending and down for descending, with the sort index to its left
// while several columns are sorted.
void TSortHeaderView::DrawMarker(QPainter* painter, const QRect& rect, const TMarkerLook& look) const {
    if (look.Marker == TSortMarker::None)
        return;
    const QColor colour = palette().color(QPalette::ButtonText);
    const int right = rect.right() - Padding;
    const int top = rect.center().y() - ArrowHeight / 2;
    QPainterPath arrow;
    if (look.Marker == TSortMarker::Ascending) {
        arrow.moveTo(right - ArrowWidth, top + ArrowHeight);
        arrow.lineTo(right, top + ArrowHeight);
        arrow.lineTo(right - ArrowWidth / 2.0, top);
    } else {
        arrow.moveTo(right - ArrowWidth, top);
        arrow.lineTo(right, top);
        arrow.lineTo(right - ArrowWidth / 2.0, top + ArrowHeight);
    }
    arrow.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(arrow, colour);
    if (look.Number) {
        painter->setPen(colour);
        // The number is right-aligned in the space from the section's left edge to two pixels left
        // of the arrow.
        const QRect numberRect(rect.left(), rect.top(), right - ArrowWidth - 2 - rect.left(), rect.height());
        painter->drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(look.Number));
    }
}

void TSortHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    ReleaseModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

bool TSortHeaderView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip || !model())
        return QHeaderView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int logicalIndex = logicalIndexAt(help->pos());
    const QString field = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    // Points outside any section, and fields whose headings take no tooltip, hide any showing
    // tooltip; the event counts as handled either way.
    if (logicalIndex >= 0 && HeadingHasToolTip(field.toStdString()))
        QToolTip::showText(help->globalPos(), HeadingText(logicalIndex), viewport());
    else
        QToolTip::hideText();
    return true;
}

// The view starts from the shipped layout, and the full view's visibility is saved from it before
// anything changes.
TSongsGridView::TSongsGridView(QWidget* parent)
    : QTableView(parent), Layout(DefaultGridLayout()), SavedVisibility(SaveVisibility(Layout)),
      Header(new TSortHeaderView(this)), Delegate(new TSongsCellDelegate(this)) {
    setObjectName("SongsGrid");
    setHorizontalHeader(Header);
    setItemDelegate(Delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    connect(Header, &QHeaderView::sectionResized, this,
            [this](int logicalIndex, int, int newSize) { SectionResized(logicalIndex, newSize); });
    connect(Header, &QHeaderView::sectionMoved, this, [this] { SectionMoved(); });
    connect(Header, &TSortHeaderView::HeadingClicked, this, &TSongsGridView::HeadingClicked);
    ApplyColors();
}

void TSongsGridView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    // The horizontal scroll is captured just before each model reset, for reset to restore.
    if (model)
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { KeptScroll = horizontalScrollBar()->value(); });
    ApplyLayout();
}

// The headings have reset their sections by now: they are connected to the model first.
void TSongsGridView::reset() {
    QTableView::reset();
    ApplyLayout();
    // When no scroll position was kept before the reset, the position left by the base reset
    // stands.
    if (!KeptScroll)
        return;
    // The scroll range follows the sections only once the geometry is laid out again.
    updateGeometries();
    // std::exchange clears KeptScroll as it reads it, so a later reset from another cause does not
    // restore a stale position.
    horizontalScrollBar()->setValue(*std::exchange(KeptScroll, std::nullopt));
}

void TSongsGridView::StandOnRow(int row) {
    if (!model() || !selectionModel())
        return;
    // Making a cell current can scroll the view sideways, so the previous horizontal scroll is put
    // back. The column used is the one shown first, and NoUpdate leaves the marked rows as they
    // are.
    const int scrolled = horizontalScrollBar()->value();
    selectionModel()->setCurrentIndex(model()->index(row, Header->logicalIndex(0)),
                                      QItemSelectionModel::NoUpdate);
    horizontalScrollBar()->setValue(scrolled);
}

QString TSongsGridView::FieldOf(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
}

int TSongsGridView::PositionOf(int logicalIndex) const {
    return FindGridColumn(Layout, FieldOf(logicalIndex).toStdString());
}

void TSongsGridView::SetGridLayout(const TGridLayout& layout) {
    Layout = layout;
    ApplyColors();
    ApplyLayout();
}

TGridLayout TSongsGridView::LayoutForSaving() const {
    TGridLayout saved = Layout;
    // In short view, Layout has positions 1 to 8 hidden; the copy gets the full view's visibility
    // back, so the short view's hiding is not stored.
    if (!FullView)
        ApplyViewVisibility(saved, true, SavedVisibility);
    return saved;
}

void TSongsGridView::ApplyGridView(bool fullView, bool gridLines) {
    FullView = fullView;
    // Grid lines take effect only in full view; ApplyLayout shows them only when both flags are
    // set.
    GridLinesOn = gridLines;
    ApplyViewVisibility(Layout, fullView, SavedVisibility);
    ApplyLayout();
}

bool TSongsGridView::ColumnVisible(std::string_view field) const {
    const int at = FindGridColumn(Layout, field);
    return at >= 0 && Layout.Columns[static_cast<size_t>(at)].Visible;
}

int TSongsGridView::ColumnWidth(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= Layout.Columns.size())
        return 0;
    const TGridColumn& column = Layout.Columns[static_cast<size_t>(position)];
    // A stored width wins. Otherwise the width comes from the font and the model column holding
    // this field, or, when the present result lacks that field, from the shipped width scaled to
    // the font.
    if (column.Width > 0)
        return column.Width;
    for (int i = 0; model() && i < model()->columnCount(); ++i)
        if (PositionOf(i) == position)
            return FontWidth(i);
    return FontScaled(fontMetrics(), ShippedWidth(column.Field).Pixels);
}

void TSongsGridView::SetColumnWidth(int position, int width) {
    if (position < 0 || static_cast<size_t>(position) >= Layout.Columns.size() || width <= 0)
        return;
    Layout.Columns[static_cast<size_t>(position)].Width = width;
    ApplyLayout();
}

void TSongsGridView::MoveColumn(int from, int to) {
    const auto count = static_cast<int>(Layout.Columns.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    auto& columns = Layout.Columns;
    // Rotation shifts the columns in between. For A B C D, moving 1 to 3 gives A C D B, and moving
    // 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(columns.begin() + from, columns.begin() + from + 1, columns.begin() + to + 1);
    else
        std::rotate(columns.begin() + to, columns.begin() + from, columns.begin() + from + 1);
    ApplyLayout();
}

void TSongsGridView::SetColumnVisible(std::string_view field, bool visible) {
    const int at = FindGridColumn(Layout, field);
    if (at < 0)
        return;
    Layout.Columns[static_cast<size_t>(at)].Visible = visible;
    ApplyLayout();
}

void TSongsGridView::ClickHeading(std::string_view field, bool addColumn) {
    // A field missing from the layout returns before the repaint and the signal, so
    // SortMarkersChanged is emitted only for a field the layout holds.
    if (FindGridColumn(Layout, field) < 0)
        return;
    ClickSortMarker(Layout, field, addColumn);
    Header->viewport()->update();
    emit SortMarkersChanged();
}

void TSongsGridView::HeadingClicked(int logicalIndex, Qt::KeyboardModifiers modifiers) {
    // With Ctrl held at release, the column is added to the sort; without it, the click sorts by
    // this column alone.
    ClickHeading(FieldOf(logicalIndex).toStdString(), modifiers & Qt::ControlModifier);
}

void TSongsGridView::SetSqlModeSource(std::function<bool()> sqlMode) {
    Delegate->SetSqlModeSource(std::move(sqlMode));
}

std::vector<int> TSongsGridView::MarkedRows() const {
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows lists the fully selected rows in no set order; sorting returns them in
    // ascending row order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TSongsGridView::ApplyColors() {
    Delegate->SetColors(QColor::fromRgb(Layout.EvenRowColor), QColor::fromRgb(Layout.OddRowColor),
                        QColor::fromRgb(Layout.TextColor));
    viewport()->update();
}

void TSongsGridView::ApplyColumn(int logicalIndex, bool catalogueRows) {
    const int at = PositionOf(logicalIndex);
    if (at < 0) {
        // A model column outside the layout is hidden only when it is named id (case-blind) and
        // every layout column appears in the result; in other results it stays shown.
        const bool key = FieldOf(logicalIndex).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
        setColumnHidden(logicalIndex, catalogueRows && key);
        return;
    }
    const TGridColumn& column = Layout.Columns[static_cast<size_t>(at)];
    setColumnHidden(logicalIndex, !column.Visible);
    // In short view no widths are set, because the header then stretches its sections.
    if (FullView)
        Header->resizeSection(logicalIndex, column.Width > 0 ? column.Width : FontWidth(logicalIndex));
}

// The shipped width scaled from the 8-point font to the list's, and never narrower than the
// heading with its sort marker or a value of the field's fixed form.
int TSongsGridView::FontWidth(int logicalIndex) const {
    const TShippedWidth shipped = ShippedWidth(FieldOf(logicalIndex).toStdString());
    const QFontMetrics cells = fontMetrics();
    const int scaled = FontScaled(cells, shipped.Pixels);
    const int value = cells.horizontalAdvance(QLatin1String(shipped.Sample)) + CellTextMargin(this) + 4;
    return std::max({scaled, value, Header->HeadingWidth(logicalIndex)});
}

// Puts the model's columns into the layout's order, widths and visibility; columns the layout does
// not know follow in their own order.
void TSongsGridView::ApplyLayout() {
    const int count = model() ? model()->columnCount() : 0;
    Applying = true;
    // Full view lets the user size sections; short view stretches them over the view's width.
    Header->setSectionResizeMode(FullView ? QHeaderView::Interactive : QHeaderView::Stretch);
    std::vector<int> positions(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        positions[static_cast<size_t>(i)] = PositionOf(i);
    std::vector<int> known(positions);
    std::erase(known, -1);
    std::sort(known.begin(), known.end());
    // Counts the distinct layout positions found among the model's columns. The rows count as the
    // catalogue's only when every layout column appears at least once.
    const bool catalogueRows =
        std::unique(known.begin(), known.end()) - known.begin() == static_cast<long>(Layout.Columns.size());
    for (int i = 0; i < count; ++i)
        ApplyColumn(i, catalogueRows);
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](int i) {
        const int at = positions[static_cast<size_t>(i)];
        // Columns the layout does not know get keys above every layout position, so the stable
        // sort puts them after the known ones in model order. For example, with 10 model columns
        // and 9 layout columns, unknown column 4 gets key 10 + 9 + 4 = 23.
        return at >= 0 ? at : count + static_cast<int>(Layout.Columns.size()) + i;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    // Each pass moves the section meant for visual place v into it, after places 0 to v-1 are
    // settled. visualIndex is read again on each pass, so earlier moves are taken into account.
    for (int v = 0; v < count; ++v)
        Header->moveSection(Header->visualIndex(order[static_cast<size_t>(v)]), v);
    Header->setVisible(FullView);
    setShowGrid(FullView && GridLinesOn);
    Applying = false;
    Header->viewport()->update();
}

void TSongsGridView::SectionResized(int logicalIndex, int newSize) {
    const int at = PositionOf(logicalIndex);
    // Resizes made by ApplyLayout, stretching in short view and columns outside the layout are not
    // recorded; only a user's drag in full view changes Width.
    if (Applying || !FullView || newSize <= 0 || at < 0)
        return;
    Layout.Columns[static_cast<size_t>(at)].Width = newSize;
}

// A column dragged to another place: the layout's columns shown now take the places they hold
// among themselves; columns the present result lacks keep their positions.
void TSongsGridView::SectionMoved() {
    if (Applying || !model())
        return;
    std::vector<std::pair<int, int>> shown; // visual index, layout position
    std::vector<bool> seen(Layout.Columns.size(), false);
    for (int i = 0; i < model()->columnCount(); ++i) {
        const int at = PositionOf(i);
        // A field held by several model columns counts once, at its first column.
        if (at >= 0 && !seen[static_cast<size_t>(at)]) {
            seen[static_cast<size_t>(at)] = true;
            shown.emplace_back(Header->visualIndex(i), at);
        }
    }
    std::vector<int> places;
    for (const auto& [visual, at] : shown)
        places.push_back(at);
    std::sort(places.begin(), places.end());
    std::sort(shown.begin(), shown.end());
    std::vector<TGridColumn> columns = Layout.Columns;
    // Example: layout A B C D with B and D shown. After D is dragged before B, shown sorted by
    // visual index reads (D at 3, B at 1) and places are 1 and 3, so the layout becomes A D C B.
    for (size_t k = 0; k < shown.size(); ++k)
        columns[static_cast<size_t>(places[k])] = Layout.Columns[static_cast<size_t>(shown[k].second)];
    Layout.Columns = std::move(columns);
}

void TSongsGridView::wheelEvent(QWheelEvent* event) {
    // While rows are marked, the wheel first reduces the marks to the current row, or clears them
    // when there is none, then scrolls.
    if (selectionModel() && selectionModel()->hasSelection()) {
        const QModelIndex current = currentIndex();
        if (current.isValid())
            selectionModel()->select(current,
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selectionModel()->clearSelection();
    }
    QTableView::wheelEvent(event);
}

// Home and End go to the first and the last row, as in a list, staying in the column.
QModelIndex TSongsGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if ((action != MoveHome && action != MoveEnd) || !model() || model()->rowCount() == 0)
        return QTableView::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    // Without a current cell, the column is the one the base class picks for the Ctrl-modified
    // Home or End.
    const int column =
        current.isValid() ? current.column() : QTableView::moveCursor(action, Qt::ControlModifier).column();
    return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, column);
}

QItemSelectionModel::SelectionFlags TSongsGridView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // With KeepMarks set, plain clicks and keys only move the current cell and leave the marks
    // unchanged. Ctrl or Shift, other event types and calls without an event keep the default
    // selection behaviour.
    if (!KeepMarks || !event)
        return QTableView::selectionCommand(index, event);
    Qt::KeyboardModifiers modifiers;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        modifiers = static_cast<const QMouseEvent*>(event)->modifiers();
        break;
    case QEvent::KeyPress:
        modifiers = static_cast<const QKeyEvent*>(event)->modifiers();
        break;
    default:
        return QTableView::selectionCommand(index, event);
    }
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))
        return QTableView::selectionCommand(index, event);
    return QItemSelectionModel::NoUpdate;
}
