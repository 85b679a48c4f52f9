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
constexpr int kCeldas = 9 * kCarriles;  // a block's cells, as the kernel writes them

void Poner(std::vector<std::uint32_t>& mascara, std::int32_t q, bool bit) {
    std::uint32_t& w = mascara[static_cast<std::size_t>(q / 32)];
    const std::uint32_t b = std::uint32_t{1} << (q % 32);
    w = bit ? w | b : w & ~b;
}

}  // namespace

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
    for (CuentasBloque& c : cuentas_) {
        c.A.assign(kCeldas, 0);
        c.C.assign(kCeldas, 0);
    }
    Cv_.assign(kCeldas, 0);
    candidatos_.assign(9, 0);
    salida_.candidatos = candidatos_.data();
    for (Reetiquetado& r : r_) {
        r.casos.resize(d.listas.size());
        r.filas.resize(d.listas.size());
        r.fuera.resize(d.listas.size());
    }
}

void BarridoCompanero::Barrer(std::int32_t v, std::int32_t p0, int m, std::uint64_t semilla, double T[2][3]) {
    if (v != variable_) {
        Estratificar(v);
        variable_ = v;
    }
    for (int k = 0; k < m; ++k) Reetiquetar(v, p0 + k, semilla, r_[k]);
    BarrerEtiquetados(v, m, T);
}

void BarridoCompanero::BarrerConCasos(std::int32_t v, int m,
                                      const std::vector<std::vector<std::uint32_t>>* const casos[2], double T[2][3]) {
    for (int k = 0; k < m; ++k) r_[k].casos = *casos[k];
    BarrerEtiquetados(v, m, T);
}

void BarridoCompanero::BarrerEtiquetados(std::int32_t v, int m, double T[2][3]) {
    if (v != reunida_) {
        ContarReunido(v);
        reunida_ = v;
    }
    for (int k = 0; k < m; ++k) Etiquetar(v, r_[k]);
    for (std::int32_t b = 0; b < d_.reunidos[0].NumBloques(); ++b) Bloque(v, b, m);
    for (int k = 0; k < m; ++k)
        for (int g = 0; g < 3; ++g) {
            const Maximo& x = r_[k].maximos[g];
            T[k][g] = x.alguno ? x.valor : std::numeric_limits<double>::quiet_NaN();
        }
}

void BarridoCompanero::Estratificar(std::int32_t v) {
    for (std::size_t i = 0; i < estratos_.size(); ++i) {
        Estratos& e = estratos_[i];
        for (auto& m : e.miembros) m.clear();
        std::fill(std::begin(e.casos), std::end(e.casos), 0);
        const TablaGenotipos& F = d_.tablas.tablas->pF[i];
        const TablaGenotipos& C = d_.tablas.tablas->pC[i];
        const auto nF = static_cast<std::int32_t>(F.NumIndividuos());
        for (const std::int32_t j : d_.listas[i].casos) {
            const int c = F.Codigo(v, j + 1);
            e.miembros[c].push_back(j);
            ++e.casos[c];
        }
        for (const std::int32_t j : d_.listas[i].controles) e.miembros[C.Codigo(v, j + 1)].push_back(nF + j);
    }
}

void BarridoCompanero::ContarReunido(std::int32_t v) {
    FilasPrefijo filas;
    for (std::size_t s = 0; s < d_.reunidos.size(); ++s) {
        const TablaEntrelazada& P = d_.reunidos[s];
        filas.Iniciar(P, v);
        salida_.A = cuentas_[0].A.data();
        salida_.C = cuentas_[0].C.data();
        celdas_[s].resize(static_cast<std::size_t>(P.NumBloques()) * kCeldas);
        faltantes_[s].resize(static_cast<std::size_t>(P.NumBloques()) * kCarriles);
        for (std::int32_t b = 0; b < P.NumBloques(); ++b) {
            const LadoBloque lado = filas.Lado(P, b);
            d_.nucleo(lado, lado, 3, ParametrosCriba{}, salida_);
            std::copy(cuentas_[0].A.begin(), cuentas_[0].A.end(),
                      celdas_[s].begin() + static_cast<std::ptrdiff_t>(b) * kCeldas);
            std::copy(std::begin(salida_.nulF), std::end(salida_.nulF),
                      faltantes_[s].begin() + static_cast<std::ptrdiff_t>(b) * kCarriles);
        }
    }
}

