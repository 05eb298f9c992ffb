/*
 * Maps the toolbar layer's four sections and the grid store's numbered "Line" keys onto a
 * TIniDocument. WriteToolbarLayout erases the sections before writing them, so keys dropped since
 * the last save disappear. Each Load reads the file afresh. Save goes through TIniFile::Update, so
 * the new lines and the removal of stale ones reach the disk in one replacement.
 */
#include "settings/LayoutStore.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace {

const char* const ItemsSection = "Items";
const char* const ExtraSection = "ExtraOptions";
const char* const LayoutsSection = "Layouts";
const char* const LastLayoutSection = "LastLayout";

void WritePairs(TIniDocument& doc, const char* section, const std::vector<IniPair>& pairs) {
    // Values go through WriteString, so they are quoted where that is needed to read them back
    // unchanged.
    for (const IniPair& p : pairs)
        doc.WriteString(section, p.first, p.second);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The number of a key "Line<digits>", any case.
std::optional<size_t> LineNumber(const std::string& key) {
    // The key is lowercased, so "LINE3" also matches.
    const std::string k = Lower(key);
    // A size of four or less rejects a bare "line" with no digits.
    if (k.size() <= 4 || k.compare(0, 4, "line") != 0)
        return std::nullopt;
    size_t n = 0;
    // from_chars accepts only digits here. A sign or trailing text such as "line3x" fails the end
    // check, and a number too large for size_t fails ec.
    const auto [end, ec] = std::from_chars(k.data() + 4, k.data() + k.size(), n);
    if (ec != std::errc() || end != k.data() + k.size())
        return std::nullopt;
    return n;
}

} // namespace

ToolbarLayout ReadToolbarLayout(const TIniFile& file) {
    ToolbarLayout layout;
    const TIniDocument& doc = file.Document();
    layout.Items = doc.ReadSection(ItemsSection);
    layout.Skin = doc.ReadString(ExtraSection, "Skin", "");
    layout.WindowState = doc.ReadString(ExtraSection, "MainForm.WindowState", "");
    layout.Bounds = doc.ReadString(ExtraSection, "MainForm.Bounds", "");
    layout.RestoreBounds = doc.ReadString(ExtraSection, "MainForm.RestoreBounds", "");
    layout.Layouts = doc.ReadSection(LayoutsSection);
    layout.LastLayout = doc.ReadSection(LastLayoutSection);
    return layout;
}

void WriteToolbarLayout(TIniDocument& doc, const ToolbarLayout& layout) {
    // Every occurrence of each of the four names is erased, so nothing of an earlier layout
    // survives; other sections are untouched.
    for (const char* s : {ItemsSection, ExtraSection, LayoutsSection, LastLayoutSection})
        doc.EraseSection(s);
    WritePairs(doc, ItemsSection, layout.Items);
    doc.WriteString(ExtraSection, "Skin", layout.Skin);
    doc.WriteString(ExtraSection, "MainForm.WindowState", layout.WindowState);
    doc.WriteString(ExtraSection, "MainForm.Bounds", layout.Bounds);
    doc.WriteString(ExtraSection, "MainForm.RestoreBounds", layout.RestoreBounds);
    WritePairs(doc, LayoutsSection, layout.Layouts);
    WritePairs(doc, LastLayoutSection, layout.LastLayout);
}

std::vector<std::string> TGridPropertyStore::Load(const std::string& section) const {
    // Each call reads the file anew, so saves made through other objects show up. A refused file
    // reads as empty and gives no lines.
    const TIniFile file(IniPath);
    std::map<size_t, std::string> byNumber;
    for (IniPair& p : file.Document().ReadSection(section)) {
        const auto n = LineNumber(p.first);
        // Comparing against the canonical spelling drops keys with leading zeros such as "Line01",
        // which would otherwise collide with "Line1". emplace keeps the first key for a repeated
        // number.
        if (n && "line" + std::to_string(*n) == Lower(p.first))
            byNumber.emplace(*n, std::move(p.second));
    }
    std::vector<std::string> lines;
    // Reading starts at 0 and stops at the first gap: keys 0, 1 and 3 give two lines, and a
    // missing Line0 gives none.
    for (auto it = byNumber.find(0); it != byNumber.end() && it->first == lines.size(); ++it)
        lines.push_back(std::move(it->second));
    return lines;
}

void TGridPropertyStore::Save(const std::string& section, const std::vector<std::string>& lines) const {
    // A read-only store returns without touching the file and raises nothing.
    if (ReadOnly)
        return;
    TIniFile file(IniPath);
    file.Update([&](TIniDocument& doc) { Put(doc, section, lines); });
}

void TGridPropertyStore::Put(TIniDocument& doc, const std::string& section,
                             const std::vector<std::string>& lines) {
    for (size_t n = 0; n < lines.size(); ++n)
        doc.WriteRawValue(section, "Line" + std::to_string(n), "'" + lines[n] + "'");
    // This runs after the writes. If the earlier save had 5 lines and this one has 3, Line3 and
    // Line4 go; keys that are not "Line<digits>" stay.
    doc.DeleteKeys(section, [&](const std::string& key) {
        const auto n = LineNumber(key);
        return n && *n >= lines.size();
    });
}
