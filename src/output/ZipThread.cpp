/*
 * Runs one archiving job: RunZipJob checks the archive and picks the files by the job's mode (one
 * file, a list, or the rows of a catalogue query). It feeds each file to AddOne, which adds it and
 * tallies the outcome in a TZipRunResult. The stop flag is read before each file and the progress
 * callback is called after it. A Failed add or a database error ends the run with a message, but
 * the entries added so far stay for the caller to close. TZipThread runs the same function on a
 * worker thread, stores the result and sets Done before the end notice.
 */
#include "output/ZipThread.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "base/FillText.h"
#include "base/Translate.h"
#include "browse/QueryComposer.h"
#include "catalogue/CatalogueConnection.h"
#include "output/ZipSupport.h"

namespace {

// Returns false so that bool helpers can end with return Fail(...).
bool Fail(TZipRunResult& result, std::string message) {
    result.Failed = true;
    result.Error = std::move(message);
    return false;
}

// Adds one file and counts it; false when the run must end at this file.
bool AddOne(TZipArchive& archive, const std::string& path, TZipRunResult& result) {
    const TZipAddResult added = archive.AddFile(path);
    switch (added.Outcome) {
    case TZipAddOutcome::Added:
        ++result.Added;
        result.Replaced += added.ReplacedOld ? 1 : 0;
        if (added.Renamed)
            result.Renamed.push_back(path + " -> " + added.EntryName);
        break;
    case TZipAddOutcome::Missing:
        ++result.Missing;
        break;
    case TZipAddOutcome::Duplicate:
        ++result.Duplicates;
        break;
    // A failed file is not counted in Done, so Done stays at the files handled before it; Missing
    // and Duplicate files still count.
    case TZipAddOutcome::Failed:
        return Fail(result, archive.LastError());
    }
    ++result.Done;
    return true;
}

void RunList(TZipArchive& archive, const std::vector<std::string>& files, const std::atomic<bool>& stop,
             const TZipProgress& progress, TZipRunResult& result) {
    // The total is known from the list before the first file, so the progress has a fixed
    // denominator.
    result.Total = static_cast<int>(files.size());
    for (const std::string& path : files) {
        // Stop is tested only before a file, so a file already begun is always finished first.
        if (stop) {
            result.Stopped = true;
            return;
        }
        if (!AddOne(archive, path, result))
            return;
        if (progress)
            progress(result.Done, result.Total);
    }
}

// Matches case-insensitively and takes the first match, so "FileName" counts; -1 means no such
// column.
int FileNameColumn(const TSqlStatement& query) {
    for (int i = 0; i < query.ColumnCount(); ++i)
        if (::strcasecmp(query.ColumnName(i).c_str(), "filename") == 0)
            return i;
    return -1;
}

// The rows are counted before the first file, so that the progress has its total from the start:
// by a count of the unsorted rows when given, else by running the query once more. The catalogue
// connection only reads, so running the user's own text twice changes nothing.
int CountRows(TCatalogueConnection& db, TSqlStatement& query, const std::string& unsortedSql) {
    if (!unsortedSql.empty()) {
        TSqlStatement count = db.Prepare(CountSQL(unsortedSql));
        // A count query that gives no row counts as 0.
        return db.Step(count) ? static_cast<int>(count.ColumnInt64(0)) : 0;
    }
    int rows = 0;
    while (db.Step(query))
        ++rows;
    // Rewinds the statement so that the run loop starts again at the first row.
    query.Reset();
    return rows;
}

void RunQuery(TZipArchive& archive, const TZipJob& job, const std::atomic<bool>& stop,
              const TZipProgress& progress, TZipRunResult& result) {
    TCatalogueConnection& db = *job.Catalogue;
    const bool all = job.Mode == TZipMode::All;
    TSqlStatement query = db.Prepare(all ? "SELECT filename FROM tablatures;" : job.Sql);
    const int column = FileNameColumn(query);
    if (column < 0) {
        Fail(result, Tr("The query gives no \"filename\" column."));
        return;
    }
    // All passes no unsorted text, so its fixed query is counted by running it once.
    result.Total = CountRows(db, query, all ? std::string() : job.UnsortedSql);
    while (db.Step(query)) {
        if (stop) {
            result.Stopped = true;
            return;
        }
        // A NULL filename is passed on as an empty path rather than skipped.
        const std::string path = query.ColumnIsNull(column) ? std::string() : query.ColumnText(column);
        if (!AddOne(archive, path, result))
            return;
        if (progress)
            progress(result.Done, std::max(result.Done, result.Total));
    }
}

void RunCatalogue(TZipArchive& archive, const TZipJob& job, const std::atomic<bool>& stop,
                  const TZipProgress& progress, TZipRunResult& result) {
    try {
        RunQuery(archive, job, stop, progress, result);
    } catch (const EDatabaseError& e) {
        Fail(result, e.what()); // translated already
    }
}

} // namespace

