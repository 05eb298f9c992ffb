#pragma once

#include "app/browse/SongsStatus.h"
#include "browse/BrowseSession.h"
#include "catalogue/CatalogueConnection.h"
#include "settings/Settings.h"

#include <QIcon>
#include <QMainWindow>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QDialog;
class QDockWidget;
class QFileDialog;
class QIcon;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTableView;
class QToolBar;
class QToolButton;
class TListModel;
class TListPrinting;
class TNewDBForm;
class TQThreadManager;
class TResultSet;
class TGridPropertyStore;
class TSQLForm;
class TSongsGridView;
class TScanDoneWnd;
class TScanForm;
class TSettingsForm;
class TSideListNavigation;
class TSkinLayer;
class TToolbarLayer;
class TUpdateForm;
struct TScanRequest;
class TArchiveJob;
struct TArchiveOutcome;
struct TZipJob;

// When a command of the main window is enabled, decided each time the application is idle.
enum class TEnabling {
    Always,
    Catalogue, // a catalogue is open
    GridRows,  // a catalogue is open and the tablature list has rows
    Owner,     // set by the code that owns the command
};

// The commands of the main window, in the order of their table.
enum class TCommandId {
    AUpdateDB,
    ANewDB,
    AOpenDB,
    AExportMDB,
    AExportXLS,
    AExportXML,
    AExportHTML,
    ADBProps,
    AExit,
    AFind,
    ASQLQuery,
    ARealTimeSearch,
    AOpenTab,
    AOpenTabFolder,
    ASelectArtist,
    ASelectAlbum,
    ASelectDir,
    AViewArtists,
    AViewAlbums,
    AViewSearchPanel,
    AViewToolbar,
    AViewMenuBar,
    AViewStatusBar,
    AGridShort,
    AGridFull,
    ASelectionMode,
    AColumnTitle,
    AColumnArtist,
    AColumnAlbum,
    AColumnYear,
    AColumnMusic,
    AColumnWords,
    AColumnFilename,
    AColumnFileSize,
    AColumnFileDate,
    AHelpContents,
    AHelpAbout,
    AZipSelected,
    AZipShowed,
    AZipAll,
    AZip,
    APrint,
    APrintPreview,
    AFolderModeOFF,
    ASearchModeOFF,
    ASQLModeOFF,
    AWebSearch,
    AWSTitle,
    AWSArtist,
    ACustomize,
    ACustomizeColumns,
    Count
};

// One command of the main window. Texts are English source texts, translated when shown; a hint
// is "tooltip|status text".
struct TCommand {
    TCommandId Id;
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Shortcut;
    TEnabling Enabling;
    const char* Icon; // base name of an image in both icon sets, or null
    bool Checkable;
};

std::span<const TCommand> MainFormCommands();

// An image of the program's resources in both sizes, so that a bar shows the set of its icon size.
QIcon AppIcon(const char* name);

// The main window: the three linked lists of the open catalogue, the bars and panels around
// them, and the commands. Settings are read when the window is first shown and written when it is
// destroyed. Main thread only.
class TMainForm : public QMainWindow, public TLayoutHost {
    Q_OBJECT

public:
    // Ways for tests to answer the windows that would wait for the user.
    struct THooks {
        // Runs a modal dialog and returns its result; QDialog::exec when empty.
        std::function<int(QDialog&)> RunModal;
        // The catalogue the user chose to open, empty when cancelled; a file dialog when empty.
        std::function<QString()> ChooseCatalogue;
        // Told after the query workers were stopped at shutdown.
        std::function<void()> WorkersStopped;
        // Hands a file or folder to the system's default handler; QDesktopServices when empty.
        std::function<void(const QString&)> OpenPath;
        // The file chosen in a save dialog, empty when cancelled; the dialog itself when empty.
        std::function<QString(QFileDialog&)> ChooseSaveFile;
        // Hands a web address to the browser; QDesktopServices when empty.
        std::function<void(const QString&)> OpenAddress;
        // The help page of the language in use; HelpFileName() when empty.
        std::function<std::string()> HelpFileName;
    };

    explicit TMainForm(SettingsFiles files, THooks hooks = {});
    ~TMainForm() override;

    // By object name, for tests and tools; the window itself uses the ids.
    QAction* Action(const char* name) const;
    QAction* Action(TCommandId id) const;
    // Sets every command's enabled state from its rule.
    void UpdateActions();

