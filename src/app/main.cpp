#include "app/MainForm.h"
#include "app/QuiravelApplication.h"
#include "app/StartArgs.h"
#include "base/Translate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPixmap>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shows the window over its catalogue, saves a picture of it to file and ends.
int Screenshot(TMainForm& form, const char* file) {
    QCoreApplication::processEvents();
    form.WaitForQueryThreads();
    QCoreApplication::processEvents();
    form.UpdateActions();
    const bool saved = form.grab().save(QString::fromLocal8Bit(file), "PNG");
    form.close();
    if (!saved)
        std::fprintf(stderr, "quiravel: cannot write %s\n", file);
    return saved ? 0 : 1;
}

// The arguments the toolkit left, as UTF-8.
std::vector<std::string> ProgramArgs() {
    std::vector<std::string> args;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        args.push_back(all[i].toStdString());
    return args;
}

} // namespace

int main(int argc, char** argv) {
    // Answered without a window, so also where no display is.
    if (WantsHelpOrVersion(argc, argv)) {
        std::setlocale(LC_ALL, "");
        UseLanguage("");
        const TStartArgs args = ParseStartArgs(std::vector<std::string>(argv + 1, argv + argc));
        args.Help ? PrintStartHelp() : PrintStartVersion();
        return 0;
    }
    TQuiravelApplication app(argc, argv);
    QApplication::setApplicationName("Quiravel");
    const TStartArgs args = ParseStartArgs(ProgramArgs());
    if (!args.Error.empty()) {
        UseLanguage("");
        PrintStartError(args.Error);
        return 2;
    }
    const bool screenshot = !args.Screenshot.empty();
    // The window is destroyed, and the settings written, before the application object goes.
    TMainForm::THooks hooks;
    if (screenshot)
        // Nobody is there to answer a window.
        hooks.RunModal = [](QDialog&) { return int(QDialog::Rejected); };
    TMainForm form(SettingsFiles::Standard(), hooks);
    form.SetStartCatalogue(args.File);
    form.show();
    if (screenshot)
        return Screenshot(form, args.Screenshot.c_str());
    return QApplication::exec();
}
