#pragma once

#include "settings/WebSearch.h"

#include <QList>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The web-search engine editor of the settings window. It works on the program's one engine list
// in place: every edit stands at once, whatever button closes the settings window.
class TEngineEditor : public QWidget {
    Q_OBJECT
public:
    TEngineEditor(WSEngineList& engines, QWidget* parent = nullptr);

    void TranslateForm();
    // List, details and buttons from the engine list, keeping the selected position.
    void Refresh();
    int SelectedPosition() const;

    // The handlers, also for tests.
    void BtnWSNewClick();
    void BtnWSDeleteClick();
    void BtnWSUpClick();
    void BtnWSDownClick();
    void WebSearchListBoxClick();

signals:
    // The engine list changed: places[n] is where the engine that was at n is now, -1 when it was
    // deleted.
    void EnginesChanged(const QList<int>& places);

protected:
    void changeEvent(QEvent* event) override;

private:
    void RefreshList();
    void RefreshDetails();
    void RefreshButtons();
    bool ValidPosition() const;
    void MoveSelected(int by);
    // An edit of the title or of the template of one field (0 title .. 3 all).
    void EWSTitleChange();
    void SearchUrlChange(int field);

    WSEngineList& Engines;
    bool Filling = false;
    QListWidget* WebSearchListBox;
    QPushButton* BtnWSNew;
    QPushButton* BtnWSDelete;
    QPushButton* BtnWSUp;
    QPushButton* BtnWSDown;
    QLabel* TitleLabel;
    QLineEdit* EWSTitle;
    QLabel* UrlsLabel;
    QTabWidget* WSMemoTabs;
    std::array<QPlainTextEdit*, 4> SearchUrls{};
};
