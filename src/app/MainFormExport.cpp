#include "app/MainForm.h"

#include "app/ExportDlg.h"
#include "app/QtText.h"
#include "output/ExportJob.h"
#include "settings/CodePages.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>

#include <optional>

// Exporting the catalogue from the Database menu's Export submenu.

namespace {

struct TExportChoice {
    TCommandId Command;
    std::optional<TExportKind> Kind; // none: the MS Access database
    const char* Filter;
    const char* Suffix;
};

constexpr TExportChoice ExportChoices[] = {
    {TCommandId::AExportMDB, std::nullopt, QT_TR_NOOP("MS Access Database (*.mdb)"), "mdb"},
    {TCommandId::AExportXLS, TExportKind::Excel, QT_TR_NOOP("MS Excel Files (*.xls)"), "xls"},
    {TCommandId::AExportXML, TExportKind::XML, QT_TR_NOOP("XML Files (*.xml)"), "xml"},
    {TCommandId::AExportHTML, TExportKind::HTML, QT_TR_NOOP("HTML Files (*.htm)"), "htm"},
};

const TExportChoice& ChoiceOf(TCommandId command) {
    for (const TExportChoice& choice : ExportChoices)
        if (choice.Command == command)
            return choice;
    return ExportChoices[0];
}

} // namespace

void TMainForm::ExportDatabase(TCommandId command) {
    if (!Session.CatalogueOpen())
        return;
    const TExportChoice& choice = ChoiceOf(command);
    QFileDialog dialog(this, Action(command)->toolTip());
    dialog.setObjectName("ExportSaveDialog");
    dialog.setNameFilter(QTr(choice.Filter));
    dialog.setDefaultSuffix(choice.Suffix);
    // Only the Access database asks before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, choice.Kind.has_value());
    const std::string target = ChooseSaveFile(dialog).toStdString();
    if (target.empty())
        return;
    TExportRequest request;
    request.Kind = choice.Kind;
    request.Target = target;
    request.CataloguePath = Settings.Main.DatabaseName;
    // The legacy code page of the Excel file, as the command line's --encoding gives it.
    request.CodePage = CodePageAt(Settings.Lang.CodePage);
    request.List = Session.AllSongsInListOrder();
    TExportJob job(std::move(request));
    if (const TTargetRefusal refusal = job.Refusal())
        return ShowBox(QMessageBox::Warning, QStr(refusal.Text), "ExportErrorBox");
    // The template is put in place before the progress window, so that its failure comes alone.
    std::string error;
    if (!job.OpenRows(Connection, error) || (!choice.Kind && !job.PrepareFile(error)))
        return ShowBox(QMessageBox::Critical, QStr(error), "ExportErrorBox");
    TExportDlg progress(this);
    const TExportOutcome outcome = progress.Run(job);
    if (!outcome.Ok)
        return ShowBox(QMessageBox::Critical, QStr(outcome.Error), "ExportErrorBox");
    ShowStatus([outcome] { return QStr(outcome.Summary()); });
    // The worksheet's row limit, or texts cut to fit the database's columns.
    if (!outcome.Notice.empty()) {
        QMessageBox box(QMessageBox::Warning, QTr("Warning"), QStr(outcome.Notice), QMessageBox::Ok, this);
        box.setObjectName("ExportNoticeBox");
        box.setTextFormat(Qt::PlainText);
        RunModal(box);
    }
}
