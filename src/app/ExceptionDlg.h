#pragma once

#include <QDialog>
#include <QStringList>

#include <array>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Unexpected error": a failure that no handler caught, where it happened, and on which program
// and system version. Shown only; the program goes on.
class TExceptionDlg : public QDialog {
    Q_OBJECT
public:
    explicit TExceptionDlg(QWidget* parent = nullptr);
    // The report of ExceptionReport, made again after a language switch.
    void SetFailure(const std::string& message, const std::string& typeName, const std::string& senderClass);
    QString Report() const;
    // A report is on screen, or about to be.
    static bool Showing();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TranslateForm();
    void ShowLines(const QStringList& lines);

    QPlainTextEdit* ErrorInfoMemo;
    // The failure shown, when SetFailure set it: message, type, sender.
    std::optional<std::array<std::string, 3>> Failure;
    QLabel* LOccured;
    QLabel* LReportTo;
    QPushButton* BtnOK;
};

// The one report allowed at a time, whichever way its failure came: taken when a failure is
// accepted for reporting, given back once its window has closed. A failure that finds it taken is
// dropped. Safe to use from any thread.
class TReportSlot {
public:
    TReportSlot();
    ~TReportSlot();
    TReportSlot(const TReportSlot&) = delete;
    TReportSlot& operator=(const TReportSlot&) = delete;

    bool Taken() const { return Held; }

private:
    bool Held;
};

// The report's lines: the message, the failure's type, the class of the object that received the
// event, the program version and the operating system.
QStringList ExceptionReport(const std::string& message, const std::string& typeName,
                            const std::string& senderClass);

// Where every failure that no handler caught ends. Shows the report modally once the current event
// is done, centred on the window active then; drops the failure while another report is on screen
// or pending. Safe to call from any thread.
void ApplicationEventsException(const std::string& senderClass, const std::string& typeName,
                                const std::string& message);
