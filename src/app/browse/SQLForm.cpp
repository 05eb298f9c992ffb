/*
 * Builds and runs the SQL dialog: an editor, OK and Cancel buttons, and a context menu whose
 * English captions are kept in MenuEntries so TranslateForm can retranslate them on each language
 * change. showEvent loads the saved placement and font before the window appears, and done saves
 * them when it closes, so the section is read and written once per showing. accept refuses an
 * editor holding only blanks and shows a balloon instead. ExecuteSQLQuery drives the whole
 * command: it runs the dialog modally, runs the query, and on a database error reports it and
 * calls FallBack.
 */
#include "app/browse/SQLForm.h"

#include "app/BalloonHint.h"
#include "app/WindowPlacement.h"
#include "app/browse/SqlHighlighter.h"
#include "base/Translate.h"
#include "catalogue/DatabaseError.h"
#include "settings/LayoutStore.h"

#include <QAction>
#include <QEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QSize DefaultSize(459, 299);
constexpr QSize MinimumSize(200, 150);
constexpr int BalloonMsec = 2000;

QString Text(const std::string& translated) {
    return QString::fromStdString(translated);
}

// Courier New at 13 pixels, with a typewriter style hint so that a fixed-pitch font is picked
// where that family is absent.
QFont DefaultEditorFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    return font;
}

// Replaces the requested family and style with the ones actually drawn, as QFontInfo reports them,
// and keeps the size and other attributes.
QFont ShownFont(const QFont& font) {
    const QFontInfo drawn(font);
    QFont shown = font;
    shown.setFamilies({drawn.family()});
    shown.setStyleName(drawn.styleName());
    return shown;
}

// Compares what would be drawn, not what was asked for: two fonts that resolve to the same family,
// pixel size, weight and italic count as alike.
bool DrawnAlike(const QFont& a, const QFont& b) {
    const QFontInfo x(a), y(b);
    return x.family() == y.family() && x.pixelSize() == y.pixelSize() && x.weight() == y.weight() &&
           x.italic() == y.italic();
}

} // namespace

TSQLForm::TSQLForm(const TGridPropertyStore* store, QWidget* parent, TFontChooser chooseFont)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      Store(store), ChooseFont(std::move(chooseFont)), SQLMemo(new QPlainTextEdit(this)),
      Highlighter(new TSqlHighlighter(SQLMemo->document())), BtnOK(new QPushButton(this)),
      BtnCancel(new QPushButton(this)) {
    setObjectName("SQLForm");
    setMinimumSize(MinimumSize);
    resize(DefaultSize);
    SQLMemo->setObjectName("SQLMemo");
    SQLMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SQLMemo->setPlainText(QStringLiteral(" "));
    // This is only the starting font; LoadState, run at each showing, replaces it with a stored
    // font that parses.
    SetEditorFont(DefaultEditorFont());
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel->setObjectName("BtnCancel");
    connect(BtnOK, &QPushButton::clicked, this, &TSQLForm::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TSQLForm::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SQLMemo, 1);
    layout->addLayout(buttons);
    CreateMenu();
    TranslateForm();
}

// The editor's text is the user's own and stays as it is.
void TSQLForm::TranslateForm() {
    setWindowTitle(Text(Tr("SQL")));
    BtnOK->setText(Text(Tr("OK")));
    BtnCancel->setText(Text(Tr("Cancel")));
    for (const auto& [action, caption] : MenuEntries)
        action->setText(Text(Tr(caption)));
}

void TSQLForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TSQLForm::CreateMenu() {
    SQLEditMenu = new QMenu(this);
    SQLEditMenu->setObjectName("SQLEditMenu");
    // Each action starts without a caption; TranslateForm later sets its text from the stored
    // English source, so its one call after CreateMenu fills every caption.
    const auto add = [this](const char* caption, QKeySequence key, auto slot) {
        QAction* action = SQLEditMenu->addAction(QString());
        MenuEntries.emplace_back(action, caption);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QT_TR_NOOP("&Undo"), QKeySequence::Undo, [this] { SQLMemo->undo(); });
    SQLEditMenu->addSeparator();
    add(QT_TR_NOOP("Cu&t"), QKeySequence::Cut, [this] { SQLMemo->cut(); });
    add(QT_TR_NOOP("&Copy"), QKeySequence::Copy, [this] { SQLMemo->copy(); });
    add(QT_TR_NOOP("&Paste"), QKeySequence::Paste, [this] { SQLMemo->paste(); });
    SQLEditMenu->addSeparator();
    add(QT_TR_NOOP("Change &Font..."), QKeySequence(), [this] { ChangeFont(); });
    // The custom menu replaces the editor's built-in one; the requested point is mapped from the
    // viewport, whose coordinates the lambda treats it as.
    SQLMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SQLMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { SQLEditMenu->popup(SQLMemo->viewport()->mapToGlobal(at)); });
}

