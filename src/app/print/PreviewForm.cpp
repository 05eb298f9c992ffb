/*
 * Shows a TGridPrinter rendering page by page in a zoomable dialog. TPreviewPage is a scroll area
 * whose inner TSheet paints the current page, scaled from printer units to screen pixels by
 * PixelsPerUnit; it emits Changed whenever its page, zoom or rendering changes, and TPreviewForm
 * answers by refreshing its toolbar and status line. The form renders through its steps only after
 * it has appeared, drops the rendering when closed, and saves and restores its placement through
 * the store. Pages in the box count from 1, while the rendering counts from 0.
 */
#include "app/print/PreviewForm.h"

#include "app/MainForm.h"
#include "app/QtText.h"
#include "app/WaitCursor.h"
#include "app/WindowPlacement.h"
#include "app/print/GridPrinter.h"
#include "base/FillText.h"
#include "settings/LayoutStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// In screen pixels, like PageShadow.
constexpr int Gap = 12; // around the page
constexpr int PageShadow = 3;
constexpr QSize DefaultSize(640, 520);
constexpr QSize MinimumSize(320, 240);

struct TZoomEntry {
    const char* Caption;
    int Percent; // 0 for the fitting modes
};

// An entry's index is its TPreviewZoom value: PixelsPerUnit indexes this table by the zoom, and
// the combo box items follow the same order. The two fitting modes come first with Percent 0; the
// percentage captions are shown untranslated.
constexpr std::array<TZoomEntry, 10> ZoomEntries = {{{QT_TR_NOOP("Full Page"), 0},
                                                     {QT_TR_NOOP("Page Width"), 0},
                                                     {"10%", 10},
                                                     {"25%", 25},
                                                     {"50%", 50},
                                                     {"75%", 75},
                                                     {"100%", 100},
                                                     {"150%", 150},
                                                     {"200%", 200},
                                                     {"500%", 500}}};

} // namespace

class TPreviewPage::TSheet : public QWidget {
public:
    explicit TSheet(TPreviewPage* box) : QWidget(box), Box(box) {}

protected:
    // Paints nothing without a rendering. The page goes at (Gap, Gap) over a grey shadow offset by
    // PageShadow, then the painter is moved and scaled so the grid paints in its own units.
    void paintEvent(QPaintEvent*) override {
        const TGridPrinter* grid = Box->Rendering();
        if (!grid)
            return;
        const double scale = Box->PixelsPerUnit();
        const QRectF page(Gap, Gap, grid->PaperSize().width() * scale, grid->PaperSize().height() * scale);
        QPainter painter(this);
        painter.fillRect(page.translated(PageShadow, PageShadow), QColor(0x60, 0x60, 0x60));
        painter.fillRect(page, Qt::white);
        painter.translate(page.topLeft());
        painter.scale(scale, scale);
        // Page() counts from 1 and PaintPage from 0.
        grid->PaintPage(painter, Box->Page() - 1);
    }

private:
    TPreviewPage* Box;
};

TPreviewPage::TPreviewPage(QWidget* parent) : QScrollArea(parent), Sheet(new TSheet(this)) {
    setObjectName("PreviewBox");
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    setWidget(Sheet);
}

void TPreviewPage::SetRendering(std::shared_ptr<const TGridPrinter> grid) {
    Grid = std::move(grid);
    // The current page is kept while still in range, and is 1 when there are no pages; on page 7,
    // a new rendering of 4 pages moves to page 4.
    CurrentPage = std::clamp(CurrentPage, 1, std::max(PageCount(), 1));
    Relayout();
    emit Changed();
}

int TPreviewPage::PageCount() const {
    return Grid ? Grid->PageCount() : 0;
}

void TPreviewPage::SetPage(int page) {
    // Out-of-range requests are clamped, so Prior on page 1 stays on page 1. Changed is emitted
    // even when the page stays the same, so the controls refresh anyway.
    const int wanted = std::clamp(page, 1, std::max(PageCount(), 1));
    if (wanted != CurrentPage) {
        CurrentPage = wanted;
        Sheet->update();
        verticalScrollBar()->setValue(0);
    }
    emit Changed();
}

void TPreviewPage::SetZoom(TPreviewZoom zoom) {
    ZoomMode = zoom;
    Relayout();
    emit Changed();
}

