// Renders the scan notice, the Database Information window, the export window, the question
// about an existing Zip file and the settings window offscreen into PNG files:
// render_screenshots <folder> [<language>] writes scan-notice.png, database-information.png,
// export-window.png, zip-question.png and settings.png there, in English; in another language the
// windows speak it and the names end in "-<language>" (scan-notice-de.png).
#include "app/ExportDlg.h"
#include "app/InfoForm.h"
#include "app/MainForm.h"
#include "app/ScanDoneWnd.h"
#include "app/SettingsForm.h"
#include "app/ZipExistsDlg.h"
#include "base/DataFolder.h"
#include "base/Translate.h"
#include "catalogue/CatalogueConnection.h"
#include "catalogue/CatalogueStore.h"
#include "readers/TabRead.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QProgressBar>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

namespace {

// Builds the catalogue the screenshots show: six families of sample tablatures, 1534 rows in all,
// then three scan errors and the info row. The result is true only when every store step succeeds,
// and the && chain skips the later steps once one fails.
bool WriteSampleCatalogue(const std::string& path) {
    TCatalogueStore store;
    if (!store.CreateCatalogue(path) || !store.BeginTablatures())
        return false;
    const struct {
        const char* Extension;
        int Count, Size;
    } families[] = {{".gp5", 812, 41000}, {".gp4", 390, 23000}, {".gpx", 120, 96000},
                    {".ptb", 175, 18000}, {".tg", 24, 12000},   {".tef", 13, 9000}};
    // One record is reused for every row, and ClearTabInfo resets it each time so that no field of
    // the previous song carries over.
    TabInfo info{};
    for (const auto& family : families)
        for (int i = 0; i < family.Count; ++i) {
            ClearTabInfo(info);
            CopyToField(info.Title, sizeof info.Title, "Song " + std::to_string(i));
            CopyToField(info.FileName, sizeof info.FileName,
                        "/home/user/Tabs/" + std::to_string(i) + family.Extension);
            // % binds before +, so sizes vary a little within a family: for the .gp5 family at i =
            // 200 the size is 41000 + (7400 % 5000) = 43400.
            info.FileSize = family.Size + i * 37 % 5000;
            info.Encoding = teUtf8;
            store.AddTablature(info);
        }
    std::vector<TScanError> errors(3);
    errors[0] = {"/home/user/Tabs/broken.gp5", "Cannot read BYTE"};
    errors[1] = {"/home/user/Tabs/old.ptb", "Stream read error"};
    errors[2] = {"/home/user/Tabs/new.gpx", "Unsupported version"};
    return store.EndTablatures() && store.WriteErrors(errors) && store.WriteInfo(83400, 3) &&
           store.CloseCatalogue();
}

// Showing the window and then running pending events lets it be laid out and painted before grab()
// renders it; the result says whether the PNG could be written.
bool Save(QWidget& window, const QString& file) {
    window.show();
    QApplication::processEvents();
    const bool saved = window.grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// The settings window on its "Grid" tab, over a main window with the sample catalogue.
bool SaveSettingsWindow(const QString& work, const std::string& db, const QString& file) {
    // The config names the language in use and the sample catalogue, so the main window opens on
    // that catalogue.
    const std::string config = (work + "/config.ini").toStdString();
    std::ofstream(config) << "[Lang]\nLanguage=" << CurrentLanguage() << "\n[Main]\nDatabaseName=" << db
                          << "\n";
    TMainForm::THooks hooks;
    // Any modal dialog the main window runs through this hook is answered Rejected at once, so
    // nothing can wait for input in an offscreen run.
    hooks.RunModal = [](QDialog&) { return int(QDialog::Rejected); };
    TMainForm form(SettingsFiles{config, DataFolder() + "/default.ini"}, hooks);
    form.show();
    QApplication::processEvents();
    // The catalogue queries must finish before the settings window is opened over the main window.
    form.WaitForQueryThreads();
    form.OpenSettings(true);
    TSettingsForm* settings = form.SettingsForm();
    QApplication::processEvents();
    const bool saved = settings->grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    // The settings window is closed through its Cancel path before the main window is destroyed.
    settings->BtnCancelClick();
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    // The platform has to be chosen before QApplication is constructed; a QT_QPA_PLATFORM already
    // set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: render_screenshots FOLDER [LANGUAGE]\n");
        // Exit code 2 means wrong arguments, 1 a failed catalogue or image, and 0 success.
        return 2;
    }
    const QDir folder(argv[1]);
    const std::string language = argc == 3 ? argv[2] : "en";
    UseLanguage(language);
    // English keeps the plain names. For "de" the suffix is "-de", so file("scan-notice") gives
    // scan-notice-de.png in the folder.
    const QString suffix = language == "en" ? QString() : QString::fromStdString("-" + language);
    const auto file = [&](const char* name) { return folder.filePath(name + suffix + ".png"); };
    // The temporary folder and the catalogue inside it are removed when main returns.
    QTemporaryDir work;
    const std::string db = work.filePath("tabs.db3").toStdString();
    if (!WriteSampleCatalogue(db))
        return 1;

    TScanDoneWnd notice;
    // 1534 is the number of tablatures WriteSampleCatalogue writes and 3 is its error count; 83400
    // is the same value it passed to WriteInfo.
    notice.SetResult(1534, 3, 83400);
    TCatalogueConnection connection;
    connection.Open(db);
    TInfoForm info;
    // The form reads the catalogue through the open connection and is given db as the path it
    // names.
    info.Fill(connection, db);
    TExportDlg exporting;
    // Setting the bar to 42 shows the export window partly filled.
    exporting.findChild<QProgressBar*>("ExportProgress")->setValue(42);
    TZipExistsDlg question;
    question.SetFileName("/home/user/Tabs.zip");
    // && stops at the first window that cannot be saved, so later images are not written and main
    // returns 1.
    const bool saved = Save(notice, file("scan-notice")) && Save(info, file("database-information")) &&
                       Save(exporting, file("export-window")) && Save(question, file("zip-question")) &&
                       SaveSettingsWindow(work.path(), db, file("settings"));
    return saved ? 0 : 1;
}
