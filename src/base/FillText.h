#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Fills a (translated) format: each "%s", "%d" or "%f" takes the next value, in order, and "%%" is
// one percent sign. A conversion left without a value stays as it is written, so that a
// translation with a conversion too many shows it instead of dropping a piece of the text; values
// beyond the conversions are not used. Values are inserted as they are, never read as formats.
std::string FillText(std::string_view format, std::initializer_list<std::string_view> values);
