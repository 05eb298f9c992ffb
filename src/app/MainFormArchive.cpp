#include "app/MainForm.h"

#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/ZipDlg.h"
#include "app/ZipExistsDlg.h"
#include "app/browse/SongsGrid.h"
#include "base/FillText.h"
#include "output/ArchiveJob.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

// Archiving tablature files into a Zip file: the Tablatures menu's commands, the toolbar's archive
// button and its drop-down, and the question about an existing archive.

namespace {

TCommandId ZipModeCommand(TZipMode mode) {
    switch (mode) {
    case TZipMode::Selected:
        return TCommandId::AZipSelected;
    case TZipMode::All:
        return TCommandId::AZipAll;
    default:
        return TCommandId::AZipShowed;
    }
}

constexpr std::pair<TCommandId, TZipMode> ZipCommands[] = {{TCommandId::AZipSelected, TZipMode::Selected},
                                                           {TCommandId::AZipShowed, TZipMode::Displayed},
                                                           {TCommandId::AZipAll, TZipMode::All}};

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

// The drop-down holds entries of its own, so that only a choice made there becomes LastZipMode:
// the commands themselves also run from the Tablatures menu and the tablature menu.
void TMainForm::CreateZipButton() {
    ZipMenu = NewMenu(this, "ZipMenu");
    for (const auto& [id, mode] : ZipCommands) {
        QAction* command = Action(id);
        auto* entry = new QAction(ZipMenu);
        entry->setObjectName(QStringLiteral("%1Entry").arg(command->objectName()));
        ZipMenu->addAction(entry);
        MirrorAction(command, entry);
        connect(entry, &QAction::triggered, this, [this, command, mode] {
            command->trigger();
            Settings.Zip.LastZipMode = mode;
            ApplyZipMode();
        });
    }
    MainToolbar->addAction(Action(TCommandId::AZip));
    DressToolButtons(MainToolbar);
}

// The copy takes the command's caption, hints, image and enabling whenever they change.
void TMainForm::MirrorAction(QAction* command, QAction* copy) {
    const auto follow = [command, copy] {
        copy->setText(command->text());
        copy->setToolTip(command->toolTip());
        copy->setStatusTip(command->statusTip());
        copy->setIcon(command->icon());
        copy->setEnabled(command->isEnabled());
    };
    connect(command, &QAction::changed, copy, follow);
    follow();
}

void TMainForm::ConnectOutputActions() {
    for (const auto& [id, mode] : ZipCommands)
        connect(Action(id), &QAction::triggered, this, [this, mode] { ArchiveTablatures(mode); });
    connect(Action(TCommandId::AZip), &QAction::triggered, this,
            [this] { Action(ZipModeCommand(Settings.Zip.LastZipMode))->trigger(); });
    QAction* selected = Action(TCommandId::AZipSelected);
    connect(ArchivePopupAction, &QAction::triggered, selected, &QAction::trigger);
    connect(selected, &QAction::enabledChanged, ArchivePopupAction, &QAction::setEnabled);
    for (const TCommandId id :
         {TCommandId::AExportMDB, TCommandId::AExportXLS, TCommandId::AExportXML, TCommandId::AExportHTML})
        connect(Action(id), &QAction::triggered, this, [this, id] { ExportDatabase(id); });
}

void TMainForm::ApplyZipMode() {
    const QAction* source = Action(ZipModeCommand(Settings.Zip.LastZipMode));
    QAction* zip = Action(TCommandId::AZip);
    zip->setText(source->text());
    zip->setToolTip(source->toolTip());
    zip->setStatusTip(source->statusTip());
    zip->setIcon(source->icon());
}

QString TMainForm::ChooseSaveFile(QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (Hooks.ChooseSaveFile)
        return Hooks.ChooseSaveFile(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TMainForm::ShowBox(int icon, const QString& text, const char* name) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), QTr("Error"), text, QMessageBox::Ok, this);
    box.setObjectName(name);
    // Plain text: file names and the failures' own messages may hold characters rich text eats.
    box.setTextFormat(Qt::PlainText);
    RunModal(box);
}

