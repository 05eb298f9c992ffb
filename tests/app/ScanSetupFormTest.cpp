/*
 * Drives the two windows that set up a scan, TNewDBForm and TUpdateForm, through their modal
 * Execute calls. Each test registers a WhenModal callback that acts on the dialog once it is
 * shown, by clicking buttons, ticking boxes and typing. The test then checks what Execute
 * returned, along with the request, folders and database path the form holds afterwards. Refusals
 * by OK are observed through TBalloonHint::Current and copied into TBalloonSeen before the next
 * step can replace them. Catalogues for the update window are built with MakeCatalogue and opened
 * through TCatalogueConnection.
 */
#include "../catalogue/OldCatalogues.h"
#include "GuiTestSupport.h"
#include "app/BalloonHint.h"
#include "app/NewDBForm.h"
#include "app/UpdateForm.h"
#include "catalogue/CatalogueConnection.h"
#include "readers/TabFormats.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Presses the push button with the given object name, which runs its clicked handler at once.
void Click(QWidget* form, const char* button) {
    Child<QPushButton>(*form, button)->click();
}

// Sets each named check box to the state given; boxes not named keep their state.
void Tick(QWidget* form, std::initializer_list<std::pair<const char*, bool>> boxes) {
    for (const auto& [name, on] : boxes)
        Child<QCheckBox>(*form, name)->setChecked(on);
}

// A copy of the balloon shown at one moment, so its values can still be checked after it has been
// replaced or closed.
struct TBalloonSeen {
    QString Title, Text;
    QWidget* Anchor = nullptr;
    TBalloonIcon Icon = TBalloonIcon::None;
    int Timeout = 0;
};

TBalloonSeen Balloon() {
    TBalloonHint* b = TBalloonHint::Current();
    // With no balloon shown, the result is an empty snapshot: empty texts, a null anchor, no icon
    // and a timeout of 0.
    return b ? TBalloonSeen{b->Title(), b->Text(), b->Anchor(), b->Icon(), b->Timeout()} : TBalloonSeen{};
}

// Answers the next message box with answer and keeps its text.
void Answer(QMessageBox::StandardButton answer, QString* text) {
    // The handler is registered before the click that opens the box. It stores the box's text and
    // then answers, so text must outlive the box.
    WhenModal<QMessageBox>([answer, text](QMessageBox& box) {
        *text = box.text();
        box.button(answer)->click();
    });
}

TEST(ScanSetupForms, OkChecksFoldersThenFormatsThenTheFileName) {
    TTempDir dir;
    const QString first = QString::fromStdString(dir / "first"),
                  second = QString::fromStdString(dir / "second");
    QDir().mkpath(first);
    QDir().mkpath(second);
    WriteFile(dir / "notes.txt", "a file, not a folder");
    TNewDBForm form;
    std::vector<TBalloonSeen> balloons;
    WhenModal<TNewDBForm>([&](TNewDBForm& f) {
        auto* grid = Child<QTableWidget>(f, "DirsGrid");
        auto* path = Child<QLineEdit>(f, "DatabaseEditbox");
        // None of these four entries is a usable folder: two are blank, one does not exist and one
        // is a file.
        f.SetFolders({"   ", QString::fromStdString(dir / "missing"), "\t",
                      QString::fromStdString(dir / "notes.txt")});
        Tick(&f,
             {{"GPCheckBox", false}, {"PTBCheckBox", false}, {"TGCheckBox", false}, {"TEFCheckBox", false}});
        // A path made only of a space counts as no file name.
        path->setText(" ");
        Click(&f, "BtnOK");
        balloons.push_back(Balloon());
        // Row 4 gets the first folder padded with spaces and a tab, and the request expects it
        // trimmed. Row 19 shows that the grid has at least twenty rows.
        grid->item(4, 0)->setText(" " + first + " \t");
        grid->item(19, 0)->setText(second);
        Click(&f, "BtnOK");
        balloons.push_back(Balloon());
        // Ticking these two boxes gives TabTypes equal to ttPowerTab | ttTablEdit.
        Tick(&f, {{"PTBCheckBox", true}, {"TEFCheckBox", true}});
        Click(&f, "BtnOK");
        balloons.push_back(Balloon());
        path->setText(QString::fromStdString(dir / "new.db3"));
        Click(&f, "BtnOK");
    });
    // Execute returns Accepted only after the fourth OK.
    ASSERT_EQ(form.Execute(), QDialog::Accepted);
    const struct {
        QString Text;
        const char* Anchor;
    } expected[] = {{"Select at least one directory!", "DirsGrid"},
                    {"Select at least one tablature type!", "FormatGroupBox"},
                    {"Select database filename!", "DatabaseEditbox"}};
    // One balloon per refused OK, each checked for its text, anchor, title, icon and a timeout of
    // 5000.
    ASSERT_EQ(balloons.size(), std::size(expected));
    for (size_t i = 0; i < balloons.size(); ++i) {
        EXPECT_EQ(balloons[i].Text, expected[i].Text);
        EXPECT_EQ(balloons[i].Anchor ? balloons[i].Anchor->objectName() : "", expected[i].Anchor);
        EXPECT_EQ(balloons[i].Title, "Error");
        EXPECT_EQ(balloons[i].Icon, TBalloonIcon::Warning);
        EXPECT_EQ(balloons[i].Timeout, 5000);
    }
    // Only the two real folders reach the request, in grid order; the blank, missing and file
    // entries are dropped.
    EXPECT_EQ(form.Request().Folders, (std::vector<std::string>{first.toStdString(), second.toStdString()}));
    EXPECT_EQ(form.Request().TabTypes, ttPowerTab | ttTablEdit);
    EXPECT_EQ(form.DatabasePath(), dir / "new.db3");
    // Accepting leaves no balloon open.
    EXPECT_EQ(TBalloonHint::Current(), nullptr);
}

