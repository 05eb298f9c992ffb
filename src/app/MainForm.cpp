/*
 * Builds the main window's menus, tool bars, status bar, side panels, song list and pop-up menus
 * from the shared actions that Action(TCommandId) returns, so a command shown in a menu and on a
 * bar is one and the same action. Widgets get object names but no texts; TranslateForm sets the
 * texts. A bar's buttons exist only once their actions are on it, so DressToolButtons runs after a
 * bar is filled. The status text is either set directly or made by a function that ShowStatus
 * keeps.
 */
#include "app/MainForm.h"

#include "app/FormText.h"
#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/SongsFindDialog.h"
#include "app/browse/SongsGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The window's make-up: bars, panels, lists and menus. Texts are set by TranslateForm.

namespace {

// Icon sizes of the bars; the larger one is used only by the main and search bars, when large
// icons are on.
constexpr int SmallIconSize = 16;
constexpr int LargeIconSize = 32;

QToolBar* NewToolbar(QMainWindow* window, const char* name) {
    auto* bar = new QToolBar(window);
    bar->setObjectName(name);
    bar->setIconSize(QSize(SmallIconSize, SmallIconSize));
    return bar;
}

// Read-only lists chosen by whole rows. Tab leaves the list instead of moving between cells, and
// the heading does not highlight its sections for the selected rows.
void SetUpList(QTableView* grid, const char* name) {
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Rows are four pixels taller than the list's own font.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->horizontalHeader()->setHighlightSections(false);
}

} // namespace

// Menus start without a title; TranslateForm names them.
QMenu* TMainForm::NewMenu(QWidget* parent, const char* name) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    return menu;
}

void TMainForm::CreateMenus() {
    menuBar()->setObjectName("MenuBar");
    DatabaseMenu = NewMenu(menuBar(), "DatabaseMenu");
    DatabaseMenu->addAction(Action(TCommandId::AUpdateDB));
    DatabaseMenu->addSeparator();
    DatabaseMenu->addAction(Action(TCommandId::ANewDB));
    DatabaseMenu->addAction(Action(TCommandId::AOpenDB));
    // Parented to the database menu and added to it as a submenu below.
    ExportMenu = NewMenu(DatabaseMenu, "ExportMenu");
    for (const TCommandId id :
         {TCommandId::AExportMDB, TCommandId::AExportXLS, TCommandId::AExportXML, TCommandId::AExportHTML})
        ExportMenu->addAction(Action(id));
    DatabaseMenu->addMenu(ExportMenu);
    DatabaseMenu->addSeparator();
    DatabaseMenu->addAction(Action(TCommandId::ADBProps));
    DatabaseMenu->addAction(Action(TCommandId::AExit));
    SearchMenu = NewMenu(menuBar(), "SearchMenu");
    SearchMenu->addAction(Action(TCommandId::AFind));
    SearchMenu->addAction(Action(TCommandId::AWebSearch));
    SearchMenu->addAction(Action(TCommandId::ASQLQuery));
    SearchMenu->addSeparator();
    SearchMenu->addAction(Action(TCommandId::ARealTimeSearch));
    TablaturesMenu = NewMenu(menuBar(), "TablaturesMenu");
    for (const TCommandId id : {TCommandId::AZipSelected, TCommandId::AZipShowed, TCommandId::AZipAll})
        TablaturesMenu->addAction(Action(id));
    TablaturesMenu->addSeparator();
    TablaturesMenu->addAction(Action(TCommandId::APrint));
    TablaturesMenu->addAction(Action(TCommandId::APrintPreview));
    ViewMenu = NewMenu(menuBar(), "ViewMenu");
    for (const TCommandId name :
         {TCommandId::AViewArtists, TCommandId::AViewAlbums, TCommandId::AViewSearchPanel,
          TCommandId::AViewToolbar, TCommandId::AViewMenuBar, TCommandId::AViewStatusBar})
        ViewMenu->addAction(Action(name));
    // The language and skin submenus go between the two separators.
    ViewMenu->addSeparator();
    // The pointer to the second separator is kept; it marks where the language and skin submenus
    // end.
    ViewSettingsSeparator = ViewMenu->addSeparator();
    ViewMenu->addAction(Action(TCommandId::ACustomize));
    HelpMenu = NewMenu(menuBar(), "HelpMenu");
    HelpMenu->addAction(Action(TCommandId::AHelpContents));
    HelpMenu->addSeparator();
    HelpMenu->addAction(Action(TCommandId::AHelpAbout));
    // The menus appear on the bar in this order, left to right.
    for (QMenu* menu : {DatabaseMenu, SearchMenu, TablaturesMenu, ViewMenu, HelpMenu})
        menuBar()->addMenu(menu);
}

