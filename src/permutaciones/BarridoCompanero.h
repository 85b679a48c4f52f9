#pragma once
// One thread's partner sweeps (permutaciones/Companeros.h): the relabelling
// of a member's studies and the sweep of the member against every variable
// outside it, all its group tuples at once (the member is the prefix of the
// combination, the partner its last variable), on the block kernels.
//
// Every study is held pooled, its cases then its controls, in the kernels'
// layout. A relabelling is then a mask of each study's pooled individuals:
// the kernel counts the cells of the member's rows restricted to the
// relabelled cases, and the controls' cells are the pooled cells (counted
// once per member) less those. The kernel's two groups of individuals carry
// two relabellings' cases at once. Each study's block is screened at the
// running maxima, a later study counted only while some cell of the block
// is still able to raise one, and the Z test is computed only for the cells
// that no study's screen rules out: a group that one study keeps weak (a
// rare genotype there) has a low maximum, which study 1's cells pass by the
// thousands. The Z2 of every study is the Z test's on the exact counts, so
// each figure is the weakest-study Z2 that a result row of the relabelled
// studies would show.
#include <cstdint>
#include <vector>

#include "escaneo/BarridoBloques.h"
#include "escaneo/nucleos/NucleoBloque.h"
#include "escaneo/nucleos/TablaEntrelazada.h"
#include "permutaciones/Barajado.h"
#include "permutaciones/Companeros.h"

namespace trvx {

// What every sweep reads, made once on the calling thread (the kernel
// choice is read here, so a wrong setting fails before any thread starts).
// Throws std::bad_alloc, and ErrorFatal for a kernel setting this processor
// cannot follow.
struct PreparadoCompaneros {
    explicit PreparadoCompaneros(const TablasCompaneros& t);
    const TablasCompaneros& tablas;
    std::vector<ListaEstudio> listas;        // each study's individuals with data
    std::vector<TablaEntrelazada> reunidos;  // each study pooled
    NucleoBloque nucleo = nullptr;
    CribaBloque criba = nullptr;
};

class BarridoCompanero {
public:
    explicit BarridoCompanero(const PreparadoCompaneros& d);
    BarridoCompanero(const BarridoCompanero&) = delete;
    BarridoCompanero& operator=(const BarridoCompanero&) = delete;

    // T(m, G, p0 + k) in T[k * 3^n + t] for the group tuples G of index t
    // (Companeros.h) and k < r (1 or 2); n is the member's size.
    void Barrer(const Miembro& m, std::int32_t p0, int r, std::uint64_t semilla, double* T);
    // The same sweep of the member of one variable v under case labels made
    // elsewhere: casos[k] holds, per study, the mask of its pooled
    // individuals that are cases in relabelling k (bit q of word q / 32: the
    // case table's column q, or the control table's column q - nF), in
    // words of the pooled table's Palabras(); every study must keep its
    // number of cases. T(k, g) in T[k][g - 1].
    void BarrerConCasos(std::int32_t v, int m, const std::vector<std::vector<std::uint32_t>>* const casos[2],
                        double T[2][3]);

private:
    // One stratum of a study's individuals with data, by their joint code at
    // the member: their positions in the pooled list (j for the case table's
    // column j, nF + j for the control table's), in file order, and the
    // cases among them.
    struct Estrato {
        std::uint64_t codigo = 0;
        std::vector<std::int32_t> miembros;
        std::int32_t casos = 0;
    };
    // A group's running maximum and the screen it makes.
    struct Maximo {
        bool alguno = false;
        double valor = 0;
        ParametrosCriba criba;
    };
    // One relabelling, study by study: its cases pooled, the member's rows
    // over them, what the kernel's missing counts hold beyond the cases'.
    struct Reetiquetado {
        std::vector<std::vector<std::uint32_t>> casos;
        std::vector<FilasPrefijo> filas;
        std::vector<std::int32_t> fuera;
        std::vector<Maximo> maximos;  // one per group tuple
    };
    // One study's counts of the block at hand, as the kernel writes them:
    // the first relabelling's cells in A, the second's in C.
    struct CuentasBloque {
        std::vector<std::int32_t> A, C;
        std::int32_t nulF[16] = {}, nulC[16] = {};
    };

    // The member's pooled cells and the buffers of its rows.
    void Fijar(const Miembro& m);
    // The member's strata, for its relabellings.
    void Estratificar();
    void ContarReunido();
    // The member's rows in table P, over the individuals of `dentro` (all
    // when null), in `destino`.
    void Filas(const TablaEntrelazada& P, const std::uint32_t* dentro, FilasPrefijo& destino);
    // Makes the case labels of relabelling p in r.casos.
    void Reetiquetar(std::int32_t p, std::uint64_t semilla, Reetiquetado& r);
    // Sweeps the member with the case labels of r_[0..m - 1].
    void BarrerEtiquetados(int m, double* T);
    // The member's rows over r.casos and the screens' start.
    void Etiquetar(Reetiquetado& r);
    void Bloque(std::int32_t b, int m);
    // Counts block b of study s for the relabellings at hand.
    void Contar(std::size_t s, std::int32_t b, int m);
    // Study s's Z2 of cell i, lane l, for relabelling k.
    double Z2(std::size_t s, std::int32_t b, int k, int l, int i) const;
    // Clears in quedan the lanes of each cell whose study-s Z2 the screen
    // proves below its group tuple's maximum, for relabelling k.
    void Cribar(std::size_t s, std::int32_t b, int k, std::uint16_t* quedan);
    void Ajustar(Maximo& x, double valor) const;

    const PreparadoCompaneros& d_;
    std::vector<std::vector<Estrato>> estratos_;
    Miembro miembro_;       // whose pooled cells those are
    Miembro estratificado_;  // whose strata those are
    int filas_ = 0;    // the member's rows (group tuples): 3^n
    int celdasBloque_ = 0;  // a block's cells, as the kernel writes them: 3 x filas_ x 16
    std::vector<std::int32_t> baraja_;
    FilasPrefijo niveles_[2];  // the member's rows but the last variable's, while they are made
    // Per study, the member's cells over all its pooled individuals, block
    // by block as the kernel writes them, and the lanes' missing counts.
    std::vector<std::vector<std::int32_t>> celdas_, faltantes_;
    Reetiquetado r_[2];
    std::vector<std::uint16_t> quedan_[2];
    std::vector<CuentasBloque> cuentas_;
    std::vector<std::int32_t> Cv_;
    std::vector<std::uint16_t> candidatos_;
    SalidaBloque salida_, vista_;
};

}  // namespace trvx