// An existing file named in the box is only overwritten after a question, unless the save
// dialog, which asks by itself, chose it and nothing was typed since.
TEST(ScanSetupForms, OverwriteIsAskedOnlyForATypedPath) {
    TTempDir dir;
    const QString existing = QString::fromStdString(dir / "old.db3");
    WriteFile(existing.toStdString(), "catalogue");
    struct TCase {
        const char* Name;
        bool UseDialog, TypeAfterwards;
        bool Asked;
    } cases[] = {{"typed", false, false, true},
                 {"chosen", true, false, false},
                 {"chosen then typed", true, true, true}};
    // One form is executed once for each case.
    TNewDBForm form;
    form.SetFolders({QString::fromStdString(dir.Path)});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString question;
        WhenModal<TNewDBForm>([&](TNewDBForm& f) {
            auto* path = Child<QLineEdit>(f, "DatabaseEditbox");
            if (c.UseDialog) {
                // The save dialog is answered by selecting the existing file, so the edit box
                // holds its path without any typing.
                WhenModal<QFileDialog>([&](QFileDialog& d) {
                    d.selectFile(existing);
                    static_cast<QDialog&>(d).done(QDialog::Accepted);
                });
                Child<QToolButton>(f, "BtnSelectFile")->click();
                EXPECT_EQ(path->text(), existing);
            }
            // End, Backspace and '3' replace the final "3" of old.db3 with another "3". The text
            // is the same path again, but now typed, so the question must be asked.
            if (c.TypeAfterwards) {
                path->setFocus();
                QTest::keyClick(path, Qt::Key_End);
                QTest::keyClick(path, Qt::Key_Backspace);
                QTest::keyClick(path, '3');
            }
            if (c.Asked) {
                // The first answer, No, keeps the form open; the second, Yes, lets the next OK
                // accept.
                Answer(QMessageBox::No, &question);
                Click(&f, "BtnOK");
                EXPECT_TRUE(f.isVisible());
                Answer(QMessageBox::Yes, &question);
            }
            Click(&f, "BtnOK");
        });
        // The typed case passes the existing path to Execute; the dialog cases pass an empty
        // string and pick the path through BtnSelectFile.
        ASSERT_EQ(form.Execute(c.UseDialog ? "" : existing.toStdString()), QDialog::Accepted);
        EXPECT_EQ(form.DatabasePath(), existing.toStdString());
        // question stays empty when no message box was opened.
        EXPECT_EQ(question, c.Asked ? "File " + existing + " already exists.\nOverwrite it?" : "");
    }
}

TEST(ScanSetupForms, NewDatabaseProposesTheLocalFolderAndOffersOpen) {
    TNewDBForm form;
    EXPECT_EQ(TNewDBForm::DefaultDatabasePath(), LocalDataFolder() + "/tabs.db3");
    QString shown;
    WhenModal<TNewDBForm>([&](TNewDBForm& f) {
        shown = Child<QLineEdit>(f, "DatabaseEditbox")->text();
        Click(&f, "BtnOpenDB");
    });
    // The Open button ends Execute with TNewDBForm::OpenResult rather than Accepted, and the box
    // showed DefaultDatabasePath because Execute got no path.
    EXPECT_EQ(form.Execute(), TNewDBForm::OpenResult);
    EXPECT_EQ(shown.toStdString(), TNewDBForm::DefaultDatabasePath());
    // Cancel ends Execute with Rejected.
    WhenModal<TNewDBForm>([&](TNewDBForm& f) { Click(&f, "BtnCancel"); });
    EXPECT_EQ(form.Execute(), QDialog::Rejected);
}

