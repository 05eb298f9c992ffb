#pragma once

#include "browse/ResultSet.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// Shows the rows of a finished query in the list. Called on the main thread.
using TQueryAttach = std::function<void(std::shared_ptr<const TResultSet> rows)>;

// Runs one SQL text to a finished result, or throws. Called on the worker thread, and on the main
// thread for refills in place.
using TQueryRunner = std::function<std::shared_ptr<const TResultSet>(const std::string& sql)>;
// Told the message of a worker's query that failed; the list keeps its rows. Main thread.
using TQueryFailure = std::function<void(const std::string& message)>;

class TQThread;

// The main-thread side of one list's query worker. Post hands over an SQL text; the worker runs it
// off the main thread and posts the result back (a queued call that it does not wait for), which
// is attached to the list on the main thread. Only the newest text posted while a query runs is run next, a
// running query is never interrupted, and a result is attached only while it is newer than the list's rows: a
// refill in place made after its request drops it.
//
// Thread safety: every member is for the main thread, the thread that created the manager and runs
// its event loop. The pending request and the worker's busy state cross threads under the worker's
// mutex; results reach the main thread as queued calls, so the attach, the generations and the
// failure handler need no lock. A manager must be stopped while the application object still
// exists. The runner must be safe to call from the worker while the main thread runs the in-place
// runner; the two should read through connections of their own, so that neither waits for the
// other's query.
class TQThreadManager {
public:
    TQThreadManager(TQueryAttach attach, TQueryRunner runner);
    // Stops the worker: lets a running query finish and be attached, runs nothing newer.
    ~TQThreadManager();
    TQThreadManager(const TQThreadManager&) = delete;
    TQThreadManager& operator=(const TQThreadManager&) = delete;

    void SetFailureHandler(TQueryFailure onFailure) { OnFailure = std::move(onFailure); }
    // Runs the refills in place on the main thread; the worker's runner when none is set.
    void SetInPlaceRunner(TQueryRunner runner) { InPlaceRunner = std::move(runner); }

    // Makes sql the text run next, dropping an older one not yet taken. An empty text only drops.
    // Ignored once the manager is stopping.
    void Post(std::string sql);
    // Idle: nothing pending, no query running and no result on its way to this thread.
    bool IsIdle() const;

    // Refills the list at once on this thread: drops the pending text, runs sql with the in-place
    // runner and attaches the result; the runner's exceptions reach the caller and leave the list
    // as it was. A worker result requested before this call is no longer attached.
    void RefillInPlace(const std::string& sql);
    // For rows given to the target by other means: drops the pending text, and the result of a
    // request made before this call is no longer attached.
    void NoteInPlaceRefill();

    // Asks the worker to end after its current query, without waiting; nothing newer runs.
    void Stop();
    bool IsStopping() const { return Stopping; }
    // Serves events (user input excepted) until the stopped worker has ended, then joins it.
    void WaitFinished();

private:
    friend class TQThread;
    struct TRequest {
        std::string Sql;
        uint64_t Generation = 0;
    };
    struct TResult {
        uint64_t Generation = 0;
        std::shared_ptr<const TResultSet> Rows;
        std::string Error;
        bool Failed = false;
    };

    // Run on the main thread as the worker's queued call.
    void HandOver(TResult& result);
    void ReportFailure(const std::string& message);

    TQueryAttach Attach;
    TQueryRunner Runner;
    TQueryRunner InPlaceRunner;
    TQueryFailure OnFailure;
    // Numbers every request and refill in place; results requested before Floor are dropped.
    uint64_t Generation = 0;
    uint64_t Floor = 0;
    bool Stopping = false;
    QObject MainThreadContext;
    std::unique_ptr<TQThread> Worker;
};

// Serves events, user input excepted, until every manager is idle, the chains of refills they cause
// included.
void WaitUntilIdle(std::span<TQThreadManager* const> managers);
// Stops all managers first and then waits for each, so that a result attached during the wait
// starts no query on a manager still to be waited for.
void StopAll(std::span<TQThreadManager* const> managers);
