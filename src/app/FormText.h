#pragma once

#include "app/QtText.h"

#include <QString>

class QColor;
class QFontMetrics;
class QLabel;
class QWidget;

// Helpers shared by the windows for the texts they show.

// Removes leading and trailing blanks and control characters.
QString TrimBlanks(const QString& text);

// A label showing address as a link that opens in the browser. It carries the property "link", by
// which a skin's rule QLabel[link="true"] names its colour.
QLabel* LinkLabel(const QString& address, QWidget* parent);
// Draws the link of a LinkLabel in colour; an invalid colour gives the palette's link colour.
void SetLinkColour(QLabel& label, const QColor& colour);

// A size in pixels laid out for an 8-point font (average character 5 pixels wide), for the font of
// metrics; never smaller than given, so that texts that fitted still fit.
int FontScaled(const QFontMetrics& metrics, int pixels);

// The width a title bar needs to show the title of window whole: the title in bold with room for a
// wider font, and room for the window's icon and buttons.
int TitleBarWidth(const QWidget& window);
