/*
 * Shows a tooltip-like balloon with an optional icon, a bold title, a text and a close button. A
 * stem on the balloon points at an anchor widget. ShowAt closes whichever balloon the global
 * ShownBalloon tracks, then builds, sizes, places and shows the new one, so only one is current at
 * a time. Place chooses above or below the anchor and fixes the position and stem. Shape then
 * turns these into Outline, which paintEvent draws and UpdateMask cuts the window to when it is
 * not translucent. An event filter on the anchor's window closes the balloon when that window
 * hides or closes. The same filter re-places the balloon when the window moves or resizes. Closing
 * deletes the balloon.
 */
#include "app/BalloonHint.h"

#include "app/QtText.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <optional>

#if defined(QV_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#endif

namespace {

// Height of the strip kept free above or below the body for the stem.
constexpr int StemHeight = 12;
constexpr int StemWidth = 14;
constexpr int Radius = 6;
// The tip points at this far right of the balloon's left edge, so the body lies to its left.
constexpr int StemInset = 28;

// QPointer becomes null once the balloon is deleted after closing, so a stale pointer is never
// used.
QPointer<TBalloonHint> ShownBalloon;
// When set through SetCompositing, it replaces detection for balloons built afterwards.
std::optional<bool> CompositingSet;

#if defined(QV_HAVE_XCB) && QT_CONFIG(xcb)
// xcb replies are malloc'd by the library and must be released with free().
template <class T> using TXcbReply = std::unique_ptr<T, decltype(&std::free)>;

// A compositing manager owns the selection _NET_WM_CM_S0 for the first screen.
bool CompositorOwnsSelection(xcb_connection_t* connection) {
    // only_if_exists = 1: if no client ever created the atom, the reply holds XCB_NONE and no
    // compositor can own it. sizeof name - 1 leaves out the terminating null.
    static constexpr char name[] = "_NET_WM_CM_S0";
    const TXcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_NONE)
        return false;
    const TXcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    // A failed request gives a null reply, which counts as no compositor.
    return owner && owner->owner != XCB_NONE;
}
#endif

// Translucent windows show their see-through corners only where a compositor draws them; elsewhere
// they come out black. Platforms that always composite say so by name; on X11 the compositing
// manager's selection tells; anything else is taken as not compositing.
bool CompositingRunning() {
    if (CompositingSet)
        return *CompositingSet;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("windows") ||
        platform == QLatin1String("cocoa"))
        return true;
#if defined(QV_HAVE_XCB) && QT_CONFIG(xcb)
    // Other platforms may offer the interface too, without a connection.
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11 && platform == QLatin1String("xcb") && x11->connection())
        return CompositorOwnsSelection(x11->connection());
#endif
    return false;
}

// TBalloonIcon::None gives a null icon; its label is hidden in that case.
QIcon IconOf(TBalloonIcon icon, const QStyle* style) {
    switch (icon) {
    case TBalloonIcon::Info:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case TBalloonIcon::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TBalloonIcon::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case TBalloonIcon::None:
        break;
    }
    return {};
}

} // namespace

