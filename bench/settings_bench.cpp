// Times the exit save of the settings on hostile but possible config.ini files, against a baseline
// in the same run: reading the earlier file whole, then writing the saved bytes to a new file beside
// it, flushing it and renaming it into place (the least any whole-file save must do).
//
//   bench_settings [FOLDER] [--reps N]

#include "settings/LayoutStore.h"
#include "settings/Settings.h"

#include "BenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates and rewrites the file with the given bytes; the temporary stream flushes and closes at
// the end of the statement, before the next read of that file.
void Spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Builds a plausible config.ini with three web search engines of five fields each (15 item lines)
// and 30 GridOptions lines; every case starts from it.
std::string Typical() {
    std::string text =
        "[Lang]\nLanguage=en\n[Main]\nDatabaseName=/home/u/tabs.db3\n[WebSearch]\nItemsCount=3\n";
    for (int n = 0; n < 3; ++n)
        for (const char* f : {"Title", "TitleURL", "ArtistURL", "AlbumURL", "AllURL"})
            text += "Item_" + std::to_string(n) + "_" + f + "=https://example.org/?q=$SEARCHTERM\n";
    text += "[GridOptions]\n";
    for (int n = 0; n < 30; ++n)
        text += "Line" + std::to_string(n) + "='Column " + std::to_string(n) + " Width=80 Visible=1'\n";
    return text;
}

struct TCase {
    const char* Name;
    std::string Text;
};

// Builds the four inputs: the typical file; the typical file plus 50,000 stale lines Line100 to
// Line50099; the typical file plus one value of 3 << 20 = 3,145,728 bytes; and the typical file
// with ItemsCount at the largest 32-bit int.
std::vector<TCase> Cases() {
    std::string extraLines = Typical();
    for (int n = 0; n < 50000; ++n)
        extraLines += "Line" + std::to_string(100 + n) + "='stale " + std::to_string(n) + "'\n";
    std::string longLine = Typical() + "[Own]\nLong=" + std::string(3 << 20, 'x') + "\n";
    std::string hugeCount = Typical();
    // The 12 is the length of "ItemsCount=3", which Typical always contains, so find never returns
    // npos here.
    hugeCount.replace(hugeCount.find("ItemsCount=3"), 12, "ItemsCount=2147483647");
    return {{"typical config.ini", Typical()},
            {"50,000 extra lines in GridOptions", extraLines},
            {"one line of 3 MiB", longLine},
            {"ItemsCount=2147483647", hugeCount}};
}

// Writes the case as config.ini before the clock starts, then times one read of the settings and
// one write that also stores 30 grid lines; returns seconds.
double SaveOnce(const SettingsFiles& files, const std::string& text) {
    Spit(files.Config, text);
    AppSettings settings;
    WSEngineList engines;
    const auto start = Clock::now();
    ReadSettings(files, settings, engines, nullptr);
    // The grid is built inside the timed span, so its cost counts as part of the save.
    const std::vector<std::string> grid(30, "Column Width=80 Visible=1");
    WriteSettings(files, settings, engines, nullptr,
                  [&](TIniDocument& doc) { TGridPropertyStore::Put(doc, GridOptionsSection, grid); });
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Puts the earlier text at baseline.ini untimed, then times the whole-file read, the write of the
// new text to baseline.tmp with fsync, and the rename over the target.
double BaselineOnce(const std::string& folder, const std::string& old, const std::string& text) {
    const std::string temp = folder + "/baseline.tmp", target = folder + "/baseline.ini";
    Spit(target, old);
    const auto start = Clock::now();
    // A short read is only reported; the timing still counts.
    if (Slurp(target).size() != old.size())
        std::perror("baseline read");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0)
        std::perror("baseline");
    ::close(fd);
    std::rename(temp.c_str(), target.c_str());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

// Any argument other than "--reps N" is taken as the folder, so the last one wins; the folder
// defaults to a fixed path under /tmp.
int main(int argc, char** argv) {
    std::string folder = "/tmp/quiravel-settings-bench";
    int reps = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else
            folder = a;
    }
    std::filesystem::create_directories(folder);
    const SettingsFiles files{folder + "/config.ini", folder + "/default.ini"};
    std::printf(
        "Exit save of the settings (read, then one replacement of config.ini); %d repetitions, medians\n",
        reps);
    std::printf("%-36s %10s %12s %12s %8s\n", "config.ini", "size", "save", "baseline", "ratio");
    for (const TCase& c : Cases()) {
        std::vector<double> save, base;
        size_t written = 0;
        for (int r = 0; r < reps; ++r) {
            save.push_back(SaveOnce(files, c.Text));
            written = Slurp(files.Config).size();
            // The baseline writes exactly the bytes the save produced, so both rows move the same
            // amount of data; written keeps the size from the last repetition.
            base.push_back(BaselineOnce(folder, c.Text, Slurp(files.Config)));
        }
        // A ratio above 1 means the save took longer than the bare read-write-rename.
        const double s = bench::Median(save), b = bench::Median(base);
        std::printf("%-36s %7.1f KiB %9.2f ms %9.2f ms %8.2f\n", c.Name, static_cast<double>(written) / 1024,
                    s * 1000, b * 1000, s / b);
    }
    // The whole folder is removed afterwards, including files that were there before the run.
    std::filesystem::remove_all(folder);
    return 0;
}
