// The command line around the batch: help, version, usage errors with
// status 2 and the usage on standard error, exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apoyo.h"

namespace {

namespace ap = trvx::apoyo;

// Starts the trvx program in empty temporary directories with options that need no study data,
// then checks the exit status and both output streams. The first test walks a table of argument
// lists, giving each row a new directory so that nothing carries over from the row before. The
// second looks for fixed phrases in the help text and the version text.
struct CasoOrden {
    std::vector<std::string> args;
    int estado;
    const char* salida;  // expected at the start of standard output ("" for none)
    const char* error;   // expected within standard error ("" for none)
};

TEST(OrdenPrincipal, HelpVersionAndUsageErrors) {
    const CasoOrden casos[] = {
        {{"--help"}, 0, "usage: trvx ", ""},
        {{"-h"}, 0, "usage: trvx ", ""},
        {{"--version"}, 0, "trvx ", ""},
        {{"--bogus"}, 2, "", "unknown option \"--bogus\""},
        {{"report", "--bogus"}, 2, "", "usage: trvx report"},
        {{"report", "--top"}, 2, "", "--top needs a value"},
        {{"report", "--help", "--help"}, 2, "", "given twice"},
    };
    for (const CasoOrden& c : casos) {
        // args[0] is read without a check, so a row needs at least one argument. The trace shows
        // two at most: the last row appears as "report --help".
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        ap::DirectorioTemporal dir;
        const auto e = ap::EjecutarTrvxCon(dir.Ruta(), c.args);
        EXPECT_EQ(e.estado, c.estado) << e.errorEstandar;
        // An empty expected text demands an empty stream; it does not skip the check.
        if (*c.salida)
            EXPECT_EQ(e.salidaEstandar.rfind(c.salida, 0), 0u) << e.salidaEstandar;
        else
            EXPECT_EQ(e.salidaEstandar, "");
        if (*c.error)
            EXPECT_NE(e.errorEstandar.find(c.error), std::string::npos) << e.errorEstandar;
        else
            EXPECT_EQ(e.errorEstandar, "");
    }
}

TEST(OrdenPrincipal, UsageNamesTheExitStatusesAndVersionTheKernels) {
    ap::DirectorioTemporal dir;
    EXPECT_NE(ap::EjecutarTrvxCon(dir.Ruta(), {"--help"}).salidaEstandar.find("exit status: 0 done; 1 failed"),
              std::string::npos);
    const std::string v = ap::EjecutarTrvxCon(dir.Ruta(), {"--version"}).salidaEstandar;
    for (const char* parte : {"compiler: ", "build: ", "scan kernels: scalar"})
        EXPECT_NE(v.find(parte), std::string::npos) << v;
}

}  // namespace
