/*
 * Reads the parts of a Jet 4 database that a row writer needs, checking every offset against its
 * page and throwing EJetError through Require on each mismatch. CheckJetHeader unmasks page 0's
 * key bytes to refuse encoded files. ParseJetTableDef turns a table definition page into its
 * counts, page maps and columns. JetPageRows splits a data page into row slots, and JetColumnValue
 * takes one column's bytes out of a row through its null mask, fixed offset or variable offset
 * table. FindJetTable combines them: it parses the catalogue table's definition on page 2, then
 * scans every data page owned by it for a local table's row with the wanted name and returns the
 * definition page held in that row's Id.
 */
#include "output/JetLayout.h"

#include "base/Utf8.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// Table definition header: type of table, column and index counts, the two page maps.
constexpr size_t TdefTableType = 40, TdefMaxColumns = 41, TdefVarColumns = 43, TdefColumns = 45,
                 TdefIndexes = 47, TdefRealIndexes = 51, TdefOwnedMap = 55, TdefFreeMap = 59,
                 TdefFirstEntry = 63, TdefRealIndexSize = 12, TdefColumnSize = 25;

// Data page header: row count, then one 2-byte offset per row.
constexpr size_t DataRowCount = 12, DataFirstOffset = 14;
// The top bits of a row offset flag deleted rows and overflow pointers; the low 13 bits hold the
// offset within the 4096-byte page.
constexpr uint16_t RowDeleted = 0x8000, RowOverflow = 0x4000, RowOffsetMask = 0x1FFF;

// The catalogue table's definition is always on page 2; its type for a local table is 1.
constexpr uint32_t CatalogueTdefPage = 2;
constexpr int16_t CatalogueLocalTable = 1;

// Only ASCII letters fold; other bytes, including UTF-8 ones, must match exactly.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

void Require(bool condition, const char* what) {
    if (!condition)
        throw EJetError(what);
}

// A column entry is 25 bytes: type at 0, number at 5, variable index at 7, flag bytes at 15 and
// 16, fixed offset at 21, length at 23.
TJetColumn ParseColumn(const uint8_t* e) {
    TJetColumn c;
    c.Type = e[0];
    c.Number = JetGet16(e + 5);
    c.VarIndex = JetGet16(e + 7);
    c.Fixed = (e[15] & 0x01) != 0;
    c.Compressed = (e[16] & 0x01) != 0;
    c.FixedOffset = JetGet16(e + 21);
    c.Length = JetGet16(e + 23);
    return c;
}

// RC4 key stream of the 4-byte key that masks page 0 from offset 0x18.
std::vector<uint8_t> HeaderMask(size_t length) {
    static constexpr uint8_t Key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    std::array<uint8_t, 256> s;
    std::iota(s.begin(), s.end(), 0);
    // Key schedule: the state is a permutation of 0..255 stirred by the key bytes in turn.
    for (size_t i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + Key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::vector<uint8_t> mask(length);
    // Each output byte also advances the state, so the mask must be generated from its start to
    // reach a later offset.
    for (size_t n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        mask[n] = s[(s[i] + s[j]) & 0xFF];
    }
    return mask;
}

// Nothing for a Null column; a Long reads four bytes and any other column two, both as signed.
std::optional<int64_t> FixedNumber(TJetBytes row, const TJetColumn* c) {
    auto v = JetColumnValue(row, *c);
    if (!v)
        return std::nullopt;
    if (c->Type == JetTypeLong)
        return static_cast<int32_t>(JetGet32(v->data()));
    return static_cast<int16_t>(JetGet16(v->data()));
}

} // namespace

// The first column whose name matches, or nullptr when none does.
const TJetColumn* TJetTableDef::Find(std::string_view name) const {
    for (const TJetColumn& c : Columns)
        if (SameName(c.Name, name))
            return &c;
    return nullptr;
}

