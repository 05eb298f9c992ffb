/*
 * Reads and edits INI text line by line so that comments, line order, a byte-order mark and the
 * line-ending style survive a rewrite. TIniDocument keeps each line's raw text tagged as a section
 * header, a key or other, and looks names up ignoring case, taking the first matching section and
 * its first matching key. Values are unquoted and cut to IniMaxValueLength when read, and are
 * quoted on writing when blanks or enclosing quotes would otherwise be lost. TIniFile keeps the
 * document of one file; each write rereads the file, applies the change, writes the whole text to
 * a sibling temporary file that is moved over the target, then adopts the new document.
 */
#include "settings/IniFile.h"

#include "base/FillText.h"
#include "base/Translate.h"
#include "base/Utf8.h"

#include "base/RegularFile.h"
#include "base/SystemError.h"
#include "output/SiblingTemp.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <unistd.h>

namespace {

const size_t npos = std::string::npos;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Sizes must match, then each byte is compared after std::tolower, so "Main" matches "MAIN".
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb))
            return false;
    }
    return true;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Both ends must be the same quote: 'ab' and "ab" are enclosed, "ab' is not, and a lone quote is
// too short.
bool Enclosed(const std::string& s) {
    return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back();
}

// Cuts after IniMaxValueLength characters.
std::string CutValue(std::string s) {
    s.resize(FirstCodePoints(s, IniMaxValueLength).size());
    return s;
}

// A line break inside a value would end the line and start a new key or section.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// ValueOf strips one pair of quotes on reading, so " a " is written as "\" a \"" and reads back
// with its blanks, and 'x' is written inside double quotes so that it reads back as 'x'.
std::string Protected(const std::string& value) {
    std::string v = OneLine(value);
    if (!v.empty() && (IsBlank(v.front()) || IsBlank(v.back()) || Enclosed(v)))
        return '"' + v + '"';
    return v;
}

// Digits are accumulated in 64 bits and rejected as soon as the value passes limit, so no input
// overflows; an empty digit run gives nullopt, so "$" or "-" alone fail.
std::optional<uint32_t> ParseDigits(const std::string& s, size_t from, unsigned base, uint64_t limit) {
    if (from >= s.size())
        return std::nullopt;
    uint64_t v = 0;
    for (size_t i = from; i < s.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else
            return std::nullopt;
        v = v * base + d;
        if (v > limit)
            return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// Hexadecimal takes up to 32 bits as two's complement ("$FFFFFFFF" is -1); decimal must fit.
std::optional<int> ParseInteger(const std::string& s) {
    // The 0x form takes no sign: "0xFFFFFFFF" gives 4294967295, which becomes -1 as int32_t.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        auto v = ParseDigits(s, 2, 16, UINT32_MAX);
        return v ? std::optional<int>(static_cast<int32_t>(*v)) : std::nullopt;
    }
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        ++i;
    if (i < s.size() && s[i] == '$') {
        auto v = ParseDigits(s, i + 1, 16, UINT32_MAX);
        if (!v)
            return std::nullopt;
        // A sign before $ negates modulo 2^32: "-$10" wraps to 0xFFFFFFF0, which is -16.
        const uint32_t u = negative ? 0u - *v : *v;
        return static_cast<int32_t>(u);
    }
    // A negative number may reach INT32_MAX + 1, so "-2147483648" is taken while "2147483648" is
    // not.
    auto v = ParseDigits(s, i, 10, negative ? uint64_t(INT32_MAX) + 1 : INT32_MAX);
    if (!v)
        return std::nullopt;
    // Negating through int64_t keeps the magnitude 2147483648 from overflowing.
    return negative ? static_cast<int>(-static_cast<int64_t>(*v)) : static_cast<int>(*v);
}

std::string WriteErrorText(const std::string& path) {
    return FillText(Tr("Unable to write to %s"), {path});
}

} // namespace

TIniDocument::TIniDocument(const std::string& text) {
    size_t start = 0;
    // The mark is dropped from the parsed lines and remembered so Text writes it back.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        Bom = true;
        start = 3;
    }
    // Only the first line decides the style: a CR before its LF makes every line written back end
    // in CRLF.
    const size_t firstBreak = text.find('\n', start);
    if (firstBreak != npos && firstBreak > start && text[firstBreak - 1] == '\r')
        Eol = "\r\n";
    // A last line without a break still becomes a line, while a final break adds no empty line:
    // "a\nb" and "a\nb\n" both give two lines, and empty text gives none.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        // Each line loses one trailing CR, so mixed endings still parse; Text adds the chosen
        // ending back.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        Lines.push_back(ParseLine(raw));
        start = end + 1;
    }
}

