#pragma once

#include <stdexcept>

// Base of every failure the program raises on purpose; handlers for it also catch the readers'
// and the catalogue's own kinds.
class EQuiravelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
