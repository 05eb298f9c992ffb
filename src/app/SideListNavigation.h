#pragma once

#include "app/ReadableColors.h"
#include "browse/BrowseSession.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>

class QPoint;
class QScrollBar;
class QTableView;
class TListModel;

// Turns presses, clicks, double clicks, keys and wheel turns on the artists and albums lists, and
// the separate scroll bar beside each list, into the browse session's events, ahead of the list's
// own handling, which is skipped for an event the reply consumes. The scroll bar stands for the
// list's current row: moving it moves the row, and a new row moves it. The wheel moves the current
// row too, one row a notch, rather than scrolling the list.
// Main thread only; a child of the window.
class TSideListNavigation : public QObject {
    Q_OBJECT
public:
    struct TSide {
        QTableView* Grid;
        TListModel* Model;
        QScrollBar* Bar;
    };
    // carry: runs a reply and tells whether it consumed the event.
    TSideListNavigation(QObject* parent, TSide artists, TSide albums, TBrowseSession& session,
                        std::function<bool(const TBrowseReply&)> carry);

    // The headings' colours by the lists' "All" choices and their focus.
    void ColorHeadings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static TBrowseList List(size_t side) { return side == 0 ? TBrowseList::Artists : TBrowseList::Albums; }
    bool HeadingChosen(size_t side) const;
    void MarkSkinnedHeading(const TSide& side, std::optional<TMarkColors> mark);

    bool ListEvent(size_t side, QEvent* event);
    bool ViewportEvent(size_t side, bool heading, QObject* watched, QEvent* event);
    bool DoubleClicked(size_t side, bool heading, const QPoint& at);
    bool WheelTurned(size_t side, int delta);

    void ConnectBar(size_t side);
    void BarAction(size_t side, int action);
    void BarMoved(size_t side, int value);
    void SyncBar(size_t side);

    std::array<TSide, 2> Sides;
    TBrowseSession& Session;
    std::function<bool(const TBrowseReply&)> Carry;
    // Where the last press went, for telling a click.
    QObject* PressedOn = nullptr;
    // Wheel turns short of a whole notch (touchpads), per list.
    std::array<int, 2> WheelRest{};
};