std::string TIniDocument::Text() const {
    std::string text = Bom ? "\xEF\xBB\xBF" : "";
    // Every line, the last included, gets a line ending, so a file that lacked a final break gains
    // one.
    for (const TLine& line : Lines)
        text += line.Raw + Eol;
    return text;
}

TIniDocument::TLine TIniDocument::ParseLine(const std::string& raw) {
    TLine line{raw, {}, TLine::Other};
    const std::string t = Trim(raw);
    // The name lies between '[' and the first ']', or runs to the line's end without one: "[ ab ]"
    // gives "ab".
    if (!t.empty() && t[0] == '[') {
        line.Kind = TLine::Section;
        line.Name = Trim(t.substr(1, t.find(']') == npos ? npos : t.find(']') - 1));
    } else if (!t.empty() && t[0] != ';' && t.find('=') != npos) {
        line.Kind = TLine::Key;
        line.Name = Trim(t.substr(0, t.find('=')));
    }
    return line;
}

size_t TIniDocument::FindSection(const std::string& section) const {
    for (size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].Kind == TLine::Section && SameName(Lines[i].Name, section))
            return i;
    return npos;
}

// Returns the index of the next section header, or Lines.size() for the last section.
size_t TIniDocument::SectionEnd(size_t sectionLine) const {
    size_t i = sectionLine + 1;
    while (i < Lines.size() && Lines[i].Kind != TLine::Section)
        ++i;
    return i;
}

size_t TIniDocument::FindKey(size_t sectionLine, const std::string& key) const {
    const size_t end = SectionEnd(sectionLine);
    for (size_t i = sectionLine + 1; i < end; ++i)
        if (Lines[i].Kind == TLine::Key && SameName(Lines[i].Name, key))
            return i;
    return npos;
}

const std::string* TIniDocument::FindValue(const std::string& section, const std::string& key) const {
    const size_t s = FindSection(section);
    const size_t k = s == npos ? npos : FindKey(s, key);
    // The raw line is returned, not the value; ValueOf extracts the value from it.
    return k == npos ? nullptr : &Lines[k].Raw;
}

bool TIniDocument::SectionExists(const std::string& section) const {
    return FindSection(section) != npos;
}

bool TIniDocument::KeyExists(const std::string& section, const std::string& key) const {
    return FindValue(section, key) != nullptr;
}

namespace {

std::string ValueOf(const std::string& raw) {
    // Only the first '=' splits, so a value may hold '=': the line k = "a=b " reads as "a=b " with
    // its trailing blank kept.
    std::string v = Trim(raw.substr(raw.find('=') + 1));
    if (Enclosed(v))
        v = v.substr(1, v.size() - 2);
    return CutValue(std::move(v));
}

} // namespace

std::vector<IniPair> TIniDocument::ReadSection(const std::string& section) const {
    std::vector<IniPair> pairs;
    const size_t s = FindSection(section);
    if (s == npos)
        return pairs;
    // Keys come in file order, duplicates included.
    for (size_t i = s + 1, end = SectionEnd(s); i < end; ++i)
        if (Lines[i].Kind == TLine::Key)
            pairs.emplace_back(Lines[i].Name, ValueOf(Lines[i].Raw));
    return pairs;
}

std::string TIniDocument::ReadString(const std::string& section, const std::string& key,
                                     const std::string& def) const {
    const std::string* raw = FindValue(section, key);
    return raw ? ValueOf(*raw) : def;
}

int TIniDocument::ReadInteger(const std::string& section, const std::string& key, int def) const {
    const std::string* raw = FindValue(section, key);
    if (!raw)
        return def;
    // A missing key and a value that does not parse both give def.
    return ParseInteger(ValueOf(*raw)).value_or(def);
}

bool TIniDocument::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // Any nonzero integer is true; "yes" does not parse and so gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniDocument::WriteRawValue(const std::string& section, const std::string& key,
                                 const std::string& value) {
    const std::string raw = key + "=" + OneLine(value);
    size_t s = FindSection(section);
    if (s == npos) {
        // A new section goes at the end, after a blank line unless the document is empty or
        // already ends in a blank line.
        if (!Lines.empty() && !Trim(Lines.back().Raw).empty())
            Lines.push_back(ParseLine(""));
        Lines.push_back(ParseLine("[" + section + "]"));
        Lines.push_back(ParseLine(raw));
        return;
    }
    const size_t k = FindKey(s, key);
    if (k != npos) {
        // The key keeps its spelling from the file; only the first of duplicate keys changes.
        Lines[k].Raw = Lines[k].Name + "=" + OneLine(value);
        return;
    }
    size_t at = s + 1; // after the section's last key, so comments heading the next section stay there
    // With the header at 4, keys at 5 and 6, a comment at 7 and the next header at 8, the new key
    // goes in at 7.
    for (size_t i = s + 1, end = SectionEnd(s); i < end; ++i)
        if (Lines[i].Kind == TLine::Key)
            at = i + 1;
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(at), ParseLine(raw));
}

