#include "app/MainForm.h"

#include "app/QtText.h"
#include "app/SideListNavigation.h"
#include "app/SkinLayer.h"
#include "app/browse/SongsGrid.h"
#include "base/DataFolder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>

namespace {

// The heading text of a list: colour, or the inherited palette's when invalid. The sort markers
// take the same colour.
void SetHeadingText(QHeaderView* header, const QColor& colour) {
    QPalette palette;
    if (colour.isValid()) {
        palette = header->palette();
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            palette.setColor(role, colour);
    }
    header->setPalette(palette);
    header->viewport()->update();
}

} // namespace

void TMainForm::CreateSkinMenu() {
    Skins = new TSkinLayer(this);
    SkinSubmenu = NewMenu(ViewMenu, "SkinSubmenu");
    SkinGroupItem = new QActionGroup(SkinSubmenu);
    SkinGroupItem->setObjectName("SkinGroupItem");
    SkinGroupItem->setExclusive(true);
    ViewMenu->insertMenu(ViewSettingsSeparator, SkinSubmenu);
    connect(Skins, &TSkinLayer::SkinsChanged, this, &TMainForm::BuildSkinMenu);
    connect(Skins, &TSkinLayer::SkinFailed, this,
            [this](const QString& message) { ShowBox(QMessageBox::Warning, message, "SkinErrorBox"); });
    // The menu's entries stay (one of them may be the sender); only the check moves.
    connect(Skins, &TSkinLayer::ActiveSkinChanged, this, [this] {
        for (QAction* item : SkinGroupItem->actions())
            item->setChecked(item->data().toString() == Skins->ActiveSkin());
        CustomizerSkinChange();
    });
}

void TMainForm::BuildSkinMenu() {
    SkinSubmenu->setTitle(QTr("Skin"));
    for (QAction* item : SkinGroupItem->actions())
        delete item;
    for (const QString& name : Skins->Names()) {
        auto* item = new QAction(TSkinLayer::Caption(name), SkinGroupItem);
        item->setObjectName("Skin_" + name);
        item->setData(name);
        item->setCheckable(true);
        item->setChecked(name == Skins->ActiveSkin());
        connect(item, &QAction::triggered, this, [this, name] { Skins->SetActiveSkin(name); });
        SkinSubmenu->addAction(item);
    }
}

void TMainForm::RegisterSkins() {
    Skins->LoadSkinFiles(DataFolder());
    Skins->LoadSkinFiles(LocalDataFolder());
}

void TMainForm::ApplySkinScope(int type) {
    Skins->ApplySkinScope(type);
}

void TMainForm::RestoreSkin(const std::string& name) {
    Skins->SetActiveSkin(QStr(name));
}

std::string TMainForm::SavedSkin() const {
    return Skins->ActiveSkin().toStdString();
}

// The headings of the tablature list and of an open statistics list take the new skin's heading
// colour; the statistics list only while its window carries the skin.
void TMainForm::CustomizerSkinChange() {
    const QColor heading = Skins->HeadingTextColor();
    SetHeadingText(SongsGrid->horizontalHeader(), heading);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "InfoForm")
            if (auto* stat = window->findChild<QTableWidget*>("StatGrid"))
                SetHeadingText(stat->horizontalHeader(), Skins->CarriesSkin(stat) ? heading : QColor());
    // The side lists' headings are coloured like their rows, which the skin sets.
    if (Navigation)
        Navigation->ColorHeadings();
    SongsGrid->viewport()->update();
}
