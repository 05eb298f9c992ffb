/*
 * Implements the byte streams the readers pull from: a memory stream that copies out of
 * caller-owned bytes, and a file stream that opens only regular files and serves sequential reads
 * from an 8 KiB buffer refilled by read. ReadAt on the file goes straight to the file with pread,
 * leaving the buffer and position untouched. The stop flag is checked before each buffer refill
 * and each ReadAt, so a long read ends with EReadStopped. Read returns 0 until OpenAt has
 * succeeded.
 */
#include "readers/TabStream.h"

#include "readers/TabInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Streams without random access keep this default, so a reader that needs ReadAt fails with
// ETabError on them rather than reading wrong bytes.
size_t TTabStream::ReadAt(uint64_t, void*, size_t) {
    throw ETabError("The stream cannot be read at an offset");
}

TMemoryTabStream::TMemoryTabStream(const void* data, size_t size)
    : Data(static_cast<const unsigned char*>(data)), Length(size) {}

size_t TMemoryTabStream::Read(void* buffer, size_t count) {
    // Pos never passes Length, so the subtraction cannot wrap; at the end n is 0, which Read's
    // callers take as the end of the data.
    const size_t n = std::min(count, Length - Pos);
    if (n > 0)
        std::memcpy(buffer, Data + Pos, n);
    Pos += n;
    return n;
}

size_t TMemoryTabStream::ReadAt(uint64_t offset, void* buffer, size_t count) {
    // This check also keeps Length - offset below from wrapping.
    if (offset >= Length)
        return 0;
    // For example, Length 100, offset 90 and count 32 copy 10 bytes.
    const size_t n = std::min<uint64_t>(count, Length - offset);
    std::memcpy(buffer, Data + offset, n);
    return n;
}

TFileTabStream::~TFileTabStream() {
    Close();
}

bool TFileTabStream::Open(const char* path) {
    return OpenAt(AT_FDCWD, path);
}

// O_NONBLOCK: opening a fifo must not wait for a writer before fstat refuses it.
bool TFileTabStream::OpenAt(int dirFd, const char* name) {
    // Closing first means a refused open leaves the stream closed rather than still on the earlier
    // file.
    Close();
    // O_CLOEXEC keeps the descriptor from child processes, and O_NOCTTY stops a terminal from
    // becoming the controlling terminal.
    TFileDescriptor file(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.IsOpen())
        return false;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        // After a successful fstat errno is stale, so a fifo or device gets EINVAL of its own.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // The stream takes the descriptor only after every check has passed.
    File = std::move(file);
    FileSize = static_cast<uint64_t>(st.st_size);
    MTime = st.st_mtim.tv_sec;
    Pos = 0;
    // Emptying the buffer keeps a reopened stream from handing out bytes of the previous file.
    BufStart = BufEnd = 0;
    ReadSize = FirstReadSize;
    return true;
}

void TFileTabStream::Close() {
    File.Reset();
}

void TFileTabStream::CheckStop() const {
    if (StopRequested())
        throw EReadStopped();
}

size_t TFileTabStream::Read(void* buffer, size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count && File.IsOpen()) {
        // The stop flag is looked at only on a refill, so bytes already buffered are still
        // delivered after a stop request.
        if (BufStart == BufEnd) {
            CheckStop();
            ssize_t got;
            do
                got = ::read(File.Get(), Buffer, ReadSize);
            while (got < 0 && errno == EINTR);
            // Only the first refill is limited to FirstReadSize; every later one asks for the
            // whole buffer.
            ReadSize = BufferSize;
            if (got < 0)
                throw EStreamError();
            // At the end of the file the loop stops and returns what it gathered, which may be
            // fewer than count.
            if (got == 0)
                break;
            BufStart = 0;
            BufEnd = static_cast<size_t>(got);
        }
        // With count 10 and 3 bytes left in the buffer, 3 are copied and the next round refills.
        const size_t n = std::min(count - done, BufEnd - BufStart);
        std::memcpy(out + done, Buffer + BufStart, n);
        BufStart += n;
        done += n;
    }
    // Pos counts bytes delivered, so it trails the file offset by whatever is still buffered.
    Pos += done;
    return done;
}

size_t TFileTabStream::ReadAt(uint64_t offset, void* buffer, size_t count) {
    CheckStop();
    if (!File.IsOpen() || offset >= FileSize)
        return 0;
    ssize_t got;
    do
        got = ::pread(File.Get(), buffer, count, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw EStreamError();
    return static_cast<size_t>(got);
}
