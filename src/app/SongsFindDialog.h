#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The tablature list's find dialog: the text, match case, whole cell, Find Next and Find Previous
// from the current row. Modeless; it stays open while the user goes on in the list. Main thread.
class TSongsFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSongsFindDialog(QTableView* view);

    // Ctrl+F in the view opens the dialog, made at the first use and kept.
    static void Attach(QTableView* view);

    // Moves the view's current row to the next match; false, with a note in the dialog, when none.
    bool FindNext(bool backward);

protected:
    void changeEvent(QEvent* event) override;

private:
    void TranslateForm();
    void ShowNote();

    QTableView* View;
    // The text last not found, shown in the note while NoteShown.
    QString NotFound;
    bool NoteShown = false;
    QLineEdit* FindEdit;
    QCheckBox* MatchCaseBox;
    QCheckBox* WholeCellBox;
    QPushButton* BtnFindNext;
    QPushButton* BtnFindPrevious;
    QLabel* NoteLabel;
    QLabel* FindLabel;
    QPushButton* BtnClose;
};
