#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A FIFO whose readers are let go: whoever opens it for reading gets end of file at once instead
// of waiting for a writer for ever, so code that reads it fails a test instead of hanging it.
class TReleasedFifo {
public:
    explicit TReleasedFifo(const std::string& path) {
        EXPECT_EQ(mkfifo(path.c_str(), 0644), 0) << path << ": " << strerror(errno);
        Releaser = std::thread([this, path] {
            while (!Stop) {
                // Succeeds only while a reader has it open; closing gives that reader end of file.
                const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    close(fd);
                    ++Readers;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~TReleasedFifo() {
        Stop = true;
        Releaser.join();
    }
    TReleasedFifo(const TReleasedFifo&) = delete;
    TReleasedFifo& operator=(const TReleasedFifo&) = delete;

    // How many times a reader had it open.
    int ReaderCount() const { return Readers; }

private:
    std::atomic<bool> Stop{false};
    std::atomic<int> Readers{0};
    std::thread Releaser;
};