// The parent is the anchor's window, so the balloon is deleted with that window if still open. The
// ToolTip flag makes it a separate top-level popup.
TBalloonHint::TBalloonHint(QWidget* anchor, const QString& title, const QString& text, TBalloonIcon icon)
    : QWidget(anchor->window(), Qt::ToolTip | Qt::FramelessWindowHint), AnchorWidget(anchor), IconKind(icon),
      TitleLabel(new QLabel(title, this)), TextLabel(new QLabel(text, this)) {
    setObjectName("BalloonHint");
    setAttribute(Qt::WA_DeleteOnClose);
    // Translucency is fixed at construction; a later SetCompositing does not change a balloon
    // already built.
    if (CompositingRunning())
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette colours = QToolTip::palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    auto* grid = new QGridLayout(this);
    // These margins assume the stem is on top; Place sets them again for the side it picks.
    grid->setContentsMargins(10, 8 + StemHeight, 6, 10);
    grid->setHorizontalSpacing(6);
    auto* picture = new QLabel(this);
    picture->setPixmap(IconOf(icon, style()).pixmap(16, 16));
    picture->setVisible(icon != TBalloonIcon::None);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    TitleLabel->setVisible(!title.isEmpty());
    // Only texts over 60 characters wrap, so short ones stay on one line; any text is kept to 320
    // pixels at most.
    TextLabel->setWordWrap(text.size() > 60);
    TextLabel->setMaximumWidth(320);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName("BalloonClose");
    closeButton->setAutoRaise(true);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setIconSize(QSize(10, 10));
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    grid->addWidget(picture, 0, 0);
    grid->addWidget(TitleLabel, 0, 1);
    grid->addWidget(closeButton, 0, 2, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(TextLabel, 1, 1, 1, 2);
    CloseTimer.setSingleShot(true);
    connect(&CloseTimer, &QTimer::timeout, this, &QWidget::close);
    anchor->window()->installEventFilter(this);
}

// adjustSize must come before Place, because Place uses width() and height(). When msec is 0 or
// less, the balloon stays until it is closed.
TBalloonHint* TBalloonHint::ShowAt(QWidget* anchor, const QString& title, const QString& text,
                                   TBalloonIcon icon, int msec) {
    CloseCurrent();
    auto* balloon = new TBalloonHint(anchor, title, text, icon);
    ShownBalloon = balloon;
    balloon->adjustSize();
    balloon->Place();
    balloon->show();
    if (msec > 0)
        balloon->CloseTimer.start(msec);
    return balloon;
}

// A null title gives an empty title, whose label stays hidden. The untranslated source pointers
// are stored and read again on each language change, so they must outlive the balloon. Only
// balloons made here are retranslated, because ShowAt leaves TextSource unset.
TBalloonHint* TBalloonHint::ShowTranslated(QWidget* anchor, const char* title, const char* text,
                                           TBalloonIcon icon, int msec) {
    TBalloonHint* balloon = ShowAt(anchor, title ? QTr(title) : QString(), QTr(text), icon, msec);
    balloon->TitleSource = title;
    balloon->TextSource = text;
    return balloon;
}

// New texts change the size, so the balloon is resized and placed again.
void TBalloonHint::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && TextSource) {
        TitleLabel->setText(TitleSource ? QTr(TitleSource) : QString());
        TextLabel->setText(QTr(TextSource));
        TextLabel->setWordWrap(TextLabel->text().size() > 60);
        adjustSize();
        Place();
    }
    QWidget::changeEvent(event);
}

// A closed balloon can still exist until it is deleted; the isVisible check keeps it from counting
// as current.
TBalloonHint* TBalloonHint::Current() {
    return ShownBalloon && ShownBalloon->isVisible() ? ShownBalloon : nullptr;
}

void TBalloonHint::CloseCurrent() {
    if (ShownBalloon)
        ShownBalloon->close();
}

QString TBalloonHint::Title() const {
    return TitleLabel->text();
}
QString TBalloonHint::Text() const {
    return TextLabel->text();
}

