#include "app/MainForm.h"

#include "app/InterfaceLanguage.h"
#include "app/QtText.h"
#include "base/Translate.h"
#include "settings/Languages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QMenu>
#include <QPointer>

#include <algorithm>

// The languages: their flags, the Language submenu of View and the switch that translates every
// window of the program again.

namespace {

// Object names of the program's windows, in the order in which they are translated again. The main
// window comes first; a window that does not exist is built in the new language when it is opened.
constexpr const char* RetranslationOrder[] = {
    "NewDBForm",     "UpdateForm",  "ScanForm",     "SQLForm",      "SettingsForm", "AboutBox",
    "CannotOpenDlg", "ZipDlg",      "ZipExistsDlg", "PreviewForm",  "PageSetupDlg", "InfoForm",
    "ExportDlg",     "ScanDoneWnd", "ErrorForm",    "ExceptionDlg",
};

// Holds the language change back from every window but the one whose turn it is, so that a window
// whose parent is translated first (Qt passes the change on to all children) still waits for its
// own turn and is translated once.
class TLanguageChangeGate : public QObject {
public:
    QObject* Turn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::LanguageChange && watched != Turn;
    }
};

bool IsWithin(const QObject* object, const std::vector<QPointer<QWidget>>& windows) {
    for (; object; object = object->parent())
        if (std::find(windows.begin(), windows.end(), object) != windows.end())
            return true;
    return false;
}

// The main window, the program's windows in their order, then any other window not inside one of
// them (a message box, a file dialog).
std::vector<QPointer<QWidget>> ProgramWindows(QWidget* main) {
    std::vector<QPointer<QWidget>> windows{main};
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    const auto add = [&windows](QWidget* window) {
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.emplace_back(window);
    };
    // Dialogs with a parent are top-level widgets too.
    for (const char* name : RetranslationOrder)
        for (QWidget* window : topLevel)
            if (window->objectName() == QLatin1String(name))
                add(window);
    for (QWidget* window : topLevel)
        if (!IsWithin(window, windows))
            add(window);
    return windows;
}

} // namespace

namespace {

// With a flag in place of the radio mark the style shows no check at all, so the entry of the
// language in use is set in bold.
void MarkChecked(const QActionGroup& group) {
    for (QAction* item : group.actions()) {
        QFont font = item->font();
        font.setBold(item->isChecked());
        item->setFont(font);
    }
}

} // namespace

void TMainForm::CreateLanguageMenu() {
    LangSubMenu = NewMenu(ViewMenu, "LangSubMenu");
    ViewMenu->insertMenu(ViewSettingsSeparator, LangSubMenu);
}

void TMainForm::LoadLanguageFlags() {
    FlagImages.clear();
    FlagCodes.clear();
    const QDir locale(QString::fromStdString(LocaleFolder()));
    for (const QFileInfo& file : locale.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QIcon flag(file.filePath());
        if (flag.isNull())
            continue;
        FlagImages.push_back(flag);
        FlagCodes.push_back(file.fileName().left(2).toLower().toStdString());
    }
}

QIcon TMainForm::LanguageFlag(const std::string& code) const {
    std::string language = code.substr(0, 2);
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto at = std::find(FlagCodes.begin(), FlagCodes.end(), language);
    return at == FlagCodes.end() ? QIcon() : FlagImages[static_cast<size_t>(at - FlagCodes.begin())];
}

void TMainForm::BuildLanguageMenu() {
    LangCodes = SelectableLanguages();
    const int current = LanguageSelectorIndex(LangCodes, CurrentLanguage());
    LangSubMenu->clear();
    delete LangGroup;
    LangGroup = new QActionGroup(LangSubMenu);
    LangGroup->setExclusive(true);
    // Tag -1 is English; any other the position of a code.
    for (int tag = -1; tag < static_cast<int>(LangCodes.size()); ++tag) {
        const std::string code = LanguageAtSelectorIndex(LangCodes, tag + 1);
        QAction* item =
            LangSubMenu->addAction(LanguageFlag(code), QString::fromStdString(LanguageName(code)));
        item->setObjectName(QStringLiteral("Lang_%1").arg(QString::fromStdString(code)));
        item->setCheckable(true);
        item->setChecked(tag + 1 == current);
        item->setActionGroup(LangGroup);
        connect(item, &QAction::triggered, this, [this, tag] { LangMenuClick(tag); });
    }
    ShowLanguageChoice();
}

void TMainForm::ShowLanguageChoice() {
    MarkChecked(*LangGroup);
    LangSubMenu->setIcon(LanguageFlag(CurrentLanguage()));
}

void TMainForm::LangMenuClick(int tag) {
    SwitchLanguage(LanguageAtSelectorIndex(LangCodes, tag + 1));
    ShowLanguageChoice();
}

void TMainForm::SwitchLanguage(const std::string& code) {
    UseInterfaceLanguage(code);
    RetranslateAll();
}

void TMainForm::RetranslateAll() {
    const std::vector<QPointer<QWidget>> windows = ProgramWindows(this);
    TLanguageChangeGate gate;
    for (QWidget* window : windows)
        if (window != this)
            window->installEventFilter(&gate);
    for (const QPointer<QWidget>& window : windows) {
        if (!window)
            continue;
        gate.Turn = window;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
    for (const QPointer<QWidget>& window : windows)
        if (window && window != this)
            window->removeEventFilter(&gate);
}
