#pragma once

#include "settings/Settings.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TColorPicker;
class TColumnEditor;
class TEngineEditor;
class TSkinLayer;
class TSkinSection;
class TSongsGridView;
class TToolbarCustomizer;
class TToolbarLayer;

// What the settings window works on: the main window's settings and the parts of it that the
// window changes or disables.
struct TSettingsHost {
    AppSettings& Settings;
    WSEngineList& Engines;
    TSongsGridView* Grid = nullptr;
    TToolbarLayer* Toolbars = nullptr;
    // The skins of the toolbar page; OK applies the chosen scope through it.
    TSkinLayer* Skins = nullptr;
    QWidget* MainWindow = nullptr;
    // The lists, the search box, the search field and the side lists' scroll bars: disabled while
    // the window is open.
    std::vector<QWidget*> Controls;
    // After OK has put its values into Settings: the window follows them (engine menu, check marks).
    std::function<void()> Applied;
    // After the window was closed and the list's view applied again.
    std::function<void()> Closed;
    // The user chose the large (true) or the small image set on the toolbar page.
    std::function<void(bool)> IconSizeChanged;
    // OK with another language selected: switch to the code and translate every window again.
    std::function<void(const std::string&)> LanguageChosen;
};

// The settings window ("Settings"): search, list, archive, language and code-page options, the
// web-search engines and the toolbars. Shown without blocking; the main window is disabled while
// it is open except while the toolbar page is shown. OK puts the options into the settings in
// memory; the engine editor, the column order and widths and the toolbar changes act at once and
// stay after Cancel. Column visibility set here is undone by Cancel for the first eight positions.
class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    enum TPage { ConfigPage = 0, WebSearchPage = 1, GUIPage = 2 };

    explicit TSettingsForm(TSettingsHost host);
    ~TSettingsForm() override;

    // Shows the window (FormShow); onGridTab: on the "Basic Options" page's "Grid" tab.
    void Open(bool onGridTab = false);
    void ShowPage(TPage page);
    TPage CurrentPage() const;

    void BtnOKClick();
    void BtnCancelClick();

    TEngineEditor* EngineEditor() const { return Engines; }
    TColumnEditor* ColumnEditor() const { return Columns; }
    TToolbarCustomizer* Customizer() const { return GUICustomizer; }
    TSkinSection* Skins() const { return SkinSection; }
    // The skin scope that OK applies: SkinAll when the window or the scope selector is shown,
    // then the user's choice in the selector.
    bool PendingSkinAll() const { return PendingAll; }
    // The language codes behind the entries of the language selector after its first, "English".
    const std::vector<std::string>& LanguageCodes() const { return Codes; }

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;
    // Enter in a text box ends that edit; it no longer reaches the default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* CreateBasicTab();
    QWidget* CreateGridTab();
    QWidget* CreateSearchTab();
    QWidget* CreatePageButtons();
    void TranslateForm();
    void FormShow();
    void FormClose();
    void FillLanguageSelector();
    void ApplySelectedLanguage();
    void FillCodePages();
    void SetControlsEnabled(bool enabled);
    void ShowSkinScope();

    TSettingsHost Host;
    std::vector<std::string> Codes;

    QToolButton* BtnConfig;
    QToolButton* BtnWebSearch;
    QToolButton* BtnGUI;
    QStackedWidget* SettingsPages;
    QTabWidget* ConfigTabs;
    QTabWidget* WebSearchTabs;
    // Options.
    QGroupBox* LanguageGroup;
    QLabel* LanguageLabel;
    QComboBox* CBLanguage;
    QLabel* CodePageLabel;
    QComboBox* CBCodePage;
    QGroupBox* ZipGroup;
    QLabel* ZipExistsLabel;
    QRadioButton* rbAddToZip;
    QRadioButton* rbNewZip;
    QCheckBox* cbAlwaysShow;
    QCheckBox* cbPreserveDirs;
    // Grid.
    TColumnEditor* Columns;
    QGroupBox* AppearanceGroup;
    QLabel* TextColorLabel;
    QLabel* EvenColorLabel;
    QLabel* OddColorLabel;
    TColorPicker* EGridTextColor;
    TColorPicker* EGridEvenColor;
    TColorPicker* EGridOddColor;
    QCheckBox* CBGridLines;
    // Search options.
    QGroupBox* CompareGroup;
    QButtonGroup* CompareButtons;
    QRadioButton* RBAny;
    QRadioButton* RBFirst;
    QRadioButton* RBExact;
    QGroupBox* PerformanceGroup;
    QCheckBox* CBRealTime;
    QCheckBox* CBUseThreads;
    QGroupBox* FileNamesGroup;
    QButtonGroup* FileNameButtons;
    QRadioButton* RBDontSearchFiles;
    QRadioButton* RBSearchFiles;
    QRadioButton* RBSearchFilesAndDirs;
    // Web search and toolbars.
    TEngineEditor* Engines;
    TToolbarCustomizer* GUICustomizer;
    TSkinSection* SkinSection = nullptr;
    bool PendingAll = false;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};