    // Opens the catalogue at path, or throws EDatabaseError; the window has then no catalogue.
    // loadingText: the status text while it loads, "Loading database..." when empty.
    void LoadCatalogue(const std::string& path, const QString& loadingText = {});
    // LoadCatalogue, offering the Cannot Open Database window when it fails.
    void OpenCatalogue(std::string path);
    // The catalogue to open when the window first shows, instead of the last one (the command line's).
    void SetStartCatalogue(std::string path) { StartFile = std::move(path); }

    void RequeryArtists();
    void RequerySongs();
    void WaitForQueryThreads();
    const TBrowseSession& BrowseSession() const { return Session; }

    // The settings window, made at its first opening; null before.
    TSettingsForm* SettingsForm() const;
    // Opens the settings window, on the "Grid" tab when onGridTab.
    void OpenSettings(bool onGridTab = false);
    TToolbarLayer* ToolbarLayer() const { return Toolbars; }
    TSkinLayer* SkinLayer() const { return Skins; }
    // The windows of the scope carry the skin (type 2) or keep the platform style (type 1).
    void ApplySkinScope(int type);

    // Gives the main and search toolbars the large or the small image set.
    void SetLargeIcons(bool large);
    QString StatusText() const;
    // A status text shown as it is (a file name, a message from elsewhere).
    void SetStatusText(const QString& text);
    // A status text in the language in use, made by make now and again after a language switch.
    void ShowStatus(std::function<QString()> make);
    // The count text of the tablature list: "%d tablatures" for its rows.
    QString TabCountText() const;

    // Tells every window of the program, open or hidden, that the language changed, in a fixed
    // order, each once. Help -> Contents looks up the page of the language in use when it runs.
    void RetranslateAll();

    // The layer that keeps bars, panels and the window's place between runs.
    void RestoreLayout(const ToolbarLayout& layout, bool fromDefaults) override;
    ToolbarLayout SaveLayout() override;

    AppSettings Settings;
    WSEngineList Engines;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // Make-up.
    void CreateActions();
    void CreateMenus();
    void CreateToolbars();
    void CreateSearchToolbar();
    void CreatePanels();
    QDockWidget* CreateSidePanel(const char* name, QTableView*& grid, TListModel*& model,
                                 QToolButton*& sortButton, QScrollBar*& scrollBar);
    void CreateSongsArea();
    void CreatePopupMenus();
    void TranslateForm();
    void FillSearchComboBox();
    QMenu* NewMenu(QWidget* parent, const char* name);
    void OfferViewMenu(QWidget* bar);
    void DressToolButtons(QToolBar* bar);

    // Life.
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void RefuseConfig(const std::string& reason);
    void StartCatalogue();
    void CreateQueryManagers();
    void FreeQueryManagers();
    void ApplyViewChecks();
    void ApplySortButtons();

    // Commands.
    void ConnectActions();
    void AOpenDBExecute();
    void AExitExecute();
    void AViewStatusBarExecute();
    void ToggleVisible(QWidget* widget);
    void RunNewDatabase();
    int RunModal(QDialog& dialog);
    // Update and New Database.
    void ConnectUpdateActions();
    void AUpdateDBExecute();
    void ANewDBExecute();
    void ADBPropsExecute();
    void AHelpAboutExecute();
    void ScanIntoCatalogue(const TScanRequest& request, const QString& loadingText, bool reopenWhenRefused);
    void ScanRefused(const std::string& path, bool reopen);
    void ShowScanErrors();
    void ReportUnexpectedError(const std::exception& failure);

    // Lists.
    void ConnectLists();
    // Carries out a reply of the browse session; true when it consumed the event.
    bool Carry(const TBrowseReply& reply);
    void UpdateInfoLabel();
    TSongsState SongsState() const;
    QTableView* Grid(TBrowseList list) const;
    TListModel* Model(TBrowseList list) const;
    TQThreadManager* Manager(TBrowseList list) const;
    void Refill(const TRefill& refill);
    void AttachRows(TBrowseList list, std::shared_ptr<const TResultSet> rows);
    void ListChanged(TBrowseList list);
    // Side-list cursor moves that always raise the list's data change, also when the cursor stays.
    void MoveToFirstRow(TBrowseList list);
    // The first row whose value equals value exactly (case-sensitive, whole value); false if none.
    bool LocateRow(TBrowseList list, const std::string& value);
    void DeactivateLists();
    // Connection and the workers' readers; the workers must be idle.
    void OpenConnections(const std::string& path);
    void CloseConnections();
    std::array<TQThreadManager*, 3> Managers() const;

