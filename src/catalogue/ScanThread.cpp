#include "catalogue/ScanThread.h"

#include "base/FillText.h"
#include "base/SystemError.h"
#include "base/Translate.h"
#include "base/TypeName.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/FolderWalk.h"
#include "readers/TabFormats.h"
#include "readers/TabRead.h"

#include <cstring>
#include <sys/stat.h>

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TScanThread::TScanThread(std::vector<std::string> dirs, uint8_t tabTypes, const std::string& dbFile,
                         IScanProgress* progress, std::string codePage)
    : Dirs(std::move(dirs)), TabTypes(tabTypes), CodePage(std::move(codePage)), Progress(progress) {
    ZeroField(DBFile, sizeof DBFile);
    CopyToField(DBFile, sizeof DBFile, dbFile);
    DBFileTooLong = dbFile.size() >= sizeof DBFile || dbFile.find('\0') != std::string::npos;
}

TScanThread::~TScanThread() {
    Terminate();
    WaitFor();
}

void TScanThread::Start() {
    if (!Worker.joinable() && !Done.load())
        Worker = std::thread([this] { Run(); });
}

void TScanThread::WaitFor() {
    if (Worker.joinable())
        Worker.join();
}

void TScanThread::Run() {
    try {
        Execute();
    } catch (const std::exception& e) {
        if (FailureText.empty())
            SetFailure(DBFile, TypeName(e) + ": " + e.what());
    }
    Store = nullptr;
    Done.store(true);
    if (Progress)
        Progress->ScanEnded();
}

bool TScanThread::OpenOrCreate(const std::string& dbPath, TNewCatalogueFile& fresh, bool& clearFailed) {
    struct stat st {};
    if (::stat(dbPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (const std::string refusal = ScanRefusal(dbPath); !refusal.empty()) {
            SetFailure(dbPath, refusal);
            return false;
        }
        if (Store->OpenCatalogue(dbPath)) {
            clearFailed = !Store->ClearCatalogue();
            return true;
        }
        AddError(dbPath, Tr("Database file corrupted; recreating."));
    } else if (fresh.Active()) {
        if (Store->CreateCatalogue(fresh.Path()))
            return true;
        fresh.Abandon(); // such as a hidden name too long for SQLite: the file itself is tried
    }
    if (Store->CreateCatalogue(dbPath))
        return true;
    SetFailure(dbPath, Tr("Cannot create database"));
    return false;
}

void TScanThread::Execute() {
    AddedCount = 0;
    ErrorTotal = 0;
    const std::string dbPath = DBFile;
    if (DBFileTooLong) {
        SetFailure(dbPath, Tr("Cannot create database"));
        return;
    }
    TNewCatalogueFile fresh(dbPath);
    TCatalogueStore store(CodePage);
    Store = &store;
    bool clearFailed = false;
    if (!OpenOrCreate(dbPath, fresh, clearFailed))
        return;
    StartTick = std::chrono::steady_clock::now();
    // Emptying the table, the folder list and the rows share one transaction; when it cannot be
    // set up nothing is written, rather than appending to or reporting over the old rows.
    if (clearFailed || !store.WriteDirectories(Dirs) || !store.BeginTablatures()) {
        SetFailure(dbPath, Tr("Cannot write database"));
        return;
    }
    try {
        WalkAndStore(store);
    } catch (const std::exception& e) {
        AddError(dbPath, TypeName(e) + ": " + e.what());
    }
    // Also after a failure of the walk: the rows read so far are kept. Rows, indexes, folder list,
    // error list and the record of the update are committed together; a scan that fails or dies
    // before that commit leaves the previous catalogue whole.
    if (!store.IndexTablatures()) {
        SetFailure(dbPath, Tr("Cannot write database"));
        return;
    }
    EndTick = std::chrono::steady_clock::now();
    ElapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(EndTick - StartTick).count();
    if (!store.WriteErrors(ErrorList) || !store.WriteInfo(ElapsedMs, ErrorCount()) || !store.Commit()) {
        SetFailure(dbPath, Tr("Cannot write database"));
        return;
    }
    store.CloseCatalogue();
    if (!fresh.Place()) {
        SetFailure(dbPath, Tr("Cannot write database"));
        return;
    }
    StageText = Tr("Done.");
    DirText.clear();
    ShowProgress();
}

// The rows go to the store on the writer's thread, and files are read on a helper thread as well;
// both are joined on every way out of here, the reader first, as it fills the writer's slots.
void TScanThread::WalkAndStore(TCatalogueStore& store) {
    // Only the rows the store takes are counted, so the count is always that of the rows; a row it
    // refuses gets an error line once the writer has finished.
    std::vector<std::string> refused;
    TTablatureWriter writer([this, &store, &refused](const TabInfo& row) {
        if (store.AddTablature(row))
            AddedCount.fetch_add(1, std::memory_order_relaxed);
        else
            refused.emplace_back(row.FileName, ::strnlen(row.FileName, TabPathSize));
    });
    TReadAhead reads(
        writer, [this](const TFileJob& job) { RetireFile(job); }, &TerminateRequested);
    Reads = &reads;
    struct TForget {
        TReadAhead*& Reads;
        ~TForget() { Reads = nullptr; }
    } forget{Reads};
    WalkRoots();
    reads.Drain();
    StageText = Tr("Finishing...");
    DirText.clear();
    ShowProgress();
    writer.Finish();
    for (std::string& path : refused)
        AddError(std::move(path), Tr("Cannot write database"));
}

// Termination is not tested here: a cancelled scan still announces the remaining roots, and the
// walk returns at once for each. The files of the roots before are read and counted first.
void TScanThread::WalkRoots() {
    TFolderWalk walk([this] { return Terminated(); },
                     [this](const std::shared_ptr<DIR>& folder, const std::string& path, size_t nameAt) {
                         ProcessFile(folder, path, nameAt);
                     },
                     [this](const std::string& path, int err) { FolderFailed(path, err); });
    for (const std::string& root : Dirs) {
        if (!IsFolder(root))
            continue;
        Reads->Drain();
        StageText = Tr("Processing directory:");
        DirText = root;
        ShowProgress();
        walk.Walk(root);
    }
}

// The file is queued to be opened by its name in the open folder; path is what the catalogue records.
void TScanThread::ProcessFile(const std::shared_ptr<DIR>& folder, const std::string& path, size_t nameAt) {
    const TTabFormat* format = FindTabFormat(TabExtension(path), TabTypes);
    if (format)
        Reads->Add(folder, path, nameAt, *format);
}

// The files queued before are retired first, so the error lines keep the order of the walk.
void TScanThread::FolderFailed(const std::string& path, int err) {
    Reads->Drain();
    AddError(path, FillText(Tr("Cannot open folder \"%s\". %s"), {path, SystemErrorText(err)}));
}

// Called for each file in the order of the walk.
void TScanThread::RetireFile(const TFileJob& job) {
    if (!job.Stored && !job.Skipped)
        AddError(job.ErrorPath, job.Error);
}

void TScanThread::AddError(std::string path, std::string message) {
    ErrorList.push_back({std::move(path), std::move(message)});
    ErrorTotal.fetch_add(1, std::memory_order_relaxed);
}

void TScanThread::SetFailure(const std::string& path, const std::string& message) {
    FailureText = path + ": " + message;
}

void TScanThread::ShowProgress() {
    if (Progress)
        Progress->ShowProgress(StageText, DirText);
}
