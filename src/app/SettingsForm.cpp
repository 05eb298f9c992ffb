/*
 * Builds the non-modal settings window: three pages in a stacked widget, picked by a column of
 * exclusive tool buttons, with the search, grid, archive, language and code-page options. FormShow
 * copies the host's settings and grid layout into the controls, disables the host's controls and,
 * except on the toolbar page, the main window. BtnOKClick writes the controls back into
 * Host.Settings before accepting. Every close passes through done, whose FormClose enables
 * everything again and reapplies the list view from the settings. Widgets get empty texts when
 * created, and TranslateForm fills them in at construction and on each language change.
 */
#include "app/SettingsForm.h"

#include "app/ColorPicker.h"
#include "app/ColumnEditor.h"
#include "app/EngineEditor.h"
#include "app/FormText.h"
#include "app/SkinLayer.h"
#include "app/SkinSection.h"
#include "app/ToolbarCustomizer.h"
#include "app/browse/SongsGrid.h"
#include "base/Translate.h"
#include "settings/CodePages.h"
#include "settings/Languages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Side length in pixels of the page buttons' icons, the same size as the icon folder in their
// resource path.
constexpr int PageIconSize = 32;

// Radio, Check and Group only create the widget under parent, which owns and deletes it, and set
// its object name.
QRadioButton* Radio(QWidget* parent, const char* name) {
    auto* button = new QRadioButton(parent);
    button->setObjectName(name);
    return button;
}

QCheckBox* Check(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

QGroupBox* Group(QWidget* parent, const char* name) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(name);
    return group;
}

// Checks the button of value, or none when value names none.
void CheckChoice(QButtonGroup* buttons, int value) {
    // button() returns null for an id the group does not hold, such as -1 or 3 in a three-button
    // group, and the code falls through to clear the group.
    if (QAbstractButton* button = buttons->button(value)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its checked button, so exclusivity is turned off while
    // every button is cleared, then restored.
    buttons->setExclusive(false);
    for (QAbstractButton* b : buttons->buttons())
        b->setChecked(false);
    buttons->setExclusive(true);
}

// Whether widget, or a box it is part of (the line edit of a spin box), takes typed text.
bool TakesText(const QWidget* widget, const QWidget* window) {
    // Walks up the parents but stops at window, so the inner line edit of a spin box counts
    // through its box. A null widget, when nothing has focus, gives false.
    for (; widget && widget != window; widget = widget->parentWidget())
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
            qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QKeySequenceEdit*>(widget))
            return true;
    return false;
}

} // namespace

