#include "app/InterfaceLanguage.h"

#include "base/Translate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// Keeps the application object from hearing of a new translator: it would post a language change
// to every window, which then translates itself once more after the caller has done it.
class TQuietSwap : public QObject {
public:
    TQuietSwap() { QCoreApplication::instance()->installEventFilter(this); }
    ~TQuietSwap() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange;
    }
};

std::unique_ptr<QTranslator>& ToolkitTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator> LoadToolkitTranslation(const std::string& code) {
    if (code.substr(0, 2) == "en")
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    // "de_AT" takes qtbase_de_AT, else qtbase_de.
    if (!translator->load(QLocale(QString::fromStdString(code)), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace

void UseInterfaceLanguage(const std::string& code) {
    UseLanguage(code);
    if (!QCoreApplication::instance())
        return;
    std::unique_ptr<QTranslator> next = LoadToolkitTranslation(CurrentLanguage());
    const TQuietSwap quiet;
    std::unique_ptr<QTranslator>& current = ToolkitTranslator();
    if (current)
        QCoreApplication::removeTranslator(current.get());
    current = std::move(next);
    if (current)
        QCoreApplication::installTranslator(current.get());
}

bool HasToolkitTranslation() {
    return ToolkitTranslator() != nullptr;
}