    // The tablature list's presentation and the SQL window.
    void ConnectSongsGrid();
    void ReadGridOptions();
    void ApplyGridOptions();
    void PutGridOptions(TIniDocument& doc);
    void SetFullGridMode(bool full);
    void ApplyColumnChecks();
    void RepaintSideLists();
    void UpdateSongsStatus(TSongsEvent event, const QString& hint = {});
    void ASQLQueryExecute();

    // Search, the mode-off buttons and the sort-direction buttons.
    void ConnectSearch();
    void AFindExecute();
    void SearchTextChanged(const QString& text);
    void ShowEmptySearchHint();
    // Enter (Return or the keypad's) in the widget triggers the command.
    void ExecuteOnEnter(QWidget* widget, QAction* command);
    // The commands on the current tablature.
    void ConnectTabCommands();
    // Runs a command; a failure reaches the unexpected-error report.
    void RunReported(void (TMainForm::*command)());
    // The field of the tablature list's current row; none when the list has no row or no such
    // column (an SQL query's result may lack it; the commands that need it are disabled then).
    std::optional<std::string> CurrentTabField(const char* field) const;
    void OpenPath(const std::string& path);
    void AOpenTabExecute();
    void AOpenTabFolderExecute();
    void ASelectArtistExecute();
    void ASelectAlbumExecute();
    void ASelectDirExecute();

    // Archiving (the Tablatures menu and the toolbar's archive button) and exporting.
    void CreateZipButton();
    void MirrorAction(QAction* command, QAction* copy);
    void ConnectOutputActions();
    // The caption, hints and image of the archive button: those of the LastZipMode command.
    void ApplyZipMode();
    void ArchiveTablatures(TZipMode mode);
    bool OpenZipArchive(TArchiveJob& archive, const std::string& path);
    // The files of the marked rows, else of the current row; false with a box when the list has no
    // file name column.
    bool ListFilesToArchive(TZipJob& job);
    void ReportArchive(const TArchiveOutcome& outcome);
    void ExportDatabase(TCommandId command);
    // The save dialog's choice through the hook or the dialog itself.
    QString ChooseSaveFile(QFileDialog& dialog);
    void ShowBox(int icon, const QString& text, const char* name);
    // Printing and the print preview of the tablature list.
    void ConnectPrinting();
    void APrintExecute();
    void APrintPreviewExecute();
    void ClearSongsMarks();

    // Help: the help page in the default browser.
    void ConnectHelp();
    void AHelpContentsExecute();

    // Web search.
    void CreateWebSearchButton();
    void ConnectWebSearch();
    // Rebuilds the engine menu from Engines and checks the engine at checked, or the first when
    // there is none there.
    void BuildEngineMenu(int checked);
    // After an edit of the engine list: the checked engine stays checked while it exists.
    void EnginesEdited(const QList<int>& places);
    // Position of the checked engine, -1 when the menu is empty.
    int SelectedEngine() const;
    void OpenWebSearch(const std::string& term, TSearchField field);
    void AWebSearchExecute();
    void WebSearchRowField(const char* column, TSearchField field);

    // The settings window and the customisable toolbars.
    // A widget of a bar as an item that the customisation can move.
    QAction* WidgetItem(QWidget* widget, const char* name);
    void CreateToolbarLayer();
    void TranslateToolbarItems();
    void ConnectSettings();
    void CloseSettings();
    // Skins: the "Skin" submenu, the skin files of both folders, the headings after a change.
    void CreateSkinMenu();
    void BuildSkinMenu();
    void RegisterSkins();
    void CustomizerSkinChange();
    void RestoreSkin(const std::string& name);
    std::string SavedSkin() const;

    // Languages: the flags in the locale folder and the Language submenu of View.
    void CreateLanguageMenu();
    void LoadLanguageFlags();
    void BuildLanguageMenu();
    // The language in use in bold and its flag on the submenu.
    void ShowLanguageChoice();
    // tag: -1 for English, else the position of the code in LangCodes.
    void LangMenuClick(int tag);
    void SwitchLanguage(const std::string& code);
    // The flag of a code's first two letters; a null image when there is none.
    QIcon LanguageFlag(const std::string& code) const;

    // Window behaviour.
    bool HandleTabKey();
    // The key is the shortcut of one of the window's enabled commands, pressed in the window.
    bool IsWindowShortcut(QObject* watched, const QKeyEvent& key) const;
    void ShowHint(const QString& statusTip);

