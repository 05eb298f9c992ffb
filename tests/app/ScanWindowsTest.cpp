/*
 * Checks the scan windows. It covers their title-bar hints, the scan form's progress announcements
 * and its outcome when a scan is stopped in three ways, and the failure report for a catalogue
 * path that cannot be created. It also checks the completion notice's translated text, layout,
 * link behaviour and fade-out. Each test builds its widgets itself and drives them through clicks,
 * key presses, enter and leave events or direct calls, then reads back what is visible. Tests that
 * switch language load the build tree's translations first and go back to English at the end, so
 * later tests see English text.
 */
#include "../catalogue/CatalogueFixtures.h"
#include "GuiTestSupport.h"
#include "app/ExportDlg.h"
#include "app/ScanDoneWnd.h"
#include "app/ScanForm.h"
#include "app/ZipDlg.h"
#include "app/print/PrintProgressDlg.h"
#include "base/Translate.h"
#include "readers/TabFormats.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// One progress announcement as recorded by the scan test: the stage caption, the folder shown with
// it, and whether the form was visible at that moment. The defaulted equality lets a whole
// recorded sequence be compared with EXPECT_EQ.
struct TShown {
    QString Stage, Folder;
    bool Visible;
    bool operator==(const TShown&) const = default;
};

// GoogleTest picks this overload up to print a TShown in failure messages, as the stage, the
// folder and "(shown)" or "(hidden)", instead of raw bytes.
void PrintTo(const TShown& s, std::ostream* out) {
    *out << s.Stage.toStdString() << " " << s.Folder.toStdString() << (s.Visible ? " (shown)" : " (hidden)");
}

// Three roots; the scan is stopped when it announces the second, after the first was read. The
// worker waits while its progress is shown, so the stop lands exactly there.
// The completion notice and the progress windows ask the window manager for a close button
// only: without that hint window managers add minimise and maximise buttons. (Qt adds the system
// menu hint to a close button on its own.)
TEST(ScanDoneWnd, NoticeAndProgressWindowsHaveACloseButtonOnly) {
    // All five windows share one parent, so they are destroyed with it; their flags are read right
    // after construction, without showing any of them.
    QWidget owner;
    TScanDoneWnd notice(&owner);
    TScanForm scan(&owner);
    TExportDlg exportWindow(&owner);
    TZipDlg zip(&owner);
    TPrintProgressDlg print(&owner);
    for (const QWidget* window :
         std::initializer_list<const QWidget*>{&notice, &scan, &exportWindow, &zip, &print}) {
        // Names the failing window by its object name in every assertion message of this pass.
        SCOPED_TRACE(window->objectName().toStdString());
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        // Any minimise, maximise or context-help hint fails the check: among the button hints only
        // the close button may be set.
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowContextHelpButtonHint));
    }
}

// One form is reused for all three ways of stopping, so each pass must see the full announcement
// sequence and the same totals again after a scan that was already stopped.
TEST(ScanForm, StoppingDuringTheWalkKeepsTheWindowUntilTheScanHasEnded) {
    const struct {
        const char* Name;
        std::function<void(TScanForm&)> Stop;
    } ways[] = {
        {"Cancel", [](TScanForm& f) { Child<QPushButton>(f, "BtnCancel")->click(); }},
        {"Escape", [](TScanForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"close", [](TScanForm& f) { f.close(); }},
    };
    // The stop is asked for while the second root is announced. Only the first root's five files
    // reach the catalogue, so Added is 5, not 7.
    TTempDir dir;
    const std::string roots[] = {dir / "a", dir / "b", dir / "c"};
    for (int i = 0; i < 5; ++i)
        WriteFile(roots[0] + "/" + std::to_string(i) + ".gp5", Gp5File("Song " + std::to_string(i)));
    // The later roots hold files titled "Later", which the SQL count below leaves out by its LIKE
    // 'Song%' pattern.
    WriteFile(roots[1] + "/x.gp5", Gp5File("Later"));
    WriteFile(roots[2] + "/y.gp5", Gp5File("Later"));
    TScanForm form;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        std::vector<TShown> shown;
        // The handler runs inside RunScan. It records each announcement, checks that the form's
        // labels already show it, and asks for the stop when the second root comes. The connection
        // is dropped after the run so the next pass does not stack a second handler.
        const QMetaObject::Connection watch = QObject::connect(
            &form, &TScanForm::ProgressShown, [&](const QString& stage, const QString& folder) {
                shown.push_back({stage, folder, form.isVisible()});
                EXPECT_EQ(form.StageText(), stage);
                EXPECT_EQ(form.CommentText(), folder);
                if (folder.toStdString() == roots[1])
                    way.Stop(form);
            });
        // RunScan returns only when the scan has ended, with the failure text, the counts and the
        // elapsed time in the outcome.
        const TScanOutcome outcome = form.RunScan({roots[0], roots[1], roots[2]}, ttAll, dir / "tabs.db3");
        QObject::disconnect(watch);
        const std::vector<TShown> expected = {
            {"Processing directory:", QString::fromStdString(roots[0]), true},
            {"Processing directory:", QString::fromStdString(roots[1]), true},
            {"Processing directory:", QString::fromStdString(roots[2]), true},
            {"Finishing...", "", true},
            {"Done.", "", true},
        };
        // Even after the stop, the third root, "Finishing..." and "Done." are still announced with
        // the form visible: the window stays until the scan has really ended.
        EXPECT_EQ(shown, expected);
        // Once RunScan has returned, the form is hidden, whichever way was used to stop.
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(outcome.Failure, "");
        EXPECT_EQ(outcome.Added, 5);
        EXPECT_EQ(outcome.ErrorCount, 0);
        EXPECT_EQ(Rows(dir / "tabs.db3", "SELECT count(*) FROM tablatures WHERE title LIKE 'Song%';"),
                  (TRows{{"5"}}));
        // The completion text is built from the same outcome, so its total must read 5 as well.
        EXPECT_TRUE(ScanResultText(outcome.Added, outcome.ErrorCount, outcome.Elapsed)
                        .endsWith("5 tablatures total."));
    }
}

