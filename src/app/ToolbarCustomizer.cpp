/*
 * Builds the page that edits the toolbars held by a TToolbarLayer: a bar chooser, a list of the
 * commands the chosen bar may still take, a list of the bar's present items, buttons between the
 * two lists, a shortcut editor and the image-size choice. Each edit turns the bar's list into
 * names, hands them to Layer.SetItems, and then refills both lists from the layer, so the layer
 * alone decides what a bar shows. The Filling flag is raised while the code itself changes lists
 * or buttons, so the signals this raises do not loop back into refills, syncs or shortcut changes.
 * Drags are caught through the items list's model and synced once the event loop is free again.
 */
#include "app/ToolbarCustomizer.h"

#include "app/ToolbarLayer.h"
#include "base/Translate.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace {

// The page's texts are those of the toolbar layer.
QString SpTr(const char* text) {
    return QString::fromStdString(TrD("SpTBX", text));
}

// An empty image, so that lines without one line up with those beside theirs.
QIcon BlankIcon() {
    // 16 by 16 matches the icon size NewList sets on both lists.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// Each list line keeps its item's name, or Layer's Separator, under this role; the shown text is a
// translated caption, so every lookup into the layer goes through this role.
constexpr int NameRole = Qt::UserRole;

QListWidget* NewList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setIconSize(QSize(16, 16));
    // Move as the default drop action lets the user reorder a list and carry lines between the two
    // lists; changes to the items list are caught through its model in the constructor.
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDropIndicatorShown(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    // Room for a usual caption, in any language, beside its image.
    list->setMinimumWidth(list->fontMetrics().averageCharWidth() * 24);
    return list;
}

} // namespace

