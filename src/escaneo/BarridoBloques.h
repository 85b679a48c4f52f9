#pragma once
// The first study of the hard and fuzzy scans (intermediate records off),
// counted by the block kernels: a prefix (the first K - 1 variables of the
// combination) against the last variables 16 at a time, in the interleaved
// copy of study 1's tables. What it hands on are the study-1 passes: the
// (last variable, group) cells whose Z test passes exactly, in scan order
// (last variable ascending, then group). Everything else fails study 1 and,
// with intermediate records off, writes nothing.
//
// The sweep may be blocked: the prefixes that differ only in their last
// variable u (the first variable of a pair scan), a block of them against
// one block of last variables at a time, so that the last variables'
// vectors are read from the first-level cache by every prefix of the block.
// Passes are then found out of scan order and are handed on per u (each in
// scan order), the caller keeping the order of the u.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "escaneo/DecisionZ.h"
#include "escaneo/nucleos/NucleoBloque.h"
#include "escaneo/nucleos/TablaEntrelazada.h"

namespace trvx {

// The rows of a prefix in one group of individuals, in 32-bit words: the
// AND of the planes of its variables for every group tuple (lexicographic),
// and the OR of their code-0 planes (only with 4 stored planes).
class FilasPrefijo {
public:
    // Level 1: the planes of variable v.
    void Iniciar(const TablaEntrelazada& t, std::int32_t v);
    // The next level: `previo` with each group of variable v.
    void Extender(const FilasPrefijo& previo, const TablaEntrelazada& t, std::int32_t v);
    // Level 1 for the individuals of `dentro` alone (bit j of word i:
    // individual 32 i + j of the table; none past the last): the planes of v
    // restricted to them, so that a kernel counts the cells of that group of
    // individuals. Its missing count is theirs with 3 planes; with 4 it
    // exceeds theirs by the individuals outside `dentro`, whom the missing
    // row then holds.
    void IniciarEn(const TablaEntrelazada& t, std::int32_t v, const std::uint32_t* dentro);
    int Filas() const { return filas_; }
    LadoBloque Lado(const TablaEntrelazada& t, std::int32_t bloque) const;

private:
    void PartirNibbles(std::size_t W);
    void ListarAusentes(const TablaEntrelazada& t);
    void ListarAusentesPadre(const FilasPrefijo& previo, const TablaEntrelazada& t, std::int32_t v);
    int filas_ = 0;
    std::int32_t individuos_ = -1;  // the group's individuals; -1: the table's
    std::vector<std::uint32_t> y_, o_, n_, ausentes_, ausentesPadre_;
    bool listados_ = false, listadosPadre_ = false;
    std::vector<std::uint8_t> ocupadas_;
};

// The prefix rows of both groups.
struct PrefijoBloque {
    FilasPrefijo f, c;
};

// The slots of a many-prefix kernel call (SalidaPrefijos) and what they
// point to.
class HuecosPrefijos {
public:
    // Room for m prefixes of R rows; `salida` points to it.
    void Asegurar(int R, std::size_t m);
    SalidaPrefijos salida;

private:
    std::vector<std::int32_t> A_, C_, nulF_, nulC_, prefijos_;
    std::vector<std::uint16_t> candidatos_;
};

// Study 1's case and control tables in the interleaved layout.
struct TablasEntrelazadas {
    // Throws std::bad_alloc.
    TablasEntrelazadas(const TablaGenotipos& casos, const TablaGenotipos& controles) : f(casos), c(controles) {}
    TablasEntrelazadas(TablaEntrelazada casos, TablaEntrelazada controles)
        : f(std::move(casos)), c(std::move(controles)) {}
    TablaEntrelazada f, c;
};

class BarridoBloques {
public:
    // Copies study 1's tables into the interleaved layout. Throws std::bad_alloc.
    BarridoBloques(const TablaGenotipos& casos, const TablaGenotipos& controles, NucleoBloque nucleo,
                   const CriterioZ& criterio);
    // Over tables already interleaved, shared, not copied.
    BarridoBloques(std::shared_ptr<const TablasEntrelazadas> tablas, NucleoBloque nucleo, const CriterioZ& criterio);
    // A sweep of its own (for another thread) over the same tables.
    BarridoBloques Gemelo() const { return BarridoBloques(tablas_, nucleo_, *criterio_); }
    // Decides the cells from now on by `criterio` (same totals and
    // correction, another threshold), its screen included; it must outlive
    // the sweep's use of it. A sweep may call this from its aprobado; the
    // passes of the other prefixes against the same block of last
    // variables may then still be those of the criterion before.
    void FijarCriterio(const CriterioZ& criterio) {
        criterio_ = &criterio;
        criba_ = criterio.Criba();
    }

