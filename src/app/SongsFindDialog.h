#pragma once

#include <QDialog>
#include <QModelIndex>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// How the list's find dialog compares.
struct TFindOptions {
    bool MatchCase = false;
    bool WholeCell = false; // the cell's whole text, not a part of it
    bool Backward = false;
};

// The first row after fromRow (before it when backward), going round the list's end and ending
// with fromRow itself, that has a shown column whose text matches; the matching cell of the row,
// leftmost as shown, or an invalid index when none matches.
QModelIndex FindCell(const QTableView& view, const QString& text, const TFindOptions& options, int fromRow);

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

private:
    QTableView* View;
    QLineEdit* FindEdit;
    QCheckBox* MatchCaseBox;
    QCheckBox* WholeCellBox;
    QPushButton* BtnFindNext;
    QPushButton* BtnFindPrevious;
    QLabel* NoteLabel;
};
