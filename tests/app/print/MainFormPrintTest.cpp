#include "../MainFormTestSupport.h"
#include "PdfText.h"
#include "app/browse/SongsGrid.h"
#include "app/print/PageSetupDlg.h"
#include "app/print/PreviewForm.h"
#include "settings/LayoutStore.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPrintDialog>
#include <QRadioButton>
#include <QToolBar>

#include <algorithm>

// Printing from the main window: the commands, the printed list as the window shows it, the
// preview's clearing of the marks, and the page settings kept between runs.

namespace {

class MainFormPrintTest : public TMainFormFixture {
protected:
    void SetUp() override {
        TMainFormFixture::SetUp();
        Hooks.RunModal = [this](QDialog& dialog) {
            Windows.push_back(dialog.objectName().toStdString());
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                PageRange = {print->minPage(), print->maxPage()};
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(QString::fromStdString(Pdf));
                return int(QDialog::Accepted);
            }
            if (auto* preview = qobject_cast<TPreviewForm*>(&dialog)) {
                preview->show();
                EXPECT_TRUE(WaitUntil([preview] { return preview->Rendered(); }));
                if (InPreview)
                    InPreview(*preview);
                preview->done(QDialog::Rejected);
                return int(QDialog::Rejected);
            }
            if (auto* setup = qobject_cast<TPageSetupDlg*>(&dialog)) {
                if (InPageSetup)
                    InPageSetup(*setup);
                return int(QDialog::Accepted);
            }
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        };
    }

    // Title order, artist order and file name order all differ.
    std::string Catalogue() {
        const std::string path = Dir / "list.db3";
        MakeCatalogue(path, 3, "3",
                      "INSERT INTO tablatures(title, artist, album, year, filename, filesize) VALUES"
                      "('Tone', 'Bea', 'Xanadu', 1999, '/t/c.gp5', 1024),"
                      "('Ttwo', 'Abe', 'Yonder', 2004, '/t/a.gp5', 2048),"
                      "('Tthree', 'Cid', 'Yonder', 2010, '/t/b.gp5', 3072);");
        return path;
    }
    std::unique_ptr<TMainForm> Start() {
        auto form = Show(Config(Catalogue()));
        form->WaitForQueryThreads();
        return form;
    }
    static TSongsGridView* Songs(const TMainForm& form) { return Child<TSongsGridView>(form, "SongsGrid"); }

    std::string Pdf = Dir / "printed.pdf";
    std::vector<std::string> Windows;
    std::pair<int, int> PageRange;
    std::function<void(TPreviewForm&)> InPreview;
    std::function<void(TPageSetupDlg&)> InPageSetup;
};

// The printed headings of all pages, and the first words of the printed rows, in order.
std::vector<std::string> Headings(const std::vector<std::vector<std::string>>& pages) {
    std::vector<std::string> headings;
    for (const auto& page : pages)
        for (const std::string& word : Words(page.front()))
            headings.push_back(word);
    return headings;
}

