/*
 * Opens a catalogue file for the main form. LoadCatalogue waits for the list workers, tells the
 * session the catalogue closed, empties the lists and closes every connection, then opens the main
 * connection and each worker's reader from it and lets the session refill the lists. A failure
 * after the connections open sets the session and lists back to closed and passes the error on.
 * OpenCatalogue turns a database error into the Cannot Open Database window, whose answer may
 * start another file choice or New Database.
 */
#include "app/MainForm.h"

#include "app/CannotOpenDlg.h"
#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "browse/QueryThreads.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>

#include <filesystem>

// Opening catalogues: the lists' connection, the Open Database command and the Cannot Open
// Database window.

namespace {

// Only a definite absence counts; any other status error gives another type, so the open is still
// tried and reports its own error.
bool FileMissing(const std::string& path) {
    std::error_code ec;
    return std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found;
}

} // namespace

void TMainForm::LoadCatalogue(const std::string& path, const QString& loadingText) {
    if (loadingText.isEmpty())
        ShowStatus([] { return QTr("Loading database..."); });
    else
        SetStatusText(loadingText);
    // Waiting first keeps any worker from still reading through a connection that is about to
    // close.
    WaitForQueryThreads();
    TWaitCursor wait;
    Session.CatalogueClosed();
    DeactivateLists();
    CloseConnections();
    // The file is checked before anything opens, and the saved name is cleared so the settings no
    // longer point at it.
    if (FileMissing(path)) {
        ShowStatus([] { return QTr("Database not loaded"); });
        Settings.Main.DatabaseName.clear();
        throw EDatabaseError(Tr("File not found"));
    }
    OpenConnections(path);
    try {
        // Refilled in place, the artists list refills the albums list and that one the tablature
        // list.
        Carry(Session.CatalogueOpened());
    } catch (...) {
        // Nothing keeps showing a half-filled catalogue once the refill has failed.
        Session.CatalogueClosed();
        DeactivateLists();
        throw;
    }
    // The path is stored only after the refill went through.
    Settings.Main.DatabaseName = path;
    ShowStatus([this] { return TabCountText(); });
}

void TMainForm::DeactivateLists() {
    for (TQThreadManager* manager : Managers())
        if (manager)
            manager->NoteInPlaceRefill();
    for (TListModel* model : {SongsModel, AlbumsModel, ArtistsModel})
        model->SetResultSet(nullptr);
}

// Brings an older catalogue to the current version first.
void TMainForm::OpenConnections(const std::string& path) {
    try {
        Connection.Open(path);
        for (TCatalogueConnection& reader : WorkerConnections)
            reader.OpenReader(Connection);
    } catch (...) {
        // A failing reader closes everything opened so far, the main connection included, before
        // the error goes on.
        CloseConnections();
        throw;
    }
}

void TMainForm::CloseConnections() {
    for (TCatalogueConnection& reader : WorkerConnections)
        reader.Close();
    Connection.Close();
}

// Failures other than the catalogue's own reach the application's unexpected-error report.
void TMainForm::OpenCatalogue(std::string path) {
    try {
        LoadCatalogue(path);
        return;
    } catch (const EDatabaseError& e) {
        Session.CatalogueClosed();
        ShowStatus([] { return QTr("Database not loaded"); });
        TCannotOpenDlg dialog(this);
        dialog.SetError(QStr(path) + "\n" + QString::fromUtf8(e.what()));
        // Action gives null when the program has no New Database command, so creation is offered
        // only where it can run.
        dialog.SetCanCreate(Action(TCommandId::ANewDB) != nullptr);
        switch (RunModal(dialog)) {
        case TCannotOpenDlg::OpenAnother:
            // A failed open of the new choice comes back here and shows the window again.
            AOpenDBExecute();
            break;
        case TCannotOpenDlg::CreateNew:
            RunNewDatabase();
            break;
        default:
            break;
        }
    }
}

void TMainForm::AOpenDBExecute() {
    QString file;
    if (Hooks.ChooseCatalogue) {
        file = Hooks.ChooseCatalogue();
    } else {
        QFileDialog dialog(this, QTr("Open Database"));
        dialog.setObjectName("OpenDBDialog");
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QTr("Tablature Database (*.db3)"));
        dialog.setDefaultSuffix("db3");
        // Cancel leaves the file name empty, and then nothing is opened.
        if (RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    if (!file.isEmpty())
        OpenCatalogue(file.toStdString());
}

void TMainForm::RunNewDatabase() {
    // The New Database command, when the program has one.
    if (QAction* newDB = Action(TCommandId::ANewDB))
        newDB->trigger();
}
