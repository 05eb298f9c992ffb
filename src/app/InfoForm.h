#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TCatalogueConnection;
struct TStatRow;

// "Database Information": the open catalogue's file, size and last update, and the count and
// sizes of its tablatures per family.
class TInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);
    // Reads the catalogue at path through db and shows the window modally. A file that cannot be
    // measured throws std::filesystem::filesystem_error; database failures throw EDatabaseError.
    static void Execute(QWidget* parent, TCatalogueConnection& db, const std::string& path);
    void Fill(TCatalogueConnection& db, const std::string& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    void TranslateForm();
    void SetStatistics(const std::vector<TStatRow>& rows);
    void FitStatGrid();
    void ELastUpdateSubEditButton0Click();

    QLabel* FileNameLabel;
    QLabel* FileSizeLabel;
    QLabel* UpdatedLabel;
    QPushButton* BtnOK;
    // The catalogue's size in bytes, shown in words of the language; none before Fill.
    std::optional<uintmax_t> FileSize;
    // The statistics row of the total, -1 when none.
    int TotalRow = -1;
    QLineEdit* EFileName;
    QLineEdit* EFileSize;
    QLineEdit* ELastUpdate;
    QAction* ShowErrorsAction;
    QTableWidget* StatGrid;
    TCatalogueConnection* Db = nullptr;
};
