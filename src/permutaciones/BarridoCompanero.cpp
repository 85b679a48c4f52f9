/*
 * Finds, for one or two relabellings at a time, the largest weakest-study Z2 that a partner
 * variable gives in each of a member's group tuples. Barrer prepares pooled cells and strata when
 * the member changes, draws the case masks and goes on to BarrerEtiquetados, where BarrerConCasos
 * also enters with masks from its caller. There the member's rows are built over the relabelled
 * cases, and the blocks of partners are counted, screened study by study and tested. Buffers and
 * running maxima live in the object, so it serves one sweep at a time.
 */
#include "permutaciones/BarridoCompanero.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "escaneo/DecisionZ.h"
#include "estadistica/TestZ.h"

namespace trvx {

namespace {

constexpr int kCarriles = TablaEntrelazada::kCarriles;

// Position q = 37 is bit 5 of word 1; the other positions keep their value.
void Poner(std::vector<std::uint32_t>& mascara, std::int32_t q, bool bit) {
    std::uint32_t& w = mascara[static_cast<std::size_t>(q / 32)];
    const std::uint32_t b = std::uint32_t{1} << (q % 32);
    w = bit ? w | b : w & ~b;
}

}  // namespace

// Keeps a reference to `t`, which must outlive this object. Pooling lists the case table's columns
// before the control table's, so position q is case column q when q < nF and control column q - nF
// otherwise; the strata and the masks count on that order.
PreparadoCompaneros::PreparadoCompaneros(const TablasCompaneros& t) : tablas(t) {
    const AlmacenGenotipos& a = *t.tablas;
    for (std::size_t i = 0; i < a.pF.size(); ++i) {
        listas.push_back(ListarEstudio(a.pF[i], a.pC[i]));
        std::vector<Origen> columnas;
        for (std::int32_t j = 0; j < a.pF[i].NumIndividuos(); ++j) columnas.push_back({0, j});
        for (std::int32_t j = 0; j < a.pC[i].NumIndividuos(); ++j) columnas.push_back({1, j});
        reunidos.push_back(EntrelazadaPermutada(a.pF[i], a.pC[i], columnas));
    }
    // The per-combination count has no block kernel; the scalar one gives
    // the same counts and verdicts.
    const TipoNucleo tipo = NucleoElegido();
    nucleo = NucleoDe(tipo) ? NucleoDe(tipo) : &ContarBloqueEscalar;
    criba = CribaDe(tipo) ? CribaDe(tipo) : &CribarBloqueEscalar;
}

BarridoCompanero::BarridoCompanero(const PreparadoCompaneros& d)
    : d_(d), estratos_(d.listas.size()), celdas_(d.listas.size()), faltantes_(d.listas.size()),
      cuentas_(d.listas.size()) {
    salida_.candidatos = candidatos_.data();
    for (Reetiquetado& r : r_) {
        r.casos.resize(d.listas.size());
        r.filas.resize(d.listas.size());
        r.fuera.resize(d.listas.size());
    }
}

void BarridoCompanero::Barrer(const Miembro& m, std::int32_t p0, int r, std::uint64_t semilla, double* T) {
    if (m != miembro_) Fijar(m);
    // The strata have a marker of their own because BarrerConCasos can change miembro_ without
    // making strata. When Barrer then returns to its former member, the pooled cells are recounted
    // but the strata still hold.
    if (m != estratificado_) {
        Estratificar();
        estratificado_ = m;
    }
    for (int k = 0; k < r; ++k) Reetiquetar(p0 + k, semilla, r_[k]);
    BarrerEtiquetados(r, T);
}

void BarridoCompanero::BarrerConCasos(std::int32_t v, int m,
                                      const std::vector<std::vector<std::uint32_t>>* const casos[2], double T[2][3]) {
    if (miembro_.size() != 1 || miembro_[0] != v) Fijar({v});
    for (int k = 0; k < m; ++k) r_[k].casos = *casos[k];
    BarrerEtiquetados(m, &T[0][0]);  // one variable: three groups a relabelling, as T's rows
}

// Etiquetar must run before the first block, since it resets the maxima that Bloque raises and
// builds the rows that Contar reads. A tuple for which no partner gave a figure comes out as NaN,
// not 0. With 9 tuples, tuple 4 of the second relabelling goes to T[1 * 9 + 4] = T[13].
void BarridoCompanero::BarrerEtiquetados(int r, double* T) {
    for (int k = 0; k < r; ++k) Etiquetar(r_[k]);
    for (std::int32_t b = 0; b < d_.reunidos[0].NumBloques(); ++b) Bloque(b, r);
    for (int k = 0; k < r; ++k)
        for (int g = 0; g < filas_; ++g) {
            const Maximo& x = r_[k].maximos[static_cast<std::size_t>(g)];
            T[k * filas_ + g] = x.alguno ? x.valor : std::numeric_limits<double>::quiet_NaN();
        }
}

// Remakes everything sized by the member: two variables make 9 rows, so a block holds 3 x 9 x 16 =
// 432 cells. ContarReunido goes last because it uses these sizes and borrows cuentas_[0] as
// scratch space.
void BarridoCompanero::Fijar(const Miembro& m) {
    miembro_ = m;
    filas_ = static_cast<int>(GruposMiembro(m.size()));
    celdasBloque_ = 3 * filas_ * kCarriles;
    for (CuentasBloque& c : cuentas_) {
        c.A.assign(static_cast<std::size_t>(celdasBloque_), 0);
        c.C.assign(static_cast<std::size_t>(celdasBloque_), 0);
    }
    Cv_.assign(static_cast<std::size_t>(celdasBloque_), 0);
    candidatos_.assign(static_cast<std::size_t>(3 * filas_), 0);
    salida_.candidatos = candidatos_.data();
    for (int k = 0; k < 2; ++k) {
        r_[k].maximos.assign(static_cast<std::size_t>(filas_), Maximo{});
        quedan_[k].assign(static_cast<std::size_t>(3 * filas_), 0);
    }
    ContarReunido();
}

void BarridoCompanero::Estratificar() {
    // Joint codes are below 5^4; a stratum's place among the study's is
    // found through `donde`.
    std::uint64_t codigos = 1;
    for (std::size_t i = 0; i < miembro_.size(); ++i) codigos *= 5;
    std::vector<std::int32_t> donde(static_cast<std::size_t>(codigos), -1);
    for (std::size_t i = 0; i < estratos_.size(); ++i) {
        std::vector<Estrato>& e = estratos_[i];
        e.clear();
        std::fill(donde.begin(), donde.end(), -1);
        const TablaGenotipos& F = d_.tablas.tablas->pF[i];
        const TablaGenotipos& C = d_.tablas.tablas->pC[i];
        const auto nF = static_cast<std::int32_t>(F.NumIndividuos());
        // The joint code is a base-5 number with the first variable as its lowest digit: codes 2
        // and 3 give 2 + 3 * 5 = 17. Codigo counts individuals from 1, hence j + 1, while `q` is
        // the 0-based pooled position.
        const auto poner = [&](const TablaGenotipos& t, std::int32_t j, std::int32_t q, bool caso) {
            std::uint64_t c = 0, peso = 1;
            for (const std::int32_t v : miembro_) {
                c += static_cast<std::uint64_t>(t.Codigo(v, j + 1)) * peso;
                peso *= 5;
            }
            std::int32_t& k = donde[static_cast<std::size_t>(c)];
            if (k < 0) {
                k = static_cast<std::int32_t>(e.size());
                e.push_back({c, {}, 0});
            }
            Estrato& x = e[static_cast<std::size_t>(k)];
            x.miembros.push_back(q);
            x.casos += caso;
        };
        // Cases go in before controls, each in list order. Barajar permutes positions, so another
        // starting order would give other labels from the same seed.
        for (const std::int32_t j : d_.listas[i].casos) poner(F, j, j, true);
        for (const std::int32_t j : d_.listas[i].controles) poner(C, j, nF + j, false);
    }
}

// Builds the rows one variable at a time, each level from the one before. The two buffers
// alternate so that no level is written over the one it reads: four variables use niveles_[0],
// niveles_[1], niveles_[0] and then `destino`. The mask enters at the first variable only, because
// later levels extend rows already restricted.
void BarridoCompanero::Filas(const TablaEntrelazada& P, const std::uint32_t* dentro, FilasPrefijo& destino) {
    const std::size_t n = miembro_.size();
    const FilasPrefijo* previo = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        FilasPrefijo& d = i + 1 == n ? destino : niveles_[i % 2];
        if (i > 0) d.Extender(*previo, P, miembro_[i]);
        else if (dentro) d.IniciarEn(P, miembro_[0], dentro);
        else d.Iniciar(P, miembro_[0]);
        previo = &d;
    }
}

