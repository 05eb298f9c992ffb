/*
 * Connects the print and print preview commands to a single TListPrinting object. That object gets
 * its rows from the tablature grid and the SQL mode, clears the marks through ClearSongsMarks, and
 * shows its dialogs through RunModal. Both commands run through RunReported.
 */
#include "app/MainForm.h"

#include "app/ListModel.h"
#include "app/browse/SongsGrid.h"
#include "app/print/ListPrinting.h"

#include <QAction>
#include <QItemSelectionModel>

// Printing the tablature list: the print command and the print preview.

void TMainForm::ConnectPrinting() {
    TListPrinting::TSteps steps;
    steps.Source = [this] { return ListPrintSource(*SongsGrid, Session.SQLMode()); };
    steps.ClearSelection = [this] { ClearSongsMarks(); };
    steps.RunModal = [this](QDialog& dialog) { return RunModal(dialog); };
    // GridStore is made in ConnectSongsGrid, which FormCreate calls before this method; in the
    // other order a null store would be passed.
    Printing = new TListPrinting(Settings.Print, GridStore.get(), std::move(steps), this);
    connect(Action(TCommandId::APrint), &QAction::triggered, this,
            [this] { RunReported(&TMainForm::APrintExecute); });
    connect(Action(TCommandId::APrintPreview), &QAction::triggered, this,
            [this] { RunReported(&TMainForm::APrintPreviewExecute); });
}

void TMainForm::APrintExecute() {
    Printing->Print();
}

void TMainForm::APrintPreviewExecute() {
    Printing->Preview();
}

// The current row stays marked, as after a plain click.
void TMainForm::ClearSongsMarks() {
    QItemSelectionModel* selection = SongsGrid->selectionModel();
    const QModelIndex current = SongsGrid->currentIndex();
    // An invalid current index means no row is current, so nothing stays marked.
    if (current.isValid())
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clearSelection();
}
