/*
 * Drives the program's main window through a fixed browsing session and records figures for each
 * step: wall time, the main thread's longest stall, peak memory, the three lists' row counts and
 * the SQL texts behind them. TScript writes a settings file into a temporary directory, builds the
 * main form with a hook that answers its modal dialogs, and looks up the grids and search box
 * once. Each Step restarts the clock and TBusyMeter, runs its synthetic input, waits for the query
 * threads and for the event loop to drain, then samples. TBusyMeter's monitor thread runs for the
 * script's whole life and pings the main thread through queued calls. RunBrowseScript builds the
 * script, runs it and returns the figures in step order.
 */
#include "BrowseWindow.h"

#include "app/MainForm.h"
#include "browse/QueryComposer.h"
#include "app/browse/SQLForm.h"
#include "app/browse/SongsGrid.h"

#include <sys/resource.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

// Gives fractional milliseconds, so a 1.5 ms interval is not truncated to 1.
double MsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The main thread's longest stretch without serving its event queue. A monitor thread posts a
// ping, waits until the main thread has handled it, rests 1 ms and posts the next; the longest
// time a ping waited is the longest the thread was held, be it by work, by a wait for a mutex or
// by the benchmark's own synthetic input, to within that 1 ms. Nested event loops serve pings.
class TBusyMeter {
public:
    // Monitor is declared last, so it starts only after the mutex, flags and time points it reads
    // are initialized.
    TBusyMeter() : Monitor([this] { Run(); }) {}
    ~TBusyMeter() {
        {
            std::lock_guard lock(Mutex);
            // Stopping is set under the lock, so Run sees it either before it next waits or
            // through the wait's predicate; the notify wakes whichever wait it is in.
            Stopping = true;
        }
        Handled.notify_one();
        // Joining here, before any member is destroyed, means no further ping can be posted once
        // Context and Mutex go away.
        Monitor.join();
    }
    // Main thread.
    void Restart() {
        std::lock_guard lock(Mutex);
        // Later pings are measured from here even if posted earlier: a ping posted at 0 ms, a
        // restart at 5 ms and a pong at 8 ms count 3 ms.
        Since = TClock::now();
        Longest = 0;
    }
    double LongestMs() {
        std::lock_guard lock(Mutex);
        // A ping still unanswered counts up to now, because the caller is the main thread itself
        // and has not served its queue since that ping was posted.
        const double pending =
            Waiting
                ? std::chrono::duration<double, std::milli>(TClock::now() - std::max(Posted, Since)).count()
                : 0;
        return std::max(Longest, pending);
    }

private:
    // The lock is held except inside the two waits, so Posted and Waiting are only touched under
    // it.
    void Run() {
        std::unique_lock lock(Mutex);
        while (!Stopping) {
            Posted = TClock::now();
            Waiting = true;
            // Context has the affinity of the thread that built the meter, so Pong runs in that
            // thread's event loop, including nested loops such as RunUntil and Pause.
            QMetaObject::invokeMethod(
                &Context, [this] { Pong(); }, Qt::QueuedConnection);
            Handled.wait(lock, [this] { return !Waiting || Stopping; });
            // The 1 ms rest uses a wait on Stopping rather than a sleep, so destruction cuts it
            // short.
            Handled.wait_for(lock, std::chrono::milliseconds(1), [this] { return Stopping; });
        }
    }
    void Pong() {
        std::lock_guard lock(Mutex);
        const auto waited = TClock::now() - std::max(Posted, Since);
        Longest = std::max(Longest, std::chrono::duration<double, std::milli>(waited).count());
        Waiting = false;
        Handled.notify_one();
    }

    QObject Context;
    std::mutex Mutex;
    std::condition_variable Handled;
    bool Stopping = false;
    bool Waiting = false;
    TClock::time_point Posted;
    // Starts at construction, so pings before the first Restart are still measured from a defined
    // time.
    TClock::time_point Since = TClock::now();
    double Longest = 0;
    std::thread Monitor;
};

// Serves events until condition holds when the event loop is about to wait.
void RunUntil(const std::function<bool()>& condition) {
    QEventLoop loop;
    // aboutToBlock fires only once the dispatcher has nothing pending, so the condition is checked
    // only with the queue empty; a condition that is already true makes the loop end at the first
    // idle moment.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [&] {
                         if (condition())
                             loop.quit();
                     });
    loop.exec();
}

