#include "app/MainForm.h"

#include "app/ExceptionDlg.h"
#include "app/InterfaceLanguage.h"
#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/SettingsForm.h"
#include "app/SideListNavigation.h"
#include "app/ToolbarLayer.h"
#include "app/WaitCursor.h"
#include "app/WindowPlacement.h"
#include "app/browse/SongsGrid.h"
#include "base/FillText.h"
#include "base/Translate.h"
#include "base/TypeName.h"
#include "browse/QueryThreads.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Version tag of the bars' and panels' saved state; a different one is not restored.
constexpr int LayoutStateVersion = 1;
constexpr const char* LayoutStateKey = "State";
// The window's state leaves out the menu bar and the status bar.
constexpr const char* MenuBarKey = "MenuBar";
constexpr const char* StatusBarKey = "StatusBar";

} // namespace

// The images are linked in with the library and need registering from outside any namespace.
static void InitResources() {
    Q_INIT_RESOURCE(icons);
}

TMainForm::TMainForm(SettingsFiles files, THooks hooks) : Files(std::move(files)), Hooks(std::move(hooks)) {
    InitResources();
    FormCreate();
}

void TMainForm::FormCreate() {
    setObjectName("MainForm");
    // The language comes before any text is put into the window.
    UseInterfaceLanguage(ReadStartLanguage(Files));
    CreateActions();
    CreateMenus();
    CreateLanguageMenu();
    CreateSkinMenu();
    CreateToolbars();
    CreateSongsArea();
    CreatePanels();
    CreatePopupMenus();
    CreateToolbarLayer();
    ConnectActions();
    ConnectLists();
    ConnectSongsGrid();
    ConnectPrinting();
    Navigation = new TSideListNavigation(this, {ArtistsGrid, ArtistsModel, ArtistsScrollBar},
                                         {AlbumsGrid, AlbumsModel, AlbumsScrollBar}, Session,
                                         [this](const TBrowseReply& reply) { return Carry(reply); });
    // Tab and the bars' visibility are seen before anyone else handles them.
    qApp->installEventFilter(this);
    // Enabling follows the state each time the application has nothing else to do.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::UpdateActions);
    TranslateForm();
    ShowStatus([] { return QTr("Ready"); });
    resize(675, 552);
    UpdateActions();
}

TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    // Its filters would otherwise see the lists' last events while they are taken apart.
    delete Navigation;
    Navigation = nullptr;
    FormDestroy();
    // The lists outlive this part of the window; nothing they signal from here on reaches it.
    for (const QTableView* grid : {ArtistsGrid, AlbumsGrid, static_cast<QTableView*>(SongsGrid)}) {
        grid->model()->disconnect(this);
        grid->selectionModel()->disconnect(this);
    }
}

void TMainForm::FormDestroy() {
    // The workers use the lists and the connection, which go with the window.
    FreeQueryManagers();
    // Settings never read are defaults; writing them would replace the user's own, as would
    // writing over a settings file that was refused at start.
    if (!FirstShowDone || ConfigRefused)
        return;
    Settings.Main.SelectionMode = Action(TCommandId::ASelectionMode)->isChecked();
    // Every way out, Exit included, keeps the engine checked now for the next start.
    Settings.WebSearch.SelectedItem = std::max(SelectedEngine(), 0);
    try {
        WriteSettings(Files, Settings, Engines, this, [this](TIniDocument& doc) { PutGridOptions(doc); });
    } catch (const std::exception& e) {
        ReportUnexpectedError(e);
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FirstShowDone || event->spontaneous())
        return;
    FirstShowDone = true;
    FormShow();
}

void TMainForm::FormShow() {
    FillSearchComboBox();
    ReadGridOptions();
    // Known before the layout names the active skin.
    RegisterSkins();
    const SettingsOrigin origin = ReadSettings(Files, Settings, Engines, this);
    ApplySkinScope(Settings.Main.SkinAll ? 2 : 1);
    ApplyGridOptions();
    Action(TCommandId::ASelectionMode)->setChecked(Settings.Main.SelectionMode);
    SearchComboBox->setCurrentIndex(ChoiceNumber(Settings.Search.SearchComboBox));
    SetLargeIcons(Settings.Main.LargeIcons);
    ApplyZipMode();
    ApplyViewChecks();
    Action(TCommandId::AGridShort)->setChecked(!Settings.Main.FullGridMode);
    Action(TCommandId::AGridFull)->setChecked(Settings.Main.FullGridMode);
    ApplySortButtons();
    BuildEngineMenu(Settings.WebSearch.SelectedItem);
    LoadLanguageFlags();
    BuildLanguageMenu();
    for (QMenu* menu : {DatabaseMenu, SearchMenu, TablaturesMenu, ViewMenu, HelpMenu})
        menu->menuAction()->setVisible(!menu->isEmpty());
    CreateQueryManagers();
    // Opening may wait for the user; the window is on screen first.
    if (!origin.ConfigRefusal.empty())
        return RefuseConfig(origin.ConfigRefusal);
    QMetaObject::invokeMethod(this, &TMainForm::StartCatalogue, Qt::QueuedConnection);
}

