// Reading archives: the names of an archive being added to, the raw copy of its entries into the
// rewritten archive, and the extraction of one entry.

#include "output/ZipArchive.h"
#include "output/ZipSupport.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/FillText.h"
#include "base/Translate.h"

namespace {

// One buffer of this size serves both the raw copy and the extraction; each read fills it at most
// once.
constexpr size_t CopyBufferSize = 64 * 1024;
// The data-descriptor bit is cleared on copied entries, because their sizes are known before
// writing.
constexpr unsigned long DataDescriptorFlag = 0x0008;
// Header id of the Zip64 block removed from the copied extra fields.
constexpr short Zip64ExtraId = 0x0001;

// One central-directory record, with its name, extra field and comment sized from the counts in
// Info.
struct TEntryInfo {
    unz_file_info64 Info{};
    std::string Name;
    std::vector<char> Extra;
    std::string Comment;
};

// Calls minizip twice: first with no buffers to learn the three lengths, then with buffers of
// those lengths. The extra field is read straight into its vector, whose size is exact.
bool ReadEntryInfo(void* unz, TEntryInfo& entry) {
    if (unzGetCurrentFileInfo64(unz, &entry.Info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    entry.Name.assign(entry.Info.size_filename, '\0');
    entry.Extra.assign(entry.Info.size_file_extra, '\0');
    entry.Comment.assign(entry.Info.size_file_comment, '\0');
    // One spare byte each: minizip ends the texts with a zero when there is room.
    std::vector<char> name(entry.Name.size() + 1), comment(entry.Comment.size() + 1);
    if (unzGetCurrentFileInfo64(unz, &entry.Info, name.data(), name.size(), entry.Extra.data(),
                                entry.Extra.size(), comment.data(), comment.size()) != UNZ_OK)
        return false;
    // Takes only the declared length, so the zero minizip may write after the name or comment is
    // not kept in the string.
    entry.Name.assign(name.data(), entry.Info.size_filename);
    entry.Comment.assign(comment.data(), entry.Info.size_file_comment);
    return true;
}

// Only stored and deflated entries can be read raw and written raw again by minizip.
bool CanCarryOver(const unz_file_info64& info) {
    // Entries that start on another disk of a split archive are refused as well.
    return (info.compression_method == 0 || info.compression_method == Z_DEFLATED) &&
           info.disk_num_start == 0;
}

// minizip adds its own Zip64 block when an entry needs one; an old one must not stay beside it.
void StripZip64Block(std::vector<char>& extra) {
    int size = static_cast<int>(extra.size());
    // The vector shrinks only when the removal reports success; an empty field is not scanned.
    if (size > 0 && zipRemoveExtraInfoBlock(extra.data(), &size, Zip64ExtraId) == ZIP_OK)
        extra.resize(static_cast<size_t>(size));
}

// Opens the source entry raw, so method and level come back and the bytes stay compressed. It
// opens the target entry raw with the same date, attributes, version and flag, copies the bytes,
// and closes it with the source's size and CRC, since a raw writer cannot compute them.
bool CopyOneEntry(void* from, void* to, TEntryInfo& entry, std::vector<char>& buffer) {
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(from, &method, &level, 1) != UNZ_OK)
        return false;
    // Passing no buffer asks for the local extra field's length; a negative result leaves the
    // field empty.
    const int localSize = unzGetLocalExtrafield(from, nullptr, 0);
    std::vector<char> local(localSize > 0 ? static_cast<size_t>(localSize) : 0);
    if (!local.empty() && unzGetLocalExtrafield(from, local.data(), static_cast<unsigned>(local.size())) < 0)
        return false;
    StripZip64Block(local);
    StripZip64Block(entry.Extra);

    const unz_file_info64& info = entry.Info;
    zip_fileinfo fileInfo{};
    fileInfo.dosDate = info.dosDate;
    fileInfo.internal_fa = info.internal_fa;
    fileInfo.external_fa = info.external_fa;
    // Sizes at the 32-bit limit need Zip64 headers in the new archive.
    const bool zip64 = info.compressed_size >= 0xFFFFFFFFu || info.uncompressed_size >= 0xFFFFFFFFu;
    // Level 0 leaves the flags as they were; the sizes go into the local header, so no descriptor.
    if (zipOpenNewFileInZip4_64(to, entry.Name.c_str(), &fileInfo, local.data(),
                                static_cast<uInt>(local.size()), entry.Extra.data(),
                                static_cast<uInt>(entry.Extra.size()),
                                entry.Comment.empty() ? nullptr : entry.Comment.c_str(), method, 0, 1,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, info.version,
                                info.flag & ~DataDescriptorFlag, zip64 ? 1 : 0) != ZIP_OK) {
        // Closes the source entry on this early return as well.
        unzCloseCurrentFile(from);
        return false;
    }
    int got = 0;
    bool ok = true;
    // got keeps the last read result: 0 at the end of the entry, negative on a read error.
    while (ok && (got = unzReadCurrentFile(from, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
        ok = zipWriteInFileInZip(to, buffer.data(), static_cast<unsigned>(got)) == ZIP_OK;
    // A loop ended by a read error, not by the end of data, fails the copy.
    ok = ok && got == 0;
    // The close is written first so that it runs even after a failed write.
    ok = unzCloseCurrentFile(from) == UNZ_OK && ok;
    // The target entry is likewise closed even when the copy failed, and its result joins ok.
    return zipCloseFileInZipRaw64(to, info.uncompressed_size, info.crc) == ZIP_OK && ok;
}

} // namespace

// Names are appended in archive order. The walk stops at the first unreadable record, or at the
// first entry CanCarryOver refuses; only that case fills badEntry. Success means the walk ended at
// the end of the list.
bool ReadZipEntryNames(void* unz, std::vector<std::string>& names, std::string& badEntry) {
    int rc = unzGoToFirstFile(unz);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(unz)) {
        TEntryInfo entry;
        if (!ReadEntryInfo(unz, entry))
            return false;
        if (!CanCarryOver(entry.Info)) {
            badEntry = entry.Name;
            return false;
        }
        names.push_back(std::move(entry.Name));
    }
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

std::string ReadZipComment(void* unz) {
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz, &global) != UNZ_OK || global.size_comment == 0)
        return {};
    // One spare byte for the zero; the string is built from the count returned, so the zero is
    // left out, and any failure gives an empty text.
    std::vector<char> text(global.size_comment + 1);
    int got = unzGetGlobalComment(unz, text.data(), static_cast<uLong>(text.size()));
    return got > 0 ? std::string(text.data(), static_cast<size_t>(got)) : std::string();
}

// skip holds the names the run replaces, so those older entries are dropped. Every other entry is
// copied raw, in archive order. The first entry that fails ends the copy with a message naming it.
bool CopyZipEntries(void* from, void* to, const std::unordered_set<std::string>& skip, std::string& error) {
    std::vector<char> buffer(CopyBufferSize);
    int rc = unzGoToFirstFile(from);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(from)) {
        TEntryInfo entry;
        // errno is cleared per entry, so a nonzero value after a failed copy came from that
        // entry's I/O. With none, the failure is reported as damage.
        errno = 0;
        if (!ReadEntryInfo(from, entry)) {
            error = Tr("The archive's directory cannot be read.");
            return false;
        }
        if (skip.contains(entry.Name))
            continue;
        if (!CopyOneEntry(from, to, entry, buffer)) {
            const int err = errno;
            error = FillText(Tr("Cannot carry over the entry \"%s\". %s"),
                             {entry.Name, err ? SystemErrorText(err) : Tr("The archive is damaged.")});
            return false;
        }
    }
    // A walk ended by anything but the end of the list broke in the directory.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        error = Tr("The archive's directory cannot be read.");
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

namespace {

// Retries on EINTR and advances past partial writes. A write of 0 bytes counts as failure so the
// loop cannot spin, and errno is left for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Streams the current entry of unz into fd; an empty text on success, else the reason.
// The checksum is only verified once the declared size was read, so a short entry is caught by
// comparing the bytes delivered with that size.
std::string CopyEntryOut(void* unz, int fd) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(unz) != UNZ_OK)
        return Tr("The entry cannot be read.");
    std::vector<char> buffer(CopyBufferSize);
    int got = 0;
    uint64_t total = 0;
    std::string failure;
    while ((got = unzReadCurrentFile(unz, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        // total counts the bytes delivered, for the size check after the loop.
        total += static_cast<uint64_t>(got);
        if (!WriteAll(fd, buffer.data(), static_cast<size_t>(got))) {
            failure = SystemErrorText(errno);
            break;
        }
    }
    // The entry is closed whether or not writing failed.
    const int closed = unzCloseCurrentFile(unz);
    // A write failure's message wins over damage. Damage means a read error, a failed close, or a
    // size mismatch: an entry that declares 1000 bytes but ends after 600 gives total 600, so it
    // fails.
    if (failure.empty() && (got < 0 || closed != UNZ_OK || total != info.uncompressed_size))
        failure = Tr("The entry is damaged.");
    return failure;
}

// unzLocateFile compares at most 255 bytes of a name; entry names with their folders are longer.
bool LocateEntry(void* unz, const std::string& name) {
    int rc = unzGoToFirstFile(unz);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(unz)) {
        TEntryInfo entry;
        // A record that cannot be read is passed over; the search goes on to the next one.
        if (ReadEntryInfo(unz, entry) && entry.Name == name)
            return true;
    }
    return false;
}

} // namespace

// Opens the archive afresh for each call, and TUnzHandle closes it on every return. The fd is
// neither closed nor rewound here, so bytes written before a failure stay in it.
bool ExtractZipEntryTo(const std::string& archive, const std::string& entryName, int fd,
                       const std::string& destName, std::string& error) {
    TUnzHandle unz(unzOpen64(archive.c_str()));
    if (!unz) {
        error = FillText(Tr("\"%s\" is not a Zip archive, or it cannot be read."), {archive});
        return false;
    }
    if (!LocateEntry(unz.get(), entryName)) {
        error = FillText(Tr("There is no entry \"%s\" in the archive \"%s\"."), {entryName, archive});
        return false;
    }
    const std::string reason = CopyEntryOut(unz.get(), fd);
    if (reason.empty())
        return true;
    error = FillText(Tr("Cannot extract \"%s\" to \"%s\". %s"), {entryName, destName, reason});
    return false;
}

bool ExtractZipEntry(const std::string& archive, const std::string& entryName, const std::string& dest,
                     std::string& error) {
    // The temporary file is made beside the resolved target, but the messages name dest as the
    // caller gave it.
    const std::string target = ResolveTarget(dest);
    TSiblingTemp temp;
    std::string reason;
    if (!temp.Create(target, reason)) {
        error = FillText(Tr("Cannot extract \"%s\" to \"%s\". %s"), {entryName, dest, reason});
        return false;
    }
    if (!ExtractZipEntryTo(archive, entryName, temp.Fd(), dest, error))
        return false;
    // Only a complete, checked extraction reaches MoveOver; every earlier return leaves the target
    // as it was.
    if (temp.MoveOver(target, reason))
        return true;
    error = FillText(Tr("Cannot extract \"%s\" to \"%s\". %s"), {entryName, dest, reason});
    return false;
}
