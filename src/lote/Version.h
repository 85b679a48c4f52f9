#pragma once
// `trvx --version`: the version text with the scan kernels of this processor.
#include <string>

namespace trvx {

std::string TextoVersionPrograma();

}  // namespace trvx
