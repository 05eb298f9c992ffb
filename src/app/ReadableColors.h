#pragma once

#include <QColor>

class QPalette;

// Colours chosen so that text stays readable on the background the system gives it.

// The lowest contrast of text to its background that counts as readable (WCAG 2, level AA).
inline constexpr double ReadableContrast = 4.5;

// WCAG 2 relative luminance: 0 for black, 1 for white.
double RelativeLuminance(const QColor& colour);
// WCAG 2 contrast ratio, from 1 (equal luminance) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// preferred when it is readable on background, otherwise black or white, whichever contrasts more.
QColor ReadableText(const QColor& background, const QColor& preferred);

// text moved part of the way towards background: a placeholder, set apart from real values yet
// readable where text is.
QColor DimmedText(const QColor& text, const QColor& background);

// A side list's current row or chosen heading: the highlight with its text while the list has the
// focus; without it the workspace grey, with the highlight's text colour when that is readable on
// it (light themes give white on light grey).
struct TMarkColors {
    QColor Background;
    QColor Text;
};
TMarkColors CurrentMarkColors(const QPalette& palette, bool focused);
// The same under a skin, whose palette has no workspace grey of its own: without the focus, the
// highlight half blended into the list's background, with readable text.
TMarkColors SkinMarkColors(const QPalette& palette, bool focused);
