#include "app/MainForm.h"

#include "app/AboutBox.h"
#include "app/ErrorForm.h"
#include "app/InfoForm.h"
#include "app/NewDBForm.h"
#include "app/QtText.h"
#include "app/ScanDoneWnd.h"
#include "app/ScanForm.h"
#include "app/UpdateForm.h"
#include "catalogue/DatabaseError.h"
#include "settings/CodePages.h"

#include <QAction>
#include <QMessageBox>

// Scanning from the main window: Update, New Database, the scan's notice and error list, and the
// Properties and About windows.

void TMainForm::ConnectUpdateActions() {
    connect(Action(TCommandId::AUpdateDB), &QAction::triggered, this, &TMainForm::AUpdateDBExecute);
    connect(Action(TCommandId::ANewDB), &QAction::triggered, this, &TMainForm::ANewDBExecute);
    connect(Action(TCommandId::ADBProps), &QAction::triggered, this, &TMainForm::ADBPropsExecute);
    connect(Action(TCommandId::AHelpAbout), &QAction::triggered, this, &TMainForm::AHelpAboutExecute);
}

void TMainForm::AUpdateDBExecute() {
    if (!Session.CatalogueOpen()) {
        ANewDBExecute();
        return;
    }
    if (!UpdateForm)
        UpdateForm = new TUpdateForm(this);
    // Reads the folders of the last scan over the connection that is still open.
    const std::optional<TScanRequest> request = UpdateForm->Execute(Connection);
    if (!request)
        return;
    ShowStatus([name = QStr(Settings.Main.DatabaseName)] { return QTr("Updating") + " " + name + "..."; });
    ScanIntoCatalogue(*request, QTr("Loading updated database..."), true);
}

void TMainForm::ANewDBExecute() {
    if (!NewDBForm)
        NewDBForm = new TNewDBForm(this);
    const int result = NewDBForm->Execute(TNewDBForm::DefaultDatabasePath());
    if (result == TNewDBForm::OpenResult) {
        AOpenDBExecute();
        return;
    }
    if (result != QDialog::Accepted)
        return;
    // The new path is the current one whatever the scan's outcome.
    Settings.Main.DatabaseName = NewDBForm->DatabasePath();
    ShowStatus([name = QStr(Settings.Main.DatabaseName)] { return QTr("Creating") + " " + name + "..."; });
    ScanIntoCatalogue(NewDBForm->Request(), QTr("Loading database..."), false);
}

// Closes the window's connection so that the scan is the only one to the file, runs the scan and
// opens the catalogue again; after a refused scan, only when reopenWhenRefused.
void TMainForm::ScanIntoCatalogue(const TScanRequest& request, const QString& loadingText,
                                  bool reopenWhenRefused) {
    const std::string path = Settings.Main.DatabaseName;
    WaitForQueryThreads();
    Session.CatalogueClosed();
    DeactivateLists();
    CloseConnections();
    if (!ScanForm)
        ScanForm = new TScanForm(this);
    const TScanOutcome outcome =
        ScanForm->RunScan(request.Folders, request.TabTypes, path, CodePageAt(Settings.Lang.CodePage));
    if (!outcome.Failure.empty()) {
        QMessageBox box(QMessageBox::Critical, QTr("Error"), QStr(outcome.Failure), QMessageBox::Ok, this);
        RunModal(box);
        return ScanRefused(path, reopenWhenRefused);
    }
    if (!ScanDoneWnd) {
        ScanDoneWnd = new TScanDoneWnd(this);
        ScanDoneWnd->SetErrorListHandler([this] { ShowScanErrors(); });
    }
    ScanDoneWnd->ShowResult(outcome.Added, outcome.ErrorCount, outcome.Elapsed);
    try {
        LoadCatalogue(path, loadingText);
    } catch (const EDatabaseError& e) {
        ShowStatus([] { return QTr("Database not loaded"); });
        QMessageBox box(QMessageBox::Critical, QTr("Error"), QStr(path) + "\n" + QString::fromUtf8(e.what()),
                        QMessageBox::Ok, this);
        RunModal(box);
    }
}

// A scan that did not start wrote nothing: an updated catalogue is shown again as it was, while a
// new one that could not be made leaves the window without a catalogue, saying so.
void TMainForm::ScanRefused(const std::string& path, bool reopen) {
    if (reopen) {
        try {
            return LoadCatalogue(path, {});
        } catch (const EDatabaseError&) {
            // The scan's own failure has been shown; the window stays without a catalogue.
        }
    }
    ShowStatus([] { return QTr("Database not loaded"); });
}

void TMainForm::ShowScanErrors() {
    WaitForQueryThreads();
    if (Session.CatalogueOpen())
        TErrorForm::Execute(this, Connection);
}

void TMainForm::ADBPropsExecute() {
    if (Session.CatalogueOpen())
        TInfoForm::Execute(this, Connection, Settings.Main.DatabaseName);
}

void TMainForm::AHelpAboutExecute() {
    TAboutBox::Execute(this);
}