void BarridoCompanero::ContarReunido() {
    FilasPrefijo filas;
    for (std::size_t s = 0; s < d_.reunidos.size(); ++s) {
        const TablaEntrelazada& P = d_.reunidos[s];
        Filas(P, nullptr, filas);
        salida_.A = cuentas_[0].A.data();
        salida_.C = cuentas_[0].C.data();
        celdas_[s].resize(static_cast<std::size_t>(P.NumBloques()) * static_cast<std::size_t>(celdasBloque_));
        faltantes_[s].resize(static_cast<std::size_t>(P.NumBloques()) * kCarriles);
        for (std::int32_t b = 0; b < P.NumBloques(); ++b) {
            const LadoBloque lado = filas.Lado(P, b);
            // The kernel takes two groups of individuals, so the pooled side is passed twice; only
            // the first group's cells and missing counts are kept.
            d_.nucleo(lado, lado, filas_, ParametrosCriba{}, salida_);
            std::copy(cuentas_[0].A.begin(), cuentas_[0].A.end(),
                      celdas_[s].begin() + static_cast<std::ptrdiff_t>(b) * celdasBloque_);
            std::copy(std::begin(salida_.nulF), std::end(salida_.nulF),
                      faltantes_[s].begin() + static_cast<std::ptrdiff_t>(b) * kCarriles);
        }
    }
}

