#include "app/AboutBox.h"

#include "app/FormText.h"
#include "base/Translate.h"
#include "settings/HomePage.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <boost/version.hpp>
#include <gnu/libc-version.h>
#include <sqlite3.h>
#include <zlib.h>

#ifndef QV_MINIZIP_VERSION
// With no minizip version defined, the name is followed by an empty string, and trimmed() leaves
// just "minizip".
#define QV_MINIZIP_VERSION ""
#endif

namespace {

// A guitar drawn at the left of the window.
QPixmap GuitarPicture() {
    // The origin moves to the picture's centre (82, 85) and turns 35 degrees. The guitar is drawn
    // upright around that origin, so it comes out tilted. The neck spans y -80 to -22 and the
    // headstock y -88 to -76. The body is two overlapping ellipses merged by simplified(), so no
    // seam is drawn between them.
    QPixmap picture(165, 170);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(82, 85);
    p.rotate(35);
    p.setPen(QPen(QColor(60, 40, 20), 2));
    p.setBrush(QColor(120, 72, 30));
    p.drawRect(-5, -80, 10, 58);
    p.drawRoundedRect(-8, -88, 16, 12, 3, 3);
    QPainterPath body;
    body.addEllipse(QPointF(0, 0), 25, 22);
    body.addEllipse(QPointF(0, 35), 33, 30);
    p.setBrush(QColor(200, 120, 40));
    p.drawPath(body.simplified());
    p.setBrush(QColor(40, 25, 10));
    p.drawEllipse(QPointF(0, 8), 9, 9);
    p.drawRect(-12, 45, 24, 5);
    p.setPen(QPen(QColor(220, 220, 220), 0.6));
    // s from -3 to 2 gives string x positions -3.5, -2.1, -0.7, 0.7, 2.1 and 3.5. These are six
    // strings spaced evenly around the neck's centre line.
    for (int s = -3; s <= 2; ++s)
        p.drawLine(QPointF(s * 1.4 + 0.7, -84), QPointF(s * 1.4 + 0.7, 47));
    return picture;
}

} // namespace

// Boost reports its version as major * 100000 + minor * 100 + patch, and the three divisions split
// it back into parts. Boost and minizip versions come from build-time macros. SQLite, Qt, zlib and
// glibc report the versions of the libraries loaded at run time.
std::vector<TTechnology> Technologies() {
    const QString boost = QString("%1.%2.%3")
                              .arg(BOOST_VERSION / 100000)
                              .arg(BOOST_VERSION / 100 % 1000)
                              .arg(BOOST_VERSION % 100);
    return {
        {"SQLite " + QString(sqlite3_libversion()), "https://www.sqlite.org/"},
        {"Qt " + QString(qVersion()), "https://www.qt.io/"},
        {"Boost.Locale " + boost, "https://www.boost.org/libs/locale/"},
        {"zlib " + QString(zlibVersion()), "https://zlib.net/"},
        {("minizip " + QString(QV_MINIZIP_VERSION)).trimmed(),
         "https://www.winimage.com/zLibDll/minizip.html"},
        {"GNU C Library (iconv) " + QString(gnu_get_libc_version()), "https://www.gnu.org/software/libc/"},
    };
}

// The layout uses SetFixedSize, so the dialog takes the size its contents ask for and cannot be
// resized.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    auto* picture = new QLabel(this);
    picture->setPixmap(GuitarPicture());
    auto* name = new QLabel("Quiravel " QV_VERSION, this);
    name->setObjectName("LNameAndVersion");
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(bold);
    TechListBox = new QListWidget(this);
    TechListBox->setObjectName("TechListBox");
    TechListBox->setFixedSize(FontScaled(fontMetrics(), 260), FontScaled(fontMetrics(), 110));
    connect(TechListBox, &QListWidget::itemDoubleClicked, this, &TAboutBox::TechListBoxDblClick);
    BtnOK = new QPushButton(this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    // OK closes the dialog through accept(), and it is the default button, so Enter closes it too.
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    LCopyright = new QLabel(this);
    texts->addWidget(LCopyright);
    QLabel* link = LinkLabel(HomePageUrl, this);
    link->setObjectName("LHomePage");
    texts->addWidget(link);
    texts->addSpacing(8);
    LTechnologies = new QLabel(this);
    texts->addWidget(LTechnologies);
    texts->addWidget(TechListBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    texts->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(texts);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TranslateForm();
}

// Sets every translatable text of the form. The name with its version and the home page link are
// not translated.
void TAboutBox::TranslateForm() {
    setWindowTitle(QTr("About Quiravel"));
    TechListBox->setToolTip(QTr("Double-click on selected item for more information"));
    LCopyright->setText(QTr("Copyright © the Quiravel developers"));
    LTechnologies->setText(QTr("Third-party technologies:"));
    BtnOK->setText(QTr("OK"));
}

// The texts are retranslated before the base class handles the event.
void TAboutBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

// Modal and on the stack: the dialog is destroyed when exec() returns.
void TAboutBox::Execute(QWidget* parent) {
    TAboutBox box(parent);
    box.exec();
}

// The list and Addresses are cleared and refilled together, so they always have the same length
// and order, however often the dialog is shown.
void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TechListBox->clear();
    Addresses.clear();
    for (const TTechnology& technology : Technologies()) {
        TechListBox->addItem(technology.Name);
        Addresses.push_back(technology.HomePage);
    }
}

// A row outside Addresses, such as -1 for an item not in the list, opens nothing.
void TAboutBox::TechListBoxDblClick(QListWidgetItem* item) {
    const int row = TechListBox->row(item);
    if (row >= 0 && row < static_cast<int>(Addresses.size()))
        QDesktopServices::openUrl(QUrl(Addresses[row]));
}
