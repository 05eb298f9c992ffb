/*
 * Stores the web-search engines in section "WebSearch" as "ItemsCount" plus "Item_<n>_<field>"
 * keys, and turns an engine and a term into an address. ReadEngines bounds the stored count by
 * MaxWebSearchEngines and by EnginesHeld; WriteEngines puts back the count and five keys per
 * engine. WebSearchAddress picks a template through SearchTemplate and fills in the term as
 * encoded by SearchTermQuery.
 */
#include "settings/WebSearch.h"

#include "base/Translate.h"
#include "settings/IniFile.h"

#include <algorithm>
#include <charconv>

namespace {

const char* const Section = "WebSearch";
const std::string Placeholder = "$SEARCHTERM";

// Example: n = 3 and "Title" give "Item_3_Title".
std::string ItemKey(size_t n, const char* field) {
    return "Item_" + std::to_string(n) + "_" + field;
}

bool SameAscii(const std::string& a, const char* b) {
    // The four-iterator std::equal also requires equal lengths; bytes are compared without regard
    // to case.
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

// One more than the highest n of any "Item_<n>_..." key of the section.
int EnginesHeld(const TIniDocument& doc) {
    int held = 0;
    for (const IniPair& p : doc.ReadSection(Section)) {
        const std::string& key = p.first;
        // The prefix is matched without regard to case. Example: "item_7_Title" gives 8, while
        // "Item_x_Title", "Item_7" and "Item_1000_Title" add nothing.
        if (key.size() < 6 || !SameAscii(key.substr(0, 5), "item_"))
            continue;
        int n = 0;
        const auto [end, ec] = std::from_chars(key.data() + 5, key.data() + key.size(), n);
        // from_chars accepts a '-', so the n >= 0 test is what rejects a key such as
        // "Item_-1_Title".
        if (ec == std::errc() && end != key.data() + key.size() && *end == '_' && n >= 0 &&
            n < MaxWebSearchEngines)
            held = std::max(held, n + 1);
    }
    return held;
}

} // namespace

void ReadEngines(const TIniFile& file, WSEngineList& list) {
    // Example: ItemsCount 5 with keys only up to Item_2 reads 3 engines. A negative count reads
    // none.
    const int count = std::min(
        {file.ReadInteger(Section, "ItemsCount", 0), MaxWebSearchEngines, EnginesHeld(file.Document())});
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<size_t>(i);
        WSItem item;
        item.TitleURL = file.ReadString(Section, ItemKey(n, "TitleURL"), "");
        item.ArtistURL = file.ReadString(Section, ItemKey(n, "ArtistURL"), "");
        item.AlbumURL = file.ReadString(Section, ItemKey(n, "AlbumURL"), "");
        item.AllURL = file.ReadString(Section, ItemKey(n, "AllURL"), "");
        item.Title = file.ReadString(Section, ItemKey(n, "Title"), Tr("<no title>"));
        list.push_back(std::move(item));
    }
}

void WriteEngines(TIniDocument& doc, const WSEngineList& list) {
    doc.WriteInteger(Section, "ItemsCount", static_cast<int>(list.size()));
    for (size_t n = 0; n < list.size(); ++n) {
        doc.WriteString(Section, ItemKey(n, "Title"), list[n].Title);
        doc.WriteString(Section, ItemKey(n, "TitleURL"), list[n].TitleURL);
        doc.WriteString(Section, ItemKey(n, "ArtistURL"), list[n].ArtistURL);
        doc.WriteString(Section, ItemKey(n, "AlbumURL"), list[n].AlbumURL);
        doc.WriteString(Section, ItemKey(n, "AllURL"), list[n].AllURL);
    }
}

const std::string& SearchTemplate(const WSItem& engine, TSearchField field) {
    const std::string* const byField[] = {&engine.TitleURL, &engine.ArtistURL, &engine.AlbumURL,
                                          &engine.AllURL};
    // byField is indexed by ChoiceNumber(field), so its order must match the numbers of
    // TSearchField. Example: an Artist search with an empty ArtistURL and a set AllURL uses
    // AllURL.
    const int n = ChoiceNumber(field);
    if (n >= 0 && n < static_cast<int>(std::size(byField))) {
        if (!byField[n]->empty())
            return *byField[n];
        const std::string& second = field == TSearchField::All ? engine.TitleURL : engine.AllURL;
        if (!second.empty())
            return second;
    }
    for (const std::string* t : byField)
        if (!t->empty())
            return *t;
    // When all four are empty this is the empty AllURL. The reference is into engine and must not
    // outlive it.
    return engine.AllURL;
}

// Example: "a b&é" gives "a+b%26%C3%A9", in upper-case hex.
std::string SearchTermQuery(const std::string& term) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string query;
    for (const char ch : term) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ')
            query += '+';
        else if (Unreserved(c))
            query += ch;
        else
            query.append({'%', Hex[c >> 4], Hex[c & 15]});
    }
    return query;
}

std::string WebSearchAddress(const WSEngineList& list, int selected, const std::string& term,
                             TSearchField field) {
    if (selected < 0 || static_cast<size_t>(selected) >= list.size())
        return std::string();
    const std::string plusTerm = SearchTermQuery(term);
    const std::string& tmpl = SearchTemplate(list[static_cast<size_t>(selected)], field);
    std::string address;
    size_t from = 0;
    // Searching resumes in tmpl after each placeholder, never in the inserted term. Example:
    // "s?q=$SEARCHTERM&r=$SEARCHTERM" with "a b" gives "s?q=a+b&r=a+b". An empty template gives an
    // empty address.
    for (size_t at = tmpl.find(Placeholder); at != std::string::npos; at = tmpl.find(Placeholder, from)) {
        address.append(tmpl, from, at - from).append(plusTerm);
        from = at + Placeholder.size();
    }
    return address.append(tmpl, from, std::string::npos);
}
