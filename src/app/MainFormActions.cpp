/*
 * Defines the table of main-window commands and builds one QAction per row, then keeps those
 * actions translated, enabled and wired up. CreateActions must run first: it fills CommandActions,
 * which both Action overloads read and which every later step uses. TranslateForm sets every
 * caption and hint from the table, and runs again on each language change. UpdateActions applies
 * each row's TEnabling rule, using the catalogue state and the tablature list's result set.
 * ConnectActions links the commands to their handlers and to the widgets they show or hide.
 */
#include "app/MainForm.h"

#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/browse/SongsGrid.h"
#include "browse/ResultSet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

using enum TEnabling;

// Commands of other windows (print, web search, settings, help) are
// added with those windows.
const TCommand Commands[] = {
    {TCommandId::AUpdateDB, "AUpdateDB", QT_TR_NOOP("&Update"), QT_TR_NOOP("Update|Update database"),
     "Ctrl+U", Always, "view-refresh", false},
    {TCommandId::ANewDB, "ANewDB", QT_TR_NOOP("&New Database"),
     QT_TR_NOOP("New Database|Create new database"), "Ctrl+N", Always, "document-new", false},
    {TCommandId::AOpenDB, "AOpenDB", QT_TR_NOOP("&Open Database..."),
     QT_TR_NOOP("Open Database|Open another database"), "Ctrl+O", Always, "document-open", false},
    {TCommandId::AExportMDB, "AExportMDB", QT_TR_NOOP("MS Access"),
     QT_TR_NOOP("Export to MS Access|Export database to MS Access format (.mdb)"), "", Catalogue,
     "x-office-address-book", false},
    {TCommandId::AExportXLS, "AExportXLS", QT_TR_NOOP("MS Excel"),
     QT_TR_NOOP("Export to MS Excel|Export database to MS Excel format (.xls)"), "", Catalogue,
     "x-office-spreadsheet", false},
    {TCommandId::AExportXML, "AExportXML", QT_TR_NOOP("XML"),
     QT_TR_NOOP("Export to XML|Export database to XML format (.xml)"), "", Catalogue, "text-x-generic",
     false},
    {TCommandId::AExportHTML, "AExportHTML", QT_TR_NOOP("HTML"),
     QT_TR_NOOP("Export to HTML|Export database to HTML format (.htm)"), "", Catalogue, "text-html", false},
    {TCommandId::ADBProps, "ADBProps", QT_TR_NOOP("&Properties"),
     QT_TR_NOOP("Properties|Show database properties"), "", Catalogue, "document-properties", false},
    {TCommandId::AExit, "AExit", QT_TR_NOOP("&Exit"), QT_TR_NOOP("Exit|Exit Quiravel"), "", Always,
     "system-log-out", false},
    {TCommandId::AFind, "AFind", QT_TR_NOOP("&Find"), QT_TR_NOOP("Find|Start search"), "", Catalogue,
     "edit-find", false},
    {TCommandId::ASQLQuery, "ASQLQuery", QT_TR_NOOP("&SQL Query..."),
     QT_TR_NOOP("SQL Query|Execute SQL query"), "", Catalogue, "text-x-script", false},
    {TCommandId::ARealTimeSearch, "ARealTimeSearch", QT_TR_NOOP("Search while typing"),
     QT_TR_NOOP("Search while typing|Show search results while typing"), "", Always, nullptr, true},
    {TCommandId::AOpenTab, "AOpenTab", QT_TR_NOOP("Open"), QT_TR_NOOP("Open|Open selected tablature"), "",
     GridRows, nullptr, false},
    {TCommandId::AOpenTabFolder, "AOpenTabFolder", QT_TR_NOOP("Open Folder"),
     QT_TR_NOOP("Open Folder|Open tablature folder"), "", GridRows, "folder", false},
    {TCommandId::ASelectArtist, "ASelectArtist", QT_TR_NOOP("Select Artist"),
     QT_TR_NOOP("Select Artist|Show this artists's tablatures"), "", GridRows, nullptr, false},
    {TCommandId::ASelectAlbum, "ASelectAlbum", QT_TR_NOOP("Select Album"),
     QT_TR_NOOP("Select Album|Show all tablatures from this album"), "", GridRows, nullptr, false},
    {TCommandId::ASelectDir, "ASelectDir", QT_TR_NOOP("All tabs from this folder"),
     QT_TR_NOOP("All tabs in this folder|Show all tabs in this folder"), "", GridRows, nullptr, false},
    {TCommandId::AViewArtists, "AViewArtists", QT_TR_NOOP("Artists"),
     QT_TR_NOOP("Artists|Show/hide artists panel"), "", Always, nullptr, true},
    {TCommandId::AViewAlbums, "AViewAlbums", QT_TR_NOOP("Albums"),
     QT_TR_NOOP("Albums|Show/hide albums panel"), "", Always, nullptr, true},
    {TCommandId::AViewSearchPanel, "AViewSearchPanel", QT_TR_NOOP("Search Bar"),
     QT_TR_NOOP("Search Bar|Show/hide search bar"), "", Always, nullptr, true},
    {TCommandId::AViewToolbar, "AViewToolbar", QT_TR_NOOP("Toolbar"), QT_TR_NOOP("Toolbar|Show/hide toolbar"),
     "", Always, nullptr, true},
    {TCommandId::AViewMenuBar, "AViewMenuBar", QT_TR_NOOP("Menu Bar"),
     QT_TR_NOOP("Menu Bar|Show/hide menu bar"), "", Always, nullptr, true},
    {TCommandId::AViewStatusBar, "AViewStatusBar", QT_TR_NOOP("Status Bar"),
     QT_TR_NOOP("Status Bar|Show/hide status bar"), "", Always, nullptr, true},
    {TCommandId::AGridShort, "AGridShort", QT_TR_NOOP("Short View"),
     QT_TR_NOOP("List View|Switch to list view"), "", Always, "text-x-generic", true},
    {TCommandId::AGridFull, "AGridFull", QT_TR_NOOP("Full View"),
     QT_TR_NOOP("Table View|Switch to table view"), "", Always, "x-office-spreadsheet", true},
    {TCommandId::ASelectionMode, "ASelectionMode", QT_TR_NOOP("Selection Mode"),
     QT_TR_NOOP("Selection Mode|Selection mode"), "", Always, "edit-select-all", true},
    {TCommandId::AColumnTitle, "AColumnTitle", QT_TR_NOOP("Title"), QT_TR_NOOP("Title|Toggle Title column"),
     "", Owner, nullptr, true},
    {TCommandId::AColumnArtist, "AColumnArtist", QT_TR_NOOP("Artist"),
     QT_TR_NOOP("Artist|Toggle Artist column"), "", Owner, nullptr, true},
    {TCommandId::AColumnAlbum, "AColumnAlbum", QT_TR_NOOP("Album"), QT_TR_NOOP("Album|Toggle Album column"),
     "", Owner, nullptr, true},
    {TCommandId::AColumnYear, "AColumnYear", QT_TR_NOOP("Year"), QT_TR_NOOP("Year|Toggle Year column"), "",
     Owner, nullptr, true},
    {TCommandId::AColumnMusic, "AColumnMusic", QT_TR_NOOP("Music"), QT_TR_NOOP("Music|Toggle Music column"),
     "", Owner, nullptr, true},
    {TCommandId::AColumnWords, "AColumnWords", QT_TR_NOOP("Words"), QT_TR_NOOP("Words|Toggle Words column"),
     "", Owner, nullptr, true},
    {TCommandId::AColumnFilename, "AColumnFilename", QT_TR_NOOP("File Name"),
     QT_TR_NOOP("File Name|Toggle File Name column"), "", Owner, nullptr, true},
    {TCommandId::AColumnFileSize, "AColumnFileSize", QT_TR_NOOP("File Size"),
     QT_TR_NOOP("File Size|Toggle File Size column"), "", Owner, nullptr, true},
    {TCommandId::AColumnFileDate, "AColumnFileDate", QT_TR_NOOP("File Date"),
     QT_TR_NOOP("File Date|Toggle File Date column"), "", Owner, nullptr, true},
    {TCommandId::AHelpContents, "AHelpContents", QT_TR_NOOP("&Contents"),
     QT_TR_NOOP("Help|Show help contents"), "F1", Always, "help-browser", false},
    {TCommandId::AHelpAbout, "AHelpAbout", QT_TR_NOOP("&About..."), QT_TR_NOOP("About|About Quiravel..."), "",
     Always, nullptr, false},
    {TCommandId::AZipSelected, "AZipSelected", QT_TR_NOOP("Archive Selected"),
     QT_TR_NOOP("Archive Selected|Archive selected tablatures into Zip file"), "", GridRows,
     "package-x-generic", false},
    {TCommandId::AZipShowed, "AZipShowed", QT_TR_NOOP("Archive Displayed"),
     QT_TR_NOOP("Archive Displayed|Archive displayed tablatures into Zip file"), "", GridRows, "edit-copy",
     false},
    {TCommandId::AZipAll, "AZipAll", QT_TR_NOOP("Archive All"),
     QT_TR_NOOP("Archive All|Archive all tablatures into Zip file"), "", Catalogue, "drive-harddisk", false},
    // Caption, hint and image are those of the LastZipMode command.
    {TCommandId::AZip, "AZip", "", "", "", Catalogue, nullptr, false},
    {TCommandId::APrint, "APrint", QT_TR_NOOP("Print"), QT_TR_NOOP("Print|Print tablature list"), "Ctrl+P",
     GridRows, "document-print", false},
    {TCommandId::APrintPreview, "APrintPreview", QT_TR_NOOP("Print Preview..."),
     QT_TR_NOOP("Print Preview...|Show print preview window..."), "", GridRows, "document-print-preview",
     false},
    {TCommandId::AFolderModeOFF, "AFolderModeOFF", QT_TR_NOOP("Folder contents (click to switch off)"), "",
     "", Always, "folder", false},
    {TCommandId::ASearchModeOFF, "ASearchModeOFF", QT_TR_NOOP("Search results (click to switch off)"), "", "",
     Always, "system-search", false},
    {TCommandId::ASQLModeOFF, "ASQLModeOFF", QT_TR_NOOP("SQL query results (click to switch off)"), "", "",
     Always, "text-x-script", false},
    // Enabled while the engine menu has an entry.
    {TCommandId::AWebSearch, "AWebSearch", QT_TR_NOOP("&Web Search..."),
     QT_TR_NOOP("Web Search|Find tablatures online"), "Ctrl+W", Owner, "internet-web-browser", false},
    {TCommandId::AWSTitle, "AWSTitle", QT_TR_NOOP("By Title"),
     QT_TR_NOOP("By Title|Find tablatures with same title"), "", GridRows, nullptr, false},
    {TCommandId::AWSArtist, "AWSArtist", QT_TR_NOOP("By Artist"),
     QT_TR_NOOP("By Artist|Find tablatures of this artist"), "", GridRows, nullptr, false},
    {TCommandId::ACustomize, "ACustomize", QT_TR_NOOP("&Settings..."),
     QT_TR_NOOP("Settings|Change application settings"), "", Always, "preferences-system", false},
    {TCommandId::ACustomizeColumns, "ACustomizeColumns", QT_TR_NOOP("Columns..."),
     QT_TR_NOOP("Columns...|Customize grid columns..."), "", Always, nullptr, false},
};

} // namespace