void TMainForm::StartCatalogue() {
    // A catalogue named on the command line wins, and opens as Open Database opens it.
    if (!StartFile.empty()) {
        OpenCatalogue(std::exchange(StartFile, {}));
        return;
    }
    // Nothing was loaded, so nothing failed: the status stays "Ready".
    if (Settings.Main.DatabaseName.empty()) {
        RunNewDatabase();
        return;
    }
    OpenCatalogue(Settings.Main.DatabaseName);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TMainForm::FormClose() {
    CloseSettings();
    SetStatusText(QTr("Shutting down..."));
    {
        const TWaitCursor wait;
        FreeQueryManagers();
    }
}

// The odd file stays as it is for the whole run, and the user hears of it once, before the catalogue
// opens, so that no window of the start (New Database) covers the warning.
void TMainForm::RefuseConfig(const std::string& reason) {
    ConfigRefused = true;
    GridStore->SetReadOnly();
    const QString text = QStr(FillText(
        Tr("The settings file %s cannot be read: %s\nThe program runs with the default settings and leaves "
           "the file as it is."),
        {Files.Config, reason}));
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            QMessageBox box(QMessageBox::Warning, QTr("Warning"), text, QMessageBox::Ok, this);
            box.setObjectName("SettingsRefusedBox");
            box.setTextFormat(Qt::PlainText);
            RunModal(box);
            StartCatalogue();
        },
        Qt::QueuedConnection);
}

void TMainForm::CreateQueryManagers() {
    const auto make = [this](TBrowseList list) {
        const auto attach = [this, list](std::shared_ptr<const TResultSet> rows) {
            AttachRows(list, std::move(rows));
        };
        const auto reader = [this, list](const std::string& sql) {
            return RunQuery(WorkerConnections[static_cast<size_t>(list)], sql);
        };
        return std::make_unique<TQThreadManager>(attach, reader);
    };
    ArtistsThread = make(TBrowseList::Artists);
    AlbumsThread = make(TBrowseList::Albums);
    SongsThread = make(TBrowseList::Songs);
    for (TQThreadManager* manager : Managers())
        manager->SetInPlaceRunner([this](const std::string& sql) { return RunQuery(Connection, sql); });
}

void TMainForm::FreeQueryManagers() {
    if (!ArtistsThread)
        return;
    const std::array<TQThreadManager*, 3> managers = Managers();
    StopAll(managers);
    SongsThread.reset();
    AlbumsThread.reset();
    ArtistsThread.reset();
    if (Hooks.WorkersStopped)
        Hooks.WorkersStopped();
}

std::array<TQThreadManager*, 3> TMainForm::Managers() const {
    return {ArtistsThread.get(), AlbumsThread.get(), SongsThread.get()};
}

void TMainForm::RestoreLayout(const ToolbarLayout& layout, bool fromDefaults) {
    LoadedLayout = layout;
    Toolbars->Restore(layout.Items);
    RestoreSkin(layout.Skin);
    if (!layout.Bounds.empty())
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(layout.Bounds)));
    for (const auto& [key, value] : layout.LastLayout)
        if (key == LayoutStateKey)
            restoreState(QByteArray::fromBase64(QByteArray::fromStdString(value)), LayoutStateVersion);
        else if (key == MenuBarKey)
            menuBar()->setVisible(value != "0");
        else if (key == StatusBarKey)
            statusBar()->setVisible(value != "0");
    if (!layout.Bounds.empty()) {
        // The saved rectangle may be from other screens, or from none; the bars have their size.
        if (QLayout* bars = this->layout())
            bars->activate();
        FitToScreens(*this);
    }
    if (!fromDefaults)
        return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

ToolbarLayout TMainForm::SaveLayout() {
    // Items, skin and named layouts belong to the customisation and the skins; kept as read.
    ToolbarLayout layout = LoadedLayout;
    layout.Items = Toolbars->Save();
    layout.Skin = SavedSkin();
    layout.Bounds = saveGeometry().toBase64().toStdString();
    layout.LastLayout = {{LayoutStateKey, saveState(LayoutStateVersion).toBase64().toStdString()},
                         {MenuBarKey, menuBar()->isHidden() ? "0" : "1"},
                         {StatusBarKey, statusBar()->isHidden() ? "0" : "1"}};
    return layout;
}

int TMainForm::RunModal(QDialog& dialog) {
    return Hooks.RunModal ? Hooks.RunModal(dialog) : dialog.exec();
}

// For failures outside any event, where the application object cannot catch them.
void TMainForm::ReportUnexpectedError(const std::exception& failure) {
    const TReportSlot slot;
    if (!slot.Taken())
        return;
    TExceptionDlg report(this);
    report.SetFailure(failure.what(), TypeName(failure), metaObject()->className());
    RunModal(report);
}
