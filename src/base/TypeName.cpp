/*
 * Turns mangled type names into readable ones with the C++ ABI demangler, falling back to the
 * mangled text.
 */
#include "base/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string DemangledName(const char* mangled) {
    int status = 0;
    // The demangler's buffer comes from malloc and is freed here; a failure keeps the mangled
    // name.
    const std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? plain.get() : mangled;
}

std::string TypeName(const std::exception& e) {
    return DemangledName(typeid(e).name());
}

std::string CurrentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? DemangledName(type->name()) : std::string();
}