// Checks only the count of rows; CreateActions indexes CommandActions by each row's Id, so every
// slot is filled as long as each id appears exactly once.
static_assert(std::size(Commands) == static_cast<size_t>(TCommandId::Count), "one row per command id");

// The table is static, so the span stays valid for the whole run.
std::span<const TCommand> MainFormCommands() {
    return Commands;
}

// Both sizes go into one icon, and Qt picks the better-fitting file for each bar. For example,
// "folder" adds ":/icons/16/folder.png" and ":/icons/32/folder.png".
QIcon AppIcon(const char* name) {
    QIcon icon;
    for (const char* size : {"16", "32"})
        icon.addFile(QStringLiteral(":/icons/%1/%2.png").arg(size, name));
    return icon;
}

// Searches the table in order and compares by exact object name; returns null for an unknown name.
// It also returns null before CreateActions has run.
QAction* TMainForm::Action(const char* name) const {
    for (const TCommand& command : Commands)
        if (std::string_view(command.Name) == name)
            return Action(command.Id);
    return nullptr;
}

// Reads the slot filled by CreateActions, and is null before that. TCommandId::Count is past the
// end of the array and must not be passed.
QAction* TMainForm::Action(TCommandId id) const {
    return CommandActions[static_cast<size_t>(id)];
}

