#include "app/MainForm.h"
#include "app/QuiravelApplication.h"
#include "app/print/PreviewForm.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPixmap>

#include <cstdio>
#include <cstring>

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

} // namespace

int main(int argc, char** argv) {
    TQuiravelApplication app(argc, argv);
    QApplication::setApplicationName("Quiravel");
    const bool preview = argc == 3 && std::strcmp(argv[1], "--screenshot-preview") == 0;
    const char* screenshot =
        argc == 3 && (preview || std::strcmp(argv[1], "--screenshot") == 0) ? argv[2] : nullptr;
    bool previewSaved = false;
    // The window is destroyed, and the settings written, before the application object goes.
    TMainForm::THooks hooks;
    if (screenshot)
        // Nobody is there to answer a window.
        hooks.RunModal = [screenshot, &previewSaved](QDialog& dialog) {
            if (auto* window = qobject_cast<TPreviewForm*>(&dialog)) {
                window->show();
                for (int i = 0; i < 1000 && !window->Rendered(); ++i)
                    QCoreApplication::processEvents();
                // Readable text rather than the whole page.
                if (auto* width = window->findChild<QAction*>("PageWidthButton"))
                    width->trigger();
                previewSaved = window->grab().save(QString::fromLocal8Bit(screenshot), "PNG");
                window->done(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        };
    TMainForm form(SettingsFiles::Standard(), hooks);
    form.show();
    if (screenshot)
        return Screenshot(form, screenshot, preview, previewSaved);
    return QApplication::exec();
}
