/*
 * Reads a whole regular file into memory under a size limit, reporting a missing, non-regular,
 * oversized or failed file as a distinct status, with errno where it helps.
 */
#include "base/RegularFile.h"

#include "base/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TRegularFileRead Failure(TRegularFileRead::TStatus status, int error = 0) {
    return {status, {}, error};
}

} // namespace

TRegularFileRead ReadRegularFile(const std::string& path, size_t limit) {
    // Checked before opening, so that a device is never opened, and again on what was opened.
    struct stat seen {};
    // A failed stat falls through, so that open reports why the path cannot be read.
    if (::stat(path.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode))
        return Failure(TRegularFileRead::NotRegular);
    // O_NONBLOCK keeps the open from waiting on a FIFO put in place after the stat; the fstat
    // below then rejects it.
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen())
        return errno == ENOENT || errno == ENOTDIR ? Failure(TRegularFileRead::Missing)
                                                   : Failure(TRegularFileRead::Failed, errno);
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0)
        return Failure(TRegularFileRead::Failed, errno);
    if (!S_ISREG(st.st_mode))
        return Failure(TRegularFileRead::NotRegular);
    if (static_cast<unsigned long long>(st.st_size) > limit)
        return Failure(TRegularFileRead::TooLarge);
    // Sized by fstat; one byte more shows a file that grew, which may still fit the limit.
    std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (text.size() > limit)
                break;
            // Grows by doubling up to limit + 1: with limit 100 and a 10-byte stat, the buffer
            // goes 11, 22, 44, 88, 101; filling 101 bytes means more than the limit.
            text.resize(std::min(text.size() * 2, limit + 1));
        }
        const ssize_t n = ::read(file.Get(), text.data() + got, text.size() - got);
        // An interrupted read is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failure(TRegularFileRead::Failed, errno);
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    // Only a file that grew past the limit while being read gets here with more than limit bytes.
    if (got > limit)
        return Failure(TRegularFileRead::TooLarge);
    text.resize(got);
    return {TRegularFileRead::Read, std::move(text), 0};
}
