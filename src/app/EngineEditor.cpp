/*
 * Edits the shared web-search engine list in place through a list of titles, buttons to add,
 * delete and reorder engines, a title box and one template box per search field. Each edit is
 * written into the engine list at once. Adding, deleting, moving and retitling also emit
 * EnginesChanged with a map from old positions to new ones. The Refresh methods copy the list into
 * the widgets under the Filling flag, so the handlers for widget signals skip changes the code
 * made itself.
 */
#include "app/EngineEditor.h"

#include "app/QtText.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Object names of the four template boxes. This array, UrlTabs, Templates and the SearchUrls slots
// all share one field order: title, artist, album, all.
constexpr const char* UrlNames[] = {"SearchUrlTitle", "SearchUrlArtist", "SearchUrlAlbum", "SearchURLAll"};
// Only marked for translation here; TranslateForm translates them when it sets the tab texts.
constexpr const char* UrlTabs[] = {QT_TR_NOOP("Title"), QT_TR_NOOP("Artist"), QT_TR_NOOP("Album"),
                                   QT_TR_NOOP("All")};

// A template box holds one paragraph: Enter does not break the line, and pasted breaks go.
class TOneParagraphEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Ignored, so Qt passes the key on to the parent widget instead of the box.
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void insertFromMimeData(const QMimeData* source) override {
        // A pasted a, CR, LF, b becomes "a b": the LF turns into a space and the CR is dropped.
        QPlainTextEdit::insertPlainText(source->text().replace('\n', ' ').remove('\r'));
    }
};

// The template of each search field, in field order.
constexpr std::string WSItem::*Templates[] = {&WSItem::TitleURL, &WSItem::ArtistURL, &WSItem::AlbumURL,
                                              &WSItem::AllURL};

// Every engine of a list of count stays where it was.
QList<int> Unmoved(size_t count) {
    // For a count of 3 the map is [0, 1, 2].
    QList<int> places;
    for (size_t n = 0; n < count; ++n)
        places << static_cast<int>(n);
    return places;
}

} // namespace

TEngineEditor::TEngineEditor(WSEngineList& engines, QWidget* parent) : QWidget(parent), Engines(engines) {
    setObjectName("WebSearchEditor");
    WebSearchListBox = new QListWidget(this);
    WebSearchListBox->setObjectName("WebSearchListBox");
    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        return b;
    };
    BtnWSNew = button("BtnWSNew");
    BtnWSDelete = button("BtnWSDelete");
    BtnWSUp = button("BtnWSUp");
    BtnWSDown = button("BtnWSDown");
    TitleLabel = new QLabel(this);
    EWSTitle = new QLineEdit(this);
    EWSTitle->setObjectName("EWSTitle");
    TitleLabel->setBuddy(EWSTitle);
    UrlsLabel = new QLabel(this);
    WSMemoTabs = new QTabWidget(this);
    WSMemoTabs->setObjectName("WSMemoTabs");
    for (int field = 0; field < 4; ++field) {
        auto* box = new TOneParagraphEdit(WSMemoTabs);
        box->setObjectName(UrlNames[field]);
        // Tab moves the focus on instead of typing a tab into the template.
        box->setTabChangesFocus(true);
        SearchUrls[static_cast<size_t>(field)] = box;
        WSMemoTabs->addTab(box, QString());
        // Each box reports its own field index, which picks the template it writes.
        connect(box, &QPlainTextEdit::textChanged, this, [this, field] { SearchUrlChange(field); });
    }

    auto* top = new QGridLayout;
    top->addWidget(WebSearchListBox, 0, 0, 5, 1);
    top->addWidget(BtnWSNew, 0, 1);
    top->addWidget(BtnWSDelete, 1, 1);
    top->addWidget(BtnWSUp, 2, 1);
    top->addWidget(BtnWSDown, 3, 1);
    top->setRowStretch(4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(TitleLabel);
    layout->addWidget(EWSTitle);
    layout->addWidget(UrlsLabel);
    layout->addWidget(WSMemoTabs, 1);

    connect(WebSearchListBox, &QListWidget::currentRowChanged, this, &TEngineEditor::WebSearchListBoxClick);
    connect(BtnWSNew, &QPushButton::clicked, this, &TEngineEditor::BtnWSNewClick);
    connect(BtnWSDelete, &QPushButton::clicked, this, &TEngineEditor::BtnWSDeleteClick);
    connect(BtnWSUp, &QPushButton::clicked, this, &TEngineEditor::BtnWSUpClick);
    connect(BtnWSDown, &QPushButton::clicked, this, &TEngineEditor::BtnWSDownClick);
    connect(EWSTitle, &QLineEdit::textEdited, this, &TEngineEditor::EWSTitleChange);
    TranslateForm();
    // Fills the list, the details and the buttons from the engines already present.
    Refresh();
}

void TEngineEditor::TranslateForm() {
    BtnWSNew->setText(QTr("New"));
    BtnWSDelete->setText(QTr("Delete"));
    BtnWSUp->setText(QTr("Up"));
    BtnWSDown->setText(QTr("Down"));
    TitleLabel->setText(QTr("Title:"));
    UrlsLabel->setText(QTr("Search URLs:"));
    for (int field = 0; field < 4; ++field)
        WSMemoTabs->setTabText(field, QTr(UrlTabs[field]));
}

void TEngineEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QWidget::changeEvent(event);
}

