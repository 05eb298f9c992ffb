#include "browse/QueryThreads.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#endif

// The worker of one manager. It sleeps until a request is pending, runs it, posts the result to
// the main thread without waiting for it, and sleeps again.
class TQThread {
public:
    explicit TQThread(TQThreadManager& owner) : Owner(owner), Thread(QThread::create([this] { Run(); })) {
        Thread->setObjectName("Query worker");
        Thread->start(QThread::LowPriority);
    }
    TQThread(const TQThread&) = delete;
    TQThread& operator=(const TQThread&) = delete;

    void SetPending(std::optional<TQThreadManager::TRequest> request) {
        std::lock_guard lock(Mutex);
        Pending = std::move(request);
        WakeUp.notify_one();
    }
    void RequestStop() {
        std::lock_guard lock(Mutex);
        StopRequested = true;
        Pending.reset();
        WakeUp.notify_one();
    }
    bool IsIdle() const {
        std::lock_guard lock(Mutex);
        return !Pending && !Running && InFlight == 0;
    }
    // The main thread has taken a posted result.
    void ResultTaken() {
        std::lock_guard lock(Mutex);
        --InFlight;
    }
    bool HasExited() const { return Exited; }
    void Join() { Thread->wait(); }

private:
    void Run();
    std::optional<TQThreadManager::TRequest> Take();
    TQThreadManager::TResult Execute(const TQThreadManager::TRequest& request);

    TQThreadManager& Owner;
    mutable std::mutex Mutex;
    std::condition_variable WakeUp;
    std::optional<TQThreadManager::TRequest> Pending;
    bool Running = false;
    int InFlight = 0;
    bool StopRequested = false;
    std::atomic<bool> Exited = false;
    std::unique_ptr<QThread> Thread;
};

namespace {

void LowerPriority() {
#ifdef __linux__
    // Qt's thread priorities change nothing in Linux's normal scheduling class; the nice value,
    // which Linux keeps per thread, does.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, nice + 1);
#endif
}

} // namespace

void TQThread::Run() {
    LowerPriority();
    while (std::optional<TQThreadManager::TRequest> request = Take()) {
        TQThreadManager::TResult result = Execute(*request);
        {
            std::lock_guard lock(Mutex);
            Running = false;
            ++InFlight;
        }
        // Posted to the manager's context object: a manager gone meanwhile takes its events along.
        QMetaObject::invokeMethod(
            &Owner.MainThreadContext,
            [owner = &Owner, result = std::move(result)]() mutable { owner->HandOver(result); },
            Qt::QueuedConnection);
    }
    // Exited is the last touch of this object: from then on the owner may join the thread and free it.
    QObject* const context = &Owner.MainThreadContext;
    Exited = true;
    // Wakes a main thread that waits for the exit in its event loop.
    QMetaObject::invokeMethod(
        context, [] {}, Qt::QueuedConnection);
}

// Waits for a request; none once a stop is asked for. A request posted while the last one ran is
// taken at once, so no request is lost between two waits.
std::optional<TQThreadManager::TRequest> TQThread::Take() {
    std::unique_lock lock(Mutex);
    WakeUp.wait(lock, [&] { return Pending || StopRequested; });
    if (StopRequested)
        return std::nullopt;
    Running = true;
    return std::exchange(Pending, std::nullopt);
}

TQThreadManager::TResult TQThread::Execute(const TQThreadManager::TRequest& request) {
    TQThreadManager::TResult result;
    result.Generation = request.Generation;
    try {
        result.Rows = Owner.Runner(request.Sql);
    } catch (const std::exception& e) {
        result.Failed = true;
        result.Error = e.what();
    } catch (...) {
        result.Failed = true;
        result.Error = "unknown error";
    }
    return result;
}

TQThreadManager::TQThreadManager(TQueryAttach attach, TQueryRunner runner)
    : Attach(std::move(attach)), Runner(std::move(runner)), Worker(std::make_unique<TQThread>(*this)) {}

TQThreadManager::~TQThreadManager() {
    Stop();
    WaitFinished();
}

void TQThreadManager::Post(std::string sql) {
    if (Stopping)
        return;
    if (sql.empty())
        return Worker->SetPending(std::nullopt);
    Worker->SetPending(TRequest{std::move(sql), ++Generation});
}

bool TQThreadManager::IsIdle() const {
    return Worker->IsIdle();
}

void TQThreadManager::RefillInPlace(const std::string& sql) {
    NoteInPlaceRefill();
    Attach(InPlaceRunner ? InPlaceRunner(sql) : Runner(sql));
}

void TQThreadManager::NoteInPlaceRefill() {
    Worker->SetPending(std::nullopt);
    Floor = ++Generation;
}

void TQThreadManager::Stop() {
    Stopping = true;
    Worker->RequestStop();
}

void TQThreadManager::WaitFinished() {
    while (!Worker->HasExited())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    Worker->Join();
    // Results posted before the exit are attached, as a running query's is.
    QCoreApplication::sendPostedEvents(&MainThreadContext);
}

void TQThreadManager::HandOver(TResult& result) {
    Worker->ResultTaken();
    if (result.Generation < Floor)
        return;
    if (result.Failed)
        return ReportFailure(result.Error);
    // An exception escaping here would cross the event loop.
    try {
        Attach(std::move(result.Rows));
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    }
}

void TQThreadManager::ReportFailure(const std::string& message) {
    if (OnFailure)
        OnFailure(message);
}

void WaitUntilIdle(std::span<TQThreadManager* const> managers) {
    const auto idle = [](const TQThreadManager* m) { return m->IsIdle(); };
    // A worker that turns idle has posted its result, which wakes this loop.
    while (!std::all_of(managers.begin(), managers.end(), idle))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

void StopAll(std::span<TQThreadManager* const> managers) {
    for (TQThreadManager* m : managers)
        m->Stop();
    for (TQThreadManager* m : managers)
        m->WaitFinished();
}
