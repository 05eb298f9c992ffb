/*
 * Writes a PDF through QPdfWriter into a temporary file beside the target, via a file-descriptor
 * device that buffers output and records the errno of the first failed write. Open makes the
 * temporary file, the device and the writer in that order; pages are painted on Device; Commit
 * flushes the buffer and moves the temporary file over the target.
 */
#include "app/print/PdfFileOutput.h"

#include "base/SystemError.h"

#include <QPageLayout>
#include <QPdfWriter>

#include <cerrno>
#include <unistd.h>

namespace {

// Writes smaller than this are gathered; a write at least this large goes straight to the
// descriptor once the buffer is flushed.
constexpr size_t BufferSize = 64 * 1024;

} // namespace

TFdWriteDevice::TFdWriteDevice(int fd) : Fd(fd) {
    Buffer.reserve(BufferSize);
    // Unbuffered makes QIODevice pass every write straight to writeData, leaving the buffering to
    // Buffer.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

TFdWriteDevice::~TFdWriteDevice() = default;

bool TFdWriteDevice::WriteAll(const char* data, size_t size) {
    // write may take only part of the data, so it loops; EINTR retries. A return of 0 counts as
    // EIO so the loop cannot spin without progress. After the first failure every call returns
    // false at once.
    while (size > 0 && Failure == 0) {
        const ssize_t written = ::write(Fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            Failure = written < 0 ? errno : EIO;
            break;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return Failure == 0;
}

qint64 TFdWriteDevice::writeData(const char* data, qint64 size) {
    if (Failure != 0)
        return -1;
    // Example with a 64 KiB buffer: 60 KiB held plus a 10 KiB write flushes the 60 KiB first, then
    // keeps the 10 KiB.
    if (Buffer.size() + static_cast<size_t>(size) > BufferSize && !Flush())
        return -1;
    if (static_cast<size_t>(size) >= BufferSize)
        return WriteAll(data, static_cast<size_t>(size)) ? size : -1;
    Buffer.append(data, static_cast<size_t>(size));
    return size;
}

bool TFdWriteDevice::Flush() {
    const bool ok = WriteAll(Buffer.data(), Buffer.size());
    // Cleared even on failure; Failure keeps the reason.
    Buffer.clear();
    return ok;
}

TPdfFileOutput::TPdfFileOutput() = default;

// The writer goes before the device it writes to.
TPdfFileOutput::~TPdfFileOutput() {
    Writer.reset();
}

bool TPdfFileOutput::Open(const std::string& target, const QPageLayout& layout, int resolution,
                          const QString& title, const QString& creator, std::string& error) {
    Target = ResolveTarget(target);
    if (!Temp.Create(Target, error))
        return false;
    File = std::make_unique<TFdWriteDevice>(Temp.Fd());
    Writer = std::make_unique<QPdfWriter>(File.get());
    QPageLayout full = layout;
    // FullPageMode puts the painter's origin at the paper's corner, where the grid printer's
    // coordinates start.
    full.setMode(QPageLayout::FullPageMode);
    Writer->setPageLayout(full);
    Writer->setResolution(resolution);
    Writer->setTitle(title);
    Writer->setCreator(creator);
    return true;
}

QPagedPaintDevice& TPdfFileOutput::Device() {
    return *Writer;
}

bool TPdfFileOutput::Commit(std::string& error) {
    // Bytes still in the buffer reach the file only here; a failed write anywhere earlier also
    // shows here, as Flush keeps returning false.
    if (!File->Flush()) {
        error = SystemErrorText(File->Error());
        return false;
    }
    return Temp.MoveOver(Target, error);
}
