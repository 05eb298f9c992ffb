/*
 * Reads, checks, repairs, converts and cuts UTF-8 text. DecodeUtf8 is the one strict decoder, and
 * validation and repair walk the text with it. AppendUtf8 is the encoder, which the UTF-16
 * conversion feeds after joining surrogate pairs. Counting and cutting look only at continuation
 * bytes and decode nothing.
 */
#include "base/Utf8.h"

namespace {

constexpr char Replacement[] = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// How many continuation bytes a lead byte announces; 0 for ASCII and bytes that lead nothing.
size_t ContinuationsOf(unsigned char lead) {
    // 0xF8 and above also count 3; only DropPartialUtf8 uses it, and for example 0xE2 announces 2.
    return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
}

} // namespace

size_t DecodeUtf8(const unsigned char* p, size_t n, char32_t& cp) {
    if (n == 0)
        return 0;
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t len;
    char32_t min;
    // 0xC0 and 0xC1 could only start overlong forms and 0xF5 up would pass U+10FFFF; they fail in
    // the else, as do stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, min = 0x80, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, min = 0x800, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if (!IsContinuation(p[i]))
            return 0;
        // Six bits per continuation byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms such as E0 80 80, which gives 0 (below 0x800), and the surrogates ED
    // A0 80 to ED BF BF.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Picks the length by range; for example, U+00E9 becomes C3 A9.
void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t n = DecodeUtf8(p + i, text.size() - i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

bool IsAscii(std::string_view text) {
    for (const unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

std::string ToValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        const size_t n = DecodeUtf8(p + i, text.size() - i, cp);
        // Only one byte is replaced before the scan resumes, so a truncated E2 82 becomes two
        // U+FFFD: one for the lead, one for the stray continuation byte.
        if (n == 0) {
            out += Replacement;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

void AppendUtf16AsUtf8(std::u16string_view units, std::string& out) {
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += Replacement;
        } else {
            AppendUtf8(u, out);
        }
    }
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    AppendUtf16AsUtf8(units, out);
    return out;
}

size_t CodePointCount(std::string_view text) {
    size_t count = 0;
    for (const char c : text)
        count += !IsContinuation(static_cast<unsigned char>(c));
    return count;
}

std::string_view FirstCodePoints(std::string_view text, size_t count) {
    size_t points = 0;
    // The cut falls at the lead byte of character count + 1: "a" then C3 A9 with count 1 stops at
    // byte 1 and keeps "a".
    for (size_t i = 0; i < text.size(); ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i])) && ++points > count)
            return text.substr(0, i);
    return text;
}

std::string_view DropPartialUtf8(std::string_view text) {
    size_t i = text.size(), continuations = 0;
    // Walks back over up to three trailing continuation bytes to the lead byte they belong to.
    while (i > 0 && continuations < 3 && IsContinuation(static_cast<unsigned char>(text[i - 1]))) {
        --i;
        ++continuations;
    }
    // Kept when only continuation bytes remain or the lead has all it announces: an ending E2 82
    // loses both bytes, while E2 82 AC stays.
    if (i == 0 || continuations >= ContinuationsOf(static_cast<unsigned char>(text[i - 1])))
        return text;
    return text.substr(0, i - 1);
}
