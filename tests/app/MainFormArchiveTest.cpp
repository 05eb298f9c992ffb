/*
 * Drives archiving through the real main window, with two hooks installed by the fixture.
 * ChooseSaveFile records each save dialog and answers with Target; RunModal answers the
 * existing-archive question from Answer, fills the SQL window with Sql and records message boxes.
 * Catalogue writes a catalogue whose tablature files exist under Tabs, except one that is never
 * written, and Start opens it and waits for the list's query threads. Tests trigger actions, and
 * Archived reads the resulting zip back as absolute paths to compare with File paths. The
 * fixture's fields carry state between the hooks and a test, so they are set before the action
 * that reads them.
 */
#include "../output/ZipTestSupport.h"
#include "MainFormTestSupport.h"
#include "app/ZipDlg.h"
#include "app/ZipExistsDlg.h"
#include "app/browse/SQLForm.h"
#include "app/browse/SongsGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <set>

// Archiving tablature files from the main window: the Tablatures menu, the archive button and its
// drop-down, the question about an existing archive and the progress window.

namespace {

class MainFormArchiveTest : public TMainFormFixture {
protected:
    void SetUp() override {
        TMainFormFixture::SetUp();
        // The save dialog is never shown; an empty Target returns an empty name, which the button
        // test treats as Cancel. The dialog itself must not confirm overwriting, because an
        // existing archive gets its own question instead.
        Hooks.ChooseSaveFile = [this](QFileDialog& dialog) {
            SaveDialogs.push_back(dialog.windowTitle());
            EXPECT_EQ(dialog.defaultSuffix(), "zip");
            EXPECT_EQ(dialog.nameFilters(), QStringList{"Zip files (*.zip)"});
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            return QString::fromStdString(Target);
        };
        Hooks.RunModal = [this](QDialog& dialog) {
            if (auto* question = qobject_cast<TZipExistsDlg*>(&dialog)) {
                Questions.push_back(question->Question());
                // With no Answer the question is rejected, the same as pressing Cancel.
                if (!Answer)
                    return int(QDialog::Rejected);
                question->SetOverwrite(Answer->Overwrite);
                // The checkbox's state is what later becomes ShowZipDlg, as the existing-archive
                // test checks after accepting.
                Child<QCheckBox>(*question, "cbAlwaysShow")->setChecked(Answer->AlwaysShow);
                return int(QDialog::Accepted);
            }
            if (auto* sql = qobject_cast<TSQLForm*>(&dialog)) {
                // The SQL window is accepted with Sql as its query text.
                sql->Editor()->setPlainText(Sql);
                return int(QDialog::Accepted);
            }
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                Boxes.push_back(box->text());
                return int(QMessageBox::Ok);
            }
            // Any other modal window fails the test instead of blocking it.
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        };
    }

    // Ann's two tablatures, Bob's one and Bob's file that is gone; count more files of Cy's.
    std::string Catalogue(int more = 0) {
        // Example with more = 2: rows A1, A2, B1, B2, C1000 and C1001. B2's file is named but
        // never written, so runs count it as missing.
        const std::string path = Dir / "tabs.db3";
        std::string rows = "('A1', 'Ann', '" + Tab("ann/a1.gp5") + "'), ('A2', 'Ann', '" + Tab("ann/a2.gp5") +
                           "'), ('B1', 'Bob', '" + Tab("bob/b1.gp5") + "'), ('B2', 'Bob', '" + Tabs +
                           "/bob/gone.gp5')";
        for (int i = 0; i < more; ++i)
            rows += ", ('C" + std::to_string(1000 + i) + "', 'Cy', '" +
                    Tab("cy/" + std::to_string(i) + ".gp5") + "')";
        MakeCatalogue(path, 3, "3", "INSERT INTO tablatures(title, artist, filename) VALUES" + rows + ";");
        return path;
    }
    // Writes the tablature file and returns its path.
    std::string Tab(const std::string& name) {
        // The content includes the name, so every file differs from the others.
        WriteFile(Tabs + "/" + name, "tab " + name);
        return Tabs + "/" + name;
    }
    std::unique_ptr<TMainForm> Start(const std::string& extra = "") {
        // Waiting for the query threads makes the list complete before a test reads or selects
        // rows; extra is appended to the configuration text as an ini section.
        auto form = Show(Config(Catalogue(More)) + extra);
        form->WaitForQueryThreads();
        return form;
    }
    // The files the archive holds, by their paths; folder entries left out.
    std::set<std::string> Archived() const {
        std::set<std::string> files;
        // Entries ending in '/' are folders. A stored name is the file's path without its leading
        // slash, so the slash is put back; for example, the entry for ann/a1.gp5 under Tabs
        // becomes File("ann/a1.gp5").
        for (const std::string& name : EntryNames(ReadZip(Target)))
            if (name.back() != '/')
                files.insert("/" + name);
        return files;
    }
    std::string File(const char* name) const { return Tabs + "/" + name; }

