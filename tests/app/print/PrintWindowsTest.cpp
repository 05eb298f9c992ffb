/*
 * Drives the print preview form and the page setup dialog on their own, without a print job.
 * Rendering builds a grid printer over an in-memory query with a chosen number of rows. The
 * preview fixture gives the form callbacks that count renders and selection clears and that return
 * a page setup answer the test sets beforehand. The setup tests find the dialog's child widgets by
 * object name after Fill, clicks, a language switch and Apply.
 */
#include "../../catalogue/CatalogueFixtures.h"
#include "../GuiTestSupport.h"
#include "MemoryQuery.h"
#include "PdfText.h"
#include "app/print/PageSetupDlg.h"
#include "app/print/PreviewForm.h"
#include "base/Translate.h"
#include "settings/LayoutStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>

// The print preview window and the page setup window on their own.

namespace {

std::shared_ptr<const TGridPrinter> Rendering(int rows) {
    TGridPrintSource source;
    // The recursive query counts i from 1 up to rows and yields one title per row, padded to three
    // digits, so rows = 5 gives Row001 to Row005 in order.
    source.Rows = MemoryQuery("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(rows) + ") SELECT printf('Row%03d', i) AS title FROM n");
    source.Columns = {{"Title", 0, 150, true}};
    source.Font = QFont(QStringLiteral("DejaVu Sans"), 9);
    // The page size is A4 portrait in points, the same paper RenderPdf prints on.
    return std::make_shared<const TGridPrinter>(source, TPrintOptions(), TPageTitles(), A4Points(),
                                                QString());
}

class PreviewFormTest : public testing::Test {
protected:
    void Show(int rows) {
        Rows = rows;
        TPreviewSteps steps;
        // Each render is counted and reads Rows when it runs, so a second render builds the same
        // list as the first.
        steps.Render = [this] {
            ++Renders;
            return Rendering(Rows);
        };
        steps.ClearSelection = [this] { ++Clears; };
        // Answers the form's page setup request with SetupConfirmed, so a test chooses between a
        // cancelled and a confirmed dialog before pressing the button.
        steps.PageSetup = [this] { return SetupConfirmed; };
        Form = std::make_unique<TPreviewForm>(&Store, std::move(steps));
        Form->show();
        ASSERT_TRUE(WaitUntil([this] { return Form->Rendered(); }));
    }
    QAction* Button(const char* name) const { return Child<QAction>(*Form, name); }
    void Expect(const QString& status, bool prior, bool next) const {
        EXPECT_EQ(Form->StatusText(), status);
        EXPECT_EQ(Button("PriorPageButton")->isEnabled(), prior);
        EXPECT_EQ(Button("NextPageButton")->isEnabled(), next);
    }

    TTempDir Dir;
    TGridPropertyStore Store{Dir / "config.ini"};
    std::unique_ptr<TPreviewForm> Form;
    int Rows = 0;
    int Renders = 0;
    int Clears = 0;
    bool SetupConfirmed = false;
};

TEST_F(PreviewFormTest, OnePageListHasNoPageToGoTo) {
    Show(5);
    EXPECT_EQ(Renders, 1);
    EXPECT_EQ(Clears, 1);
    Expect("Page 1 of 1", false, false);
    EXPECT_TRUE(Button("FullPageButton")->isChecked());
    EXPECT_FALSE(Button("PageWidthButton")->isChecked());
    auto* modes = Child<QComboBox>(*Form, "ViewModeBox");
    EXPECT_EQ(modes->currentText(), "Full Page");
    QStringList entries;
    for (int i = 0; i < modes->count(); ++i)
        entries << modes->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Full Page", "Page Width", "10%", "25%", "50%", "75%", "100%", "150%",
                                    "200%", "500%"}));

    Button("PageWidthButton")->trigger();
    EXPECT_FALSE(Button("FullPageButton")->isChecked());
    EXPECT_TRUE(Button("PageWidthButton")->isChecked());
    EXPECT_EQ(modes->currentText(), "Page Width");
    // Index 6 of the listed entries is 100%; picking it sets that zoom and drops the page width
    // mode.
    emit modes->activated(6);
    EXPECT_FALSE(Button("PageWidthButton")->isChecked());
    EXPECT_EQ(Form->PreviewBox()->Zoom(), TPreviewZoom::Percent100);
    Button("NextPageButton")->trigger();
    Expect("Page 1 of 1", false, false);
}

