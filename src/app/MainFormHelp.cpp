#include "app/MainForm.h"

#include "app/QtText.h"
#include "base/FillText.h"
#include "settings/Languages.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>

// Help -> Contents: the help page of the language in use, opened by the desktop's default handler.

void TMainForm::ConnectHelp() {
    connect(Action(TCommandId::AHelpContents), &QAction::triggered, this, &TMainForm::AHelpContentsExecute);
}

void TMainForm::AHelpContentsExecute() {
    // Without any page the name is the folder that was searched.
    const std::string page = Hooks.HelpFileName ? Hooks.HelpFileName() : HelpFileName();
    if (QFileInfo(QStr(page)).isFile()) {
        OpenPath(page);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QTr("Help"),
                    QStr(FillText(Tr("The help cannot be opened: no help page was found in %s."), {page})),
                    QMessageBox::Ok, this);
    box.setObjectName("HelpMissingBox");
    box.setTextFormat(Qt::PlainText);
    RunModal(box);
}