// The window shows the folders of the last scan, the first 20 of them, and OK keeps those.
TEST(ScanSetupForms, UpdateShowsTheCataloguedFoldersAtMostTwenty) {
    TTempDir dir;
    std::string rows;
    std::vector<std::string> folders;
    // Twenty-three folders exist on disk and in the catalogue, three more than the window may
    // show.
    for (int i = 0; i < 23; ++i) {
        folders.push_back(dir / ("f" + std::to_string(i)));
        std::filesystem::create_directories(folders.back());
        rows += "INSERT INTO directories(directory) VALUES('" + folders.back() + "');";
    }
    MakeCatalogue(dir / "tabs.db3", 3, "'3'", rows);
    TCatalogueConnection db;
    db.Open(dir / "tabs.db3");
    TUpdateForm form;
    // The folder left over from before must be replaced by the catalogued ones once Execute reads
    // the catalogue.
    form.SetFolders({"left over"});
    QStringList shown;
    WhenModal<TUpdateForm>([&](TUpdateForm& f) {
        shown = f.Folders();
        Click(&f, "BtnOK");
    });
    const std::optional<TScanRequest> request = form.Execute(db);
    ASSERT_TRUE(request);
    // The request keeps the first twenty folders, f0 to f19.
    folders.resize(20);
    EXPECT_EQ(request->Folders, folders);
    EXPECT_EQ(request->TabTypes, ttAll);
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(shown.first().toStdString(), folders.front());
    EXPECT_EQ(shown.last().toStdString(), folders.back());
    EXPECT_TRUE(db.Close()) << "a statement was left open";
}

// Catalogued folders that are gone (unmounted, or a file now) are dropped from the rescan; with
// none left OK is refused, so that a rescan cannot empty the catalogue.
TEST(ScanSetupForms, UpdateDropsCataloguedFoldersThatAreGone) {
    TTempDir dir;
    const std::string kept = dir / "kept", missing = dir / "unmounted", file = dir / "now-a-file";
    std::filesystem::create_directories(kept);
    WriteFile(file, "text");
    // Two passes: one catalogue still has a folder that exists, the other has only folders that
    // are gone.
    for (const bool withKept : {true, false}) {
        SCOPED_TRACE(withKept);
        const std::string db = dir / (withKept ? "some.db3" : "none.db3");
        std::string rows;
        // missing is never created and file is a regular file, so only kept survives.
        for (const std::string& folder :
             withKept ? std::vector{missing, kept, file} : std::vector{missing, file})
            rows += "INSERT INTO directories(directory) VALUES('" + folder + "');";
        MakeCatalogue(db, 3, "'3'", rows);
        TCatalogueConnection catalogue;
        catalogue.Open(db);
        TUpdateForm form;
        TBalloonSeen refused;
        WhenModal<TUpdateForm>([&](TUpdateForm& f) {
            Click(&f, "BtnOK");
            refused = Balloon();
            // After a refused OK the form is still shown and has to be cancelled; after an
            // accepted OK it is already hidden.
            if (f.isVisible())
                Click(&f, "BtnCancel");
        });
        const std::optional<TScanRequest> request = form.Execute(catalogue);
        if (withKept) {
            ASSERT_TRUE(request);
            EXPECT_EQ(request->Folders, std::vector<std::string>{kept});
        } else {
            EXPECT_FALSE(request);
            EXPECT_EQ(refused.Text, "Select at least one directory!");
            EXPECT_EQ(refused.Anchor ? refused.Anchor->objectName() : "", "DirsGrid");
        }
        // Any balloon left over is closed, so the next pass reads only its own.
        TBalloonHint::CloseCurrent();
    }
}

