#pragma once
#include <string>
#include <vector>

namespace trvx {

// `trvx import ...`: `args` are the words after "import". Returns the exit status;
// throws ErrorUso on misuse and ErrorFatal on failure.
int OrdenImportar(const std::vector<std::string>& args);

}  // namespace trvx
