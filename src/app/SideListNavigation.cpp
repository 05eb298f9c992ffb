/*
 * Connects two side lists, index 0 for artists and index 1 for albums, to a browse session. An
 * event filter on each list, its row viewport and its header viewport turns keys, clicks, double
 * clicks and wheel notches into session calls. Each reply goes to Carry, whose result decides
 * whether the event stops there. The filter also colours the headings by their chosen state and
 * focus. Each list's separate scroll bar is kept in step with the row count, the visible rows and
 * the current row, and its moves are passed back as current-row changes.
 */
#include "app/SideListNavigation.h"

#include "app/ListModel.h"
#include "app/ReadableColors.h"
#include "app/browse/GridDelegates.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Page keys count as arrow keys; only the direction reaches the session.
TListKey ListKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return TListKey::Up;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        return TListKey::Down;
    // Focus moves and modifiers on their way to a shortcut leave the choice alone.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return TListKey::Neutral;
    default:
        return TListKey::Other;
    }
}

// Page steps count as single steps, one row in the bar's direction.
TBarAction BarActionOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
        return TBarAction::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
        return TBarAction::LineDown;
    case QAbstractSlider::SliderMove:
        return TBarAction::Move;
    default:
        return TBarAction::Other;
    }
}

} // namespace

// Mouse events arrive at a view's viewport and header viewport, not at the view itself, so all
// three are filtered.
TSideListNavigation::TSideListNavigation(QObject* parent, TSide artists, TSide albums,
                                         TBrowseSession& session,
                                         std::function<bool(const TBrowseReply&)> carry)
    : QObject(parent), Sides{artists, albums}, Session(session), Carry(std::move(carry)) {
    for (size_t side = 0; side < Sides.size(); ++side) {
        QTableView* grid = Sides[side].Grid;
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        grid->horizontalHeader()->viewport()->installEventFilter(this);
        ConnectBar(side);
    }
}

bool TSideListNavigation::HeadingChosen(size_t side) const {
    // Side 0 asks about artists; any other side asks about albums.
    return side == 0 ? Session.AllArtists() : Session.AllAlbums();
}

void TSideListNavigation::ColorHeadings() {
    for (size_t side = 0; side < Sides.size(); ++side) {
        const TSide& s = Sides[side];
        const QPalette& palette = s.Grid->palette();
        // Under a style sheet the palette's colours are used as the skin sets them.
        const bool skinned = UnderStyleSheet(s.Grid);
        if (!HeadingChosen(side)) {
            // Under a skin the heading looks like the rows below it, as it does on white.
            if (skinned)
                s.Model->SetHeadingColors(palette.color(QPalette::Active, QPalette::Base),
                                          palette.color(QPalette::Active, QPalette::Text));
            else
                s.Model->SetHeadingColors(Qt::white, palette.color(QPalette::Active, QPalette::WindowText));
            // An empty sheet removes any rule set while the heading was chosen.
            MarkSkinnedHeading(s, {});
            continue;
        }
        // The unfocused list shows its chosen heading in the workspace grey its rows use.
        const TMarkColors mark = skinned ? SkinMarkColors(palette, s.Grid->hasFocus())
                                         : CurrentMarkColors(palette, s.Grid->hasFocus());
        s.Model->SetHeadingColors(mark.Background, mark.Text);
        // Only under a skin is a header rule needed; otherwise the model's colours show.
        MarkSkinnedHeading(s, skinned ? std::optional<TMarkColors>(mark) : std::nullopt);
    }
}

// A skin draws headings in its own colours whatever the list asks for; the chosen heading gets
// a rule of its own on top of the skin's.
void TSideListNavigation::MarkSkinnedHeading(const TSide& side, std::optional<TMarkColors> mark) {
    QHeaderView* header = side.Grid->horizontalHeader();
    const QString sheet = mark ? QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
                                     .arg(mark->Background.name(), mark->Text.name())
                               : QString();
    // Setting an equal sheet again would restyle the header for nothing on every focus change.
    if (header->styleSheet() != sheet)
        header->setStyleSheet(sheet);
}

bool TSideListNavigation::eventFilter(QObject* watched, QEvent* event) {
    for (size_t side = 0; side < Sides.size(); ++side) {
        QTableView* grid = Sides[side].Grid;
        if (watched == grid)
            return ListEvent(side, event);
        if (watched == grid->viewport())
            return ViewportEvent(side, false, watched, event);
        if (watched == grid->horizontalHeader()->viewport())
            return ViewportEvent(side, true, watched, event);
    }
    // Events of objects that are not one of the two lists pass on.
    return false;
}

bool TSideListNavigation::ListEvent(size_t side, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Both headings are recoloured, since focus leaving one list often enters the other; false
        // lets the view still handle focus.
        ColorHeadings();
        return false;
    case QEvent::KeyPress:
        // Carry's result decides whether the view also gets the key.
        return Carry(Session.KeyPressed(List(side), ListKey(static_cast<QKeyEvent*>(event)->key())));
    default:
        return false;
    }
}

