#pragma once

#include "settings/Skins.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// Skin types: 0 plain, 1 the platform's own style, 2 the active skin's style sheet.
enum TSkinType { SkinPlain = 0, SkinSystem = 1, SkinSkinned = 2 };

// The skins and how far they reach. The main window always carries the active skin; the windows
// of the scope carry it with type 2 and keep the platform style with type 1; the archiving and
// export progress windows take the scope on their Cancel buttons only; every other window keeps
// its look. Windows made later take their part when they are first polished. Main thread only.
class TSkinLayer : public QObject {
    Q_OBJECT
public:
    // Built-in entries: a plain flat look, and the platform's own style (no style sheet).
    static constexpr const char* PlainSkin = "Plain";
    static constexpr const char* SystemSkin = "System";
    // The windows of the scope, by object name.
    static const QStringList& ScopeWindows();

    // mainWindow: carries the skin on its parts, not on the windows it owns.
    explicit TSkinLayer(QWidget* mainWindow);
    ~TSkinLayer() override;

    // Registers the skin files of folder's "skins" (TSkinList::LoadSkinFiles).
    int LoadSkinFiles(const std::string& folder);
    // The built-in entries, then the registered skins.
    QStringList Names() const;
    // A built-in entry's caption in the current language; a skin's name as it is.
    static QString Caption(const QString& name);

    QString ActiveSkin() const { return Active; }
    // Makes name the active skin, reading its file, and applies it at once; an unknown or empty
    // name gives the platform's style. A skin file that cannot be used is dropped for this run,
    // SkinFailed tells why, and the platform's style is used.
    void SetActiveSkin(const QString& name);
    // The active skin's style sheet; empty for the platform's style.
    QString Sheet() const { return ActiveSheet; }
    // The heading text colour the active skin names for list headings; invalid when it names none.
    QColor HeadingTextColor() const;

    // Type 2: the windows of the scope carry the skin; type 1: they keep the platform style.
    void ApplySkinScope(int type);
    // Whether the widget is drawn with the active skin's style sheet (its own or an ancestor's).
    bool CarriesSkin(const QWidget* widget) const;

signals:
    void SkinsChanged();
    void ActiveSkinChanged();
    // A skin file was dropped; message says which and why, translated.
    void SkinFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The sheet of name, or none when its file cannot be used (then dropped).
    std::optional<QString> LoadSheet(const QString& name);
    void ApplyAll();
    void ApplyTo(QWidget* widget);
    void ApplyMainWindow();
    bool IsMainWindowPart(const QWidget* widget) const;

    QPointer<QWidget> MainWindow;
    TSkinList Skins;
    QString Active = SystemSkin;
    QString ActiveSheet;
    int ScopeType = SkinSystem;
};
