/*
 * Turns a prefix of fixed variables into the bit rows and side lists that the block kernels read,
 * and runs those kernels over blocks of last variables. A prefix level starts with Iniciar or
 * IniciarEn and grows by one variable with Extender; Lado then passes raw pointers into its
 * vectors to a kernel. To sweep several prefixes together, PrepararLados comes first, then
 * PonerBloque for each block, then PasesJuntos, which also needs the slots sized by
 * HuecosPrefijos::Asegurar. Words here are 32 bits wide, so individual j (from 0) is bit j % 32 of
 * word j / 32.
 */
#include "escaneo/BarridoBloques.h"

#include <bit>
#include <utility>

namespace trvx {

void FilasPrefijo::Iniciar(const TablaEntrelazada& t, std::int32_t v) {
    const std::size_t W = t.Palabras();
    filas_ = 3;
    y_.resize(3 * W);
    // With 3 planes this stays zero, and the missing individuals are instead those found in no
    // row.
    o_.assign(W, 0);
    for (int g = 0; g < 3; ++g)
        for (std::size_t i = 0; i < W; ++i) y_[static_cast<std::size_t>(g) * W + i] = t.Palabra(v, g, i);
    if (t.Planos() == 4)
        for (std::size_t i = 0; i < W; ++i) o_[i] = t.Palabra(v, 3, i);
    PartirNibbles(W);
    ListarAusentes(t);
    ausentesPadre_.clear();
    listadosPadre_ = false;
    // Negative means no restriction: Lado then reports the table's own individual count.
    individuos_ = -1;
}

// Like Iniciar, but only the individuals set in `dentro` (one word per table word) stay in the
// rows. Bits past the last individual must be zero there, since the popcount takes them unmasked.
void FilasPrefijo::IniciarEn(const TablaEntrelazada& t, std::int32_t v, const std::uint32_t* dentro) {
    const std::size_t W = t.Palabras();
    filas_ = 3;
    y_.resize(3 * W);
    o_.assign(W, 0);
    individuos_ = 0;
    for (std::size_t i = 0; i < W; ++i) individuos_ += std::popcount(dentro[i]);
    for (int g = 0; g < 3; ++g)
        for (std::size_t i = 0; i < W; ++i) y_[static_cast<std::size_t>(g) * W + i] = t.Palabra(v, g, i) & dentro[i];
    if (t.Planos() == 4) {
        const std::int32_t N = t.NumIndividuos();
        for (std::size_t i = 0; i < W; ++i) {
            // Individuals left outside count as missing, but padding bits must not: with N = 70,
            // word 2 has resto = 6 and validos = 0x3f.
            const std::int32_t resto = N - static_cast<std::int32_t>(32 * i);
            const std::uint32_t validos = resto >= 32 ? ~0u : (1u << resto) - 1;
            o_[i] = (t.Palabra(v, 3, i) & dentro[i]) | (validos & ~dentro[i]);
        }
    }
    PartirNibbles(W);
    ListarAusentes(t);
    ausentesPadre_.clear();
    listadosPadre_ = false;
}

// Splits each row p into two runs of W words, low nibbles at 2p * W and high ones right after,
// each byte then holding 0..15: byte 0xa5 gives 0x05 and 0x0a. Needs filas_ and y_ already set. It
// also marks the rows that hold anyone, one byte per three rows: row 7 is bit 1 of byte 2.
void FilasPrefijo::PartirNibbles(std::size_t W) {
    ocupadas_.assign(static_cast<std::size_t>(filas_ / 3), 0);
    n_.resize(2 * y_.size());
    for (int p = 0; p < filas_; ++p) {
        const std::uint32_t* y = y_.data() + static_cast<std::size_t>(p) * W;
        std::uint32_t* bajo = n_.data() + static_cast<std::size_t>(2 * p) * W;
        std::uint32_t* alto = bajo + W;
        std::uint32_t alguno = 0;
        for (std::size_t i = 0; i < W; ++i) {
            bajo[i] = y[i] & 0x0f0f0f0fu;
            alto[i] = (y[i] >> 4) & 0x0f0f0f0fu;
            alguno |= y[i];
        }
        if (alguno) ocupadas_[static_cast<std::size_t>(p / 3)] |= static_cast<std::uint8_t>(1u << (p % 3));
    }
}

// Row p * 3 + g is row p of `previo` limited to plane g of v, so previous row 2 with g = 1 gives
// row 7 and the last variable added varies fastest. `previo` must be another object built on the
// same table, because filas_ and y_ are overwritten before it is read.
void FilasPrefijo::Extender(const FilasPrefijo& previo, const TablaEntrelazada& t, std::int32_t v) {
    const std::size_t W = t.Palabras();
    filas_ = previo.filas_ * 3;
    y_.resize(static_cast<std::size_t>(filas_) * W);
    o_.resize(W);
    // Each plane word is fetched from the interleaved table once and reused for every previous
    // row, 64 words at a time; W = 100 takes stretches of 64 and 36.
    std::uint32_t planos[3][64];
    for (std::size_t ini = 0; ini < W; ini += 64) {
        const std::size_t n = W - ini < 64 ? W - ini : 64;
        for (int g = 0; g < 3; ++g)
            for (std::size_t i = 0; i < n; ++i) planos[g][i] = t.Palabra(v, g, ini + i);
        for (int p = 0; p < previo.filas_; ++p)
            for (int g = 0; g < 3; ++g) {
                const std::uint32_t* a = previo.y_.data() + static_cast<std::size_t>(p) * W + ini;
                std::uint32_t* d = y_.data() + static_cast<std::size_t>(p * 3 + g) * W + ini;
                for (std::size_t i = 0; i < n; ++i) d[i] = a[i] & planos[g][i];
            }
    }
    // Missing in one variable is enough to be missing in the whole prefix.
    for (std::size_t i = 0; i < W; ++i) o_[i] = previo.o_[i] | (t.Planos() == 4 ? t.Palabra(v, 3, i) : 0);
    PartirNibbles(W);
    ListarAusentes(t);
    ListarAusentesPadre(previo, t, v);
    individuos_ = previo.individuos_;
}

void FilasPrefijo::ListarAusentesPadre(const FilasPrefijo& previo, const TablaEntrelazada& t, std::int32_t v) {
    // With 3 planes and a previous level of 3 rows: the individuals of each
    // of its rows a that v's planes leave out (v missing), as individual |
    // a << 30, by row, while they are few.
    ausentesPadre_.clear();
    listadosPadre_ = false;
    if (t.Planos() != 3 || previo.filas_ != 3) return;
    const std::size_t W = t.Palabras(), limite = 2 * W;
    for (std::uint32_t a = 0; a < 3; ++a)
        for (std::size_t i = 0; i < W; ++i) {
            const std::uint32_t fuera = ~(t.Palabra(v, 0, i) | t.Palabra(v, 1, i) | t.Palabra(v, 2, i));
            for (std::uint32_t x = previo.y_[a * W + i] & fuera; x; x &= x - 1) {
                // Past the limit the partial list is abandoned with listadosPadre_ still false, so
                // Lado reports -1 and not a short count. In an entry the top two bits are the row:
                // individual 37 of row 2 is 37 | 2 << 30.
                if (ausentesPadre_.size() == limite) return;
                ausentesPadre_.push_back(
                    (static_cast<std::uint32_t>(32 * i) + static_cast<std::uint32_t>(std::countr_zero(x))) | a << 30);
            }
        }
    listadosPadre_ = true;
}

void FilasPrefijo::ListarAusentes(const TablaEntrelazada& t) {
    // With 3 planes the rows split the individuals with no code 0 in the
    // prefix; those in no row are listed while they are few (a kernel then
    // reads one bit per listed individual instead of counting a row). An
    // individual in no variable's planes (an import's padding) is in no
    // last variable's planes either, so it changes no count and is left out.
    ausentes_.clear();
    // Set to true only after the full pass, which keeps an empty list (nobody missing, count 0)
    // distinct from one given up at the limit (-1).
    listados_ = false;
    if (t.Planos() != 3) return;
    const std::size_t W = t.Palabras();
    const std::size_t limite = 2 * W;
    const std::int32_t N = t.NumIndividuos();
    for (std::size_t i = 0; i < W; ++i) {
        std::uint32_t alguno = 0;
        for (int p = 0; p < filas_; ++p) alguno |= y_[static_cast<std::size_t>(p) * W + i];
        const std::int32_t resto = N - static_cast<std::int32_t>(32 * i);
        const std::uint32_t validos = (resto >= 32 ? ~0u : (1u << resto) - 1) & t.Presentes(i);
        for (std::uint32_t fuera = validos & ~alguno; fuera; fuera &= fuera - 1) {
            if (ausentes_.size() == limite) return;
            ausentes_.push_back(static_cast<std::uint32_t>(32 * i) + static_cast<std::uint32_t>(std::countr_zero(fuera)));
        }
    }
    listados_ = true;
}

// The pointers are borrowed: refilling this object may move its vectors, so a side must be taken
// again after that.
LadoBloque FilasPrefijo::Lado(const TablaEntrelazada& t, std::int32_t bloque) const {
    LadoBloque l;
    l.filas = y_.data();
    l.faltan = o_.data();
    l.nibbles = n_.data();
    l.ocupadas = ocupadas_.data();
    l.bloque = t.Bloque(bloque);
    l.palabras = t.Palabras();
    l.planos = t.Planos();
    l.individuos = individuos_ >= 0 ? individuos_ : t.NumIndividuos();
    l.totales = t.Totales(bloque);
    l.listaAusentes = ausentes_.data();
    l.ausentes = listados_ ? static_cast<std::int32_t>(ausentes_.size()) : -1;
    l.listaPadre = ausentesPadre_.data();
    l.ausentesPadre = listadosPadre_ ? static_cast<std::int32_t>(ausentesPadre_.size()) : -1;
    return l;
}

BarridoBloques::BarridoBloques(const TablaGenotipos& casos, const TablaGenotipos& controles, NucleoBloque nucleo,
                               const CriterioZ& criterio)
    : BarridoBloques(std::make_shared<const TablasEntrelazadas>(casos, controles), nucleo, criterio) {}

// The tables are shared, but only the address of `criterio` is kept, so it must outlive this
// object.
BarridoBloques::BarridoBloques(std::shared_ptr<const TablasEntrelazadas> tablas, NucleoBloque nucleo,
                               const CriterioZ& criterio)
    : tablas_(std::move(tablas)),
      f_(tablas_->f),
      c_(tablas_->c),
      nucleo_(nucleo),
      criterio_(&criterio),
      criba_(criterio.Criba()),
      nucleoPrefijos_(NucleoPrefijosDe(nucleo)) {}

// Fills padreA_ and padreC_ with the counts of a 3-row parent against block b: 3 rows by 3 groups,
// 9 cells of kCarriles counts. PonerBloque with delPadre hands them out, so both calls must name
// the same b.
void BarridoBloques::ContarPadre(const PrefijoBloque& padre, std::int32_t b) {
    if (padreCandidatos_.empty()) {
        padreA_.assign(9 * TablaEntrelazada::kCarriles, 0);
        padreC_.assign(9 * TablaEntrelazada::kCarriles, 0);
        padreCandidatos_.assign(9, 0);
        salidaPadre_.A = padreA_.data();
        salidaPadre_.C = padreC_.data();
        salidaPadre_.candidatos = padreCandidatos_.data();
    }
    // Counts only: the screen has nothing to decide here.
    nucleo_(padre.f.Lado(f_, b), padre.c.Lado(c_, b), 3, ParametrosCriba{}, salidaPadre_);
}

void HuecosPrefijos::Asegurar(int R, std::size_t m) {
    const std::size_t celdas = static_cast<std::size_t>(3 * R);
    // Both sizes matter: buffers made for R = 9, m = 2 have 54 cells, enough for the 36 of R = 3,
    // m = 4, but only 2 prefix slots.
    if (prefijos_.size() >= m && candidatos_.size() >= m * celdas) return;
    A_.assign(m * celdas * TablaEntrelazada::kCarriles, 0);
    C_.assign(m * celdas * TablaEntrelazada::kCarriles, 0);
    nulF_.assign(m * TablaEntrelazada::kCarriles, 0);
    nulC_.assign(m * TablaEntrelazada::kCarriles, 0);
    candidatos_.assign(m * celdas, 0);
    prefijos_.assign(m, 0);
    salida.A = A_.data();
    salida.C = C_.data();
    salida.nulF = nulF_.data();
    salida.nulC = nulC_.data();
    salida.candidatos = candidatos_.data();
    salida.prefijos = prefijos_.data();
}

// Takes the sides at block 0 as a placeholder; PonerBloque replaces what depends on the block.
// Needs v1 >= v0 and prefixes of one level, since the row count returned is that of the first.
int BarridoBloques::PrepararLados(const std::vector<PrefijoBloque>& prefijos, std::int32_t v0, std::int32_t v1) {
    const std::size_t m = static_cast<std::size_t>(v1 - v0 + 1);
    lados_.resize(m);
    validos_.resize(m);
    for (std::size_t i = 0; i < m; ++i) lados_[i] = {prefijos[i].f.Lado(f_, 0), prefijos[i].c.Lado(c_, 0)};
    return prefijos[0].f.Filas();
}

// Row pointers stay as PrepararLados left them, so moving to another block costs a few pointers
// and a lane mask per prefix.
void BarridoBloques::PonerBloque(std::int32_t v0, std::int32_t ultimoV, std::int32_t b, bool delPadre) {
    for (std::int32_t v = v0; v <= ultimoV; ++v) {
        LadosBloque& l = lados_[static_cast<std::size_t>(v - v0)];
        l.f.bloque = f_.Bloque(b);
        l.f.totales = f_.Totales(b);
        l.c.bloque = c_.Bloque(b);
        l.c.totales = c_.Totales(b);
        if (delPadre) {
            l.f.celdasPadre = padreA_.data();
            l.c.celdasPadre = padreC_.data();
        }
        validos_[static_cast<std::size_t>(v - v0)] = static_cast<std::uint16_t>(Validos(b, v));
    }
}

void BarridoBloques::PasesJuntos(std::int32_t v0, std::int32_t ultimoV, int R, std::int32_t b) {
    pasesJuntos_.clear();
    SalidaPrefijos& s = huecos_.salida;
    nucleoPrefijos_(lados_.data(), validos_.data(), ultimoV - v0 + 1, R, criba_, s);
    const std::size_t celdas = static_cast<std::size_t>(3 * R), kC = TablaEntrelazada::kCarriles;
    // Slots are not indexed by prefix: s.prefijos[j] tells which one slot j holds. With R = 3,
    // slot 2 starts at cell 18, that is 18 * kC in A and C, but at 2 * kC in nulF and nulC.
    for (int k = 0; k < s.llenos; ++k) {
        const std::size_t j = static_cast<std::size_t>(k);
        const std::int32_t v = v0 + s.prefijos[j];
        Aprobar(s.A + j * celdas * kC, s.C + j * celdas * kC, s.nulF + j * kC, s.nulC + j * kC,
                s.candidatos + j * celdas, R, 0xffffu, b,
                [&](std::int32_t w, int celda) { pasesJuntos_.push_back({v, w, celda}); });
    }
}

// Grows only: a smaller R uses the front of the buffers. The pointers in salida_ are renewed
// because assign may move the storage.
void BarridoBloques::Asegurar(int R) {
    const std::size_t celdas = static_cast<std::size_t>(3 * R);
    if (candidatos_.size() >= celdas) return;
    A_.assign(celdas * TablaEntrelazada::kCarriles, 0);
    C_.assign(celdas * TablaEntrelazada::kCarriles, 0);
    candidatos_.assign(celdas, 0);
    salida_.A = A_.data();
    salida_.C = C_.data();
    salida_.candidatos = candidatos_.data();
}

}  // namespace trvx