bool TSideListNavigation::ViewportEvent(size_t side, bool heading, QObject* watched, QEvent* event) {
    // A row viewport resize changes how many rows show, so the bar's page step is updated even
    // with no catalogue open.
    if (event->type() == QEvent::Resize && !heading)
        SyncBar(side);
    if (!Session.CatalogueOpen())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Kept so the release can check that it ends on the same viewport.
        PressedOn = watched;
        Carry(heading ? Session.HeadingPressed(List(side)) : Session.RowPressed(List(side)));
        // False: the view still handles the press itself.
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click needs the left button to be released inside the same viewport it was pressed on.
        const bool click = PressedOn == watched && mouse->button() == Qt::LeftButton &&
                           static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        PressedOn = nullptr;
        if (click)
            Carry(Session.Clicked());
        return false;
    }
    case QEvent::MouseButtonDblClick:
        return DoubleClicked(side, heading, static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::Wheel:
        return WheelTurned(side, static_cast<QWheelEvent*>(event)->angleDelta().y());
    default:
        return false;
    }
}

bool TSideListNavigation::DoubleClicked(size_t side, bool heading, const QPoint& at) {
    if (heading)
        return Carry(Session.HeadingDoubleClicked(List(side)));
    const QModelIndex index = Sides[side].Grid->indexAt(at);
    if (!index.isValid())
        return false;
    return Carry(
        Session.RowDoubleClicked(List(side), index.siblingAtColumn(0).data().toString().toStdString()));
}

// Each whole notch (a delta of 120) moves the current row one up or down; the heading's rules come
// first. A sideways turn is left to the list.
bool TSideListNavigation::WheelTurned(size_t side, int delta) {
    if (delta == 0)
        return false;
    // Partial deltas add up: three touchpad events of 40 make 120 and one notch; the first two are
    // taken and do nothing.
    WheelRest[side] += delta;
    // Division truncates toward zero: a rest of 160 gives one notch and keeps 40; -130 gives -1
    // and keeps -10.
    const int notches = WheelRest[side] / QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0)
        return true;
    WheelRest[side] -= notches * QWheelEvent::DefaultDeltasPerStep;
    // A positive notch count means the wheel turned up.
    if (Carry(Session.WheelTurned(List(side), notches > 0)))
        return true;
    const TSide& s = Sides[side];
    const int rows = s.Model->rowCount();
    if (rows == 0)
        return true;
    // Moving up lowers the row. With no current row, -1, one notch up gives -2, clamped to row 0.
    const int row = std::clamp(s.Grid->currentIndex().row() - notches, 0, rows - 1);
    if (row != s.Grid->currentIndex().row())
        s.Grid->setCurrentIndex(s.Model->index(row, 0));
    return true;
}

void TSideListNavigation::ConnectBar(size_t side) {
    const TSide& s = Sides[side];
    // A reset or a new current row changes the range or position, so the bar is synced again.
    connect(s.Model, &QAbstractItemModel::modelReset, this, [this, side] { SyncBar(side); });
    connect(s.Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, side] { SyncBar(side); });
    connect(s.Bar, &QAbstractSlider::actionTriggered, this,
            [this, side](int action) { BarAction(side, action); });
    connect(s.Bar, &QAbstractSlider::valueChanged, this, [this, side](int value) { BarMoved(side, value); });
}

// Runs before the bar takes its new position, which then moves the current row.
void TSideListNavigation::BarAction(size_t side, int action) {
    const QScrollBar* bar = Sides[side].Bar;
    // sliderPosition already holds the new position while value still holds the old one, so the
    // two differ only when the action moves the bar.
    const int position = bar->sliderPosition();
    Carry(Session.BarAction(List(side), BarActionOf(action), position, position != bar->value()));
}

void TSideListNavigation::BarMoved(size_t side, int value) {
    const TSide& s = Sides[side];
    const QModelIndex target = s.Model->index(value, 0);
    // The bar's value is a row; an invalid row or the current one changes nothing.
    if (target.isValid() && target.row() != s.Grid->currentIndex().row())
        s.Grid->setCurrentIndex(target);
}

// The bar's range is the rows, its page the rows the list shows, its position the current row.
void TSideListNavigation::SyncBar(size_t side) {
    const TSide& s = Sides[side];
    // Blocked so setValue does not go back through BarMoved and move the current row.
    const QSignalBlocker blocker(s.Bar);
    // At least 1, so the page step never divides by zero.
    const int rowHeight = std::max(1, s.Grid->verticalHeader()->defaultSectionSize());
    // An empty list gets the range 0..0.
    s.Bar->setRange(0, std::max(0, s.Model->rowCount() - 1));
    // A 200-pixel viewport with 20-pixel rows gives a page of 10.
    s.Bar->setPageStep(std::max(1, s.Grid->viewport()->height() / rowHeight));
    // With no current row, -1, the bar sits at 0.
    s.Bar->setValue(std::max(0, s.Grid->currentIndex().row()));
}
