#include "app/MainForm.h"

#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/SideListNavigation.h"
#include "app/browse/SongsGrid.h"
#include "app/browse/SongsStatus.h"
#include "browse/QueryThreads.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

// Carrying out the browse session's replies: refills, cursor moves, the info line.

namespace {

// The first column of the list's current row; empty for NULL or without a current row.
std::string CurrentValue(const QTableView* grid) {
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return {};
    return grid->model()->index(current.row(), 0).data().toString().toStdString();
}

} // namespace

// A list's data change (new rows, or another current row) is the session's to answer.
void TMainForm::ConnectLists() {
    for (const TBrowseList list : {TBrowseList::Artists, TBrowseList::Albums}) {
        QTableView* grid = Grid(list);
        TListModel* model = Model(list);
        connect(model, &QAbstractItemModel::modelReset, this, [this, grid, model, list] {
            if (model->rowCount() > 0)
                grid->setCurrentIndex(model->index(0, 0));
            else
                ListChanged(list);
        });
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, list] { ListChanged(list); });
    }
}

QTableView* TMainForm::Grid(TBrowseList list) const {
    const std::array<QTableView*, 3> grids{ArtistsGrid, AlbumsGrid, SongsGrid};
    return grids[static_cast<size_t>(list)];
}

TListModel* TMainForm::Model(TBrowseList list) const {
    const std::array<TListModel*, 3> models{ArtistsModel, AlbumsModel, SongsModel};
    return models[static_cast<size_t>(list)];
}

TQThreadManager* TMainForm::Manager(TBrowseList list) const {
    return Managers()[static_cast<size_t>(list)];
}

bool TMainForm::Carry(const TBrowseReply& reply) {
    std::optional<TPausedThreads> paused;
    if (reply.Sequence)
        paused.emplace(Session);
    for (const TRefill& refill : reply.Refills)
        Refill(refill);
    if (reply.MoveToFirst)
        MoveToFirstRow(*reply.MoveToFirst);
    for (const TLocate& locate : reply.Locates)
        LocateRow(locate.List, locate.Value);
    if (reply.SortButtons)
        ApplySortButtons();
    if (reply.UpdateInfo)
        UpdateInfoLabel();
    if (reply.EmptySearchHint)
        ShowEmptySearchHint();
    return reply.Consumed;
}

void TMainForm::Refill(const TRefill& refill) {
    TQThreadManager* manager = Manager(refill.List);
    if (manager && !refill.InPlace && !manager->IsStopping())
        return manager->Post(refill.Sql);
    if (manager)
        return manager->RefillInPlace(refill.Sql);
    // Before the workers exist, and after they are gone.
    AttachRows(refill.List, RunQuery(Connection, refill.Sql));
}

// The first value goes to the session before the rows' data change reaches it.
void TMainForm::AttachRows(TBrowseList list, std::shared_ptr<const TResultSet> rows) {
    if (list != TBrowseList::Songs)
        Session.ListFilled(list, rows ? rows->FirstValue().value_or("") : std::string());
    Model(list)->SetResultSet(std::move(rows));
}

void TMainForm::RequeryArtists() {
    Carry(Session.RequeryArtists());
}

void TMainForm::RequerySongs() {
    Carry(Session.RequerySongs());
}

// Keeps the user out of the window while it waits: no click or key is taken meanwhile (they wait
// in the queue), and the hourglass shows; a nested call waits within the outer one. The window is
// not disabled, which would take the keyboard focus from its list.
void TMainForm::WaitForQueryThreads() {
    if (!ArtistsThread)
        return;
    const std::array<TQThreadManager*, 3> managers = Managers();
    if (std::all_of(managers.begin(), managers.end(), [](const TQThreadManager* m) { return m->IsIdle(); }))
        return;
    const bool outer = WaitDepth++ == 0;
    if (outer)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    WaitUntilIdle(managers);
    if (outer)
        QApplication::restoreOverrideCursor();
    --WaitDepth;
}

void TMainForm::ListChanged(TBrowseList list) {
    Carry(Session.ListChanged(list, CurrentValue(Grid(list))));
}

// The session hears of the list's data change also when the cursor stays where it was.
void TMainForm::MoveToFirstRow(TBrowseList list) {
    QTableView* grid = Grid(list);
    const QModelIndex first = grid->model()->index(0, 0);
    if (!first.isValid() || grid->currentIndex().row() == 0)
        return ListChanged(list);
    grid->setCurrentIndex(first);
}

bool TMainForm::LocateRow(TBrowseList list, const std::string& value) {
    const TResultSet* rows = Model(list)->ResultSet().get();
    if (!rows || rows->ColumnCount() == 0)
        return false;
    for (size_t row = 0; row < rows->RowCount(); ++row) {
        if (rows->Cell(row, 0) != value)
            continue;
        const int target = static_cast<int>(row);
        if (Grid(list)->currentIndex().row() == target)
            ListChanged(list);
        else
            Grid(list)->setCurrentIndex(Model(list)->index(target, 0));
        return true;
    }
    return false;
}

QString TMainForm::TabCountText() const {
    return CountText(static_cast<size_t>(SongsModel->rowCount()));
}

void TMainForm::UpdateInfoLabel() {
    // The side lists draw their current row by the choices that may have changed with the label.
    RepaintSideLists();
    InfoLineShown = true;
    const TInfoLine line = Session.InfoLine();
    AlbumsPanel->setWindowTitle(QStr(line.AlbumsCaption));
    SongsInfoLabel->setText(QStr(line.Text));
    const std::pair<TCommandId, TModeButton> buttons[] = {{TCommandId::AFolderModeOFF, TModeButton::Folder},
                                                          {TCommandId::ASQLModeOFF, TModeButton::SQL},
                                                          {TCommandId::ASearchModeOFF, TModeButton::Search}};
    for (const auto& [command, button] : buttons)
        Action(command)->setVisible(line.Button == button);
    if (Navigation)
        Navigation->ColorHeadings();
}