TToolbarCustomizer::TToolbarCustomizer(TToolbarLayer& layer, QWidget* parent)
    : QWidget(parent), Layer(layer) {
    setObjectName("ToolbarCustomizer");
    BarLabel = new QLabel(this);
    BarBox = new QComboBox(this);
    BarBox->setObjectName("ToolbarBox");
    BarLabel->setBuddy(BarBox);
    CommandsLabel = new QLabel(this);
    CommandsList = NewList(this, "CommandsList");
    ItemsLabel = new QLabel(this);
    BarItemsList = NewList(this, "ToolbarItemsList");
    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        return b;
    };
    BtnAdd = button("BtnAddItem");
    BtnRemove = button("BtnRemoveItem");
    BtnUp = button("BtnItemUp");
    BtnDown = button("BtnItemDown");
    BtnReset = button("BtnResetToolbars");

    ShortcutGroup = new QGroupBox(this);
    ShortcutCommand = new QLabel(ShortcutGroup);
    ShortcutCommand->setObjectName("ShortcutCommand");
    ShortcutEdit = new QKeySequenceEdit(ShortcutGroup);
    ShortcutEdit->setObjectName("ShortcutEdit");
    BtnClearShortcut = new QPushButton(ShortcutGroup);
    BtnClearShortcut->setObjectName("BtnClearShortcut");
    ShortcutWarningLabel = new QLabel(ShortcutGroup);
    ShortcutWarningLabel->setObjectName("ShortcutWarning");
    ShortcutWarningLabel->setWordWrap(true);
    auto* shortcutLayout = new QGridLayout(ShortcutGroup);
    shortcutLayout->addWidget(ShortcutCommand, 0, 0, 1, 2);
    shortcutLayout->addWidget(ShortcutEdit, 1, 0);
    shortcutLayout->addWidget(BtnClearShortcut, 1, 1);
    shortcutLayout->addWidget(ShortcutWarningLabel, 2, 0, 1, 2);

    IconGroup = new QGroupBox(this);
    RBLargeImages = new QRadioButton(IconGroup);
    RBLargeImages->setObjectName("RBLargeImages");
    RBSmallImages = new QRadioButton(IconGroup);
    RBSmallImages->setObjectName("RBSmallImages");
    auto* iconLayout = new QHBoxLayout(IconGroup);
    iconLayout->addWidget(RBLargeImages);
    iconLayout->addWidget(RBSmallImages);
    iconLayout->addStretch(1);

    auto* barRow = new QHBoxLayout;
    barRow->addWidget(BarLabel);
    barRow->addWidget(BarBox, 1);
    auto* lists = new QGridLayout;
    lists->addLayout(barRow, 0, 0, 1, 3);
    lists->addWidget(CommandsLabel, 1, 0);
    lists->addWidget(ItemsLabel, 1, 2);
    lists->addWidget(CommandsList, 2, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {BtnAdd, BtnRemove, BtnUp, BtnDown})
        middle->addWidget(b);
    middle->addStretch(1);
    lists->addLayout(middle, 2, 1);
    lists->addWidget(BarItemsList, 2, 2);
    lists->addWidget(BtnReset, 3, 0, 1, 3, Qt::AlignRight);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(lists, 1);
    layout->addWidget(ShortcutGroup);
    layout->addWidget(IconGroup);
    Extra = new QVBoxLayout;
    layout->addLayout(Extra);

    // The combo entries get only the bar's objectName as data here, and TranslateForm sets their
    // titles; their order matches Layer.Bars(), which CurrentBar and TranslateForm rely on by
    // index.
    for (QToolBar* bar : Layer.Bars())
        BarBox->addItem(QString(), bar->objectName());
    // Switching bar reloads both lists for the new bar and keeps the present image choice; ignored
    // while Filling.
    connect(BarBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!Filling)
            Refresh(RBLargeImages->isChecked());
    });
    connect(BtnAdd, &QPushButton::clicked, this, &TToolbarCustomizer::AddSelected);
    connect(BtnRemove, &QPushButton::clicked, this, &TToolbarCustomizer::RemoveSelected);
    connect(BtnUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(BtnDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    // Puts every bar and shortcut back, then reloads the page with the image choice it shows now.
    connect(BtnReset, &QPushButton::clicked, this, [this] {
        Layer.ResetToDefaults();
        Refresh(RBLargeImages->isChecked());
    });
    connect(CommandsList, &QListWidget::currentItemChanged, this, &TToolbarCustomizer::ShowShortcutOf);
    connect(BarItemsList, &QListWidget::currentItemChanged, this, &TToolbarCustomizer::ShowShortcutOf);
    // A sequence that another command holds is refused inside AssignShortcut, which also puts the
    // editor back to the command's own shortcut.
    connect(ShortcutEdit, &QKeySequenceEdit::editingFinished, this,
            [this] { AssignShortcut(ShortcutEdit->keySequence()); });
    connect(BtnClearShortcut, &QPushButton::clicked, this, [this] {
        // An empty sequence never has an owner, so clearing always goes through when a command is
        // chosen.
        ShortcutEdit->clear();
        AssignShortcut(QKeySequence());
    });
    // Only the large button is watched: both radio buttons share IconGroup and so exclude each
    // other, and one toggle covers both choices. Refresh sets them under Filling, so no signal
    // goes out then.
    connect(RBLargeImages, &QRadioButton::toggled, this, [this](bool on) {
        if (!Filling)
            emit IconSizeChanged(on);
    });
    // A drop changes a list before the drag has ended; the bar follows once it has.
    const auto queueSync = [this] {
        // SyncQueued lets a drag that inserts one row and removes another queue only one
        // BarListChanged; Filling keeps the lists' own refills from queueing one.
        if (Filling || SyncQueued)
            return;
        SyncQueued = true;
        QTimer::singleShot(0, this, &TToolbarCustomizer::BarListChanged);
    };
    connect(BarItemsList->model(), &QAbstractItemModel::rowsInserted, this, queueSync);
    connect(BarItemsList->model(), &QAbstractItemModel::rowsRemoved, this, queueSync);
    connect(BarItemsList->model(), &QAbstractItemModel::rowsMoved, this, queueSync);
    // Also fills both lists, since Filling is false here.
    TranslateForm();
}

// Sets every caption for the current language, then refills the lists, whose lines hold translated
// captions, unless a fill is already running. It then resizes the lists and retitles the shortcut
// command and warning.
void TToolbarCustomizer::TranslateForm() {
    BarLabel->setText(SpTr("Toolbar:"));
    CommandsLabel->setText(SpTr("Commands:"));
    ItemsLabel->setText(SpTr("Items on the toolbar:"));
    BtnAdd->setText(SpTr("Add"));
    BtnRemove->setText(SpTr("Remove"));
    BtnUp->setText(SpTr("Up"));
    BtnDown->setText(SpTr("Down"));
    BtnReset->setText(SpTr("Reset to defaults"));
    ShortcutGroup->setTitle(SpTr("Shortcut"));
    BtnClearShortcut->setText(SpTr("Clear"));
    IconGroup->setTitle(SpTr("Images"));
    RBLargeImages->setText(SpTr("Large images"));
    RBSmallImages->setText(SpTr("Small images"));
    for (int i = 0; i < BarBox->count(); ++i)
        BarBox->setItemText(i, Layer.Bars()[static_cast<size_t>(i)]->windowTitle());
    if (!Filling) {
        FillCommands();
        FillBarItems();
    }
    FitListsToCaptions();
    // The placeholder belongs to the QLineEdit inside the QKeySequenceEdit and is reached with
    // findChild; it is skipped if none is found.
    if (auto* edit = ShortcutEdit->findChild<QLineEdit*>())
        edit->setPlaceholderText(SpTr("Press shortcut"));
    // The command's title is taken from whichever list's current line still maps to
    // ShortcutTarget, the commands list first; if neither does, the old text stays.
    if (ShortcutTarget) {
        QListWidgetItem* line = CommandsList->currentItem();
        if (!line || Layer.Item(line->data(NameRole).toString()) != ShortcutTarget)
            line = BarItemsList->currentItem();
        if (line && Layer.Item(line->data(NameRole).toString()) == ShortcutTarget)
            ShortcutCommand->setText(line->text());
    }
    ShowShortcutWarning();
}

void TToolbarCustomizer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QWidget::changeEvent(event);
}