TEST_F(MainFormPrintTest, CommandsStandInTheMenuAndOnTheToolbar) {
    auto form = Start();
    const struct {
        const char* Name;
        const char* Caption;
        const char* ToolTip;
        const char* StatusTip;
    } rows[] = {
        {"APrint", "Print", "Print", "Print tablature list"},
        {"APrintPreview", "Print Preview...", "Print Preview...", "Show print preview window..."},
    };
    for (const auto& row : rows) {
        const QAction* action = form->Action(row.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.Caption);
        EXPECT_EQ(action->toolTip(), row.ToolTip);
        EXPECT_EQ(action->statusTip(), row.StatusTip);
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_EQ(form->Action("APrint")->shortcut(), QKeySequence("Ctrl+P"));
    const QList<QAction*> menu = Child<QMenu>(*form, "TablaturesMenu")->actions();
    ASSERT_GE(menu.size(), 2);
    EXPECT_EQ(menu.mid(menu.size() - 2),
              (QList<QAction*>{form->Action("APrint"), form->Action("APrintPreview")}));
    const QList<QAction*> bar = Child<QToolBar>(*form, "MainToolbar")->actions();
    const auto print = std::find(bar.begin(), bar.end(), form->Action("APrint"));
    ASSERT_NE(print, bar.end());
    EXPECT_EQ(*(print - 1), form->Action("AZip"));
}

// The list as shown: visible columns in their order, rows in the list's sort order, the page
// number in the footer.
TEST_F(MainFormPrintTest, PrintsTheListAsShown) {
    auto form = Start();
    TSongsGridView* grid = Songs(*form);
    grid->ClickHeading("artist", false);
    form->WaitForQueryThreads();
    for (const char* column : {"AColumnAlbum", "AColumnMusic", "AColumnWords", "AColumnFilename",
                               "AColumnFileSize", "AColumnFileDate"})
        form->Action(column)->trigger();
    // Artist first, then the title.
    QHeaderView* header = grid->horizontalHeader();
    header->moveSection(header->visualIndex(2), 0);

    form->Action("APrint")->trigger();
    EXPECT_EQ(Windows, std::vector<std::string>{"PrintDialog"});
    EXPECT_EQ(PageRange, std::make_pair(1, 1));
    const auto pages = PdfPages(Pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Headings(pages), (std::vector<std::string>{"Artist", "Title", "Year"}));
    std::vector<std::string> artists;
    for (size_t i = 1; i + 1 < pages[0].size(); ++i)
        artists.push_back(Words(pages[0][i]).front());
    EXPECT_EQ(artists, (std::vector<std::string>{"Abe", "Bea", "Cid"}));
    EXPECT_EQ(Words(pages[0].back()), (std::vector<std::string>{"Page", "1"}));
}

TEST_F(MainFormPrintTest, PreviewClearsTheMarksAndShowsTheWholeList) {
    auto form = Start();
    TSongsGridView* grid = Songs(*form);
    form->Action("ASelectionMode")->setChecked(true);
    QItemSelectionModel* selection = grid->selectionModel();
    for (int row : {0, 2})
        selection->select(grid->model()->index(row, 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(grid->MarkedRows().size(), 2u);
    size_t marked = 99;
    InPreview = [&](TPreviewForm& preview) {
        marked = grid->MarkedRows().size();
        // All nine columns: more than one page wide.
        const TGridPrinter& rendering = *preview.PreviewBox()->Rendering();
        EXPECT_EQ(rendering.RowPages(), 1);
        EXPECT_EQ(rendering.PageRows(0), std::make_pair(size_t(0), size_t(3)));
        EXPECT_EQ(preview.StatusText(), QStringLiteral("Page 1 of %1").arg(rendering.PageCount()));
    };
    form->Action("APrintPreview")->trigger();
    EXPECT_EQ(Windows, std::vector<std::string>{"PreviewForm"});
    EXPECT_LE(marked, 1u);
}

// The page setup, confirmed in the preview, is stored at exit and offered again at the next start;
// the preview window's place is stored when it closes.
TEST_F(MainFormPrintTest, PageSetupIsKeptBetweenRuns) {
    {
        auto form = Start();
        InPreview = [](TPreviewForm& preview) {
            Child<QAction>(preview, "PageSetupButton")->trigger();
            EXPECT_TRUE(preview.PreviewBox()->Rendering()->PageTitles(0).HeaderLeft.size() > 0);
            EXPECT_EQ(preview.PreviewBox()->Rendering()->BandCount(), 1);
        };
        InPageSetup = [](TPageSetupDlg& setup) {
            Child<QCheckBox>(setup, "FitWidthBox")->setChecked(true);
            Child<QCheckBox>(setup, "PrintDateBox")->setChecked(true);
            Child<QRadioButton>(setup, "AtTopButton")->setChecked(true);
            Child<QDoubleSpinBox>(setup, "LeftEdit")->setValue(21.5);
        };
        form->Action("APrintPreview")->trigger();
        EXPECT_EQ(Windows, (std::vector<std::string>{"PreviewForm", "PageSetupDlg"}));
    }
    const TIniFile file(ConfigPath);
    const TIniDocument& ini = file.Document();
    EXPECT_TRUE(ini.ReadBool("Print", "PrintCurrentDate", false));
    EXPECT_TRUE(ini.ReadBool("Print", "ColontitlesAtTop", false));
    EXPECT_TRUE(ini.ReadBool("Print", "PrintPageNumber", false));
    const auto lines = TGridPropertyStore(ConfigPath).Load(GridOptionsSection);
    const auto print = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.starts_with("Print:"); });
    ASSERT_NE(print, lines.end());
    EXPECT_NE(print->find("FitWidth=1"), std::string::npos) << *print;
    EXPECT_NE(print->find("Left=21.5000"), std::string::npos) << *print;
    EXPECT_FALSE(TGridPropertyStore(ConfigPath).Load(PrintPreviewSection).empty());

    Windows.clear();
    auto form = Show();
    form->WaitForQueryThreads();
    InPreview = [](TPreviewForm& preview) { Child<QAction>(preview, "PageSetupButton")->trigger(); };
    InPageSetup = [](TPageSetupDlg& setup) {
        EXPECT_TRUE(Child<QCheckBox>(setup, "FitWidthBox")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(setup, "PrintDateBox")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(setup, "AtTopButton")->isChecked());
        EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(setup, "LeftEdit")->value(), 21.5);
    };
    form->Action("APrintPreview")->trigger();
    EXPECT_EQ(Windows, (std::vector<std::string>{"PreviewForm", "PageSetupDlg"}));
}

} // namespace