// Keeps the number of cases in each stratum, and so in each study, while choosing anew who they
// are. The mask starts with the whole case table, loses the cases with data, and gets back as many
// from each stratum.
void BarridoCompanero::Reetiquetar(std::int32_t p, std::uint64_t semilla, Reetiquetado& r) {
    for (std::size_t i = 0; i < r.casos.size(); ++i) {
        const TablaEntrelazada& P = d_.reunidos[i];
        const auto nF = static_cast<std::int32_t>(d_.tablas.tablas->pF[i].NumIndividuos());
        std::vector<std::uint32_t>& casos = r.casos[i];
        casos.assign(P.Palabras(), 0);
        // Those missing everywhere keep their group.
        for (std::int32_t q = 0; q < nF; ++q) Poner(casos, q, true);
        for (const std::int32_t q : d_.listas[i].casos) Poner(casos, q, false);
        for (const Estrato& e : estratos_[i]) {
            // Shuffling a copy leaves the stratum in its original order, so relabelling p does not
            // depend on which ones were drawn before it.
            baraja_ = e.miembros;
            SplitMix64 azar = GeneradorMiembro(semilla, static_cast<std::uint64_t>(p),
                                               static_cast<std::uint64_t>(i + 1), miembro_, e.codigo);
            Barajar(baraja_, azar);
            for (std::int32_t k = 0; k < e.casos; ++k) Poner(casos, baraja_[static_cast<std::size_t>(k)], true);
        }
    }
}

void BarridoCompanero::Etiquetar(Reetiquetado& r) {
    for (std::size_t i = 0; i < r.casos.size(); ++i) {
        const TablaEntrelazada& P = d_.reunidos[i];
        const std::vector<std::uint32_t>& casos = r.casos[i];
        std::int32_t n = 0;
        for (const std::uint32_t w : casos) n += std::popcount(w);
        // With the code-0 plane stored, the missing row holds everyone
        // outside the cases too (FilasPrefijo::IniciarEn).
        r.fuera[i] = P.Planos() == 4 ? P.NumIndividuos() - n : 0;
        Filas(P, casos.data(), r.filas[i]);
    }
    // `alguno` starts false beside the value 0, so a first figure of exactly 0 is still taken as a
    // maximum in Bloque.
    for (Maximo& x : r.maximos) {
        x = Maximo{};
        Ajustar(x, 0);
    }
}