    struct TAnswer {
        bool Overwrite;
        bool AlwaysShow;
    };

    // Tabs holds the tablature files, Target is what every save dialog returns, More counts the
    // extra Cy rows for the next Start, and an empty Answer cancels the existing-archive question.
    std::string Tabs = Dir / "tabs";
    std::string Target = Dir / "out.zip";
    int More = 0;
    QString Sql;
    std::optional<TAnswer> Answer;
    // Titles of save dialogs, texts of existing-archive questions and texts of message boxes, each
    // in the order they came.
    std::vector<QString> SaveDialogs, Questions, Boxes;
};

TSongsGridView* Songs(const TMainForm& form) {
    return Child<TSongsGridView>(form, "SongsGrid");
}

// The file of each row of the tablature list.
std::vector<std::string> ListFiles(const TMainForm& form) {
    // The column is found by its heading text, so this works whatever order the query gives the
    // columns; without a filename column the result is empty.
    const QAbstractItemModel* model = Songs(form)->model();
    std::vector<std::string> files;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == "filename")
            for (int r = 0; r < model->rowCount(); ++r)
                files.push_back(model->index(r, c).data().toString().toStdString());
    return files;
}

std::vector<QString> Texts(const QMenu* menu) {
    std::vector<QString> texts;
    for (const QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? "-" : action->text());
    return texts;
}

TEST_F(MainFormArchiveTest, CommandsStandInTheTablaturesMenuTheTablatureMenuAndTheButton) {
    auto form = Start();
    const struct {
        const char* Name;
        const char* Caption;
        const char* ToolTip;
        const char* StatusTip;
    } rows[] = {
        {"AZipSelected", "Archive Selected", "Archive Selected", "Archive selected tablatures into Zip file"},
        {"AZipShowed", "Archive Displayed", "Archive Displayed",
         "Archive displayed tablatures into Zip file"},
        {"AZipAll", "Archive All", "Archive All", "Archive all tablatures into Zip file"},
        // LastZipMode 2 unless the settings say otherwise.
        {"AZip", "Archive Displayed", "Archive Displayed", "Archive displayed tablatures into Zip file"},
    };
    // Each archive command must have this caption, tooltip and status tip, as well as an icon.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QAction* action = form->Action(row.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.Caption);
        EXPECT_EQ(action->toolTip(), row.ToolTip);
        EXPECT_EQ(action->statusTip(), row.StatusTip);
        EXPECT_FALSE(action->icon().isNull());
    }
    EXPECT_EQ(Texts(Child<QMenu>(*form, "TablaturesMenu")),
              (std::vector<QString>{"Archive Selected", "Archive Displayed", "Archive All", "-", "Print",
                                    "Print Preview..."}));
    // The tablature popup's archive entry is the last in its list.
    EXPECT_EQ(Texts(Child<QMenu>(*form, "TabPopupMenu")).back(), "Archive");
    auto* button = Child<QToolButton>(*form, "ZipButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(Texts(button->menu()),
              (std::vector<QString>{"Archive Selected", "Archive Displayed", "Archive All"}));

    // The popup's "Archive" is "Archive Selected".
    Child<QMenu>(*form, "TabPopupMenu")->actions().back()->trigger();
    // Only the dialog's title shows which mode ran.
    EXPECT_EQ(SaveDialogs, std::vector<QString>{"Archive Selected"});
}

