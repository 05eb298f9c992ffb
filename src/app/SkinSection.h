#pragma once

#include <QGroupBox>

class QComboBox;
class QLabel;
class TSkinLayer;

// The skins group of the toolbar page: the skin list cbSkins, which changes the active skin at
// once, and the scope selector ("Skin on main window only", "Skin on all windows"), which only
// reports the choice: the settings window applies it at OK.
class TSkinSection : public QGroupBox {
    Q_OBJECT
public:
    TSkinSection(TSkinLayer& skins, QWidget* parent = nullptr);

    void TranslateForm();
    // The registered skins with the active one chosen, and the scope of skinAll.
    void Refresh(bool skinAll);
    QComboBox* SkinList() const { return cbSkins; }
    QComboBox* ScopeSelector() const { return cbSkinScope; }

signals:
    // The user chose the scope: all windows (true) or the main window only.
    void ScopeChosen(bool allWindows);

private:
    void FillSkins();
    void ShowActiveSkin();

    TSkinLayer& Skins;
    bool Filling = false;
    QLabel* SkinLabel;
    QComboBox* cbSkins;
    QLabel* ScopeLabel;
    QComboBox* cbSkinScope;
};
