/*
 * A push button that paints its colour as a swatch inset 6 pixels from its edges. A click opens
 * the colour dialog at that colour, and only a confirmed choice replaces it.
 */
#include "app/ColorPicker.h"

#include <QColorDialog>
#include <QPainter>

TColorPicker::TColorPicker(QWidget* parent) : QPushButton(parent) {
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 6);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(Chosen, window());
        if (chosen.isValid())
            SetColor(chosen);
    });
}

void TColorPicker::SetColor(const QColor& color) {
    Chosen = color;
    update();
}

void TColorPicker::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(6, 6, -6, -6);
    painter.fillRect(swatch, Chosen);
    painter.setPen(palette().color(QPalette::WindowText));
    // One pixel less on the right and bottom keeps the frame inside the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