    std::int32_t NumVariables() const { return f_.NumVariables(); }
    const TablaEntrelazada& Casos() const { return f_; }
    const TablaEntrelazada& Controles() const { return c_; }

    // Calls aprobado(w, celda) for every study-1 pass of the prefix with a
    // last variable w in ultimo + 1 .. NumVariables(), in scan order.
    template <class Aprobado>
    void Recorrer(const PrefijoBloque& prefijo, std::int32_t ultimo, Aprobado&& aprobado) {
        for (std::int32_t b = ultimo / TablaEntrelazada::kCarriles; b < f_.NumBloques(); ++b)
            Bloque(prefijo, b, ultimo, aprobado);
    }

    // The prefixes whose last variable is v = v0..v1, blocked: prefijos[v - v0]
    // holds the rows of the prefix ending in v, whose last variables are
    // v + 1 .. NumVariables(). Calls aprobado(v, w, celda) for every study-1
    // pass, in scan order for each v. `padre`, when given, is the prefix
    // every one of them extends (their variables but the last): a kernel
    // that derives rows from it gets its cells, counted once per block.
    template <class Aprobado>
    void RecorrerPares(const std::vector<PrefijoBloque>& prefijos, std::int32_t v0, std::int32_t v1,
                       Aprobado&& aprobado) {
        RecorrerPares(prefijos, v0, v1, nullptr, aprobado);
    }
    template <class Aprobado>
    void RecorrerPares(const std::vector<PrefijoBloque>& prefijos, std::int32_t v0, std::int32_t v1,
                       const PrefijoBloque* padre, Aprobado&& aprobado) {
        RecorrerPares(prefijos, v0, v1, padre, 0, f_.NumBloques(), aprobado);
    }
    // Only the last variables of blocks b0 .. b1 - 1 (a segment of the
    // stream): the passes of each v, in scan order within the segment.
    template <class Aprobado>
    void RecorrerPares(const std::vector<PrefijoBloque>& prefijos, std::int32_t v0, std::int32_t v1,
                       const PrefijoBloque* padre, std::int32_t b0, std::int32_t b1, Aprobado&& aprobado) {
        // The prefixes' sides are made once; only the block changes.
        const int R = PrepararLados(prefijos, v0, v1);
        const bool delPadre = padre && padre->f.Filas() == 3 && R == 9 && f_.Planos() == 3 &&
                              NucleoDerivaDelPadre(nucleo_);
        // All the prefixes against a block in one call, where the kernel
        // has that call and no row is derived from `padre`.
        const bool juntos = !delPadre && nucleoPrefijos_;
        if (juntos) huecos_.Asegurar(R, static_cast<std::size_t>(v1 - v0 + 1));
        const std::int32_t hasta = b1 < f_.NumBloques() ? b1 : f_.NumBloques();
        for (std::int32_t b = std::max(b0, v0 / TablaEntrelazada::kCarriles); b < hasta; ++b) {
            if (delPadre) ContarPadre(*padre, b);
            // The prefixes with some w > v in this block: v < 16 (b + 1).
            const std::int32_t ultimoV = std::min(v1, (b + 1) * TablaEntrelazada::kCarriles - 1);
            PonerBloque(v0, ultimoV, b, delPadre);
            if (juntos) {
                // The passes of all the prefixes against block b, in scan order.
                PasesJuntos(v0, ultimoV, R, b);
                for (const PaseJunto& p : pasesJuntos_) aprobado(p.v, p.w, p.celda);
            } else {
                for (std::int32_t v = v0; v <= ultimoV; ++v)
                    Bloque(lados_[static_cast<std::size_t>(v - v0)], R, b, v,
                           [&](std::int32_t w, int celda) { aprobado(v, w, celda); });
            }
        }
    }

private:
    template <class Aprobado>
    void Bloque(const PrefijoBloque& prefijo, std::int32_t b, std::int32_t ultimo, Aprobado&& aprobado) {
        Bloque(LadosBloque{prefijo.f.Lado(f_, b), prefijo.c.Lado(c_, b)}, prefijo.f.Filas(), b, ultimo, aprobado);
    }