// The catalogue path lies in a folder that does not exist. The failure is the path followed by ":
// Cannot create database", and the form ends hidden.
TEST(ScanForm, ACatalogueThatCannotBeCreatedIsReported) {
    TTempDir dir;
    TScanForm form;
    const TScanOutcome outcome = form.RunScan({dir.Path}, ttAll, dir / "missing/tabs.db3");
    EXPECT_EQ(outcome.Failure, dir / "missing/tabs.db3: Cannot create database");
    EXPECT_FALSE(form.isVisible());
}

TEST(ScanDoneWnd, TextInTheLanguageAndItsPluralForms) {
    // QV_BUILD_DIR is joined to the literal at compile time, so the translations come from the
    // build tree.
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    // Worked durations: 75000 ms gives 1 min 15 sec. 3659999 ms gives 60 min 59 sec, so minutes do
    // not roll into hours and leftover milliseconds are dropped. 999 ms gives 0 min 0 sec, and the
    // case above 2^32 expects only its remaining 61000 ms, 1 min 1 sec. The Russian cases cover
    // the three noun forms: 1 and 21 take one ending, 22 another, and 11 and 5 a third.
    const struct {
        const char* Language;
        int Added, Errors;
        int64_t Msec;
        const char* Expected; // the text, or the part with the plural forms
    } cases[] = {
        {"en", 120, 0, 75000, "Finished in 1 min., 15 sec., 120 tablatures total."},
        {"en", 1, 1, 3600000 + 59999,
         "Finished in 60 min., 59 sec., 1 tablature total. There was 1 error updating database. Click here "
         "for "
         "details..."},
        {"en", 0, 2, 999,
         "Finished in 0 min., 0 sec., 0 tablatures total. There were 2 errors updating database."},
        {"en", 7, 0, 4294967296LL + 61000, "Finished in 1 min., 1 sec., 7 tablatures total."},
        {"de", 1, 1, 0, "1 Tabulatur insgesamt. Beim Aktualisieren der Datenbank trat 1 Fehler auf."},
        {"de", 3, 17, 0, "3 Tabulaturen insgesamt. Beim Aktualisieren der Datenbank traten 17 Fehler auf."},
        {"ru", 1, 0, 75000, "Завершено за 1 мин., 15 сек., всего 1 табулатура."},
        {"ru", 22, 0, 0, "сек., всего 22 табулатуры."},
        {"ru", 11, 5, 0, "всего 11 табулатур. При обновлении базы данных произошло 5 ошибок."},
        {"ru", 21, 21, 0, "всего 21 табулатура. При обновлении базы данных произошла 21 ошибка."},
    };
    for (const auto& c : cases) {
        UseLanguage(c.Language);
        const QString text = ScanResultText(c.Added, c.Errors, c.Msec);
        EXPECT_TRUE(text.contains(c.Expected)) << text.toStdString();
        // With no errors the text must end at the total, with no error sentence and no request to
        // click for details after it.
        if (c.Errors == 0) {
            EXPECT_TRUE(text.endsWith(c.Expected)) << text.toStdString();
        }
    }
    // Goes back to English so later tests are not run in the last language of the table.
    UseLanguage("en");
}

