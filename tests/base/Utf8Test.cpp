/*
 * Tests the UTF-8 helpers: strict decoding of one sequence, encoding, validation and repair with
 * replacement characters, UTF-16 conversion, counting and cutting by code points, and dropping an
 * unfinished sequence at the end. Each table pairs input bytes with the exact result expected.
 */
#include "base/Utf8.h"

#include <gtest/gtest.h>

namespace {

// DecodeUtf8 takes unsigned bytes and a length and returns how many bytes it used, 0 when the
// start is not a well-formed sequence.
size_t Decode(std::string_view bytes, char32_t& cp) {
    return DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), cp);
}

TEST(Utf8, DecodeTakesWellFormedSequencesOnly) {
    struct Case {
        std::string_view Bytes;
        size_t Length;
        char32_t CodePoint;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xB1z", 2, U'\u00F1'},
        {"\xE2\x82\xAC", 3, U'\u20AC'},
        {"\xF0\x9F\x8E\xB8", 4, U'\U0001F3B8'},
        {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"\x80", 0, 0},     // a stray continuation byte
        {"\xC0\x80", 0, 0}, // overlong forms
        {"\xE0\x80\xAF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        {"\xED\xA0\x80", 0, 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // above U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xE2\x82", 0, 0},     // cut short
        {"\xE2\x41\x41", 0, 0}, // a lead byte without its continuations
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        char32_t cp = 0;
        const size_t length = Decode(c.Bytes, cp);
        EXPECT_EQ(length, c.Length) << testing::PrintToString(c.Bytes);
        // The code point is compared only when decoding succeeded; for a rejected sequence the
        // test demands nothing of cp.
        if (c.Length) {
            EXPECT_EQ(static_cast<uint32_t>(cp), static_cast<uint32_t>(c.CodePoint))
                << testing::PrintToString(c.Bytes);
        }
    }
}

TEST(Utf8, EncodingDecodesBackAtEveryLengthBoundary) {
    // Each pair sits where the encoded length grows: 0x7F to 0x80 goes from one to two bytes,
    // 0x7FF to 0x800 to three, 0xFFFF to 0x10000 to four, and 0x10FFFF is the highest code point.
    for (const char32_t cp : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFD', U'\uFFFF',
                              U'\U00010000', U'\U0010FFFF'}) {
        std::string bytes;
        AppendUtf8(cp, bytes);
        char32_t back = 0;
        // Decoding must consume the whole encoding, no more and no less.
        EXPECT_EQ(Decode(bytes, back), bytes.size()) << static_cast<uint32_t>(cp);
        EXPECT_EQ(static_cast<uint32_t>(back), static_cast<uint32_t>(cp));
    }
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string_view Text;
        bool Valid;
        std::string_view Repaired;
    } cases[] = {
        {"plain", true, "plain"},
        {"Se\xC3\xB1or \xE2\x82\xAC", true, "Se\xC3\xB1or \xE2\x82\xAC"},
        {"caf\xE9", false, "caf\xEF\xBF\xBD"},
        {"a\xE2\x82", false, "a\xEF\xBF\xBD\xEF\xBF\xBD"}, // each byte of a cut sequence
        {"\xC0\x80x", false, "\xEF\xBF\xBD\xEF\xBF\xBDx"},
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string_view("a\0b", 3), true, std::string_view("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.Text), c.Valid) << testing::PrintToString(c.Text);
        EXPECT_EQ(ToValidUtf8(c.Text), c.Repaired) << testing::PrintToString(c.Text);
        // For every case the repaired text passes validation.
        EXPECT_TRUE(IsValidUtf8(ToValidUtf8(c.Text)));
    }
    EXPECT_TRUE(IsAscii("tabs/a b.gp5"));
    EXPECT_FALSE(IsAscii("\xC3\xA9"));
}

TEST(Utf8, Utf16PairsJoinAndLoneSurrogatesAreReplaced) {
    struct Case {
        std::u16string_view Units;
        std::string_view Utf8;
    } cases[] = {
        {u"Gr\u00FC\u00DF \u20AC", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
        {u"\xD83C\xDFB8", "\xF0\x9F\x8E\xB8"},
        {u"a\xD83C", "a\xEF\xBF\xBD"},                 // a high surrogate at the end
        {u"\xDFB8\xD83C", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // a pair the wrong way round
        {u"\xD83C"
         u"b",
         "\xEF\xBF\xBD"
         "b"},
    };
    // A pair joins into one four-byte sequence; a surrogate without its partner, at the end,
    // before another unit or in reversed order, becomes one replacement character.
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.Units), c.Utf8);
    std::string out = "x";
    // The conversion appends to out and keeps what was already there.
    AppendUtf16AsUtf8(u"y", out);
    EXPECT_EQ(out, "xy");
}

TEST(Utf8, CountsAndCutsByCharacters) {
    const std::string_view text = "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x8E\xB8z"; // a, n tilde, euro, guitar, z
    // Five characters of one, two, three, four and one bytes, eleven bytes in all.
    EXPECT_EQ(CodePointCount(text), 5u);
    EXPECT_EQ(CodePointCount(""), 0u);
    // Unlike the repair above, which replaces each byte of a cut sequence, counting takes the cut
    // sequence as one character.
    EXPECT_EQ(CodePointCount("\xE2\x82"), 1u); // a cut sequence is one character
    struct Case {
        size_t Count;
        std::string_view Kept;
    } cases[] = {
        {0, ""},
        {1, "a"},
        {2, "a\xC3\xB1"},
        {3, "a\xC3\xB1\xE2\x82\xAC"},
        {4, "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x8E\xB8"},
        {5, text},
        {99, text},
    };
    // Cuts fall only between whole sequences, and a count past the end keeps the whole text.
    for (const Case& c : cases)
        EXPECT_EQ(FirstCodePoints(text, c.Count), c.Kept) << c.Count;
}

TEST(Utf8, APartialSequenceAtTheEndIsDropped) {
    struct Case {
        std::string_view Text;
        std::string_view Kept;
    } cases[] = {
        {"ab\xC3", "ab"},
        {"ab\xE2\x82", "ab"},
        {"ab\xF0\x9F\x8E", "ab"},
        {"ab\xE2\x82\xAC", "ab\xE2\x82\xAC"},
        {"ab\xF0\x9F\x8E\xB8", "ab\xF0\x9F\x8E\xB8"},
        {"ab", "ab"},
        {"", ""},
        {"\x80\x80", "\x80\x80"}, // stray bytes are not a sequence to drop
        {"a\x80\x80\x80\x80", "a\x80\x80\x80\x80"},
        {"\xC3", ""},
    };
    // Only an unfinished sequence with its lead byte at the very end is dropped; continuation
    // bytes with no lead before them stay.
    for (const Case& c : cases)
        EXPECT_EQ(DropPartialUtf8(c.Text), c.Kept) << testing::PrintToString(c.Text);
}

} // namespace
