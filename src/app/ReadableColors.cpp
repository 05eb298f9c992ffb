/*
 * Computes WCAG luminance and contrast from sRGB channels and uses them to pick text and
 * background colours from a palette. ReadableText is the check that both mark-colour functions
 * apply when the list has no focus, falling back to black or white. DimmedText mixes channels
 * linearly in sRGB space, without going through luminance.
 */
#include "app/ReadableColors.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel) {
    // Decodes one sRGB channel to linear light, with a straight segment near zero; 0.5 becomes
    // ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double x = RelativeLuminance(a), y = RelativeLuminance(b);
    // The 0.05 offset keeps the ratio finite for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor ReadableText(const QColor& background, const QColor& preferred) {
    if (ContrastRatio(background, preferred) >= ReadableContrast)
        return preferred;
    const QColor black(Qt::black), white(Qt::white);
    // Ties go to black. For mid grey (luminance 0.214), black gives 0.264 / 0.05 = 5.28 and white
    // gives 1.05 / 0.264 = 3.98, so black wins.
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

QColor DimmedText(const QColor& text, const QColor& background) {
    constexpr double towards = 0.3;
    // Moves 30% of the way: a channel of 0 on a background of 1 becomes 0.3.
    const auto mix = [](double a, double b) { return a + (b - a) * towards; };
    const QColor t = text.toRgb(), b = background.toRgb();
    return QColor::fromRgbF(static_cast<float>(mix(t.redF(), b.redF())),
                            static_cast<float>(mix(t.greenF(), b.greenF())),
                            static_cast<float>(mix(t.blueF(), b.blueF())));
}

TMarkColors CurrentMarkColors(const QPalette& palette, bool focused) {
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    if (focused)
        return {palette.color(QPalette::Active, QPalette::Highlight), text};
    const QColor workspace = palette.color(QPalette::Active, QPalette::Mid);
    return {workspace, ReadableText(workspace, text)};
}

TMarkColors SkinMarkColors(const QPalette& palette, bool focused) {
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    if (focused)
        return {highlight, text};
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // Integer averages truncate: highlight (0, 120, 215) on white base gives (127, 187, 235).
    const QColor blend((highlight.red() + base.red()) / 2, (highlight.green() + base.green()) / 2,
                       (highlight.blue() + base.blue()) / 2);
    return {blend, ReadableText(blend, text)};
}
