/*
 * Checks that TypeName reports the dynamic type demangled and with its namespace, that
 * DemangledName passes plain text through, and what CurrentExceptionTypeName gives inside and
 * outside a handler.
 */
#include "base/TypeName.h"
#include "readers/TabInfo.h"

#include <gtest/gtest.h>

namespace quiravel_test {
struct EOwnError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace quiravel_test

namespace {

TEST(TypeName, NamesTheDynamicTypeReadably) {
    const ETabError tab("Cannot read BYTE");
    // Passed through a base reference, so the name must come from the dynamic type.
    const std::exception& asBase = tab;
    EXPECT_EQ(TypeName(asBase), "ETabError");
    EXPECT_EQ(TypeName(quiravel_test::EOwnError("x")), "quiravel_test::EOwnError");
    // What cannot be demangled is shown as it is.
    EXPECT_EQ(DemangledName("not a mangled name"), "not a mangled name");
}

TEST(TypeName, TheExceptionBeingHandled) {
    EXPECT_EQ(CurrentExceptionTypeName(), "");
    try {
        throw 42;
    } catch (...) {
        EXPECT_EQ(CurrentExceptionTypeName(), "int");
    }
}

} // namespace
