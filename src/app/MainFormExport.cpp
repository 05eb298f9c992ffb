#include "app/MainForm.h"

#include "app/ExportDlg.h"
#include "app/QtText.h"
#include "base/FillText.h"
#include "browse/QueryComposer.h"
#include "output/AccessExport.h"
#include "output/CatalogueExportSource.h"
#include "output/Export.h"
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

// Every tablature in the order in which the tablature list is sorted.
BrowseInput AllTablatures(const BrowseInput& list) {
    BrowseInput all;
    all.SortColumns = list.SortColumns;
    return all;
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
    if (IsReadOnlyTarget(target))
        return ShowBox(QMessageBox::Warning, QStr(ReadOnlyTargetText(target)), "ExportErrorBox");
    if (IsSameFile(target, Settings.Main.DatabaseName))
        return ShowBox(QMessageBox::Warning, QStr(CatalogueTargetText(target)), "ExportErrorBox");
    std::optional<TCatalogueExportSource> source;
    try {
        const BrowseInput all = AllTablatures(Session.ComposerInput());
        BrowseInput unsorted = all;
        unsorted.SortColumns.clear();
        source.emplace(Connection, SongsBrowseSQL(all), SongsBrowseSQL(unsorted));
    } catch (const EDatabaseError& e) {
        return ShowBox(QMessageBox::Critical, QStr(ExportFailureText(target, e.what())), "ExportErrorBox");
    }
    TExportOptions options;
    options.CataloguePath = Settings.Main.DatabaseName;
    // The legacy code page of the Excel file, as the command line's --encoding gives it.
    options.CodePage = CodePageAt(Settings.Lang.CodePage);
    TExportDlg::TExportRun run;
    // The template is put in place before the progress window, so that its failure comes alone.
    TAccessExportFile access;
    if (choice.Kind) {
        run = [&](const TExportOptions& o) { return ExportCatalogue(*source, *choice.Kind, target, o); };
    } else {
        TAccessExportResult refusal;
        if (!access.Prepare(AccessDataFile(), target, options, refusal))
            return ShowBox(QMessageBox::Critical, QStr(refusal.Message), "ExportErrorBox");
        run = [&](const TExportOptions& o) {
            TAccessExportResult result = access.Run(*source, o);
            if (result.Ok && result.CutValues > 0)
                result.Message = CutValuesText(result.CutValues);
            return TExportResult(result);
        };
    }
    TExportDlg progress(this);
    const TExportResult result = progress.Run(run, options);
    // Refusals carry their whole text; other failures their own cause.
    if (result.SameAsCatalogue)
        return ShowBox(QMessageBox::Critical, QStr(result.Message), "ExportErrorBox");
    if (!result.Ok)
        return ShowBox(QMessageBox::Critical, QStr(ExportFailureText(target, result.Message)),
                       "ExportErrorBox");
    ShowStatus([written = result.Written, stopped = result.Stopped] {
        const std::string count = std::to_string(written);
        return QStr(
            stopped ? FillText(TrN("Export stopped: %d tablature written.",
                                   "Export stopped: %d tablatures written.", written),
                               {count})
                    : FillText(TrN("%d tablature exported.", "%d tablatures exported.", written), {count}));
    });
    // The worksheet's row limit, or texts cut to fit the database's columns.
    if (!result.Message.empty()) {
        QMessageBox box(QMessageBox::Warning, QTr("Warning"), QStr(result.Message), QMessageBox::Ok, this);
        box.setObjectName("ExportNoticeBox");
        box.setTextFormat(Qt::PlainText);
        RunModal(box);
    }
}
