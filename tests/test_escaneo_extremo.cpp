// End-to-end runs of the combination scan (run mode 0, kinds 0 and 1 and a
// kind that repeats the fuzzy evaluation): the whole output tree of trvx is
// compared with what the plain per-individual model of the scan writes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Apoyo.h"
#include "control/LimitesProcesos.h"
#include "escaneo_referencia.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

// One row of kCasos. `orden` is one less than the number of variables in a combination.
// `correccion` and `umbral` stay as text so that the same spelling reaches the parameters file and
// the model.
struct Caso {
    const char* nombre;
    int orden, tipo, intermedios, filtro, estudios, procesos;
    const char* correccion;
    const char* umbral;
    int n, nF, nC, nCF;
    unsigned semilla;
};

// GoogleTest picks this up by argument-dependent lookup, so a failing case is shown by its name
// instead of a dump of its bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

struct Fixture {
    ref::Estudios estudios;
    ref::Ajustes ajustes;
};

// Writes the program's input under `dir` and returns the same tables and settings for the model.
// Each setting is therefore stored twice, in `p` and in `f.ajustes`: change one without the other
// and the comparison no longer means anything.
Fixture Preparar(const Caso& c, const std::string& dir) {
    // One seeded generator feeds every table in turn, so the order of the draws is part of the
    // fixture. Dig_fuzzy_nan and Dig_fuzzy_sin_inter share seed, sizes and filter, hence the same
    // tables, and differ only in `intermedios`.
    std::mt19937_64 azar(c.semilla);
    Fixture f;
    for (int s = 0; s < c.estudios; ++s) {
        f.estudios.F.push_back(MatrizAleatoria(azar, c.n, c.nF, 0.08, 0.04));
        f.estudios.C.push_back(MatrizAleatoria(azar, c.n, c.nC, 0.08, 0.04));
        // Without the filter CF stays empty and no numbers are drawn for it, which also changes
        // the tables of the later studies.
        if (c.filtro) f.estudios.CF.push_back(MatrizAleatoria(azar, c.n, c.nCF, 0.08, 0.04));
    }
    EscribirEstudios(dir + "/entrada", f.estudios.F, f.estudios.C, f.estudios.CF);
    CrearSubdirectoriosSalida(dir + "/salida");
    Parametros p;
    p.numVariables = c.n;
    p.orden = c.orden;
    p.tipoProceso = c.tipo;
    p.numEstudios = c.estudios;
    p.nF = c.nF;
    p.nC = c.nC;
    p.nCF = c.nCF;
    p.correccion = c.correccion;
    p.umbralZ2 = c.umbral;
    p.intermedios = c.intermedios;
    p.filtro = c.filtro;
    p.numProcesos = c.procesos;
    p.rutaEntrada = dir + "/entrada";
    p.rutaSalida = dir + "/salida";
    EscribirFichero(dir + "/DatosEntrada.txt", TextoDatosEntrada(p));
    f.ajustes.tipo = c.tipo;
    f.ajustes.umbral = std::stod(c.umbral);
    f.ajustes.correccion = std::stod(c.correccion);
    f.ajustes.nF = c.nF;
    f.ajustes.nC = c.nC;
    f.ajustes.nCF = c.nCF;
    f.ajustes.intermedios = c.intermedios == 1;
    f.ajustes.filtro = c.filtro == 1;
    f.ajustes.numEstudios = c.estudios;
    return f;
}

// Runs the model once per worker, over that worker's range, and joins the results into one map
// from path to text.
std::map<std::string, std::string> Esperado(const Caso& c, const Fixture& f) {
    const int K = c.orden + 1;
    // Single variables are expected from one worker whatever `procesos` says: Mon_hard asks for 4,
    // yet only worker 1 is modelled.
    const int trabajadores = c.orden == 0 ? 1 : c.procesos;
    // The split comes from the library function, so the model takes the ranges as given and checks
    // what is written for them.
    const auto limites = EstablecerLimitesProcesos(c.procesos, c.n, c.orden, 0, 0);
    std::map<std::string, std::string> arbol;
    for (int k = 1; k <= trabajadores; ++k) {
        RangoTrabajador r{1, c.n};
        if (c.orden > 0) r = RangoDe(limites, k, c.n);
        // `merge` keeps the entry already present when a path repeats, so this relies on workers
        // having distinct paths; a repeated one would lose its text silently.
        arbol.merge(ref::EscanearReferencia(f.estudios, f.ajustes, K, c.n, r.ini, r.fin, k));
    }
    return arbol;
}

