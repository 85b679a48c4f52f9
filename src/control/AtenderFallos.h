#pragma once
// The one top-level handler of the program: runs the command and turns every
// failure that reaches it into its report and exit status.
//
// - ErrorUso: its text and the command's usage on standard error, status 2;
// - ErrorFatal: the fixed message on standard output, the detail on standard
//   error, status 1;
// - an allocation failure that no site reported: "not enough memory" on
//   standard error, status 1 (never the library's bare exception text);
// - any other exception: its text on standard error, status 1.
// When the command returns, standard output is flushed; a write error on it
// makes the status 1.
#include <functional>

namespace trvx {

int AtenderFallos(const std::function<int()>& orden);

}  // namespace trvx
