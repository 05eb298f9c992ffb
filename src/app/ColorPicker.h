#pragma once

#include <QColor>
#include <QPushButton>

// A button that shows a colour and lets the user pick another in the colour dialog.
class TColorPicker : public QPushButton {
    Q_OBJECT
public:
    explicit TColorPicker(QWidget* parent = nullptr);

    QColor Color() const { return Chosen; }
    void SetColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor Chosen;
};
