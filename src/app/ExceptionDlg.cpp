/*
 * Builds the "Unexpected error" window and lets at most one such report be shown or pending at a
 * time. ApplicationEventsException takes a TReportSlot, which sets the shared flag ReportShown,
 * and posts the showing to the event loop. The posted call keeps the slot alive while the dialog
 * runs, and the slot's destructor clears the flag once the last copy of its pointer is gone. The
 * dialog keeps the failure it was given, so a language switch rebuilds the whole report in the new
 * language.
 */
#include "app/ExceptionDlg.h"

#include "app/FormText.h"
#include "base/Translate.h"
#include "settings/HomePage.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

// Held by the TReportSlot of the report accepted for showing.
std::atomic<bool> ReportShown{false};

// Joins the translated label and the value with a space: ("Error type:", "std::bad_alloc") gives
// "Error type: std::bad_alloc" in English.
QString Line(const char* label, const QString& value) {
    return QTr(label) + " " + value;
}

} // namespace

TExceptionDlg::TExceptionDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ExceptionDlg");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // Everything but the OK button, which keeps the platform's look under every skin.
    auto* panel = new QWidget(this);
    panel->setObjectName("ReportPanel");
    auto* picture = new QLabel(panel);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    ErrorInfoMemo = new QPlainTextEdit(panel);
    ErrorInfoMemo->setObjectName("ErrorInfoMemo");
    ErrorInfoMemo->setReadOnly(true);
    ErrorInfoMemo->setFrameShape(QFrame::NoFrame);
    ErrorInfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box is four lines high plus 10 pixels, and 360 pixels wide scaled to the font; with its
    // scroll bar always on, a longer report scrolls and the width does not change.
    ErrorInfoMemo->setFixedSize(FontScaled(fontMetrics(), 360), 4 * fontMetrics().lineSpacing() + 10);
    BtnOK = new QPushButton(this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    // The button takes the application palette for its class with every role marked as set, so the
    // window's white palette does not pass down to it.
    QPalette system = QApplication::palette(BtnOK);
    system.setResolveMask(~QPalette::ResolveMask(0));
    BtnOK->setPalette(system);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    LOccured = new QLabel(panel);
    texts->addWidget(LOccured);
    texts->addWidget(ErrorInfoMemo);
    LReportTo = new QLabel(panel);
    LReportTo->setObjectName("LReportTo");
    texts->addWidget(LReportTo);
    QLabel* link = LinkLabel(QString(HomePageUrl) + SupportPage, panel);
    link->setObjectName("LSupportLink");
    texts->addWidget(link);
    auto* top = new QHBoxLayout(panel);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // The window takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TranslateForm();
}

void TExceptionDlg::TranslateForm() {
    setWindowTitle(QTr("Unexpected error"));
    LOccured->setText(QTr("An unexpected error occured:"));
    LReportTo->setText(QTr("Please report to:"));
    BtnOK->setText(QTr("OK"));
    // Only after SetFailure; the report's labels are rebuilt in the new language.
    if (Failure)
        ShowLines(ExceptionReport((*Failure)[0], (*Failure)[1], (*Failure)[2]));
}

void TExceptionDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TExceptionDlg::SetFailure(const std::string& message, const std::string& typeName,
                               const std::string& senderClass) {
    Failure = {message, typeName, senderClass};
    ShowLines(ExceptionReport(message, typeName, senderClass));
}

void TExceptionDlg::ShowLines(const QStringList& lines) {
    ErrorInfoMemo->clear();
    ErrorInfoMemo->setPlainText(lines.join('\n'));
}

QString TExceptionDlg::Report() const {
    return ErrorInfoMemo->toPlainText();
}

bool TExceptionDlg::Showing() {
    return ReportShown.load();
}

void TExceptionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QApplication::beep();
}

// exchange returns the flag's previous value: the first slot sees false and holds the flag; any
// slot made while it is held sees true and holds nothing.
TReportSlot::TReportSlot() : Held(!ReportShown.exchange(true)) {}

TReportSlot::~TReportSlot() {
    // Only the holder clears the flag, so a dropped slot never frees another failure's report.
    if (Held)
        ReportShown = false;
}

QStringList ExceptionReport(const std::string& message, const std::string& typeName,
                            const std::string& senderClass) {
    const QString system =
        QSysInfo::prettyProductName() + " (" + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion() + ")";
    return {
        QStr(Tr(message)),
        Line(QT_TR_NOOP("Error type:"), QStr(typeName)),
        Line(QT_TR_NOOP("Occured in:"), QStr(senderClass)),
        Line(QT_TR_NOOP("Program version:"), QV_VERSION),
        Line(QT_TR_NOOP("Operating system:"), system),
    };
}

void ApplicationEventsException(const std::string& senderClass, const std::string& typeName,
                                const std::string& message) {
    // Shared, because the queued call takes a copy: the slot is released only when that copy is
    // destroyed, after the dialog has closed.
    auto slot = std::make_shared<TReportSlot>();
    if (!slot->Taken())
        return;
    // Shown from the event loop rather than from inside the handler that failed, which may be
    // half way through painting or run on another thread.
    QMetaObject::invokeMethod(
        qApp,
        [slot, message, typeName, senderClass] {
            // Override cursors stack, so each one is restored until none is left and the dialog
            // shows the normal pointer.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            // An open modal window parents the dialog first, so the report stays above it.
            QWidget* owner = QApplication::activeModalWidget();
            TExceptionDlg dialog(owner ? owner : QApplication::activeWindow());
            dialog.SetFailure(message, typeName, senderClass);
            dialog.exec();
        },
        Qt::QueuedConnection);
}
