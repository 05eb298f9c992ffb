/*
 * Each closing path clears Fd through Release before calling close, so a descriptor is never
 * closed twice.
 */
#include "base/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    // Without this check a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        Reset();
        Fd = other.Release();
    }
    return *this;
}

int TFileDescriptor::Release() noexcept {
    const int fd = Fd;
    Fd = -1;
    return fd;
}

void TFileDescriptor::Reset() noexcept {
    if (Fd < 0)
        return;
    const int saved = errno;
    ::close(Release());
    errno = saved;
}

bool TFileDescriptor::Close() noexcept {
    if (Fd < 0)
        return true;
    return ::close(Release()) == 0 || errno == EINTR;
}
