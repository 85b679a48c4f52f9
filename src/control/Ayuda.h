#pragma once
// Texts of `trvx --help` and `trvx --version`.
#include <string>

namespace trvx {

// Usage of the whole program: the batch, its options and the subcommands.
std::string TextoUso();

// Version, compiler and the vector kernels this processor can run.
std::string TextoVersion();

}  // namespace trvx
