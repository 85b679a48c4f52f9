// The evaluation of one combination study by study, and its noise filter, on
// tables built so that chosen genotype groups pass: the sequence of tests
// (intermediate records), the records written, the return value, and the
// same bytes as the plain model.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "banco_escaneo.h"
#include "escaneo/FiltroRuido.h"
#include "estadistica/TestZ.h"

namespace {

using namespace trvx;
using namespace trvx::prueba;

const std::vector<std::string> kTuplas = {"11", "12", "13", "21", "22", "23", "31", "32", "33"};
constexpr int kCasos = 160, kControles = 90;

// A study of a pair: in the cases 40 individuals of every tuple of `pasan`,
// none of `ausentes`, 10 of the others; in the controls 10 of every tuple not
// in `ausentes`. Both groups are padded with code 5 (neither group nor
// missing). With threshold 3.84 exactly the tuples of `pasan` pass; an absent
// tuple has a zero cell (NaN with correction 0).
ref::Matriz Grupo(const std::set<std::string>& pasan, const std::set<std::string>& ausentes, bool casos) {
    std::vector<std::pair<std::string, int>> t;
    for (const auto& g : kTuplas) t.push_back({g, ausentes.count(g) ? 0 : (casos && pasan.count(g) ? 40 : 10)});
    ref::Matriz m = Pares(t);
    for (auto& fila : m) fila.resize(casos ? kCasos : kControles, '5');
    return m;
}

struct Estudio {
    std::set<std::string> pasan, ausentes;
};

ref::Estudios Estudios(const std::vector<Estudio>& es) {
    ref::Estudios r;
    for (const auto& e : es) {
        r.F.push_back(Grupo(e.pasan, e.ausentes, true));
        r.C.push_back(Grupo({}, e.ausentes, false));
    }
    return r;
}

ref::Ajustes Ajustes(int tipo, int estudios, double correccion = 0.5) {
    ref::Ajustes a;
    a.tipo = tipo;
    a.umbral = 3.84;
    a.correccion = correccion;
    a.nF = kCasos;
    a.nC = kControles;
    a.nCF = kControles;
    a.intermedios = true;
    a.numEstudios = estudios;
    return a;
}

// Runs the evaluation of the pair (1, 2) from study 1 and checks it against
// the plain model; returns the files written.
ref::Salida Evaluar(const ref::Estudios& e, const ref::Ajustes& a, int* retorno, Grupos<2> G = {1, 1}) {
    Banco b(e, a);
    b.estado.mvarControldeImpresionFuzzy = 0;
    *retorno = RealizarProcesoMemoria<2>(b.ctx, b.estado, {1, 2}, G, 1);
    const ref::Salida s = b.Leer();
    int esperado = -1;
    const ref::Salida m = Modelo(b.estudios, a, {1, 2}, {G[0], G[1]}, &esperado);
    EXPECT_EQ(*retorno, esperado);
    EXPECT_EQ(s.res, m.res);
    EXPECT_EQ(s.inter, m.inter);
    EXPECT_EQ(s.interFiltro, m.interFiltro);
    EXPECT_EQ(s.ok, m.ok);
    EXPECT_EQ(s.error, m.error);
    return s;
}

std::vector<std::string> Secuencia(int estudio, std::vector<std::string> tuplas) {
    std::vector<std::string> r;
    for (const auto& t : tuplas) {
        std::string p = "G";
        p.append(std::to_string(estudio)).append(" 1 ").push_back(t[0]);
        p.append(" 2 ").push_back(t[1]);
        r.push_back(p);
    }
    return r;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kDifusa12 =
    "1 1 2 1\n1 1 2 2\n1 1 2 3\n1 2 2 1\n1 2 2 2\n1 2 2 3\n1 3 2 1\n1 3 2 2\n1 3 2 3\n";

TEST(EvaluacionDifusa, DesciendeAlPrimerGrupoQuePasaYAcabaEnElResultado) {
    int r;
    const auto s = Evaluar(Estudios({{{"12"}, {}}, {{"31"}, {}}}), Ajustes(1, 2), &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s.res, kDifusa12);
    EXPECT_EQ(Pruebas(s.inter), Secuencia(1, {"11", "12"}) + Secuencia(2, {"11", "12", "13", "21", "22", "23", "31"}));
}

TEST(EvaluacionDifusa, EstudioSinGrupoQuePasaTerminaSinResultado) {
    int r;
    const auto s = Evaluar(Estudios({{{"12"}, {}}, {{}, {}}}), Ajustes(1, 2), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s.res, "");
    EXPECT_EQ(Pruebas(s.inter), Secuencia(1, {"11", "12"}) + Secuencia(2, kTuplas));
}

TEST(EvaluacionDifusa, UnEstudioEscribeElResultadoUnaVez) {
    int r;
    const auto s = Evaluar(Estudios({{{"22", "33"}, {}}}), Ajustes(1, 1), &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s.res, kDifusa12);
    EXPECT_EQ(Pruebas(s.inter), Secuencia(1, {"11", "12", "13", "21", "22"}));
}

// A NaN last group in study 2 leaves the stop flag clear: study 1 goes on
// and reaches study 2 again, which writes the same records again.
TEST(EvaluacionDifusa, GrupoFinalNanRepiteElEstudioSiguiente) {
    int r;
    const auto s = Evaluar(Estudios({{{"11", "22"}, {}}, {{}, {"33"}}}), Ajustes(1, 2, 0), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s.res, "");
    EXPECT_EQ(Pruebas(s.inter), Secuencia(1, {"11"}) + Secuencia(2, kTuplas) +
                                    Secuencia(1, {"12", "13", "21", "22"}) + Secuencia(2, kTuplas) +
                                    Secuencia(1, {"23", "31", "32", "33"}));
}

// Studies 1 to 3 with two passing groups each, study 4 with none, and a NaN
// last group everywhere: every study is reached again from each passing
// group of the one before it (9 + 2 * (9 + 2 * (9 + 2 * 9)) tests).
TEST(EvaluacionDifusa, RepeticionesEncadenadasIgualesAlModelo) {
    const Estudio e{{"11", "22"}, {"33"}};
    const auto estudios = Estudios({e, e, e, {{}, {"33"}}});
    int r;
    const auto s = Evaluar(estudios, Ajustes(1, 4, 0), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Pruebas(s.inter).size(), 135u);
    auto sinIntermedios = Ajustes(1, 4, 0);
    sinIntermedios.intermedios = false;
    const auto t = Evaluar(estudios, sinIntermedios, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(t.inter, "");
}

TEST(EvaluacionDifusa, TipoDistintoDeCeroYUnoEsDifuso) {
    int r;
    const auto s = Evaluar(Estudios({{{"13"}, {}}}), Ajustes(7, 1), &r, {3, 2});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s.res, kDifusa12);
}

TEST(EvaluacionHard, PasaEnTodosLosEstudiosODejaDeExaminar) {
    int r;
    auto s = Evaluar(Estudios({{{"13"}, {}}, {{"13"}, {}}, {{"13"}, {}}}), Ajustes(0, 3), &r, {1, 3});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s.res, "1 1 2 3\n");
    EXPECT_EQ(Pruebas(s.inter), Secuencia(1, {"13"}) + Secuencia(2, {"13"}) + Secuencia(3, {"13"}));
    s = Evaluar(Estudios({{{"13"}, {}}, {{"13"}, {}}, {{}, {}}}), Ajustes(0, 3), &r, {1, 3});
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s.res, "");
    EXPECT_EQ(Pruebas(s.inter).size(), 3u);
    s = Evaluar(Estudios({{{}, {}}, {{"13"}, {}}}), Ajustes(0, 2), &r, {1, 3});
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Pruebas(s.inter), Secuencia(1, {"13"}));
}

