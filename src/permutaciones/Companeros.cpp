#include "permutaciones/Companeros.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "escaneo/BarridoBloques.h"
#include "escaneo/DecisionZ.h"
#include "escaneo/nucleos/NucleoBloque.h"
#include "escaneo/nucleos/TablaEntrelazada.h"
#include "permutaciones/MaximoCorriente.h"

namespace trvx {

SplitMix64 GeneradorCompanero(std::uint64_t semilla, std::uint64_t p, std::uint64_t s, std::uint64_t v,
                              std::uint64_t c) {
    return SplitMix64((semilla * 0x9E3779B97F4A7C15ULL) ^ (p * 0xBF58476D1CE4E5B9ULL) ^ (s * 0x94D049BB133111EBULL) ^
                      (v * 0xD1B54A32D192ED03ULL) ^ (c * 0x8CB92BA72F3D8DD7ULL));
}

namespace {

constexpr int kEstratos = 5;  // codes 0, 1, 2, 3, and 4..9
constexpr int kCarriles = TablaEntrelazada::kCarriles;

void Marcar(std::vector<std::uint64_t>& mascara, std::int32_t j) {
    mascara[static_cast<std::size_t>(j / 64)] |= std::uint64_t{1} << (j % 64);
}

// What every sweep reads, made once: each study's individuals with data, and
// study 1 pooled, its cases then its controls, in the block kernels' layout.
// A relabelling of study 1 is then a mask of the pooled individuals, and a
// sweep counts each side as the pooled table's individuals of its mask.
struct Preparado {
    explicit Preparado(const TablasCompaneros& t) : tablas(t) {
        const AlmacenGenotipos& a = *t.tablas;
        for (std::size_t i = 0; i < a.pF.size(); ++i) listas.push_back(ListarEstudio(a.pF[i], a.pC[i]));
        std::vector<Origen> columnas;
        for (std::int32_t j = 0; j < a.pF[0].NumIndividuos(); ++j) columnas.push_back({0, j});
        for (std::int32_t j = 0; j < a.pC[0].NumIndividuos(); ++j) columnas.push_back({1, j});
        reunido = EntrelazadaPermutada(a.pF[0], a.pC[0], columnas);
        // The per-combination count has no block kernel; the scalar one
        // gives the same counts.
        nucleo = NucleoDe(NucleoElegido());
        if (!nucleo) nucleo = &ContarBloqueEscalar;
    }
    const TablasCompaneros& tablas;
    std::vector<ListaEstudio> listas;
    TablaEntrelazada reunido;
    NucleoBloque nucleo = nullptr;
};

// One study's individuals with data by their code at the member variable:
// positions in the pooled list (j for the case table's column j, nF + j for
// the control table's), in file order, and how many of each stratum are
// cases.
struct EstratosEstudio {
    std::vector<std::int32_t> miembros[kEstratos];
    std::int32_t casos[kEstratos] = {};
};

// The sweeps of one thread: its scratch only.
class BarridoCompanero {
public:
    explicit BarridoCompanero(const Preparado& d)
        : d_(d), estudios_(d.listas.size()), estratos_(d.listas.size()) {
        A_.assign(9 * kCarriles, 0);
        C_.assign(9 * kCarriles, 0);
        candidatos_.assign(9, 0);
        salida_.A = A_.data();
        salida_.C = C_.data();
        salida_.candidatos = candidatos_.data();
        tablas_.casos = &d.tablas.tablas->pF;
        tablas_.controles = &d.tablas.tablas->pC;
        tablas_.estudios = &estudios_;
        tablas_.T1 = d.tablas.T1;
        tablas_.T2 = d.tablas.T2;
        tablas_.correccion = d.tablas.correccion;
    }

    // T(v, g, p) for g = 1, 2, 3 in T[g - 1].
    void Barrer(std::int32_t v, std::int32_t p, std::uint64_t semilla, double T[3]) {
        if (v != variable_) Estratificar(v);
        Reetiquetar(v, p, semilla);
        MaximoCorriente maximos[3] = {MaximoCorriente(tablas_), MaximoCorriente(tablas_), MaximoCorriente(tablas_)};
        Recorrer(v, maximos);
        for (int g = 0; g < 3; ++g) T[g] = maximos[g].Valor();
    }

private:
    void Estratificar(std::int32_t v);
    void Reetiquetar(std::int32_t v, std::int32_t p, std::uint64_t semilla);
    void Recorrer(std::int32_t v, MaximoCorriente* maximos);

