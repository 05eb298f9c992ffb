/*
 * Runs the dialog in one of two modes. RunWorker and RunSteps each set Ended to false and set
 * StopWorker before exec, then clear them after exec. Cancel, reject and closeEvent all lead to
 * StopWorker. A close goes through only once Ended is set. The worker reaches the window only
 * through Relay, which exists just for the length of a RunWorker call.
 */
#include "app/ProgressDlg.h"

#include "app/CloseOnlyFlags.h"
#include "app/FormText.h"
#include "app/WorkerRelay.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TProgressDlg::TProgressDlg(QWidget* parent, const char* name, const char* barName, const char* caption)
    : QDialog(parent, Qt::Dialog | CloseOnlyTitleFlags), Caption(caption) {
    setObjectName(name);
    Progress = new QProgressBar(this);
    Progress->setObjectName(barName);
    Progress->setRange(0, 100);
    Progress->setFormat(QStringLiteral("%p%"));
    Progress->setValue(0);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName("BtnCancel");
    connect(BtnCancel, &QPushButton::clicked, this, &TProgressDlg::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Progress);
    layout->addLayout(buttons);
    // The window takes its size from the layout and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TranslateForm();
}

void TProgressDlg::TranslateForm() {
    setWindowTitle(QTr(Caption));
    BtnCancel->setText(QTr("Cancel"));
    // The window is as wide as its bar; a long title widens it.
    const QMargins margins = layout()->contentsMargins();
    // For example, if the title needs 400 pixels and the margins are 11 on each side, the bar is
    // at least 378 wide, or the font-scaled 260 if that is larger.
    Progress->setMinimumWidth(
        std::max(FontScaled(fontMetrics(), 260), TitleBarWidth(*this) - margins.left() - margins.right()));
}

void TProgressDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

TProgressDlg::~TProgressDlg() = default;

int TProgressDlg::Percent() const {
    return Progress->value();
}

void TProgressDlg::RunWorker(const TWorkerRun& run) {
    ShowProgress(0);
    Ended = false;
    // StopWorker is set before Start, so a cancel that comes at once still reaches the worker.
    StopWorker = run.RequestStop;
    Relay = std::make_unique<TWorkerRelay>();
    run.Start();
    exec();
    // exec returns before the end only when every event loop is told to quit.
    if (!Ended)
        run.RequestStop();
    // Detaching lets a worker blocked in Call go on, so Wait cannot hang on a window that no
    // longer answers.
    Relay->Detach();
    run.Wait();
    // The relay is dropped only after Wait, when no worker call can reach it any more.
    Relay.reset();
    StopWorker = nullptr;
    Ended = true;
}

bool TProgressDlg::RunSteps(const std::function<std::optional<int>()>& step) {
    ShowProgress(0);
    Ended = false;
    bool stopped = false, finished = false;
    // The lambda captures a local by reference; it is cleared before RunSteps returns.
    StopWorker = [&stopped] { stopped = true; };
    QTimer turns;
    // A zero interval fires on each idle turn, so clicks and key presses are handled between
    // steps.
    turns.setInterval(0);
    connect(&turns, &QTimer::timeout, this, [&] {
        // Once stopped, step is not called again; the run then ends with finished false.
        const std::optional<int> percent = stopped ? std::nullopt : step();
        if (percent)
            return ShowProgress(*percent);
        turns.stop();
        finished = !stopped;
        Ended = true;
        accept();
    });
    turns.start();
    exec();
    StopWorker = nullptr;
    Ended = true;
    return finished;
}

void TProgressDlg::ShowProgressFromWorker(int percent) {
    Relay->Call([this, percent] { ShowProgress(percent); });
}

void TProgressDlg::WorkerEnded() {
    // Post, unlike Call, does not make the worker wait, so the worker can end right after this
    // call.
    Relay->Post([this] {
        Ended = true;
        accept();
    });
}

void TProgressDlg::ShowProgress(int percent) {
    Progress->setValue(percent);
    emit ProgressShown(percent);
}

void TProgressDlg::Cancel() {
    if (StopWorker)
        StopWorker();
}

void TProgressDlg::reject() {
    // Escape comes here; the window stays open and only asks the worker to stop.
    Cancel();
}

void TProgressDlg::closeEvent(QCloseEvent* event) {
    // Once the run has ended, the close goes ahead as usual.
    if (Ended)
        return QDialog::closeEvent(event);
    Cancel();
    event->ignore();
}
