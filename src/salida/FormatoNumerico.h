#pragma once
// Number texts of the output files. Each function appends to a character
// buffer exactly the text that the C library's printf gives for the format it
// is named after ("%d", "%g", "%.3f"), including "nan", "-nan", "inf" and
// "-inf"; the tests compare them with snprintf over many values.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace trvx {

// Room that any of the texts below may need.
inline constexpr std::size_t kMaxTextoNumero = 32;

// "%d" of a 64-bit integer. Returns the end of the text written at `p`.
char* EscribirEntero(char* p, std::int64_t v);
// "%g": six significant digits, trailing zeros dropped.
char* EscribirG(char* p, double v);
// "%.3f". A large value needs up to kMaxTextoF3 characters.
inline constexpr std::size_t kMaxTextoF3 = 400;
char* EscribirF3(char* p, double v);

// The way back, for the files the program reads again: a whole text of
// decimal digits that fits 64 bits, and a figure as EscribirG prints it (a
// number, inf or nan with their signs). nullopt for any other text.
std::optional<std::uint64_t> LeerNatural(std::string_view t);
std::optional<double> LeerFigura(std::string_view t);

}  // namespace trvx