void BarridoCompanero::Ajustar(Maximo& x, double valor) const {
    x.valor = valor;
    x.criba = CriterioZ(d_.tablas.T1, d_.tablas.T2, d_.tablas.correccion, valor).Criba();
}

// With one relabelling, m - 1 is 0 and both kernel groups get the same cases. The cells land
// directly in the study's own buffers, but the missing counts sit in the shared output, which the
// next study overwrites, hence the copies.
void BarridoCompanero::Contar(std::size_t s, std::int32_t b, int m) {
    // The first relabelling's cases in the kernel's case group, the
    // second's (or the first's again) in its control group.
    const TablaEntrelazada& P = d_.reunidos[s];
    CuentasBloque& c = cuentas_[s];
    salida_.A = c.A.data();
    salida_.C = c.C.data();
    d_.nucleo(r_[0].filas[s].Lado(P, b), r_[m - 1].filas[s].Lado(P, b), filas_, ParametrosCriba{}, salida_);
    std::copy(std::begin(salida_.nulF), std::end(salida_.nulF), c.nulF);
    std::copy(std::begin(salida_.nulC), std::end(salida_.nulC), c.nulC);
}

// Contar must have run for this study and block. Cell i is 3 * (group tuple) + the partner's
// genotype index, and a cell's 16 lanes lie together: cell 4, lane 5 is entry 4 * 16 + 5 = 69.
double BarridoCompanero::Z2(std::size_t s, std::int32_t b, int k, int l, int i) const {
    const std::size_t j = static_cast<std::size_t>(i * kCarriles + l);
    const CuentasBloque& c = cuentas_[s];
    const std::int32_t A = (k == 0 ? c.A : c.C)[j];
    // A kernel count of 607 with 600 individuals outside the cases leaves 7 missing cases; if the
    // pooled count is 12, the other 5 are controls.
    const std::int32_t nulF = (k == 0 ? c.nulF : c.nulC)[l] - r_[k].fuera[s];
    // The relabelling's controls: the pooled counts less its cases'.
    const std::int32_t C = celdas_[s][static_cast<std::size_t>(b) * static_cast<std::size_t>(celdasBloque_) + j] - A;
    const std::int32_t nulC =
        faltantes_[s][static_cast<std::size_t>(b) * kCarriles + static_cast<std::size_t>(l)] - nulF;
    const double Z = AplicarTestZ(d_.tablas.T1, d_.tablas.T2, A, C, d_.tablas.correccion, nulF, nulC);
    return Z * Z;
}

// Bits are only cleared here, so the verdicts of successive studies add up in `quedan`, and a
// tuple with no lane left costs nothing more.
void BarridoCompanero::Cribar(std::size_t s, std::int32_t b, int k, std::uint16_t* quedan) {
    const Reetiquetado& r = r_[k];
    CuentasBloque& c = cuentas_[s];
    std::int32_t* A = k == 0 ? c.A.data() : c.C.data();
    const std::int32_t* nul = k == 0 ? c.nulF : c.nulC;
    const std::int32_t* n = celdas_[s].data() + static_cast<std::size_t>(b) * static_cast<std::size_t>(celdasBloque_);
    const std::int32_t* f = faltantes_[s].data() + static_cast<std::size_t>(b) * kCarriles;
    for (int l = 0; l < kCarriles; ++l) {
        vista_.nulF[l] = nul[l] - r.fuera[s];
        vista_.nulC[l] = f[l] - vista_.nulF[l];
    }
    // Each group tuple's three cells screened at its own maximum, while any
    // of them stays.
    for (int g = 0; g < filas_; ++g) {
        std::uint16_t* q = quedan + 3 * g;
        if ((q[0] | q[1] | q[2]) == 0) continue;
        for (int j = 3 * g * kCarriles; j < 3 * (g + 1) * kCarriles; ++j)
            Cv_[static_cast<std::size_t>(j)] = n[j] - A[j];
        vista_.A = A + 3 * g * kCarriles;
        vista_.C = Cv_.data() + 3 * g * kCarriles;
        vista_.candidatos = candidatos_.data() + 3 * g;
        d_.criba(r.maximos[static_cast<std::size_t>(g)].criba, 3, vista_);
        for (int i = 0; i < 3; ++i) q[i] &= candidatos_[static_cast<std::size_t>(3 * g + i)];
    }
}

