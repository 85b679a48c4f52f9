#pragma once
// Counts for the scan's enumeration, reusing the AND of the planes of a
// prefix of the combination (variables 1..K-1 with their groups) across the
// last variable, and the OR of the prefix's code-0 planes.
//
// Level j (1..K-1) holds, per study and group of individuals, the 3^j rows
// AND(plane[v1][g1], ..., plane[vj][gj]) in lexicographic order of (g1..gj),
// and one row OR(plane[v1][0], ..., plane[vj][0]). Levels are built per study
// on first use after a variable of the prefix changed; the missing counts
// of the whole combination are kept per study until the last variable
// changes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "datos/AlmacenGenotipos.h"
#include "escaneo/nucleos/NucleoNueve.h"
#include "escaneo/nucleos/Nucleos.h"

namespace trvx {

template <int K>
class ContadorPrefijo {
public:
    ContadorPrefijo(const std::vector<TablaGenotipos>& grupo1, const std::vector<TablaGenotipos>& grupo2,
                    std::int32_t numEstudios)
        : nucleo_(ElegirNucleoNueve(grupo1.empty() ? 0 : std::max(grupo1[0].Palabras(), grupo2[0].Palabras()))) {
        for (std::int32_t s = 0; s < numEstudios; ++s)
            estudios_.push_back({Lado(grupo1[static_cast<std::size_t>(s)]),
                                 Lado(grupo2[static_cast<std::size_t>(s)]), 0, false});
    }

    // Sets variable j (0-based) of the combination.
    void FijarVariable(int j, std::int32_t v) {
        X_[static_cast<std::size_t>(j)] = v;
        for (auto& e : estudios_) {
            if (e.niveles > j) e.niveles = j;
            e.faltantesListos = false;
        }
    }
    const Variables<K>& X() const { return X_; }

    // Missing counts of the combination in study s (1-based).
    void Faltantes(std::int32_t s, std::int32_t& nulF, std::int32_t& nulC) {
        Estudio& e = Preparar(s);
        if (!e.faltantesListos) {
            e.nulF = e.f.Faltantes(X_[K - 1]);
            e.nulC = e.c.Faltantes(X_[K - 1]);
            e.faltantesListos = true;
        }
        nulF = e.nulF;
        nulC = e.nulC;
    }

    // Row of carriers of the prefix group `p` (index of (g1..gK-1)) and the
    // last variable's group gK: counts only the carriers.
    void Portadores(std::int32_t s, int p, int gK, std::int32_t& A, std::int32_t& C) {
        Estudio& e = Preparar(s);
        A = e.f.Portadores(p, X_[K - 1], gK);
        C = e.c.Portadores(p, X_[K - 1], gK);
    }

    // Carriers of the prefix group `p` with each group 1, 2, 3 of the last
    // variable, in one pass over the rows.
    void PortadoresTres(std::int32_t s, int p, std::int32_t A[3], std::int32_t C[3]) {
        Estudio& e = Preparar(s);
        e.f.Tres(p, X_[K - 1], A);
        e.c.Tres(p, X_[K - 1], C);
    }

    // Carriers of the prefix groups p0, p0 + 1, p0 + 2 with each group 1, 2,
    // 3 of the last variable (nine counts, row by row), in one pass over the
    // words: the last variable's planes are read once for the three rows.
    // Requires K >= 2.
    // The same pass yields the missing counts of the combination.
    void PortadoresNueve(std::int32_t s, int p0, std::int32_t A[9], std::int32_t C[9]) {
        Estudio& e = Preparar(s);
        const std::int32_t nulF = e.f.Nueve(nucleo_, p0, X_[K - 1], A);
        const std::int32_t nulC = e.c.Nueve(nucleo_, p0, X_[K - 1], C);
        if (!e.faltantesListos) {
            e.nulF = nulF;
            e.nulC = nulC;
            e.faltantesListos = true;
        }
    }

    Cuenta Contar(std::int32_t s, const Grupos<K>& G) {
        int p = 0;
        for (int i = 0; i + 1 < K; ++i) p = p * 3 + (G[static_cast<std::size_t>(i)] - 1);
        Cuenta c;
        Faltantes(s, c.NulF, c.NulC);
        Portadores(s, p, G[K - 1], c.A, c.C);
        return c;
    }

private:
    static constexpr int Filas(int j) {
        int r = 1;
        for (int i = 0; i < j; ++i) r *= 3;
        return r;
    }
    static constexpr int Desplazamiento(int j) {  // first row of level j
        int r = 0;
        for (int i = 1; i < j; ++i) r += Filas(i);
        return r;
    }

