#pragma once

#include "app/QtText.h"

#include <QString>

class QLabel;
class QWidget;

// Helpers shared by the windows for the texts they show.

// Removes leading and trailing blanks and control characters.
QString TrimBlanks(const QString& text);

// A label showing address as a link that opens in the browser; hidden when address is empty.
QLabel* LinkLabel(const QString& address, QWidget* parent);
