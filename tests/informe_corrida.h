#pragma once
// A run directory for the report's end-to-end tests: random studies of 8
// variables in which variable 2 is planted, a DatosEntrada.txt naming its
// directories relative to itself, a variables.tsv that names the variables
// on three chromosomes, and the commands that scan, report and evaluate it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "informe_apoyo.h"

namespace informe_corrida {

namespace ap = trvx::apoyo;
using namespace informe_apoyo;

constexpr int kV = 8, kS = 2, kN = 40;

// Alleles of variable v: one- and multi-letter ones.
inline std::pair<std::string, std::string> Alelos(int v) {
    static const char* const a[kV][2] = {{"A", "G"}, {"C", "T"}, {"AT", "A"}, {"G", "C"},
                                         {"T", "A"}, {"A", "C"}, {"G", "T"},  {"C", "G"}};
    return {a[v - 1][0], a[v - 1][1]};
}
inline std::string Id(int v) { return "rs" + std::to_string(100 + v); }
inline std::string Chr(int v) { return v <= 3 ? "2" : v <= 6 ? "10" : "X"; }
inline std::string Pos(int v) { return std::to_string(1000 * v + 7); }
inline std::string Genotipo(int v, int g) {
    const auto [a, b] = Alelos(v);
    const std::string x = g == 3 ? b : a, y = g == 1 ? a : b;
    return a.size() > 1 || b.size() > 1 ? x + "/" + y : x + y;
}

inline std::string TextoVariables() {
    std::string t = "variable\tid\tchr\tpos\tallele1\tallele2\n";
    for (int v = 1; v <= kV; ++v) {
        const auto [a, b] = Alelos(v);
        t += std::to_string(v) + "\t" + Id(v) + "\t" + Chr(v) + "\t" + Pos(v) + "\t" + a + "\t" + b + "\n";
    }
    return t;
}

struct Caso {
    const char* nombre;
    int orden, tipo, origen;
    std::string umbral;
    int procesos = 1, filtro = 1, simultaneo = 0;
};

inline void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

// A run directory whose DatosEntrada.txt names its directories relative to
// itself, with random studies in which variable 2 is planted.
struct Corrida {
    ap::DirectorioTemporal dir;
    ap::Parametros p;

    explicit Corrida(const Caso& c, unsigned semilla = 11) {
        std::mt19937_64 azar(semilla);
        std::vector<ap::Matriz> F, C, CF;
        for (int s = 0; s < kS; ++s) {
            F.push_back(ap::MatrizAleatoria(azar, kV, kN));
            C.push_back(ap::MatrizAleatoria(azar, kV, kN));
            CF.push_back(ap::MatrizAleatoria(azar, kV, kN));
            for (int j = 0; j < kN / 2; ++j) F.back()[1][static_cast<std::size_t>(j)] = '1';
        }
        ap::EscribirEstudios(dir / "entrada", F, C, CF);
        ap::CrearSubdirectoriosSalida(dir / "salida");
        p.numVariables = kV;
        p.orden = c.orden;
        p.tipoProceso = c.tipo;
        p.origen = c.origen;
        p.simultaneo = c.simultaneo;
        p.numEstudios = kS;
        p.nF = p.nC = p.nCF = kN;
        p.umbralZ2 = c.umbral;
        p.umbralMonogenico = c.umbral;
        p.intermedios = 1;
        p.filtro = c.filtro;
        p.numProcesos = c.procesos;
        p.numModelos = 3;
        p.rutaEntrada = "entrada";
        p.rutaSalida = "salida";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
    }
    void Escanear() {
        const auto e = ap::EjecutarTrvx(dir.Ruta());
        ASSERT_EQ(e.estado, 0) << e.salidaEstandar << e.errorEstandar;
    }
    // The report, run from another directory with the run directory named.
    ap::Ejecucion Informar(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"report", dir.Ruta()};
        args.insert(args.end(), extra.begin(), extra.end());
        return ap::EjecutarTrvxCon(ap::DirectorioTemporal().Ruta(), args);
    }
    // PosHoc.txt of a post-hoc run over `lista`, in a directory of its own.
    std::map<std::string, std::vector<std::string>> PosHoc(const std::vector<std::string>& lista, int K) {
        ap::DirectorioTemporal ph;
        std::string texto;
        for (const auto& l : lista) texto += l + "\n";
        ap::EscribirFichero(ph / "lista.txt", texto);
        ap::CrearDirectorio(ph / "salida");
        ap::Parametros q = p;
        q.orden = K - 1;
        q.origen = 2;
        q.filtro = 0;
        q.rutaEntrada = dir / "entrada";
        q.rutaSalida = ph / "salida";
        q.rutaPostHoc = ph / "lista.txt";
        ap::EscribirFichero(ph / "DatosEntrada.txt", ap::TextoDatosEntrada(q));
        const auto e = ap::EjecutarTrvx(ph.Ruta());
        EXPECT_EQ(e.estado, 0) << e.errorEstandar;
        return LeerPosHoc(ph / "salida/PosHoc.txt", K);
    }
};

