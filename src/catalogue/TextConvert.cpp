/*
 * Converts catalogue texts to UTF-8 and trims them. TrimControls drops low bytes or units from
 * both ends of 8-bit and UTF-16 views. TAnsiDecoder opens an iconv converter once, from the given
 * code page or, when none is given, from the interface language, and falls back to CP1252 when
 * iconv does not know the name. Decode passes valid UTF-8 through unchanged and converts anything
 * else in fixed-size chunks, replacing each undecodable byte and resetting the converter after it.
 */
#include "catalogue/TextConvert.h"

#include "base/Translate.h"
#include "base/Utf8.h"

#include <cerrno>
#include <iconv.h>

namespace {

// iconv_open reports failure with this value instead of a null handle.
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

std::string LanguageCodePage(std::string_view languageCode) {
    // The language is the part before the first '_' or '-': "pt_BR" gives "pt", and "zh-Hant"
    // gives "zh".
    const std::string_view lang = languageCode.substr(0, languageCode.find_first_of("_-"));
    struct TRow {
        const char* Languages; // each code between blanks
        const char* CodePage;
    };
    static const TRow Rows[] = {
        {" ru uk be bg sr mk ", "CP1251"},
        {" pl cs sk hu sl hr ro ", "CP1250"},
        {" el ", "CP1253"},
        {" tr ", "CP1254"},
        {" he ", "CP1255"},
        {" ar ", "CP1256"},
        {" lt lv et ", "CP1257"},
        {" th ", "CP874"},
        {" ja ", "CP932"},
        {" ko ", "CP949"},
    };
    if (lang == "zh") {
        // The region starts after "zh" and its separator: "zh_TW" gives "TW" and "zh-Hant" gives
        // "Hant", while plain "zh" gets CP936.
        const std::string_view region = languageCode.size() > 3 ? languageCode.substr(3) : "";
        return region == "TW" || region == "HK" || region == "MO" || region == "Hant" ? "CP950" : "CP936";
    }
    // The blanks around the key make it match whole codes only, so " sk " cannot match part of a
    // longer code.
    const std::string key = ' ' + std::string(lang) + ' ';
    if (!lang.empty())
        for (const TRow& row : Rows)
            if (std::string_view(row.Languages).find(key) != std::string_view::npos)
                return row.CodePage;
    // An empty or unlisted language ends here.
    return "CP1252";
}

} // namespace

std::string_view TrimControls(std::string_view text) {
    // The unsigned cast keeps bytes 0x80 and above, such as those of UTF-8 sequences, from
    // counting as negative and being trimmed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

std::u16string_view TrimControls(std::u16string_view text) {
    while (!text.empty() && text.front() <= 32)
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= 32)
        text.remove_suffix(1);
    return text;
}

TAnsiDecoder::TAnsiDecoder(const std::string& codePage)
    : Name(codePage.empty() ? LanguageCodePage(CurrentLanguage()) : codePage),
      Cd(iconv_open("UTF-8", Name.c_str())) {
    // An unknown name falls back to the Western code page rather than losing the texts.
    if (Cd == NoConverter) {
        // Tried only once: if CP1252 is unknown too, Cd stays NoConverter and Decode takes its
        // byte-by-byte path.
        Name = "CP1252";
        Cd = iconv_open("UTF-8", Name.c_str());
    }
}

TAnsiDecoder::~TAnsiDecoder() {
    if (Cd != NoConverter)
        iconv_close(static_cast<iconv_t>(Cd));
}

bool TAnsiDecoder::IsKnownCodePage(const std::string& codePage) {
    const iconv_t cd = iconv_open("UTF-8", codePage.c_str());
    if (cd == NoConverter)
        return false;
    iconv_close(cd);
    return true;
}

void TAnsiDecoder::Decode(std::string_view text, std::string& out) {
    out.clear();
    // Plain ASCII also passes this check, so it is never sent through iconv.
    if (IsValidUtf8(text)) {
        out.append(text);
        return;
    }
    const auto cd = static_cast<iconv_t>(Cd);
    if (cd == NoConverter) {
        // Each byte's value goes to AppendUtf8 as a code point.
        for (const char c : text)
            AppendUtf8(static_cast<unsigned char>(c), out);
        return;
    }
    // Resets the shift state left over from the previous text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char chunk[1024];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* dst = chunk;
        size_t dstLeft = sizeof chunk;
        // iconv advances in, inLeft, dst and dstLeft itself; whatever reached chunk is appended
        // before rc is checked, so nothing is lost on an error or a full buffer.
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(chunk, static_cast<size_t>(dst - chunk));
        // E2BIG only means chunk is full; the next pass starts a fresh chunk.
        if (rc != size_t(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a cut multi-byte character): that byte becomes U+FFFD.
        AppendUtf8(0xFFFD, out);
        // The offending byte is skipped and the converter reset so decoding resumes on the next
        // byte.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}
