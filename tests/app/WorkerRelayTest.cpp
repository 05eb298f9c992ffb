#include "app/WorkerRelay.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Waits for done without serving events, up to a deadline; then serves events until done, so that a
// worker stuck in a call fails the test instead of hanging it.
bool EndedWithoutEvents(const std::atomic<bool>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    const bool ended = done;
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ended;
}

} // namespace

TEST(WorkerRelay, CallRunsOnTheRelaysThreadAndTheWorkerWaitsForIt) {
    TWorkerRelay relay;
    QThread* const relayThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    int seenAfterCall = 0;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        int value = 0;
        relay.Call([&] {
            ranOn = QThread::currentThread();
            value = 42;
        });
        seenAfterCall = value;
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned) << "Call returned before the relay's thread served it";
    while (!returned)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(ranOn, relayThread);
    EXPECT_EQ(seenAfterCall, 42);
}

// The relay's thread stops serving events and waits for the worker, as a window does when its event
// loop is told to quit: Detach frees the pending call and every later one, which never run.
TEST(WorkerRelay, DetachFreesAWorkerWaitingInCall) {
    int ran = 0;
    std::atomic<bool> calling{false}, ended{false};
    {
        TWorkerRelay relay;
        std::thread worker([&] {
            calling = true;
            relay.Call([&] { ++ran; });
            relay.Call([&] { ++ran; });
            ended = true;
        });
        while (!calling)
            std::this_thread::yield();
        std::this_thread::sleep_for(20ms);
        relay.Detach();
        EXPECT_TRUE(EndedWithoutEvents(ended));
        worker.join();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}

// The worker's last act posts its end notice and goes; the notice runs on the relay's thread, unless
// the relay went first.
TEST(WorkerRelay, PostDoesNotWaitAndDiesWithTheRelay) {
    for (const bool relayOutlivesNotice : {true, false}) {
        SCOPED_TRACE(relayOutlivesNotice ? "served" : "relay destroyed first");
        QThread* ranOn = nullptr;
        std::atomic<bool> ended{false};
        {
            TWorkerRelay relay;
            std::thread worker([&] {
                relay.Post([&] { ranOn = QThread::currentThread(); });
                ended = true;
            });
            EXPECT_TRUE(EndedWithoutEvents(ended));
            worker.join();
            if (relayOutlivesNotice)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ranOn, relayOutlivesNotice ? QThread::currentThread() : nullptr);
    }
}