void TMainForm::CreateToolbars() {
    MainToolbar = NewToolbar(this, "MainToolbar");
    MainToolbar->addAction(Action(TCommandId::AUpdateDB));
    MainToolbar->addSeparator();
    CreateZipButton();
    MainToolbar->addAction(Action(TCommandId::APrint));
    MainToolbar->addSeparator();
    MainToolbar->addAction(Action(TCommandId::AHelpContents));
    addToolBar(Qt::TopToolBarArea, MainToolbar);
    // Added after the main bar in the same area, so it comes after it.
    CreateSearchToolbar();

    StatusLabel = new QLabel(statusBar());
    StatusLabel->setObjectName("StatusText");
    statusBar()->setObjectName("StatusBar");
    // Stretch 1: the label takes whatever width of the bar other widgets leave.
    statusBar()->addWidget(StatusLabel, 1);
    OfferViewMenu(statusBar());
}

// The window offers the view menu on its own bars and docks only; the bars it does not own offer it
// here, so that with everything else hidden there is still a way back.
void TMainForm::OfferViewMenu(QWidget* bar) {
    // A custom policy makes the bar emit the request with the click point instead of showing a
    // menu of its own.
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint& at) {
        // A new menu is made each time; it is deleted on close, since popup does not wait for it.
        QMenu* menu = createPopupMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(bar->mapToGlobal(at));
    });
}