    const Preparado& d_;
    std::vector<EstudioPermutado> estudios_;  // the masks of the relabelling at hand
    std::vector<EstratosEstudio> estratos_;
    std::int32_t variable_ = 0;  // whose strata those are
    std::vector<std::int32_t> baraja_;
    std::vector<std::uint32_t> casos1_, controles1_;  // study 1's sides, pooled
    TablasPermutacion tablas_;
    PrefijoBloque prefijo_;
    std::vector<std::int32_t> A_, C_;
    std::vector<std::uint16_t> candidatos_;
    SalidaBloque salida_;
};

void BarridoCompanero::Estratificar(std::int32_t v) {
    variable_ = v;
    for (std::size_t i = 0; i < estratos_.size(); ++i) {
        EstratosEstudio& e = estratos_[i];
        for (auto& m : e.miembros) m.clear();
        std::fill(std::begin(e.casos), std::end(e.casos), 0);
        const TablaGenotipos& F = (*tablas_.casos)[i];
        const TablaGenotipos& C = (*tablas_.controles)[i];
        const auto nF = static_cast<std::int32_t>(F.NumIndividuos());
        for (const std::int32_t j : d_.listas[i].casos) {
            const int c = F.Codigo(v, j + 1);
            e.miembros[c].push_back(j);
            ++e.casos[c];
        }
        for (const std::int32_t j : d_.listas[i].controles) e.miembros[C.Codigo(v, j + 1)].push_back(nF + j);
    }
}

void BarridoCompanero::Reetiquetar(std::int32_t v, std::int32_t p, std::uint64_t semilla) {
    for (std::size_t i = 0; i < estudios_.size(); ++i) {
        const TablaGenotipos& F = (*tablas_.casos)[i];
        const TablaGenotipos& C = (*tablas_.controles)[i];
        const auto nF = static_cast<std::int32_t>(F.NumIndividuos());
        EstudioPermutado& e = estudios_[i];
        e.casosDeF.assign(F.Palabras(), 0);
        e.controlesDeF.assign(F.Palabras(), 0);
        e.casosDeC.assign(C.Palabras(), 0);
        e.controlesDeC.assign(C.Palabras(), 0);
        // Those missing everywhere keep their group.
        for (std::int32_t j = 0; j < nF; ++j) Marcar(e.casosDeF, j);
        for (std::int32_t j = 0; j < static_cast<std::int32_t>(C.NumIndividuos()); ++j) Marcar(e.controlesDeC, j);
        for (const std::int32_t j : d_.listas[i].casos) e.casosDeF[static_cast<std::size_t>(j / 64)] &= ~(std::uint64_t{1} << (j % 64));
        for (const std::int32_t j : d_.listas[i].controles)
            e.controlesDeC[static_cast<std::size_t>(j / 64)] &= ~(std::uint64_t{1} << (j % 64));
        const auto s = static_cast<std::uint64_t>(i + 1);
        for (int c = 0; c < kEstratos; ++c) {
            baraja_ = estratos_[i].miembros[c];
            SplitMix64 azar = GeneradorCompanero(semilla, static_cast<std::uint64_t>(p), s,
                                                 static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(c));
            Barajar(baraja_, azar);
            for (std::size_t k = 0; k < baraja_.size(); ++k) {
                const std::int32_t q = baraja_[k];
                const bool caso = k < static_cast<std::size_t>(estratos_[i].casos[c]);
                if (q < nF) Marcar(caso ? e.casosDeF : e.controlesDeF, q);
                else Marcar(caso ? e.casosDeC : e.controlesDeC, q - nF);
            }
        }
    }
    // Study 1's sides in the pooled table's 32-bit words.
    const TablaEntrelazada& P = d_.reunido;
    const EstudioPermutado& e = estudios_[0];
    const auto nF = static_cast<std::int32_t>((*tablas_.casos)[0].NumIndividuos());
    casos1_.assign(P.Palabras(), 0);
    controles1_.assign(P.Palabras(), 0);
    const auto bit = [](const std::vector<std::uint64_t>& m, std::int32_t j) { return (m[static_cast<std::size_t>(j / 64)] >> (j % 64)) & 1; };
    for (std::int32_t q = 0; q < P.NumIndividuos(); ++q) {
        const bool caso = q < nF ? bit(e.casosDeF, q) : bit(e.casosDeC, q - nF);
        std::vector<std::uint32_t>& lado = caso ? casos1_ : controles1_;
        lado[static_cast<std::size_t>(q / 32)] |= std::uint32_t{1} << (q % 32);
    }
}

// The running maxima's lowest, the threshold that the sweep's screen may
// use: 0 (every number passes) while some group has none.
double UmbralComun(const MaximoCorriente* maximos) {
    double u = std::numeric_limits<double>::infinity();
    for (int g = 0; g < 3; ++g) {
        const double x = maximos[g].Valor();
        if (std::isnan(x)) return 0;
        u = std::min(u, x);
    }
    return u;
}

void BarridoCompanero::Recorrer(std::int32_t v, MaximoCorriente* maximos) {
    const TablaEntrelazada& P = d_.reunido;
    const std::int32_t n = P.NumVariables();
    prefijo_.f.IniciarEn(P, v, casos1_.data());
    prefijo_.c.IniciarEn(P, v, controles1_.data());
    // With the code-0 plane stored, the kernel's missing counts hold the
    // other side's individuals too: they are taken off, and the kernel's
    // screen, which would read the counts as they come, is not asked for.
    const bool exceso = P.Planos() == 4;
    std::int32_t fueraF = 0, fueraC = 0;
    if (exceso) {
        for (const std::uint32_t x : controles1_) fueraF += std::popcount(x);
        for (const std::uint32_t x : casos1_) fueraC += std::popcount(x);
    }
    const double T1 = tablas_.T1, T2 = tablas_.T2, k = tablas_.correccion;
    double umbral = 0;
    CriterioZ criterio(T1, T2, k, umbral);
    ParametrosCriba criba = exceso ? ParametrosCriba{} : criterio.Criba();
    for (std::int32_t b = 0; b < P.NumBloques(); ++b) {
        d_.nucleo(prefijo_.f.Lado(P, b), prefijo_.c.Lado(P, b), 3, criba, salida_);
        const std::int32_t primera = b * kCarriles + 1;
        std::uint32_t validos = 0xffff;
        if (n - primera + 1 < kCarriles) validos = (1u << (n - primera + 1)) - 1;
        if (v >= primera && v < primera + kCarriles) validos &= ~(1u << (v - primera));
        std::uint32_t alguno = 0;
        for (int i = 0; i < 9; ++i) alguno |= salida_.candidatos[i];
        alguno &= validos;
        while (alguno) {
            const int l = std::countr_zero(alguno);
            alguno &= alguno - 1;
            const std::int32_t nulF = salida_.nulF[l] - fueraF, nulC = salida_.nulC[l] - fueraC;
            for (int i = 0; i < 9; ++i) {
                if (!((salida_.candidatos[i] >> l) & 1)) continue;
                const std::size_t j = static_cast<std::size_t>(i * kCarriles + l);
                if (criterio.Decidir(salida_.A[j], nulF, salida_.C[j], nulC) != Veredicto::Pasa) continue;
                if (!maximos[i / 3].Proponer<2>(tablas_, Variables<2>{v, primera + l}, Grupos<2>{i / 3 + 1, i % 3 + 1}))
                    continue;
                const double nuevo = UmbralComun(maximos);
                if (nuevo == umbral) continue;
                umbral = nuevo;
                criterio = CriterioZ(T1, T2, k, umbral);
                if (!exceso) criba = criterio.Criba();
            }
        }
    }
}

// Variables x permutations dealt to threads, one sweep at a time; each
// sweep writes its own three figures, so nothing depends on the deal.
class Reparto {
public:
    Reparto(const Preparado& d, const std::vector<std::int32_t>& variables, std::int32_t N, std::uint64_t semilla,
            std::vector<MaximosCompanero>& r)
        : d_(d), variables_(variables), N_(N), semilla_(semilla), r_(r),
          total_(static_cast<std::uint64_t>(variables.size()) * static_cast<std::uint64_t>(N)) {}

