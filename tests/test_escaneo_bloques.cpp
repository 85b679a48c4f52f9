// Whole scans whose first study is counted by the block kernels (blocked
// and not, every version this processor runs) write the very files of the
// per-combination count (TRVX_NUCLEO=planos): pairs, triples, groups of four
// and of five, hard and fuzzy, with and without codes 4..9, one to three studies,
// several workers, the noise filter on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "Apoyo.h"
#include "control/LimitesProcesos.h"
#include "control/ParametrosEntrada.h"
#include "control/Trabajadores.h"
#include "datos/AlmacenGenotipos.h"
#include "escaneo/Barrido.h"
#include "escaneo/FicherosEscaneo.h"
#include "escaneo/nucleos/NucleoBloque.h"

namespace {

using namespace trvx;
using namespace trvx::apoyo;

struct Escenario {
    const char* nombre;
    int orden, tipo, variables, estudios, procesos;
    double otros;  // share of codes 4..9
    int filtro;
    const char* umbral;
};

const Escenario kEscenarios[] = {
    // 300 variables: many blocks of first and second variables.
    {"pares_duros", 1, 0, 300, 2, 3, 0.0, 0, "3.84"},
    {"pares_duros_otros_codigos", 1, 0, 200, 2, 2, 0.01, 0, "3.84"},
    {"pares_un_estudio_filtro", 1, 0, 120, 1, 2, 0.0, 1, "6.63"},
    {"pares_fuzzy", 1, 1, 150, 2, 2, 0.0, 1, "3.84"},
    {"triples_duros", 2, 0, 40, 3, 2, 0.0, 0, "2.5"},
    {"triples_fuzzy_otros_codigos", 2, 1, 30, 2, 2, 0.02, 0, "3.84"},
    {"cuatro_duros", 3, 0, 16, 2, 2, 0.0, 0, "3.84"},
    {"cinco_fuzzy_otros_codigos", 4, 1, 10, 2, 2, 0.01, 0, "3.84"},
};

void Preparar(const std::string& dir, const Escenario& e) {
    std::mt19937_64 azar(static_cast<unsigned>(e.variables * 31 + e.orden * 7 + e.tipo));
    Parametros p;
    p.numVariables = e.variables;
    p.orden = e.orden;
    p.tipoProceso = e.tipo;
    p.numEstudios = e.estudios;
    p.nF = 233;
    p.nC = 227;
    p.nCF = 150;
    p.umbralZ2 = e.umbral;
    p.filtro = e.filtro;
    p.numProcesos = e.procesos;
    p.rutaEntrada = dir + "/entrada";
    p.rutaSalida = dir + "/salida";
    std::vector<Matriz> F, C, CF;
    const std::vector<double> frecuencias = FrecuenciasAleatorias(azar, e.variables, 0.05, 0.5);
    for (int s = 0; s < e.estudios; ++s) {
        F.push_back(MatrizFrecuencias(azar, frecuencias, p.nF, 0.01));
        C.push_back(MatrizFrecuencias(azar, frecuencias, p.nC, 0.01));
        CF.push_back(MatrizFrecuencias(azar, frecuencias, p.nCF, 0.01));
    }
    if (e.otros > 0) {
        std::uniform_real_distribution<double> u(0, 1);
        for (auto* grupo : {&F, &C})
            for (auto& m : *grupo)
                for (auto& fila : m)
                    for (auto& c : fila)
                        if (u(azar) < e.otros) c = '7';
    }
    EscribirEstudios(p.rutaEntrada, F, C, e.filtro ? CF : std::vector<Matriz>{});
    CrearSubdirectoriosSalida(p.rutaSalida);
    EscribirFichero(dir + "/DatosEntrada.txt", TextoDatosEntrada(p));
}

std::map<std::string, std::string> Escanear(const Escenario& e, const std::string& nucleo, const std::string& bloque,
                                            const std::string& segmento = "") {
    DirectorioTemporal dir;
    Preparar(dir.Ruta(), e);
    const Ejecucion r = EjecutarTrvxConEntorno(
        dir.Ruta(), {{"TRVX_NUCLEO", nucleo}, {"TRVX_BLOQUE", bloque}, {"TRVX_SEGMENTO", segmento}});
    EXPECT_EQ(r.estado, 0) << e.nombre << " " << nucleo << ": " << r.errorEstandar;
    return ArbolFicheros(dir / "salida");
}

// Every worker's range scanned in this process, one after the other, each
// lent `prestados` idle processors for the blocked sweep's helper threads
// (0: none), with the fastest kernel.
std::map<std::string, std::string> EscanearAqui(const Escenario& e, std::int64_t prestados) {
    DirectorioTemporal dir;
    Preparar(dir.Ruta(), e);
    const ParametrosEntrada p = InterpretarParametros(LeerLineasParametros(dir / "DatosEntrada.txt", "no parameters"));
    const Configuracion cfg = ConfiguracionDe(p);
    const AlmacenGenotipos tablas = CargarTablas(p, cfg, "no tables", false);
    const std::int32_t n = p.lngNumVariables;
    const auto limites = EstablecerLimitesProcesos(cfg.NumProcesos, n, p.intOrdenCombinacion, 0, 0);
    for (int k = 1; k <= cfg.NumProcesos; ++k) {
        FicherosEscaneo ficheros(cfg, p.intOrdenCombinacion, k);
        const ContextoEvaluacion ctx = ContextoEvaluacionDe(tablas, p, cfg, ficheros.Punteros());
        EstadoTrabajador estado;
        std::int64_t lentos = prestados;
        ContadorProgreso progreso(nullptr, &lentos);
        const RangoTrabajador rango = RangoDe(limites, k, n);
        switch (e.orden) {
            case 1: BarrerCombinaciones<2>(ctx, estado, rango, n, progreso); break;
            case 2: BarrerCombinaciones<3>(ctx, estado, rango, n, progreso); break;
            case 3: BarrerCombinaciones<4>(ctx, estado, rango, n, progreso); break;
            case 4: BarrerCombinaciones<5>(ctx, estado, rango, n, progreso); break;
            default: ADD_FAILURE() << "no scan of order " << e.orden;
        }
        ficheros.Cerrar();
    }
    return ArbolFicheros(dir / "salida");
}

void PrintTo(const Escenario& e, std::ostream* os) { *os << e.nombre; }

class EscaneoBloques : public ::testing::TestWithParam<Escenario> {};

TEST_P(EscaneoBloques, EscribeLoMismoQueElRecuentoPorCombinacion) {
    const Escenario& e = GetParam();
    const auto referencia = Escanear(e, "planos", "16");
    std::size_t resultados = 0;
    std::string ficheros;
    for (const auto& [ruta, texto] : referencia) {
        if (ruta.rfind("Resultados/", 0) == 0) resultados += texto.size();
        ficheros += " " + ruta + ":" + std::to_string(texto.size());
    }
    ASSERT_GT(resultados, 0u) << "the scenario finds no result, so it would show nothing;" << ficheros;
    int versiones = 0;
    for (TipoNucleo t : {TipoNucleo::Escalar, TipoNucleo::Avx2, TipoNucleo::Avx512Bw, TipoNucleo::Avx512Vpopcnt}) {
        if (!NucleoDisponible(t)) continue;
        ++versiones;
        // Blocks of 16 values of the last prefix variable, blocks of 5
        // (ranges not a multiple of the block) and the unblocked sweep.
        for (const char* bloque : {"16", "5", "1"}) {
            EXPECT_EQ(Escanear(e, NombreNucleo(t), bloque), referencia)
                << e.nombre << " " << NombreNucleo(t) << " block " << bloque;
        }
        // The stream of last variables cut into tasks of one and of three
        // blocks: passes of one prefix come from several tasks.
        for (const char* segmento : {"1", "3"}) {
            EXPECT_EQ(Escanear(e, NombreNucleo(t), "5", segmento), referencia)
                << e.nombre << " " << NombreNucleo(t) << " block 5, segments of " << segmento;
        }
    }
    EXPECT_GE(versiones, 1);
}

// Helper threads compute blocks of the sweep ahead; the passes are still
// evaluated, and written, in scan order.
TEST_P(EscaneoBloques, ConAyudantesEscribeLoMismoQueSinEllos) {
    const Escenario& e = GetParam();
    if (ProcesadoresDisponibles() < 2) GTEST_SKIP() << "one processor: a worker takes no helper";
    const auto referencia = Escanear(e, "planos", "16");
    EXPECT_EQ(EscanearAqui(e, 0), referencia) << e.nombre;
    for (const std::int64_t prestados : {1, 5})
        EXPECT_EQ(EscanearAqui(e, prestados), referencia) << e.nombre << " with " << prestados << " processors lent";
    // Tasks of one block of last variables: helpers run many segments of
    // one block of prefixes ahead, whose ring slots are reused before that
    // block's last segment is consumed.
    ASSERT_EQ(::setenv("TRVX_SEGMENTO", "1", 1), 0);
    const auto segmentada = EscanearAqui(e, 5);
    ::unsetenv("TRVX_SEGMENTO");
    EXPECT_EQ(segmentada, referencia) << e.nombre << " in segments of one block, 5 processors lent";
}

INSTANTIATE_TEST_SUITE_P(Escenarios, EscaneoBloques, ::testing::ValuesIn(kEscenarios),
                         [](const ::testing::TestParamInfo<Escenario>& i) { return std::string(i.param.nombre); });

TEST(EscaneoBloques, EleccionDeNucleoErroneaDetieneLaEjecucion) {
    const Escenario e = kEscenarios[0];
    for (const auto& [nombre, valor] : std::vector<std::pair<std::string, std::string>>{
             {"TRVX_NUCLEO", "avx9000"}, {"TRVX_BLOQUE", "0"}, {"TRVX_BLOQUE", "16x"}, {"TRVX_SEGMENTO", "0"},
             {"TRVX_SEGMENTO", "-3"}}) {
        DirectorioTemporal dir;
        Preparar(dir.Ruta(), e);
        const Ejecucion r = EjecutarTrvxConEntorno(dir.Ruta(), {{nombre, valor}});
        EXPECT_EQ(r.estado, 1) << nombre << "=" << valor;
        EXPECT_NE(r.errorEstandar.find(nombre), std::string::npos) << r.errorEstandar;
        EXPECT_TRUE(ArbolFicheros(dir / "salida").empty()) << nombre << "=" << valor;
    }
}

}  // namespace
