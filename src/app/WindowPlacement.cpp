/*
 * Saves a window's place as Key=value lines and restores it, and keeps windows on the screens.
 * PlacementLines writes the normal geometry, the DPI and whether the window is maximised;
 * PlacementValues splits such lines into a map; RestorePlacement scales the saved size to the
 * present DPI, and FitToAreas then moves and shrinks the rectangle into the screen area it
 * overlaps most. FitToScreens does the same for a shown window, frame included. Edge arithmetic is
 * done in 64 bits, so values from the file and far-off positions cannot overflow.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

std::optional<int> IntValue(const std::map<std::string, std::string>& values, const char* key) {
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    bool ok = false;
    // A missing key and a value that is not an integer both give no value, so RestorePlacement
    // falls back to the centred default size.
    const int n = QString::fromStdString(it->second).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Sizes from the file are bounded before any arithmetic on them.
constexpr int MaxSide = 1 << 16;

// A rectangle whose far edges may lie beyond the integer range.
struct TSpan {
    qint64 Left, Top, Right, Bottom;
};

// Right and bottom are inclusive, as in QRect: a span at x 10 with width 5 ends at 14.
TSpan SpanOf(QPoint topLeft, QSize size) {
    return {topLeft.x(), topLeft.y(), qint64(topLeft.x()) + size.width() - 1,
            qint64(topLeft.y()) + size.height() - 1};
}

qint64 Overlap(const TSpan& a, const QRect& b) {
    const qint64 width = std::min<qint64>(a.Right, b.right()) - std::max<qint64>(a.Left, b.left()) + 1;
    const qint64 height = std::min<qint64>(a.Bottom, b.bottom()) - std::max<qint64>(a.Top, b.top()) + 1;
    // Rectangles that do not meet give a zero or negative width or height, which counts as no
    // overlap.
    return width > 0 && height > 0 ? width * height : 0;
}

// The start of a span of length within [low, low + room), as near to start as it goes.
int Fit(int start, int length, int low, int room) {
    // Example: start 1900, length 400, low 0, room 1920 gives 1520, so the span ends at the area's
    // right edge. FitToAreas passes a length no larger than room, so the upper bound is never
    // below low.
    return static_cast<int>(std::clamp<qint64>(start, low, qint64(low) + room - length));
}

QRect Centred(QSize size, const QWidget& widget) {
    // Falls back to the primary screen when the widget has none; with no screen at all, the
    // rectangle stays at the origin.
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
        // The text before the first '=' is the key; lines without '=' are skipped, and a later
        // duplicate key wins.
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
        // Example: a width of 800 saved at 96 and restored at 144 dpi becomes 1200. A missing or
        // zero ppi leaves sizes as saved.
        const double scale = ppi && *ppi > 0 ? static_cast<double>(window.logicalDpiY()) / *ppi : 1.0;
        const auto side = [scale](int n) {
            // Clamped to 0..MaxSide before the int cast, so a huge or negative saved size cannot
            // overflow.
            return static_cast<int>(std::clamp(n * scale, 0.0, double(MaxSide)));
        };
        rect = FitToAreas(QPoint(*left, *top),
                          QSize(side(*width), side(*height)).expandedTo(window.minimumSize()), ScreenAreas());
    }
    window.setGeometry(rect);
    // 2 is what PlacementLines writes for a maximised window; the normal geometry is set first, so
    // leaving the maximised state returns to it.
    if (IntValue(values, "WindowState") == 2)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

std::vector<std::string> PlacementLines(const QWidget& window) {
    // For a maximised window, normalGeometry gives its restored rectangle, so the restored size is
    // what gets saved.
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

QRect FitToAreas(QPoint topLeft, QSize size, const QList<QRect>& areas) {
    if (areas.isEmpty())
        return {topLeft, size};
    const TSpan span = SpanOf(topLeft, size);
    // The first area is kept when none overlaps, which is the primary screen when the list comes
    // from ScreenAreas.
    QRect area = areas.front();
    qint64 most = 0;
    for (const QRect& candidate : areas)
        if (const qint64 overlap = Overlap(span, candidate); overlap > most) {
            most = overlap;
            area = candidate;
        }
    // A window larger than the area is shrunk to fit it, but to no less than 1 pixel.
    const int width = std::clamp(size.width(), 1, area.width());
    const int height = std::clamp(size.height(), 1, area.height());
    return {Fit(topLeft.x(), width, area.left(), area.width()),
            Fit(topLeft.y(), height, area.top(), area.height()), width, height};
}

QList<QRect> ScreenAreas() {
    QList<QRect> areas;
    // The primary screen comes first, so that FitToAreas falls back to it.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

void FitToScreens(QWidget& window) {
    if (window.isMaximized() || window.isFullScreen())
        return;
    // The frame's edges may lie beyond the integer range, so its rectangle is never used: the
    // window's own position and size, and the frame's widths (unsigned, so a wrapped edge gives the
    // true difference).
    const int left = static_cast<int>(quint32(window.x()) - quint32(window.frameGeometry().x()));
    const int top = static_cast<int>(quint32(window.y()) - quint32(window.frameGeometry().y()));
    const QSize size = window.size().expandedTo(window.minimumSize()).expandedTo(window.minimumSizeHint());
    const QSize extra = window.frameSize() - window.size();
    // Border widths on each side; example: a frame at 95,75 around a client at 100,100, 10 wider
    // and 30 taller, gives margins 5, 25, 5, 5.
    const QMargins frame(left, top, extra.width() - left, extra.height() - top);
    const QPoint frameTopLeft(
        static_cast<int>(std::clamp<qint64>(qint64(window.x()) - left, INT_MIN, INT_MAX)),
        static_cast<int>(std::clamp<qint64>(qint64(window.y()) - top, INT_MIN, INT_MAX)));
    const QRect fitted = FitToAreas(frameTopLeft, size.grownBy(frame), ScreenAreas());
    // setGeometry is called only when the fitted frame differs, and it takes the client rectangle,
    // so the margins are removed again.
    if (fitted.topLeft() != frameTopLeft || fitted.size() != window.frameSize())
        window.setGeometry(fitted.marginsRemoved(frame));
}
