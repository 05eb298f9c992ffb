#include "app/FormText.h"

#include <QLabel>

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
    label->setVisible(!address.isEmpty());
    return label;
}
