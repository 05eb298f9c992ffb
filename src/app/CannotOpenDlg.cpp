/*
 * Builds the dialog shown when a catalogue cannot be opened: a critical icon beside a heading and
 * the error text, with three stacked buttons below. Each button ends exec() with its own code:
 * OpenAnother, CreateNew or Rejected. The texts are set again on each language change. The caller
 * fills in the error and says whether creating is offered before showing the dialog.
 */
#include "app/CannotOpenDlg.h"

#include "app/QtText.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPushButton* AddButton(QVBoxLayout* layout, const char* name) {
    auto* button = new QPushButton;
    button->setObjectName(name);
    // None of the three becomes the default button when it takes focus.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

} // namespace

TCannotOpenDlg::TCannotOpenDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CannotOpenDlg");
    auto* picture = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size, size));
    LHeading = new QLabel(this);
    LDatabaseError = new QLabel(this);
    LDatabaseError->setObjectName("LDatabaseError");
    LDatabaseError->setWordWrap(true);
    // Plain text, so a path or reason holding '<' or '&' is shown as written rather than read as
    // markup.
    LDatabaseError->setTextFormat(Qt::PlainText);
    LDatabaseError->setMinimumWidth(300);

    auto* texts = new QVBoxLayout;
    texts->addWidget(LHeading);
    texts->addWidget(LDatabaseError);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* buttons = new QVBoxLayout;
    BtnOpenAnother = AddButton(buttons, "BtnOpenAnother");
    BtnCreateNew = AddButton(buttons, "BtnCreateNew");
    BtnDoNothing = AddButton(buttons, "BtnDoNothing");
    layout->addLayout(buttons);
    // The codes 100 and 101 lie apart from Accepted (1) and Rejected (0), so the value exec()
    // returns tells which choice was made.
    connect(BtnOpenAnother, &QPushButton::clicked, this, [this] { done(OpenAnother); });
    connect(BtnCreateNew, &QPushButton::clicked, this, [this] { done(CreateNew); });
    connect(BtnDoNothing, &QPushButton::clicked, this, &QDialog::reject);
    TranslateForm();
}

void TCannotOpenDlg::TranslateForm() {
    setWindowTitle(QTr("Cannot Open Database"));
    LHeading->setText(QTr("Cannot open database."));
    BtnOpenAnother->setText(QTr("Open another database"));
    BtnCreateNew->setText(QTr("Create new database"));
    BtnDoNothing->setText(QTr("Do nothing"));
}

void TCannotOpenDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TCannotOpenDlg::SetError(const QString& text) {
    LDatabaseError->setText(text);
}

QString TCannotOpenDlg::ErrorText() const {
    return LDatabaseError->text();
}

void TCannotOpenDlg::SetCanCreate(bool canCreate) {
    BtnCreateNew->setVisible(canCreate);
}

void TCannotOpenDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The beep sounds after the dialog is shown, once for each showing.
    QApplication::beep();
}
