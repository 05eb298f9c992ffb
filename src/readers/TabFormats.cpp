/*
 * Maps file extensions to tablature readers and builds the extension lists and captions each
 * family shows. Every lookup walks the single Formats table, so its row order decides both which
 * reader wins and the order in which extensions are listed.
 */
#include "readers/TabFormats.h"

#include "readers/GPIF.h"
#include "readers/GuitarPro.h"
#include "readers/GuitarPro7.h"
#include "readers/PowerTab.h"
#include "readers/TablEdit.h"
#include "readers/TuxGuitar.h"

#include <string>

namespace {

// One row per extension; the first row matching the extension and an accepted family wins.
const TTabFormat Formats[] = {
    {".ptb", ttPowerTab, ReadPTBFile}, {".gtp", ttGuitarPro, ReadGPFile}, {".gp3", ttGuitarPro, ReadGPFile},
    {".gp4", ttGuitarPro, ReadGPFile}, {".gp5", ttGuitarPro, ReadGPFile}, {".gpx", ttGuitarPro, ReadGPXFile},
    {".gp", ttGuitarPro, ReadGP7File}, {".tg", ttTuxGuitar, ReadTGFile},  {".tef", ttTablEdit, ReadTEFFile},
};

} // namespace

std::span<const TTabFormat> TabFormatTable() {
    return Formats;
}

const TTabFormat* FindTabFormat(std::string_view ext, uint8_t tabTypes) {
    for (const TTabFormat& f : Formats)
        if (f.Read && f.Extension == ext && (f.TypeFlag & tabTypes))
            return &f;
    return nullptr;
}

std::vector<std::string_view> FamilyExtensions(const TTabFamily& family) {
    std::vector<std::string_view> extensions;
    for (const TTabFormat& f : Formats)
        if (f.TypeFlag == family.Flag)
            extensions.push_back(f.Extension);
    return extensions;
}

std::string FamilyCaption(const TTabFamily& family) {
    std::string caption = std::string(family.Name) + " (";
    for (const std::string_view ext : FamilyExtensions(family))
        caption.append(caption.back() == '(' ? "" : " ").append(ext);
    return caption + ")";
}

std::string TabExtension(std::string_view fileName) {
    // Only the last path component is searched, so a dot in a directory, as in "a.b/file", yields
    // no extension.
    const size_t slash = fileName.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(base.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}