double TPreviewPage::PixelsPerUnit() const {
    if (!Grid)
        return 1;
    const QSizeF paper = Grid->PaperSize();
    // The viewport less a gap on each side and the shadow; the max(1, ...) calls below keep the
    // scale positive in a tiny window.
    const QSize room = maximumViewportSize() - QSize(2 * Gap + PageShadow, 2 * Gap + PageShadow);
    const double width = std::max(1, room.width()) / paper.width();
    switch (ZoomMode) {
    case TPreviewZoom::FullPage:
        // The smaller of the two fits: with 600 by 400 pixels of room and paper of 5950 by 8420
        // units, width gives 0.1008 and height 0.0475, so 0.0475 is used.
        return std::min(width, std::max(1, room.height()) / paper.height());
    case TPreviewZoom::PageWidth:
        // Room for the scroll bar that a page taller than the view brings.
        return std::max(1, room.width() - verticalScrollBar()->sizeHint().width()) / paper.width();
    default:
        // At 100% and 96 dpi this is 96/720, about 0.133 pixels per unit, so an inch of 720 units
        // is 96 pixels.
        return ZoomEntries[static_cast<size_t>(ZoomMode)].Percent / 100.0 * logicalDpiX() /
               TGridPrinter::UnitsPerInch;
    }
}

void TPreviewPage::Relayout() {
    // The sheet is the scaled paper plus the gaps and shadow; with no rendering it shrinks to the
    // gaps alone.
    const QSizeF paper = Grid ? Grid->PaperSize() * PixelsPerUnit() : QSizeF();
    Sheet->resize(static_cast<int>(paper.width()) + 2 * Gap + PageShadow,
                  static_cast<int>(paper.height()) + 2 * Gap + PageShadow);
    Sheet->update();
}

void TPreviewPage::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Only the fitting modes depend on the viewport's size; a fixed percentage keeps its size on
    // resize.
    if (ZoomMode == TPreviewZoom::FullPage || ZoomMode == TPreviewZoom::PageWidth) {
        Relayout();
        emit Changed();
    }
}

TPreviewForm::TPreviewForm(const TGridPropertyStore* store, TPreviewSteps steps, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      Store(store), Steps(std::move(steps)), Box(new TPreviewPage(this)) {
    setObjectName("PreviewForm");
    setMinimumSize(MinimumSize);
    resize(DefaultSize);
    auto* bar = new QToolBar(this);
    bar->setObjectName("PreviewToolbar");
    bar->setIconSize(QSize(16, 16));
    CreateToolbar(bar);
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName("StatusBar");
    statusBar->setSizeGripEnabled(true);
    Status = new QLabel(statusBar);
    Status->setObjectName("StatusText");
    statusBar->addWidget(Status, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(Box, 1);
    layout->addWidget(statusBar);
    // Every change of page, zoom or rendering in the box refreshes the toolbar and status.
    connect(Box, &TPreviewPage::Changed, this, &TPreviewForm::RefreshControls);
    TranslateForm();
}

// Buttons keeps the untranslated captions, so each language change translates them afresh. The
// status line is rewritten only while it shows a page number; ShownCount is -1 while another
// message is up.
void TPreviewForm::TranslateForm() {
    setWindowTitle(QTr("Print Preview"));
    for (const auto& [action, caption] : Buttons) {
        action->setText(QTr(caption));
        action->setToolTip(action->text());
        action->setStatusTip(action->text());
    }
    for (int i = 0; i < ViewMode->count(); ++i) {
        const TZoomEntry& entry = ZoomEntries[static_cast<size_t>(i)];
        ViewMode->setItemText(i, entry.Percent ? QString::fromLatin1(entry.Caption) : QTr(entry.Caption));
    }
    if (ShownCount >= 0)
        ShowPageNumber(ShownPage, ShownCount);
}

void TPreviewForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

// Records the untranslated caption beside the action for TranslateForm; the icon is optional.
QAction* TPreviewForm::AddButton(const char* name, const char* caption, const char* icon) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    Buttons.emplace_back(action, caption);
    if (icon)
        action->setIcon(AppIcon(icon));
    return action;
}

void TPreviewForm::CreateToolbar(QToolBar* bar) {
    PrintButton = AddButton("PrintButton", QT_TR_NOOP("Print"), "document-print");
    PageSetupButton = AddButton("PageSetupButton", QT_TR_NOOP("Page Setup"), "document-properties");
    FirstPage = AddButton("FirstPageButton", QT_TR_NOOP("First Page"), "go-first");
    PriorPage = AddButton("PriorPageButton", QT_TR_NOOP("Previous Page"), "go-previous");
    NextPage = AddButton("NextPageButton", QT_TR_NOOP("Next Page"), "go-next");
    LastPage = AddButton("LastPageButton", QT_TR_NOOP("Last Page"), "go-last");
    FullPage = AddButton("FullPageButton", QT_TR_NOOP("Full Page"), "view-fullscreen");
    PageWidth = AddButton("PageWidthButton", QT_TR_NOOP("Page Width"), "format-justify-fill");
    FullPage->setCheckable(true);
    PageWidth->setCheckable(true);
    ViewMode = new QComboBox(bar);
    ViewMode->setObjectName("ViewModeBox");
    // Items are added empty, one per ZoomEntries entry, and named in TranslateForm.
    for (size_t i = 0; i < std::size(ZoomEntries); ++i)
        ViewMode->addItem(QString());
    bar->addActions({PrintButton, PageSetupButton});
    bar->addSeparator();
    bar->addActions({FirstPage, PriorPage, NextPage, LastPage});
    bar->addSeparator();
    bar->addActions({FullPage, PageWidth});
    bar->addSeparator();
    bar->addWidget(ViewMode);

    connect(FirstPage, &QAction::triggered, this, [this] { Box->SetPage(1); });
    connect(PriorPage, &QAction::triggered, this, [this] { Box->SetPage(Box->Page() - 1); });
    connect(NextPage, &QAction::triggered, this, [this] { Box->SetPage(Box->Page() + 1); });
    connect(LastPage, &QAction::triggered, this, [this] { Box->SetPage(Box->PageCount()); });
    connect(FullPage, &QAction::triggered, this, [this] { Box->SetZoom(TPreviewZoom::FullPage); });
    connect(PageWidth, &QAction::triggered, this, [this] { Box->SetZoom(TPreviewZoom::PageWidth); });
    // activated fires only on the user's choice, so the setCurrentIndex in RefreshControls does
    // not set the zoom again.
    connect(ViewMode, &QComboBox::activated, this,
            [this](int index) { Box->SetZoom(static_cast<TPreviewZoom>(index)); });
    connect(PrintButton, &QAction::triggered, this, [this] {
        // The rendering is passed on so the print dialog offers exactly its pages.
        if (Box->Rendering() && Steps.Print)
            Steps.Print(*Box->Rendering());
    });
    connect(PageSetupButton, &QAction::triggered, this, [this] {
        // The preview is rendered again only when the page setup was left with OK.
        if (Steps.PageSetup && Steps.PageSetup())
            Prepare();
    });
}

QString TPreviewForm::StatusText() const {
    return Status->text();
}

void TPreviewForm::SetStatus(const QString& text) {
    // ShownCount -1 marks the status as free text, so a language change does not replace it with a
    // page number. repaint draws it at once, before the rendering that follows blocks the event
    // loop.
    ShownCount = -1;
    Status->setText(text);
    Status->repaint();
}

void TPreviewForm::showEvent(QShowEvent* event) {
    // Only showings requested by the program reset the mark and restore the placement; spontaneous
    // ones from the window system do not.
    if (!event->spontaneous()) {
        RenderedMark = false;
        RestorePlacement(
            *this, PlacementValues(Store ? Store->Load(PrintPreviewSection) : std::vector<std::string>()),
            DefaultSize);
        // Rendered once the window is up, so that it shows while the pages are laid out.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Skipped when the window closed before the queued call ran, or when a rendering
                // was already made in the meantime.
                if (!RenderedMark && isVisible())
                    Prepare();
            },
            Qt::QueuedConnection);
    }
    QDialog::showEvent(event);
}