void TToolbarCustomizer::FitListsToCaptions() {
    // The usual captions of every bar, so that the lists keep their width when another bar is
    // chosen; the few long ones (the list's mode buttons) are cut and shown whole as tooltips.
    QListWidget probe;
    // The probe is a local list, so its lines go away with it; NewLine gives each line the same
    // caption the real lists would show.
    NewLine(TToolbarLayer::Separator, &probe);
    for (const QToolBar* bar : Layer.Bars())
        for (const QAction* item : Layer.Offered(bar))
            NewLine(item->objectName(), &probe);
    const QFontMetrics metrics = CommandsList->fontMetrics();
    // Example: with an average character width of 7, a caption counts as at most 210 pixels, and
    // the text part is never narrower than 112.
    const int longest = metrics.averageCharWidth() * 30;
    int widest = metrics.averageCharWidth() * 16;
    for (int i = 0; i < probe.count(); ++i)
        widest = std::max(widest, std::min(longest, metrics.horizontalAdvance(probe.item(i)->text())));
    // Adds the icon, about three characters of padding, both frame edges and a vertical scroll
    // bar, so the widest counted caption fits with the bar shown.
    const int frame = 2 * CommandsList->frameWidth() + CommandsList->verticalScrollBar()->sizeHint().width();
    const int width = widest + CommandsList->iconSize().width() + 3 * metrics.averageCharWidth() + frame;
    CommandsList->setMinimumWidth(width);
    BarItemsList->setMinimumWidth(width);
}

void TToolbarCustomizer::Refresh(bool largeIcons) {
    // The radio buttons are set under Filling so that IconSizeChanged is not emitted for a value
    // that came from outside; Filling is cleared before TranslateForm so that it refills the
    // lists.
    Filling = true;
    RBLargeImages->setChecked(largeIcons);
    RBSmallImages->setChecked(!largeIcons);
    Filling = false;
    TranslateForm();
    // No line is chosen after a refresh, so the shortcut editor is emptied and disabled.
    ShowShortcutOf(nullptr);
}

QToolBar* TToolbarCustomizer::CurrentBar() const {
    const int at = BarBox->currentIndex();
    // -1 means the combo is empty; any other index maps straight into Layer.Bars().
    return at >= 0 ? Layer.Bars()[static_cast<size_t>(at)] : nullptr;
}

