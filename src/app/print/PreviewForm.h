#pragma once

#include <QDialog>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class TGridPrinter;
class TGridPropertyStore;

// The view modes of the preview, in the order of its view-mode list.
enum class TPreviewZoom {
    FullPage,
    PageWidth,
    Percent10,
    Percent25,
    Percent50,
    Percent75,
    Percent100,
    Percent150,
    Percent200,
    Percent500
};

// One page of a rendering at a zoom, painted when it is shown. Main thread only.
class TPreviewPage : public QScrollArea {
    Q_OBJECT
public:
    explicit TPreviewPage(QWidget* parent = nullptr);

    // grid may be null: an empty view.
    void SetRendering(std::shared_ptr<const TGridPrinter> grid);
    const TGridPrinter* Rendering() const { return Grid.get(); }
    // From 1; kept within the pages.
    void SetPage(int page);
    int Page() const { return CurrentPage; }
    int PageCount() const;
    void SetZoom(TPreviewZoom zoom);
    TPreviewZoom Zoom() const { return ZoomMode; }
    // Device pixels per unit of the rendering, as the page is drawn now.
    double PixelsPerUnit() const;

signals:
    void Changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TSheet;
    void Relayout();

    std::shared_ptr<const TGridPrinter> Grid;
    TSheet* Sheet;
    int CurrentPage = 1;
    TPreviewZoom ZoomMode = TPreviewZoom::FullPage;
};

// What the preview window asks of its owner.
struct TPreviewSteps {
    // Lays the list out on pages with the page settings and titles of the moment.
    std::function<std::shared_ptr<const TGridPrinter>()> Render;
    // Clears the list's multiple selection, so that the whole list is previewed.
    std::function<void()> ClearSelection;
    // Shows the page setup window; true when it was left with OK.
    std::function<bool()> PageSetup;
    // The print dialog and the printing of the chosen pages of the rendering.
    std::function<void(const TGridPrinter&)> Print;
};

// The print preview window: the rendered list page by page, zoomable, printable, with the page
// setup at hand. Rendered once per showing and after each confirmed page setup. Its place is kept
// in the settings file's "PrintPreview" section, loaded when shown and saved when closed.
class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    // store may be null: the place is neither loaded nor saved.
    TPreviewForm(const TGridPropertyStore* store, TPreviewSteps steps, QWidget* parent = nullptr);

    TPreviewPage* PreviewBox() const { return Box; }
    bool Rendered() const { return RenderedMark; }
    QString StatusText() const;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TranslateForm();
    QAction* AddButton(const char* name, const char* caption, const char* icon);
    // "Page 1 of 3" in the status bar; kept, to be told again after a language switch.
    void ShowPageNumber(int page, int count);
    void CreateToolbar(QToolBar* bar);
    void Prepare();
    void RefreshControls();
    void SetStatus(const QString& text);

    const TGridPropertyStore* Store;
    TPreviewSteps Steps;
    TPreviewPage* Box;
    QAction* PrintButton = nullptr;
    QAction* PageSetupButton = nullptr;
    QAction* FirstPage = nullptr;
    QAction* PriorPage = nullptr;
    QAction* NextPage = nullptr;
    QAction* LastPage = nullptr;
    QAction* FullPage = nullptr;
    QAction* PageWidth = nullptr;
    QComboBox* ViewMode = nullptr;
    QLabel* Status = nullptr;
    bool RenderedMark = false;
    int ShownPage = 0;
    int ShownCount = -1; // -1: no page number shown
    // The bar's buttons with the English sources of their captions.
    std::vector<std::pair<QAction*, const char*>> Buttons;
};
