#pragma once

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
// Puts window where the values say, sizes following a changed screen density, or centred on its
// screen at defaultSize when they say nothing usable or lie off every screen.
void RestorePlacement(QWidget& window, const std::map<std::string, std::string>& values, QSize defaultSize);
// The lines that describe window's place.
std::vector<std::string> PlacementLines(const QWidget& window);
