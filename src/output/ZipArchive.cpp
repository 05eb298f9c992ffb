/*
 * Builds a Zip archive in a temporary file beside the target, and that file replaces the target
 * only when Close succeeds; a failed run leaves the target as it was. Create starts an empty
 * archive. OpenForAdding also reads the existing archive's entry names and comment, and Close
 * copies those old entries across, except the ones a file of this run superseded. AddFile chooses
 * an entry name no earlier entry of the run holds, adds any missing folder entries and streams the
 * file deflated in one-megabyte pieces. Failures are kept as text; once minizip may hold a partial
 * entry the run is Broken and can only be abandoned.
 */
#include "output/ZipArchive.h"
#include "output/ZipSupport.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "base/FillText.h"
#include "base/Translate.h"
#include "base/Utf8.h"

namespace {

// Files are read in pieces of this size; the first piece is read before the entry is begun, so
// a file that cannot be read at all leaves nothing behind in the archive.
constexpr size_t ReadPieceSize = 1024 * 1024;

// The device and inode of a source file, which FreeName compares to tell the same file reached
// twice from a different file with the same entry name.
struct TFileId {
    dev_t Dev = 0;
    ino_t Ino = 0;
    bool operator==(const TFileId&) const = default;
};

// Missing covers absent paths and anything that is not a regular file, which AddFile skips without
// an error; Failed leaves errno for the message.
enum class TOpenOutcome { Opened, Missing, Failed };

// Opens path for reading and fills st. ENOENT, ENOTDIR, ELOOP and ENXIO (a fifo with no writer)
// count as missing.
TOpenOutcome OpenSource(const std::string& path, TFileDescriptor& fd, struct stat& st) {
    // O_NONBLOCK: opening a fifo must not wait for a writer; it is refused below.
    fd = TFileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENXIO ? TOpenOutcome::Missing
                                                                                       : TOpenOutcome::Failed;
    if (::fstat(fd.Get(), &st) != 0)
        return TOpenOutcome::Failed;
    if (!S_ISREG(st.st_mode))
        return TOpenOutcome::Missing;
    ::fcntl(fd.Get(), F_SETFL, 0);
    return TOpenOutcome::Opened;
}

// Fills buffer from fd up to its size or the end of the file; -1 on a read error.
ssize_t ReadPiece(int fd, std::vector<char>& buffer) {
    size_t got = 0;
    while (got < buffer.size()) {
        ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // End of file: a count below the buffer size tells WriteEntry that this is the last piece.
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// "dir/a.gp5" becomes "dir/a (n).gp5"; a leading dot of the file name does not start an extension.
std::string NumberedName(const std::string& name, int n) {
    const size_t slash = name.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = name.rfind('.');
    // A dot at or before the start of the file name is no extension, so the number goes at the
    // end: ".hidden" becomes ".hidden (2)", and "a.b/c" becomes "a.b/c (2)".
    if (dot == std::string::npos || dot <= base)
        dot = name.size();
    return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

} // namespace

// Everything belonging to one run. Abandon replaces it whole and keeps only PreserveDirs and
// Error.
struct TZipArchive::TState {
    std::string Target;
    TSiblingTemp Temp;
    TZipHandle Zip;
    TUnzHandle Old; // the archive being added to, copied into the new one at Close
    std::string OldComment;
    // Names in the archive added to. A new entry of the same name supersedes one, and a folder
    // named here is not written again.
    std::unordered_set<std::string> OldNames;
    std::unordered_set<std::string> Superseded; // old names a file of this run replaces
    // Entries written in this run and the file each came from; folder entries get a
    // default-constructed id.
    std::unordered_map<std::string, TFileId> RunNames;
    bool PreserveDirs = true;
    // Set once the minizip stream may hold a partial entry; after that AddFile adds nothing and
    // Close keeps nothing.
    bool Broken = false;
    std::string Error;
    std::vector<char> Buffer;

    bool Begin(const std::string& path);
    bool Fail(const std::string& message);
    bool Break(const std::string& message);
    std::string WriteFailure() const;
    bool FreeName(const TFileId& id, std::string& name) const;
    bool Stored(const std::string& name, const TFileId& id);
    bool AddFolders(const std::string& source, const std::string& name, time_t fallbackTime);
    bool OpenEntry(const std::string& name, const struct stat& st, int method, int level);
    bool WriteEntry(const std::string& source, int fd, const struct stat& st, const std::string& name,
                    size_t firstPiece);
    bool Finish();
};

bool TZipArchive::TState::Fail(const std::string& message) {
    Error = message;
    return false;
}

// Like Fail, but for failures after minizip was written to, which make the whole run unusable.
bool TZipArchive::TState::Break(const std::string& message) {
    Broken = true;
    return Fail(message);
}

// Callers set errno to zero before the minizip call, so a nonzero value comes from that call and
// zero gives the generic text.
std::string TZipArchive::TState::WriteFailure() const {
    const int err = errno; // before a lookup can change it
    return FillText(Tr("Cannot write the archive \"%s\". %s"),
                    {Target, err ? SystemErrorText(err) : Tr("The write failed.")});
}

// Follows a symbolic link to its destination, makes the temporary file there and opens minizip on
// it by path; the error texts still name the path as given.
bool TZipArchive::TState::Begin(const std::string& path) {
    Target = ResolveTarget(path);
    std::string reason;
    if (!Temp.Create(Target, reason))
        return Fail(FillText(Tr("Cannot create the archive \"%s\". %s"), {path, reason}));
    Zip.reset(zipOpen64(Temp.Path().c_str(), APPEND_STATUS_CREATE));
    if (!Zip) {
        reason = SystemErrorText(errno);
        return Fail(FillText(Tr("Cannot create the archive \"%s\". %s"), {path, reason}));
    }
    Buffer.resize(ReadPieceSize);
    return true;
}

TZipArchive::TZipArchive() : S(std::make_unique<TState>()) {}

TZipArchive::~TZipArchive() {
    Abandon();
}

bool TZipArchive::Create(const std::string& path) {
    Abandon();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return S->Fail(FillText(Tr("Cannot create the archive \"%s\". %s"), {path, Tr("It is not a file.")}));
    // Abandon carries Error over, so the half-made state is discarded and the message stays.
    return S->Begin(path) || (Abandon(), false);
}

// Only a path that does not exist falls back to Create. Any other stat failure leaves st zeroed,
// so S_ISREG is false and the path is reported as not a Zip archive.
bool TZipArchive::OpenForAdding(const std::string& path) {
    Abandon();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return Create(path);
    const std::string notZip = FillText(Tr("\"%s\" is not a Zip archive, or it cannot be read."), {path});
    TUnzHandle old(S_ISREG(st.st_mode) ? unzOpen64(path.c_str()) : nullptr);
    std::vector<std::string> names;
    std::string badEntry;
    // The old archive is read in full before any temporary file exists. An entry that cannot be
    // carried over comes back in badEntry and gets its own message.
    if (!old || !ReadZipEntryNames(old.get(), names, badEntry)) {
        std::string text = badEntry.empty() ? notZip
                                            : FillText(Tr("The archive \"%s\" holds an entry this program "
                                                          "cannot carry over: \"%s\"."),
                                                       {path, badEntry});
        return S->Fail(text);
    }
    if (!S->Begin(path)) {
        Abandon();
        return false;
    }
    S->OldComment = ReadZipComment(old.get());
    S->OldNames.insert(names.begin(), names.end());
    // Kept open until Finish copies its entries into the new archive.
    S->Old = std::move(old);
    return true;
}

bool TZipArchive::IsOpen() const {
    return S->Zip != nullptr;
}

void TZipArchive::SetPreserveDirs(bool on) {
    S->PreserveDirs = on;
}

bool TZipArchive::PreserveDirs() const {
    return S->PreserveDirs;
}

bool TZipArchive::Usable() const {
    return S->Zip && !S->Broken;
}

const std::string& TZipArchive::LastError() const {
    return S->Error;
}

// Failed is the default. Missing, Duplicate and Added replace it, and only Failed comes with a
// message in Error.
TZipAddResult TZipArchive::AddFile(const std::string& sourcePath) {
    TZipAddResult result;
    result.Outcome = TZipAddOutcome::Failed;
    if (!Usable()) {
        // A broken archive keeps the message that broke it.
        if (!S->Broken)
            S->Fail(Tr("The archive is not open."));
        return result;
    }
    TFileDescriptor fd;
    struct stat st {};
    const TOpenOutcome opened = OpenSource(sourcePath, fd, st);
    // Taken before ZipEntryName can change errno.
    const std::string openError = opened == TOpenOutcome::Failed ? SystemErrorText(errno) : std::string();
    std::string name = ZipEntryName(sourcePath, S->PreserveDirs);
    // A source whose path forms no entry name is skipped like a missing one.
    if (opened == TOpenOutcome::Missing || (opened == TOpenOutcome::Opened && name.empty())) {
        result.Outcome = TZipAddOutcome::Missing;
        return result;
    }
    const std::string cannotRead = Tr("Cannot read the file \"%s\". %s");
    if (opened == TOpenOutcome::Failed) {
        S->Fail(FillText(cannotRead, {sourcePath, openError}));
        return result;
    }
    const TFileId id{st.st_dev, st.st_ino};
    const std::string formed = name;
    // Duplicate: this very file went in earlier in the run, and EntryName names that entry.
    if (!S->FreeName(id, name)) {
        result.Outcome = TZipAddOutcome::Duplicate;
        result.EntryName = name;
        return result;
    }
    result.Renamed = name != formed;
    // Read before any entry is begun, so an unreadable file fails without breaking the archive.
    const ssize_t first = ReadPiece(fd.Get(), S->Buffer);
    if (first < 0) {
        S->Fail(FillText(cannotRead, {sourcePath, SystemErrorText(errno)}));
        return result;
    }
    // Folder entries come first and only when directories are kept. Either step sets Broken itself
    // when it fails.
    if ((S->PreserveDirs && !S->AddFolders(sourcePath, name, st.st_mtime)) ||
        !S->WriteEntry(sourcePath, fd.Get(), st, name, static_cast<size_t>(first)))
        return result;
    // Recorded only once the entry is complete, so a failed entry never holds its name.
    result.ReplacedOld = S->Stored(name, id);
    result.Outcome = TZipAddOutcome::Added;
    result.EntryName = name;
    return result;
}

// Turns name into the first of name, "name (2)", "name (3)"... that no entry of this run holds;
// false when this very file already stands under one of them (name is then that entry).
bool TZipArchive::TState::FreeName(const TFileId& id, std::string& name) const {
    const std::string formed = name;
    // Each candidate is built from the formed name, so numbers never stack: "a.txt" taken by
    // another file is tried next as "a (2).txt", then "a (3).txt".
    for (int n = 2;; ++n) {
        const auto held = RunNames.find(name);
        if (held == RunNames.end())
            return true;
        if (held->second == id)
            return false;
        name = NumberedName(formed, n);
    }
}

// Notes the entry of this run; true when it replaces an entry of the archive added to.
bool TZipArchive::TState::Stored(const std::string& name, const TFileId& id) {
    // The name is free here because FreeName chose it.
    RunNames.emplace(name, id);
    if (!OldNames.contains(name))
        return false;
    // Superseded entries are left out when Finish copies the old archive.
    Superseded.insert(name);
    return true;
}

// Writes an empty, stored entry for each folder of name that neither this run nor the old archive
// holds yet.
bool TZipArchive::TState::AddFolders(const std::string& source, const std::string& name,
                                     time_t fallbackTime) {
    for (const std::string& folder : ZipFolderEntries(name)) {
        if (RunNames.contains(folder) || OldNames.contains(folder))
            continue;
        // The entry name is the normalised path, so the folder on disk is found by the same text.
        const std::string onDisk = (source.starts_with('/') ? "/" : "") + folder.substr(0, folder.size() - 1);
        struct stat st {};
        // A folder that cannot be found on disk still gets an entry, with mode 0755 and the file's
        // own time.
        if (::stat(onDisk.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            st.st_mode = S_IFDIR | 0755;
            st.st_mtime = fallbackTime;
        }
        errno = 0;
        if (!OpenEntry(folder, st, 0, 0) || zipCloseFileInZip(Zip.get()) != ZIP_OK)
            return Break(WriteFailure());
        // Noted so the next file in the same folder does not add the folder again.
        RunNames.emplace(folder, TFileId{});
    }
    return true;
}

// The modification time goes both into the DOS date and into an extra field given to the local and
// central headers. The Unix mode goes into the external attributes, Zip64 is requested from a size
// of 0xFFFFFFFF bytes, and names that are not ASCII set the UTF-8 flag.
bool TZipArchive::TState::OpenEntry(const std::string& name, const struct stat& st, int method, int level) {
    zip_fileinfo info{};
    info.dosDate = ZipDosTime(st.st_mtime);
    info.external_fa = ZipExternalAttributes(st.st_mode);
    const std::vector<unsigned char> extra = ZipTimeExtraField(st.st_mtime);
    const uInt extraSize = static_cast<uInt>(extra.size());
    const int zip64 = static_cast<unsigned long long>(st.st_size) >= 0xFFFFFFFFull ? 1 : 0;
    const unsigned long flags = IsAscii(name) ? 0 : ZipUtf8Flag;
    return zipOpenNewFileInZip4_64(Zip.get(), name.c_str(), &info, extra.data(), extraSize, extra.data(),
                                   extraSize, nullptr, method, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                   Z_DEFAULT_STRATEGY, nullptr, 0, ZipMadeByUnix, flags, zip64) == ZIP_OK;
}

// Writes the piece already in Buffer, then reads on while pieces come back full. Example: 2.5 MiB
// gives pieces of 1, 1 and 0.5 MiB and stops after the short one. Exactly 1 MiB gives one full
// piece, then a read of 0 that ends the loop. An empty file gives an empty entry.
bool TZipArchive::TState::WriteEntry(const std::string& source, int fd, const struct stat& st,
                                     const std::string& name, size_t firstPiece) {
    errno = 0;
    if (!OpenEntry(name, st, Z_DEFLATED, Z_BEST_COMPRESSION))
        return Break(WriteFailure());
    size_t piece = firstPiece;
    while (piece > 0) {
        errno = 0;
        if (zipWriteInFileInZip(Zip.get(), Buffer.data(), static_cast<unsigned>(piece)) != ZIP_OK)
            return Break(WriteFailure());
        if (piece < Buffer.size())
            break;
        const ssize_t next = ReadPiece(fd, Buffer);
        // The entry is begun and minizip cannot take it back: this run can no longer be kept.
        if (next < 0) {
            const std::string reason = SystemErrorText(errno);
            return Break(FillText(Tr("Cannot read the file \"%s\". %s"), {source, reason}));
        }
        piece = static_cast<size_t>(next);
    }
    errno = 0;
    return zipCloseFileInZip(Zip.get()) == ZIP_OK || Break(WriteFailure());
}

// Old entries are copied after this run's. The central directory is written with the old comment,
// and only then is the temporary file moved over the target.
bool TZipArchive::TState::Finish() {
    if (Old && !CopyZipEntries(Old.get(), Zip.get(), Superseded, Error))
        return Break(FillText(Tr("Cannot write the archive \"%s\". %s"), {Target, Error}));
    errno = 0;
    // The handle is released, since ownership passes to zipClose.
    if (zipClose(Zip.release(), OldComment.empty() ? nullptr : OldComment.c_str()) != ZIP_OK)
        return Break(WriteFailure());
    std::string reason;
    if (!Temp.MoveOver(Target, reason))
        return Break(FillText(Tr("Cannot write the archive \"%s\". %s"), {Target, reason}));
    return true;
}

bool TZipArchive::Close() {
    // A broken archive still goes on, so that its message gets the note below.
    if (!S->Zip && !S->Broken)
        return S->Fail(Tr("The archive is not open."));
    const bool ok = !S->Broken && S->Finish();
    if (!ok)
        S->Error += " " + Tr("The archive was left as it was before.");
    std::string error = S->Error;
    Abandon();
    S->Error = std::move(error);
    return ok;
}

// Ends the run by replacing the state. The destroyed TSiblingTemp removes any temporary file not
// yet moved over, so an unfinished run never touches the target.
void TZipArchive::Abandon() {
    const bool preserveDirs = S->PreserveDirs;
    std::string error = std::move(S->Error);
    S = std::make_unique<TState>();
    S->PreserveDirs = preserveDirs;
    S->Error = std::move(error);
}