TEST(EvaluacionHard, Z2IgualAlUmbralPasa) {
    const auto estudios = Estudios({{{"21"}, {}}});
    const double Z = AplicarTestZ(kCasos, kControles, 40, 10, 0.5, 0, 0);
    for (const bool intermedios : {true, false}) {
        auto a = Ajustes(0, 1);
        a.intermedios = intermedios;
        a.umbral = Z * Z;
        int r;
        EXPECT_EQ(Evaluar(estudios, a, &r, {2, 1}).res, "1 2 2 1\n");
        EXPECT_EQ(r, 1);
        a.umbral = std::nextafter(Z * Z, 100.0);
        EXPECT_EQ(Evaluar(estudios, a, &r, {2, 1}).res, "");
        EXPECT_EQ(r, 0);
    }
}

// Filter: controls against filter controls. `difiere[s]` lists the tuples
// whose filter controls are 40 instead of 10 in study s.
ref::Estudios ConFiltro(ref::Estudios e, const std::vector<std::set<std::string>>& difiere) {
    for (std::size_t s = 0; s < e.C.size(); ++s) {
        std::vector<std::pair<std::string, int>> t;
        for (const auto& g : kTuplas) t.push_back({g, difiere[s].count(g) ? 40 : 10});
        ref::Matriz m = Pares(t);
        for (auto& fila : m) fila.resize(kCasos, '5');
        e.CF.push_back(m);
    }
    return e;
}

ref::Ajustes AjustesFiltro(int tipo, int estudios) {
    auto a = Ajustes(tipo, estudios);
    a.filtro = true;
    a.nCF = kCasos;
    return a;
}

TEST(FiltroRuido, HardRechazaEnElPrimerEstudioConDiferencia) {
    const Estudio e{{"13"}, {}};
    int r;
    auto s = Evaluar(ConFiltro(Estudios({e, e, e}), {{}, {"13"}, {}}), AjustesFiltro(0, 3), &r, {1, 3});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s.error, "1 1 2 3\n");
    EXPECT_EQ(s.ok, "");
    EXPECT_EQ(s.res, "1 1 2 3\n");
    EXPECT_EQ(Pruebas(s.interFiltro), Secuencia(1, {"13"}) + Secuencia(2, {"13"}));
    s = Evaluar(ConFiltro(Estudios({e, e, e}), {{}, {}, {}}), AjustesFiltro(0, 3), &r, {1, 3});
    EXPECT_EQ(s.ok, "1 1 2 3\n");
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(Pruebas(s.interFiltro).size(), 3u);
}

TEST(FiltroRuido, DifusoRechazaConElGrupoQueDifiereEnElUltimoEstudio) {
    const Estudio e{{"11"}, {}};
    int r;
    const auto s = Evaluar(ConFiltro(Estudios({e, e}), {{}, {"23"}}), AjustesFiltro(1, 2), &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s.error, kDifusa12);
    EXPECT_EQ(s.ok, "");
    EXPECT_EQ(Pruebas(s.interFiltro), Secuencia(1, {"11"}) + Secuencia(2, {"11", "12", "13", "21", "22", "23"}));
}

TEST(FiltroRuido, DifusoConfirmaConElUltimoGrupo) {
    int r;
    const auto s = Evaluar(ConFiltro(Estudios({{{"11"}, {}}}), {{}}), AjustesFiltro(1, 1), &r);
    EXPECT_EQ(s.ok, kDifusa12);
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(Pruebas(s.interFiltro), Secuencia(1, kTuplas));
}

}  // namespace