// The page holds its header, RealIndexes index entries of 12 bytes, the column entries of 25
// bytes, then each column's name as a 2-byte byte length and UTF-16 text, in column order. With
// one real index and three columns the entries start at 63 + 12 = 75 and the names at 75 + 75 =
// 150.
TJetTableDef ParseJetTableDef(TJetBytes page) {
    Require(page.size() == JetPageSize && page[0] == JetPageTableDef, "not a table definition page");
    const uint8_t* p = page.data();
    TJetTableDef def;
    def.NextPage = JetGet32(p + 4);
    def.RowCount = JetGet32(p + JetTdefRowCount);
    def.TableType = p[TdefTableType];
    def.MaxColumns = JetGet16(p + TdefMaxColumns);
    def.VarColumns = JetGet16(p + TdefVarColumns);
    def.Indexes = JetGet32(p + TdefIndexes);
    def.RealIndexes = JetGet32(p + TdefRealIndexes);
    def.OwnedMap = JetGet32(p + TdefOwnedMap);
    def.FreeMap = JetGet32(p + TdefFreeMap);
    const size_t columns = JetGet16(p + TdefColumns);
    // The index count is bounded first, so that the product below cannot wrap before it is
    // compared.
    Require(def.RealIndexes < JetPageSize / TdefRealIndexSize, "the table definition runs past its page");
    size_t at = TdefFirstEntry + TdefRealIndexSize * def.RealIndexes;
    Require(at + TdefColumnSize * columns <= JetPageSize, "the table definition runs past its page");
    for (size_t i = 0; i < columns; ++i, at += TdefColumnSize)
        def.Columns.push_back(ParseColumn(p + at));
    for (TJetColumn& c : def.Columns) {
        Require(at + 2 <= JetPageSize, "the table definition runs past its page");
        const size_t length = JetGet16(p + at);
        Require(at + 2 + length <= JetPageSize, "the table definition runs past its page");
        std::u16string name;
        // An odd trailing byte of a name is ignored.
        for (size_t i = 0; i + 1 < length; i += 2)
            name.push_back(static_cast<char16_t>(JetGet16(p + at + 2 + i)));
        c.Name = Utf16ToUtf8(name);
        at += 2 + length;
    }
    return def;
}

// Rows are stored from the page end downward, so each row ends where the slot before it starts,
// and the first one at the page end. Offsets 4000 and 3900 give a row of 96 bytes at 4000 and one
// of 100 bytes at 3900.
std::vector<TJetRowSlot> JetPageRows(TJetBytes page) {
    Require(page.size() == JetPageSize, "a data page is cut");
    const size_t count = JetGet16(page.data() + DataRowCount);
    const size_t tableEnd = DataFirstOffset + 2 * count;
    Require(tableEnd <= JetPageSize, "a data page's row table runs past the page");
    std::vector<TJetRowSlot> rows;
    size_t end = JetPageSize;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t offset = JetGet16(page.data() + DataFirstOffset + 2 * i);
        const size_t start = offset & RowOffsetMask;
        // Deleted rows keep their offset, so they stay in this chain and only lose Live.
        Require(start >= tableEnd && start <= end, "a data page's row offsets are out of order");
        rows.push_back({start, end - start, (offset & (RowDeleted | RowOverflow)) == 0});
        end = start;
    }
    return rows;
}

// A row is read from its end: the null mask last, the variable count before it, the variable
// offsets before that. A column number past the row's own column count, or a clear mask bit, is
// Null.
std::optional<TJetBytes> JetColumnValue(TJetBytes row, const TJetColumn& c) {
    Require(row.size() >= 2, "a row is cut");
    const size_t columns = JetGet16(row.data());
    const size_t mask = (columns + 7) / 8;
    Require(row.size() >= 2 + mask + 2, "a row is cut");
    const size_t maskAt = row.size() - mask;
    if (c.Number >= columns || (row[maskAt + c.Number / 8] >> (c.Number % 8) & 1) == 0)
        return std::nullopt;
    if (c.Fixed) {
        Require(2u + c.FixedOffset + c.Length <= maskAt, "a row is cut");
        return row.subspan(2 + c.FixedOffset, c.Length);
    }
    // A variable column whose index is past the row's count of variable columns is Null.
    const size_t varCount = JetGet16(row.data() + maskAt - 2);
    if (c.VarIndex >= varCount)
        return std::nullopt;
    // All varCount + 1 offsets, the end-of-data one included, must lie before the count.
    Require(maskAt >= 4 + 2 * (varCount + 1), "a row is cut");
    // offset(0) sits just below the count and each next one two bytes lower, so offset(varCount)
    // is the end of the data.
    auto offset = [&](size_t i) -> size_t { return JetGet16(row.data() + maskAt - 4 - 2 * i); };
    const size_t start = offset(c.VarIndex), end = offset(c.VarIndex + 1); // the last one's end is eod
    Require(start <= end && end <= row.size(), "a row's offsets are out of order");
    return row.subspan(start, end - start);
}