std::string TSQLForm::QueryText() const {
    return SQLMemo->toPlainText().toStdString();
}

bool TSQLForm::HasStatement(const QString& text) {
    // Any character above space on any line counts. For example, " \t\n  " gives false and " x"
    // gives true.
    for (QStringView line : QStringView(text).split(u'\n'))
        for (QChar c : line)
            if (c.unicode() > u' ')
                return true;
    return false;
}

void TSQLForm::SetEditorFont(const QFont& font) {
    SQLMemo->setFont(font);
    // Tab stops every two columns: columns 3, 5, 7 and so on.
    SQLMemo->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(u' ') * 2);
}

// The font dialog offers installed families only: a family that is missing would open it on the
// default proportional font. Offer the family the editor is drawn with instead.
void TSQLForm::ChangeFont() {
    const QFont offered = ShownFont(SQLMemo->font());
    std::optional<QFont> chosen;
    if (ChooseFont) {
        chosen = ChooseFont(offered, this);
    } else {
        bool ok = false;
        // ok is set only when the user confirms, so a cancelled dialog leaves chosen empty and the
        // font unchanged.
        const QFont font = QFontDialog::getFont(&ok, offered, this);
        if (ok)
            chosen = font;
    }
    // OK without a choice keeps the editor's font as it was set, not its stand-in.
    if (chosen && !DrawnAlike(*chosen, offered))
        SetEditorFont(*chosen);
}

void TSQLForm::accept() {
    // Blank text keeps the dialog open and shows a warning balloon for BalloonMsec (two seconds)
    // instead of returning a result.
    if (HasStatement(SQLMemo->toPlainText())) {
        QDialog::accept();
        return;
    }
    TBalloonHint::ShowTranslated(SQLMemo, QT_TR_NOOP("Error"),
                                 QT_TR_NOOP("Write SQL here or click \"Cancel\"."), TBalloonIcon::Warning,
                                 BalloonMsec);
}

// Every close that passes through done, accept and reject included, stores the placement and font
// after QDialog::done has finished.
void TSQLForm::done(int result) {
    QDialog::done(result);
    SaveState();
}

void TSQLForm::showEvent(QShowEvent* event) {
    // The placement is restored before the base showEvent runs. Focus goes to OK and then to the
    // editor, which leaves the editor focused.
    LoadState();
    QDialog::showEvent(event);
    BtnOK->setFocus();
    SQLMemo->setFocus();
}

// With no store, the values come from an empty line list. A Font entry that QFont cannot parse
// leaves the editor's current font.
void TSQLForm::LoadState() {
    const auto values = PlacementValues(Store ? Store->Load(SQLEditorSection) : std::vector<std::string>());
    RestorePlacement(*this, values, DefaultSize);
    if (const auto it = values.find("Font"); it != values.end()) {
        QFont font;
        if (font.fromString(QString::fromStdString(it->second)))
            SetEditorFont(font);
    }
}

void TSQLForm::SaveState() {
    if (!Store)
        return;
    std::vector<std::string> lines = PlacementLines(*this);
    // The font is stored in QFont::toString form, which LoadState reads back with fromString.
    lines.push_back("Font=" + SQLMemo->font().toString().toStdString());
    Store->Save(SQLEditorSection, lines);
}

QString SqlErrorText(const std::string& message) {
    return Text(Tr("Error executing SQL:")) + u'\n' + Text(message);
}

TSqlQueryResult ExecuteSQLQuery(TSQLForm& form, QWidget* owner, const TSqlQuerySteps& steps) {
    const QString title = Text(Tr("Error"));
    // A supplied RunModal replaces exec. Only QDialog::Accepted goes on, so any other result
    // counts as Cancelled.
    const int result = steps.RunModal ? steps.RunModal(form) : form.exec();
    if (result != QDialog::Accepted)
        return TSqlQueryResult::Cancelled;
    // Only EDatabaseError is caught; any other exception from Run leaves this function without
    // FallBack being called.
    try {
        steps.Run();
        return TSqlQueryResult::Shown;
    } catch (const EDatabaseError& e) {
        const QString text = SqlErrorText(e.what());
        if (steps.ShowError) {
            steps.ShowError(title, text);
        } else {
            // Plain text: the database's message may hold characters that rich text would eat.
            QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
        // FallBack runs only after the error has been reported, once ShowError or the modal box
        // returns.
        steps.FallBack();
        return TSqlQueryResult::Failed;
    }
}
