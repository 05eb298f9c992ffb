/*
 * Tests printing from the main window against a small catalogue whose title, artist and file name
 * orders all differ. SetUp replaces the modal run of every dialog: print dialogs are sent to a PDF
 * file, message boxes are recorded and confirmed, the preview is shown until rendered, then handed
 * to the InPreview hook and closed, and the page setup dialog is handed to InPageSetup and
 * accepted. Each dialog's object name is recorded in Windows, so tests can check which windows
 * opened and in which order. Settings are read back from the configuration file after the main
 * window is destroyed.
 */
#include "../MainFormTestSupport.h"
#include "FileSizeLimit.h"
#include "PdfText.h"
#include "app/browse/SongsGrid.h"
#include "app/print/PageSetupDlg.h"
#include "app/print/PreviewForm.h"
#include "app/print/PrintProgressDlg.h"
#include "settings/LayoutStore.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

#include <algorithm>
#include <filesystem>

// Printing from the main window: the commands, the printed list as the window shows it, the
// preview's clearing of the marks, and the page settings kept between runs.

namespace {

class MainFormPrintTest : public TMainFormFixture {
protected:
    void SetUp() override {
        TMainFormFixture::SetUp();
        // Any dialog type not handled below fails the test and is rejected.
        Hooks.RunModal = [this](QDialog& dialog) {
            Windows.push_back(dialog.objectName().toStdString());
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                // Records the page range the application offers in the print dialog.
                PageRange = {print->minPage(), print->maxPage()};
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(QString::fromStdString(Pdf));
                if (DialogMargins)
                    print->printer()->setPageMargins(*DialogMargins, QPageLayout::Millimeter);
                return int(QDialog::Accepted);
            }
            if (auto* printerSetup = qobject_cast<QPageSetupDialog*>(&dialog)) {
                // Tests that reach the printer setup must set DialogMargins first, since it is
                // dereferenced here.
                printerSetup->printer()->setPageMargins(*DialogMargins, QPageLayout::Millimeter);
                return int(QDialog::Accepted);
            }
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                Boxes.push_back(box->text().toStdString());
                return int(QMessageBox::Ok);
            }
            if (auto* preview = qobject_cast<TPreviewForm*>(&dialog)) {
                preview->show();
                // Waits until the preview has rendered before the hook inspects it.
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

    // Title order, artist order and file name order all differ; more rows after them.
    std::string Catalogue(int more) {
        const std::string path = Dir / "list.db3";
        // Sorted by title the three rows read Tone, Tthree, Ttwo; by artist Ttwo, Tone, Tthree; by
        // file name Ttwo, Tthree, Tone. The "more > 0" condition stops the recursive query's base
        // row from adding "More 1" when no extra rows are wanted.
        MakeCatalogue(path, 3, "3",
                      "INSERT INTO tablatures(title, artist, album, year, filename, filesize) VALUES"
                      "('Tone', 'Bea', 'Xanadu', 1999, '/t/c.gp5', 1024),"
                      "('Ttwo', 'Abe', 'Yonder', 2004, '/t/a.gp5', 2048),"
                      "('Tthree', 'Cid', 'Yonder', 2010, '/t/b.gp5', 3072);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(more) +
                          ") INSERT INTO tablatures(title, artist, filename, filesize) "
                          "SELECT 'More ' || i, 'Dee', '/t/m' || i, i FROM n WHERE " +
                          std::to_string(more) + " > 0;");
        return path;
    }
    std::unique_ptr<TMainForm> Start(int more = 0) {
        auto form = Show(Config(Catalogue(more)));
        // Waits for the list's queries, so the grid holds its rows before a test uses it.
        form->WaitForQueryThreads();
        return form;
    }
    static TSongsGridView* Songs(const TMainForm& form) { return Child<TSongsGridView>(form, "SongsGrid"); }

    std::string Pdf = Dir / "printed.pdf";
    std::vector<std::string> Windows;
    std::pair<int, int> PageRange;
    std::function<void(TPreviewForm&)> InPreview;
    std::function<void(TPageSetupDlg&)> InPageSetup;
    // Set in the print dialog's and the printer setup's page settings.
    std::optional<QMarginsF> DialogMargins;
    std::vector<std::string> Boxes;
};

// The temporary files that the folder of path holds beside it.
std::vector<std::string> Leftovers(const std::string& path) {
    std::vector<std::string> names;
    // Scans only the folder that holds path, picking names that contain ".part-".
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename().string().find(".part-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

// The printed headings of all pages, and the first words of the printed rows, in order.
std::vector<std::string> Headings(const std::vector<std::vector<std::string>>& pages) {
    std::vector<std::string> headings;
    // Takes the first line of every page, which is its heading row.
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
    // The Print button comes right after the AZip button on the toolbar.
    EXPECT_EQ(*(print - 1), form->Action("AZip"));
}

// The list as shown: visible columns in their order, rows in the list's sort order, the page
// number in the footer.
TEST_F(MainFormPrintTest, PrintsTheListAsShown) {
    auto form = Start();
    TSongsGridView* grid = Songs(*form);
    // Sorts the list by artist.
    grid->ClickHeading("artist", false);
    form->WaitForQueryThreads();
    // Each toggle hides its column, leaving only title, artist and year shown.
    for (const char* column : {"AColumnAlbum", "AColumnMusic", "AColumnWords", "AColumnFilename",
                               "AColumnFileSize", "AColumnFileDate"})
        form->Action(column)->trigger();
    // Artist first, then the title.
    QHeaderView* header = grid->horizontalHeader();
    header->moveSection(header->visualIndex(2), 0);

    form->Action("APrint")->trigger();
    EXPECT_EQ(Windows, std::vector<std::string>{"PrintDialog"});
    // Three rows print on one page, so the dialog offers only page 1.
    EXPECT_EQ(PageRange, std::make_pair(1, 1));
    const auto pages = PdfPages(Pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Headings(pages), (std::vector<std::string>{"Artist", "Title", "Year"}));
    std::vector<std::string> artists;
    // Skips the heading line and the footer line, keeping the row lines only.
    for (size_t i = 1; i + 1 < pages[0].size(); ++i)
        artists.push_back(Words(pages[0][i]).front());
    // Rows follow the artist sort, not the catalogue's insertion order.
    EXPECT_EQ(artists, (std::vector<std::string>{"Abe", "Bea", "Cid"}));
    EXPECT_EQ(Words(pages[0].back()), (std::vector<std::string>{"Page", "1"}));
}

TEST_F(MainFormPrintTest, PreviewClearsTheMarksAndShowsTheWholeList) {
    auto form = Start();
    TSongsGridView* grid = Songs(*form);
    form->Action("ASelectionMode")->setChecked(true);
    QItemSelectionModel* selection = grid->selectionModel();
    // Marks the first and third rows while selection mode is on.
    for (int row : {0, 2})
        selection->select(grid->model()->index(row, 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(grid->MarkedRows().size(), 2u);
    // An impossible count, so the check below fails if the preview hook never ran.
    size_t marked = 99;
    InPreview = [&](TPreviewForm& preview) {
        marked = grid->MarkedRows().size();
        // All nine columns: more than one page wide.
        const TGridPrinter& rendering = *preview.PreviewBox()->Rendering();
        EXPECT_EQ(rendering.RowPages(), 1);
        // All three rows print, not only the two marked ones.
        EXPECT_EQ(rendering.PageRows(0), std::make_pair(size_t(0), size_t(3)));
        EXPECT_EQ(preview.StatusText(), QStringLiteral("Page 1 of %1").arg(rendering.PageCount()));
    };
    form->Action("APrintPreview")->trigger();
    EXPECT_EQ(Windows, std::vector<std::string>{"PreviewForm"});
    // Marks cleared by the preview leave at most one row marked.
    EXPECT_LE(marked, 1u);
}

// The page setup, confirmed in the preview, is stored at exit and offered again at the next start;
// the preview window's place is stored when it closes.
TEST_F(MainFormPrintTest, PageSetupIsKeptBetweenRuns) {
    {
        auto form = Start();
        InPreview = [](TPreviewForm& preview) {
            Child<QAction>(preview, "PageSetupButton")->trigger();
            // Runs after the page setup closes: with the date chosen and titles at the top, the
            // first page's header left title is no longer empty.
            EXPECT_TRUE(preview.PreviewBox()->Rendering()->PageTitles(0).HeaderLeft.size() > 0);
            // Fit width was chosen, so all columns share one band.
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
    // The title settings are stored as separate keys of the "Print" section.
    EXPECT_TRUE(ini.ReadBool("Print", "PrintCurrentDate", false));
    EXPECT_TRUE(ini.ReadBool("Print", "ColontitlesAtTop", false));
    EXPECT_TRUE(ini.ReadBool("Print", "PrintPageNumber", false));
    const auto lines = TGridPropertyStore(ConfigPath).Load(GridOptionsSection);
    const auto print = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.starts_with("Print:"); });
    ASSERT_NE(print, lines.end());
    EXPECT_NE(print->find("FitWidth=1"), std::string::npos) << *print;
    // Margins are stored with four decimals, 21.5 as "21.5000".
    EXPECT_NE(print->find("Left=21.5000"), std::string::npos) << *print;
    // The preview's window place is stored in its own section.
    EXPECT_FALSE(TGridPropertyStore(ConfigPath).Load(PrintPreviewSection).empty());

    Windows.clear();
    // A second main window, started after the first was destroyed, reads the stored settings back.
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

// A PDF that cannot be written whole is reported and leaves no file behind: an earlier PDF of that
// name keeps its bytes, and no partial file is left where there was none.
TEST_F(MainFormPrintTest, APdfThatCannotBeWrittenLeavesTheEarlierFile) {
    // 2000 extra rows make a PDF larger than the file size limit below.
    auto form = Start(2000);
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "no earlier file");
        std::filesystem::remove(Pdf);
        if (earlier)
            WriteFile(Pdf, "%PDF-1.4 the earlier print");
        Boxes.clear();
        {
            // The limit holds only inside this block, so only this print is cut off at 16 KiB.
            const TFileSizeLimit fullDisk(16 * 1024);
            form->Action("APrint")->trigger();
        }
        ASSERT_EQ(Boxes.size(), 1u);
        // The report names the file that could not be written on its second line.
        EXPECT_TRUE(Boxes[0].starts_with("The tablature list could not be printed.\n" + Pdf + "\n"))
            << Boxes[0];
        if (earlier)
            EXPECT_EQ(FileBytes(Pdf), "%PDF-1.4 the earlier print");
        else
            EXPECT_FALSE(std::filesystem::exists(Pdf));
        // No temporary ".part-" file stays next to the PDF.
        EXPECT_TRUE(Leftovers(Pdf).empty());
    }
}

// A long print shows its progress and can be cancelled; a cancelled print leaves the earlier file
// as it was, a finished one replaces it.
TEST_F(MainFormPrintTest, ALongPrintShowsItsProgressAndCanBeCancelled) {
    // 3000 extra rows make the print long enough to report progress several times.
    auto form = Start(3000);
    WriteFile(Pdf, "%PDF-1.4 the earlier print");
    QString caption;
    std::vector<int> shown;
    // Follows the next print's progress window; cancels it at the second page when cancel is set.
    const auto follow = [&](bool cancel) {
        shown.clear();
        // Hooks the next progress window as it opens modally, recording its caption and every
        // percentage it shows.
        WhenModal<TPrintProgressDlg>([&, cancel](TPrintProgressDlg& window) {
            caption = window.windowTitle();
            QObject::connect(&window, &TPrintProgressDlg::ProgressShown, &window, [&, cancel](int percent) {
                shown.push_back(percent);
                // Cancels at the second progress report, so the print stops before it finishes.
                if (cancel && shown.size() == 2)
                    Child<QPushButton>(window, "BtnCancel")->click();
            });
        });
    };
    follow(true);
    form->Action("APrint")->trigger();
    EXPECT_EQ(caption, "Printing...");
    ASSERT_GE(shown.size(), 2u);
    // A last report below 100 shows the print stopped early.
    EXPECT_LT(shown.back(), 100);
    EXPECT_EQ(FileBytes(Pdf), "%PDF-1.4 the earlier print");
    EXPECT_TRUE(Leftovers(Pdf).empty());
    // Cancelling is not reported in a message box.
    EXPECT_TRUE(Boxes.empty());

    follow(false);
    form->Action("APrint")->trigger();
    ASSERT_FALSE(shown.empty());
    // An uncancelled print reports 100 at its end.
    EXPECT_EQ(shown.back(), 100);
    // The earlier file was replaced by the whole list over more than 20 pages.
    EXPECT_GT(PdfPages(Pdf).size(), 20u);
    EXPECT_TRUE(Leftovers(Pdf).empty());
}

// Margins set in the print dialog's page settings or in the printer setup are the margins of the
// print and of the page setup, as if set there.
TEST_F(MainFormPrintTest, MarginsOfThePrintersOwnDialogsCount) {
    auto form = Start();
    // Converts millimetres to printer units, 720 per inch divided by 25.4 mm.
    const double unitsPerMm = TGridPrinter::UnitsPerInch / 25.4;
    DialogMargins = QMarginsF(40, 12, 10, 10);
    // Printing first applies a 40 mm left margin set in the print dialog.
    form->Action("APrint")->trigger();
    double left = 0;
    InPreview = [&](TPreviewForm& preview) {
        // The preview's layout already uses the print dialog's left margin, in printer units.
        left = preview.PreviewBox()->Rendering()->PrintableRect().left();
        Child<QAction>(preview, "PageSetupButton")->trigger();
    };
    double offered = 0, afterSetup = 0;
    InPageSetup = [&](TPageSetupDlg& setup) {
        offered = Child<QDoubleSpinBox>(setup, "LeftEdit")->value();
        // Changes the margins just before the printer setup opens, so its hook applies 33 mm.
        DialogMargins = QMarginsF(33, 12, 10, 10);
        Child<QPushButton>(setup, "BtnPrinterSetup")->click();
        // Read after the printer setup closes, so the spin box shows that dialog's margin.
        afterSetup = Child<QDoubleSpinBox>(setup, "LeftEdit")->value();
    };
    form->Action("APrintPreview")->trigger();
    EXPECT_NEAR(left, 40 * unitsPerMm, 1);
    // The page setup offers the margin set earlier in the print dialog, in millimetres.
    EXPECT_DOUBLE_EQ(offered, 40);
    EXPECT_DOUBLE_EQ(afterSetup, 33);
    EXPECT_EQ(Windows,
              (std::vector<std::string>{"PrintDialog", "PreviewForm", "PageSetupDlg", "PrinterSetupDialog"}));
    // Destroying the form stores the settings, read back below.
    form.reset();
    const auto lines = TGridPropertyStore(ConfigPath).Load(GridOptionsSection);
    const auto print = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.starts_with("Print:"); });
    ASSERT_NE(print, lines.end());
    // The margin from the printer setup is the one stored.
    EXPECT_NE(print->find("Left=33.0000"), std::string::npos) << *print;
}

} // namespace