void TMainForm::CreateSearchToolbar() {
    SearchToolbar = NewToolbar(this, "SearchToolbar");
    // The search bar can dock only at the top or the bottom.
    SearchToolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    FindLabel = new QLabel(SearchToolbar);
    FindLabel->setContentsMargins(4, 0, 4, 0);
    SearchToolbar->addAction(WidgetItem(FindLabel, "FindLabelItem"));
    SearchEditBox = new QLineEdit(SearchToolbar);
    SearchEditBox->setObjectName("SearchEditBox");
    // 180 pixels for an 8-point font, scaled to the box's font.
    SearchEditBox->setFixedWidth(FontScaled(SearchEditBox->fontMetrics(), 180));
    // The clear button shows only while there is text.
    SearchEditBox->setClearButtonEnabled(true);
    // Qt's own clear action, found by its internal object name; when none is found, the toolkit's
    // icon stays.
    if (auto* clear = SearchEditBox->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setIcon(AppIcon("edit-clear"));
    SearchToolbar->addAction(WidgetItem(SearchEditBox, "SearchEditBoxItem"));
    SearchComboBox = new QComboBox(SearchToolbar);
    SearchComboBox->setObjectName("SearchComboBox");
    // Wide enough for the longest field name of the language.
    SearchComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Never narrower than 96 scaled pixels, even for short names.
    SearchComboBox->setMinimumWidth(FontScaled(SearchComboBox->fontMetrics(), 96));
    SearchToolbar->addAction(WidgetItem(SearchComboBox, "SearchComboBoxItem"));
    SearchToolbar->addAction(Action(TCommandId::AFind));
    CreateWebSearchButton();
    SearchToolbar->addAction(WebSearchButtonAction);
    // Run after the find and web-search actions are on the bar, since widgetForAction finds no
    // button before then.
    DressToolButtons(SearchToolbar);
    addToolBar(Qt::TopToolBarArea, SearchToolbar);
}

// The field names in the language in use. Refilling keeps the field chosen (the setting's at the
// first filling; a position that names no field becomes "All") and changes no choice.
void TMainForm::FillSearchComboBox() {
    // Clearing and refilling would report a new current item; with signals blocked, the refill
    // signals nothing.
    const QSignalBlocker blocker(SearchComboBox);
    const char* const fields[] = {QT_TR_NOOP("Title"), QT_TR_NOOP("Artist"), QT_TR_NOOP("Album"),
                                  QT_TR_NOOP("All")};
    constexpr int count = static_cast<int>(std::size(fields));
    // Read before clear, which leaves no current item. With no items yet, the setting decides: 2
    // chooses "Album", while -1 or 7 fall to count - 1, that is 3, "All".
    const int chosen = SearchComboBox->count() == 0 ? ChoiceNumber(Settings.Search.SearchComboBox)
                                                    : SearchComboBox->currentIndex();
    SearchComboBox->clear();
    for (const char* field : fields)
        SearchComboBox->addItem(QTr(field));
    SearchComboBox->setCurrentIndex(chosen >= 0 && chosen < count ? chosen : count - 1);
}

// Makes a dock holding a sort button above a list and the list's separate scroll bar; the widgets
// come back through the reference parameters, which sets the caller's fields.
QDockWidget* TMainForm::CreateSidePanel(const char* name, QTableView*& grid, TListModel*& model,
                                        QToolButton*& sortButton, QScrollBar*& scrollBar) {
    auto* panel = new QDockWidget(this);
    panel->setObjectName(name);
    auto* body = new QWidget(panel);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sortButton = new QToolButton(body);
    sortButton->setAutoRaise(true);
    layout->addWidget(sortButton, 0, Qt::AlignLeft);
    grid = new QTableView(body);
    // The model is a child of the list and is deleted with it.
    model = new TListModel(grid);
    grid->setModel(model);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(false);
    // The last column stretches to the list's width.
    grid->horizontalHeader()->setStretchLastSection(true);
    // The list moves by the separate bar beside it, which stands for its current row.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBar = new QScrollBar(Qt::Vertical, body);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(grid);
    row->addWidget(scrollBar);
    layout->addLayout(row);
    panel->setWidget(body);
    return panel;
}

void TMainForm::CreatePanels() {
    // The side panel docks run the full height; the top and bottom ones sit between them.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    ArtistsPanel =
        CreateSidePanel("ArtistsPanel", ArtistsGrid, ArtistsModel, ArtistsSortButton, ArtistsScrollBar);
    // Called after CreateSidePanel, whose single selection stays, since SetUpList sets no
    // selection mode.
    SetUpList(ArtistsGrid, "ArtistsGrid");
    ArtistsScrollBar->setObjectName("ArtistsScrollBar");
    addDockWidget(Qt::LeftDockWidgetArea, ArtistsPanel);
    AlbumsPanel = CreateSidePanel("AlbumsPanel", AlbumsGrid, AlbumsModel, AlbumsSortButton, AlbumsScrollBar);
    SetUpList(AlbumsGrid, "AlbumsGrid");
    AlbumsScrollBar->setObjectName("AlbumsScrollBar");
    addDockWidget(Qt::TopDockWidgetArea, AlbumsPanel);
    // Initial sizes: the artists dock is 180 pixels wide, the albums dock 150 pixels high.
    resizeDocks({ArtistsPanel}, {180}, Qt::Horizontal);
    resizeDocks({AlbumsPanel}, {150}, Qt::Vertical);
}

void TMainForm::CreateSongsArea() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    GridToolbar = new QToolBar(area);
    GridToolbar->setObjectName("GridToolbar");
    GridToolbar->setIconSize(QSize(SmallIconSize, SmallIconSize));
    // Icons only, whatever style the other bars use.
    GridToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const TCommandId name :
         {TCommandId::AFolderModeOFF, TCommandId::ASearchModeOFF, TCommandId::ASQLModeOFF})
        GridToolbar->addAction(Action(name));
    SongsInfoLabel = new QLabel(GridToolbar);
    SongsInfoLabel->setObjectName("SongsInfoLabel");
    QFont bold = SongsInfoLabel->font();
    bold.setBold(true);
    SongsInfoLabel->setFont(bold);
    SongsInfoLabel->setContentsMargins(4, 0, 4, 0);
    GridToolbar->addAction(WidgetItem(SongsInfoLabel, "SongsInfoLabelItem"));
    // An expanding blank that pushes the short and full view buttons to the bar's right edge.
    auto* gap = new QWidget(GridToolbar);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    GridToolbar->addAction(WidgetItem(gap, "GridSpacerItem"));
    GridToolbar->addAction(Action(TCommandId::AGridShort));
    GridToolbar->addAction(Action(TCommandId::AGridFull));
    OfferViewMenu(GridToolbar);
    layout->addWidget(GridToolbar);

    SongsGrid = new TSongsGridView(area);
    // TListModel falls back to the base model's headings while no heading is set.
    SongsModel = new TListModel(SongsGrid);
    SongsGrid->setModel(SongsModel);
    SetUpList(SongsGrid, "SongsGrid");
    // Several songs can be selected at a time, unlike the side lists' single rows.
    SongsGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TSongsFindDialog::Attach(SongsGrid);
    layout->addWidget(SongsGrid);
    setCentralWidget(area);
}

