#include "settings/CodePages.h"

#include "catalogue/TextConvert.h"

#include <gtest/gtest.h>

namespace {

// The setting keeps a position; the scan and the export take the code page's name.
TEST(CodePagesTest, PositionsNameTheCodePagesAndTheRestIsTheSystemDefault) {
    EXPECT_EQ(CodePageAt(0), "");
    EXPECT_EQ(CodePageAt(1), "CP1250");
    EXPECT_EQ(CodePageAt(2), "CP1251");
    const int last = static_cast<int>(LegacyCodePages().size());
    EXPECT_EQ(CodePageAt(last), "CP950");
    EXPECT_EQ(CodePageAt(last + 1), "");
    EXPECT_EQ(CodePageAt(-1), "");
}

// A name iconv does not know would make the scan fall back to the Western code page unseen.
TEST(CodePagesTest, IconvKnowsEveryCodePageOffered) {
    for (const TLegacyCodePage& page : LegacyCodePages())
        EXPECT_TRUE(TAnsiDecoder::IsKnownCodePage(page.Name)) << page.Name;
}

} // namespace