    struct Lado {
        explicit Lado(const TablaGenotipos& tabla)
            : t(&tabla),
              w(tabla.Palabras()),
              y(static_cast<std::size_t>(Desplazamiento(K)) * tabla.Palabras()),
              o(static_cast<std::size_t>(K) * tabla.Palabras()) {}
        const TablaGenotipos* t;
        std::size_t w;
        std::vector<std::uint64_t> y;  // AND rows of levels 1..K-1
        std::vector<std::uint64_t> o;  // OR row of each level (row j - 1 for level j)

        const std::uint64_t* FilaY(int j, int p) const {
            return y.data() + static_cast<std::size_t>(Desplazamiento(j) + p) * w;
        }
        const std::uint64_t* FilaO(int j) const { return o.data() + static_cast<std::size_t>(j - 1) * w; }

        // Builds level j from level j - 1 and variable v (of member j).
        void Construir(int j, std::int32_t v) {
            std::uint64_t* dy = y.data() + static_cast<std::size_t>(Desplazamiento(j)) * w;
            std::uint64_t* dO = o.data() + static_cast<std::size_t>(j - 1) * w;
            if (j == 1) {
                for (int g = 1; g <= 3; ++g)
                    std::copy_n(t->Plano(v, g), w, dy + static_cast<std::size_t>(g - 1) * w);
                std::copy_n(t->Plano(v, 0), w, dO);
                return;
            }
            for (int p = 0; p < Filas(j - 1); ++p)
                for (int g = 1; g <= 3; ++g)
                    trvx::FilaY(dy + static_cast<std::size_t>(p * 3 + g - 1) * w, FilaY(j - 1, p), t->Plano(v, g), w);
            trvx::FilaO(dO, FilaO(j - 1), t->Plano(v, 0), w);
        }
        std::int32_t Faltantes(std::int32_t v) const {
            if constexpr (K == 1) return ContarFilas(t->Plano(v, 0), w);
            else return ContarO(FilaO(K - 1), t->Plano(v, 0), w);
        }
        // Nine carrier counts of the prefix rows p0..p0+2 with the last
        // variable v; returns the missing count of the combination.
        std::int32_t Nueve(NucleoNueve nucleo, int p0, std::int32_t v, std::int32_t n[9]) const {
            const PlanosVariable q{{t->Plano(v, 0), t->Plano(v, 1), t->Plano(v, 2), t->Plano(v, 3)}};
            if (nucleo) return nucleo(FilaY(K - 1, p0), FilaO(K - 1), q, w, n);
            return ContarNueveEscalar(FilaY(K - 1, p0), FilaO(K - 1), q, w, n);
        }
        void Tres(int p, std::int32_t v, std::int32_t n[3]) const {
            const std::uint64_t* q1 = t->Plano(v, 1);
            const std::uint64_t* q2 = t->Plano(v, 2);
            const std::uint64_t* q3 = t->Plano(v, 3);
            std::int32_t n1 = 0, n2 = 0, n3 = 0;
            if constexpr (K == 1) {
                n1 = ContarFilas(q1, w);
                n2 = ContarFilas(q2, w);
                n3 = ContarFilas(q3, w);
            } else {
                const std::uint64_t* r = FilaY(K - 1, p);
                for (std::size_t i = 0; i < w; ++i) {
                    const std::uint64_t x = r[i];
                    n1 += Popcount(x & q1[i]);
                    n2 += Popcount(x & q2[i]);
                    n3 += Popcount(x & q3[i]);
                }
            }
            n[0] = n1;
            n[1] = n2;
            n[2] = n3;
        }
        std::int32_t Portadores(int p, std::int32_t v, int g) const {
            if constexpr (K == 1) return ContarFilas(t->Plano(v, g), w);
            else return ContarY(FilaY(K - 1, p), t->Plano(v, g), w);
        }
    };

    struct Estudio {
        Lado f, c;
        int niveles = 0;  // levels 1..niveles are up to date
        bool faltantesListos = false;
        std::int32_t nulF = 0, nulC = 0;
    };

    Estudio& Preparar(std::int32_t s) {
        Estudio& e = estudios_[static_cast<std::size_t>(s - 1)];
        if constexpr (K > 1) {
            while (e.niveles < K - 1) {
                ++e.niveles;
                e.f.Construir(e.niveles, X_[static_cast<std::size_t>(e.niveles - 1)]);
                e.c.Construir(e.niveles, X_[static_cast<std::size_t>(e.niveles - 1)]);
            }
        }
        return e;
    }

    Variables<K> X_{};
    std::vector<Estudio> estudios_;
    NucleoNueve nucleo_;
};

}  // namespace trvx
