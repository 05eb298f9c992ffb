/*
 * Gives the system's text for an errno value, copied from what the GNU strerror_r returns.
 */
#include "base/SystemError.h"

#include <cstring>

std::string SystemErrorText(int err) {
    char buffer[256];
    return ::strerror_r(err, buffer, sizeof buffer);
}
