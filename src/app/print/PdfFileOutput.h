#pragma once

#include "output/SiblingTemp.h"

#include <QIODevice>

#include <memory>
#include <string>

class QPageLayout;
class QPagedPaintDevice;
class QPdfWriter;

// Writes to an open file descriptor through a buffer of its own, keeping the system's reason for
// the first failed write, which QPdfWriter does not report.
class TFdWriteDevice : public QIODevice {
public:
    explicit TFdWriteDevice(int fd);
    ~TFdWriteDevice() override;
    bool isSequential() const override { return true; }
    // Writes out what is buffered; false once any write has failed.
    bool Flush();
    // The errno of the first failed write; 0 when none failed.
    int Error() const { return Failure; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool WriteAll(const char* data, size_t size);

    int Fd;
    std::string Buffer;
    int Failure = 0;
};

// A PDF file that is never written in place: the pages go into a temporary file beside the target,
// which replaces the target only once complete, so a cancelled or failed run leaves an earlier file
// as it was. Painting starts at the paper's corner.
class TPdfFileOutput {
public:
    TPdfFileOutput();
    ~TPdfFileOutput();
    TPdfFileOutput(const TPdfFileOutput&) = delete;
    TPdfFileOutput& operator=(const TPdfFileOutput&) = delete;

    // False with the translated reason in error when the temporary file cannot be made.
    bool Open(const std::string& target, const QPageLayout& layout, int resolution, const QString& title,
              const QString& creator, std::string& error);
    QPagedPaintDevice& Device();
    // After the painter has ended: the file put in the target's place. False with the reason.
    bool Commit(std::string& error);

private:
    std::string Target;
    TSiblingTemp Temp;
    std::unique_ptr<TFdWriteDevice> File;
    std::unique_ptr<QPdfWriter> Writer;
};
