/*
 * Shows the registered skins and the scope choice in a group box and passes the user's choices on.
 * A skin choice goes straight to TSkinLayer::SetActiveSkin, while a scope choice only goes out
 * through ScopeChosen. Filling is raised around every change the code makes, so refilling or
 * reselecting the combo boxes never counts as a user choice.
 */
#include "app/SkinSection.h"

#include "app/QtText.h"
#include "app/SkinLayer.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

TSkinSection::TSkinSection(TSkinLayer& skins, QWidget* parent) : QGroupBox(parent), Skins(skins) {
    setObjectName("SkinsGroup");
    SkinLabel = new QLabel(this);
    cbSkins = new QComboBox(this);
    cbSkins->setObjectName("cbSkins");
    SkinLabel->setBuddy(cbSkins);
    ScopeLabel = new QLabel(this);
    cbSkinScope = new QComboBox(this);
    cbSkinScope->setObjectName("cbSkinScope");
    cbSkinScope->addItems({QString(), QString()});
    ScopeLabel->setBuddy(cbSkinScope);
    auto* layout = new QFormLayout(this);
    layout->addRow(SkinLabel, cbSkins);
    layout->addRow(ScopeLabel, cbSkinScope);

    // at is -1 while the list is cleared. The item data holds the untranslated name, so the choice
    // survives a language switch.
    connect(cbSkins, &QComboBox::currentIndexChanged, this, [this](int at) {
        if (!Filling && at >= 0)
            Skins.SetActiveSkin(cbSkins->itemData(at).toString());
    });
    connect(cbSkinScope, &QComboBox::currentIndexChanged, this, [this](int at) {
        if (!Filling && at >= 0)
            emit ScopeChosen(at == 1);
    });
    connect(&Skins, &TSkinLayer::SkinsChanged, this, &TSkinSection::FillSkins);
    connect(&Skins, &TSkinLayer::ActiveSkinChanged, this, &TSkinSection::ShowActiveSkin);
    TranslateForm();
}

void TSkinSection::TranslateForm() {
    setTitle(QTr("Skins"));
    SkinLabel->setText(QTr("Skin:"));
    ScopeLabel->setText(QTr("Scope:"));
    cbSkinScope->setItemText(0, QTr("Skin on main window only"));
    cbSkinScope->setItemText(1, QTr("Skin on all windows"));
    // The list is refilled because the built-in entries' captions are translated.
    FillSkins();
}

void TSkinSection::Refresh(bool skinAll) {
    FillSkins();
    Filling = true;
    cbSkinScope->setCurrentIndex(skinAll ? 1 : 0);
    Filling = false;
}

void TSkinSection::FillSkins() {
    Filling = true;
    cbSkins->clear();
    for (const QString& name : Skins.Names())
        cbSkins->addItem(TSkinLayer::Caption(name), name);
    Filling = false;
    ShowActiveSkin();
}

void TSkinSection::ShowActiveSkin() {
    Filling = true;
    // If the active name is missing from the list, findData gives -1 and nothing is chosen.
    cbSkins->setCurrentIndex(cbSkins->findData(Skins.ActiveSkin()));
    Filling = false;
}