    // The lanes w of block b with w > ultimo and w <= NumVariables().
    std::uint32_t Validos(std::int32_t b, std::int32_t ultimo) const {
        const std::int32_t primera = b * TablaEntrelazada::kCarriles + 1;
        std::uint32_t validos = 0xffff;
        if (ultimo >= primera) validos &= 0xffffu << (ultimo - primera + 1);
        const std::int32_t fuera = primera + TablaEntrelazada::kCarriles - 1 - f_.NumVariables();
        if (fuera > 0) validos &= 0xffffu >> fuera;
        return validos & 0xffffu;
    }

    // One kernel call: lanes w of block b with w > ultimo.
    template <class Aprobado>
    void Bloque(const LadosBloque& lados, int R, std::int32_t b, std::int32_t ultimo, Aprobado&& aprobado) {
        if (candidatos_.size() < static_cast<std::size_t>(3 * R)) Asegurar(R);  // grown once, rarely
        nucleo_(lados.f, lados.c, R, criba_, salida_);
        Aprobar(salida_.A, salida_.C, salida_.nulF, salida_.nulC, salida_.candidatos, R, Validos(b, ultimo), b,
                aprobado);
    }

    // The sides of prefixes v0..v1 (prefijos[v - v0]) in lados_, for block 0;
    // returns their rows.
    int PrepararLados(const std::vector<PrefijoBloque>& prefijos, std::int32_t v0, std::int32_t v1);
    // Block b in the sides of prefixes v0..ultimoV, with the first
    // variable's cells when `delPadre`, and their wanted lanes in validos_.
    void PonerBloque(std::int32_t v0, std::int32_t ultimoV, std::int32_t b, bool delPadre);
    // A study-1 pass of a many-prefix call.
    struct PaseJunto {
        std::int32_t v, w;
        int celda;
    };
    // The many-prefix kernel call of prefixes v0..ultimoV against block b
    // (lados_, validos_ set) and the exact test of its candidates: the
    // passes in pasesJuntos_.
    void PasesJuntos(std::int32_t v0, std::int32_t ultimoV, int R, std::int32_t b);

    // The exact test of the candidate cells of one prefix against block b
    // (lanes of `validos`): aprobado(w, celda) for each pass, lane by lane,
    // then cell by cell.
    template <class Aprobado>
    void Aprobar(const std::int32_t* A, const std::int32_t* C, const std::int32_t* nulF, const std::int32_t* nulC,
                 const std::uint16_t* candidatos, int R, std::uint32_t validos, std::int32_t b, Aprobado&& aprobado) {
        const std::int32_t primera = b * TablaEntrelazada::kCarriles + 1;
        std::uint32_t alguno = 0;
        for (int i = 0; i < 3 * R; ++i) alguno |= candidatos[i];
        alguno &= validos;
        while (alguno) {
            const int l = __builtin_ctz(alguno);
            alguno &= alguno - 1;
            for (int i = 0; i < 3 * R; ++i) {
                if (!((candidatos[i] >> l) & 1)) continue;
                const std::size_t j = static_cast<std::size_t>(i * TablaEntrelazada::kCarriles + l);
                if (criterio_->Calcular(A[j], nulF[l], C[j], nulC[l]) == Veredicto::Pasa) aprobado(primera + l, i);
            }
        }
    }
    void Asegurar(int R);
    // The cells of `padre` (3 rows) against block b, in padreA_, padreC_.
    void ContarPadre(const PrefijoBloque& padre, std::int32_t b);

    std::shared_ptr<const TablasEntrelazadas> tablas_;
    const TablaEntrelazada& f_;
    const TablaEntrelazada& c_;
    NucleoBloque nucleo_;
    const CriterioZ* criterio_;
    ParametrosCriba criba_;
    std::vector<std::int32_t> A_, C_;
    std::vector<std::uint16_t> candidatos_;
    std::vector<LadosBloque> lados_;
    std::vector<std::uint16_t> validos_;
    NucleoPrefijos nucleoPrefijos_;
    HuecosPrefijos huecos_;
    std::vector<PaseJunto> pasesJuntos_;
    SalidaBloque salida_;
    std::vector<std::int32_t> padreA_, padreC_;
    std::vector<std::uint16_t> padreCandidatos_;
    SalidaBloque salidaPadre_;
};

}  // namespace trvx
