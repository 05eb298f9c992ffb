#include "app/MainForm.h"

#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/browse/GridDelegates.h"
#include "app/browse/GridLayout.h"
#include "app/browse/SQLForm.h"
#include "app/browse/SongsGrid.h"
#include "app/print/ListPrinting.h"
#include "browse/QueryThreads.h"
#include "settings/LayoutStore.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>

// The tablature list's presentation (layout, views, columns, sort markers, status texts) and the
// SQL window's query.

namespace {

// The commands that show or hide a column, with the column's field.
constexpr std::pair<TCommandId, const char*> ColumnCommands[] = {
    {TCommandId::AColumnTitle, "title"},       {TCommandId::AColumnArtist, "artist"},
    {TCommandId::AColumnAlbum, "album"},       {TCommandId::AColumnYear, "year"},
    {TCommandId::AColumnMusic, "music"},       {TCommandId::AColumnWords, "words"},
    {TCommandId::AColumnFilename, "filename"}, {TCommandId::AColumnFileSize, "filesize"},
    {TCommandId::AColumnFileDate, "filedate"},
};

} // namespace

void TMainForm::ConnectSongsGrid() {
    GridStore = std::make_unique<TGridPropertyStore>(Files.Config);
    ArtistsGrid->setItemDelegate(new TSideListDelegate(
        TSideListDelegate::Artists, [this] { return Session.AllArtists(); }, ArtistsGrid));
    AlbumsGrid->setItemDelegate(new TSideListDelegate(
        TSideListDelegate::Albums, [this] { return Session.AllAlbums(); }, AlbumsGrid));

    SongsGrid->SetSqlModeSource([this] { return Session.SQLMode(); });
    Session.SetSQLSource([this] { return SQLForm ? SQLForm->QueryText() : std::string(); });
    connect(SongsGrid, &TSongsGridView::SortMarkersChanged, this,
            [this] { Carry(Session.SortMarkersChanged(SongsGrid->SortColumns())); });
    connect(SongsModel, &QAbstractItemModel::modelReset, this, [this] {
        // Like the side lists, the tablature list stands on its first row after each refill; the
        // move raises the data change, else it is raised here.
        if (SongsModel->rowCount() == 0)
            return UpdateSongsStatus(TSongsEvent::DataChanged);
        SongsGrid->StandOnRow(0);
    });
    connect(SongsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateSongsStatus(TSongsEvent::DataChanged); });
    connect(SongsGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateSongsStatus(TSongsEvent::MarksChanged); });

    connect(Action(TCommandId::ASQLQuery), &QAction::triggered, this, &TMainForm::ASQLQueryExecute);
    connect(Action(TCommandId::ASQLModeOFF), &QAction::triggered, this,
            [this] { Carry(Session.SQLModeOff()); });
    // Each view command flips the view, so the button of the view shown switches to the other.
    for (const TCommandId id : {TCommandId::AGridShort, TCommandId::AGridFull})
        connect(Action(id), &QAction::triggered, this,
                [this] { SetFullGridMode(!Settings.Main.FullGridMode); });
    connect(Action(TCommandId::ASelectionMode), &QAction::toggled, this, [this](bool on) {
        Settings.Main.SelectionMode = on;
        SongsGrid->SetSelectionMode(on);
    });
    for (const auto& [name, field] : ColumnCommands)
        connect(Action(name), &QAction::triggered, this, [this, field] {
            SongsGrid->ToggleColumn(field);
            ApplyColumnChecks();
        });
    connect(ColumnsPopupMenu, &QMenu::aboutToShow, this, &TMainForm::ApplyColumnChecks);
}

// Before the settings are read: the stored layout.
void TMainForm::ReadGridOptions() {
    SongsGrid->SetGridLayout(LoadGridOptions(*GridStore, &PrintLines));
    Printing->Options = ReadPrintOptions(PrintLines);
    Session.SetSortColumns(SongsGrid->SortColumns());
}

// After the settings are read: the view and the selection mode they name.
void TMainForm::ApplyGridOptions() {
    SongsGrid->SaveVisibilityTable();
    SongsGrid->ApplyGridView(Settings.Main.FullGridMode, Settings.Main.GridLines);
    SongsGrid->SetSelectionMode(Settings.Main.SelectionMode);
    ApplyColumnChecks();
}

void TMainForm::PutGridOptions(TIniDocument& doc) {
    StorePrintOptions(PrintLines, Printing->Options);
    TGridPropertyStore::Put(doc, GridOptionsSection,
                            GridOptionsLines(SongsGrid->LayoutForSaving(), PrintLines));
}

void TMainForm::SetFullGridMode(bool full) {
    Settings.Main.FullGridMode = full;
    Action(TCommandId::AGridShort)->setChecked(!full);
    Action(TCommandId::AGridFull)->setChecked(full);
    SongsGrid->ApplyGridView(full, Settings.Main.GridLines);
    ApplyColumnChecks();
}

void TMainForm::ApplyColumnChecks() {
    for (const auto& [name, field] : ColumnCommands)
        Action(name)->setChecked(SongsGrid->ColumnVisible(field));
}

void TMainForm::RepaintSideLists() {
    ArtistsGrid->viewport()->update();
    AlbumsGrid->viewport()->update();
}

TSongsState TMainForm::SongsState() const {
    TSongsState state;
    state.CatalogueOpen = Session.CatalogueOpen();
    state.Rows = SongsModel->ResultSet().get();
    state.ListOpen = state.Rows != nullptr;
    state.HasFocus = SongsGrid->hasFocus();
    state.WorkerBusy = SongsThread && !SongsThread->IsIdle();
    state.Marked = SongsGrid->MarkedRows().size();
    state.CurrentRow = SongsGrid->currentIndex().isValid() ? SongsGrid->currentIndex().row() : -1;
    state.DecimalPoint = QLocale::system().decimalPoint().front();
    return state;
}

void TMainForm::UpdateSongsStatus(TSongsEvent event, const QString& hint) {
    const std::optional<QString> text = SongsStatusText(event, SongsState(), hint);
    if (!text)
        return;
    // A command's hint is shown as it came; the list's own texts are made again from its state.
    if (event == TSongsEvent::HintChanged && !SplitHint(hint).StatusTip.isEmpty())
        return SetStatusText(*text);
    ShowStatus(
        [this, event, shown = *text] { return SongsStatusText(event, SongsState(), {}).value_or(shown); });
}

void TMainForm::ASQLQueryExecute() {
    if (!SQLForm)
        SQLForm = new TSQLForm(GridStore.get(), this);
    TSqlQuerySteps steps;
    steps.RunModal = [this](QDialog& dialog) { return RunModal(dialog); };
    steps.Run = [this] { Carry(Session.SQLConfirmed()); };
    steps.FallBack = [this] { Carry(Session.SQLFailed()); };
    steps.ShowError = [this](const QString& title, const QString& text) {
        // Plain text: the database's message may hold characters that rich text would eat.
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
        box.setObjectName("SQLErrorBox");
        box.setTextFormat(Qt::PlainText);
        RunModal(box);
    };
    if (ExecuteSQLQuery(*SQLForm, this, steps) != TSqlQueryResult::Cancelled)
        UpdateInfoLabel();
}
