#include "app/MainForm.h"

#include "app/BalloonHint.h"
#include "app/QtText.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

// Search, the buttons that switch the search and folder modes off, and the side lists' sort
// direction buttons.

namespace {

constexpr int EmptySearchHintMsec = 2000;

} // namespace

void TMainForm::ConnectSearch() {
    connect(Action(TCommandId::AFind), &QAction::triggered, this, [this] { Carry(Session.Find()); });
    connect(SearchEditBox, &QLineEdit::textChanged, this, &TMainForm::SearchTextChanged);
    // Enter runs Find through the command, which does nothing while it is disabled.
    connect(SearchEditBox, &QLineEdit::returnPressed, Action(TCommandId::AFind), &QAction::trigger);
    ExecuteOnEnter(SearchComboBox, Action(TCommandId::AFind));
    // The user's choice only: the window's own changes of the field start no search.
    connect(SearchComboBox, &QComboBox::activated, this, [this](int field) {
        Carry(Session.SearchFieldChanged(
            ChoiceOf(field, TSearchField::Title, TSearchField::All, TSearchField::All)));
    });
    connect(Action(TCommandId::ASearchModeOFF), &QAction::triggered, this,
            [this] { Carry(Session.SearchModeOff()); });
    connect(Action(TCommandId::AFolderModeOFF), &QAction::triggered, this,
            [this] { Carry(Session.FolderModeOff()); });
    connect(ArtistsSortButton, &QToolButton::clicked, this,
            [this] { Carry(Session.FlipSortDirection(TBrowseList::Artists)); });
    connect(AlbumsSortButton, &QToolButton::clicked, this,
            [this] { Carry(Session.FlipSortDirection(TBrowseList::Albums)); });
}

void TMainForm::SearchTextChanged(const QString& text) {
    Carry(Session.SearchTextChanged(text.toStdString()));
}

void TMainForm::ShowEmptySearchHint() {
    TBalloonHint::ShowTranslated(SearchEditBox, nullptr, QT_TR_NOOP("Write something here"),
                                 TBalloonIcon::None, EmptySearchHintMsec);
    SearchEditBox->setFocus();
}

void TMainForm::ExecuteOnEnter(QWidget* widget, QAction* command) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        new QShortcut(QKeySequence(key), widget, command, &QAction::trigger, Qt::WidgetShortcut);
}