TZipRunResult RunZipJob(TZipArchive& archive, const TZipJob& job, const std::atomic<bool>& stop,
                        const TZipProgress& progress) {
    TZipRunResult result;
    if (!archive.Usable()) {
        // The archive's own message is reused when it has one.
        Fail(result, archive.LastError().empty() ? Tr("The archive is not open.") : archive.LastError());
        return result;
    }
    switch (job.Mode) {
    case TZipMode::Current:
        // Total is 1 even when Files is empty; then nothing is added and Done stays 0. This mode
        // never calls progress.
        result.Total = 1;
        if (stop)
            result.Stopped = true;
        else if (!job.Files.empty())
            AddOne(archive, job.Files.front(), result);
        break;
    case TZipMode::Selected:
        RunList(archive, job.Files, stop, progress, result);
        break;
    case TZipMode::Displayed:
    case TZipMode::All:
        if (!job.Catalogue || !job.Catalogue->IsOpen())
            Fail(result, Tr("The catalogue is not open."));
        else
            RunCatalogue(archive, job, stop, progress, result);
        break;
    default:
        Fail(result, Tr("Unknown archiving mode."));
    }
    return result;
}

// Example: 1 of 3 gives 33, 2 of 3 gives 67; a zero total gives 0 rather than a division.
int ZipPercent(int done, int total) {
    if (total <= 0)
        return 0;
    return static_cast<int>(std::lround(100.0 * done / total));
}

std::string ZipRunSummary(const TZipRunResult& result) {
    const std::string added = std::to_string(result.Added), missing = std::to_string(result.Missing);
    // Only Added and Missing appear; TrN picks the plural form by Added.
    if (result.Stopped)
        return FillText(TrN("Archiving stopped: %d file added, %d missing.",
                            "Archiving stopped: %d files added, %d missing.", result.Added),
                        {added, missing});
    return FillText(TrN("%d file added, %d missing.", "%d files added, %d missing.", result.Added),
                    {added, missing});
}

TZipThread::TZipThread(TZipArchive& archive, TZipJob job, TZipProgress progress, std::function<void()> ended)
    : Archive(archive), Job(std::move(job)), Progress(std::move(progress)), Ended(std::move(ended)) {}

TZipThread::~TZipThread() {
    // Stop first, so the join waits at most for the file in progress.
    RequestStop();
    Wait();
}

void TZipThread::Start() {
    // A second Start while a worker exists does nothing.
    if (Worker.joinable())
        return;
    Worker = std::thread([this] {
        // Outcome is written before the atomic Done is set, so any thread that sees Finished()
        // true also sees the whole result.
        Outcome = RunZipJob(Archive, Job, Stop, Progress);
        Done = true;
        // Ended runs on the worker after Done, so Finished() is already true inside the notice.
        if (Ended)
            Ended();
    });
}

void TZipThread::Wait() {
    if (Worker.joinable())
        Worker.join();
}
