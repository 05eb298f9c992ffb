#pragma once

#include "readers/TabInfo.h"
#include "readers/TabStream.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Families a scan accepts.
enum TabTypeFlag : uint8_t { ttGuitarPro = 1, ttPowerTab = 2, ttTuxGuitar = 4, ttTablEdit = 8 };

// One tablature family as the statistics, the scan windows and the command line show it. A new
// family is one row of TabFamilies, plus its readers' rows in the dispatch table, which give the
// family its extensions.
struct TTabFamily {
    TabTypeFlag Flag;
    std::string_view Name;    // in the statistics and the scan windows: "Guitar Pro"
    std::string_view CliName; // in quiravel-cli's --types: "gp"
};

// In the order of the scan windows' check boxes.
inline constexpr TTabFamily TabFamilies[] = {
    {ttGuitarPro, "Guitar Pro", "gp"},
    {ttPowerTab, "Power Tab", "ptb"},
    {ttTuxGuitar, "TuxGuitar", "tg"},
    {ttTablEdit, "TablEdit", "tef"},
};

constexpr uint8_t AllFamilyFlags() {
    uint8_t flags = 0;
    for (const TTabFamily& family : TabFamilies)
        flags |= family.Flag;
    return flags;
}
constexpr uint8_t ttAll = AllFamilyFlags();

// A family's extensions (lower case, with the dot), in the dispatch table's order.
std::vector<std::string_view> FamilyExtensions(const TTabFamily& family);
// "Guitar Pro (.gtp .gp3 .gp4 .gp5 .gpx .gp)".
std::string FamilyCaption(const TTabFamily& family);

// Runs a family's header reader and then its converter into info.
using TabFileReader = void (*)(TTabStream& stream, TabInfo& info);

struct TTabFormat {
    std::string_view Extension; // lower case, with the dot
    uint8_t TypeFlag;
    TabFileReader Read;
};

// The dispatch table, one row per extension.
std::span<const TTabFormat> TabFormatTable();

// The first format whose extension equals ext (lower-cased, with the dot) and whose flag is in tabTypes.
const TTabFormat* FindTabFormat(std::string_view ext, uint8_t tabTypes);

// Lower-cased ASCII extension of a file name, from its last dot; empty when there is none.
std::string TabExtension(std::string_view fileName);
