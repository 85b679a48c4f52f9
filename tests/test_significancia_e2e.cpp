// Family-wise significance end to end: the scan, its permutations and the
// report's p_fwer together. Under no association the strongest row's
// p_fwer is uniform over 1/(N+1) .. 1; a planted pair ranks first with the
// smallest p_fwer N permutations can give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe_apoyo.h"

namespace ap = trvx::apoyo;
using namespace informe_apoyo;

namespace {

constexpr int kPermutaciones = 19;

// A two-study run directory; `plantar` makes variables 3 and 7 carry the
// pair's signal: cases with group (1, 1) at both.
struct CorridaNula {
    ap::DirectorioTemporal dir;

    CorridaNula(unsigned semilla, int variables, int individuos, const std::string& umbral, bool plantar) {
        std::mt19937_64 azar(semilla);
        std::vector<ap::Matriz> F, C;
        for (int s = 0; s < 2; ++s) {
            const auto frecuencias = ap::FrecuenciasAleatorias(azar, variables, 0.2, 0.5);
            F.push_back(ap::MatrizFrecuencias(azar, frecuencias, individuos, 0.01));
            C.push_back(ap::MatrizFrecuencias(azar, frecuencias, individuos, 0.01));
            if (plantar)
                for (int j = 0; j < individuos / 3; ++j) F.back()[2][j] = F.back()[6][j] = '1';
        }
        ap::EscribirEstudios(dir / "entrada", F, C);
        ap::CrearSubdirectoriosSalida(dir / "salida");
        ap::Parametros p;
        p.numVariables = variables;
        p.orden = 1;
        p.numEstudios = 2;
        p.nF = p.nC = p.nCF = individuos;
        p.umbralZ2 = umbral;
        p.numProcesos = 2;
        p.rutaEntrada = "entrada";
        p.rutaSalida = "salida";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
    }

    // The scan, its permutations and the report; the report's rows.
    Informe Completa(unsigned semilla) {
        const auto scan = ap::EjecutarTrvx(dir.Ruta());
        EXPECT_EQ(scan.estado, 0) << scan.errorEstandar;
        const auto perm = ap::EjecutarTrvxCon(
            dir.Ruta(), {"--permutations", std::to_string(kPermutaciones), "--seed", std::to_string(semilla)});
        EXPECT_EQ(perm.estado, 0) << perm.errorEstandar;
        const auto inf = ap::EjecutarTrvxCon(dir.Ruta(), {"report", dir.Ruta()});
        EXPECT_EQ(inf.estado, 0) << inf.errorEstandar;
        return LeerInforme(dir / "report.tsv");
    }
};

double PFwerPrimera(const Informe& inf) {
    EXPECT_FALSE(inf.filas.empty());
    if (inf.filas.empty()) return NAN;
    const auto it = inf.filas[0].find("p_fwer");
    EXPECT_NE(it, inf.filas[0].end()) << "no p_fwer column";
    return it == inf.filas[0].end() ? NAN : std::strtod(it->second.c_str(), nullptr);
}

// Over independent null sets (at threshold 0, so the strongest row is the
// scan's own maximum), the strongest row's p_fwer follows the discrete
// uniform law of its N + 1 levels: the Kolmogorov distance of 30 draws
// stays under the 1% critical value, and their mean near 1/2.
TEST(Significancia, PFwerDeLaFilaMasFuerteEsUniformeSinAsociacion) {
    constexpr int kConjuntos = 30;
    std::vector<double> p;
    for (int i = 0; i < kConjuntos; ++i) {
        CorridaNula c(1000 + static_cast<unsigned>(i), 12, 60, "0", false);
        p.push_back(PFwerPrimera(c.Completa(static_cast<unsigned>(i) + 1)));
        ASSERT_FALSE(std::isnan(p.back()));
    }
    std::sort(p.begin(), p.end());
    double distancia = 0, suma = 0;
    for (int nivel = 1; nivel <= kPermutaciones + 1; ++nivel) {
        const double x = static_cast<double>(nivel) / (kPermutaciones + 1);
        const double empirica =
            static_cast<double>(std::upper_bound(p.begin(), p.end(), x + 1e-12) - p.begin()) / kConjuntos;
        distancia = std::max(distancia, std::fabs(empirica - x));
    }
    for (double x : p) {
        EXPECT_GE(x, 1.0 / (kPermutaciones + 1) - 1e-12);
        EXPECT_LE(x, 1.0 + 1e-12);
        suma += x;
    }
    EXPECT_LT(distancia, 0.29) << "p_fwer of the strongest rows is not uniform";
    const double media = suma / kConjuntos;
    EXPECT_GT(media, 0.5 - 0.2);
    EXPECT_LT(media, 0.5 + 0.2);
}

// A pair planted in both studies ranks first, and no permutation reaches
// it: p_fwer = 1 / (N + 1).
TEST(Significancia, ParPlantadoPrimeroConElMenorPFwer) {
    CorridaNula c(7, 10, 150, "10.83", true);
    const Informe inf = c.Completa(3);
    ASSERT_FALSE(inf.filas.empty());
    EXPECT_EQ(inf.filas[0].at("id_1"), "3");
    EXPECT_EQ(inf.filas[0].at("id_2"), "7");
    EXPECT_DOUBLE_EQ(PFwerPrimera(inf), 1.0 / (kPermutaciones + 1));
}

}  // namespace
