#include "app/FormText.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

QString TrimBlanks(const QString& text) {
    const auto isBlank = [](QChar c) { return c.unicode() <= u' ' || c.isSpace(); };
    qsizetype first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QLabel* LinkLabel(const QString& address, QWidget* parent) {
    auto* label =
        new QLabel("<a href=\"" + address.toHtmlEscaped() + "\">" + address.toHtmlEscaped() + "</a>", parent);
    label->setOpenExternalLinks(true);
    return label;
}

int FontScaled(const QFontMetrics& metrics, int pixels) {
    constexpr int ReferenceCharWidth = 5;
    return std::max(pixels, pixels * metrics.averageCharWidth() / ReferenceCharWidth);
}
