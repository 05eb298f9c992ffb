#pragma once

#include <QGroupBox>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class TSongsGridView;

// The column editor of the settings window: one checkable line per column of the tablature list
// in the list's order, the Up and Down buttons and the selected column's width. Every change acts
// on the list at once.
class TColumnEditor : public QGroupBox {
    Q_OBJECT
public:
    TColumnEditor(TSongsGridView* grid, QWidget* parent = nullptr);

    void TranslateForm();
    // Refills the lines from the list's current columns; no line is selected.
    void Fill();

    void ColumnsListBoxClick();
    void BtnColumnUpClick();
    void BtnColumnDownClick();

protected:
    void changeEvent(QEvent* event) override;

private:
    void FillKeeping(int selected);
    bool ValidLine() const;
    void RefreshButtons();
    void ColumnsListBoxClickCheck(QListWidgetItem* item);
    void SEColumnWidthChange(int width);
    void Move(int by);

    TSongsGridView* Grid;
    bool Filling = false;
    QListWidget* ColumnsListBox;
    QPushButton* BtnColumnUp;
    QPushButton* BtnColumnDown;
    QLabel* WidthLabel;
    QSpinBox* SEColumnWidth;
};
