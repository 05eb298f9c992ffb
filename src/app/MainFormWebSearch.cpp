#include "app/MainForm.h"

#include "app/QtText.h"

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
            [this] { WebSearchRowField("title", TSearchField::Title); });
    connect(Action(TCommandId::AWSArtist), &QAction::triggered, this,
            [this] { WebSearchRowField("artist", TSearchField::Artist); });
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

// The column is taken by name, so that an SQL query's result with its own column order searches
// the right value; a result without it searches nothing.
void TMainForm::WebSearchRowField(const char* column, TSearchField field) {
    if (const std::optional<std::string> term = CurrentTabField(column))
        OpenWebSearch(*term, field);
}
