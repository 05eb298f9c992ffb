/*
 * Loads the application icon from resources at eight sizes. Every event delivery is wrapped so
 * that a thrown exception goes to ApplicationEventsException, with the receiver's class and the
 * exception's type name.
 */
#include "app/QuiravelApplication.h"

#include "app/ExceptionDlg.h"
#include "base/TypeName.h"

#include <QIcon>

#include <exception>

namespace {

std::string ClassOf(const QObject* receiver) {
    // An event without a receiver reports an empty class name.
    return receiver ? receiver->metaObject()->className() : "";
}

} // namespace

TQuiravelApplication::TQuiravelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Q_INIT_RESOURCE(quiravel);
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/appicon/%1/quiravel.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    // Ties the windows to the menu entry "quiravel.desktop".
    setDesktopFileName("quiravel");
}

bool TQuiravelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ApplicationEventsException(ClassOf(receiver), TypeName(e), e.what());
    } catch (...) {
        ApplicationEventsException(ClassOf(receiver), CurrentExceptionTypeName(), "");
    }
    // An event whose handler threw is reported as not handled.
    return false;
}
