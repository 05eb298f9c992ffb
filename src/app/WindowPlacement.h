#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <map>
#include <string>
#include <vector>

class QWidget;
class TGridPropertyStore;

// A window's place kept in a section of the grid property store: "Left", "Top", "Width",
// "Height", "PixelsPerInch" and "WindowState" (2 when maximized), one "key=value" line each.

// The key=value pairs of a section's lines.
std::map<std::string, std::string> PlacementValues(const std::vector<std::string>& lines);
// Puts window where the values say, sizes following a changed screen density, fitted to the
// screens; centred on its screen at defaultSize when they say nothing usable.
void RestorePlacement(QWidget& window, const std::map<std::string, std::string>& values, QSize defaultSize);

// The rectangle of size at topLeft moved, and shrunk where it is larger, so that it lies wholly
// within one of areas: the one it overlaps most, or the first when it overlaps none. Any values
// are taken, also those whose far edge lies beyond the integer range. Unmoved without areas.
QRect FitToAreas(QPoint topLeft, QSize size, const QList<QRect>& areas);
// The available geometries of the screens, the primary screen's first.
QList<QRect> ScreenAreas();
// Moves and shrinks a window that is not maximized so that its frame lies within one screen.
void FitToScreens(QWidget& window);
// The lines that describe window's place.
std::vector<std::string> PlacementLines(const QWidget& window);