// With no parent the dialog is a top-level window; FormShow later keeps it above the main window
// through a transient parent.
TSettingsForm::TSettingsForm(TSettingsHost host)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), Host(std::move(host)) {
    setObjectName("SettingsForm");
    SettingsPages = new QStackedWidget(this);
    SettingsPages->setObjectName("SettingsPages");
    ConfigTabs = new QTabWidget(SettingsPages);
    ConfigTabs->setObjectName("ConfigPage");
    // Tabs are added with empty titles; TranslateForm sets them by index, so this order must stay
    // 0 Options, 1 Grid.
    ConfigTabs->addTab(CreateBasicTab(), QString());
    ConfigTabs->addTab(CreateGridTab(), QString());
    WebSearchTabs = new QTabWidget(SettingsPages);
    WebSearchTabs->setObjectName("WebSearchPage");
    WebSearchTabs->addTab(CreateSearchTab(), QString());
    // The engine editor gets the host's engine list itself rather than a value held by this
    // window.
    Engines = new TEngineEditor(Host.Engines, WebSearchTabs);
    Engines->setObjectName("WebSearchTab");
    WebSearchTabs->addTab(Engines, QString());
    // Host.Toolbars is dereferenced here, so it must be set before the window is built.
    GUICustomizer = new TToolbarCustomizer(*Host.Toolbars, SettingsPages);
    GUICustomizer->setObjectName("GUIPage");
    connect(GUICustomizer, &TToolbarCustomizer::IconSizeChanged, this, [this](bool large) {
        // The callback is optional; without one the size choice is not passed on.
        if (Host.IconSizeChanged)
            Host.IconSizeChanged(large);
    });
    // Without Host.Skins, SkinSection stays null and every later use checks it.
    if (Host.Skins) {
        SkinSection = new TSkinSection(*Host.Skins, GUICustomizer);
        GUICustomizer->ExtraSections()->addWidget(SkinSection);
        // The chosen scope is only kept in PendingAll; BtnOKClick stores and applies it, and
        // Cancel drops it.
        connect(SkinSection, &TSkinSection::ScopeChosen, this, [this](bool all) { PendingAll = all; });
    }
    // The order these pages are added in must match TPage (0, 1, 2), because ShowPage and
    // CurrentPage use the enum value as the stack index.
    SettingsPages->addWidget(ConfigTabs);
    SettingsPages->addWidget(WebSearchTabs);
    SettingsPages->addWidget(GUICustomizer);

    BtnOK = new QPushButton(this);
    BtnOK->setObjectName("BtnOK");
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName("BtnCancel");
    connect(BtnOK, &QPushButton::clicked, this, &TSettingsForm::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TSettingsForm::BtnCancelClick);

    auto* body = new QHBoxLayout;
    body->addWidget(CreatePageButtons());
    body->addWidget(SettingsPages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    // Runs last because it sets the text of every widget built above.
    TranslateForm();
}

TSettingsForm::~TSettingsForm() = default;

QWidget* TSettingsForm::CreatePageButtons() {
    auto* bar = new QWidget(this);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each button is checkable and auto-exclusive within the same bar, so checking one unchecks
    // the others.
    const auto pageButton = [this, bar, layout](const char* name, const char* icon, TPage page) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(PageIconSize, PageIconSize));
        button->setIcon(QIcon(QStringLiteral(":/icons/32/%1.png").arg(icon)));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The page is captured by value, so each button always opens its own page.
        connect(button, &QToolButton::clicked, this, [this, page] { ShowPage(page); });
        layout->addWidget(button);
        return button;
    };
    BtnConfig = pageButton("BtnConfig", "preferences-system", ConfigPage);
    BtnWebSearch = pageButton("BtnWebSearch", "system-search", WebSearchPage);
    BtnGUI = pageButton("BtnGUI", "preferences-desktop-theme", GUIPage);
    // Matches the stack's first page, index 0, which is shown at start.
    BtnConfig->setChecked(true);
    layout->addStretch(1);
    return bar;
}

// The tab has no parent yet; addTab in the constructor takes it over.
QWidget* TSettingsForm::CreateBasicTab() {
    auto* tab = new QWidget;
    tab->setObjectName("BasicTab");
    LanguageGroup = Group(tab, "LanguageGroup");
    LanguageLabel = new QLabel(LanguageGroup);
    CBLanguage = new QComboBox(LanguageGroup);
    CBLanguage->setObjectName("CBLanguage");
    LanguageLabel->setBuddy(CBLanguage);
    CodePageLabel = new QLabel(LanguageGroup);
    CodePageLabel->setWordWrap(true);
    CBCodePage = new QComboBox(LanguageGroup);
    CBCodePage->setObjectName("CBCodePage");
    CodePageLabel->setBuddy(CBCodePage);
    auto* language = new QVBoxLayout(LanguageGroup);
    language->addWidget(LanguageLabel);
    language->addWidget(CBLanguage);
    language->addWidget(CodePageLabel);
    language->addWidget(CBCodePage);

    ZipGroup = Group(tab, "ZipGroup");
    ZipExistsLabel = new QLabel(ZipGroup);
    rbAddToZip = Radio(ZipGroup, "rbAddToZip");
    rbNewZip = Radio(ZipGroup, "rbNewZip");
    cbAlwaysShow = Check(ZipGroup, "cbAlwaysShow");
    cbPreserveDirs = Check(ZipGroup, "cbPreserveDirs");
    auto* zip = new QVBoxLayout(ZipGroup);
    zip->addWidget(ZipExistsLabel);
    zip->addWidget(rbAddToZip);
    zip->addWidget(rbNewZip);
    zip->addWidget(cbAlwaysShow);
    zip->addWidget(cbPreserveDirs);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(LanguageGroup);
    layout->addWidget(ZipGroup);
    layout->addStretch(1);
    return tab;
}

