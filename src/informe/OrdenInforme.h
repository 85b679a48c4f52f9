#pragma once
#include <string>
#include <vector>

namespace trvx {

// `trvx report ...`: `args` are the words after "report". Returns the exit status;
// throws ErrorUso on misuse and ErrorFatal on failure.
int OrdenInforme(const std::vector<std::string>& args);

}  // namespace trvx
