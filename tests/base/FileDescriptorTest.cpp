#include "base/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

bool IsOpenFd(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// Both ends of a new pipe, each owned.
std::pair<TFileDescriptor, TFileDescriptor> Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    return {TFileDescriptor(fds[0]), TFileDescriptor(fds[1])};
}

TEST(FileDescriptor, AMovedDescriptorIsClosedOnceByItsLastOwner) {
    auto [read, write] = Pipe();
    const int fd = read.Get();
    {
        TFileDescriptor moved(std::move(read));
        EXPECT_FALSE(read.IsOpen());
        EXPECT_EQ(moved.Get(), fd);
    }
    EXPECT_FALSE(IsOpenFd(fd));
    // The number is handed out again; the moved-from owner must not close the new file.
    const int reused = ::dup2(write.Get(), fd);
    ASSERT_EQ(reused, fd);
    read.Reset();
    read = TFileDescriptor();
    EXPECT_TRUE(IsOpenFd(reused));
    ::close(reused);
}

TEST(FileDescriptor, AssignmentClosesWhatItReplaces) {
    auto [read, write] = Pipe();
    const int readFd = read.Get(), writeFd = write.Get();
    write = std::move(read);
    EXPECT_FALSE(IsOpenFd(writeFd));
    EXPECT_EQ(write.Get(), readFd);
    EXPECT_TRUE(IsOpenFd(readFd));
    auto& self = write;
    write = std::move(self);
    EXPECT_TRUE(IsOpenFd(readFd));
}

TEST(FileDescriptor, ReleaseResetAndClose) {
    auto [read, write] = Pipe();
    const int released = read.Release();
    EXPECT_FALSE(read.IsOpen());
    EXPECT_TRUE(IsOpenFd(released));
    ::close(released);

    // Reset leaves errno as the failure that led to it set it.
    const int writeFd = write.Get();
    errno = ENOENT;
    write.Reset();
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(IsOpenFd(writeFd));

    auto [in, out] = Pipe();
    const int outFd = out.Get();
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(IsOpenFd(outFd));
    EXPECT_TRUE(out.Close()); // nothing left to close

    const TFileDescriptor failedOpen(::open("/no/such/file", O_RDONLY));
    EXPECT_FALSE(failedOpen.IsOpen());
    EXPECT_EQ(failedOpen.Get(), -1);
}

} // namespace