class EscaneoExtremo : public ::testing::TestWithParam<Caso> {};

TEST_P(EscaneoExtremo, ArbolDeSalidaIgualAlModeloLlano) {
    const Caso& c = GetParam();
    DirectorioTemporal dir;
    const Fixture f = Preparar(c, dir.Ruta());
    const Ejecucion e = EjecutarTrvx(dir.Ruta());
    ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    // A zero exit status is not enough: an error reported on standard output also fails the case.
    EXPECT_EQ(e.salidaEstandar.find("Error"), std::string::npos) << e.salidaEstandar;
    const auto obtenido = ArbolFicheros(dir / "salida");
    const auto esperado = Esperado(c, f);
    // Equal sizes, together with every expected path being found below, mean that a surplus file
    // fails too.
    ASSERT_EQ(obtenido.size(), esperado.size());
    bool algunResultado = false;
    for (const auto& [ruta, texto] : esperado) {
        ASSERT_TRUE(obtenido.count(ruta)) << ruta;
        EXPECT_EQ(obtenido.at(ruta), texto) << ruta;
        // `rfind` at position 0 is a prefix test. The flag keeps a case from passing merely
        // because both sides found nothing.
        if (ruta.rfind("Resultados/", 0) == 0 && !texto.empty()) algunResultado = true;
    }
    EXPECT_TRUE(algunResultado) << "the fixture should produce at least one result";
}

// name, orden, tipo, intermedios, filtro, estudios, procesos, correccion, umbral, n, nF, nC, nCF, semilla
const Caso kCasos[] = {
    {"Mon_hard", 0, 0, 1, 1, 2, 4, "0.5", "1.0", 12, 40, 35, 30, 1},
    {"Mon_fuzzy", 0, 1, 1, 1, 2, 1, "0", "1.5", 12, 40, 35, 30, 2},
    {"Dig_hard_nada", 1, 0, 0, 0, 2, 1, "0.5", "1.0", 10, 40, 40, 40, 3},
    {"Dig_hard_todo_3w", 1, 0, 1, 1, 2, 3, "0.5", "1.0", 10, 40, 35, 30, 4},
    {"Dig_hard_filtro", 1, 0, 0, 1, 3, 2, "0", "0.8", 10, 40, 35, 30, 5},
    {"Dig_fuzzy_todo", 1, 1, 1, 1, 2, 3, "0.5", "2.0", 10, 40, 35, 30, 6},
    {"Dig_fuzzy_nan", 1, 1, 1, 1, 3, 2, "0", "1.0", 9, 25, 25, 25, 7},
    {"Dig_fuzzy_sin_inter", 1, 1, 0, 1, 3, 2, "0", "1.0", 9, 25, 25, 25, 7},
    {"Dig_tipo_negativo", 1, -1, 1, 0, 2, 2, "0.5", "2.0", 7, 30, 30, 30, 8},
    {"Dig_tipo_negativo_sin_inter", 1, -1, 0, 1, 2, 2, "0.5", "2.0", 7, 30, 30, 30, 8},
    {"Tri_hard", 2, 0, 1, 1, 2, 3, "0.5", "1.0", 8, 30, 30, 25, 9},
    {"Tri_hard_sin_inter", 2, 0, 0, 1, 2, 3, "0", "1.0", 8, 30, 30, 25, 10},
    {"Tri_fuzzy", 2, 1, 1, 1, 3, 2, "0", "1.5", 8, 60, 60, 60, 11},
    {"Cuatri_hard", 3, 0, 1, 1, 2, 2, "0.5", "0.5", 7, 25, 25, 25, 12},
    {"Cuatri_fuzzy", 3, 1, 0, 1, 2, 3, "0.5", "1.0", 7, 25, 25, 25, 13},
    {"Penta_hard", 4, 0, 0, 1, 2, 2, "0.5", "0.3", 7, 30, 30, 30, 14},
    {"Penta_fuzzy", 4, 1, 1, 1, 2, 2, "0.5", "0.8", 6, 40, 40, 40, 15},
    // Rows of at least eight words: the vector count, where the processor has it.
    {"Dig_hard_filas_largas", 1, 0, 0, 1, 2, 2, "0.5", "1.5", 12, 520, 470, 455, 16},
    {"Tri_hard_filas_largas", 2, 0, 0, 0, 2, 2, "0.5", "2.5", 8, 600, 512, 512, 17},
};

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Casos, EscaneoExtremo, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