QWidget* TSettingsForm::CreateGridTab() {
    auto* tab = new QWidget;
    tab->setObjectName("GridTab");
    // The column editor works on the host's grid directly.
    Columns = new TColumnEditor(Host.Grid, tab);
    AppearanceGroup = Group(tab, "AppearanceGroup");
    EGridTextColor = new TColorPicker(AppearanceGroup);
    EGridTextColor->setObjectName("EGridTextColor");
    EGridEvenColor = new TColorPicker(AppearanceGroup);
    EGridEvenColor->setObjectName("EGridEvenColor");
    EGridOddColor = new TColorPicker(AppearanceGroup);
    EGridOddColor->setObjectName("EGridOddColor");
    TextColorLabel = new QLabel(AppearanceGroup);
    EvenColorLabel = new QLabel(AppearanceGroup);
    OddColorLabel = new QLabel(AppearanceGroup);
    CBGridLines = Check(AppearanceGroup, "CBGridLines");
    auto* colours = new QFormLayout(AppearanceGroup);
    colours->addRow(TextColorLabel, EGridTextColor);
    colours->addRow(EvenColorLabel, EGridEvenColor);
    colours->addRow(OddColorLabel, EGridOddColor);
    colours->addRow(CBGridLines);

    auto* layout = new QVBoxLayout(tab);
    // The column editor takes all spare height; the colour group keeps its natural size.
    layout->addWidget(Columns, 1);
    layout->addWidget(AppearanceGroup);
    return tab;
}

QWidget* TSettingsForm::CreateSearchTab() {
    auto* tab = new QWidget;
    tab->setObjectName("SearchTab");
    // Builds a group box whose radio buttons get ids 0, 1, 2 in list order. FormShow and
    // BtnOKClick treat these ids as the setting's enum values, so the order of the list must
    // follow the enum. The button group is returned through the reference to a member.
    const auto choices = [tab](const char* name, QButtonGroup*& buttons,
                               std::initializer_list<std::pair<QRadioButton**, const char*>> radios) {
        QGroupBox* group = Group(tab, name);
        // Parented to the group box so it is deleted along with it.
        buttons = new QButtonGroup(group);
        auto* layout = new QVBoxLayout(group);
        int value = 0;
        for (const auto& [radio, radioName] : radios) {
            *radio = Radio(group, radioName);
            buttons->addButton(*radio, value++);
            layout->addWidget(*radio);
        }
        return group;
    };
    // Ids: RBAny 0, RBFirst 1, RBExact 2.
    CompareGroup = choices("CompareGroup", CompareButtons,
                           {{&RBAny, "RBAny"}, {&RBFirst, "RBFirst"}, {&RBExact, "RBExact"}});
    PerformanceGroup = Group(tab, "PerformanceGroup");
    CBRealTime = Check(PerformanceGroup, "CBRealTime");
    CBUseThreads = Check(PerformanceGroup, "CBUseThreads");
    auto* performance = new QVBoxLayout(PerformanceGroup);
    performance->addWidget(CBRealTime);
    performance->addWidget(CBUseThreads);
    // Ids: RBDontSearchFiles 0, RBSearchFiles 1, RBSearchFilesAndDirs 2.
    FileNamesGroup = choices("FileNamesGroup", FileNameButtons,
                             {{&RBDontSearchFiles, "RBDontSearchFiles"},
                              {&RBSearchFiles, "RBSearchFiles"},
                              {&RBSearchFilesAndDirs, "RBSearchFilesAndDirs"}});
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(CompareGroup);
    layout->addWidget(PerformanceGroup);
    layout->addWidget(FileNamesGroup);
    layout->addStretch(1);
    return tab;
}