// Sets only the parts that never change: object name, shortcut, checkability and image.
// TranslateForm must run afterwards to give the actions their texts.
void TMainForm::CreateActions() {
    for (const TCommand& command : Commands) {
        auto* action = new QAction(this);
        // Stored by Id rather than by table position, so Action(id) finds the right action even if
        // the rows were reordered.
        CommandActions[static_cast<size_t>(command.Id)] = action;
        action->setObjectName(command.Name);
        // An empty Shortcut string gives an empty key sequence, meaning the command has no
        // shortcut.
        action->setShortcut(QKeySequence(command.Shortcut));
        action->setCheckable(command.Checkable);
        // Rows with a null Icon get no image, and bars show them as text.
        if (command.Icon)
            action->setIcon(AppIcon(command.Icon));
        // Shortcuts keep working while the bars that show the command are hidden.
        addAction(action);
    }
    // Copies the action's current font and changes only its weight, so that Open stands out as the
    // main command wherever it is shown.
    QFont bold = Action(TCommandId::AOpenTab)->font();
    bold.setBold(true);
    Action(TCommandId::AOpenTab)->setFont(bold);
    // The three mode-off buttons start hidden; other code shows them while their mode is active.
    for (const TCommandId id :
         {TCommandId::AFolderModeOFF, TCommandId::ASearchModeOFF, TCommandId::ASQLModeOFF})
        Action(id)->setVisible(false);
}

