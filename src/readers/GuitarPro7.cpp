/*
 * Reads the score header of a Guitar Pro 7 or 8 file by finding the archive entry that holds the
 * score and running the shared score-header scan over that entry's stream.
 */
#include "readers/GuitarPro7.h"

#include "readers/GPIF.h"
#include "readers/ZipEntry.h"

#include <string_view>

namespace {

constexpr std::string_view ScoreEntry = "Content/score.gpif";

} // namespace

void ReadGP7Header(TTabStream& file, GPXHeader& header) {
    const TZipEntry entry = FindZipEntry(file, ScoreEntry);
    TZipEntryStream score(file, entry, ScoreEntry, GP7InputLimit, GP7InputLimitText);
    // The scan's end-of-content and scan-limit failures are reported in this format's own words.
    ScanGPIFHeader(score, header, {.End = GP7ScoreEndText, .Limit = GP7ScanLimitText});
}

void ReadGP7File(TTabStream& file, TabInfo& info) {
    GPXHeader header;
    ReadGP7Header(file, header);
    GPXHeaderToTabInfo(header, info);
}