void TSettingsForm::TranslateForm() {
    setWindowTitle(QTr("Settings"));
    BtnConfig->setText(QTr("Basic Options"));
    BtnWebSearch->setText(QTr("Search Options"));
    BtnGUI->setText(QTr("Customize GUI"));
    // Tab indices follow the order of addTab in the constructor.
    ConfigTabs->setTabText(0, QTr("Options"));
    ConfigTabs->setTabText(1, QTr("Grid"));
    WebSearchTabs->setTabText(0, QTr("Search Options"));
    WebSearchTabs->setTabText(1, QTr("Web Search"));
    LanguageGroup->setTitle(QTr("Language"));
    LanguageLabel->setText(QTr("UI Language"));
    CodePageLabel->setText(QTr("Encoding for non-unicode tablatures"));
    ZipGroup->setTitle(QTr("Zip archivation"));
    ZipExistsLabel->setText(QTr("When Zip file already exists:"));
    rbAddToZip->setText(QTr("Add files to existing archive"));
    rbNewZip->setText(QTr("Create new archive"));
    cbAlwaysShow->setText(QTr("Always ask"));
    cbPreserveDirs->setText(QTr("Preserve directory structure"));
    AppearanceGroup->setTitle(QTr("Appearance"));
    TextColorLabel->setText(QTr("Text color"));
    EvenColorLabel->setText(QTr("Even row color"));
    OddColorLabel->setText(QTr("Odd row color"));
    CBGridLines->setText(QTr("Show grid lines"));
    CompareGroup->setTitle(QTr("Show results that:"));
    RBAny->setText(QTr("Contains search keyword"));
    RBFirst->setText(QTr("Begins with search keyword"));
    RBExact->setText(QTr("Equals to search keyword"));
    PerformanceGroup->setTitle(QTr("Performance"));
    CBRealTime->setText(QTr("Search while typing"));
    CBUseThreads->setText(QTr("Use multiple threads"));
    FileNamesGroup->setTitle(QTr("Search in file names:"));
    RBDontSearchFiles->setText(QTr("Do not search in file names"));
    RBSearchFiles->setText(QTr("Search in file names"));
    RBSearchFilesAndDirs->setText(QTr("Search in file and directory names"));
    BtnOK->setText(QTr("OK"));
    BtnCancel->setText(QTr("Cancel"));
    // The column, engine and toolbar pages translate themselves when told of a new language.
    if (SkinSection)
        SkinSection->TranslateForm();
}

