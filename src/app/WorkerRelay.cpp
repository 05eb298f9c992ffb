/*
 * Queues a worker's calls onto the relay's thread through Context. Call waits until its own ticket
 * has been served, and Post returns without waiting.
 */
#include "app/WorkerRelay.h"

void TWorkerRelay::Call(std::function<void()> call) {
    std::unique_lock lock(Mutex);
    if (Detached)
        return;
    const uint64_t ticket = ++Posted;
    QMetaObject::invokeMethod(
        &Context,
        [this, call = std::move(call), ticket] {
            call();
            std::lock_guard served(Mutex);
            Served = ticket;
            Done.notify_all();
        },
        Qt::QueuedConnection);
    // Waiting releases Mutex, so the queued lambda can lock it to record Served. Detach also wakes
    // this wait, which then returns without the call having run.
    Done.wait(lock, [&] { return Detached || Served >= ticket; });
}

void TWorkerRelay::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(&Context, std::move(call), Qt::QueuedConnection);
}

void TWorkerRelay::Detach() {
    std::lock_guard lock(Mutex);
    Detached = true;
    Done.notify_all();
}
