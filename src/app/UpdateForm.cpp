/*
 * Shows the scan setup dialog for updating the catalogue, filled with folders read from its
 * directories table, and returns the request if the dialog is accepted. ReadDirectories stops
 * after max rows and gives an empty string for each row when the table has no "directory" column.
 */
#include "app/UpdateForm.h"

#include "app/FormText.h"
#include "base/Translate.h"
#include "catalogue/CatalogueConnection.h"

#include <QPushButton>

TUpdateForm::TUpdateForm(QWidget* parent) : TScanSetupForm(parent, QT_TR_NOOP("Update Database")) {
    setObjectName("UpdateForm");
}

std::optional<TScanRequest> TUpdateForm::Execute(TCatalogueConnection& db) {
    SetFolders(ReadDirectories(db, DirRows));
    BtnOK->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Request();
}

QStringList ReadDirectories(TCatalogueConnection& db, int max) {
    QStringList folders;
    TSqlStatement query = db.Prepare("SELECT * FROM directories;");
    const int column = ColumnIndex(query, "directory");
    while (folders.size() < max && db.Step(query))
        folders << (column < 0 ? QString() : QStr(query.ColumnText(column)));
    return folders;
}
