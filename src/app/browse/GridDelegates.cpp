/*
 * Paints the tablature list and the artists and albums lists, and offers a cut cell's full text as
 * its tooltip. TSongsCellDelegate::Look chooses the background, the text colour and an optional
 * placeholder. Its paint then either draws the placeholder itself or hands the cell to
 * QStyledItemDelegate with the chosen text colour. TSideListDelegate draws every cell itself from
 * DisplayText and Colors. Both tooltips come from CutTextToolTip measured against the cell's width
 * less a margin, and ShowCellToolTip shows or hides them.
 */
#include "app/browse/GridDelegates.h"

#include "app/ReadableColors.h"
#include "base/Translate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const QColor PlaceholderGrey(128, 128, 128);

// Translation happens at paint time through Tr, so the QT_TR_NOOP placeholders follow the current
// language.
QString Translated(const char* text) {
    return QString::fromStdString(Tr(text));
}

// The column is found by its header text, compared case-insensitively, so this relies on the
// model's header reading "title".
bool IsTitleColumn(const QModelIndex& index) {
    return index.model()
               ->headerData(index.column(), Qt::Horizontal)
               .toString()
               .compare(QLatin1String("title"), Qt::CaseInsensitive) == 0;
}

bool HasFocus(const QStyleOptionViewItem& option) {
    return option.widget && option.widget->hasFocus();
}

// Draws text 2 pixels right of the cell's left edge and 1 below its top, cut with an ellipsis.
void DrawCellText(QPainter* painter, const QRect& rect, const QString& text) {
    // Eliding to the inset area's width keeps the text inside the 2-pixel margins on both sides.
    const QRect area = rect.adjusted(2, 1, -2, 0);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

// Shows the tooltip, or hides any, and takes the event either way so no other tooltip shows.
bool ShowCellToolTip(QHelpEvent* event, QAbstractItemView* view, const QModelIndex& index,
                     const QString& tip) {
    // An empty tip means the text fits. Hiding also clears a tooltip left over from another cell.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport(), view->visualRect(index));
    return true;
}

} // namespace

bool UnderStyleSheet(const QWidget* widget) {
    // Walks from the widget up through its parents; a null widget gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return true;
    return false;
}

