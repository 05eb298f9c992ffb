/*
 * Writes the catalogue list as Excel, XML or HTML. ExportCatalogue refuses the open catalogue as
 * target. It writes a terminal, pipe or other non-regular file in place. Otherwise it writes into
 * a sibling temporary file, moved over the target only after a successful write. Both paths go
 * through ExportInPlace, which opens a TFileSink and runs ExportToSink. ExportToSink drives the
 * writer from MakeWriter through Begin, one Row per record and End, reporting progress every
 * ExportProgressStep rows. The remaining functions check targets for being read-only or the same
 * file as the catalogue, and build the translated texts.
 */
#include "output/Export.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/FillText.h"
#include "base/Translate.h"
#include "catalogue/TextConvert.h"
#include "output/ExportWriters.h"
#include "output/SiblingTemp.h"

namespace {

std::unique_ptr<TExportWriter> MakeWriter(TExportKind kind, TByteSink& sink, const TExportOptions& options) {
    switch (kind) {
    case TExportKind::Excel:
        // An empty code page falls back to the one TAnsiDecoder uses.
        return MakeExcelWriter(sink, options.CodePage.empty() ? TAnsiDecoder().CodePage() : options.CodePage);
    case TExportKind::XML:
        return MakeXMLWriter(sink);
    case TExportKind::HTML:
        return MakeHTMLWriter(sink);
    }
    // Reached only for a value outside the three kinds; ExportToSink catches the exception as a
    // failure.
    throw EQuiravelError("Unknown export kind");
}

int Percent(int64_t processed, int64_t total) {
    if (total <= 0)
        return 100;
    // Rounded to the nearest whole percent: 200 of 3000 gives 6.67, so 7.
    return static_cast<int>(std::lround(static_cast<double>(processed) * 100.0 / static_cast<double>(total)));
}

// Reports progress; true when a stop was requested.
bool ProgressStep(const TExportOptions& options, const TExportResult& result) {
    if (options.Progress)
        options.Progress(Percent(result.Written, result.Total), result.Written, result.Total);
    return options.Stop && options.Stop->load();
}

std::string RowLimitText(int64_t written, int64_t total) {
    std::string format = Tr("An Excel worksheet holds no more rows: only the first %lld of %lld tablatures "
                            "were exported.");
    // 64 spare bytes hold the two numbers, each at most 20 characters.
    std::vector<char> text(format.size() + 64);
    std::snprintf(text.data(), text.size(), format.c_str(), static_cast<long long>(written),
                  static_cast<long long>(total));
    return text.data();
}

} // namespace

TExportResult ExportToSink(TExportRowSource& source, TExportKind kind, TByteSink& sink,
                           const TExportOptions& options) {
    TExportResult result;
    try {
        auto writer = MakeWriter(kind, sink, options);
        result.Total = source.Total();
        writer->Begin();
        TExportRow row;
        while (source.Next(row)) {
            // Checked before the next row is written, so a list of exactly MaxRows rows ends
            // without RowLimitReached.
            if (result.Written == writer->MaxRows()) {
                result.RowLimitReached = true;
                break;
            }
            // The row's index from 0 is passed along with it.
            writer->Row(row, result.Written);
            ++result.Written;
            if (result.Written % ExportProgressStep == 0 && ProgressStep(options, result)) {
                result.Stopped = true;
                break;
            }
        }
        writer->End();
        result.Ok = true;
        if (result.RowLimitReached)
            result.Message = RowLimitText(result.Written, std::max(result.Total, result.Written + 1));
    } catch (const std::exception& e) {
        result.Message = e.what();
    }
    return result;
}

namespace {

// Writes into the file at path as it is (created or truncated).
TExportResult ExportInPlace(TExportRowSource& source, TExportKind kind, const std::string& path,
                            const TExportOptions& options) {
    TFileSink sink;
    try {
        sink.Create(path);
    } catch (const EWriteError& e) {
        TExportResult result;
        result.Message = e.what();
        return result;
    }
    TExportResult result = ExportToSink(source, kind, sink, options);
    try {
        sink.Close();
    } catch (const EWriteError& e) {
        // A close failure turns success into failure; an earlier failure keeps its own message.
        if (result.Ok)
            result.Message = e.what();
        result.Ok = false;
    }
    return result;
}

bool IsOtherThanRegularFile(const std::string& path) {
    struct stat st {};
    // A path that does not exist gives false, so a new file also goes through the temporary file.
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

TExportResult ExportCatalogue(TExportRowSource& source, TExportKind kind, const std::string& target,
                              const TExportOptions& options) {
    TExportResult result;
    result.Message = CatalogueRefusal(target, options.CataloguePath);
    if (!result.Message.empty()) {
        result.SameAsCatalogue = true;
        return result;
    }
    const std::string path = ResolveTarget(target);
    // A terminal or a pipe has no earlier content to keep, and cannot be renamed over.
    if (IsOtherThanRegularFile(path))
        return ExportInPlace(source, kind, path, options);
    TSiblingTemp temp;
    // The creation failure's text goes into Message and Ok stays false.
    if (!temp.Create(path, result.Message))
        return result;
    result = ExportInPlace(source, kind, temp.Path(), options);
    std::string error;
    // Stopped and row-limited exports are Ok, so they replace the target too.
    if (result.Ok && !temp.MoveOver(path, error)) {
        result.Ok = false;
        result.Message = error;
    }
    return result;
}

bool IsReadOnlyTarget(const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0)
        return false;
    // No write bit for anybody counts as read-only before any access check.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    // Only EACCES and EROFS count; any other access failure gives false.
    return ::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

std::string ReadOnlyTargetText(const std::string& target) {
    return Tr("Cannot export database") + "\n" + target + "\n" +
           Tr("File is read only. Please select another file name.");
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // Same device and inode; stat follows symbolic links.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string CatalogueTargetText(const std::string& target) {
    return FillText(Tr("\"%s\" is the open catalogue; choose another file."), {target});
}

std::string CatalogueRefusal(const std::string& target, const std::string& catalogue) {
    // An empty catalogue path means no check.
    return !catalogue.empty() && IsSameFile(target, catalogue) ? CatalogueTargetText(target) : std::string();
}

std::string ExportFailureText(const std::string& target, const std::string& message) {
    return Tr("Cannot export database") + "\n" + target + "\n" + message;
}
