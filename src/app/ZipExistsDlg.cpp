/*
 * Builds the dialog that asks whether files are added to an existing archive or a new archive
 * replaces it, with a check box for asking again. All texts are set only in TranslateForm, which
 * runs at construction, on each language change and whenever a file name is set. The question
 * label stays blank until SetFileName has given a name, because FileName starts null.
 */
#include "app/ZipExistsDlg.h"

#include "app/FormText.h"
#include "base/FillText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TZipExistsDlg::TZipExistsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ZipExistsDlg");
    LQuestion = new QLabel(this);
    LQuestion->setObjectName("LQuestion");
    LQuestion->setWordWrap(true);
    LQuestion->setTextFormat(Qt::PlainText);
    // A minimum width, scaled from 300 by FontScaled for the dialog's font, keeps the wrapped
    // question at a readable line length.
    LQuestion->setMinimumWidth(FontScaled(fontMetrics(), 300));
    rbAddToZip = new QRadioButton(this);
    rbAddToZip->setObjectName("rbAddToZip");
    rbNewZip = new QRadioButton(this);
    rbNewZip->setObjectName("rbNewZip");
    // Adding to the archive is the initial choice; SetOverwrite can switch to a new archive.
    rbAddToZip->setChecked(true);
    cbAlwaysShow = new QCheckBox(this);
    cbAlwaysShow->setObjectName("cbAlwaysShow");
    cbAlwaysShow->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    // The buttons are created with empty texts here; TranslateForm gives them their words.
    BtnOK = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    BtnCancel->setObjectName("BtnCancel");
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
    // The dialog takes the layout's size hint and cannot be resized, so it follows the wrapped
    // question's height.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TranslateForm();
}

void TZipExistsDlg::TranslateForm() {
    setWindowTitle(QTr("Zip file already exists"));
    // A null name means no question yet. SetFileName turns a null argument into an empty string,
    // so once it is called the label is always filled.
    if (!FileName.isNull())
        LQuestion->setText(
            QStr(FillText(Tr("File %s already exists. Add tablatures to this archive or create new?"),
                          {FileName.toStdString()})));
    rbAddToZip->setText(QTr("Add files to existing archive"));
    rbNewZip->setText(QTr("Create new archive"));
    cbAlwaysShow->setText(QTr("Always show this dialog"));
    BtnOK->setText(QTr("OK"));
    BtnCancel->setText(QTr("Cancel"));
}

void TZipExistsDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    // QDialog's own handling still runs after retranslating.
    QDialog::changeEvent(event);
}

void TZipExistsDlg::SetFileName(const QString& file) {
    // Mapping null to empty marks the name as set, so TranslateForm fills the question even for an
    // empty name.
    FileName = file.isNull() ? QString("") : file;
    TranslateForm();
}

QString TZipExistsDlg::Question() const {
    return LQuestion->text();
}

// Both radio buttons share the dialog as parent and are auto-exclusive, so checking one unchecks
// the other.
void TZipExistsDlg::SetOverwrite(bool overwrite) {
    (overwrite ? rbNewZip : rbAddToZip)->setChecked(true);
}

bool TZipExistsDlg::Overwrite() const {
    return rbNewZip->isChecked();
}

bool TZipExistsDlg::AlwaysShow() const {
    return cbAlwaysShow->isChecked();
}
