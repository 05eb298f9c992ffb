#include "app/FormText.h"

#include <QColor>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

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

namespace {

constexpr const char* LinkAddress = "linkAddress";

} // namespace

QLabel* LinkLabel(const QString& address, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("link", true);
    label->setProperty(LinkAddress, address);
    label->setOpenExternalLinks(true);
    SetLinkColour(*label, QColor());
    return label;
}

void SetLinkColour(QLabel& label, const QColor& colour) {
    const QString address = label.property(LinkAddress).toString().toHtmlEscaped();
    const QString style = colour.isValid() ? " style=\"color: " + colour.name() + "\"" : QString();
    const QString text = "<a href=\"" + address + "\"" + style + ">" + address + "</a>";
    if (label.text() != text)
        label.setText(text);
}

int FontScaled(const QFontMetrics& metrics, int pixels) {
    constexpr int ReferenceCharWidth = 5;
    return std::max(pixels, pixels * metrics.averageCharWidth() / ReferenceCharWidth);
}

int TitleBarWidth(const QWidget& window) {
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Window managers draw the title in a font of their own, often a wider one: a quarter more. Then
    // the icon and up to three buttons, each about a line high with some padding.
    constexpr int Controls = 4;
    return metrics.horizontalAdvance(window.windowTitle()) * 5 / 4 + Controls * (metrics.height() + 8);
}