void TToolbarCustomizer::SelectBar(int index) {
    BarBox->setCurrentIndex(index);
}

QListWidgetItem* TToolbarCustomizer::NewLine(const QString& name, QListWidget* list) const {
    auto* line = new QListWidgetItem(list);
    line->setData(NameRole, name);
    // The separator is not an action, so it gets a translated caption and a blank image.
    if (name == TToolbarLayer::Separator) {
        line->setText(SpTr("Separator"));
        line->setIcon(BlankIcon());
        return line;
    }
    const QAction* item = Layer.Item(name);
    // A name the layer does not know is shown as the name itself.
    QString caption = item ? item->text() : name;
    // "&&" shows one "&"; a single "&" marks the mnemonic.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
    line->setText(caption.isEmpty() ? name : caption);
    // The tooltip repeats the caption, so a caption cut short by the width FitListsToCaptions sets
    // can be read whole.
    line->setToolTip(line->text());
    line->setIcon(item && !item->icon().isNull() ? item->icon() : BlankIcon());
    return line;
}

void TToolbarCustomizer::FillCommands() {
    QToolBar* bar = CurrentBar();
    // Filling keeps currentItemChanged from resetting the shortcut editor while the list is
    // rebuilt.
    Filling = true;
    const QString chosen =
        CommandsList->currentItem() ? CommandsList->currentItem()->data(NameRole).toString() : "";
    CommandsList->clear();
    if (bar) {
        // The separator is always offered, as a bar may hold any number of them; offered items
        // already on the bar are left out.
        NewLine(TToolbarLayer::Separator, CommandsList);
        const QStringList shown = Layer.Items(bar);
        for (QAction* item : Layer.Offered(bar))
            if (!shown.contains(item->objectName()))
                NewLine(item->objectName(), CommandsList);
    }
    // The name chosen before is chosen again if it is still offered; if it has just moved onto the
    // bar, no row is current.
    for (int i = 0; i < CommandsList->count(); ++i)
        if (CommandsList->item(i)->data(NameRole).toString() == chosen)
            CommandsList->setCurrentRow(i);
    Filling = false;
}

void TToolbarCustomizer::FillBarItems() {
    QToolBar* bar = CurrentBar();
    Filling = true;
    // The row is kept rather than the name: after a removal the same row, or the last one, stays
    // chosen. Example: removing row 4 of 5 leaves 4 rows, and min(4, 3) chooses row 3; an empty
    // list gets row -1.
    const int at = BarItemsList->currentRow();
    BarItemsList->clear();
    if (bar)
        for (const QString& name : Layer.Items(bar))
            NewLine(name, BarItemsList);
    BarItemsList->setCurrentRow(std::min(at, BarItemsList->count() - 1));
    Filling = false;
}

void TToolbarCustomizer::BarListChanged() {
    // Cleared first, so that a later drag can queue a new sync.
    SyncQueued = false;
    QToolBar* bar = CurrentBar();
    if (!bar)
        return;
    QStringList names;
    for (int i = 0; i < BarItemsList->count(); ++i)
        names << BarItemsList->item(i)->data(NameRole).toString();
    // The layer may drop names, such as a widget of another bar or a second copy of a widget, so
    // both lists are rebuilt from the layer rather than kept as dragged.
    Layer.SetItems(bar, names);
    FillCommands();
    FillBarItems();
}

void TToolbarCustomizer::AddSelected() {
    QListWidgetItem* line = CommandsList->currentItem();
    QToolBar* bar = CurrentBar();
    if (!line || !bar)
        return;
    QStringList names = Layer.Items(bar);
    // Before the chosen item of the bar, else at the end.
    const int at = BarItemsList->currentRow();
    const int to = at >= 0 ? at : static_cast<int>(names.size());
    // Example: with the bar holding A, B, C and row 1 chosen, the new name goes between A and B;
    // with no row chosen it goes after C.
    names.insert(to, line->data(NameRole).toString());
    Layer.SetItems(bar, names);
    FillCommands();
    FillBarItems();
    // The added line becomes the chosen row, so the next Add goes in front of it.
    BarItemsList->setCurrentRow(to);
}

