#include "app/ZipExistsDlg.h"

#include "app/FormText.h"
#include "base/FillText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TZipExistsDlg::TZipExistsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ZipExistsDlg");
    setWindowTitle(QTr("Zip file already exists"));
    LQuestion = new QLabel(this);
    LQuestion->setObjectName("LQuestion");
    LQuestion->setWordWrap(true);
    LQuestion->setTextFormat(Qt::PlainText);
    LQuestion->setMinimumWidth(FontScaled(fontMetrics(), 300));
    rbAddToZip = new QRadioButton(QTr("Add files to existing archive"), this);
    rbAddToZip->setObjectName("rbAddToZip");
    rbNewZip = new QRadioButton(QTr("Create new archive"), this);
    rbNewZip->setObjectName("rbNewZip");
    rbAddToZip->setChecked(true);
    cbAlwaysShow = new QCheckBox(QTr("Always show this dialog"), this);
    cbAlwaysShow->setObjectName("cbAlwaysShow");
    cbAlwaysShow->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QTr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    buttons->addButton(QTr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("BtnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LQuestion);
    layout->addSpacing(6);
    layout->addWidget(rbAddToZip);
    layout->addWidget(rbNewZip);
    layout->addSpacing(6);
    layout->addWidget(cbAlwaysShow);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TZipExistsDlg::SetFileName(const QString& file) {
    LQuestion->setText(QStr(FillText(
        Tr("File %s already exists. Add tablatures to this archive or create new?"), {file.toStdString()})));
}

QString TZipExistsDlg::Question() const {
    return LQuestion->text();
}

void TZipExistsDlg::SetOverwrite(bool overwrite) {
    (overwrite ? rbNewZip : rbAddToZip)->setChecked(true);
}

bool TZipExistsDlg::Overwrite() const {
    return rbNewZip->isChecked();
}

bool TZipExistsDlg::AlwaysShow() const {
    return cbAlwaysShow->isChecked();
}