void TMainForm::CreatePopupMenus() {
    TabPopupMenu = NewMenu(this, "TabPopupMenu");
    TabPopupMenu->addActions({Action(TCommandId::AOpenTab), Action(TCommandId::AOpenTabFolder)});
    TabPopupMenu->addSeparator();
    TabPopupMenu->addActions({Action(TCommandId::ASelectArtist), Action(TCommandId::ASelectAlbum),
                              Action(TCommandId::ASelectDir)});
    TabPopupMenu->addSeparator();
    WebSearchPopupMenu = NewMenu(TabPopupMenu, "WebSearchPopupMenu");
    WebSearchPopupMenu->addActions({Action(TCommandId::AWSTitle), Action(TCommandId::AWSArtist)});
    TabPopupMenu->addMenu(WebSearchPopupMenu);
    TabPopupMenu->addSeparator();
    // A separate action that borrows only AZipSelected's icon.
    ArchivePopupAction = new QAction(TabPopupMenu);
    ArchivePopupAction->setObjectName("AZipPopup");
    ArchivePopupAction->setIcon(Action(TCommandId::AZipSelected)->icon());
    TabPopupMenu->addAction(ArchivePopupAction);
    ColumnsPopupMenu = NewMenu(this, "ColumnsPopupMenu");
    for (const TCommandId name :
         {TCommandId::AColumnTitle, TCommandId::AColumnArtist, TCommandId::AColumnAlbum,
          TCommandId::AColumnYear, TCommandId::AColumnMusic, TCommandId::AColumnWords,
          TCommandId::AColumnFilename, TCommandId::AColumnFileSize, TCommandId::AColumnFileDate})
        ColumnsPopupMenu->addAction(Action(name));
    ColumnsPopupMenu->addSeparator();
    ColumnsPopupMenu->addAction(Action(TCommandId::ACustomizeColumns));

    // Full view: the heading row opens the column menu, any row the tablature menu.
    SongsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SongsGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Only a click on a row opens the tablature menu; empty space below the rows opens
        // nothing.
        if (SongsGrid->indexAt(at).isValid())
            TabPopupMenu->popup(SongsGrid->viewport()->mapToGlobal(at));
    });
    // The heading is a widget of its own, so it needs its own policy and menu.
    SongsGrid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SongsGrid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                ColumnsPopupMenu->popup(SongsGrid->horizontalHeader()->mapToGlobal(at));
            });
}

// The view menu that every bar and panel dock offers.
QMenu* TMainForm::createPopupMenu() {
    // Replaces QMainWindow's list of bars and docks with the six view commands; the caller owns
    // the menu.
    auto* menu = new QMenu(this);
    for (const TCommandId name :
         {TCommandId::AViewArtists, TCommandId::AViewAlbums, TCommandId::AViewSearchPanel,
          TCommandId::AViewToolbar, TCommandId::AViewMenuBar, TCommandId::AViewStatusBar})
        menu->addAction(Action(name));
    return menu;
}

// The buttons that a bar makes for its commands, dressed as the window wants them: "Find" with
// its caption, the archive and web-search buttons split. Run again whenever a bar is refilled.
void TMainForm::DressToolButtons(QToolBar* bar) {
    // Buttons are looked up by their actions, so on a bar without a command that step is skipped.
    if (auto* find = qobject_cast<QToolButton*>(bar->widgetForAction(Action(TCommandId::AFind))))
        find->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Split button: a click runs the archive command, and the arrow opens ZipMenu.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(Action(TCommandId::AZip)))) {
        button->setObjectName("ZipButton");
        button->setMenu(ZipMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(WebSearchButtonAction))) {
        button->setObjectName("WebSearchButton");
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void TMainForm::SetLargeIcons(bool large) {
    // Stored first, so the setting follows the choice.
    Settings.Main.LargeIcons = large;
    const int size = large ? LargeIconSize : SmallIconSize;
    // Only these two bars grow; the song list's bar stays small.
    for (QToolBar* bar : {MainToolbar, SearchToolbar})
        bar->setIconSize(QSize(size, size));
}

void TMainForm::ApplySortButtons() {
    // An up arrow when the sort direction setting is true, a down arrow otherwise.
    ArtistsSortButton->setIcon(AppIcon(Settings.Main.ArtistsSortDirection ? "go-up" : "go-down"));
    AlbumsSortButton->setIcon(AppIcon(Settings.Main.AlbumsSortDirection ? "go-up" : "go-down"));
}

QString TMainForm::StatusText() const {
    return StatusLabel->text();
}

void TMainForm::SetStatusText(const QString& text) {
    // A text set directly drops the maker, so no earlier maker stays paired with the new text.
    StatusMaker = nullptr;
    StatusLabel->setText(text);
}

void TMainForm::ShowStatus(std::function<QString()> make) {
    // Made once now; the function is kept and replaces any earlier one.
    StatusLabel->setText(make());
    StatusMaker = std::move(make);
}
