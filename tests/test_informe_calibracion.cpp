// The calibration of the extreme-value fit on a small null set (40
// variables, 150 cases and 150 controls in each of 2 studies, pairs, no
// association): the family-wise levels that the report fits to 200
// permutations, against the share of 20,000 permutations of the same
// inputs and seed that reach them. The first 200 of those are the 200
// fitted, a small overlap. The 20,000 take about 15 s of a debug build on
// 4 workers.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe_apoyo.h"

namespace ap = trvx::apoyo;
using namespace informe_apoyo;

namespace {

constexpr int kVariables = 40, kIndividuos = 150;

void PrepararNulo(const ap::DirectorioTemporal& dir, unsigned semilla) {
    std::mt19937_64 azar(semilla);
    std::vector<ap::Matriz> F, C;
    for (int s = 0; s < 2; ++s) {
        const auto frecuencias = ap::FrecuenciasAleatorias(azar, kVariables, 0.2, 0.5);
        F.push_back(ap::MatrizFrecuencias(azar, frecuencias, kIndividuos, 0.01));
        C.push_back(ap::MatrizFrecuencias(azar, frecuencias, kIndividuos, 0.01));
    }
    ap::EscribirEstudios(dir / "entrada", F, C);
    ap::CrearSubdirectoriosSalida(dir / "salida");
    ap::Parametros p;
    p.numVariables = kVariables;
    p.orden = 1;
    p.numEstudios = 2;
    p.nF = p.nC = p.nCF = kIndividuos;
    p.umbralZ2 = "10.83";
    p.rutaEntrada = "entrada";
    p.rutaSalida = "salida";
    ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
}

// The rows of a permutations file: the maxima, permutation 1 first.
std::vector<std::string> Maximos(const std::string& ruta) {
    std::vector<std::string> r;
    bool filas = false;
    for (const std::string& l : Lineas(ap::LeerFichero(ruta))) {
        if (filas) r.push_back(Partir(l, '\t').at(1));
        filas = filas || l == "permutation\tmax_min_Z2";
    }
    return r;
}

TEST(CalibracionCola, LevelsFittedTo200PermutationsHoldAmong20000) {
    ap::DirectorioTemporal dir;
    PrepararNulo(dir, 26);
    ASSERT_EQ(ap::EjecutarTrvx(dir.Ruta()).estado, 0);
    auto e = ap::EjecutarTrvxLinea(dir, "--permutations 20000 --seed 5 --max-workers 4");
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const std::vector<std::string> muchos = Maximos(dir / "permutations.tsv");
    ASSERT_EQ(muchos.size(), 20000u);
    e = ap::EjecutarTrvxLinea(dir, "--permutations 200 --seed 5 --max-workers 4");
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const std::vector<std::string> fit = Maximos(dir / "permutations.tsv");
    ASSERT_EQ(fit, std::vector<std::string>(muchos.begin(), muchos.begin() + 200));
    e = ap::EjecutarTrvxCon(dir.Ruta(), {"report"});
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;

    std::string niveles, ajuste;
    for (const std::string& l : Lineas(ap::LeerFichero(dir / "report.tsv"))) {
        if (l.rfind("# family-wise levels by the fit: ", 0) == 0) niveles = l;
        if (l.rfind("# extreme-value fit of the ", 0) == 0) ajuste = l;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(niveles, m,
                                 std::regex("# family-wise levels by the fit: 5% min_Z2 >= (\\S+); 1% min_Z2 >= "
                                            "(\\S+); 0.1% min_Z2 >= (\\S+)")))
        << niveles;
    struct Ventana {
        const char* nivel;
        double lo, hi;
    };
    const Ventana ventanas[3] = {{"5%", 0.02, 0.1}, {"1%", 0.003, 0.03}, {"0.1%", 0.0001, 0.005}};
    for (int k = 0; k < 3; ++k) {
        const double A = std::strtod(m[k + 1].str().c_str(), nullptr);
        int alcanzan = 0;
        for (const std::string& t : muchos) alcanzan += std::strtod(t.c_str(), nullptr) >= A;
        const double parte = alcanzan / 20000.0;
        EXPECT_GE(parte, ventanas[k].lo) << ventanas[k].nivel << " level " << A << "; " << ajuste;
        EXPECT_LE(parte, ventanas[k].hi) << ventanas[k].nivel << " level " << A << "; " << ajuste;
    }
}

}  // namespace
