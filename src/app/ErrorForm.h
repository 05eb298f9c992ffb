#pragma once

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class TCatalogueConnection;
struct TErrorEntry;

// "Errors": the files the last update could not read, with the reason.
class TErrorForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorForm(QWidget* parent = nullptr);
    // Reads the catalogue's error list and shows it modally. Database failures throw EDatabaseError.
    static void Execute(QWidget* parent, TCatalogueConnection& db);
    void SetErrors(const std::vector<TErrorEntry>& errors);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TranslateForm();
    // The reasons are short: their column as wide as they need, up to a share of the list; the
    // file names take the rest.
    void FitColumns();

    QLabel* LMessage;
    QPushButton* BtnOK;
    QTableWidget* ErrorsGrid;
};