void TSettingsForm::changeEvent(QEvent* event) {
    // The translated texts are set before the base handler sees the event.
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TSettingsForm::keyPressEvent(QKeyEvent* event) {
    // The box has taken the edit already (a spin box its value); the window stays open.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Without this, QDialog's handler would press the default OK button and close the window with
    // the edit.
    if (enter && TakesText(focusWidget(), this)) {
        event->accept();
        return;
    }
    // Other keys, Escape among them, go to QDialog, which rejects on Escape and so ends in done
    // and FormClose.
    QDialog::keyPressEvent(event);
}

void TSettingsForm::Open(bool onGridTab) {
    // Controls are loaded only when the window is hidden, so calling Open again does not throw
    // away edits not yet confirmed.
    if (!isVisible())
        FormShow();
    if (onGridTab) {
        ShowPage(ConfigPage);
        // Tab 1 of the options page is Grid.
        ConfigTabs->setCurrentIndex(1);
    }
    // Brings a window that is already open to the front.
    raise();
    activateWindow();
}

void TSettingsForm::SetControlsEnabled(bool enabled) {
    for (QWidget* control : Host.Controls)
        control->setEnabled(enabled);
}

void TSettingsForm::FormShow() {
    AppSettings& s = Host.Settings;
    // The host's lists and search fields stay disabled until FormClose turns them back on.
    SetControlsEnabled(false);
    // A stored value with no matching button id leaves both groups without a check.
    CheckChoice(CompareButtons, ChoiceNumber(s.Search.SearchCompareMode));
    CheckChoice(FileNameButtons, ChoiceNumber(s.Search.FileNameSearch));
    CBRealTime->setChecked(s.Search.RealTimeSearch);
    CBUseThreads->setChecked(s.Search.UseThreads);
    // Resets PendingAll from the stored setting, dropping a scope chosen earlier and then
    // cancelled.
    ShowSkinScope();
    const TGridLayout& layout = Host.Grid->GridLayout();
    // QColor::fromRgb on a QRgb ignores the alpha byte, so the stored 0xRRGGBB values give opaque
    // colours.
    EGridEvenColor->SetColor(QColor::fromRgb(layout.EvenRowColor));
    EGridOddColor->SetColor(QColor::fromRgb(layout.OddRowColor));
    EGridTextColor->SetColor(QColor::fromRgb(layout.TextColor));
    CBGridLines->setChecked(s.Main.GridLines);
    GUICustomizer->Refresh(s.Main.LargeIcons);
    // Enter outside text boxes then presses OK.
    BtnOK->setDefault(true);
    BtnOK->setFocus();
    Engines->Refresh();
    // The column editor works on the full set of columns, also while the list shows the short view.
    if (!s.Main.FullGridMode)
        Host.Grid->ApplyGridView(true, s.Main.GridLines);
    // Filled after the full view has been applied, so every column is present.
    Columns->Fill();
    FillLanguageSelector();
    FillCodePages();
    // The two radio buttons are set explicitly, so exactly one of them is checked.
    rbNewZip->setChecked(s.Zip.OverwriteZip);
    rbAddToZip->setChecked(!s.Zip.OverwriteZip);
    cbAlwaysShow->setChecked(s.Zip.ShowZipDlg);
    cbPreserveDirs->setChecked(s.Zip.PreserveDirs);
    // ShowPage returns early while the window is hidden, so the main window's state for the
    // opening page is set here.
    if (CurrentPage() != GUIPage)
        Host.MainWindow->setEnabled(false);
    // The English layout at the usual font is 445 x 440; larger fonts and longer texts get more.
    const QFontMetrics metrics = fontMetrics();
    // A fixed size: the user cannot resize, and the layout's minimum wins when it is larger than
    // the scaled default.
    setFixedSize(minimumSizeHint().expandedTo(QSize(FontScaled(metrics, 445), FontScaled(metrics, 440))));
    // Centred on the main window and kept above it.
    create();
    if (QWindow* own = windowHandle(); own && Host.MainWindow->windowHandle())
        own->setTransientParent(Host.MainWindow->windowHandle());
    QRect frame = frameGeometry();
    frame.moveCenter(Host.MainWindow->frameGeometry().center());
    // The move comes before show so the window first appears centred.
    move(frame.topLeft());
    show();
}

void TSettingsForm::FillLanguageSelector() {
    Codes = SelectableLanguages();
    // The blocker keeps clear and refill from sending index-change signals.
    const QSignalBlocker blocker(CBLanguage);
    CBLanguage->clear();
    // Entry 0 is always English; entry i + 1 is Codes[i], the mapping used by
    // LanguageSelectorIndex and LanguageAtSelectorIndex.
    CBLanguage->addItem(QString::fromStdString(LanguageName("en")));
    for (const std::string& code : Codes)
        CBLanguage->addItem(QString::fromStdString(LanguageName(code)));
    CBLanguage->setCurrentIndex(LanguageSelectorIndex(Codes, CurrentLanguage()));
}

// A selection left as it was keeps the language in use, also one without a catalogue of its own.
void TSettingsForm::ApplySelectedLanguage() {
    // currentIndex is -1 when the selector is empty, and nothing changes then.
    const int selected = CBLanguage->currentIndex();
    if (selected < 0 || selected == LanguageSelectorIndex(Codes, CurrentLanguage()) || !Host.LanguageChosen)
        return;
    // The selected code is passed to the host only when it differs from the language in use.
    Host.LanguageChosen(LanguageAtSelectorIndex(Codes, selected));
}

void TSettingsForm::FillCodePages() {
    // Entry 0 is "System Default", then the legacy pages in table order, so the stored CodePage is
    // a combo index.
    CBCodePage->clear();
    CBCodePage->addItem(QTr("System Default"));
    for (const TLegacyCodePage& page : LegacyCodePages())
        CBCodePage->addItem(QStringLiteral("%1 (%2)").arg(QTr(page.Script), QLatin1String(page.Name)));
    const int at = Host.Settings.Lang.CodePage;
    // An out-of-range stored value selects nothing; with two legacy pages the count is 3, so 3
    // gives -1, and OK then keeps the old value.
    CBCodePage->setCurrentIndex(at >= 0 && at < CBCodePage->count() ? at : -1);
}

void TSettingsForm::ShowPage(TPage page) {
    // Read before the switch, so the old page can be compared with the new one.
    const bool wasGUI = CurrentPage() == GUIPage;
    SettingsPages->setCurrentIndex(page);
    BtnConfig->setChecked(page == ConfigPage);
    BtnWebSearch->setChecked(page == WebSearchPage);
    BtnGUI->setChecked(page == GUIPage);
    // While hidden, FormShow sets the main window's state. Between pages that are both not the GUI
    // page, such as Options to Search, the main window stays as it was.
    if (!isVisible() || wasGUI == (page == GUIPage))
        return;
    // The toolbars stay usable while they are being customised.
    if (page == GUIPage) {
        // The toolbar page reloads from the stored icon size and skin scope each time it is
        // entered.
        GUICustomizer->Refresh(Host.Settings.Main.LargeIcons);
        ShowSkinScope();
    }
    // The main window is enabled only while the toolbar page is shown.
    Host.MainWindow->setEnabled(page == GUIPage);
}

void TSettingsForm::ShowSkinScope() {
    // The stored setting replaces any choice not yet confirmed.
    PendingAll = Host.Settings.Main.SkinAll;
    if (SkinSection)
        SkinSection->Refresh(PendingAll);
}

TSettingsForm::TPage TSettingsForm::CurrentPage() const {
    // The cast holds because the stack's page order matches TPage.
    return static_cast<TPage>(SettingsPages->currentIndex());
}

void TSettingsForm::BtnOKClick() {
    AppSettings& s = Host.Settings;
    // checkedId is -1 when no button is checked, and the stored mode stays as it was.
    if (const int id = CompareButtons->checkedId(); id >= 0)
        s.Search.SearchCompareMode = static_cast<TSearchCompareMode>(id);
    if (const int id = FileNameButtons->checkedId(); id >= 0)
        s.Search.FileNameSearch = static_cast<TFileNameSearch>(id);
    s.Search.RealTimeSearch = CBRealTime->isChecked();
    // The layout is copied, changed and set back whole, so its other fields keep their values.
    TGridLayout layout = Host.Grid->GridLayout();
    // The mask drops the alpha byte of the QRgb: opaque red 0xFFFF0000 becomes 0xFF0000.
    layout.EvenRowColor = EGridEvenColor->Color().rgb() & 0xFFFFFF;
    layout.OddRowColor = EGridOddColor->Color().rgb() & 0xFFFFFF;
    layout.TextColor = EGridTextColor->Color().rgb() & 0xFFFFFF;
    Host.Grid->SetGridLayout(layout);
    s.Main.GridLines = CBGridLines->isChecked();
    s.Zip.OverwriteZip = rbNewZip->isChecked();
    s.Zip.ShowZipDlg = cbAlwaysShow->isChecked();
    s.Zip.PreserveDirs = cbPreserveDirs->isChecked();
    Host.Grid->SaveVisibilityTable();
    // No selection, -1, leaves the stored code page alone.
    if (CBCodePage->currentIndex() >= 0)
        s.Lang.CodePage = CBCodePage->currentIndex();
    s.Search.UseThreads = CBUseThreads->isChecked();
    // The scope is stored first, then applied from the stored value.
    s.Main.SkinAll = PendingAll;
    if (Host.Skins)
        Host.Skins->ApplySkinScope(s.Main.SkinAll ? SkinSkinned : SkinSystem);
    if (Host.Applied)
        Host.Applied();
    // The language switch comes last, after the other settings have been stored and followed.
    ApplySelectedLanguage();
    // accept leads to done and so to FormClose.
    accept();
}

void TSettingsForm::BtnCancelClick() {
    // Settings are left untouched; done still runs FormClose.
    reject();
}

void TSettingsForm::done(int result) {
    // accept, reject and Escape all end here, so FormClose runs once for each close.
    QDialog::done(result);
    FormClose();
}

void TSettingsForm::FormClose() {
    // Undoes the disabling from FormShow whichever page was shown.
    Host.MainWindow->setEnabled(true);
    const AppSettings& s = Host.Settings;
    // Restores the list view from the settings, which may have been changed by OK, undoing the
    // full view FormShow forced.
    Host.Grid->ApplyGridView(s.Main.FullGridMode, s.Main.GridLines);
    SetControlsEnabled(true);
    if (Host.Closed)
        Host.Closed();
}