TEST_F(MainFormArchiveTest, EachModeArchivesItsFilesAndCountsTheMissingOnes) {
    auto form = Start();
    const std::vector<std::string> files = ListFiles(*form);
    // Four rows, one of which names the file that was never written.
    ASSERT_EQ(files.size(), 4u);

    // Archive All takes every catalogue row: the three existing files go in and the gone one is
    // counted as missing.
    form->Action("AZipAll")->trigger();
    EXPECT_EQ(Archived(),
              (std::set<std::string>{File("ann/a1.gp5"), File("ann/a2.gp5"), File("bob/b1.gp5")}));
    EXPECT_TRUE(UnzipTestPasses(Target));
    EXPECT_EQ(form->StatusText(), "3 files added, 1 missing.");

    // Selected with no marks: the current row alone.
    std::filesystem::remove(Target);
    // Each mode's run starts with no archive, because an existing one would raise the question
    // and, with no Answer, be cancelled.
    Songs(*form)->setCurrentIndex(Songs(*form)->model()->index(2, 0));
    Songs(*form)->clearSelection();
    form->Action("AZipSelected")->trigger();
    // Row order depends on the list's sort, so the expectation adapts when row 2 happens to be the
    // missing file.
    const bool gone = files[2].find("gone") != std::string::npos;
    EXPECT_EQ(Archived(), gone ? std::set<std::string>{} : std::set<std::string>{files[2]});

    // Selected with marks: the marked rows.
    std::filesystem::remove(Target);
    QItemSelectionModel* marks = Songs(*form)->selectionModel();
    // Whole rows 0 and 3 are added to the selection; any missing file among them is left out of
    // the expectation.
    for (const int row : {0, 3})
        marks->select(Songs(*form)->model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->Action("AZipSelected")->trigger();
    std::set<std::string> expected;
    for (const int row : {0, 3})
        if (files[row].find("gone") == std::string::npos)
            expected.insert(files[row]);
    EXPECT_EQ(Archived(), expected);

    // Displayed: the list shows Ann's tablatures only.
    std::filesystem::remove(Target);
    const auto ann = std::find(files.begin(), files.end(), File("ann/a1.gp5"));
    // The current row is moved to Ann's first tablature, so that ASelectArtist filters the list
    // down to her.
    Songs(*form)->setCurrentIndex(Songs(*form)->model()->index(int(ann - files.begin()), 0));
    form->Action("ASelectArtist")->trigger();
    form->WaitForQueryThreads();
    ASSERT_EQ(ListFiles(*form).size(), 2u);
    form->Action("AZipShowed")->trigger();
    EXPECT_EQ(Archived(), (std::set<std::string>{File("ann/a1.gp5"), File("ann/a2.gp5")}));
    EXPECT_EQ(form->StatusText(), "2 files added, 0 missing.");
    // A missing file is reported only in the status text; no box appears.
    EXPECT_TRUE(Boxes.empty());
}

// The question's answers become OverwriteZip and ShowZipDlg at once; without the question the
// settings decide; Cancel leaves the archive as it was.
TEST_F(MainFormArchiveTest, AnExistingArchiveIsAddedToOrReplacedAsAnsweredOrAsSet) {
    auto form = Start();
    const std::string earlier = Tab("earlier.gp5");
    {
        // An earlier archive holds one other file; its bytes are kept to show when nothing has
        // been written.
        TZipArchive zip;
        ASSERT_TRUE(zip.Create(Target));
        zip.AddFile(earlier);
        ASSERT_TRUE(zip.Close());
    }
    const std::string before = FileBytes(Target);
    const std::set<std::string> all{File("ann/a1.gp5"), File("ann/a2.gp5"), File("bob/b1.gp5")};
    std::set<std::string> allAndEarlier = all;
    allAndEarlier.insert(earlier);

    // The open catalogue is never taken for the archive, whatever the answer would be.
    Answer = TAnswer{true, true};
    // Answer is set to overwrite beforehand, so the refusal has to come before any question;
    // Target points at the catalogue for one trigger only.
    const std::string catalogue = Dir / "tabs.db3";
    const std::string catalogueBytes = FileBytes(catalogue);
    const std::string archive = Target;
    Target = catalogue;
    form->Action("AZipAll")->trigger();
    Target = archive;
    EXPECT_EQ(FileBytes(catalogue), catalogueBytes);
    // Exactly one box appears, and no question is asked.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0],
              QString::fromStdString("\"" + catalogue + "\" is the open catalogue; choose another file."));
    EXPECT_TRUE(Questions.empty());
    Answer.reset();

    form->Action("AZipAll")->trigger(); // Answer none: Cancel
    // Cancelled, so the archive's bytes are unchanged.
    EXPECT_EQ(FileBytes(Target), before);
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0],
              QString::fromStdString("File " + Target +
                                     " already exists. Add tablatures to this archive or create new?"));

    // Adding while keeping the question: the archive holds the earlier file plus the three, and
    // both answers go into the settings at once.
    Answer = TAnswer{false, true};
    form->Action("AZipAll")->trigger();
    EXPECT_EQ(Archived(), allAndEarlier);
    EXPECT_FALSE(form->Settings.Zip.OverwriteZip);
    EXPECT_TRUE(form->Settings.Zip.ShowZipDlg);

    // Replacing and no longer asking: only the three files remain, and this third trigger is the
    // last one to ask.
    Answer = TAnswer{true, false};
    form->Action("AZipAll")->trigger();
    EXPECT_EQ(Archived(), all);
    EXPECT_TRUE(form->Settings.Zip.OverwriteZip);
    EXPECT_FALSE(form->Settings.Zip.ShowZipDlg);
    EXPECT_EQ(Questions.size(), 3u);

    // No question any more: OverwriteZip off adds to the archive.
    form->Settings.Zip.OverwriteZip = false;
    // The earlier file is rewritten and the archive rebuilt from it, so this run starts from an
    // archive holding only the earlier file.
    WriteFile(earlier, "changed");
    {
        TZipArchive zip;
        ASSERT_TRUE(zip.Create(Target));
        zip.AddFile(earlier);
        ASSERT_TRUE(zip.Close());
    }
    // ShowZipDlg is now off, so no question appears, and OverwriteZip off makes the run add to the
    // archive.
    form->Action("AZipAll")->trigger();
    EXPECT_EQ(Questions.size(), 3u);
    EXPECT_EQ(Archived(), allAndEarlier);

    // Destroying the form writes its settings to ConfigPath, where the ini holds both flags as 0.
    form.reset();
    const TIniFile saved(ConfigPath);
    EXPECT_EQ(saved.Document().ReadString("Zip", "ShowZipDlg", "?"), "0");
    EXPECT_EQ(saved.Document().ReadString("Zip", "OverwriteZip", "?"), "0");
}

