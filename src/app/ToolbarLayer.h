#pragma once

#include "settings/IniFile.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QToolBar;
class QWidget;

// The customisable toolbars of the main window: which items each bar shows in which order, and the
// shortcuts of the commands. An item is a named action: a command, a split button, or a widget
// wrapped in an action of its own (the search box), which only one bar shows at a time. A bar's
// items are names; "-" is a separator. Changes act at once; Save and Restore carry the changes
// from the defaults through the section "Items" of the settings file.
class TToolbarLayer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Separator = "-";

    explicit TToolbarLayer(QObject* parent = nullptr);

    // Offers an item to the bars; widget items belong to home only.
    void AddItem(QAction* item, QToolBar* home = nullptr);
    // Takes a bar with its present items as its defaults.
    void AddBar(QToolBar* bar);
    // Called after a bar was refilled, for what its buttons need beyond the action.
    void SetDressing(std::function<void(QToolBar*)> dress) { Dress = std::move(dress); }

    const std::vector<QToolBar*>& Bars() const { return BarsOnly; }
    // Items a bar may show: every command, and the widget items whose home it is.
    std::vector<QAction*> Offered(const QToolBar* bar) const;
    QAction* Item(const QString& name) const;
    QStringList Items(const QToolBar* bar) const;
    // Refills the bar; unknown names are skipped, a widget item is taken off any other bar.
    void SetItems(QToolBar* bar, const QStringList& items);

    // Shortcuts. The command that has the sequence already, other than except; null when none.
    QAction* ShortcutOwner(const QKeySequence& sequence, const QAction* except = nullptr) const;

    // Every bar and shortcut back to the defaults.
    void ResetToDefaults();

    // The differences from the defaults, as keys of "Items": "Bar.<bar>" with the item names joined
    // by ",", "Shortcut.<command>" with the shortcut in portable text ("" for none).
    std::vector<IniPair> Save() const;
    // Applies what Save wrote; unknown bars, commands and names are skipped.
    void Restore(const std::vector<IniPair>& pairs);

signals:
    void Changed();

private:
    struct TBar {
        QToolBar* Bar;
        QStringList Defaults;
    };
    struct TItem {
        QAction* Action;
        QToolBar* Home;
        QKeySequence Shortcut;
    };
    const TBar* FindBar(const QString& name) const;
    const TItem* FindItem(const QAction* action) const;

    std::vector<TBar> BarList;
    std::vector<QToolBar*> BarsOnly;
    std::vector<TItem> ItemList;
    std::function<void(QToolBar*)> Dress;
};
