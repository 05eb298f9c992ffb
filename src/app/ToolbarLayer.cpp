/*
 * Keeps the registry of toolbar items and bars behind the customising page. Each item records its
 * action, its home bar (null when any bar may show it) and its starting shortcut, and each bar
 * records its starting list of item names. Every bar change goes through SetItems, which rebuilds
 * the bar's actions from names, then calls the dressing hook and emits Changed. Defaults are read
 * when items and bars are added, so an item's AddItem must come before its bar's AddBar for it to
 * count among that bar's defaults.
 */
#include "app/ToolbarLayer.h"

#include <QAction>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>

namespace {

const QString BarKey = QStringLiteral("Bar.");
const QString ShortcutKey = QStringLiteral("Shortcut.");

} // namespace

TToolbarLayer::TToolbarLayer(QObject* parent) : QObject(parent) {}

void TToolbarLayer::AddItem(QAction* item, QToolBar* home) {
    // The shortcut at this moment becomes the item's default for ResetToDefaults and Save.
    ItemList.push_back({item, home, item->shortcut()});
}

void TToolbarLayer::AddBar(QToolBar* bar) {
    // Items(bar) lists only actions already added with AddItem; other actions on the bar are not
    // part of its defaults.
    BarList.push_back({bar, Items(bar)});
    BarsOnly.push_back(bar);
}

std::vector<QAction*> TToolbarLayer::Offered(const QToolBar* bar) const {
    std::vector<QAction*> offered;
    for (const TItem& item : ItemList)
        if (!item.Home || item.Home == bar)
            offered.push_back(item.Action);
    return offered;
}

QAction* TToolbarLayer::Item(const QString& name) const {
    for (const TItem& item : ItemList)
        if (item.Action->objectName() == name)
            return item.Action;
    return nullptr;
}

const TToolbarLayer::TBar* TToolbarLayer::FindBar(const QString& name) const {
    for (const TBar& bar : BarList)
        if (bar.Bar->objectName() == name)
            return &bar;
    return nullptr;
}

const TToolbarLayer::TItem* TToolbarLayer::FindItem(const QAction* action) const {
    for (const TItem& item : ItemList)
        if (item.Action == action)
            return &item;
    return nullptr;
}

QStringList TToolbarLayer::Items(const QToolBar* bar) const {
    QStringList names;
    // Separators become Separator, and actions that were never added are left out, so they never
    // reach Save.
    for (const QAction* action : bar->actions())
        if (action->isSeparator())
            names << Separator;
        else if (FindItem(action))
            names << action->objectName();
    return names;
}

void TToolbarLayer::SetItems(QToolBar* bar, const QStringList& items) {
    std::vector<QAction*> actions;
    for (const QString& name : items) {
        if (name == Separator) {
            actions.push_back(nullptr);
            continue;
        }
        QAction* action = Item(name);
        const TItem* item = action ? FindItem(action) : nullptr;
        // Unknown names are skipped, and so is a widget item whose home is another bar.
        if (!item || (item->Home && item->Home != bar))
            continue;
        // A widget lives in one place: a second copy on the same bar is dropped.
        if (qobject_cast<QWidgetAction*>(action) &&
            std::find(actions.begin(), actions.end(), action) != actions.end())
            continue;
        actions.push_back(action);
    }
    // Every old action is taken off the bar; separators the bar itself created are deleted, while
    // item actions stay alive to be added again.
    for (QAction* old : bar->actions()) {
        bar->removeAction(old);
        if (old->isSeparator() && old->parent() == bar)
            delete old;
    }
    for (QAction* action : actions)
        if (action)
            bar->addAction(action);
        else
            bar->addSeparator();
    if (Dress)
        Dress(bar);
    emit Changed();
}

QAction* TToolbarLayer::ShortcutOwner(const QKeySequence& sequence, const QAction* except) const {
    // An empty sequence never counts as taken.
    if (sequence.isEmpty())
        return nullptr;
    for (const TItem& item : ItemList)
        if (item.Action != except && item.Action->shortcut() == sequence)
            return item.Action;
    return nullptr;
}

void TToolbarLayer::ResetToDefaults() {
    for (const TItem& item : ItemList)
        item.Action->setShortcut(item.Shortcut);
    for (const TBar& bar : BarList)
        SetItems(bar.Bar, bar.Defaults);
}

std::vector<IniPair> TToolbarLayer::Save() const {
    std::vector<IniPair> pairs;
    for (const TBar& bar : BarList) {
        const QStringList items = Items(bar.Bar);
        // Only bars whose list differs from the default are written; a bar back at its defaults
        // writes no key.
        if (items != bar.Defaults)
            pairs.emplace_back((BarKey + bar.Bar->objectName()).toStdString(), items.join(',').toStdString());
    }
    for (const TItem& item : ItemList)
        if (item.Action->shortcut() != item.Shortcut)
            pairs.emplace_back((ShortcutKey + item.Action->objectName()).toStdString(),
                               item.Action->shortcut().toString(QKeySequence::PortableText).toStdString());
    return pairs;
}

void TToolbarLayer::Restore(const std::vector<IniPair>& pairs) {
    for (const auto& [key, value] : pairs) {
        const QString name = QString::fromStdString(key);
        const QString text = QString::fromStdString(value);
        if (name.startsWith(BarKey)) {
            if (const TBar* bar = FindBar(name.mid(BarKey.size())))
                SetItems(bar->Bar, text.isEmpty() ? QStringList() : text.split(','));
        } else if (name.startsWith(ShortcutKey)) {
            if (QAction* command = Item(name.mid(ShortcutKey.size())))
                command->setShortcut(QKeySequence(text, QKeySequence::PortableText));
        }
    }
}
