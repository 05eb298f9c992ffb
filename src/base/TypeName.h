#pragma once

#include <exception>
#include <string>

// The readable name of a type from its mangled name (as std::type_info::name gives it); the
// mangled name itself when it cannot be demangled.
std::string DemangledName(const char* mangled);
// The dynamic type of e, readable ("EDatabaseError").
std::string TypeName(const std::exception& e);
// The type of the exception being handled, readable; "" outside a handler.
std::string CurrentExceptionTypeName();