void TMainForm::ArchiveTablatures(TZipMode mode) {
    if (!Session.CatalogueOpen())
        return;
    QFileDialog dialog(this, Action(ZipModeCommand(mode))->toolTip());
    dialog.setObjectName("ZipSaveDialog");
    dialog.setNameFilter(QTr("Zip files (*.zip)"));
    dialog.setDefaultSuffix("zip");
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const std::string path = ChooseSaveFile(dialog).toStdString();
    if (path.empty())
        return;
    // Replacing it would lose the catalogue; adding to it fails only after the files were read.
    TArchiveJob archive({path, Settings.Main.DatabaseName});
    if (const TTargetRefusal refusal = archive.Refusal())
        return ShowBox(QMessageBox::Warning, QStr(refusal.Text), "ZipErrorBox");
    TZipJob job;
    job.Mode = mode;
    if (mode == TZipMode::Selected) {
        // The marked rows are taken from the list as its workers left it.
        WaitForQueryThreads();
        if (!ListFilesToArchive(job))
            return;
    } else {
        job.Catalogue = &Connection;
        if (mode == TZipMode::Displayed) {
            TListQuery shown = Session.DisplayedSongs();
            job.Sql = std::move(shown.Sql);
            job.UnsortedSql = std::move(shown.UnsortedSql);
        }
    }
    if (!OpenZipArchive(archive, path))
        return;
    TZipDlg progress(this);
    ReportArchive(archive.Finish(progress.Run(archive.Archive(), std::move(job))));
}

// An existing file is added to or replaced as the user answers, or as the settings say when the
// question is off; Cancel leaves it untouched.
bool TMainForm::OpenZipArchive(TArchiveJob& archive, const std::string& path) {
    if (Exists(path) && Settings.Zip.ShowZipDlg) {
        TZipExistsDlg question(this);
        question.SetFileName(QStr(path));
        question.SetOverwrite(Settings.Zip.OverwriteZip);
        if (RunModal(question) != QDialog::Accepted)
            return false;
        Settings.Zip.OverwriteZip = question.Overwrite();
        Settings.Zip.ShowZipDlg = question.AlwaysShow();
    }
    std::string error;
    if (archive.Open({Settings.Zip.OverwriteZip, Settings.Zip.PreserveDirs}, error))
        return true;
    ShowBox(QMessageBox::Critical, QStr(error), "ZipErrorBox");
    return false;
}

bool TMainForm::ListFilesToArchive(TZipJob& job) {
    const TResultSet* rows = SongsModel->ResultSet().get();
    std::vector<int> marked = SongsGrid->MarkedRows();
    if (marked.empty()) {
        job.Mode = TZipMode::Current;
        if (rows && rows->RowCount() > 0)
            marked.push_back(std::max(SongsGrid->currentIndex().row(), 0));
    }
    if (!rows || marked.empty())
        return true;
    const int column = rows->FindColumn("filename");
    if (column < 0) {
        ShowBox(QMessageBox::Critical, QStr(FillText(Tr("Field '%s' not found"), {"filename"})),
                "ZipErrorBox");
        return false;
    }
    for (const int row : marked)
        if (static_cast<size_t>(row) < rows->RowCount())
            job.Files.emplace_back(rows->Cell(static_cast<size_t>(row), column));
    return true;
}

// A run that went through ends with its count in the status bar, missing files included; a failure
// shows what failed and how much was stored, since the archive holds only part of the files.
void TMainForm::ReportArchive(const TArchiveOutcome& outcome) {
    if (!outcome.Abandoned && !outcome.Closed) {
        SetStatusText({});
        return ShowBox(QMessageBox::Critical, QStr(outcome.CloseError), "ZipErrorBox");
    }
    ShowStatus([outcome] { return QStr(outcome.Summary()); });
    if (outcome.Run.Failed)
        ShowBox(QMessageBox::Critical, QStr(outcome.Run.Error) + "\n" + QStr(outcome.Summary()),
                "ZipErrorBox");
}
