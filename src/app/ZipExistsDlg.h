#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Zip file already exists": whether an existing archive is added to or replaced, and whether to
// ask again next time.
class TZipExistsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TZipExistsDlg(QWidget* parent = nullptr);

    // The question for the archive file.
    void SetFileName(const QString& file);
    QString Question() const;
    // "Create new archive" rather than "Add files to existing archive".
    void SetOverwrite(bool overwrite);
    bool Overwrite() const;
    // "Always show this dialog"; checked each time the window is made.
    bool AlwaysShow() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void TranslateForm();

    QString FileName;
    QLabel* LQuestion;
    QRadioButton* rbAddToZip;
    QRadioButton* rbNewZip;
    QCheckBox* cbAlwaysShow;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};