// Screens all studies first and runs the exact test on what is left. The order of the blocks does
// not alter the final maxima, only how soon the screens become strict.
void BarridoCompanero::Bloque(std::int32_t b, int m) {
    // The lanes of real partners: none past the last variable, nor the
    // member's own.
    const std::int32_t n1 = d_.reunidos[0].NumVariables(), primera = b * kCarriles + 1;
    // With 20 variables, block 1 starts at variable 17 and has 4 real lanes, so the mask is (1 <<
    // 4) - 1 = 0xF; a member variable 18 then clears bit 1, which leaves 0xD.
    std::uint32_t validos = n1 - primera + 1 < kCarriles ? (1u << (n1 - primera + 1)) - 1 : 0xffffu;
    for (const std::int32_t v : miembro_)
        if (v >= primera && v < primera + kCarriles) validos &= ~(1u << (v - primera));
    for (int k = 0; k < m; ++k) std::fill(quedan_[k].begin(), quedan_[k].end(), static_cast<std::uint16_t>(validos));
    // A cell stays while no study's screen proves its Z2 below its group
    // tuple's maximum (then its weakest-study Z2 is below it too, and cannot
    // raise it); a later study is counted only while some cell stays.
    bool alguna = validos != 0;
    const std::size_t S = d_.reunidos.size();
    for (std::size_t s = 0; s < S && alguna; ++s) {
        Contar(s, b, m);
        alguna = false;
        for (int k = 0; k < m; ++k) {
            Cribar(s, b, k, quedan_[k].data());
            for (const std::uint16_t q : quedan_[k]) alguna = alguna || q != 0;
        }
    }
    if (!alguna) return;
    // Every study counted: the weakest-study Z2 of the cells that stayed,
    // each study's Z test on the exact counts, NaN as soon as one study has
    // none; only a figure above the maximum raises it (while there is none,
    // any number): of many partners tied at it, none goes on.
    for (int k = 0; k < m; ++k) {
        for (int g = 0; g < filas_; ++g) {
            Maximo& x = r_[k].maximos[static_cast<std::size_t>(g)];
            bool cambia = false;
            for (int i = 3 * g; i < 3 * g + 3; ++i)
                for (std::uint32_t q = quedan_[k][static_cast<std::size_t>(i)]; q; q &= q - 1) {
                    const int l = std::countr_zero(q);
                    double minimo = std::numeric_limits<double>::infinity();
                    bool sube = true;
                    // The minimum can only fall, so the walk stops once it no longer beats the
                    // maximum: against 6.0, studies at 9.1 and 5.2 end at the second. A NaN leaves
                    // the minimum alone, as `z < minimo` is false for it, so the isnan test is
                    // what drops the cell.
                    for (std::size_t s = 0; s < S && sube; ++s) {
                        const double z = Z2(s, b, k, l, i);
                        minimo = z < minimo ? z : minimo;
                        sube = !std::isnan(z) && (x.alguno ? minimo > x.valor : minimo >= 0);
                    }
                    if (!sube) continue;
                    x.alguno = true;
                    x.valor = minimo;
                    cambia = true;
                }
            // One rebuild per tuple is enough: the loop above compares with x.valor directly, and
            // the screen is not read again before the next block.
            if (cambia) Ajustar(x, x.valor);
        }
    }
}

}  // namespace trvx
