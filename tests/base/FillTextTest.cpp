#include "base/FillText.h"

#include <gtest/gtest.h>

namespace {

TEST(FillText, FillsConversionsInOrderAndKeepsTheRestAsWritten) {
    struct Case {
        const char* Format;
        std::initializer_list<std::string_view> Values;
        const char* Expected;
    } cases[] = {
        {"Finished in %d min., %d sec., ", {"1", "5"}, "Finished in 1 min., 5 sec., "},
        {"%f MB (%d B)", {"1.50", "1572864"}, "1.50 MB (1572864 B)"},
        {"Cannot create the archive \"%s\". %s",
         {"/a.zip", "No space"},
         "Cannot create the archive \"/a.zip\". No space"},
        // A conversion too many (a faulty translation) stays visible; nothing of the text is lost.
        {"%s of %s", {"one"}, "one of %s"},
        {"no values: %d", {}, "no values: %d"},
        // A translation that drops a conversion uses the first values only.
        {"only %d", {"1", "2"}, "only 1"},
        {"100%% of %d", {"5"}, "100% of 5"},
        {"%%s stays", {"x"}, "%s stays"},
        {"%x and %s", {"a"}, "%x and a"},
        {"ends in %", {"a"}, "ends in %"},
        {"", {"a"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillText(c.Format, c.Values), c.Expected) << c.Format;
}

TEST(FillText, ValuesAreNeverReadAsFormats) {
    EXPECT_EQ(FillText("%s-%s", {"50%s", "b"}), "50%s-b");
    EXPECT_EQ(FillText("\"%s\" %s", {"%%", "%d"}), "\"%%\" %d");
}

} // namespace