void TToolbarCustomizer::RemoveSelected() {
    QToolBar* bar = CurrentBar();
    const int at = BarItemsList->currentRow();
    if (!bar || at < 0)
        return;
    QStringList names = Layer.Items(bar);
    // Rows of the items list match Layer.Items(bar), because FillBarItems builds one line per name
    // in that order.
    names.removeAt(at);
    Layer.SetItems(bar, names);
    // The removed name returns to the commands list, unless it is a separator, which is always
    // there.
    FillCommands();
    FillBarItems();
}

void TToolbarCustomizer::MoveSelected(int by) {
    QToolBar* bar = CurrentBar();
    const int at = BarItemsList->currentRow();
    QStringList names = bar ? Layer.Items(bar) : QStringList();
    // Rejects a move past either end: with 3 items, Up on row 0 or Down on row 2 does nothing.
    // Without a bar, names is empty and every move is rejected.
    if (at < 0 || at + by < 0 || at + by >= names.size())
        return;
    names.move(at, at + by);
    Layer.SetItems(bar, names);
    // The commands list is not refilled, since a move changes no item's place on or off the bar.
    FillBarItems();
    BarItemsList->setCurrentRow(at + by);
}

QAction* TToolbarCustomizer::ChosenCommand() const {
    return ShortcutTarget;
}

void TToolbarCustomizer::ShowShortcutOf(QListWidgetItem* line) {
    // Skipped while a list is being filled, so rebuilding does not change the shortcut target.
    if (Filling)
        return;
    // A name without an action, such as the separator's, leaves item null, and the editor and
    // Clear button are disabled.
    QAction* item = line ? Layer.Item(line->data(NameRole).toString()) : nullptr;
    // Widgets have no shortcut of their own.
    if (qobject_cast<QWidgetAction*>(item))
        item = nullptr;
    // ShortcutTarget is what AssignShortcut acts on, through ChosenCommand.
    ShortcutTarget = item;
    ShortcutCommand->setText(item ? line->text() : QString());
    ShortcutEdit->setKeySequence(item ? item->shortcut() : QKeySequence());
    // Set again with each sequence, which puts back the editor's own English text.
    if (auto* edit = ShortcutEdit->findChild<QLineEdit*>())
        edit->setPlaceholderText(SpTr("Press shortcut"));
    ShortcutEdit->setEnabled(item != nullptr);
    BtnClearShortcut->setEnabled(item != nullptr);
    // Choosing another line drops any earlier warning.
    WarningOwner = nullptr;
    ShowShortcutWarning();
}

bool TToolbarCustomizer::AssignShortcut(const QKeySequence& sequence) {
    QAction* command = ChosenCommand();
    if (!command)
        return false;
    // On a clash, the warning names the other command and the editor goes back to the chosen
    // command's present shortcut, which is left unchanged.
    if (QAction* owner = Layer.ShortcutOwner(sequence, command)) {
        WarningSequence = sequence;
        WarningOwner = owner;
        ShowShortcutWarning();
        ShortcutEdit->setKeySequence(command->shortcut());
        return false;
    }
    WarningOwner = nullptr;
    ShowShortcutWarning();
    command->setShortcut(sequence);
    // Emitting the layer's Changed here lets its listeners see shortcut edits just as they see the
    // bar edits SetItems reports.
    emit Layer.Changed();
    return true;
}

void TToolbarCustomizer::ShowShortcutWarning() {
    // WarningOwner is a QPointer, so an owner that has been deleted reads as null and the warning
    // is cleared.
    if (!WarningOwner) {
        ShortcutWarningLabel->clear();
        return;
    }
    QString caption = WarningOwner->text();
    // Every '&' is removed here, whereas NewLine keeps one of a doubled pair.
    caption.remove('&');
    ShortcutWarningLabel->setText(SpTr("The shortcut %1 is already used by \"%2\".")
                                      .arg(WarningSequence.toString(QKeySequence::NativeText), caption));
}

QString TToolbarCustomizer::ShortcutWarning() const {
    return ShortcutWarningLabel->text();
}
