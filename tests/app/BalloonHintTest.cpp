#include "app/BalloonHint.h"

#include <QApplication>
#include <QBitmap>

#include <gtest/gtest.h>

namespace {

// Where no compositor runs (the offscreen platform among them), see-through corners come out
// black: the balloon is then cut to its outline instead. With a compositor it is translucent.
TEST(BalloonHint, WithoutCompositingTheWindowIsCutToTheBalloon) {
    QWidget anchor;
    anchor.setGeometry(100, 100, 200, 60);
    anchor.show();
    for (const std::optional<bool> compositing : {std::optional<bool>(), std::optional<bool>(true)}) {
        SCOPED_TRACE(compositing ? "compositing" : "as the platform says");
        TBalloonHint::SetCompositing(compositing);
        TBalloonHint* balloon = TBalloonHint::ShowAt(&anchor, "Error", "Some text", TBalloonIcon::Warning, 0);
        const bool translucent = compositing.value_or(false);
        EXPECT_EQ(balloon->testAttribute(Qt::WA_TranslucentBackground), translucent);
        const QRegion mask = balloon->mask();
        if (translucent) {
            EXPECT_TRUE(mask.isEmpty());
        } else {
            const QRect all = balloon->rect();
            for (const QPoint corner : {all.topLeft(), all.topRight(), all.bottomLeft(), all.bottomRight()})
                EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
            EXPECT_TRUE(mask.contains(all.center()));
            // The outline stays inside: the body's left edge half way down is kept.
            EXPECT_TRUE(mask.contains(QPoint(0, all.center().y())));
        }
        TBalloonHint::CloseCurrent();
    }
    TBalloonHint::SetCompositing(std::nullopt);
}

} // namespace
