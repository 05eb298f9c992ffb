#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Runs a worker's calls on the thread that made the relay, whose window shows the worker's progress.
//
// Thread safety: Call and Post belong to the worker; the constructor, Detach and the destructor to
// the relay's own thread. Call blocks the worker until its call has run on that thread, so that
// thread must never wait for the worker while a call may be pending: it calls Detach first, which
// makes the pending Call and every later one return at once (Call must never come from the relay's
// own thread). The relay is destroyed only after the worker has ended, which drops the calls not yet
// run.
class TWorkerRelay {
public:
    // Runs call on the relay's thread and returns once it has run, or at once after Detach.
    void Call(std::function<void()> call);
    // Queues call on the relay's thread without waiting for it.
    void Post(std::function<void()> call);
    void Detach();

private:
    std::mutex Mutex;
    std::condition_variable Done;
    uint64_t Posted = 0, Served = 0;
    bool Detached = false;
    // Destroyed first, dropping calls not yet run.
    QObject Context;
};