void BarridoCompanero::Reetiquetar(std::int32_t v, std::int32_t p, std::uint64_t semilla, Reetiquetado& r) {
    for (std::size_t i = 0; i < r.casos.size(); ++i) {
        const TablaEntrelazada& P = d_.reunidos[i];
        const auto nF = static_cast<std::int32_t>(d_.tablas.tablas->pF[i].NumIndividuos());
        std::vector<std::uint32_t>& casos = r.casos[i];
        casos.assign(P.Palabras(), 0);
        // Those missing everywhere keep their group.
        for (std::int32_t q = 0; q < nF; ++q) Poner(casos, q, true);
        for (const std::int32_t q : d_.listas[i].casos) Poner(casos, q, false);
        for (int c = 0; c < 5; ++c) {
            baraja_ = estratos_[i].miembros[c];
            SplitMix64 azar =
                GeneradorCompanero(semilla, static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(i + 1),
                                   static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(c));
            Barajar(baraja_, azar);
            for (std::int32_t k = 0; k < estratos_[i].casos[c]; ++k)
                Poner(casos, baraja_[static_cast<std::size_t>(k)], true);
        }
    }
}

void BarridoCompanero::Etiquetar(std::int32_t v, Reetiquetado& r) {
    for (std::size_t i = 0; i < r.casos.size(); ++i) {
        const TablaEntrelazada& P = d_.reunidos[i];
        const std::vector<std::uint32_t>& casos = r.casos[i];
        std::int32_t n = 0;
        for (const std::uint32_t w : casos) n += std::popcount(w);
        // With the code-0 plane stored, the missing row holds everyone
        // outside the cases too (FilasPrefijo::IniciarEn).
        r.fuera[i] = P.Planos() == 4 ? P.NumIndividuos() - n : 0;
        r.filas[i].IniciarEn(P, v, casos.data());
    }
    for (Maximo& x : r.maximos) {
        x = Maximo{};
        Ajustar(x, 0);
    }
}

void BarridoCompanero::Ajustar(Maximo& x, double valor) const {
    x.valor = valor;
    x.criba = CriterioZ(d_.tablas.T1, d_.tablas.T2, d_.tablas.correccion, valor).Criba();
}

void BarridoCompanero::Contar(std::size_t s, std::int32_t b, int m) {
    // The first relabelling's cases in the kernel's case group, the
    // second's (or the first's again) in its control group.
    const TablaEntrelazada& P = d_.reunidos[s];
    CuentasBloque& c = cuentas_[s];
    salida_.A = c.A.data();
    salida_.C = c.C.data();
    d_.nucleo(r_[0].filas[s].Lado(P, b), r_[m - 1].filas[s].Lado(P, b), 3, ParametrosCriba{}, salida_);
    std::copy(std::begin(salida_.nulF), std::end(salida_.nulF), c.nulF);
    std::copy(std::begin(salida_.nulC), std::end(salida_.nulC), c.nulC);
}

double BarridoCompanero::Z2(std::size_t s, std::int32_t b, int k, int l, int i) const {
    const std::size_t j = static_cast<std::size_t>(i * kCarriles + l);
    const CuentasBloque& c = cuentas_[s];
    const std::int32_t A = (k == 0 ? c.A : c.C)[j];
    const std::int32_t nulF = (k == 0 ? c.nulF : c.nulC)[l] - r_[k].fuera[s];
    // The relabelling's controls: the pooled counts less its cases'.
    const std::int32_t C = celdas_[s][static_cast<std::size_t>(b) * kCeldas + j] - A;
    const std::int32_t nulC =
        faltantes_[s][static_cast<std::size_t>(b) * kCarriles + static_cast<std::size_t>(l)] - nulF;
    const double Z = AplicarTestZ(d_.tablas.T1, d_.tablas.T2, A, C, d_.tablas.correccion, nulF, nulC);
    return Z * Z;
}