// Runs at first set-up and again on each LanguageChange, so every text set here must come from its
// English source each time and never from a text already shown.
void TMainForm::TranslateForm() {
    for (const TCommand& command : Commands) {
        QAction* action = Action(command.Id);
        // An empty caption, such as AZip's, is left empty rather than passed through translation.
        action->setText(*command.Caption ? QTr(command.Caption) : QString());
        // The hint is translated as a whole, then split at the bar into tooltip and status text.
        // For example, "Print|Print tablature list" gives the tooltip "Print" and the status text
        // "Print tablature list".
        const THintParts hint = SplitHint(*command.Hint ? QTr(command.Hint) : QString());
        action->setToolTip(hint.ToolTip);
        action->setStatusTip(hint.StatusTip);
    }
    setWindowTitle(QTr("Quiravel"));
    MainToolbar->setWindowTitle(QTr("Toolbar"));
    SearchToolbar->setWindowTitle(QTr("Search Bar"));
    GridToolbar->setWindowTitle(QTr("Grid Toolbar"));
    menuBar()->setWindowTitle(QTr("Menu"));
    FindLabel->setText(QTr("Find:"));
    ArtistsPanel->setWindowTitle(QTr("Artists"));
    AlbumsPanel->setWindowTitle(QTr("Albums"));
    ArtistsModel->SetHeading(QTr("All artists"));
    AlbumsModel->SetHeading(QTr("All albums"));
    for (QToolButton* button : {ArtistsSortButton, AlbumsSortButton}) {
        button->setText(QTr("Sort Direction"));
        const THintParts hint = SplitHint(QTr("Sort Direction|Change Sort Direction"));
        button->setToolTip(hint.ToolTip);
        button->setStatusTip(hint.StatusTip);
    }
    // The clear button of the search field is looked up by its object name. If no such action is
    // found, nothing is set.
    if (auto* clear = SearchEditBox->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        const THintParts hint = SplitHint(QTr("Clear|Clear search field"));
        clear->setToolTip(hint.ToolTip);
        clear->setStatusTip(hint.StatusTip);
    }
    ExportMenu->setTitle(QTr("Export"));
    WebSearchPopupMenu->setTitle(QTr("Web Search"));
    ArchivePopupAction->setText(QTr("Archive"));
    // Runs after the command loop, which left AZip's text empty, so that the archive button ends
    // with the texts of the LastZipMode command.
    ApplyZipMode();
    DatabaseMenu->setTitle(QTr("&Database"));
    SearchMenu->setTitle(QTr("&Search"));
    TablaturesMenu->setTitle(QTr("&Tablatures"));
    ViewMenu->setTitle(QTr("&View"));
    LangSubMenu->setTitle(QTr("Language"));
    // The skin submenu is built again rather than retitled, so its entries are translated too.
    BuildSkinMenu();
    HelpMenu->setTitle(QTr("&Help"));
    FillSearchComboBox();
    TranslateToolbarItems();
    // Texts made from the state: the info line with the albums panel's caption, the status text,
    // and the tablature list's headings, which are looked up when drawn.
    if (InfoLineShown)
        UpdateInfoLabel();
    else
        SongsInfoLabel->setText(QTr("All Tablatures"));
    // With no StatusMaker, the status text is one shown as it is and stays untranslated.
    if (StatusMaker)
        StatusLabel->setText(StatusMaker());
    // The header is told that all its sections changed, so it fetches the headings again in the
    // new language. With 9 columns this covers sections 0 to 8. The check keeps an empty model
    // from passing -1 as the last section.
    if (SongsModel->columnCount() > 0)
        SongsGrid->horizontalHeader()->headerDataChanged(Qt::Horizontal, 0, SongsModel->columnCount() - 1);
}

