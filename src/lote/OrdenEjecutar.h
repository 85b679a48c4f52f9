#pragma once
// The batch run from the command line: `trvx [options]` in the working
// directory, and `trvx run [DIR] [options]`, the same run in DIR, with the
// same files and the same exit status as `cd DIR && trvx [options]`.
#include <string>
#include <vector>

namespace trvx {

// `trvx [options]`: the batch in the working directory.
// `orden` is the command line as typed, for the run record.
int EjecutarLoteLocal(const std::vector<std::string>& args, const std::string& orden);

// `trvx run [DIR] [options]`: enters DIR (default: the working directory;
// the first word is DIR unless it is an option) and runs the batch there.
// A DIR that cannot be entered is an ErrorFatal naming it.
int OrdenEjecutar(const std::vector<std::string>& args, const std::string& orden);

}  // namespace trvx
