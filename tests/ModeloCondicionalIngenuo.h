#pragma once
// A deliberately plain model of the conditional analysis for the end-to-end
// tests: genotypes are read character by character from the study matrices,
// every individual is counted one at a time, and the hard and fuzzy
// evaluations are written out directly. Only the Z test and the work ranges
// are taken from the program's foundation.
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Apoyo.h"
#include "control/LimitesProcesos.h"
#include "estadistica/TestZ.h"

namespace trvx::ingenuo {

struct Datos {
    std::vector<apoyo::Matriz> F, C, CF;  // element s - 1 is study s; CF only with the noise filter
    int nF = 0, nC = 0, nCF = 0;
    double correccion = 0.5;
    double umbralZ2 = 3.84;
    double umbralMonogenico = 3.84;
    int tipo = 0;
    int numVariables() const { return static_cast<int>(F.at(0).size()); }
    int numEstudios() const { return static_cast<int>(F.size()); }
};

inline int CodigoDe(const apoyo::Matriz& m, int v, int j) { return m[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(j)] - '0'; }

// Z squared of one study for the variables X with groups G: an individual is a
// carrier when every code equals its group, missing when not a carrier and
// some code is 0.
inline double Z2Grupos(const apoyo::Matriz& m1, int n1, const apoyo::Matriz& m2, int n2, double k,
                       const std::vector<int>& X, const std::vector<int>& G) {
    auto contar = [&](const apoyo::Matriz& m, int n, double& portadores, double& nulos) {
        portadores = nulos = 0;
        for (int j = 0; j < n; ++j) {
            bool todos = true, cero = false;
            for (std::size_t i = 0; i < X.size(); ++i) {
                int c = CodigoDe(m, X[i], j);
                if (c != G[i]) todos = false;
                if (c == 0) cero = true;
            }
            if (todos)
                portadores += 1;
            else if (cero)
                nulos += 1;
        }
    };
    double A, NulF, Cc, NulC;
    contar(m1, n1, A, NulF);
    contar(m2, n2, Cc, NulC);
    double Z = AplicarTestZ(n1, n2, A, Cc, k, NulF, NulC);
    return Z * Z;
}

// Cases against controls in study s.
inline double Z2Estudio(const Datos& d, int s, const std::vector<int>& X, const std::vector<int>& G) {
    const auto i = static_cast<std::size_t>(s - 1);
    return Z2Grupos(d.F[i], d.nF, d.C[i], d.nC, d.correccion, X, G);
}

// Hard noise-filter verdict of a result: rejected at the first study whose
// controls and filter controls differ for the group; confirmed when a study
// shows no difference and is the last, or its Z is not a number.
inline bool ConfirmadoPorFiltro(const Datos& d, const std::vector<int>& X, const std::vector<int>& G) {
    for (int s = 1; s <= d.numEstudios(); ++s) {
        const auto i = static_cast<std::size_t>(s - 1);
        const double z2 = Z2Grupos(d.C[i], d.nC, d.CF[i], d.nCF, d.correccion, X, G);
        if (d.umbralZ2 > z2 && s < d.numEstudios()) continue;
        return !(z2 >= d.umbralZ2);
    }
    return true;
}

inline std::vector<int> Seleccionadas(const Datos& d) {
    std::vector<int> sel;
    for (int v = 1; v <= d.numVariables(); ++v) {
        bool asociada = false;
        for (int s = 1; s <= d.numEstudios() && !asociada; ++s)
            for (int g = 1; g <= 3 && !asociada; ++g)
                if (Z2Estudio(d, s, {v}, {g}) >= d.umbralMonogenico) asociada = true;
        if (asociada) sel.push_back(v);
    }
    return sel;
}

inline std::string Linea(const std::vector<int>& X, const std::vector<int>& G) {
    std::string s;
    for (std::size_t i = 0; i < X.size(); ++i)
        s += std::to_string(X[i]) + " " + std::to_string(G[i]) + (i + 1 < X.size() ? " " : "\n");
    return s;
}

// Every group tuple of K variables, the first variable's group slowest.
inline std::vector<std::vector<int>> TodosLosGrupos(std::size_t K) {
    std::vector<std::vector<int>> todos{{}};
    for (std::size_t i = 0; i < K; ++i) {
        std::vector<std::vector<int>> siguiente;
        for (const auto& prefijo : todos)
            for (int g = 1; g <= 3; ++g) {
                auto t = prefijo;
                t.push_back(g);
                siguiente.push_back(t);
            }
        todos = siguiente;
    }
    return todos;
}

// One call of the evaluation: appends what it writes to the results file
// (and, hard kind, the filter's verdict when filter controls are given) and
// returns 1 when it wrote a result.
struct Escritos {
    std::string res, filtroOK, filtroError;
};
inline int Evaluar(const Datos& d, const std::vector<int>& X, const std::vector<int>& G, Escritos& f) {
    std::string& res = f.res;
    if (d.tipo == 0) {
        for (int s = 1; s <= d.numEstudios(); ++s)
            if (!(Z2Estudio(d, s, X, G) >= d.umbralZ2)) return 0;
        if (!d.CF.empty()) (ConfirmadoPorFiltro(d, X, G) ? f.filtroOK : f.filtroError) += Linea(X, G);
        res += Linea(X, G);
        return 1;
    }
    const auto grupos = TodosLosGrupos(X.size());
    for (int s = 1; s <= d.numEstudios(); ++s) {
        bool alguno = false;
        for (const auto& g : grupos)
            if (Z2Estudio(d, s, X, g) >= d.umbralZ2) alguno = true;
        if (!alguno) return 0;
    }
    for (const auto& g : grupos) res += Linea(X, g);
    return 1;
}

inline std::vector<Escritos> RangosYTrabajo(int P, int n, int orden, int excluir,
                                            const std::function<void(int, int, Escritos&)>& item) {
    const auto limites = EstablecerLimitesProcesos(P, n, orden, excluir, 0);
    std::vector<Escritos> porTrabajador(static_cast<std::size_t>(P));
    for (int k = 1; k <= P; ++k) {
        const RangoTrabajador r = RangoDe(limites, k, n);
        for (int i = r.ini; i <= r.fin; ++i) item(k, i, porTrabajador[static_cast<std::size_t>(k - 1)]);
    }
    return porTrabajador;
}

// Combinations of `cuantas` positions from desde..hasta, increasing.
inline void Combinaciones(int desde, int hasta, int cuantas, std::vector<int>& actual,
                          std::vector<std::vector<int>>& salida) {
    if (cuantas == 0) {
        salida.push_back(actual);
        return;
    }
    for (int p = desde; p <= hasta; ++p) {
        actual.push_back(p);
        Combinaciones(p + 1, hasta, cuantas - 1, actual, salida);
        actual.pop_back();
    }
}

// What each worker writes in the simultaneous variant.
inline std::vector<Escritos> SimultaneoCompleto(const Datos& d, int P, int orden) {
    const std::vector<int> sel = Seleccionadas(d);
    const int n = static_cast<int>(sel.size());
    return RangosYTrabajo(P, n, orden, 1, [&](int, int posicion, Escritos& res) {
        if (orden < 1 || orden > 4) return;
        std::vector<std::vector<int>> resto;
        std::vector<int> actual;
        Combinaciones(posicion + 1, n, orden, actual, resto);
        for (const auto& r : resto) {
            std::vector<int> X{sel[static_cast<std::size_t>(posicion - 1)]};
            for (int q : r) X.push_back(sel[static_cast<std::size_t>(q - 1)]);
            for (const auto& G : TodosLosGrupos(X.size())) {
                Evaluar(d, X, G, res);
                if (d.tipo == 1) break;
            }
        }
    });
}

// What each worker writes in the conditional variant; the records of pairs
// found are kept per worker.
inline std::vector<Escritos> CondicionalCompleto(const Datos& d, int P, int orden) {
    const std::vector<int> selv = Seleccionadas(d);
    const std::set<int> sel(selv.begin(), selv.end());
    const int n = d.numVariables();
    std::vector<std::set<std::tuple<int, int, int, int>>> registros(static_cast<std::size_t>(P));
    const int ng = d.tipo == 1 ? 1 : 3;
    return RangosYTrabajo(P, n, orden, 0, [&](int k, int v, Escritos& res) {
        if (!sel.count(v)) return;
        auto& vistos = registros[static_cast<std::size_t>(k - 1)];
        for (int j = v + 1; j <= n; ++j)
            for (int g1 = 1; g1 <= ng; ++g1)
                for (int g2 = 1; g2 <= ng; ++g2)
                    if (Evaluar(d, {v, j}, {g1, g2}, res) == 1) vistos.insert({v, g1, j, g2});
        for (int j = 1; j < v; ++j)
            for (int g1 = 1; g1 <= ng; ++g1)
                for (int g2 = 1; g2 <= ng; ++g2)
                    if (!vistos.count({j, g1, v, g2})) Evaluar(d, {j, v}, {g1, g2}, res);
    });
}

inline std::vector<std::string> SoloResultados(const std::vector<Escritos>& e) {
    std::vector<std::string> r;
    for (const auto& x : e) r.push_back(x.res);
    return r;
}
// Results file of each worker.
inline std::vector<std::string> Simultaneo(const Datos& d, int P, int orden) {
    return SoloResultados(SimultaneoCompleto(d, P, orden));
}
inline std::vector<std::string> Condicional(const Datos& d, int P, int orden) {
    return SoloResultados(CondicionalCompleto(d, P, orden));
}

inline std::string Lista(const std::vector<int>& sel) {
    std::string s;
    for (int v : sel) s += std::to_string(v) + "\n";
    return s;
}

}  // namespace trvx::ingenuo