// The window is translated before the base class handles the event.
void TMainForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QMainWindow::changeEvent(event);
}

namespace {

// The commands that read columns of the current tablature by name. An SQL query's result may lack
// them; the command is then disabled rather than failing.
constexpr std::pair<TCommandId, std::array<const char*, 2>> ColumnsNeeded[] = {
    {TCommandId::AOpenTab, {"filename"}},
    {TCommandId::AOpenTabFolder, {"filename"}},
    {TCommandId::ASelectDir, {"filename"}},
    {TCommandId::ASelectArtist, {"artist"}},
    {TCommandId::ASelectAlbum, {"artist", "album"}},
    {TCommandId::AWSTitle, {"title"}},
    {TCommandId::AWSArtist, {"artist"}},
};

// Returns true for commands not listed in ColumnsNeeded. Null entries in a field array are
// skipped: a one-field row leaves its second entry null. A null result set counts as having every
// column. For example, an SQL result with "artist" but no "album" disables ASelectAlbum while
// ASelectArtist stays enabled.
bool HasColumnsFor(TCommandId id, const TResultSet* rows) {
    for (const auto& [command, fields] : ColumnsNeeded)
        if (command == id)
            return std::all_of(fields.begin(), fields.end(),
                               [rows](const char* f) { return !f || !rows || rows->FindColumn(f) >= 0; });
    return true;
}

} // namespace

// Called whenever the application is idle, so its checks must stay cheap.
void TMainForm::UpdateActions() {
    // A null result set means no rows are attached to the tablature list yet.
    const TResultSet* rows = SongsModel->ResultSet().get();
    const bool gridOpen = rows != nullptr;
    const auto gridRows = static_cast<size_t>(SongsModel->rowCount());
    // Whether a catalogue is open comes from the browse session, not from the connection.
    const bool open = Session.CatalogueOpen();
    for (const TCommand& command : Commands) {
        QAction* action = Action(command.Id);
        // Always and Owner commands are left unchanged here; Owner commands are set by the code
        // that owns them.
        switch (command.Enabling) {
        case Catalogue:
            action->setEnabled(open);
            break;
        case GridRows:
            // A list not yet filled keeps the state it had.
            if (const std::optional<bool> on = SongsCommandsEnabled(open, gridOpen, gridRows))
                action->setEnabled(*on && HasColumnsFor(command.Id, rows));
            break;
        case Always:
        case Owner:
            break;
        }
    }
    // AWebSearch is an Owner command, but this is where its owner sets it: enabled exactly while
    // the engine menu has entries.
    Action(TCommandId::AWebSearch)->setEnabled(!WebSearchMenu->isEmpty());
}

