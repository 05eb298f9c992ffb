#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QProgressBar;
class QPushButton;
class TWorkerRelay;

// A small modal window with a progress bar and "Cancel" over a worker thread (the export and Zip
// windows) or over steps run on the window's own thread between its events (printing). The
// worker's progress is shown on the window's thread while the worker waits; its end notice closes
// the window. Cancel, Escape and the close button ask the worker to stop; the window stays until
// the worker has ended, so nothing the worker uses goes away under it.
class TProgressDlg : public QDialog {
    Q_OBJECT
public:
    // barName: the object name of the progress bar; caption: the English source of the title.
    TProgressDlg(QWidget* parent, const char* name, const char* barName, const char* caption);
    ~TProgressDlg() override;

    int Percent() const;

signals:
    // The percentage just shown; the worker waits until the receivers have returned.
    void ProgressShown(int percent);

public slots:
    void reject() override;

protected:
    // The hooks of one worker run: started before the window is shown modally, asked to stop when
    // the user cancels, waited for after the window has closed.
    struct TWorkerRun {
        std::function<void()> Start;
        std::function<void()> RequestStop;
        std::function<void()> Wait;
    };
    // Shows the window modally from progress 0 until the worker has ended; returns after Wait.
    void RunWorker(const TWorkerRun& run);
    // Shows the window modally and runs step once per turn of its event loop, showing the
    // percentage it returns, until it returns none or the user cancels; true when it ran to its
    // end.
    bool RunSteps(const std::function<std::optional<int>()>& step);
    // From the worker: shows percent on the window's thread and returns once it is shown (at once
    // when the window no longer waits for it).
    void ShowProgressFromWorker(int percent);
    // From the worker, as its last act: the window closes.
    void WorkerEnded();

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TranslateForm();
    void ShowProgress(int percent);
    void Cancel();

    const char* Caption;
    QProgressBar* Progress;
    QPushButton* BtnCancel;
    std::unique_ptr<TWorkerRelay> Relay;
    std::function<void()> StopWorker;
    bool Ended = true;
};
