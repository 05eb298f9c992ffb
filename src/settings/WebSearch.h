#pragma once

#include "settings/Choices.h"

#include <string>
#include <vector>

class TIniDocument;
class TIniFile;

// One web-search engine: a menu title and an address template per search field. "$SEARCHTERM"
// (exactly so) in a template stands for the search term. Texts are UTF-8; any may be empty.
struct WSItem {
    std::string Title;
    std::string TitleURL;
    std::string ArtistURL;
    std::string AlbumURL;
    std::string AllURL;
};

// The engines in menu order. The program keeps one list from start to exit.
using WSEngineList = std::vector<WSItem>;

// More engines than this in a file are not read: a hand-edited count must not exhaust memory.
constexpr int MaxWebSearchEngines = 1000;

// Appends the engines of section "WebSearch" to list (it is not emptied first). The count is
// "ItemsCount", cut to the last engine that has any key in the file: a count that a cut write or a
// hand edit left too large adds no empty engines. A missing title reads as the translation of
// "<no title>", a missing template as empty.
void ReadEngines(const TIniFile& file, WSEngineList& list);
// Puts the count and every engine into doc. Keys of engines beyond the count, left from a longer
// list, stay in the file unread.
void WriteEngines(TIniDocument& doc, const WSEngineList& list);

// The template an engine uses for field: the field's own, else AllURL (TitleURL for an "All"
// search), else the first non-empty of the four; empty when all are empty.
const std::string& SearchTemplate(const WSItem& engine, TSearchField field);
// The term as a query value: each space becomes "+", every byte of its UTF-8 other than letters,
// digits and "-_.~" is percent-encoded, so "&", "#", "?", "+" and non-ASCII letters search for
// themselves instead of ending the value.
std::string SearchTermQuery(const std::string& term);
// The address to open: the template with every "$SEARCHTERM" replaced by SearchTermQuery(term).
// Empty when selected is not a position of list or no template is set: there is nothing to open.
std::string WebSearchAddress(const WSEngineList& list, int selected, const std::string& term,
                             TSearchField field);