// Must run after CreateActions and after the widgets in the views table exist, since it
// dereferences both.
void TMainForm::ConnectActions() {
    connect(Action(TCommandId::AOpenDB), &QAction::triggered, this, &TMainForm::AOpenDBExecute);
    connect(Action(TCommandId::AExit), &QAction::triggered, this, &TMainForm::AExitExecute);
    ConnectUpdateActions();
    ConnectSearch();
    ConnectTabCommands();
    ConnectOutputActions();
    ConnectWebSearch();
    ConnectSettings();
    ConnectHelp();
    // setChecked in ApplyViewChecks also emits toggled, which writes the same value back to the
    // setting.
    connect(Action(TCommandId::ARealTimeSearch), &QAction::toggled, this,
            [this](bool on) { Settings.Search.RealTimeSearch = on; });
    // Each entry pairs a View command with the widget it shows or hides. The status bar is kept
    // out because its handler sets its own check mark.
    const std::pair<TCommandId, QWidget*> views[] = {
        {TCommandId::AViewArtists, ArtistsPanel},      {TCommandId::AViewAlbums, AlbumsPanel},
        {TCommandId::AViewSearchPanel, SearchToolbar}, {TCommandId::AViewToolbar, MainToolbar},
        {TCommandId::AViewMenuBar, menuBar()},
    };
    // The property stores the action as a QObject, so the event filter can find the command from
    // the widget alone.
    for (const auto& [name, widget] : views) {
        QAction* action = Action(name);
        connect(action, &QAction::triggered, this, [this, widget] { ToggleVisible(widget); });
        // Read by the window's event filter, which keeps the check mark in step.
        widget->setProperty("viewAction", QVariant::fromValue(static_cast<QObject*>(action)));
    }
    connect(Action(TCommandId::AViewStatusBar), &QAction::triggered, this, &TMainForm::AViewStatusBarExecute);
}

// Uses isHidden rather than isVisible. isVisible is also false while the main window itself is
// hidden, which would make the toggle show a widget the user had hidden.
void TMainForm::ToggleVisible(QWidget* widget) {
    widget->setVisible(widget->isHidden());
}

// The check mark is set from the new state, not flipped, so it matches the bar even if the two
// were out of step.
void TMainForm::AViewStatusBarExecute() {
    statusBar()->setVisible(statusBar()->isHidden());
    Action(TCommandId::AViewStatusBar)->setChecked(!statusBar()->isHidden());
}

// Brings the check marks in line with the widgets' own hidden flags and with the saved real-time
// search setting.
void TMainForm::ApplyViewChecks() {
    Action(TCommandId::AViewArtists)->setChecked(!ArtistsPanel->isHidden());
    Action(TCommandId::AViewAlbums)->setChecked(!AlbumsPanel->isHidden());
    Action(TCommandId::AViewToolbar)->setChecked(!MainToolbar->isHidden());
    Action(TCommandId::AViewMenuBar)->setChecked(!menuBar()->isHidden());
    Action(TCommandId::AViewStatusBar)->setChecked(!statusBar()->isHidden());
    Action(TCommandId::AViewSearchPanel)->setChecked(!SearchToolbar->isHidden());
    Action(TCommandId::ARealTimeSearch)->setChecked(Settings.Search.RealTimeSearch);
}

void TMainForm::AExitExecute() {
    // Ends the event loop at once, without the close event; the workers stop here already, and
    // the window's destruction writes the settings.
    FreeQueryManagers();
    // The event loop returns 0 as its exit code.
    QCoreApplication::exit(0);
}