    std::uint64_t Total() const { return total_; }

    void Ejecutar(int hilos, const std::function<void(std::uint64_t, std::uint64_t)>& progreso) {
        std::vector<std::jthread> trabajadores;
        try {
            vivos_ = hilos;
            for (int h = 0; h < hilos; ++h) trabajadores.emplace_back([this] { Trabajar(); });
            std::unique_lock<std::mutex> l(m_);
            while (vivos_ > 0) {
                fin_.wait_for(l, std::chrono::milliseconds(100), [this] { return vivos_ == 0; });
                if (vivos_ == 0 || !progreso) continue;
                l.unlock();
                progreso(hechos_.load(std::memory_order_relaxed), total_);
                l.lock();
            }
        } catch (...) {
            parar_ = true;
            throw;  // the threads are joined on the way out
        }
        trabajadores.clear();
        if (error_) std::rethrow_exception(error_);
        if (progreso) progreso(total_, total_);
    }

private:
    void Trabajar() {
        try {
            BarridoCompanero barrido(d_);
            for (std::uint64_t t; !parar_ && (t = siguiente_.fetch_add(1)) < total_;) {
                const std::size_t i = static_cast<std::size_t>(t / static_cast<std::uint64_t>(N_));
                const auto p = static_cast<std::int32_t>(t % static_cast<std::uint64_t>(N_)) + 1;
                double T[3];
                barrido.Barrer(variables_[i], p, semilla_, T);
                for (std::size_t g = 0; g < 3; ++g)
                    r_[i].maximos[g * static_cast<std::size_t>(N_) + static_cast<std::size_t>(p - 1)] = T[g];
                hechos_.fetch_add(1, std::memory_order_relaxed);
            }
        } catch (...) {
            std::lock_guard<std::mutex> l(m_);
            if (!error_) error_ = std::current_exception();
            parar_ = true;
        }
        std::lock_guard<std::mutex> l(m_);
        --vivos_;
        fin_.notify_all();
    }

