#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QGroupBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QToolBar;
class QVBoxLayout;
class TToolbarLayer;

// The "Customize GUI" page of the settings window: the items of each toolbar (add, remove, reorder,
// separators, by buttons or by dragging), the shortcut of any command, and the icon size. Every
// change acts on the main window at once. Its texts come from the domain "SpTBX".
class TToolbarCustomizer : public QWidget {
    Q_OBJECT
public:
    TToolbarCustomizer(TToolbarLayer& layer, QWidget* parent = nullptr);

    void TranslateForm();
    // Shows the bars' present items and the icon size.
    void Refresh(bool largeIcons);
    // Further sections of the page (the skins) go below the icon size.
    QVBoxLayout* ExtraSections() const { return Extra; }

    // For tests and the buttons.
    void SelectBar(int index);
    void AddSelected();
    void RemoveSelected();
    void MoveSelected(int by);
    // Assigns sequence to the chosen command unless another command has it; false then, with the
    // warning shown.
    bool AssignShortcut(const QKeySequence& sequence);
    QString ShortcutWarning() const;

signals:
    // The user chose the large (true) or the small image set.
    void IconSizeChanged(bool large);

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolBar* CurrentBar() const;
    void ShowShortcutWarning();
    void FillCommands();
    // Wide enough for the longest caption of any bar, in the current language.
    void FitListsToCaptions();
    void FillBarItems();
    QListWidgetItem* NewLine(const QString& name, QListWidget* list) const;
    // The bar takes the order of the lines of its list (after a drag).
    void BarListChanged();
    void ShowShortcutOf(QListWidgetItem* line);
    QAction* ChosenCommand() const;

    TToolbarLayer& Layer;
    bool Filling = false;
    bool SyncQueued = false;
    QLabel* BarLabel;
    QComboBox* BarBox;
    QLabel* CommandsLabel;
    QListWidget* CommandsList;
    QLabel* ItemsLabel;
    QListWidget* BarItemsList;
    QPushButton* BtnAdd;
    QPushButton* BtnRemove;
    QPushButton* BtnUp;
    QPushButton* BtnDown;
    QPushButton* BtnReset;
    QGroupBox* ShortcutGroup;
    QLabel* ShortcutCommand;
    QKeySequenceEdit* ShortcutEdit;
    QPushButton* BtnClearShortcut;
    QLabel* ShortcutWarningLabel;
    QGroupBox* IconGroup;
    QRadioButton* RBLargeImages;
    QRadioButton* RBSmallImages;
    QVBoxLayout* Extra;
    QAction* ShortcutTarget = nullptr;
    // What the shortcut warning tells: the sequence and the command that has it; no command when
    // there is no warning.
    QKeySequence WarningSequence;
    QPointer<QAction> WarningOwner;
};
