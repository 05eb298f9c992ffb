/*
 * Extends the scan setup window with a path box, a "..." button that opens a save dialog, and an
 * "Open..." button that ends the window with OpenResult. Execute puts the proposed path in the
 * box, clears ChosenByDialog and runs the window modally. AcceptRequest refuses a blank path. It
 * asks before an existing file is reused, unless the save dialog has already chosen it. The
 * ChosenByDialog flag is set by the dialog and cleared by typing in the box.
 */
#include "app/NewDBForm.h"

#include "app/FormText.h"
#include "base/FillText.h"
#include "base/Translate.h"
#include "settings/Settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TNewDBForm::TNewDBForm(QWidget* parent) : TScanSetupForm(parent, QT_TR_NOOP("New Database")) {
    setObjectName("NewDBForm");
    DatabaseLabel = new QLabel(this);
    DatabaseEditbox = new QLineEdit(this);
    DatabaseEditbox->setObjectName("DatabaseEditbox");
    DatabaseLabel->setBuddy(DatabaseEditbox);
    BtnSelectFile = new QToolButton(this);
    BtnSelectFile->setObjectName("BtnSelectFile");
    BtnSelectFile->setText("...");
    auto* row = new QHBoxLayout;
    row->addWidget(DatabaseEditbox);
    row->addWidget(BtnSelectFile);
    FieldsArea()->addWidget(DatabaseLabel);
    FieldsArea()->addLayout(row);
    BtnOpenDB = new QPushButton(this);
    BtnOpenDB->setObjectName("BtnOpenDB");
    // The Open button is placed first in the base window's button row.
    ButtonRow()->insertWidget(0, BtnOpenDB);
    connect(BtnSelectFile, &QToolButton::clicked, this, &TNewDBForm::BtnSelectFileClick);
    // OpenResult (100) differs from QDialog::Accepted (1) and Rejected (0), so the caller can tell
    // the three ways of closing apart.
    connect(BtnOpenDB, &QPushButton::clicked, this, [this] { done(OpenResult); });
    // textEdited comes only from typing, not from setText, so the save dialog's own setText leaves
    // the flag set.
    connect(DatabaseEditbox, &QLineEdit::textEdited, this, [this] { ChosenByDialog = false; });
    TranslateForm();
}

void TNewDBForm::TranslateForm() {
    TScanSetupForm::TranslateForm();
    DatabaseLabel->setText(QTr("Database filename:"));
    BtnSelectFile->setToolTip(QTr("Select file name"));
    BtnOpenDB->setText(QTr("Open..."));
}

int TNewDBForm::Execute(const std::string& databasePath) {
    DatabaseEditbox->setText(QStr(databasePath));
    // Each showing starts with a path the dialog did not choose, so no earlier choice skips the
    // overwrite question.
    ChosenByDialog = false;
    DirsGrid->setFocus();
    return exec();
}

std::string TNewDBForm::DatabasePath() const {
    return DatabaseEditbox->text().toStdString();
}

std::string TNewDBForm::DefaultDatabasePath() {
    return LocalDataFolder() + "/tabs.db3";
}

void TNewDBForm::BtnSelectFileClick() {
    QFileDialog dialog(this, QTr("Select file name"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QTr("Tablature Database (*.db3)"));
    dialog.setDefaultSuffix("db3");
    // The dialog opens in the folder of the box's path; a relative text is resolved against the
    // working directory.
    dialog.setDirectory(QFileInfo(DatabaseEditbox->text()).absolutePath());
    dialog.selectFile("tabs.db3");
    // Cancelling the dialog leaves the box and the flag as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    DatabaseEditbox->setText(dialog.selectedFiles().constFirst());
    ChosenByDialog = true;
}

bool TNewDBForm::AcceptRequest() {
    const QString path = DatabaseEditbox->text();
    if (TrimBlanks(path).isEmpty()) {
        Complain(DatabaseEditbox, QT_TR_NOOP("Select database filename!"));
        return false;
    }
    const QFileInfo file(path);
    // No question is needed when nothing exists at the path, or when the save dialog has asked
    // already.
    if (!file.exists() || file.isDir() || ChosenByDialog)
        return true;
    const QString question =
        QStr(FillText(Tr("File %s already exists."), {path.toStdString()})) + "\n" + QTr("Overwrite it?");
    // Only Yes accepts; No or closing the box returns false.
    return QMessageBox::question(this, QTr("Question"), question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
