#include "app/MainForm.h"

#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/browse/SongsGrid.h"
#include "browse/ResultSet.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

// Web search: the engine menu of the search bar's split button, the three commands and the
// address handed to the browser.

void TMainForm::CreateWebSearchButton() {
    WebSearchMenu = NewMenu(this, "WebSearchMenu");
    // The button runs the command; its drop-down only picks the engine.
    WebSearchButtonAction = new QAction(this);
    WebSearchButtonAction->setObjectName("WebSearchSubmenu");
    WebSearchButtonAction->setMenu(WebSearchMenu);
    MirrorAction(Action(TCommandId::AWebSearch), WebSearchButtonAction);
    connect(WebSearchButtonAction, &QAction::triggered, Action(TCommandId::AWebSearch), &QAction::trigger);
}

void TMainForm::ConnectWebSearch() {
    connect(Action(TCommandId::AWebSearch), &QAction::triggered, this, &TMainForm::AWebSearchExecute);
    connect(Action(TCommandId::AWSTitle), &QAction::triggered, this,
            [this] { WebSearchRowField(1, TSearchField::Title); });
    connect(Action(TCommandId::AWSArtist), &QAction::triggered, this,
            [this] { WebSearchRowField(2, TSearchField::Artist); });
}

void TMainForm::BuildEngineMenu(int checked) {
    delete EngineGroup;
    WebSearchMenu->clear();
    EngineGroup = new QActionGroup(WebSearchMenu);
    for (const WSItem& engine : Engines) {
        // A title is shown as written: "&" is no mnemonic here.
        QAction* item = WebSearchMenu->addAction(QStr(engine.Title).replace('&', QStringLiteral("&&")));
        item->setCheckable(true);
        EngineGroup->addAction(item);
    }
    const QList<QAction*> items = WebSearchMenu->actions();
    if (!items.isEmpty())
        items[checked >= 0 && checked < items.size() ? checked : 0]->setChecked(true);
}

void TMainForm::EnginesEdited(const QList<int>& places) {
    const int checked = SelectedEngine();
    BuildEngineMenu(checked >= 0 && checked < places.size() ? places[checked] : -1);
}

int TMainForm::SelectedEngine() const {
    const QList<QAction*> items = WebSearchMenu->actions();
    const auto checked = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->isChecked(); });
    return checked == items.end() ? -1 : static_cast<int>(checked - items.begin());
}

// The menu follows every edit of the engine list; should it still name an engine that is gone, the
// search finds no address and opens nothing.
void TMainForm::OpenWebSearch(const std::string& term, TSearchField field) {
    if (WebSearchMenu->isEmpty())
        return;
    const std::string address = WebSearchAddress(Engines, SelectedEngine(), term, field);
    if (address.empty())
        return;
    if (Hooks.OpenAddress)
        Hooks.OpenAddress(QStr(address));
    else
        QDesktopServices::openUrl(QUrl(QStr(address), QUrl::TolerantMode));
}

void TMainForm::AWebSearchExecute() {
    if (SearchEditBox->text().isEmpty()) {
        ShowEmptySearchHint();
        return;
    }
    OpenWebSearch(
        SearchEditBox->text().toStdString(),
        ChoiceOf(SearchComboBox->currentIndex(), TSearchField::Title, TSearchField::All, TSearchField::All));
}

// The value of a column of the current row, by its place in the list's query: in every mode but
// an SQL query's the second column is the title and the third the artist. A list with fewer
// columns searches nothing.
void TMainForm::WebSearchRowField(int column, TSearchField field) {
    const TResultSet* rows = SongsModel->ResultSet().get();
    if (!rows || column >= rows->ColumnCount() || rows->RowCount() == 0)
        return;
    const auto row = static_cast<size_t>(std::max(SongsGrid->currentIndex().row(), 0));
    if (row >= rows->RowCount())
        return;
    OpenWebSearch(std::string(rows->Cell(row, column)), field);
}