void BarridoCompanero::Cribar(std::size_t s, std::int32_t b, int k, std::uint16_t quedan[9]) {
    const Reetiquetado& r = r_[k];
    CuentasBloque& c = cuentas_[s];
    std::int32_t* A = k == 0 ? c.A.data() : c.C.data();
    const std::int32_t* nul = k == 0 ? c.nulF : c.nulC;
    const std::int32_t* n = celdas_[s].data() + static_cast<std::size_t>(b) * kCeldas;
    const std::int32_t* f = faltantes_[s].data() + static_cast<std::size_t>(b) * kCarriles;
    for (int l = 0; l < kCarriles; ++l) {
        vista_.nulF[l] = nul[l] - r.fuera[s];
        vista_.nulC[l] = f[l] - vista_.nulF[l];
    }
    // Each group's three cells screened at its own maximum, while any of
    // them stays.
    for (int g = 0; g < 3; ++g) {
        std::uint16_t* q = quedan + 3 * g;
        if ((q[0] | q[1] | q[2]) == 0) continue;
        for (int j = 3 * g * kCarriles; j < 3 * (g + 1) * kCarriles; ++j)
            Cv_[static_cast<std::size_t>(j)] = n[j] - A[j];
        vista_.A = A + 3 * g * kCarriles;
        vista_.C = Cv_.data() + 3 * g * kCarriles;
        vista_.candidatos = candidatos_.data() + 3 * g;
        d_.criba(r.maximos[g].criba, 3, vista_);
        for (int i = 0; i < 3; ++i) q[i] &= candidatos_[static_cast<std::size_t>(3 * g + i)];
    }
}

void BarridoCompanero::Bloque(std::int32_t v, std::int32_t b, int m) {
    // The lanes of real partners: none past the last variable, nor v itself.
    const std::int32_t n1 = d_.reunidos[0].NumVariables(), primera = b * kCarriles + 1;
    std::uint32_t validos = n1 - primera + 1 < kCarriles ? (1u << (n1 - primera + 1)) - 1 : 0xffffu;
    if (v >= primera && v < primera + kCarriles) validos &= ~(1u << (v - primera));
    std::uint16_t quedan[2][9];
    for (auto& q : quedan) std::fill(std::begin(q), std::end(q), static_cast<std::uint16_t>(validos));
    // A cell stays while no study's screen proves its Z2 below its group's
    // maximum (then its weakest-study Z2 is below it too, and cannot raise
    // it); a later study is counted only while some cell stays.
    bool alguna = true;
    const std::size_t S = d_.reunidos.size();
    for (std::size_t s = 0; s < S && alguna; ++s) {
        Contar(s, b, m);
        alguna = false;
        for (int k = 0; k < m; ++k) {
            Cribar(s, b, k, quedan[k]);
            for (const std::uint16_t q : quedan[k]) alguna = alguna || q != 0;
        }
    }
    if (!alguna) return;
    // Every study counted: the weakest-study Z2 of the cells that stayed,
    // each study's Z test on the exact counts, NaN as soon as one study has
    // none; only a figure above the maximum raises it (while there is none,
    // any number): of many partners tied at it, none goes on.
    for (int k = 0; k < m; ++k) {
        bool cambia[3] = {false, false, false};
        for (int i = 0; i < 9; ++i)
            for (std::uint32_t q = quedan[k][i]; q; q &= q - 1) {
                const int l = std::countr_zero(q);
                Maximo& x = r_[k].maximos[i / 3];
                double minimo = std::numeric_limits<double>::infinity();
                bool sube = true;
                for (std::size_t s = 0; s < S && sube; ++s) {
                    const double z = Z2(s, b, k, l, i);
                    minimo = z < minimo ? z : minimo;
                    sube = !std::isnan(z) && (x.alguno ? minimo > x.valor : minimo >= 0);
                }
                if (!sube) continue;
                x.alguno = true;
                x.valor = minimo;
                cambia[i / 3] = true;
            }
        for (int g = 0; g < 3; ++g)
            if (cambia[g]) Ajustar(r_[k].maximos[g], r_[k].maximos[g].valor);
    }
}

}  // namespace trvx
