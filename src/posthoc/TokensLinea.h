#pragma once
// Splitting of list and report lines into tokens, and their numbers.
//
// Tokens are separated by the blank character only: a run of blanks is one
// separator, a tab or a carriage return is part of a token.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trvx {

// Stores the first `max` tokens of `linea` in `tokens` and returns how many
// were stored.
std::size_t TokensEnBlancos(std::string_view linea, std::string_view* tokens, std::size_t max);

// Standard decimal conversion of a token: leading white space skipped, an
// optional sign, then digits up to the first other character (so a trailing
// "\r" does no harm). A token without digits reads as 0; a value beyond the
// 32-bit range is clamped to it.
std::int32_t ConvertirDecimal(std::string_view token);

// True when the line holds nothing but white space (blanks, tabs, "\r").
bool LineaEnBlanco(std::string_view linea);

}  // namespace trvx
