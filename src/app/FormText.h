#pragma once

#include "app/QtText.h"

#include <QString>

class QFontMetrics;
class QLabel;
class QWidget;

#include <initializer_list>
#include <string>

// Helpers shared by the windows for the texts they show.

// Fills the %d, %s and %f conversions of a translated format with values, in order; "%%" is a
// percent sign. A conversion without a value is left out.
QString FillFormat(const std::string& format, std::initializer_list<QString> values);

// Removes leading and trailing blanks and control characters.
QString TrimBlanks(const QString& text);

// A label showing address as a link that opens in the browser; hidden when address is empty.
QLabel* LinkLabel(const QString& address, QWidget* parent);

// A size in pixels laid out for an 8-point font (average character 5 pixels wide), for the font of
// metrics; never smaller than given, so that texts that fitted still fit.
int FontScaled(const QFontMetrics& metrics, int pixels);
