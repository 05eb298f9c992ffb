#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <optional>

namespace {

std::optional<int> IntValue(const std::map<std::string, std::string>& values, const char* key) {
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    bool ok = false;
    const int n = QString::fromStdString(it->second).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool OnSomeScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return true;
    return false;
}

QRect Centred(QSize size, const QWidget& widget) {
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    QRect rect(QPoint(), size);
    if (screen)
        rect.moveCenter(screen->availableGeometry().center());
    return rect;
}

} // namespace

std::map<std::string, std::string> PlacementValues(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> values;
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

void RestorePlacement(QWidget& window, const std::map<std::string, std::string>& values, QSize defaultSize) {
    const auto left = IntValue(values, "Left"), top = IntValue(values, "Top");
    const auto width = IntValue(values, "Width"), height = IntValue(values, "Height");
    const auto ppi = IntValue(values, "PixelsPerInch");
    QRect rect = Centred(defaultSize, window);
    if (left && top && width && height) {
        const double scale = ppi && *ppi > 0 ? static_cast<double>(window.logicalDpiY()) / *ppi : 1.0;
        rect = QRect(*left, *top, static_cast<int>(*width * scale), static_cast<int>(*height * scale));
        rect.setSize(rect.size().expandedTo(window.minimumSize()));
        if (!OnSomeScreen(rect))
            rect = Centred(rect.size(), window);
    }
    window.setGeometry(rect);
    if (IntValue(values, "WindowState") == 2)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

std::vector<std::string> PlacementLines(const QWidget& window) {
    const QRect rect = window.isMaximized() ? window.normalGeometry() : window.geometry();
    return {
        "Left=" + std::to_string(rect.left()),
        "Top=" + std::to_string(rect.top()),
        "Width=" + std::to_string(rect.width()),
        "Height=" + std::to_string(rect.height()),
        "PixelsPerInch=" + std::to_string(window.logicalDpiY()),
        "WindowState=" + std::string(window.isMaximized() ? "2" : "0"),
    };
}