void TPreviewForm::done(int result) {
    // The placement is saved after the base class has closed the window.
    QDialog::done(result);
    if (Store)
        Store->Save(PrintPreviewSection, PlacementLines(*this));
    // The rendering holds the list's rows; it is made again at the next showing.
    Box->SetRendering(nullptr);
}

void TPreviewForm::Prepare() {
    TWaitCursor busy;
    SetStatus(QTr("Preparing print preview..."));
    // The list's selection is cleared only before the first rendering of a showing, not when the
    // page setup renders again.
    if (!RenderedMark && Steps.ClearSelection)
        Steps.ClearSelection();
    // Without a Render step the box gets no rendering and shows no pages.
    Box->SetRendering(Steps.Render ? Steps.Render() : nullptr);
    RefreshControls();
    RenderedMark = true;
}

void TPreviewForm::ShowPageNumber(int page, int count) {
    ShownPage = page;
    ShownCount = count;
    // With no pages this reads "Page 0 of 0" rather than "Page 1 of 0", as the box's page never
    // goes below 1.
    Status->setText(
        QStr(FillText(Tr("Page %d of %d"), {std::to_string(count ? page : 0), std::to_string(count)})));
}

void TPreviewForm::RefreshControls() {
    const int page = Box->Page(), count = Box->PageCount();
    ShowPageNumber(page, count);
    // Prior and Next follow the page; First, Last and Print need at least one page.
    PriorPage->setEnabled(page > 1);
    NextPage->setEnabled(page < count);
    FirstPage->setEnabled(count > 0);
    LastPage->setEnabled(count > 0);
    PrintButton->setEnabled(count > 0);
    FullPage->setChecked(Box->Zoom() == TPreviewZoom::FullPage);
    PageWidth->setChecked(Box->Zoom() == TPreviewZoom::PageWidth);
    ViewMode->setCurrentIndex(static_cast<int>(Box->Zoom()));
}