// Waits in the event loop, as the program does between a user's keystrokes.
void Pause(int ms) {
    QEventLoop loop;
    // The timer uses the loop as its context, so it is dropped with the loop.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in KiB on Linux, so dividing by 1024 gives MiB; it is the process's high-water
    // mark since start and never falls between steps.
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// Bit flags: AllLists is the three list bits together, and SqlText is a separate bit that adds the
// user's SQL query to a step's texts.
enum TLists { ArtistsList = 1, AlbumsList = 2, SongsList = 4, AllLists = 7, SqlText = 8 };

class TScript {
public:
    TScript(const std::string& catalogue, std::string sqlQuery) : SqlQuery(std::move(sqlQuery)) {
        // The settings go into the temporary directory so each run starts with real-time, threaded
        // search and the given catalogue.
        const QString config = Dir.filePath("config.ini");
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write("[Lang]\nLanguage=en\n[Main]\nDatabaseName=" + QByteArray::fromStdString(catalogue) +
                   "\n[Search]\nRealTimeSearch=1\nUseThreads=1\n");
        file.close();
        TMainForm::THooks hooks;
        // Every modal dialog the form opens goes to AnswerModal instead of waiting for a user.
        hooks.RunModal = [this](QDialog& dialog) { return AnswerModal(dialog); };
        Form = std::make_unique<TMainForm>(
            SettingsFiles{config.toStdString(), Dir.filePath("default.ini").toStdString()}, hooks);
        // The grids and search box are looked up by object name once and reused by every step.
        Artists = Form->findChild<QTableView*>("ArtistsGrid");
        Albums = Form->findChild<QTableView*>("AlbumsGrid");
        Songs = Form->findChild<TSongsGridView*>();
        Search = Form->findChild<QLineEdit*>("SearchEditBox");
    }
    ~TScript() { Form->close(); }

    std::vector<TStepFigures> Run() {
        Step("open", AllLists, [this] {
            Form->show();
            RunUntil([this] { return Form->BrowseSession().CatalogueOpen(); });
        });
        // Asks for the sixth artist and the third album; ClickRow falls back to the first row when
        // a list is shorter or the row is out of view.
        Step("choose artist", AlbumsList | SongsList, [this] { ClickRow(Artists, 5); });
        Step("choose album", SongsList, [this] { ClickRow(Albums, 2); });
        Step("type search", AllLists, [this] { Type("storm"); });
        Step("clear search", AllLists, [this] {
            // Ctrl+A selects the search text, then the pause passes as it would between
            // keystrokes; the clock restarts only before Delete, so only the clearing key is
            // measured.
            QTest::keyClick(Search, Qt::Key_A, Qt::ControlModifier);
            Pause(KeyGapMs);
            StartStep();
            QTest::keyClick(Search, Qt::Key_Delete);
        });
        // The SQL dialog goes through AnswerModal, which fills in the query and restarts the
        // clock, so the step is timed from the dialog's acceptance.
        Step("SQL query", SqlText, [this] { Form->Action("ASQLQuery")->trigger(); });
        // The SQL window's query runs on the main thread while the tablature worker runs the
        // search that the key started: OK comes as the albums list shows the search's albums.
        // The worker's result, taken before the SQL query, is then dropped.
        Step("SQL in search", SqlText | AllLists, [this] {
            bool albumsShown = false;
            // watch is the connection's context, so the connection ends when this lambda returns.
            QObject watch;
            QObject::connect(Albums->model(), &QAbstractItemModel::modelReset, &watch,
                             [&albumsShown] { albumsShown = true; });
            // The previous step left the box empty, so this key starts a one-letter search.
            QTest::keyClick(Search, Qt::Key_A);
            RunUntil([&albumsShown] { return albumsShown; });
            Form->Action("ASQLQuery")->trigger();
        });
        return Figures;
    }

private:
    static constexpr int KeyGapMs = 120;

    // input gives the step's inputs and calls StartStep before the last one, unless that is its
    // first action; the step ends when the workers are idle and the event loop has nothing left.
    void Step(const char* name, int lists, const std::function<void()>& input) {
        TStepFigures step;
        step.Name = name;
        StartStep();
        input();
        // The worker threads are waited for first, and then the events they posted are served, so
        // the row counts reflect their results.
        Form->WaitForQueryThreads();
        RunUntil([] { return true; });
        step.Seconds = MsSince(Start) / 1000;
        // Covers only the time since the last StartStep, which the input may have moved to just
        // before its last action.
        step.LongestBusyMs = Meter.LongestMs();
        step.PeakMiB = PeakMiB();
        step.Artists = Artists->model()->rowCount();
        step.Albums = Albums->model()->rowCount();
        step.Tabs = Songs->model()->rowCount();
        step.Sql = ComposedTexts(lists);
        // exchange hands the note to this step and leaves it empty for the next one.
        step.Note = std::exchange(Note, {});
        Figures.push_back(std::move(step));
    }
    void StartStep() {
        Start = TClock::now();
        Meter.Restart();
    }

    // Clicks the row, or the first when that row is not in view.
    void ClickRow(QTableView* grid, int row) {
        // visualRect is invalid for a row that does not exist: with three artists, row 5 gives an
        // invalid rect and row 0 is clicked.
        QRect rect = grid->visualRect(grid->model()->index(row, 0));
        if (!rect.isValid() || !grid->viewport()->rect().contains(rect.center()))
            rect = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void Type(const QString& text) {
        // The click gives the search box focus before the keys.
        QTest::mouseClick(Search, Qt::LeftButton);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // For "storm" the clock starts just before 'm', after four keys 120 ms apart, so the
            // figures cover only the last keystroke; a one-letter text is timed from its only key.
            if (i + 1 == text.size())
                StartStep();
            QTest::keyClick(Search, text[i].toLatin1());
            if (i + 1 < text.size())
                Pause(KeyGapMs);
        }
        // The note records that typing did not put the session into search mode.
        if (!Form->BrowseSession().SearchMode())
            Note = "no search mode";
    }

    int AnswerModal(QDialog& dialog) {
        // Only the SQL window is answered; any other dialog is rejected, and its name is kept in
        // the step's note.
        if (auto* sql = qobject_cast<TSQLForm*>(&dialog)) {
            sql->Editor()->setPlainText(QString::fromStdString(SqlQuery));
            // Restarting here makes the SQL steps measure from the acceptance, not from opening
            // the dialog.
            StartStep();
            return QDialog::Accepted;
        }
        Note = "unexpected window " + dialog.objectName().toStdString();
        return QDialog::Rejected;
    }

    std::string CurrentValue(const QTableView* grid) const {
        const QModelIndex current = grid->currentIndex();
        // Reads column 0 of the current row, whatever column is current; the result is empty when
        // no row is current.
        return current.isValid() ? grid->model()->index(current.row(), 0).data().toString().toStdString()
                                 : "";
    }

    // Rebuilds with the query composer the SQL each chosen list was built from, using the window's
    // current sort, selection and search state.
    std::vector<std::string> ComposedTexts(int lists) const {
        std::vector<std::string> texts;
        if (lists & SqlText)
            texts.push_back(SqlQuery);
        // In SQL mode only the user's query, if asked for, is reported.
        if (Form->BrowseSession().SQLMode())
            return texts;
        BrowseInput in;
        in.ArtistsSortDirection = Form->Settings.Main.ArtistsSortDirection;
        in.AlbumsSortDirection = Form->Settings.Main.AlbumsSortDirection;
        in.SortColumns = Songs->SortColumns();
        in.AllArtists = Form->BrowseSession().AllArtists();
        in.AllAlbums = Form->BrowseSession().AllAlbums();
        in.Artist = CurrentValue(Artists);
        in.Album = CurrentValue(Albums);
        in.SearchText = Search->text().toStdString();
        in.SearchField =
            static_cast<TSearchField>(Form->findChild<QComboBox*>("SearchComboBox")->currentIndex());
        in.SearchCompareMode = Form->Settings.Search.SearchCompareMode;
        in.FileNameSearch = Form->Settings.Search.FileNameSearch;
        const bool search = Form->BrowseSession().SearchMode();
        if (lists & ArtistsList)
            texts.push_back(search ? ArtistsSearchSQL(in) : ArtistsBrowseSQL(in));
        if (lists & AlbumsList)
            texts.push_back(search ? AlbumsSearchSQL(in) : AlbumsBrowseSQL(in));
        if (lists & SongsList)
            texts.push_back(search ? SongsSearchSQL(in) : SongsBrowseSQL(in));
        return texts;
    }

    // Dir is declared first so it is destroyed last, after the form that reads its settings; Meter
    // comes after Form, so its thread stops before the form is destroyed.
    QTemporaryDir Dir;
    std::string SqlQuery;
    std::unique_ptr<TMainForm> Form;
    QTableView* Artists = nullptr;
    QTableView* Albums = nullptr;
    TSongsGridView* Songs = nullptr;
    QLineEdit* Search = nullptr;
    TBusyMeter Meter;
    TClock::time_point Start;
    std::string Note;
    std::vector<TStepFigures> Figures;
};

} // namespace

std::vector<TStepFigures> RunBrowseScript(const std::string& catalogue, const std::string& sqlQuery) {
    TScript script(catalogue, sqlQuery);
    return script.Run();
}