// The group holds one box per family, captioned and flagged from the family table.
TEST(ScanSetupForms, FormatBoxesFollowTheFamilyTable) {
    TTempDir dir;
    MakeCatalogue(dir / "tabs.db3", 3, "'3'",
                  "INSERT INTO directories(directory) VALUES('" + dir.Path + "');");
    TCatalogueConnection db;
    db.Open(dir / "tabs.db3");
    TUpdateForm form;
    // Boxes are matched by position: the i-th box found must carry the caption and flag of the
    // i-th family.
    const QList<QCheckBox*> boxes = Child<QGroupBox>(form, "FormatGroupBox")->findChildren<QCheckBox*>();
    ASSERT_EQ(static_cast<size_t>(boxes.size()), std::size(TabFamilies));
    for (size_t i = 0; i < std::size(TabFamilies); ++i) {
        EXPECT_EQ(boxes[i]->text().toStdString(), FamilyCaption(TabFamilies[i]));
        WhenModal<TUpdateForm>([&](TUpdateForm& f) {
            // Only box i stays ticked, so TabTypes must equal that family's flag alone.
            for (QCheckBox* box : boxes)
                box->setChecked(box == boxes[i]);
            Click(&f, "BtnOK");
        });
        const std::optional<TScanRequest> request = form.Execute(db);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->TabTypes, TabFamilies[i].Flag) << boxes[i]->objectName().toStdString();
    }
}

// Typing into a folder cell goes into it also when no editor is open (after Escape, through an
// input method, with no current cell); Enter commits the cell and does not press OK. Both windows.
TEST(ScanSetupForms, TypingGoesIntoTheCellAndEnterCommitsIt) {
    TUpdateForm update;
    TNewDBForm newDatabase;
    for (QDialog* form : std::initializer_list<QDialog*>{&update, &newDatabase}) {
        SCOPED_TRACE(form->metaObject()->className());
        form->show();
        // Key events go to the focus widget of the active window, so the form is made active
        // first.
        QApplication::setActiveWindow(form);
        auto* grid = Child<QTableWidget>(*form, "DirsGrid");
        QSignalSpy ok(Child<QPushButton>(*form, "BtnOK"), &QPushButton::clicked);
        // type looks up the focus widget for each key, so once the first key opens an editor, the
        // remaining keys go into it.
        const auto type = [](const QString& text) {
            for (QChar c : text)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        };
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        grid->setFocus();
        grid->setCurrentCell(2, 0);
        // Escape closes any open editor, and focus must come back to the grid so that the next
        // keys reach it with no editor open.
        press(Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), grid);
        type("/a");
        press(Qt::Key_Return);
        EXPECT_EQ(grid->item(2, 0)->text(), "/a");
        // Enter with no editor open must neither commit anything nor click OK.
        press(Qt::Key_Enter);
        EXPECT_EQ(ok.count(), 0);
        EXPECT_TRUE(form->isVisible());

        press(Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), grid);
        // A committed input-method string, with no key press, must also open the editor.
        QInputMethodEvent composed;
        composed.setCommitString("b");
        QApplication::sendEvent(grid, &composed);
        press(Qt::Key_Return);
        // The editor opens with its text selected: what is typed replaces it.
        EXPECT_EQ(grid->item(2, 0)->text(), "b");

        press(Qt::Key_Escape);
        // With no current cell, typing goes into row 0.
        grid->setCurrentIndex(QModelIndex());
        grid->setFocus();
        type("c");
        press(Qt::Key_Return);
        EXPECT_EQ(grid->item(0, 0)->text(), "c");
        EXPECT_EQ(ok.count(), 0);
        EXPECT_TRUE(form->isVisible());
        // reject hides the form before the next pass.
        form->reject();
    }
}

// Each visible row has its folder button at the right end of its cell, also after scrolling.
TEST(ScanSetupForms, FolderButtonsFollowTheVisibleRows) {
    TUpdateForm form;
    form.show();
    auto* grid = Child<QTableWidget>(form, "DirsGrid");
    // A button belongs to a row when its top and right edges match those of the cell. The last
    // matching visible button is returned, or null when none matches.
    const auto buttonOf = [&](int row) {
        const QRect cell = grid->visualItemRect(grid->item(row, 0));
        QToolButton* found = nullptr;
        for (QToolButton* b : grid->viewport()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (b->isVisible() && b->geometry().top() == cell.top() && b->geometry().right() == cell.right())
                found = b;
        return found;
    };
    ASSERT_NE(buttonOf(0), nullptr);
    EXPECT_EQ(buttonOf(0)->toolTip(), "Select directory");
    // Scrolling to the end must move the buttons to the rows now on screen: row 19 gains one, and
    // row 0, scrolled away, loses its button.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_NE(buttonOf(19), nullptr);
    EXPECT_EQ(buttonOf(0), nullptr);
    int visible = 0;
    // Counts buttons that are shown and overlap the viewport. The bounds of 7 to 9 tie the count
    // to the rows on screen rather than to one button per grid row.
    for (QToolButton* b : grid->viewport()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        visible += b->isVisible() && b->geometry().intersects(grid->viewport()->rect());
    EXPECT_GE(visible, 7);
    EXPECT_LE(visible, 9);
}

} // namespace
