/*
 * Supplies the steps the reading commands share. CommandDone and OpenForReading settle the command
 * line and open the catalogue. ListInput, ReadSearchOptions and ReadCodePage turn options into
 * query input. PrintTablatures and PrintFields write rows through EscapeField with fwrite, so a
 * write error only shows when FinishOutput flushes and checks stdout; ReadFailure flushes stdout
 * before writing its message to stderr.
 */
#include "cli/CliCatalogue.h"

#include "base/FillText.h"
#include "base/Translate.h"
#include "base/Utf8.h"
#include "catalogue/TextConvert.h"
#include "cli/CliArgs.h"
#include "cli/CliCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The columns in output order: PrintTablatures prints one field per name, and the field is empty
// when the query lacks that column.
const char* const TablatureColumns[] = {"title", "artist",   "album",    "year",    "words",
                                        "music", "filename", "filesize", "filedate"};

void PrintFailure(const std::string& path, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), message.c_str());
}

} // namespace

bool OpenCatalogueForCli(TCatalogueConnection& db, const std::string& path) {
    try {
        db.Open(path, TOldCatalogue::ReadAsItIs);
        return true;
    } catch (const EDatabaseError& e) {
        PrintFailure(path, e.what());
        return false;
    }
}

std::string EscapingNote() {
    return Tr("Fields are separated by tabs. A backslash, tab, line feed or carriage return inside a value "
              "is written as \\\\, \\t, \\n or \\r, any other control character as \\xHH (U+0000 to U+001F "
              "and U+007F) or \\u00HH (U+0080 to U+009F), and a byte that is not part of UTF-8 text as "
              "\\xHH, so that no value can steer the terminal; an empty or missing value (such as an "
              "unknown year) is written as nothing.");
}

namespace {

// Writes prefix and then two lower-case hex digits of the low byte of value; for example, 0x1B
// with the prefix \x gives \x1b.
void AppendHex(const char* prefix, unsigned value, std::string& out) {
    static constexpr char Digits[] = "0123456789abcdef";
    out += prefix;
    out += Digits[(value >> 4) & 0xF];
    out += Digits[value & 0xF];
}

// The short escape of c, or null when it has none.
const char* ShortEscape(unsigned char c) {
    switch (c) {
    case '\\':
        return "\\\\";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    default:
        return nullptr;
    }
}

} // namespace

std::string EscapeField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // i moves by one byte, or by the length of a decoded UTF-8 sequence, so a valid sequence is
    // never split.
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = bytes[i];
        // Printable ASCII other than the backslash is copied unchanged.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x80) {
            if (const char* escape = ShortEscape(c))
                out += escape;
            else
                AppendHex("\\x", c, out);
            ++i;
        } else {
            char32_t cp = 0;
            const size_t length = DecodeUtf8(bytes + i, text.size() - i, cp);
            if (length == 0)
                AppendHex("\\x", c, out);
            else if (cp <= 0x9F)
                AppendHex("\\u00", static_cast<unsigned>(cp), out);
            else
                out.append(text.substr(i, length));
            i += length == 0 ? 1 : length;
        }
    }
    return out;
}

void PrintFields(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "\t" : "") + EscapeField(fields[i]);
    line += '\n';
    // The write result is not checked here: a failed write sets the stream's error flag, which
    // FinishOutput reads.
    std::fwrite(line.data(), 1, line.size(), stdout);
}

bool FinishOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "%s\n", FillText(Tr("cannot write the output: %s"), {std::strerror(errno)}).c_str());
    return false;
}

int PrintTablatures(TCatalogueConnection& db, const std::string& sql) {
    try {
        // Column positions are looked up once by name. A negative index, meaning a column the
        // query lacks, yields an empty field on every row.
        TSqlStatement rows = db.Prepare(sql);
        std::vector<int> columns;
        for (const char* name : TablatureColumns)
            columns.push_back(ColumnIndex(rows, name));
        std::vector<std::string> fields(columns.size());
        // The fields vector is reused for every row, and each slot is overwritten every time.
        while (db.Step(rows)) {
            for (size_t i = 0; i < columns.size(); ++i)
                fields[i] = columns[i] < 0 ? std::string() : rows.ColumnText(columns[i]);
            PrintFields(fields);
        }
    } catch (const EDatabaseError& e) {
        // Rows printed before the failure stay on stdout, and the message follows them.
        return ReadFailure(db.Path(), e.what());
    }
    return FinishOutput() ? ExitOk : ExitFailure;
}

