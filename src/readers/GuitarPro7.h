#pragma once

#include "readers/TabInfo.h"
#include "readers/TabStream.h"

#include <cstddef>

// A Guitar Pro 7 or 8 file is a Zip archive whose entry "Content/score.gpif" holds the same score
// document as the content of a Guitar Pro 6 file. Only the archive's end, its directory and the
// beginning of that entry are read.

// How much of the score's compressed data the header scan reads at most.
constexpr size_t GP7InputLimit = 1u << 20;
inline constexpr const char* GP7InputLimitText = "No score header in the first 1 MiB of the compressed score";
// The header scan's failures in the words of this format.
inline constexpr const char* GP7ScanLimitText = "No score header in the first 16 MiB of the score";
inline constexpr const char* GP7ScoreEndText = "The score ends before its header";

struct GPXHeader;
void ReadGP7Header(TTabStream& file, GPXHeader& header);
void ReadGP7File(TTabStream& file, TabInfo& info);
