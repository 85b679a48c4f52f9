/*
 * Builds the help and version texts as strings and leaves the printing to the caller. The version
 * number and build type are macros that the build may define, with fallbacks here; the compiler
 * line is fixed at compile time, while the kernel list arrives as an argument.
 */
#include "control/Ayuda.h"

namespace trvx {

#ifndef TRVX_VERSION
// Must expand to a string literal, because TextoVersion joins it to its neighbours by literal
// concatenation.
#define TRVX_VERSION "0.2.0"
#endif

#ifndef TRVX_TIPO_BUILD
#define TRVX_TIPO_BUILD "unknown"
#endif

std::string TextoUso() {
    // The rows are adjacent literals that form one string, so each needs its own line end. The
    // exit statuses in the last row agree with those AtenderFallos documents.
    return "usage: trvx [options]        run the analysis that DatosEntrada.txt in the working\n"
           "                             directory describes\n"
           "         --part K/N          only the workers dealt to part K of N (job arrays);\n"
           "                             part 1 also writes the run-wide files\n"
           "         --checkpoint FILE   record finished workers in FILE; run again with the\n"
           "                             same FILE to do only what is left\n"
           "         --max-workers N     at most N worker processes at once (default: the\n"
           "                             processors this process may use)\n"
           "         --permutations N    hard combination scan only: relabel cases and\n"
           "                             controls N times and write permutations.tsv, the\n"
           "                             largest weakest-study Z2 of each relabelling\n"
           "         --seed S            seed of the relabellings (default 1)\n"
           "       trvx import ...       turn PLINK or VCF/BCF data into a run directory\n"
           "                             (trvx import --help)\n"
           "       trvx run [DIR] ...    the same run in the run directory DIR (default .),\n"
           "                             as cd DIR && trvx [options]\n"
           "       trvx report [DIR] ... ranked, named results and a picture of a finished run\n"
           "                             (trvx report --help)\n"
           "       trvx --help           this text\n"
           "       trvx --version        version, compiler and vector kernels\n"
           "\n"
           "exit status: 0 done; 1 failed (bad input, I/O, a worker); 2 usage\n";
}

std::string VersionPrograma() { return TRVX_VERSION; }

std::string TextoVersion(const std::string& nucleos) {
    std::string t = "trvx " TRVX_VERSION "\n";
#if defined(__clang__)
    // clang defines __GNUC__ as well, so its test has to come first; otherwise a clang build would
    // be reported as g++. With neither macro the line is left out.
    t += "compiler: clang " __clang_version__ "\n";
#elif defined(__GNUC__)
    t += "compiler: g++ " __VERSION__ "\n";
#endif
    t += "build: " TRVX_TIPO_BUILD "\n";
    t += "scan kernels: " + nucleos + "\n";
    return t;
}

}  // namespace trvx
