/*
 * Writes a file through a 64 KiB in-memory block: Create opens the path truncated, Write gathers
 * bytes into the block, and Flush passes the whole block to write() until every byte lands. Close
 * flushes what remains, then closes. Every failure is raised as EWriteError with the system's
 * text, so bytes accepted by one Write may fail only at a later Write or at Close.
 */
#include "output/OutputSink.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void RaiseSystemError(int code) {
    throw EWriteError(std::system_category().message(code));
}

} // namespace

void TFileSink::Create(const std::string& path) {
    Close();
    File = TFileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!File.IsOpen())
        RaiseSystemError(errno);
    Block.reserve(BlockSize);
}

void TFileSink::Write(const void* data, size_t count) {
    if (!File.IsOpen())
        RaiseSystemError(EBADF);
    if (Block.size() + count > BlockSize)
        Flush();
    // A piece at least a block long skips gathering. The block is empty here, because the check
    // above flushed it, so the piece is loaded and written at once.
    if (count >= BlockSize) {
        Block.assign(static_cast<const char*>(data), count);
        Flush();
        return;
    }
    Block.append(static_cast<const char*>(data), count);
}

void TFileSink::Flush() {
    const char* p = Block.data();
    size_t left = Block.size();
    while (left > 0) {
        ssize_t n = ::write(File.Get(), p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            RaiseSystemError(n < 0 ? errno : EIO);
        p += n;
        left -= static_cast<size_t>(n);
    }
    Block.clear();
}

void TFileSink::Close() {
    if (!File.IsOpen())
        return;
    try {
        Flush();
    } catch (...) {
        // The descriptor is dropped even when the last flush fails, so a second Close returns at
        // once.
        File.Reset();
        throw;
    }
    if (!File.Close())
        RaiseSystemError(errno);
}
