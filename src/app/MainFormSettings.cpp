/*
 * Builds the toolbar layer that the customisation works on, translates its widget items, and opens
 * the settings window. The settings window is made on first use and kept. It reaches back into the
 * main window through callbacks: applied settings update the real-time search check and the engine
 * menu, and closing refreshes the column checks and the enabling. A language chosen there switches
 * the whole program.
 */
#include "app/MainForm.h"

#include "app/EngineEditor.h"
#include "app/QtText.h"
#include "app/SettingsForm.h"
#include "app/ToolbarLayer.h"
#include "app/browse/SongsGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QWidgetAction>

// The settings window and the customisable toolbars.

QAction* TMainForm::WidgetItem(QWidget* widget, const char* name) {
    auto* item = new QWidgetAction(this);
    item->setObjectName(name);
    item->setDefaultWidget(widget);
    return item;
}

// The grid bar is fixed: its mode buttons, information and view buttons are not offered.
void TMainForm::CreateToolbarLayer() {
    Toolbars = new TToolbarLayer(this);
    // Every command but the three that switch a list mode off is offered.
    for (const TCommand& command : MainFormCommands()) {
        const bool listMode = command.Id == TCommandId::AFolderModeOFF ||
                              command.Id == TCommandId::ASearchModeOFF ||
                              command.Id == TCommandId::ASQLModeOFF;
        if (!listMode)
            Toolbars->AddItem(Action(command.Id));
    }
    Toolbars->AddItem(WebSearchButtonAction);
    // These items come from findChild by object name, so the search bar's widget actions must
    // already carry these names.
    for (const char* name : {"FindLabelItem", "SearchEditBoxItem", "SearchComboBoxItem"})
        Toolbars->AddItem(findChild<QAction*>(name), SearchToolbar);
    for (QToolBar* bar : {MainToolbar, SearchToolbar})
        Toolbars->AddBar(bar);
    Toolbars->SetDressing([this](QToolBar* bar) { DressToolButtons(bar); });
}

void TMainForm::TranslateToolbarItems() {
    const std::pair<const char*, const char*> texts[] = {
        {"FindLabelItem", QT_TR_NOOP("Find:")},
        {"SearchEditBoxItem", QT_TR_NOOP("Search box")},
        {"SearchComboBoxItem", QT_TR_NOOP("Search field")},
    };
    // An item that was not found is skipped.
    for (const auto& [name, text] : texts)
        if (auto* item = findChild<QAction*>(name))
            item->setText(QTr(text));
}

void TMainForm::ConnectSettings() {
    connect(Action(TCommandId::ACustomize), &QAction::triggered, this, [this] { OpenSettings(false); });
    connect(Action(TCommandId::ACustomizeColumns), &QAction::triggered, this, [this] { OpenSettings(true); });
}

void TMainForm::OpenSettings(bool onGridTab) {
    // Made once and kept: the engine editor's signal is connected only here, so a second window
    // would never reach EnginesEdited.
    if (!SettingsWindow) {
        SettingsWindow = std::make_unique<TSettingsForm>(TSettingsHost{
            .Settings = Settings,
            .Engines = Engines,
            .Grid = SongsGrid,
            .Toolbars = Toolbars,
            .Skins = Skins,
            .MainWindow = this,
            .Controls = {ArtistsGrid, AlbumsGrid, SongsGrid, SearchEditBox, SearchComboBox, ArtistsScrollBar,
                         AlbumsScrollBar},
            .Applied =
                [this] {
                    Action(TCommandId::ARealTimeSearch)->setChecked(Settings.Search.RealTimeSearch);
                    // The selected engine is passed back in, so the rebuilt menu keeps it after
                    // the engine list changes.
                    BuildEngineMenu(SelectedEngine());
                },
            .Closed =
                [this] {
                    ApplyColumnChecks();
                    UpdateActions();
                },
            .IconSizeChanged = [this](bool large) { SetLargeIcons(large); },
            .LanguageChosen =
                [this](const std::string& code) {
                    SwitchLanguage(code);
                    // The menu is rebuilt after the switch, so its names follow the new language
                    // and the check moves to the chosen entry.
                    BuildLanguageMenu();
                },
        });
        connect(SettingsWindow->EngineEditor(), &TEngineEditor::EnginesChanged, this,
                &TMainForm::EnginesEdited);
    }
    SettingsWindow->Open(onGridTab);
}

TSettingsForm* TMainForm::SettingsForm() const {
    return SettingsWindow.get();
}

void TMainForm::CloseSettings() {
    // Reject is called only while the window is shown. FormClose calls this before the workers are
    // stopped.
    if (SettingsWindow && SettingsWindow->isVisible())
        SettingsWindow->reject();
}
