#include "app/QuiravelApplication.h"

#include "app/ExceptionDlg.h"
#include "base/TypeName.h"

#include <exception>

namespace {

std::string ClassOf(const QObject* receiver) {
    return receiver ? receiver->metaObject()->className() : "";
}

} // namespace

TQuiravelApplication::TQuiravelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQuiravelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ApplicationEventsException(ClassOf(receiver), TypeName(e), e.what());
    } catch (...) {
        ApplicationEventsException(ClassOf(receiver), CurrentExceptionTypeName(), "");
    }
    return false;
}