TEST_F(PreviewFormTest, PagesAreWalkedAndSetupRendersAgain) {
    // At 9 points on A4, 150 rows run to several pages; the count comes from the form, and at
    // least three are needed so a middle page has both prior and next enabled.
    Show(150);
    const int count = Form->PreviewBox()->PageCount();
    ASSERT_GE(count, 3);
    // Both placeholders are %1, so one arg fills them both, giving for instance Page 4 of 4.
    const QString last = QStringLiteral("Page %1 of %1").arg(count);
    Expect(QStringLiteral("Page 1 of %1").arg(count), false, true);
    Button("NextPageButton")->trigger();
    Expect(QStringLiteral("Page 2 of %1").arg(count), true, true);
    Button("LastPageButton")->trigger();
    Expect(last, true, false);
    Button("NextPageButton")->trigger();
    Expect(last, true, false);
    Button("PriorPageButton")->trigger();
    Expect(QStringLiteral("Page %1 of %2").arg(count - 1).arg(count), true, true);
    Button("FirstPageButton")->trigger();
    Expect(QStringLiteral("Page 1 of %1").arg(count), false, true);

    // Cancelled, the setup changes nothing; confirmed, the list is rendered again, once.
    Button("PageSetupButton")->trigger();
    // SetupConfirmed is still false, so the setup counts as cancelled and nothing is rendered.
    EXPECT_EQ(Renders, 1);
    SetupConfirmed = true;
    Button("PageSetupButton")->trigger();
    EXPECT_EQ(Renders, 2);
    // Rendering again after the setup does not clear the selection; only showing the form does.
    EXPECT_EQ(Clears, 1);
}

TEST_F(PreviewFormTest, PlaceIsKeptAndEachShowingRendersOnce) {
    Show(5);
    Form->setGeometry(40, 50, 500, 400);
    // Closing the form stores its size in the store's PrintPreviewSection as Width and Height
    // lines.
    Form->done(QDialog::Rejected);
    const auto lines = Store.Load(PrintPreviewSection);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Width=500"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Height=400"), lines.end());
    // The size is changed before showing again, so 500 by 400 afterwards can only come from what
    // the close stored.
    Form->resize(300, 300);
    Form->show();
    ASSERT_TRUE(WaitUntil([this] { return Form->Rendered(); }));
    EXPECT_EQ(Form->size(), QSize(500, 400));
    EXPECT_EQ(Renders, 2);
    EXPECT_EQ(Clears, 2);
}

// The margins' unit is in the language of the window, also after a switch.
TEST(PageSetupDlgTest, TheMarginUnitIsTranslated) {
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    const std::pair<const char*, QString> units[] = {{"ru", " мм"}, {"de", " mm"}, {"en", " mm"}};
    UseLanguage("ru");
    // switched is built in Russian and then gets a language change event for each language, while
    // built is made fresh after each switch; both must show the current unit.
    TPageSetupDlg switched({});
    for (const auto& [language, unit] : units) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&switched, &change);
        TPageSetupDlg built({});
        for (const char* name : {"LeftEdit", "RightEdit", "TopEdit", "BottomEdit"}) {
            EXPECT_EQ(Child<QDoubleSpinBox>(built, name)->suffix(), unit) << name;
            EXPECT_EQ(Child<QDoubleSpinBox>(switched, name)->suffix(), unit) << name;
        }
    }
}

TEST(PageSetupDlgTest, EnablingFollowsTheBoxesAndOkTakesEveryBox) {
    TPageSetupDlg dialog({});
    TPrintOptions options;
    options.ChangeColumnWidths = true;
    // ChangeColumnWidths is on but fit width is off, so its box is checked yet disabled; with page
    // number and date off, neither position button is enabled.
    dialog.Fill(options, {false, false, false});
    auto* fit = Child<QCheckBox>(dialog, "FitWidthBox");
    auto* change = Child<QCheckBox>(dialog, "ChangeWidthsBox");
    auto* pageNumber = Child<QCheckBox>(dialog, "PageNumberBox");
    auto* date = Child<QCheckBox>(dialog, "PrintDateBox");
    auto* atTop = Child<QRadioButton>(dialog, "AtTopButton");
    auto* atBottom = Child<QRadioButton>(dialog, "AtBottomButton");
    EXPECT_FALSE(change->isEnabled());
    EXPECT_TRUE(change->isChecked());
    EXPECT_FALSE(atTop->isEnabled() || atBottom->isEnabled());
    EXPECT_TRUE(atBottom->isChecked());

    // The position buttons are enabled while either the date or the page number box is checked, as
    // the following clicks show in turn.
    date->click();
    EXPECT_TRUE(atTop->isEnabled() && atBottom->isEnabled());
    date->click();
    EXPECT_FALSE(atTop->isEnabled());
    pageNumber->click();
    EXPECT_TRUE(atTop->isEnabled());
    fit->click();
    EXPECT_TRUE(change->isEnabled());
    fit->click();
    EXPECT_FALSE(change->isEnabled());
    atTop->click();
    auto* left = Child<QDoubleSpinBox>(dialog, "LeftEdit");
    EXPECT_EQ(left->singleStep(), 0.1);
    left->setValue(12.3);
    Child<QDoubleSpinBox>(dialog, "BottomEdit")->setValue(0);

    PrintSettings settings;
    dialog.Apply(options, settings);
    // The clicks leave the page number box on, the date box back off and At top chosen; Apply
    // reports the three settings as true, false, true.
    EXPECT_EQ(settings, (PrintSettings{true, false, true}));
    EXPECT_FALSE(options.FitWidth);
    // Stored from its box although the box is disabled.
    EXPECT_TRUE(options.ChangeColumnWidths);
    EXPECT_DOUBLE_EQ(options.MarginLeft, 12.3);
    EXPECT_DOUBLE_EQ(options.MarginBottom, 0);
    // The top margin was never edited, so Apply returns the 10 it started with.
    EXPECT_DOUBLE_EQ(options.MarginTop, 10);

    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), left);
}

} // namespace