// The drop-down runs the chosen mode and makes it the button's; the menu's commands do not.
TEST_F(MainFormArchiveTest, TheButtonRepeatsTheModeLastChosenFromItsDropDown) {
    Target.clear(); // every save dialog is cancelled
    // LastZipMode 1 is Archive Selected; the default 2 is Archive Displayed, and choosing All
    // stores 3.
    auto form = Start("[Zip]\nLastZipMode=1\n");
    QAction* zip = form->Action("AZip");
    EXPECT_EQ(zip->text(), "Archive Selected");
    zip->trigger();
    EXPECT_EQ(SaveDialogs, std::vector<QString>{"Archive Selected"});

    // The drop-down's third entry is Archive All; running it also copies its text, status tip and
    // icon to AZip.
    QMenu* dropDown = Child<QToolButton>(*form, "ZipButton")->menu();
    dropDown->actions()[2]->trigger();
    EXPECT_EQ(SaveDialogs.back(), "Archive All");
    EXPECT_EQ(zip->text(), "Archive All");
    EXPECT_EQ(zip->statusTip(), "Archive all tablatures into Zip file");
    // An equal cacheKey means the button shows the same icon as AZipAll.
    EXPECT_EQ(zip->icon().cacheKey(), form->Action("AZipAll")->icon().cacheKey());
    zip->trigger();
    EXPECT_EQ(SaveDialogs.back(), "Archive All");

    // A menu command does not change the button's mode.
    form->Action("AZipShowed")->trigger();
    EXPECT_EQ(zip->text(), "Archive All");
    form.reset();
    // The last mode chosen from the drop-down is saved as 3 when the form is destroyed.
    EXPECT_EQ(TIniFile(ConfigPath).Document().ReadString("Zip", "LastZipMode", "?"), "3");
}

