#pragma once

#include <string>

// The system's text for errno value err.
std::string SystemErrorText(int err);