    SettingsFiles Files;
    THooks Hooks;
    // What the lists show and the rules that refill them; reads and writes Settings.
    TBrowseSession Session{Settings};
    // Nesting of WaitForQueryThreads.
    int WaitDepth = 0;
    std::array<QAction*, static_cast<size_t>(TCommandId::Count)> CommandActions{};
    TCatalogueConnection Connection;
    // Artists, albums, tablatures: one reader per query worker, open while Connection is, so that
    // neither the main thread nor another worker waits for a worker's query.
    std::array<TCatalogueConnection, 3> WorkerConnections;
    ToolbarLayout LoadedLayout;
    std::string StartFile;
    bool FirstShowDone = false;
    bool ConfigRefused = false; // "config.ini" was not read at start and is not written
    // The info line has been set from the browse state; before that it reads "All Tablatures".
    bool InfoLineShown = false;
    // Makes the status text again after a language switch; empty for a text shown as it is.
    std::function<QString()> StatusMaker;

    QToolBar* MainToolbar = nullptr;
    QToolBar* SearchToolbar = nullptr;
    QToolBar* GridToolbar = nullptr;
    QLineEdit* SearchEditBox = nullptr;
    QComboBox* SearchComboBox = nullptr;
    QLabel* FindLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* SongsInfoLabel = nullptr;
    QDockWidget* ArtistsPanel = nullptr;
    QDockWidget* AlbumsPanel = nullptr;
    QTableView* ArtistsGrid = nullptr;
    QTableView* AlbumsGrid = nullptr;
    TSongsGridView* SongsGrid = nullptr;
    QToolButton* ArtistsSortButton = nullptr;
    QToolButton* AlbumsSortButton = nullptr;
    TListModel* ArtistsModel = nullptr;
    TListModel* AlbumsModel = nullptr;
    TListModel* SongsModel = nullptr;
    QMenu* DatabaseMenu = nullptr;
    QMenu* SearchMenu = nullptr;
    QMenu* TablaturesMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    // The second of the two separators that enclose the View menu's language and skin submenus.
    QAction* ViewSettingsSeparator = nullptr;
    QMenu* LangSubMenu = nullptr;
    QActionGroup* LangGroup = nullptr;
    // The flag images of the locale folder and the two-letter code of each, position by position.
    std::vector<QIcon> FlagImages;
    std::vector<std::string> FlagCodes;
    // The codes behind the Language submenu's entries after "English".
    std::vector<std::string> LangCodes;
    QMenu* SkinSubmenu = nullptr;
    QActionGroup* SkinGroupItem = nullptr;
    TSkinLayer* Skins = nullptr;
    QMenu* TabPopupMenu = nullptr;
    QMenu* ColumnsPopupMenu = nullptr;
    QMenu* ExportMenu = nullptr;
    // The archive button's drop-down: choosing a mode there also makes it LastZipMode.
    QMenu* ZipMenu = nullptr;
    // The engine menu of the search bar's split button WebSearchSubmenu, and the button's action.
    QMenu* WebSearchMenu = nullptr;
    QActionGroup* EngineGroup = nullptr;
    QAction* WebSearchButtonAction = nullptr;
    QMenu* WebSearchPopupMenu = nullptr;
    // "Archive" in the tablature menu, which runs "Archive Selected".
    QAction* ArchivePopupAction = nullptr;
    // Made at the first use and kept: the New Database window keeps its folders and ticks.
    TUpdateForm* UpdateForm = nullptr;
    TNewDBForm* NewDBForm = nullptr;
    TScanForm* ScanForm = nullptr;
    TScanDoneWnd* ScanDoneWnd = nullptr;

    // Artists, albums, tablatures: the query workers, from the first showing until shutdown.
    std::unique_ptr<TQThreadManager> ArtistsThread;
    std::unique_ptr<TQThreadManager> AlbumsThread;
    std::unique_ptr<TQThreadManager> SongsThread;

    // The settings file's sections of window parts; the printing options that share the list's.
    std::unique_ptr<TGridPropertyStore> GridStore;
    std::vector<std::string> PrintLines;
    TListPrinting* Printing = nullptr;
    TToolbarLayer* Toolbars = nullptr;
    // Made at the first opening and kept; a window of its own, so that it stays usable while the
    // main window is disabled.
    std::unique_ptr<TSettingsForm> SettingsWindow;
    // Created at the first SQL query and kept, so its text stays for the run.
    TSQLForm* SQLForm = nullptr;

    // Side-list navigation: turns presses, clicks, keys, wheel turns and the separate scroll bars of
    // the artists and albums lists into the session's events.
    QScrollBar* ArtistsScrollBar = nullptr;
    QScrollBar* AlbumsScrollBar = nullptr;
    TSideListNavigation* Navigation = nullptr;
};
