/*
 * Runs one scan in a modal dialog. RunScan starts a TScanThread that reports through a
 * TScanProgressRelay on the stack: progress is a Call that the worker waits on, and the end is
 * Posted. exec runs until ScanEnded accepts the dialog. Cancel, Escape and the close button only
 * terminate the scan while CloseAllowed is false, and the window stays until the end arrives. The
 * stage is kept as its English source, so a language change can translate it again.
 */
#include "app/ScanForm.h"

#include "app/CloseOnlyFlags.h"
#include "app/FormText.h"
#include "app/WorkerRelay.h"
#include "base/Translate.h"
#include "catalogue/ScanThread.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Shows the scan's progress on the window's thread while the worker waits (see TWorkerRelay).
// Detach makes the pending call and every later one return at once; it must come before anyone
// waits for the scan.
class TScanProgressRelay : public IScanProgress {
public:
    explicit TScanProgressRelay(TScanForm* form) : Form(form) {}

    void ShowProgress(const std::string& stage, const std::string& folder) override {
        // Copies stage and folder into the lambda as QStrings, so the call holds none of the
        // worker's references.
        Relay.Call([this, stage = QStr(stage), folder = QStr(folder)] { Form->ShowProgress(stage, folder); });
    }

    void ScanEnded() override {
        Relay.Post([this] { Form->ScanEnded(); });
    }

    void Detach() { Relay.Detach(); }

private:
    TScanForm* const Form;
    TWorkerRelay Relay;
};

namespace {

// The turning wheel that tells the scan is alive.
class TBusyWheel : public QWidget {
public:
    explicit TBusyWheel(QWidget* parent) : QWidget(parent) {
        setFixedSize(32, 32);
        connect(&Timer, &QTimer::timeout, this, [this] {
            // Advances every 100 ms through 0 to 9, so the wheel turns once a second.
            Step = (Step + 1) % Spokes;
            update();
        });
    }
    void Start() { Timer.start(100); }
    void Stop() { Timer.stop(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(16, 16);
        QColor colour = palette().color(QPalette::Highlight);
        for (int i = 0; i < Spokes; ++i) {
            // The distance d behind Step sets alpha = 255 - 200 * d / 10: d = 0 gives 255 and d =
            // 9 gives 75, so the spoke at Step is the brightest.
            colour.setAlpha(255 - 200 * ((i - Step + Spokes) % Spokes) / Spokes);
            painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
            // Each spoke runs from radius 8 to 14 around the centre of the 32 by 32 widget.
            painter.drawLine(0, -8, 0, -14);
            painter.rotate(360.0 / Spokes);
        }
    }

private:
    static constexpr int Spokes = 10;
    int Step = 0;
    QTimer Timer;
};

// The stages a scan reports, as English sources.
constexpr const char* StageSources[] = {QT_TR_NOOP("Starting..."), QT_TR_NOOP("Processing directory:"),
                                        QT_TR_NOOP("Finishing..."), QT_TR_NOOP("Done.")};

// The source of a stage shown in the language in use; null when it is none of them.
const char* SourceOfStage(const QString& stage) {
    // Compares translations in the current language, because the stage arrives already translated.
    for (const char* source : StageSources)
        if (QTr(source) == stage)
            return source;
    return nullptr;
}

// Lets a long path wrap after each separator.
QString Breakable(QString path) {
    // A zero-width space after each '/' gives word wrap a place to break; CommentText removes
    // these spaces again.
    return path.replace(u'/', QStringLiteral("/\u200B"));
}

} // namespace

TScanForm::TScanForm(QWidget* parent) : QDialog(parent, Qt::Dialog | CloseOnlyTitleFlags) {
    setObjectName("ScanForm");
    setFixedSize(FontScaled(fontMetrics(), 360), FontScaled(fontMetrics(), 130));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    Animation = new TBusyWheel(this);
    LStage = new QLabel(this);
    LStage->setObjectName("LStage");
    LComment = new QLabel(this);
    LComment->setObjectName("LComment");
    LComment->setWordWrap(true);
    LComment->setFixedWidth(FontScaled(fontMetrics(), 265));
    LComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName("BtnCancel");
    connect(BtnCancel, &QPushButton::clicked, this, &TScanForm::BtnCancelClick);

    auto* texts = new QVBoxLayout;
    texts->addWidget(LStage);
    texts->addWidget(LComment, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(Animation, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    TranslateForm();
}

TScanForm::~TScanForm() = default;

void TScanForm::TranslateForm() {
    setWindowTitle(QTr("Updating Database"));
    BtnCancel->setText(QTr("Cancel"));
    // A stage with no known source keeps the text it was shown with.
    if (StageSource)
        LStage->setText(QTr(StageSource));
}

void TScanForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

QString TScanForm::StageText() const {
    return LStage->text();
}
QString TScanForm::CommentText() const {
    return LComment->text().remove(QChar(0x200B));
}

TScanOutcome TScanForm::RunScan(std::vector<std::string> folders, uint8_t tabTypes, const std::string& dbFile,
                                const std::string& codePage) {
    // Shows the first stage before the worker reports anything.
    StageSource = StageSources[0];
    LStage->setText(QTr(StageSource));
    LComment->clear();
    // From here on, closeEvent turns a close request into a cancel.
    CloseAllowed = false;
    // The relay lives only as long as this call; the thread holds its address, so Detach and
    // WaitFor must both come before it goes out of scope.
    TScanProgressRelay relay(this);
    Scan = std::make_unique<TScanThread>(std::move(folders), tabTypes, dbFile, &relay, codePage);
    static_cast<TBusyWheel*>(Animation)->Start();
    Scan->Start();
    // Blocks in the dialog's own event loop, where the relay's calls run, until ScanEnded accepts.
    exec();
    // exec returns before the end only when every event loop is told to quit.
    if (!Scan->Finished())
        Scan->Terminate();
    // Detaching first releases a worker blocked in Call; once exec has returned, no loop would run
    // that call, and WaitFor would never return.
    relay.Detach();
    Scan->WaitFor();
    static_cast<TBusyWheel*>(Animation)->Stop();
    CloseAllowed = true;
    // Copied out before reset destroys the thread object.
    TScanOutcome outcome{Scan->Failure(), Scan->Added(), Scan->ErrorCount(), Scan->Elapsed()};
    Scan.reset();
    return outcome;
}

void TScanForm::ShowProgress(const QString& stage, const QString& folder) {
    StageSource = SourceOfStage(stage);
    LStage->setText(stage);
    LComment->setText(Breakable(folder));
    emit ProgressShown(stage, folder);
}

void TScanForm::ScanEnded() {
    // Set before accept, so the window may close from here on.
    CloseAllowed = true;
    accept();
}

void TScanForm::BtnCancelClick() {
    // Scan is null outside RunScan, and then Cancel does nothing.
    if (Scan)
        Scan->Terminate();
}

void TScanForm::reject() {
    // Escape goes through reject; here it only stops the scan, and the dialog closes when
    // ScanEnded accepts it.
    BtnCancelClick();
}

void TScanForm::closeEvent(QCloseEvent* event) {
    if (CloseAllowed)
        return QDialog::closeEvent(event);
    BtnCancelClick();
    // Keeps the window open while the scan is still running.
    event->ignore();
}