int CellTextMargin(const QWidget* view) {
    // The focus-frame margin plus one pixel, on each side: a margin of 2 gives 2 × (2 + 1) = 6.
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

QString CutTextToolTip(const QFont& font, const QString& text, int width) {
    // Text exactly width pixels wide counts as fitting and gets no tooltip.
    return QFontMetrics(font).horizontalAdvance(text) > width ? text : QString();
}

void TSongsCellDelegate::SetColors(QColor evenRow, QColor oddRow, QColor text) {
    EvenRow = evenRow;
    OddRow = oddRow;
    TextColor = text;
}

TSongsCellDelegate::TCellLook TSongsCellDelegate::Look(const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const {
    // Record numbers count from 1, so the first row is odd.
    TCellLook look{index.row() % 2 == 0 ? OddRow : EvenRow, TextColor, {}};
    // Only when all three colours are still the defaults does a skin take over; changing any one
    // of them keeps all three fixed.
    const bool defaultColors =
        EvenRow == QColor(Qt::white) && OddRow == QColor(Qt::white) && TextColor == QColor(Qt::black);
    if (defaultColors && UnderStyleSheet(option.widget)) {
        const QPalette& palette = option.palette;
        // Row 0 gets Base and row 1 gets AlternateBase, matching the odd and even swap above.
        look.Background = palette.color(index.row() % 2 == 0 ? QPalette::Base : QPalette::AlternateBase);
        look.Text = palette.color(QPalette::Text);
    }
    // A placeholder applies only to an empty title outside SQL mode; every other cell keeps the
    // colours chosen so far.
    if (IsSqlMode() || !IsTitleColumn(index) || !index.data().toString().isEmpty())
        return look;
    look.Placeholder = Translated(QT_TR_NOOP("<untitled>"));
    look.Text = PlaceholderGrey;
    if (option.state & QStyle::State_Selected) {
        // As the style draws the rest of the selected row; grey would vanish on the highlight.
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        look.Background = option.palette.color(group, QPalette::Highlight);
        // The highlighted text colour is dimmed against the highlight, so the placeholder still
        // reads as a placeholder there.
        look.Text = DimmedText(option.palette.color(group, QPalette::HighlightedText), look.Background);
    }
    return look;
}

void TSongsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const TCellLook look = Look(option, index);
    // A placeholder cell is drawn wholly here, without the style. save and restore keep the pen
    // and font changes from reaching later cells.
    if (!look.Placeholder.isEmpty()) {
        painter->save();
        painter->fillRect(option.rect, look.Background);
        painter->setPen(look.Text);
        painter->setFont(option.font);
        DrawCellText(painter, option.rect, look.Placeholder);
        painter->restore();
        return;
    }
    // A selected cell is left to the style to fill with its highlight; filling it here would cover
    // that.
    if (!(option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, look.Background);
    QStyleOptionViewItem opt = option;
    // Only the text colour of a copy is changed, so option stays as the view passed it.
    opt.palette.setColor(QPalette::Text, look.Text);
    QStyledItemDelegate::paint(painter, opt, index);
}

bool TSongsCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Other help events, a missing view or an invalid index go to the default handling.
    if (event->type() != QEvent::ToolTip || !view || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The room for text is the cell's visible width less the style's margins: a cell 150 wide with
    // a margin of 6 leaves 144.
    const int width = view->visualRect(index).width() - CellTextMargin(view);
    return ShowCellToolTip(event, view, index, CutTextToolTip(option.font, index.data().toString(), width));
}

TSideListDelegate::TSideListDelegate(TKind kind, std::function<bool()> headingChosen, QObject* parent)
    : QStyledItemDelegate(parent), Kind(kind), HeadingChosen(std::move(headingChosen)) {}

QString TSideListDelegate::DisplayText(const QString& value, bool* placeholder) const {
    // placeholder may be null when the caller needs only the text.
    if (placeholder)
        *placeholder = value.isEmpty();
    if (!value.isEmpty())
        return value;
    return Translated(Kind == Artists ? QT_TR_NOOP("<unknown artist>") : QT_TR_NOOP("<unknown album>"));
}

std::pair<QColor, QColor> TSideListDelegate::Colors(const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Only rows are compared, so every column of the current row counts as current.
    const bool current = view && view->currentIndex().row() == index.row();
    const bool skinned = UnderStyleSheet(option.widget);
    // A row that is not current, or a list standing on its heading, gets the plain list colours:
    // the skin's Base and Text, or else white and black.
    if (!current || (HeadingChosen && HeadingChosen())) {
        if (skinned)
            return {option.palette.color(QPalette::Base), option.palette.color(QPalette::Text)};
        return {Qt::white, Qt::black};
    }
    // The unfocused list marks its row in a workspace grey rather than the inactive highlight.
    const TMarkColors mark = skinned ? SkinMarkColors(option.palette, HasFocus(option))
                                     : CurrentMarkColors(option.palette, HasFocus(option));
    return {mark.Background, mark.Text};
}

void TSideListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    bool placeholder = false;
    const QString text = DisplayText(index.data().toString(), &placeholder);
    const auto [background, foreground] = Colors(option, index);
    painter->save();
    painter->fillRect(option.rect, background);
    QFont font = option.font;
    // The copy is made italic only for a placeholder, leaving option.font unchanged.
    font.setItalic(placeholder);
    painter->setFont(font);
    painter->setPen(foreground);
    DrawCellText(painter, option.rect, text);
    painter->restore();
}

bool TSideListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !view || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    bool placeholder = false;
    const QString text = DisplayText(index.data().toString(), &placeholder);
    QFont font = option.font;
    font.setItalic(placeholder);
    // Measured with the same italic font that paint uses, because italic text can be wider. The 4
    // pixels match DrawCellText's 2-pixel inset on each side, not CellTextMargin.
    return ShowCellToolTip(event, view, index,
                           CutTextToolTip(font, text, view->visualRect(index).width() - 4));
}
