#include "app/ReadableColors.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(ReadableColors, ContrastRatioFollowsRelativeLuminance) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80)), 1.0, 1e-9);
    // The usual reference points: #767676 is the lightest grey readable on white, #777777 is not.
    EXPECT_GE(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), ReadableContrast);
    EXPECT_LT(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), ReadableContrast);
    EXPECT_NEAR(RelativeLuminance(QColor(0, 0xFF, 0)), 0.7152, 1e-9);
}

// The unfocused mark keeps the workspace grey and the highlight's text colour when that is
// readable, and takes black or white when it is not; the focused one is the system's highlight.
TEST(ReadableColors, TheUnfocusedMarkIsReadableOnEveryTheme) {
    const struct {
        const char* Name;
        QColor Workspace, HighlightedText, Expected;
    } themes[] = {
        {"light grey, white text", QColor(0xA0, 0xA0, 0xA0), Qt::white, Qt::black},
        {"pale grey, white text", QColor(0xD4, 0xD4, 0xD4), Qt::white, Qt::black},
        {"dark grey, white text", QColor(0x40, 0x40, 0x40), Qt::white, Qt::white},
        {"dark grey, dark text", QColor(0x30, 0x30, 0x30), QColor(0x20, 0x20, 0x20), Qt::white},
        {"readable as it is", QColor(0x76, 0x76, 0x76), Qt::white, Qt::white},
    };
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.Name);
        QPalette palette;
        palette.setColor(QPalette::Mid, theme.Workspace);
        palette.setColor(QPalette::HighlightedText, theme.HighlightedText);
        palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
        const TMarkColors unfocused = CurrentMarkColors(palette, false);
        EXPECT_EQ(unfocused.Background, theme.Workspace);
        EXPECT_EQ(unfocused.Text, theme.Expected);
        EXPECT_GE(ContrastRatio(unfocused.Background, unfocused.Text), ReadableContrast);
        const TMarkColors focused = CurrentMarkColors(palette, true);
        EXPECT_EQ(focused.Background, QColor(0x30, 0x8C, 0xC6));
        EXPECT_EQ(focused.Text, theme.HighlightedText);
    }
    const TMarkColors own = CurrentMarkColors(QApplication::palette(), false);
    EXPECT_GE(ContrastRatio(own.Background, own.Text), ReadableContrast);
}

} // namespace
