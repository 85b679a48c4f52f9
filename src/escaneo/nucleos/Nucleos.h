#pragma once
// Counting kernels over bit planes (see datos/TablaGenotipos.h).
//
// For a combination of K variables with groups G in one group of
// individuals: carriers = popcount(AND of the planes of the groups);
// missing = popcount(OR of the code-0 planes). A carrier never has a code 0,
// so the missing count needs no "and not carrier" and does not depend on G.
// Rows are `w` words long with zero padding past the last individual.
#include <cstddef>
#include <cstdint>

#include "datos/TablaGenotipos.h"
#include "estadistica/ConteosTest.h"
#include "estadistica/TestZ.h"

namespace trvx {

// Counts of one genotype group in one study: A and NulF in the first group of
// individuals, C and NulC in the second.
struct Cuenta {
    std::int32_t A = 0, NulF = 0, C = 0, NulC = 0;
};

// The Z test of one group's counts between two groups of T1 and T2
// individuals, with everything an intermediate record prints.
inline ConteosTest ProbarCuenta(const Cuenta& c, double T1, double T2, double k) {
    ConteosTest t;
    t.A = c.A;
    t.NulF = c.NulF;
    t.C = c.C;
    t.NulC = c.NulC;
    t.Z = AplicarTestZ(T1, T2, t.A, t.C, k, t.NulF, t.NulC);
    t.Z2 = t.Z * t.Z;
    t.T1 = T1;
    t.T2 = T2;
    t.k = k;
    return t;
}

// Carriers and missing individuals of one group of individuals.
struct CuentaLado {
    std::int32_t portadores = 0, faltantes = 0;
};

inline std::int32_t ContarY(const std::uint64_t* a, const std::uint64_t* b, std::size_t w) {
    std::int32_t n = 0;
    for (std::size_t i = 0; i < w; ++i) n += Popcount(a[i] & b[i]);
    return n;
}

inline std::int32_t ContarO(const std::uint64_t* a, const std::uint64_t* b, std::size_t w) {
    std::int32_t n = 0;
    for (std::size_t i = 0; i < w; ++i) n += Popcount(a[i] | b[i]);
    return n;
}

inline std::int32_t ContarFilas(const std::uint64_t* a, std::size_t w) {
    std::int32_t n = 0;
    for (std::size_t i = 0; i < w; ++i) n += Popcount(a[i]);
    return n;
}

inline void FilaY(std::uint64_t* d, const std::uint64_t* a, const std::uint64_t* b, std::size_t w) {
    for (std::size_t i = 0; i < w; ++i) d[i] = a[i] & b[i];
}

inline void FilaO(std::uint64_t* d, const std::uint64_t* a, const std::uint64_t* b, std::size_t w) {
    for (std::size_t i = 0; i < w; ++i) d[i] = a[i] | b[i];
}

// Direct count of a whole combination: K planes per word, no prefix reuse.
template <int K>
CuentaLado ContarCombinacion(const TablaGenotipos& t, const Variables<K>& X, const Grupos<K>& G) {
    const std::uint64_t* y[K];
    const std::uint64_t* o[K];
    for (int i = 0; i < K; ++i) {
        y[i] = t.Plano(X[static_cast<std::size_t>(i)], G[static_cast<std::size_t>(i)]);
        o[i] = t.Plano(X[static_cast<std::size_t>(i)], 0);
    }
    CuentaLado c;
    const std::size_t w = t.Palabras();
    for (std::size_t p = 0; p < w; ++p) {
        std::uint64_t a = y[0][p], m = o[0][p];
        for (int i = 1; i < K; ++i) {
            a &= y[i][p];
            m |= o[i][p];
        }
        c.portadores += Popcount(a);
        c.faltantes += Popcount(m);
    }
    return c;
}

// Counts of a combination in study s (1-based) between two groups of tables.
template <int K>
class ContadorDirecto {
public:
    ContadorDirecto(const std::vector<TablaGenotipos>& grupo1, const std::vector<TablaGenotipos>& grupo2,
                    const Variables<K>& X)
        : g1_(grupo1), g2_(grupo2), X_(X) {}
    Cuenta Contar(std::int32_t s, const Grupos<K>& G) const {
        const std::size_t i = static_cast<std::size_t>(s - 1);
        const CuentaLado a = ContarCombinacion<K>(g1_[i], X_, G);
        const CuentaLado b = ContarCombinacion<K>(g2_[i], X_, G);
        return {a.portadores, a.faltantes, b.portadores, b.faltantes};
    }

private:
    const std::vector<TablaGenotipos>& g1_;
    const std::vector<TablaGenotipos>& g2_;
    const Variables<K>& X_;
};

}  // namespace trvx
