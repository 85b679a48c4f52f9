#pragma once
// Texts of `trvx --help` and `trvx --version`.
#include <string>

namespace trvx {

// Usage of the whole program: the batch, its options and the subcommands.
std::string TextoUso();

// Version, compiler and the scan kernels this processor can run, listed by
// the caller (run control knows no kernel).
std::string TextoVersion(const std::string& nucleos);
// The version number alone, "0.2.0".
std::string VersionPrograma();

}  // namespace trvx