int TEngineEditor::SelectedPosition() const {
    return WebSearchListBox->currentRow();
}

bool TEngineEditor::ValidPosition() const {
    const int at = SelectedPosition();
    return at >= 0 && static_cast<size_t>(at) < Engines.size();
}

void TEngineEditor::Refresh() {
    RefreshList();
    RefreshDetails();
    RefreshButtons();
}

void TEngineEditor::RefreshList() {
    const int at = SelectedPosition();
    Filling = true;
    // Titles change in place while one is typed, so the list keeps its place and scroll.
    while (static_cast<size_t>(WebSearchListBox->count()) > Engines.size())
        delete WebSearchListBox->takeItem(WebSearchListBox->count() - 1);
    for (size_t n = 0; n < Engines.size(); ++n) {
        const QString title = QStr(Engines[n].Title);
        if (static_cast<int>(n) < WebSearchListBox->count())
            WebSearchListBox->item(static_cast<int>(n))->setText(title);
        else
            WebSearchListBox->addItem(title);
    }
    // The earlier row is restored when it still exists. After deleting the last of three engines,
    // the saved row 2 is past the end, so nothing is selected.
    WebSearchListBox->setCurrentRow(at < WebSearchListBox->count() ? at : -1);
    Filling = false;
}

void TEngineEditor::RefreshDetails() {
    const bool valid = ValidPosition();
    Filling = true;
    // With no engine selected, the boxes show a default-constructed engine and are disabled.
    const WSItem empty;
    const WSItem& engine = valid ? Engines[static_cast<size_t>(SelectedPosition())] : empty;
    if (EWSTitle->text() != QStr(engine.Title))
        EWSTitle->setText(QStr(engine.Title));
    for (int field = 0; field < 4; ++field) {
        QPlainTextEdit* box = SearchUrls[static_cast<size_t>(field)];
        const QString text = QStr(engine.*Templates[field]);
        // Text is replaced only when it differs, which leaves the cursor and undo history alone in
        // a box that already shows it.
        if (box->toPlainText() != text)
            box->setPlainText(text);
    }
    EWSTitle->setEnabled(valid);
    WSMemoTabs->setEnabled(valid);
    Filling = false;
}

void TEngineEditor::RefreshButtons() {
    const int at = SelectedPosition();
    const bool any = !Engines.empty();
    const bool valid = ValidPosition();
    BtnWSUp->setEnabled(any && at > 0 && valid);
    // Down needs a row with another after it: with three engines, that means rows 0 and 1.
    BtnWSDown->setEnabled(any && at >= 0 && static_cast<size_t>(at) + 1 < Engines.size());
    BtnWSDelete->setEnabled(any && valid);
}

void TEngineEditor::WebSearchListBoxClick() {
    if (Filling)
        return;
    RefreshDetails();
    RefreshButtons();
}

void TEngineEditor::BtnWSNewClick() {
    // The map is taken before the append, so it covers only the engines that already existed. The
    // new engine goes at the end and the selection is unchanged.
    const QList<int> places = Unmoved(Engines.size());
    Engines.push_back(WSItem{Tr("<title>"), {}, {}, {}, {}});
    Refresh();
    emit EnginesChanged(places);
}

void TEngineEditor::BtnWSDeleteClick() {
    if (Engines.empty() || !ValidPosition())
        return;
    const int at = SelectedPosition();
    QList<int> places = Unmoved(Engines.size());
    // Deleting row 1 of four gives [0, -1, 1, 2]: the deleted engine maps to -1 and each later one
    // moves up by one.
    places[at] = -1;
    for (qsizetype n = at + 1; n < places.size(); ++n)
        --places[n];
    Engines.erase(Engines.begin() + at);
    Refresh();
    emit EnginesChanged(places);
}

void TEngineEditor::MoveSelected(int by) {
    const int at = SelectedPosition();
    const int to = at + by;
    if (!ValidPosition() || to < 0 || static_cast<size_t>(to) >= Engines.size())
        return;
    std::swap(Engines[static_cast<size_t>(at)], Engines[static_cast<size_t>(to)]);
    Filling = true;
    // The selection follows the moved engine; Filling mutes the row-change handler because Refresh
    // below redraws everything.
    WebSearchListBox->setCurrentRow(to);
    Filling = false;
    Refresh();
    QList<int> places = Unmoved(Engines.size());
    // Moving row 2 up among four engines gives [0, 2, 1, 3].
    places.swapItemsAt(at, to);
    emit EnginesChanged(places);
}

void TEngineEditor::BtnWSUpClick() {
    MoveSelected(-1);
}

void TEngineEditor::BtnWSDownClick() {
    MoveSelected(1);
}

void TEngineEditor::EWSTitleChange() {
    if (Filling || !ValidPosition())
        return;
    Engines[static_cast<size_t>(SelectedPosition())].Title = EWSTitle->text().toStdString();
    // Only the list is refreshed, so the title box keeps its cursor while the user types;
    // textEdited fires for user edits only, not for setText.
    RefreshList();
    // Positions are unchanged, so the map is the identity; only the title differs.
    emit EnginesChanged(Unmoved(Engines.size()));
}

void TEngineEditor::SearchUrlChange(int field) {
    if (Filling || !ValidPosition())
        return;
    // The template is stored without emitting EnginesChanged.
    Engines[static_cast<size_t>(SelectedPosition())].*Templates[field] =
        SearchUrls[static_cast<size_t>(field)]->toPlainText().toStdString();
}
