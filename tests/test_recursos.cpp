// Inputs that would exhaust memory, paths that are not regular files, and
// failures reported as what they are.
//
// The runs that could grab memory get a limit on their address space in the
// child, so that the old behaviour fails the test instead of taking the
// machine down, and an alarm so that a run that would wait forever ends.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "Apoyo.h"
#include "Limitado.h"
#include "control/AtenderFallos.h"
#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/LineaOrdenes.h"
#include "control/Memoria.h"
#include "control/Trabajadores.h"
#include "datos/TablaGenotipos.h"

namespace {

namespace ap = trvx::apoyo;

using ap::kConAsan;
using ap::kMiB;

// Runs trvx in `dir` without arguments; `limite` bytes of address space
// (0: no limit), at most 30 seconds.
ap::Ejecucion EjecutarLimitado(const std::string& dir, std::uint64_t limite) {
    ap::Limites l;
    l.memoria = limite;
    return ap::EjecutarTrvxLimitado(dir, {}, l);
}

bool TerminaCon(const std::string& s, const std::string& fin) {
    return s.size() >= fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

// A run directory of two studies of two variables and two individuals each,
// filter controls included, a post-hoc list and a model file; the settings
// are written by Ejecutar.
struct Corrida {
    ap::DirectorioTemporal dir;
    ap::Parametros p;
    Corrida() {
        p.rutaEntrada = dir / "entrada";
        p.rutaSalida = dir / "salida";
        p.rutaPostHoc = dir / "lista.txt";
        p.numVariables = 2;
        p.numEstudios = 2;
        p.nF = p.nC = p.nCF = 2;
        ap::CrearDirectorio(p.rutaEntrada);
        ap::CrearSubdirectoriosSalida(p.rutaSalida);
        ap::EscribirEstudios(p.rutaEntrada, {{"12", "21"}, {"11", "22"}}, {{"21", "12"}, {"22", "11"}},
                             {{"13", "31"}, {"33", "11"}});
        ap::EscribirFichero(dir / "lista.txt", "1 1 2 1\n");
        ap::EscribirFichero(dir / "ModelosEpistatico.ini", "000010011\n");
    }
    ap::Ejecucion Ejecutar(std::uint64_t limite) {
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
        return EjecutarLimitado(dir.Ruta(), limite);
    }
    // A run that failed before its analysis started: status 1, standard
    // output ending with `fin`, `detalle` on standard error (never the
    // library's bare text of an allocation failure), nothing written below
    // the output directory.
    void ComprobarFallo(const ap::Ejecucion& e, const std::string& fin, const std::string& detalle) const {
        EXPECT_EQ(e.estado, 1) << e.errorEstandar;
        EXPECT_TRUE(TerminaCon(e.salidaEstandar, fin)) << e.salidaEstandar;
        EXPECT_NE(e.errorEstandar.find(detalle), std::string::npos) << e.errorEstandar;
        EXPECT_EQ(e.errorEstandar.find("bad_alloc"), std::string::npos) << e.errorEstandar;
        EXPECT_TRUE(ap::ArbolFicheros(p.rutaSalida).empty());
    }
};

TEST(Recursos, AbsurdStudyCountReportsTheFirstMissingFileBeforeSizingAnything) {
    SALTAR_CON_ASAN();
    Corrida r;
    auto& p = r.p;
    p.numEstudios = 2000000000;
    const ap::Ejecucion e = r.Ejecutar(256 * kMiB);
    r.ComprobarFallo(e, "Almacenando F\nAlmacenando F1\nAlmacenando F2\nAlmacenando F3\n", "F3.txt: No such file");
}

// The study files are read at once, yet a short one stops the run as a
// reading in loading order would (cases of every study, then controls, then
// filter controls): the messages up to the first short file, then its error.
TEST(Recursos, AShortStudyFileStopsTheRunAtTheFirstInLoadingOrder) {
    struct Caso {
        std::vector<const char*> cortos;  // below entrada/, one line only
        int filtro;
        const char* mensaje;  // what standard output ends with
        const char* detalle;
    };
    const Caso casos[] = {
        {{"C1.txt"}, 0, "Almacenando F2\nAlmacenando C\nAlmacenando C1\n", "C1.txt holds 1 lines; 2 variables"},
        {{"C2.txt", "F2.txt"}, 0, "Almacenando F\nAlmacenando F1\nAlmacenando F2\n", "F2.txt holds 1 lines"},
        {{"CF2.txt", "C2.txt"}, 1, "Almacenando C1\nAlmacenando C2\n", "C2.txt holds 1 lines"},
        {{"CF2.txt", "CF1.txt"}, 1, "Almacenando C2\nAlmacenando CF1\n", "CF1.txt holds 1 lines"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.detalle);
        Corrida r;
        r.p.filtro = c.filtro;
        for (const char* f : c.cortos) ap::EscribirFichero(r.p.rutaEntrada + "/" + f, "12\n");
        const ap::Ejecucion e = r.Ejecutar(0);
        r.ComprobarFallo(e, c.mensaje, c.detalle);
        EXPECT_EQ(e.errorEstandar.find(c.cortos.size() > 1 ? c.cortos[0] : "none"), std::string::npos)
            << "only the first short file is named";
    }
}

// Every driver refuses tables larger than the machine's memory before
// allocating, with its own fixed message and a detail naming the lines, the
// counts and the bytes. The study files exist: the counts alone are wrong.
TEST(Recursos, TablesBeyondTheMemoryAreRefusedBeforeAllocating) {
    struct Caso {
        const char* que;
        int origen, tipo, orden, filtro;
        int numVariables, individuos;
        const char* mensaje;  // the driver's fixed message: what standard output ends with
        const char* detalle;  // part of standard error
    };
    const Caso casos[] = {
        {"hard scan", 0, 0, 1, 0, 1000000, 1000000, "\nError al redimensionar los arrays",
         "2 studies (line 6) of 1000000 variables (line 1) for 1000000 cases (line 7), 1000000 controls (line 8)"},
        {"chi-square ratio scan", 0, 3, 1, 0, 1000000, 1000000, "\nError al redimensionar los arrays", "line 7"},
        {"epistatic-model scan", 0, 4, 1, 0, 1000000, 1000000, "\nError al redimensionar los arrays", "line 8"},
        {"conditional analysis", 1, 0, 1, 0, 1000000, 1000000, "TRVX Error de Resize Array", "line 1"},
        {"post-hoc evaluation", 2, 0, 1, 1, 1000000, 1000000, "TRVX Error Resize Array",
         "and 1000000 filter controls (line 9)"},
        // Each table fits in 64 bits, the nine of three studies do not.
        {"sizes past 64 bits", 0, 0, 1, 1, 2147483647, 2147483647, "\nError al redimensionar los arrays",
         "need more than 2^64 - 1 bytes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Corrida r;
        auto& p = r.p;
        p.origen = c.origen;
        p.tipoProceso = c.tipo;
        p.orden = c.orden;
        p.filtro = c.filtro;
        p.numVariables = c.numVariables;
        p.nF = p.nC = p.nCF = c.individuos;
        p.numEstudios = c.numVariables == 2147483647 ? 3 : 2;
        if (p.numEstudios == 3) ap::EscribirEstudios(p.rutaEntrada, {{}, {}, {}}, {{}, {}, {}}, {{}, {}, {}});
        // Far above the physical memory of any machine: no limit is needed
        // to show the check, the limit only keeps the old behaviour harmless.
        const ap::Ejecucion e = r.Ejecutar(kConAsan ? 0 : 256 * kMiB);
        r.ComprobarFallo(e, c.mensaje, c.detalle);
        EXPECT_NE(e.errorEstandar.find("DatosEntrada.txt lines 1 and 6 to"), std::string::npos) << e.errorEstandar;
        EXPECT_NE(e.errorEstandar.find("bytes this process may use"), std::string::npos) << e.errorEstandar;
        EXPECT_EQ(e.salidaEstandar.find("Almacenando"), std::string::npos) << "loading started";
    }
}

// Against a limit on the address space: tables above it are refused naming
// the limit; tables that fit it, but not beside what the program already
// holds, make the allocation fail, which is then told as such.
TEST(Recursos, TablesAgainstTheAddressSpaceLimit) {
    SALTAR_CON_ASAN();
    struct Caso {
        const char* que;
        int numEstudios, individuos, numVariables;
        std::uint64_t limite;
        const char* detalle;
    };
    const Caso casos[] = {
        // Two tables of 100000 x 4 x 157 words: about 1 GiB.
        {"above the limit", 2, 10000, 100000, 256 * kMiB,
         "more than the 268435456 bytes this process may use (limit on address space)"},
        // 32 bytes a variable in each of two tables: 64 KiB less than the limit.
        {"not beside the program", 1, 64, static_cast<int>((128 * kMiB - 64 * 1024) / 64), 128 * kMiB,
         "not enough memory for the genotype tables (the table of study 1, "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Corrida r;
        r.p.numEstudios = c.numEstudios;
        r.p.nF = r.p.nC = c.individuos;
        r.p.numVariables = c.numVariables;
        const ap::Ejecucion e = r.Ejecutar(c.limite);
        r.ComprobarFallo(e, "\nError al redimensionar los arrays", c.detalle);
    }
}

TEST(Recursos, WorkRangesBeyondTheMemoryAreRefusedBeforeAnyWorkerStarts) {
    // Without the limit the table would fit in this machine's memory and
    // the run would go on to start its workers.
    SALTAR_CON_ASAN();
    for (int origen : {0, 1}) {  // the scans partition first, the conditional analysis after its selection
        SCOPED_TRACE(origen);
        Corrida r;
        r.p.origen = origen;
        r.p.numProcesos = 2000000000;
        const ap::Ejecucion e = r.Ejecutar(256 * kMiB);
        r.ComprobarFallo(e, "", "the work ranges of 2000000000 worker processes (line 14 of DatosEntrada.txt)");
        EXPECT_EQ(e.salidaEstandar.find("Almacenando"), std::string::npos);
    }
}

// A directory, a pipe, or a file whose reading fails where an input file
// should be: refused by name, with the fixed message of that file, before
// anything is written.
TEST(Recursos, InputPathsThatAreNoReadableFiles) {
    enum Tipo { kDirectorio, kTuberia, kIlegible };
    struct Caso {
        const char* ruta;  // below the run directory
        Tipo tipo;
        int origen, tipoProceso, filtro;
        const char* mensaje;  // what standard output ends with
        const char* detalle;
    };
    const Caso casos[] = {
        {"entrada/F1.txt", kDirectorio, 0, 0, 0, "Almacenando F\nAlmacenando F1\n", "F1.txt: is a directory"},
        {"entrada/C2.txt", kDirectorio, 0, 0, 0, "Almacenando C\nAlmacenando C1\nAlmacenando C2\n",
         "C2.txt: is a directory"},
        {"entrada/CF1.txt", kDirectorio, 0, 0, 1, "Almacenando C2\nAlmacenando CF1\n", "CF1.txt: is a directory"},
        {"entrada/F2.txt", kTuberia, 0, 0, 0, "Almacenando F1\nAlmacenando F2\n", "F2.txt: is not a regular file"},
        {"entrada/F1.txt", kIlegible, 0, 0, 0, "Almacenando F\nAlmacenando F1\n", "cannot read "},
        {"lista.txt", kDirectorio, 2, 0, 0, "Almacenando C2\nTRVX Error CargarVariablesPostHoc",
         "lista.txt: is a directory"},
        {"lista.txt", kIlegible, 2, 0, 0, "Almacenando C2\n", "cannot read "},
        {"lista.txt", kTuberia, 2, 0, 0, "Almacenando C2\nTRVX Error CargarVariablesPostHoc",
         "lista.txt: is not a regular file"},
        {"ModelosEpistatico.ini", kDirectorio, 0, 4, 0, "Almacenando C2\nError al cargar los modelos epistaticos",
         "ModelosEpistatico.ini: is a directory"},
        {"ModelosEpistatico.ini", kTuberia, 0, 4, 0, "Error al cargar los modelos epistaticos",
         "ModelosEpistatico.ini: is not a regular file"},
        {"DatosEntrada.txt", kDirectorio, 0, 0, 0,
         "Cargando datos entrada\nError al abrir el fichero de datos de entrada", "DatosEntrada.txt: is a directory"},
        {"DatosEntrada.txt", kTuberia, 0, 0, 0,
         "Cargando datos entrada\nError al abrir el fichero de datos de entrada",
         "DatosEntrada.txt: is not a regular file"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ruta) + " kind " + std::to_string(c.tipo));
        Corrida r;
        r.p.origen = c.origen;
        r.p.tipoProceso = c.tipoProceso;
        r.p.filtro = c.filtro;
        r.p.numModelos = 1;
        if (std::string(c.ruta) != "DatosEntrada.txt")
            ap::EscribirFichero(r.dir / "DatosEntrada.txt", ap::TextoDatosEntrada(r.p));
        const std::string ruta = r.dir / c.ruta;
        ::unlink(ruta.c_str());
        switch (c.tipo) {
            case kDirectorio: ap::CrearDirectorio(ruta); break;
            case kTuberia: ASSERT_EQ(::mkfifo(ruta.c_str(), 0644), 0); break;
            // A regular file whose first read fails: the reading process's
            // own memory at address 0.
            case kIlegible: ASSERT_EQ(::symlink("/proc/self/mem", ruta.c_str()), 0); break;
        }
        const ap::Ejecucion e = EjecutarLimitado(r.dir.Ruta(), 0);
        r.ComprobarFallo(e, c.mensaje, c.detalle);
    }
}

// Input files whose entries do not fit in memory: the run says for what the
// memory ran out, never the library's bare exception.
TEST(Recursos, ListsLongerThanTheMemoryCanHoldSayWhatRanOut) {
    SALTAR_CON_ASAN();
    struct Caso {
        const char* fichero;
        const char* linea;
        int lineas;
        int origen, tipo;
        std::uint64_t limite;
        const char* detalle;
    };
    const Caso casos[] = {
        {"lista.txt", "1 1 2 1\n", 300000, 2, 0, 16 * kMiB, "not enough memory for the post-hoc list "},
        {"ModelosEpistatico.ini", "000010011\n", 600000, 0, 4, 12 * kMiB, "not enough memory for the models of "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fichero);
        Corrida r;
        auto& p = r.p;
        std::string texto;
        texto.reserve(static_cast<std::size_t>(c.lineas) * std::string(c.linea).size());
        for (int i = 0; i < c.lineas; ++i) texto += c.linea;
        ap::EscribirFichero(r.dir / c.fichero, texto);
        p.origen = c.origen;
        p.tipoProceso = c.tipo;
        p.numModelos = 1;
        const ap::Ejecucion e = r.Ejecutar(c.limite);
        r.ComprobarFallo(e, "", c.detalle);
        EXPECT_NE(e.errorEstandar.find(" bytes\n"), std::string::npos) << e.errorEstandar;
    }
}

TEST(AtenderFallos, EveryFailureBecomesItsReportAndStatus) {
    struct Caso {
        const char* que;
        std::function<int()> orden;
        int estado;
        const char* detalle;
    };
    const Caso casos[] = {
        {"memory", []() -> int { throw std::bad_alloc(); }, 1, "trvx: not enough memory: an allocation failed"},
        {"usage", []() -> int { throw trvx::ErrorUso("bad option", "usage text\n"); }, 2,
         "trvx: bad option\nusage text\n"},
        {"fatal", []() -> int { throw trvx::ErrorFatal("", "a file and its line"); }, 1,
         "trvx: a file and its line\n"},
        {"other", []() -> int { throw std::runtime_error("something else"); }, 1, "trvx: something else\n"},
        {"none", [] { return 0; }, 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        testing::internal::CaptureStderr();
        const int estado = trvx::AtenderFallos(c.orden);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(estado, c.estado);
        EXPECT_NE(err.find(c.detalle), std::string::npos) << err;
        EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << err;
        if (c.detalle[0] == '\0') {
            EXPECT_EQ(err, "");
        }
    }
}

TEST(TrabajadoresMemoria, AWorkerOutOfMemorySaysSo) {
    testing::internal::CaptureStderr();
    const bool ok = trvx::EjecutarTrabajadores({2, 0}, [](int k, trvx::ContadorProgreso&) {
        if (k == 2) throw std::bad_alloc();
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("trvx: worker 2: not enough memory: an allocation failed"), std::string::npos) << err;
    EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << err;
}

TEST(Memoria, SaturatingArithmetic) {
    struct Caso {
        std::uint64_t a, b, producto, suma;
    };
    const Caso casos[] = {
        {0, UINT64_MAX, 0, UINT64_MAX},
        {3, 5, 15, 8},
        {std::uint64_t{1} << 32, std::uint64_t{1} << 32, trvx::kSinLimite, (std::uint64_t{1} << 33)},
        {UINT64_MAX - 1, 1, UINT64_MAX - 1, UINT64_MAX},
        {UINT64_MAX, 2, trvx::kSinLimite, trvx::kSinLimite},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(trvx::MultiplicarSaturado(c.a, c.b), c.producto) << c.a << " * " << c.b;
        EXPECT_EQ(trvx::SumarSaturado(c.a, c.b), c.suma) << c.a << " + " << c.b;
    }
}

TEST(Memoria, ControlGroupLimitFiles) {
    struct Caso {
        const char* texto;
        std::uint64_t bytes;
    };
    const Caso casos[] = {
        {"max\n", trvx::kSinLimite},
        {"536870912\n", 536870912},
        {"9223372036854771712\n", trvx::kSinLimite},  // no limit, as the first hierarchy writes it
        {"99999999999999999999999\n", trvx::kSinLimite},
        {"", trvx::kSinLimite},
        {"12x\n", trvx::kSinLimite},
    };
    for (const Caso& c : casos) EXPECT_EQ(trvx::LeerLimiteGrupoControl(c.texto), c.bytes) << c.texto;
}

// The need the checks compare is what the table then allocates.
TEST(Memoria, TableNeedIsWhatTheTableHolds) {
    for (int v : {0, 1, 3, 1000})
        for (std::int64_t n : {0, 1, 63, 64, 65, 300, 5000}) {
            const trvx::TablaGenotipos t(v, n);
            EXPECT_EQ(trvx::TablaGenotipos::BytesNecesarios(v, n), (t.Bytes() + 63) / 64 * 64) << v << " x " << n;
        }
}

// Lines longer than what is kept are cut, and the next line starts where it
// should, whether the long line lies in one read or spans several.
TEST(LectorLineas, KeptPartOfLongLines) {
    ap::DirectorioTemporal dir;
    const std::string larga(200000, '7');
    ap::EscribirFichero(dir / "f.txt", "12345\nab\n" + larga + "\n\nxyz");
    struct Caso {
        std::size_t max;
        std::vector<std::string> lineas;
    };
    const Caso casos[] = {
        {3, {"123", "ab", "777", "", "xyz"}},
        {0, {"", "", "", "", ""}},
        {SIZE_MAX, {"12345", "ab", larga, "", "xyz"}},
    };
    for (const Caso& c : casos) {
        trvx::OpcionesLectura o;
        o.maxRetenido = c.max;
        trvx::LectorLineas lector(dir / "f.txt", o);
        ASSERT_TRUE(lector.Abierto());
        std::vector<std::string> leidas;
        std::string_view l;
        while (lector.Siguiente(l)) leidas.emplace_back(l);
        EXPECT_EQ(leidas, c.lineas) << "kept " << c.max;
    }
}

}  // namespace
