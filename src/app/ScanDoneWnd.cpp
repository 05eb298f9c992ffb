/*
 * A topmost notice that reports a finished scan. ShowResult composes and sizes the text through
 * SetResult, centres the window and shows it. Each show, and each repeat while visible, goes
 * through Restart: WaitTimer fires once after three seconds, then FadeOutTimer lowers Opacity
 * every 50 ms until the window closes. The label's event filter underlines it on hover and opens
 * the error list on a click, but only when Errors is above zero. A language change rebuilds the
 * text from the stored counts.
 */
#include "app/ScanDoneWnd.h"

#include "app/CloseOnlyFlags.h"
#include "app/FormText.h"
#include "app/QtText.h"
#include "base/FillText.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// For an 8-point font; the label grows with the font and, downwards, with the text.
constexpr QSize MessageSize(313, 49);

} // namespace

QString ScanResultText(int added, int errors, int64_t msec) {
    const auto t = static_cast<uint32_t>(msec);
    // For 125500 ms: minutes = 2 and seconds = 125 - 120 = 5. The cast to uint32_t wraps larger or
    // negative values.
    const uint32_t minutes = t / 60000, seconds = t / 1000 - 60 * minutes;
    QString text = QStr(
        FillText(Tr("Finished in %d min., %d sec., "), {std::to_string(minutes), std::to_string(seconds)}) +
        FillText(TrN("%d tablature total.", "%d tablatures total.", added), {std::to_string(added)}));
    // The "Click here" part appears only with errors, matching the hand cursor and the event
    // filter, which also act only then.
    if (errors > 0)
        text += " " +
                QStr(FillText(TrN("There was %d error updating database.",
                                  "There were %d errors updating database.", errors),
                              {std::to_string(errors)})) +
                " " + QTr("Click here for details...");
    return text;
}

TScanDoneWnd::TScanDoneWnd(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint | CloseOnlyTitleFlags) {
    setObjectName("ScanDoneWnd");
    setWindowTitle("Quiravel");
    LMessage = new QLabel(this);
    LMessage->setObjectName("LMessage");
    // Only the width is fixed here; FitText sets the height for each text.
    LMessage->setFixedWidth(FontScaled(LMessage->fontMetrics(), MessageSize.width()));
    LMessage->setAlignment(Qt::AlignCenter);
    LMessage->setWordWrap(true);
    LMessage->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMessage, 0, Qt::AlignCenter);
    // SetFixedSize makes the window take its layout's size hint, so it resizes with the label.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    WaitTimer = new QTimer(this);
    WaitTimer->setObjectName("WaitTimer");
    WaitTimer->setInterval(3000);
    WaitTimer->setSingleShot(true);
    FadeOutTimer = new QTimer(this);
    FadeOutTimer->setObjectName("FadeOutTimer");
    // Each tick removes 10 from 255, so 25 ticks (about 1.25 s) reach 5 and close the window.
    FadeOutTimer->setInterval(50);
    connect(WaitTimer, &QTimer::timeout, this, &TScanDoneWnd::WaitTimerTimer);
    connect(FadeOutTimer, &QTimer::timeout, this, &TScanDoneWnd::FadeOutTimerTimer);
}

void TScanDoneWnd::SetResult(int added, int errors, int64_t msec) {
    // Stored so that changeEvent can recompose the text in a new language, and only once a result
    // exists.
    HasResult = true;
    Added = added;
    Errors = errors;
    Msec = msec;
    LMessage->setText(ScanResultText(added, errors, msec));
    if (errors > 0)
        LMessage->setCursor(Qt::PointingHandCursor);
    else
        LMessage->unsetCursor();
    // Clears any underline and red left from an earlier hover, which no Leave event may undo now.
    Highlight(false);
    FitText();
}

void TScanDoneWnd::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && HasResult) {
        LMessage->setText(ScanResultText(Added, Errors, Msec));
        FitText();
    }
    QWidget::changeEvent(event);
}

// The label takes the height its text needs; the window, of fixed size, follows it at once, so
// that it is placed by its new size.
void TScanDoneWnd::FitText() {
    // Uses the larger of the font-scaled 49-pixel height and the height the wrapped text needs at
    // the fixed width.
    LMessage->setFixedHeight(std::max(FontScaled(LMessage->fontMetrics(), MessageSize.height()),
                                      LMessage->heightForWidth(LMessage->width())));
    // Activating now updates width() and height() before ShowResult centres the window with them.
    layout()->activate();
}

void TScanDoneWnd::ShowResult(int added, int errors, int64_t msec) {
    SetResult(added, errors, msec);
    if (QWidget* main = parentWidget())
        move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // A window that is already visible gets no new showEvent, so the fade is cancelled and the
    // wait restarted here.
    if (isVisible())
        Restart();
    show();
    raise();
}

QString TScanDoneWnd::Message() const {
    return LMessage->text();
}

void TScanDoneWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Restart();
}

void TScanDoneWnd::Restart() {
    FadeOutTimer->stop();
    // Opacity counts on a 0 to 255 scale; setWindowOpacity takes 0 to 1.
    Opacity = 255;
    setWindowOpacity(1.0);
    WaitTimer->start();
}

void TScanDoneWnd::closeEvent(QCloseEvent* event) {
    // Stops both timers, so a closed notice neither starts fading nor closes itself again later.
    WaitTimer->stop();
    FadeOutTimer->stop();
    QWidget::closeEvent(event);
}

void TScanDoneWnd::WaitTimerTimer() {
    WaitTimer->stop();
    FadeOutTimer->start();
}

void TScanDoneWnd::FadeOutTimerTimer() {
    Opacity -= 10;
    setWindowOpacity(Opacity / 255.0);
    // Stops at 5 rather than 0, on the 25th tick from full opacity.
    if (Opacity <= 5) {
        FadeOutTimer->stop();
        close();
    }
}

void TScanDoneWnd::Highlight(bool on) {
    QFont font = LMessage->font();
    font.setUnderline(on);
    LMessage->setFont(font);
    // Starts from the window's palette, so switching off restores the inherited text colour.
    QPalette colours = palette();
    if (on)
        colours.setColor(QPalette::WindowText, Qt::red);
    LMessage->setPalette(colours);
}

bool TScanDoneWnd::eventFilter(QObject* watched, QEvent* event) {
    // Without errors the label behaves as a plain label.
    if (watched != LMessage || Errors <= 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        Highlight(true);
        break;
    case QEvent::Leave:
        Highlight(false);
        break;
    case QEvent::MouseButtonRelease:
        // The notice stays on top: it would hide the list it opens.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && ShowErrorList) {
            close();
            ShowErrorList();
        }
        break;
    default:
        break;
    }
    // No event is consumed; the label still receives every one of them.
    return QWidget::eventFilter(watched, event);
}
