/*
 * Binds five commands of the tablature list to handlers and runs each one through RunReported, so
 * an exception from a handler is reported instead of leaving the Qt slot. Each handler reads a
 * named column of the current row through CurrentTabField. It does nothing when there is no result
 * set, no such column or no row. Paths go to OpenPath, which uses a hook when one is set. Artist,
 * album and folder selections go through Session and then Carry.
 */
#include "app/MainForm.h"

#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/browse/SongsGrid.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

// The commands on the tablature list's current row: open the file or its folder, show its artist,
// album or folder.

void TMainForm::ConnectTabCommands() {
    // One table pairs each command with its handler, so a single loop wires them all and a new
    // command needs only a new entry.
    const std::pair<TCommandId, void (TMainForm::*)()> commands[] = {
        {TCommandId::AOpenTab, &TMainForm::AOpenTabExecute},
        {TCommandId::AOpenTabFolder, &TMainForm::AOpenTabFolderExecute},
        {TCommandId::ASelectArtist, &TMainForm::ASelectArtistExecute},
        {TCommandId::ASelectAlbum, &TMainForm::ASelectAlbumExecute},
        {TCommandId::ASelectDir, &TMainForm::ASelectDirExecute},
    };
    for (const auto& [name, command] : commands)
        connect(Action(name), &QAction::triggered, this, [this, command] { RunReported(command); });
    // The headings of the full view are not rows; the short view has none.
    connect(SongsGrid, &QAbstractItemView::doubleClicked, Action(TCommandId::AOpenTab), &QAction::trigger);
    ExecuteOnEnter(SongsGrid, Action(TCommandId::AOpenTab));
}

void TMainForm::RunReported(void (TMainForm::*command)()) {
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        // The handler's exception ends here, so the signal that triggered the command returns
        // normally.
        ReportUnexpectedError(e);
    }
}

std::optional<std::string> TMainForm::CurrentTabField(const char* field) const {
    const TResultSet* rows = SongsModel->ResultSet().get();
    if (!rows)
        return std::nullopt;
    // A negative column means the result lacks that field, for instance an SQL query without an
    // "album" column; the command then does nothing.
    const int column = rows->FindColumn(field);
    if (column < 0)
        return std::nullopt;
    // A list with rows always stands on one, the first until the user moves.
    const int row = std::max(SongsGrid->currentIndex().row(), 0);
    if (static_cast<size_t>(row) >= rows->RowCount())
        return std::nullopt;
    return std::string(rows->Cell(static_cast<size_t>(row), column));
}

void TMainForm::OpenPath(const std::string& path) {
    if (path.empty())
        return;
    // A set hook replaces the desktop's own handler for the path.
    if (Hooks.OpenPath)
        Hooks.OpenPath(QStr(path));
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QStr(path)));
}

void TMainForm::AOpenTabExecute() {
    if (const std::optional<std::string> file = CurrentTabField("filename"))
        OpenPath(*file);
}

void TMainForm::AOpenTabFolderExecute() {
    // The folder is the directory part of the current row's file name.
    if (const std::optional<std::string> file = CurrentTabField("filename"))
        OpenPath(DirectoryPart(*file));
}

void TMainForm::ASelectArtistExecute() {
    if (const std::optional<std::string> artist = CurrentTabField("artist"))
        Carry(Session.SelectArtist(*artist));
}

void TMainForm::ASelectAlbumExecute() {
    // Both columns are read separately; if the result lacks either one, the album is not selected.
    const std::optional<std::string> artist = CurrentTabField("artist");
    const std::optional<std::string> album = CurrentTabField("album");
    if (artist && album)
        Carry(Session.SelectAlbum(*artist, *album));
}

void TMainForm::ASelectDirExecute() {
    if (const std::optional<std::string> file = CurrentTabField("filename"))
        Carry(Session.SelectDir(*file));
}
