/*
 * Substitutes values in one left-to-right scan, copying all other characters unchanged.
 */
#include "base/FillText.h"

std::string FillText(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(format.size());
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A "%" at the very end has no conversion character and is copied as it is.
        const char conversion = format[i] == '%' && i + 1 < format.size() ? format[i + 1] : '\0';
        if (conversion == '%') {
            out += '%';
        } else if ((conversion == 's' || conversion == 'd' || conversion == 'f') && next != values.end()) {
            out += *next++;
        } else {
            out += format[i];
            continue;
        }
        // Skips the conversion character just handled.
        ++i;
    }
    return out;
}
