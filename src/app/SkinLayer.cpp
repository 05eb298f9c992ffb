/*
 * Applies the active skin's style sheet to the main window and to chosen other windows, and keeps
 * the list of registered skins. SetActiveSkin reads a sheet through LoadSheet, stores it in
 * ActiveSheet and calls ApplyAll, and ApplySkinScope changes ScopeType and calls ApplyAll as well.
 * ApplyAll and the application-wide event filter both end in ApplyTo, so windows made later get
 * the same treatment when Qt polishes them. The main window takes only the rules anchored to its
 * object name, while its direct parts take the whole sheet.
 */
#include "app/SkinLayer.h"

#include "app/FormText.h"
#include "app/QtText.h"
#include "base/FillText.h"
#include "base/Translate.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

namespace {

// A flat look in black on white, without gradients, built in so that it is always there.
constexpr const char* PlainSheet = R"(
QWidget { color: #000000; background-color: #ffffff; selection-color: #ffffff; selection-background-color: #000080; }
QWidget:disabled { color: #6d6d6d; }
QMainWindow::separator { background-color: #c0c0c0; width: 3px; height: 3px; }
QTableView, QTreeView, QListView { color: #000000; background-color: #ffffff; alternate-background-color: #ffffff;
    selection-color: #ffffff; selection-background-color: #000080; gridline-color: #c0c0c0; border: 1px solid #808080; }
QHeaderView::section { color: #000000; background-color: #ffffff; border: none; border-right: 1px solid #c0c0c0;
    border-bottom: 1px solid #808080; padding: 2px 4px; }
QLineEdit, QComboBox, QSpinBox, QPlainTextEdit, QTextEdit, QKeySequenceEdit { border: 1px solid #808080; padding: 2px; }
QPushButton { border: 1px solid #808080; padding: 4px 12px; }
QPushButton:pressed, QPushButton:checked { background-color: #e0e0e0; }
QPushButton:default { border: 2px solid #000000; }
QToolButton { border: 1px solid transparent; padding: 2px; }
QToolButton:hover { border-color: #808080; }
QToolButton:pressed, QToolButton:checked { background-color: #e0e0e0; border-color: #808080; }
QMenu { border: 1px solid #808080; }
QMenu::item:selected, QMenuBar::item:selected { background-color: #000080; color: #ffffff; }
QTabWidget::pane { border: 1px solid #808080; }
QTabBar::tab { border: 1px solid #808080; border-bottom: none; padding: 4px 10px; }
QTabBar::tab:selected { background-color: #e8e8e8; }
QGroupBox { border: 1px solid #808080; margin-top: 1.2em; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QProgressBar { border: 1px solid #808080; text-align: center; }
QProgressBar::chunk { background-color: #000080; }
QCheckBox::indicator, QGroupBox::indicator, QAbstractItemView::indicator { width: 11px; height: 11px; border: 1px solid #808080; background-color: #ffffff; }
QCheckBox::indicator:checked, QGroupBox::indicator:checked, QAbstractItemView::indicator:checked {
    width: 7px; height: 7px; padding: 2px;
    background-clip: content; background-color: #000080; }
QCheckBox::indicator:disabled, QGroupBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: #c0c0c0; }
QRadioButton::indicator { width: 11px; height: 11px; border: 1px solid #808080; border-radius: 6px; background-color: #ffffff; }
QRadioButton::indicator:checked { background-color: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
    stop: 0 #000080, stop: 0.45 #000080, stop: 0.55 #ffffff, stop: 1 #ffffff); }
QSpinBox::up-button, QSpinBox::down-button { width: 16px; background-color: #ffffff; border-left: 1px solid #808080; }
QSpinBox::up-arrow, QSpinBox::down-arrow { width: 0px; height: 0px; border-left: 4px solid #ffffff;
    border-right: 4px solid #ffffff; }
QSpinBox::up-arrow { border-bottom: 5px solid #000000; }
QSpinBox::down-arrow { border-top: 5px solid #000000; }
QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off { border-bottom-color: #c0c0c0; }
QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off { border-top-color: #c0c0c0; }
QLabel[link="true"] { color: #0000ee; }
)";

// The selector that WindowOwnRules is given to pick the main window's own rules out of the sheet.
constexpr const char* MainWindowAnchor = "QMainWindow#MainForm";

// The sheet is set only when it differs, because setting a style sheet makes Qt restyle the widget
// and its children again.
void SetSheet(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// The colour sheet names for link labels; invalid when it names none.
QColor LinkColour(const QString& sheet) {
    // Reads the color property of the link-label rule. When SheetValue finds no value, the result
    // is an invalid QColor, which is passed to SetLinkColour as it is.
    const std::optional<std::string> value =
        SheetValue(sheet.toStdString(), "QLabel[link=\"true\"]", "color");
    return value ? QColor(QString::fromStdString(*value)) : QColor();
}

// A window of the scope takes sheet, and its links their colour. The error report keeps its OK
// button in the platform's look: the window takes only its own rules, its report panel the sheet.
void ApplyScoped(QWidget* window, const QString& sheet) {
    // Only an ExceptionDlg that has a child named ReportPanel is split this way. Any other window,
    // including an ExceptionDlg without that panel, takes the whole sheet.
    QWidget* panel =
        window->objectName() == "ExceptionDlg" ? window->findChild<QWidget*>("ReportPanel") : nullptr;
    if (panel) {
        SetSheet(window, QString::fromStdString(WindowOwnRules(sheet.toStdString(), "QDialog#ExceptionDlg")));
        SetSheet(panel, sheet);
    } else {
        SetSheet(window, sheet);
    }
    // Link labels are marked by a boolean link property. Each one under the window gets whatever
    // LinkColour reads from the same sheet the window was given.
    const QColor link = LinkColour(sheet);
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->property("link").toBool())
            SetLinkColour(*label, link);
}

// The progress windows whose Cancel button alone takes the scope.
bool IsProgressWindow(const QWidget* window) {
    return window->objectName() == "ZipDlg" || window->objectName() == "ExportDlg";
}

} // namespace

// Built once, at the first call. ApplyTo matches a window's objectName against this list, so a
// window belongs to the scope only through its object name.
const QStringList& TSkinLayer::ScopeWindows() {
    static const QStringList names{"NewDBForm",    "UpdateForm", "ScanForm",      "SQLForm",
                                   "SettingsForm", "AboutBox",   "CannotOpenDlg", "ZipExistsDlg",
                                   "PageSetupDlg", "InfoForm",   "ExceptionDlg",  "ErrorForm"};
    return names;
}

// The filter is installed on the application, so it sees the Polish event of every widget in the
// program, not only those of the main window.
TSkinLayer::TSkinLayer(QWidget* mainWindow) : QObject(mainWindow), MainWindow(mainWindow) {
    qApp->installEventFilter(this);
}

TSkinLayer::~TSkinLayer() {
    qApp->removeEventFilter(this);
}

int TSkinLayer::LoadSkinFiles(const std::string& folder) {
    // This is the count that TSkinList registered. With zero, SkinsChanged is not emitted and the
    // active sheet is not reloaded.
    const int registered = Skins.LoadSkinFiles(folder);
    if (registered == 0)
        return 0;
    emit SkinsChanged();
    // A file that replaced the active skin's brings its own sheet.
    if (Skins.Find(Active.toStdString()))
        SetActiveSkin(Active);
    return registered;
}

QStringList TSkinLayer::Names() const {
    // The two built-in names always come first. A registered skin whose name equals one of them,
    // or an earlier skin's name, is left out, so each name appears once.
    QStringList names{PlainSkin, SystemSkin};
    for (const TSkin& skin : Skins.Skins()) {
        const QString name = QString::fromStdString(skin.Name);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QString TSkinLayer::Caption(const QString& name) {
    if (name == PlainSkin)
        return QTr("Plain");
    if (name == SystemSkin)
        return QTr("System style");
    return name;
}

void TSkinLayer::SetActiveSkin(const QString& name) {
    // An unknown name, or a file that fails to read, gives nullopt, so Active becomes System and
    // ActiveSheet becomes empty. Plain gives the built-in sheet without touching the skin list.
    // ApplyAll runs before ActiveSkinChanged, so listeners see the new sheet already applied.
    const std::optional<QString> sheet = LoadSheet(name);
    Active = sheet ? name : QString(SystemSkin);
    ActiveSheet = sheet.value_or(QString());
    ApplyAll();
    emit ActiveSkinChanged();
}

std::optional<QString> TSkinLayer::LoadSheet(const QString& name) {
    if (name == PlainSkin)
        return QString::fromLatin1(PlainSheet);
    const TSkin* skin = Skins.Find(name.toStdString());
    if (!skin)
        return std::nullopt;
    // A read error drops the skin from the list for the rest of the run. The message is filled
    // from skin->Path before Remove is called.
    const TSkinSheet read = ReadSkinSheet(skin->Path);
    if (read.Error.empty())
        return QString::fromStdString(read.Sheet);
    const QString message =
        QStr(FillText(Tr("The skin file \"%s\" cannot be used: %s."), {skin->Path, read.Error}));
    Skins.Remove(skin->Name);
    // Told after the caller's own signal is done: the sender may be one of the skin list's entries.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            // Both signals are queued, so the skin list is refilled and the error is shown only
            // after the current call chain, SetActiveSkin included, has returned.
            emit SkinsChanged();
            emit SkinFailed(message);
        },
        Qt::QueuedConnection);
    return std::nullopt;
}

QColor TSkinLayer::HeadingTextColor() const {
    const std::optional<std::string> colour =
        SheetValue(Sheet().toStdString(), "QHeaderView::section", "color");
    return colour ? QColor(QString::fromStdString(*colour)) : QColor();
}

void TSkinLayer::ApplySkinScope(int type) {
    // Any value other than SkinSkinned, SkinPlain included, is stored as SkinSystem, so ApplyTo
    // only ever tests for SkinSkinned.
    ScopeType = type == SkinSkinned ? SkinSkinned : SkinSystem;
    ApplyAll();
}

bool TSkinLayer::CarriesSkin(const QWidget* widget) const {
    // A widget counts only if it or one of its ancestors holds exactly the active sheet text. With
    // the System skin the sheet is empty and nothing counts.
    const QString sheet = Sheet();
    if (sheet.isEmpty())
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->styleSheet() == sheet)
            return true;
    return false;
}

bool TSkinLayer::IsMainWindowPart(const QWidget* widget) const {
    // A part must be a direct child of the main window; deeper widgets get the sheet by inheriting
    // it from the part above them.
    if (!MainWindow || widget->parentWidget() != MainWindow)
        return false;
    // Bars, panels and menus belong to the window also while they float; dialogs do not.
    return !widget->isWindow() || qobject_cast<const QMenu*>(widget) ||
           qobject_cast<const QDockWidget*>(widget) || qobject_cast<const QToolBar*>(widget);
}

void TSkinLayer::ApplyMainWindow() {
    // MainWindow is a QPointer, so once the window is gone it is null and nothing is applied.
    if (!MainWindow)
        return;
    const QString sheet = Sheet();
    SetSheet(MainWindow, QString::fromStdString(WindowOwnRules(sheet.toStdString(), MainWindowAnchor)));
    // Only direct children are visited. A child that is a window of its own, such as a dialog,
    // fails IsMainWindowPart and is handled by ApplyTo as a top-level widget.
    for (QObject* child : MainWindow->children())
        if (auto* part = qobject_cast<QWidget*>(child); part && IsMainWindowPart(part))
            SetSheet(part, sheet);
}

void TSkinLayer::ApplyTo(QWidget* widget) {
    if (IsMainWindowPart(widget)) {
        SetSheet(widget, Sheet());
        return;
    }
    // Every widget Qt polishes comes here: the sheet is only made for the few that take it.
    const bool progressCancel = widget->objectName() == "BtnCancel" && IsProgressWindow(widget->window());
    // A plain child widget of a scope dialog returns here. So does the main window itself, which
    // ApplyMainWindow handles. A BtnCancel inside ZipDlg or ExportDlg does not return here.
    if (!progressCancel && (!widget->isWindow() || widget == MainWindow))
        return;
    // With scope type 1 the sheet is empty, so setting it clears the skin from windows that took
    // it under type 2.
    const QString scoped = ScopeType == SkinSkinned ? Sheet() : QString();
    if (progressCancel)
        SetSheet(widget, scoped);
    else if (ScopeWindows().contains(widget->objectName()))
        ApplyScoped(widget, scoped);
    else if (IsProgressWindow(widget))
        if (auto* cancel = widget->findChild<QWidget*>("BtnCancel"))
            SetSheet(cancel, scoped);
}

void TSkinLayer::ApplyAll() {
    ApplyMainWindow();
    // Only top-level widgets are walked. Cancel buttons are reached through their progress
    // windows, and the main window's parts through ApplyMainWindow.
    for (QWidget* window : QApplication::topLevelWidgets())
        ApplyTo(window);
}

bool TSkinLayer::eventFilter(QObject* watched, QEvent* event) {
    // Returns false, so the widget's own polish still happens and the filter only adds the sheet.
    if (event->type() == QEvent::Polish && watched->isWidgetType())
        ApplyTo(static_cast<QWidget*>(watched));
    return false;
}