// The FF FE mark starts the compressed form, where "FF FE 41 42" gives "AB"; a zero byte switches
// modes, and an odd last byte in two-byte mode ends the text. Without the mark the value is plain
// UTF-16LE, and an odd last byte is ignored.
std::u16string JetDecodeText(TJetBytes value) {
    std::u16string text;
    if (value.size() >= 2 && value[0] == 0xFF && value[1] == 0xFE) {
        // A zero byte switches between one byte and two bytes per character.
        bool compressed = true;
        for (size_t i = 2; i < value.size();) {
            if (value[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.push_back(value[i++]);
            } else if (i + 1 < value.size()) {
                text.push_back(static_cast<char16_t>(JetGet16(value.data() + i)));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    for (size_t i = 0; i + 1 < value.size(); i += 2)
        text.push_back(static_cast<char16_t>(JetGet16(value.data() + i)));
    return text;
}

void CheckJetHeader(TJetBytes page0) {
    // Page 0: type 0, the version at 0x14 (1 for Jet 4), then an RC4-masked area from 0x18 that
    // holds the database key at 0x3E; a key other than 0 means the data pages are encoded.
    constexpr size_t Version = 0x14, Masked = 0x18, Key = 0x3E;
    Require(page0.size() == JetPageSize && page0[0] == 0, "it is not an Access database");
    Require(page0[Version] == 1, "it is not an Access 2000 (Jet 4) database");
    // The mask starts at 0x18, so key byte i is unmasked with mask[i - 0x18]; the mask runs to the
    // key's last byte.
    const std::vector<uint8_t> mask = HeaderMask(Key + 4 - Masked);
    for (size_t i = Key; i < Key + 4; ++i)
        Require((page0[i] ^ mask[i - Masked]) == 0, "its data pages are encoded");
}

// The catalogue's Id, Name and Type columns are checked before any row is read, so that the reads
// below match their stored types.
uint32_t FindJetTable(TJetBytes file, std::string_view name) {
    const size_t pages = file.size() / JetPageSize;
    Require(pages > CatalogueTdefPage, "it is not an Access database");
    const TJetTableDef catalogue =
        ParseJetTableDef(file.subspan(CatalogueTdefPage * JetPageSize, JetPageSize));
    const TJetColumn *id = catalogue.Find("Id"), *objectName = catalogue.Find("Name"),
                     *type = catalogue.Find("Type");
    Require(id && objectName && type && id->Fixed && id->Type == JetTypeLong && type->Fixed &&
                type->Type == JetTypeInteger && !objectName->Fixed,
            "its catalogue table is not the expected one");
    for (size_t n = CatalogueTdefPage + 1; n < pages; ++n) {
        const TJetBytes page = file.subspan(n * JetPageSize, JetPageSize);
        // Only data pages whose owner, at bytes 4 to 7, is the catalogue's definition page hold
        // catalogue rows.
        if (page[0] != JetPageData || JetGet32(page.data() + 4) != CatalogueTdefPage)
            continue;
        for (const TJetRowSlot& slot : JetPageRows(page)) {
            if (!slot.Live)
                continue;
            const TJetBytes row = page.subspan(slot.Start, slot.Length);
            const auto rowName = JetColumnValue(row, *objectName);
            // Names compare case-blind, and only rows of Type 1, a local table, count; the first
            // match wins.
            if (!rowName || !SameName(Utf16ToUtf8(JetDecodeText(*rowName)), name) ||
                FixedNumber(row, type) != CatalogueLocalTable)
                continue;
            const auto tdef = FixedNumber(row, id);
            Require(tdef.has_value(), "its catalogue table is not the expected one");
            // Only the low 24 bits of Id are the page.
            return static_cast<uint32_t>(*tdef) & 0x00FFFFFF;
        }
    }
    // Reached only after every page has been scanned without a match.
    throw EJetError("it has no table \"" + std::string(name) + "\"");
}