// Below the anchor when there is room on its screen, otherwise above it with the stem turned down.
void TBalloonHint::Place() {
    // With no anchor the balloon stays where it is.
    if (!AnchorWidget)
        return;
    const QRect area = AnchorWidget->screen()->availableGeometry();
    const QPoint bottom =
        AnchorWidget->mapToGlobal(QPoint(AnchorWidget->width() / 2, AnchorWidget->height()));
    const QPoint top = AnchorWidget->mapToGlobal(QPoint(AnchorWidget->width() / 2, 0));
    // Below wins when it fits, and also when it would not fit above either. Example: area from y 0
    // to 1079, anchor from y 970 to 1000, height 100. Below ends at 1100 > 1079, while above
    // starts at 870 >= 0, so the stem points down.
    StemUp = bottom.y() + height() <= area.bottom() || top.y() - height() < area.top();
    // The tip sits 4 pixels inside the anchor's edge.
    const QPoint tip = StemUp ? bottom - QPoint(0, 4) : top + QPoint(0, 4);
    // Places the tip StemInset pixels left of the right edge. Example: tip x 500, width 200 gives
    // left 328, so the tip lies 172 = 200 - 28 pixels from the left edge. The max() keeps clamp's
    // lower bound at or below the upper one when the balloon is wider than the screen.
    int left = std::clamp(tip.x() - (width() - StemInset), area.left(),
                          std::max(area.left(), area.right() - width()));
    // If left was pushed by a screen edge, StemX moves to keep pointing at the tip. It stays
    // between Radius + StemWidth = 20 and width - 8, so the stem never reaches the rounded
    // corners.
    StemX = std::clamp(tip.x() - left, Radius + StemWidth, width() - Radius - 2);
    // The stem's strip moves to the margin on the side the stem is on.
    layout()->setContentsMargins(10, 8 + (StemUp ? StemHeight : 0), 6, 10 + (StemUp ? 0 : StemHeight));
    // With the stem up, the balloon's top is at the tip; otherwise its bottom is.
    move(left, StemUp ? tip.y() : tip.y() - height());
    // The outline depends on size, StemUp and StemX, so it is rebuilt here and the mask follows
    // it.
    Outline = Shape();
    UpdateMask();
}

// The stem's strip is taken off one side. The -1 on the right and bottom keeps the pen's stroke
// inside the widget.
QRect TBalloonHint::BodyRect() const {
    return StemUp ? rect().adjusted(0, StemHeight, -1, -1) : rect().adjusted(0, 0, -1, -1 - StemHeight);
}

void TBalloonHint::SetCompositing(std::optional<bool> running) {
    CompositingSet = running;
}

bool TBalloonHint::Translucent() const {
    return testAttribute(Qt::WA_TranslucentBackground);
}

// The stem is a right triangle. Its vertical side runs up or down from StemX, and it is StemWidth
// pixels wide along the body's edge. Its base sits one pixel inside the body, so the union leaves
// no seam line.
QPainterPath TBalloonHint::Shape() const {
    const QRect body = BodyRect();
    QPainterPath path;
    path.addRoundedRect(body, Radius, Radius);
    QPolygon stem;
    const int edge = StemUp ? body.top() + 1 : body.bottom() - 1;
    stem << QPoint(StemX - StemWidth, edge) << QPoint(StemX, StemUp ? 0 : height() - 1)
         << QPoint(StemX, edge);
    QPainterPath stemPath;
    stemPath.addPolygon(stem);
    return path.united(stemPath);
}

// Without translucency the window is cut to the balloon's outline, outline included.
void TBalloonHint::UpdateMask() {
    // Translucent balloons show their corners as see-through and need no mask.
    if (Translucent())
        return;
    // The bitmap starts all color0, the hidden part. Filling and stroking the path in color1 keeps
    // the outline's own pixels visible.
    QBitmap shape(size());
    shape.clear();
    QPainter painter(&shape);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawPath(Outline);
    painter.end();
    setMask(shape);
}

void TBalloonHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Antialiasing is used only when translucent; a 1-bit mask has no partly covered pixels to
    // show its soft edge.
    painter.setRenderHint(QPainter::Antialiasing, Translucent());
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(Outline);
}

// A left click anywhere on the balloon closes it.
void TBalloonHint::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        close();
}

// Only events from the anchor's window count; once the anchor is gone nothing matches. Events are
// always passed on, never consumed.
bool TBalloonHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == (AnchorWidget ? AnchorWidget->window() : nullptr)) {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            close();
        else if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            Place();
    }
    return QWidget::eventFilter(watched, event);
}
