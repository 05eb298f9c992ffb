/*
 * Reads one queued tablature file's header into the writer slot reserved for it and records the
 * outcome on the job. ReadFileJob clears the outcome fields and turns a stop into a skip and any
 * unexpected exception into a stored failure. ReadRow checks the path, opens the file by name
 * within the job's open folder, reads the header through the format, then fills in size, date and
 * name.
 */
#include "catalogue/FileJob.h"

#include "base/SystemError.h"
#include "base/Utf8.h"
#include "catalogue/CatalogueStore.h"
#include "readers/TabFormats.h"
#include "readers/TabRead.h"

#include <cerrno>
#include <string_view>

namespace {

void Fail(TFileJob& job, std::string_view path, std::string_view message) {
    job.ErrorPath = path;
    job.Error = message;
}

std::string OpenFailure(const std::string& path, int err) {
    return "Cannot open file \"" + path + "\". " + SystemErrorText(err);
}

void ReadRow(TFileJob& job, TFileTabStream& stream) {
    const std::string& path = job.Path;
    if (!IsValidUtf8(path))
        return Fail(job, ToValidUtf8(path), "File name is not valid UTF-8");
    // A path the catalogue cannot hold whole would be stored as another, missing file.
    if (path.size() >= TabPathSize)
        return Fail(job, path, OpenFailure(path, ENAMETOOLONG));
    // Only the name part is opened, relative to the folder, so the full path's length never
    // matters to the open call.
    if (!stream.OpenAt(::dirfd(job.Folder.get()), path.c_str() + job.NameAt))
        return Fail(job, path, OpenFailure(path, errno));
    TabInfo& info = *job.Row;
    try {
        job.Format->Read(stream, info);
    } catch (const ETabError& e) {
        // Closed before returning so the same stream can take the next job.
        stream.Close();
        return Fail(job, path, e.what());
    } catch (const EStreamError& e) {
        stream.Close();
        return Fail(job, path, e.what());
    }
    info.FileSize = static_cast<int32_t>(static_cast<uint32_t>(stream.Size()));
    info.FileDate = PackDosDateTime(stream.ModifiedTime());
    stream.Close();
    CopyToField(info.FileName, TabPathSize, path);
    job.Stored = true;
}

} // namespace

void ReadFileJob(TFileJob& job, TFileTabStream& stream) {
    job.Stored = false;
    job.Skipped = false;
    job.Failure = nullptr;
    if (stream.StopRequested()) {
        job.Skipped = true;
        return;
    }
    try {
        ReadRow(job, stream);
    } catch (const EReadStopped&) {
        stream.Close();
        job.Skipped = true;
    } catch (...) {
        stream.Close();
        job.Failure = std::current_exception();
    }
}
