// `trvx run DIR [options]` against `cd DIR && trvx [options]` on the shipped
// example, imported: the same files, the same output, the same status; and
// a directory that cannot be entered.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace ap = trvx::apoyo;
namespace fs = std::filesystem;

namespace {

// Standard output with its time stamps (the standard 24-character local
// date text) masked: two runs differ in nothing else.
std::string SinFechas(const std::string& s) {
    static const std::regex kFecha("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    return std::regex_replace(s, kFecha, "<time>");
}

struct CasoEjecutar {
    const char* nombre;
    std::vector<std::string> opciones;
    int estado;
    void (*preparar)(const std::string& dir);  // on each copy of the run directory before the run
};

const CasoEjecutar kCasos[] = {
    {"no options", {}, 0, nullptr},
    {"a checkpoint named relative to the run directory", {"--checkpoint", "hecho.txt", "--max-workers", "1"},
     0, nullptr},
    {"a part of two", {"--part", "2/2"}, 0, nullptr},
    {"a usage error", {"--part", "3/2"}, 2, nullptr},
    {"help", {"--help"}, 0, nullptr},
    {"parameters that name a missing input directory",
     {},
     1,
     [](const std::string& dir) {
         std::string t = ap::LeerFichero(dir + "/DatosEntrada.txt");
         t.replace(t.find("in/"), 3, "nada/");
         ap::EscribirFichero(dir + "/DatosEntrada.txt", t);
     }},
};

TEST(OrdenEjecutar, RunInADirectoryIsTheBatchRunThere) {
    ap::DirectorioTemporal base;
    const std::string ejemplo = std::string(TRVX_EJEMPLOS) + "/plink/";
    const auto i = ap::EjecutarTrvxCon(base.Ruta(), {"import", "--bfile", ejemplo + "ejemplo", "--within",
                                                     ejemplo + "estratos.txt", "--workers", "2", "--out", "run"});
    ASSERT_EQ(i.estado, 0) << i.errorEstandar;
    // The import points at the next step.
    EXPECT_NE(i.salidaEstandar.find("next: trvx run run, then trvx report run\n"), std::string::npos)
        << i.salidaEstandar;
    for (const CasoEjecutar& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        ap::DirectorioTemporal dir;
        fs::copy(base / "run", dir / "cd", fs::copy_options::recursive);
        fs::copy(base / "run", dir / "run", fs::copy_options::recursive);
        if (c.preparar) {
            c.preparar(dir / "cd");
            c.preparar(dir / "run");
        }
        // A checkpoint records the inputs' times: both copies get the same.
        for (const auto& e : fs::recursive_directory_iterator(dir / "cd"))
            fs::last_write_time(dir / ("run/" + fs::relative(e.path(), dir / "cd").string()), e.last_write_time());
        const auto porCd = ap::EjecutarTrvxCon(dir / "cd", c.opciones);
        std::vector<std::string> args = {"run", "run"};
        args.insert(args.end(), c.opciones.begin(), c.opciones.end());
        const auto porRun = ap::EjecutarTrvxCon(dir.Ruta(), args);
        EXPECT_EQ(porCd.estado, c.estado) << porCd.errorEstandar;
        EXPECT_EQ(porRun.estado, porCd.estado) << porRun.errorEstandar;
        EXPECT_EQ(SinFechas(porRun.salidaEstandar), SinFechas(porCd.salidaEstandar));
        EXPECT_EQ(porRun.errorEstandar, porCd.errorEstandar);
        EXPECT_EQ(ap::ArbolFicheros(dir / "run"), ap::ArbolFicheros(dir / "cd"));
    }
}

TEST(OrdenEjecutar, ADirectoryThatCannotBeEnteredIsAnError) {
    ap::DirectorioTemporal dir;
    ap::EscribirFichero(dir / "fichero", "");
    for (const char* destino : {"falta", "fichero"}) {
        SCOPED_TRACE(destino);
        const auto e = ap::EjecutarTrvxCon(dir.Ruta(), {"run", destino});
        EXPECT_EQ(e.estado, 1);
        EXPECT_NE(e.errorEstandar.find(std::string("cannot enter the run directory ") + destino),
                  std::string::npos)
            << e.errorEstandar;
        EXPECT_EQ(e.salidaEstandar, "");
    }
}

}  // namespace