// The notice's text fits whatever the language and the font: the label grows downwards with it.
TEST(ScanDoneWnd, TheTextFitsInEveryLanguageAndFont) {
    SetLocaleFolder(QV_BUILD_DIR "/locale");
    TScanDoneWnd notice;
    QFont large = notice.font();
    // A 15-point font makes every translation wrap onto more lines than the default font does.
    large.setPointSize(15);
    notice.setFont(large);
    auto* label = Child<QLabel>(notice, "LMessage");
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        // 1234 tablatures, 567 errors and 754000 ms (12 min 34 sec) give long numbers plus the
        // error sentence, in its plural form.
        notice.ShowResult(1234, 567, 754000);
        // The label must be at least as tall as its wrapped text needs at its present width, so no
        // line is cut off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // The label must lie inside the notice; on failure its bottom edge is printed.
        EXPECT_TRUE(notice.rect().contains(label->geometry())) << label->geometry().bottom();
        // Equal minimum and maximum sizes mean the notice cannot be resized by hand, so the fit
        // has to come from the notice's own sizing.
        EXPECT_EQ(notice.minimumSize(), notice.maximumSize()) << "fixed size";
    }
    UseLanguage("en");
    notice.close();
}

// With errors the text is a link: hand cursor, red and underlined under the mouse, a click closes
// the notice, which stays on top, and asks for the error list. Without errors it does not react.
TEST(ScanDoneWnd, TheTextIsALinkToTheErrorListOnlyWithErrors) {
    TScanDoneWnd notice;
    int asked = 0;
    // The handler counts the requests and checks that the notice is already hidden when one
    // arrives: the notice closes before it asks for the error list.
    notice.SetErrorListHandler([&] {
        ++asked;
        EXPECT_FALSE(notice.isVisible());
    });
    auto* label = Child<QLabel>(notice, "LMessage");
    // The label's colour before any hover is the one it must return to on leave.
    const QColor normal = label->palette().color(QPalette::WindowText);
    // Errors come first, then none, so the second pass checks that a notice which showed a link
    // drops the link look.
    for (const int errors : {1, 0}) {
        SCOPED_TRACE(errors);
        asked = 0;
        notice.ShowResult(3, errors, 1000);
        EXPECT_EQ(label->cursor().shape(), errors ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Enter and Leave are sent straight to the label because a simulated click does not move a
        // real pointer over it.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(label, &enter);
        EXPECT_EQ(label->font().underline(), errors > 0);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), errors ? QColor(Qt::red) : normal);
        QTest::mouseClick(label, Qt::LeftButton);
        // With no errors the click neither asks for the list nor closes the notice.
        EXPECT_EQ(asked, errors ? 1 : 0);
        EXPECT_EQ(notice.isVisible(), errors == 0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        EXPECT_FALSE(label->font().underline());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), normal);
    }
    notice.close();
}

// Three seconds opaque, then about a second and a quarter of fading, then closed.
TEST(ScanDoneWnd, FadesOutAndClosesByItself) {
    TScanDoneWnd notice;
    notice.ShowResult(120, 0, 75000);
    // The clock starts right after ShowResult, so every time below is measured from when the
    // notice appeared.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(notice.isVisible());
    EXPECT_TRUE(notice.windowFlags() & Qt::WindowStaysOnTopHint);
    double lowest = 1;
    qint64 fadeStart = -1;
    // WaitUntil polls the predicate until it is true or 20000 ms pass. Each poll notes the first
    // moment the opacity drops below 1 and the lowest opacity seen.
    const bool closed = WaitUntil(
        [&] {
            if (notice.windowOpacity() < 1 && fadeStart < 0)
                fadeStart = clock.elapsed();
            lowest = std::min(lowest, notice.windowOpacity());
            return !notice.isVisible();
        },
        20000);
    ASSERT_TRUE(closed);
    const qint64 total = clock.elapsed();
    // 2800 ms leaves 200 ms of slack under the three opaque seconds, for the gap between the
    // notice's timer and this clock.
    EXPECT_GE(fadeStart, 2800);
    EXPECT_GE(total - fadeStart, 1000);
    // An opacity below 0.2 shows the fade went nearly to transparent before the close, rather than
    // the notice vanishing while opaque.
    EXPECT_LT(lowest, 0.2);
}

} // namespace