// Cancel ends the run at the next file; the archive is complete with the files added until then.
TEST_F(MainFormArchiveTest, CancelDuringArchiveDisplayedLeavesAValidArchive) {
    // With 200 more rows, 203 files exist, so a cancel at the first progress report leaves fewer
    // than 200.
    More = 200;
    auto form = Start();
    int percent = -1;
    WhenModal<TZipDlg>([&](TZipDlg& window) {
        EXPECT_EQ(window.windowTitle(), "Adding files to archive...");
        // Only the first progress report is acted on: it is recorded and Cancel is clicked once,
        // and later reports return early.
        QObject::connect(&window, &TZipDlg::ProgressShown, &window, [&](int shown) {
            if (percent >= 0)
                return;
            percent = shown;
            Child<QPushButton>(window, "BtnCancel")->click();
        });
    });
    form->Action("AZipShowed")->trigger();
    EXPECT_GE(percent, 0); // the window showed the worker's progress
    const size_t stored = Archived().size();
    EXPECT_GT(stored, 0u);
    EXPECT_LT(stored, 200u);
    // The stopped archive still passes an unzip test.
    EXPECT_TRUE(UnzipTestPasses(Target));
    EXPECT_TRUE(Boxes.empty());
    // Said to be stopped, as a cancelled export is.
    EXPECT_TRUE(QRegularExpression("^Archiving stopped: \\d+ files? added, 0 missing\\.$")
                    .match(form->StatusText())
                    .hasMatch())
        << form->StatusText().toStdString();
}

// A run that fails says what failed and how much was stored instead of ending silently; with
// nothing stored, the earlier archive stays as it was.
TEST_F(MainFormArchiveTest, AFailureInTheWorkerIsShownAndLeavesTheEarlierArchive) {
    auto form = Start();
    // The target exists with known bytes and Answer would replace it; the failing run must leave
    // those bytes.
    WriteFile(Target, "not touched");
    Answer = TAnswer{true, true};
    Sql = "SELECT title FROM tablatures;";
    // The SQL window runs a query that returns titles only, so the list has no filename column.
    form->Action("ASQLQuery")->trigger();
    form->WaitForQueryThreads();
    // The action states are refreshed for the new list before Archive Displayed is triggered.
    form->UpdateActions();
    form->Action("AZipShowed")->trigger();
    EXPECT_EQ(FileBytes(Target), "not touched");
    ASSERT_EQ(Boxes.size(), 1u);
    // The box names the missing column and gives both counts as zero.
    EXPECT_EQ(Boxes[0], "The query gives no \"filename\" column.\n0 files added, 0 missing.");
}

} // namespace
