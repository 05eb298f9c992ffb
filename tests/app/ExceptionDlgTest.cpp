/*
 * GUI tests of the exception report dialog and the About box. TFailingButton throws from its
 * mouse-press handler, so each failure escapes into the event loop from a real click. Each test
 * registers a WhenModal handler before the click that raises a TExceptionDlg; the handler reads
 * the report and accepts the dialog, and WaitUntil then polls for the result. TUrlCatcher is
 * installed with QDesktopServices::setUrlHandler, so a link click is recorded as a URL and nothing
 * is opened.
 */
#include "app/ExceptionDlg.h"
#include "GuiTestSupport.h"
#include "app/AboutBox.h"
#include "settings/HomePage.h"

#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>

namespace {

class TFailingButton : public QPushButton {
    Q_OBJECT
public:
    std::function<void()> Fail;

protected:
    // Fail must be set before any press. The base handler is not called, so the button emits no
    // click.
    void mousePressEvent(QMouseEvent*) override { Fail(); }
};

class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // setUrlHandler finds this method by the name "Open", so it must stay a slot with that name
    // and a QUrl parameter.
    void Open(const QUrl& url) { Opened << url; }
};

QStringList ReportLines(const TExceptionDlg& dialog) {
    return dialog.Report().split('\n');
}

// A failure escaping an event handler is reported with its five lines; the program goes on.
TEST(ExceptionReport, EscapedFailuresAreReportedWithTheirType) {
    const struct {
        const char* Name;
        std::function<void()> Fail;
        QString Message, Type;
    } cases[] = {
        {"std::exception", [] { throw std::runtime_error("Disk on fire"); }, "Disk on fire",
         "std::runtime_error"},
        {"empty message", [] { throw std::logic_error(""); }, "", "std::logic_error"},
        {"not std::exception", [] { throw 42; }, "", "int"},
    };
    TFailingButton button;
    button.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        button.Fail = c.Fail;
        QStringList lines;
        WhenModal<TExceptionDlg>([&](TExceptionDlg& dialog) {
            lines = ReportLines(dialog);
            dialog.accept();
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !lines.isEmpty(); }));
        // Exactly five lines; ASSERT stops the whole test at the first failing case.
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], c.Message);
        EXPECT_EQ(lines[1], "Error type: " + c.Type);
        EXPECT_EQ(lines[2], "Occured in: TFailingButton");
        EXPECT_EQ(lines[3], "Program version: " QV_VERSION);
        EXPECT_TRUE(lines[4].startsWith("Operating system: ")) << lines[4].toStdString();
        EXPECT_GT(lines[4].size(), 20);
        // Each case must see the dialog closed first, since a report on screen drops later
        // failures.
        EXPECT_TRUE(WaitUntil([] { return !TExceptionDlg::Showing(); }));
    }
}

// While a report is on screen, further failures are dropped; once it is closed, the next is shown.
TEST(ExceptionReport, ASecondFailureWhileShownIsDropped) {
    TFailingButton button;
    button.show();
    button.Fail = [] { throw std::runtime_error("first"); };
    std::vector<QStringList> reports;
    bool secondThrown = false;
    WhenModal<TExceptionDlg>([&](TExceptionDlg& dialog) {
        reports.push_back(ReportLines(dialog));
        // The second failure is thrown from a timer while the first report is modal, the situation
        // the drop rule covers.
        QTimer::singleShot(0, [&] {
            secondThrown = true;
            throw std::runtime_error("second");
        });
        WaitUntil([&] { return secondThrown; });
        // Another turn of the loop, where a report of the second failure would come up.
        QApplication::processEvents();
        QApplication::processEvents();
        // The same dialog is still the active modal widget with unchanged text, which shows the
        // second failure raised no report and did not replace this one.
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_EQ(ReportLines(dialog), reports.front());
        dialog.accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return secondThrown && !TExceptionDlg::Showing(); }));
    // After the first report closes, a new failure must be reported again.
    button.Fail = [] { throw std::runtime_error("third"); };
    WhenModal<TExceptionDlg>([&](TExceptionDlg& dialog) {
        reports.push_back(ReportLines(dialog));
        dialog.accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return reports.size() == 2 && !TExceptionDlg::Showing(); }));
    EXPECT_EQ(reports[0][0], "first");
    EXPECT_EQ(reports[1][0], "third");
}

TEST(AboutBox, NamesTheProgramAndTheLibrariesInUse) {
    TAboutBox box;
    box.show();
    EXPECT_EQ(Child<QLabel>(box, "LNameAndVersion")->text(), "Quiravel " QV_VERSION);
    auto* list = Child<QListWidget>(box, "TechListBox");
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    ASSERT_GE(names.size(), 5);
    EXPECT_EQ(names[0], QString("SQLite ") + sqlite3_libversion());
    EXPECT_EQ(names[1], QString("Qt ") + qVersion());
    // Beyond the first two fixed entries, each library must appear exactly once, anywhere, with a
    // dotted numeric version.
    for (const char* library : {"Boost.Locale ", "zlib ", "minizip "})
        EXPECT_EQ(names
                      .filter(QRegularExpression(QString("^") + QRegularExpression::escape(library) +
                                                 "\\d+(\\.\\d+)+$"))
                      .size(),
                  1)
            << library << names.join(", ").toStdString();

    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    const QRect first = list->visualItemRect(list->item(0));
    // A double click, as the system delivers it: press, release, then the double-click press.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QDesktopServices::unsetUrlHandler("https");
    // Double-clicking the first entry, SQLite, must open its web site through the https handler.
    EXPECT_EQ(catcher.Opened, QList<QUrl>{QUrl("https://www.sqlite.org/")});
}

QColor BackgroundOf(QWidget& window) {
    // Pixel (2, 2) is taken as the background, a little inside the window's edge.
    return window.grab().toImage().pixelColor(2, 2);
}

// The report says where to report to and the About box links to the web site under the copyright
// line, both from the one home page address; both windows are white.
TEST(ExceptionReport, LinksToTheWebSiteOnWhite) {
    TExceptionDlg report;
    report.show();
    auto* reportTo = report.findChild<QLabel*>("LReportTo");
    auto* support = report.findChild<QLabel*>("LSupportLink");
    ASSERT_TRUE(reportTo && support);
    EXPECT_TRUE(reportTo->isVisible());
    EXPECT_EQ(reportTo->text(), "Please report to:");
    EXPECT_TRUE(support->isVisible());
    EXPECT_TRUE(support->text().contains(QString("href=\"") + HomePageUrl)) << support->text().toStdString();
    // The support link must lie below the "Please report to:" line.
    EXPECT_GT(support->geometry().top(), reportTo->geometry().top());
    EXPECT_EQ(BackgroundOf(report), QColor(Qt::white));

    TAboutBox box;
    box.show();
    auto* home = box.findChild<QLabel*>("LHomePage");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isVisible());
    // Here the closing quote is also required, so the href must be exactly HomePageUrl.
    EXPECT_TRUE(home->text().contains(QString("href=\"") + HomePageUrl + "\"")) << home->text().toStdString();
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    const auto copyright = std::find_if(labels.begin(), labels.end(),
                                        [](const QLabel* l) { return l->text().startsWith("Copyright"); });
    ASSERT_NE(copyright, labels.end());
    EXPECT_GT(home->geometry().top(), (*copyright)->geometry().top());
    EXPECT_EQ(BackgroundOf(box), QColor(Qt::white));
}

} // namespace

#include "ExceptionDlgTest.moc"