bool CommandDone(const TCliSyntax& syntax, const TCliArgs& args, int& exit) {
    // Preset to ExitOk so that --help and --version end the command with success. The checks run
    // in order, so a parse error wins over --help, and --help wins over --version.
    exit = ExitOk;
    if (!args.Error.empty())
        exit = UsageError(syntax.Command, args.Error);
    else if (args.Has("--help"))
        PrintCommandHelp(syntax);
    else if (args.Has("--version"))
        PrintVersion();
    else if (!args.Has("--db") || args.Values.at("--db").empty())
        exit = UsageError(syntax.Command, Tr("the catalogue file is missing (--db FILE)"));
    else
        return false;
    return true;
}

const std::string* OptionValue(const TCliArgs& args, const char* option) {
    const auto given = args.Values.find(option);
    return given == args.Values.end() ? nullptr : &given->second;
}

std::string UnknownChoiceText(const std::string& value, const char* option,
                              const std::vector<const char*>& names) {
    std::string known;
    for (const char* name : names)
        known += (known.empty() ? "" : ", ") + std::string(name);
    return FillText(Tr("unknown value \"%s\" of %s (known: %s)"), {value, option, known});
}

bool OpenForReading(const TCliSyntax& syntax, const TCliArgs& args, TCatalogueConnection& db, int& exit) {
    if (CommandDone(syntax, args, exit))
        return false;
    if (!args.Positionals.empty()) {
        exit = UsageError(syntax.Command, FillText(Tr("unexpected argument \"%s\""), {args.Positionals[0]}));
        return false;
    }
    // Set before opening, so a failed open returns false with ExitFailure; exit only matters when
    // false is returned.
    exit = ExitFailure;
    return OpenCatalogueForCli(db, args.Values.at("--db"));
}

int ReadFailure(const std::string& path, const char* message) {
    std::fflush(stdout);
    PrintFailure(path, message);
    return ExitFailure;
}

BrowseInput ListInput(const TCliArgs& args) {
    BrowseInput in;
    // Sorted by title, ascending, since the flag marks descending order.
    in.SortColumns = {{"title", false}};
    in.AllArtists = !args.Has("--artist");
    in.Artist = in.AllArtists ? "" : args.Values.at("--artist");
    in.AllAlbums = !args.Has("--album");
    in.Album = in.AllAlbums ? "" : args.Values.at("--album");
    return in;
}

bool ReadSearchOptions(const TCliArgs& args, BrowseInput& in, std::string& error) {
    in.SearchField = ReadChoice<TSearchField>(args, "--field",
                                              {{"title", TSearchField::Title},
                                               {"artist", TSearchField::Artist},
                                               {"album", TSearchField::Album},
                                               {"all", TSearchField::All}},
                                              TSearchField::All, error);
    // Each later choice is read only while no error is set, so only the first unknown value is
    // reported and the later fields keep their previous values.
    if (error.empty())
        in.SearchCompareMode = ReadChoice<TSearchCompareMode>(args, "--match",
                                                              {{"contains", TSearchCompareMode::Contains},
                                                               {"begins", TSearchCompareMode::BeginsWith},
                                                               {"equals", TSearchCompareMode::Equals}},
                                                              TSearchCompareMode::Contains, error);
    if (error.empty())
        in.FileNameSearch = ReadChoice<TFileNameSearch>(args, "--filenames",
                                                        {{"none", TFileNameSearch::None},
                                                         {"names", TFileNameSearch::FileName},
                                                         {"paths", TFileNameSearch::WholePath}},
                                                        TFileNameSearch::None, error);
    return error.empty();
}

bool ReadCodePage(const TCliArgs& args, std::string& codePage, std::string& error) {
    // "--encoding=" gives an empty code page, which is rejected like an unknown one. When the
    // option is absent, codePage is "" and the call succeeds.
    codePage = args.Has("--encoding") ? args.Values.at("--encoding") : "";
    if (args.Has("--encoding") && (codePage.empty() || !TAnsiDecoder::IsKnownCodePage(codePage))) {
        error = FillText(Tr("unknown code page \"%s\""), {codePage});
        return false;
    }
    return true;
}
