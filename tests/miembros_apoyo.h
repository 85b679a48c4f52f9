#pragma once
// The planted triple sets of the partner test's tests, and reading the
// partner figures of a report of combinations of K variables: a row's
// variables and p_given by member, and the members that hold a given set of
// the row's variables.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "companeros_apoyo.h"

namespace miembros_apoyo {

// A triple scan of 16 variables, 2 studies of 300 cases and 300 controls.
inline companeros_apoyo::PlanConjunto Trios(unsigned semilla) {
    companeros_apoyo::PlanConjunto p;
    p.V = 16;
    p.orden = 2;
    p.casos = p.controles = 300;
    p.semilla = semilla;
    return p;
}

// With a single effect of rs7's homozygote (odds 6).
inline companeros_apoyo::PlanConjunto Solo(unsigned semilla) {
    companeros_apoyo::PlanConjunto p = Trios(semilla);
    p.solo = 7;
    p.oddsSolo = 6;
    return p;
}

// With a pure interaction of rs3 and rs11 (odds 8).
inline companeros_apoyo::PlanConjunto Par(unsigned semilla) {
    companeros_apoyo::PlanConjunto p = Trios(semilla);
    p.a = 3;
    p.b = 11;
    p.oddsInteraccion = 8;
    return p;
}

using Fila = std::map<std::string, std::string>;

// The ids of a row's K variables.
inline std::vector<std::string> Ids(const Fila& f, int K) {
    std::vector<std::string> r;
    for (int i = 1; i <= K; ++i) r.push_back(f.at("id_" + std::to_string(i)));
    return r;
}

inline bool Tiene(const Fila& f, int K, const std::string& id) {
    const auto ids = Ids(f, K);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

inline double Numero(const std::string& s) { return s == "NA" ? -1 : std::strtod(s.c_str(), nullptr); }

// p_given_k of the row, k = 1..K (-1 for NA).
inline double PDado(const Fila& f, int k) { return Numero(f.at("p_given_" + std::to_string(k))); }

// The members (1-based numbers) of a row of K variables that hold every id
// of `ids`: member k leaves out the variable at position K - k + 1.
inline std::vector<int> MiembrosCon(const Fila& f, int K, const std::vector<std::string>& ids) {
    const auto x = Ids(f, K);
    std::vector<int> r;
    for (int k = 1; k <= K; ++k) {
        const std::string& fuera = x[static_cast<std::size_t>(K - k)];
        if (std::find(ids.begin(), ids.end(), fuera) == ids.end()) r.push_back(k);
    }
    return r;
}

// The smallest p_given among the members holding `ids`.
inline double MenorCon(const Fila& f, int K, const std::vector<std::string>& ids) {
    double r = 2;
    for (const int k : MiembrosCon(f, K, ids)) r = std::min(r, PDado(f, k));
    return r;
}

}  // namespace miembros_apoyo
