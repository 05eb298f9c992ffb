#include "app/MainForm.h"
#include "app/QuiravelApplication.h"
#include "app/StartArgs.h"
#include "app/print/PreviewForm.h"
#include "base/Translate.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPixmap>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shows the window over its catalogue, saves a picture of it (or, with preview, of the print
// preview window, which the modal hook takes) to file and ends.
int Screenshot(TMainForm& form, const char* file, bool preview, const bool& previewSaved) {
    QCoreApplication::processEvents();
    form.WaitForQueryThreads();
    QCoreApplication::processEvents();
    form.UpdateActions();
    if (preview)
        form.Action(TCommandId::APrintPreview)->trigger();
    const bool saved = preview ? previewSaved : form.grab().save(QString::fromLocal8Bit(file), "PNG");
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
    bool previewSaved = false;
    // The window is destroyed, and the settings written, before the application object goes.
    TMainForm::THooks hooks;
    if (screenshot)
        // Nobody is there to answer a window; the print preview is pictured.
        hooks.RunModal = [file = args.Screenshot, &previewSaved](QDialog& dialog) {
            if (auto* window = qobject_cast<TPreviewForm*>(&dialog)) {
                window->show();
                for (int i = 0; i < 1000 && !window->Rendered(); ++i)
                    QCoreApplication::processEvents();
                // Readable text rather than the whole page.
                if (auto* width = window->findChild<QAction*>("PageWidthButton"))
                    width->trigger();
                previewSaved = window->grab().save(QString::fromStdString(file), "PNG");
                window->done(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        };
    TMainForm form(SettingsFiles::Standard(), hooks);
    form.SetStartCatalogue(args.File);
    form.show();
    if (screenshot)
        return Screenshot(form, args.Screenshot.c_str(), args.ScreenshotPreview, previewSaved);
    return QApplication::exec();
}