inline double Numero(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

inline std::string TextoG(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The picture is well-formed XML for a real parser, a real renderer turns
// it into a PNG, and that PNG shows a picture, not a blank page.
inline void ComprobarImagen(const std::string& svg, const std::string& debeDecir) {
    ASSERT_TRUE(ap::Existe(svg));
    EXPECT_EQ(Sistema("xmllint --noout '" + svg + "'"), 0) << svg;
    const std::string png = svg + ".png";
    ASSERT_EQ(Sistema("rsvg-convert -o '" + png + "' '" + svg + "'"), 0);
    const Imagen img = MedirPNG(png);
    EXPECT_GE(img.ancho, 800u);
    EXPECT_GE(img.alto, 200u);
    EXPECT_GE(img.colores, 8u) << "a picture with so few colours is blank or nearly";
    EXPECT_GT(img.tinta, 0.01);
    EXPECT_NE(ap::LeerFichero(svg).find(debeDecir), std::string::npos) << debeDecir;
}

// The number of genotype groups tested, from the header line that counts them.
inline double PruebasDeCabecera(const Informe& inf) {
    for (const std::string& l : inf.comentarios) {
        const std::size_t fin = l.find(" genotype groups tested");
        if (fin == std::string::npos || l.rfind("p_joint", 0) == 0) continue;
        const std::size_t ini = l.rfind(' ', fin - 1);
        return Numero(l.substr(ini + 1, fin - ini - 1));
    }
    ADD_FAILURE() << "no line counts the genotype groups tested";
    return 0;
}

// A combination row's p_joint is the weakest study's p_s to the power of
// the studies, its p_bonferroni that times the groups tested, at most 1;
// its direction is "same" exactly when every study's Z has one sign.
inline void ComprobarSignificacion(const std::map<std::string, std::string>& f, int S, double pruebas) {
    double menor = INFINITY, p = 0;
    bool positivos = true, negativos = true;
    for (int s = 1; s <= S; ++s) {
        const std::string n = std::to_string(s);
        const double z2 = Numero(f.at("Z2_" + n)), z = Numero(f.at("Z_" + n));
        if (z2 < menor) {
            menor = z2;
            p = Numero(f.at("p_" + n));
        }
        positivos = positivos && z > 0;
        negativos = negativos && z < 0;
    }
    const double conjunto = std::pow(p, S), bonferroni = std::min(1.0, conjunto * pruebas);
    EXPECT_NEAR(Numero(f.at("p_joint")), conjunto, 2e-5 * conjunto) << f.at("p_joint");
    EXPECT_NEAR(Numero(f.at("p_bonferroni")), bonferroni, 2e-5 * bonferroni) << f.at("p_bonferroni");
    EXPECT_EQ(f.at("direction"), positivos || negativos ? "same" : "opposite");
}

}  // namespace informe_corrida