void TIniDocument::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteRawValue(section, key, Protected(value));
}

void TIniDocument::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteRawValue(section, key, std::to_string(value));
}

void TIniDocument::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteRawValue(section, key, value ? "1" : "0");
}

void TIniDocument::DeleteKey(const std::string& section, const std::string& key) {
    const size_t s = FindSection(section);
    if (s == npos)
        return;
    // Each erase shifts the lines, so the key is searched again until every duplicate in the first
    // matching section is gone.
    for (size_t k = FindKey(s, key); k != npos; k = FindKey(s, key))
        Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(k));
}

void TIniDocument::DeleteKeys(const std::string& section,
                              const std::function<bool(const std::string&)>& drop) {
    const size_t s = FindSection(section);
    if (s == npos)
        return;
    const auto first = Lines.begin() + static_cast<std::ptrdiff_t>(s + 1);
    const auto last = Lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(s));
    // remove_if keeps the order of the lines that stay, so the header, comments and blank lines
    // remain where they were.
    const auto kept =
        std::remove_if(first, last, [&](const TLine& l) { return l.Kind == TLine::Key && drop(l.Name); });
    Lines.erase(kept, last);
}

void TIniDocument::EraseSection(const std::string& section) {
    std::vector<TLine> kept;
    kept.reserve(Lines.size());
    // Lines before the first header are always kept; a comment just above an erased header belongs
    // to the section before it and stays.
    bool inside = false;
    for (TLine& line : Lines) {
        if (line.Kind == TLine::Section)
            inside = SameName(line.Name, section);
        if (!inside)
            kept.push_back(std::move(line));
    }
    Lines = std::move(kept);
}

namespace {

// The text of a settings file: empty for a missing file; nullopt, with the reason, for one that exists
// but is not read.
std::optional<std::string> ReadFileText(const std::string& path, std::string& reason) {
    // IniMaxFileSize caps the read; a larger file is refused rather than read in part.
    TRegularFileRead file = ReadRegularFile(path, IniMaxFileSize);
    switch (file.Status) {
    case TRegularFileRead::Read:
        return std::move(file.Text);
    case TRegularFileRead::Missing:
        return std::string();
    case TRegularFileRead::NotRegular:
        reason = Tr("It is not a file.");
        break;
    case TRegularFileRead::TooLarge:
        reason = FillText(Tr("It is larger than %s bytes."), {std::to_string(IniMaxFileSize)});
        break;
    case TRegularFileRead::Failed:
        reason = SystemErrorText(file.Error);
        break;
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& text) {
    // Partial writes continue from where they stopped and EINTR retries; a write of 0 bytes counts
    // as a failure so the loop cannot spin.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

TIniFile::TIniFile(std::string path) : FilePath(std::move(path)) {
    Reload();
}

void TIniFile::Reload() {
    RefusalText.clear();
    // An unreadable file gives an empty document with RefusalText saying why; a missing file gives
    // an empty document and no text.
    Doc = TIniDocument(ReadFileText(FilePath, RefusalText).value_or(std::string()));
}

void TIniFile::Update(const std::function<void(TIniDocument&)>& change) {
    // An existing file that cannot be read is not replaced: that would lose every other key.
    std::string reason;
    // The file is reread rather than taking Doc, so the change applies to the file as it is now
    // and keeps keys written there since the last load.
    std::optional<std::string> text = ReadFileText(FilePath, reason);
    if (!text)
        throw EIniWriteError(WriteErrorText(FilePath));
    TIniDocument doc(*text);
    change(doc);
    // Saving comes before adopting the document, so when Save throws, Doc still holds the last
    // saved state.
    Save(doc);
    Doc = std::move(doc);
    RefusalText.clear();
}

// The whole text goes into a file beside the target, which replaces the target only once it is
// complete and on disk: a full disk or a kill leaves the earlier file as it was.
void TIniFile::Save(const TIniDocument& doc) {
    const std::string target = ResolveTarget(FilePath);
    const std::string text = doc.Text();
    TSiblingTemp temp;
    std::string error;
    // The calls stop at the first failure; the exception carries only the path's message, not the
    // system error.
    if (!temp.Create(target, error) || !WriteAll(temp.Fd(), text) || !temp.MoveOver(target, error))
        throw EIniWriteError(WriteErrorText(FilePath));
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // Each single write is a full read, change and rewrite of the file, so several writes in a row
    // rewrite it several times.
    Update([&](TIniDocument& d) { d.WriteString(section, key, value); });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    Update([&](TIniDocument& d) { d.WriteInteger(section, key, value); });
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    Update([&](TIniDocument& d) { d.WriteBool(section, key, value); });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    Update([&](TIniDocument& d) { d.DeleteKey(section, key); });
}
