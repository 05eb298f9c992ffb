#pragma once

#include "base/Error.h"

#include <cstdint>
#include <string>

#include <climits>

// Malformed or truncated tablature file; the fixed English message goes verbatim into `errors`.
class ETabError : public EQuiravelError {
public:
    using EQuiravelError::EQuiravelError;
};

// The stream layer failed below the reader (an I/O error, not an end of file).
class EStreamError : public EQuiravelError {
public:
    EStreamError() : EQuiravelError("Stream read error") {}
};

// The reading was asked to stop (a scan being cancelled); not a fault of the file.
class EReadStopped : public EQuiravelError {
public:
    EReadStopped() : EQuiravelError("Reading stopped") {}
};

enum TabEncoding : int32_t { teAnsi = 0, teUtf8 = 1, teUtf16 = 2 };

constexpr size_t TabTextSize = 512;
constexpr size_t TabPathSize = PATH_MAX;

// One file's header as every reader delivers it; plain and fixed-size on purpose.
struct TabInfo {
    char Title[TabTextSize];
    char Artist[TabTextSize];
    char Album[TabTextSize];
    int32_t Year;
    char Words[TabTextSize];
    char Music[TabTextSize];
    char FileName[TabPathSize];
    int32_t FileSize;
    uint32_t FileDate;
    int32_t Encoding;
};
