#pragma once

// Owns one open file descriptor (or none, -1) and closes it exactly once: whichever object holds it
// last after moves closes it on Reset, Close or destruction.
class TFileDescriptor {
public:
    TFileDescriptor() = default;
    // Takes fd over; a negative value (a failed open) holds none.
    explicit TFileDescriptor(int fd) noexcept : Fd(fd < 0 ? -1 : fd) {}
    ~TFileDescriptor() { Reset(); }
    TFileDescriptor(TFileDescriptor&& other) noexcept : Fd(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const noexcept { return Fd; }
    bool IsOpen() const noexcept { return Fd >= 0; }
    // Gives the descriptor up without closing it.
    int Release() noexcept;
    // Closes without looking at the outcome; errno stays as it was, so error paths may use it.
    void Reset() noexcept;
    // Closes; false with errno set when the close failed (a write-back error may surface only
    // here). An interrupted close counts as done: Linux has released the descriptor then.
    bool Close() noexcept;

private:
    int Fd = -1;
};