    const Preparado& d_;
    const std::vector<std::int32_t>& variables_;
    std::int32_t N_;
    std::uint64_t semilla_;
    std::vector<MaximosCompanero>& r_;
    std::uint64_t total_;
    std::atomic<std::uint64_t> siguiente_{0}, hechos_{0};
    std::atomic<bool> parar_{false};
    std::mutex m_;
    std::condition_variable fin_;
    int vivos_ = 0;
    std::exception_ptr error_;
};

}  // namespace

std::vector<MaximosCompanero> CalcularMaximosCompaneros(
    const TablasCompaneros& tablas, const std::vector<std::int32_t>& variables, std::int32_t N,
    std::uint64_t semilla, int procesadores,
    const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso) {
    std::vector<MaximosCompanero> r(variables.size());
    const std::int32_t porVariable = N > 0 ? N : 0;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        r[i].variable = variables[i];
        r[i].maximos.assign(3 * static_cast<std::size_t>(porVariable), std::numeric_limits<double>::quiet_NaN());
    }
    const bool sinPares = !tablas.tablas || tablas.tablas->pF.empty() || tablas.tablas->pF[0].NumVariables() < 2;
    if (variables.empty() || porVariable == 0 || sinPares) {
        const std::uint64_t total = static_cast<std::uint64_t>(variables.size()) * static_cast<std::uint64_t>(porVariable);
        if (progreso) progreso(total, total);
        return r;
    }
    const Preparado d(tablas);
    Reparto reparto(d, variables, porVariable, semilla, r);
    const std::uint64_t hilos = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(procesadores, 1)), reparto.Total());
    reparto.Ejecutar(static_cast<int>(hilos), progreso);
    return r;
}

}  // namespace trvx
