#include "escaneo/nucleos/NucleoBloque.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "control/ErrorFatal.h"
#include "escaneo/nucleos/NucleoBloqueComun.h"

namespace trvx {

namespace {

// Nine cells of prefix rows r, r + W, r + 2W (and the missing count when
// `faltan`) for the 16 lanes of a block, word by word.
void ContarNueveEscalar(const LadoBloque& lado, const std::uint32_t* r, std::int32_t* n, std::int32_t* faltan) {
    const std::size_t W = lado.palabras;
    const std::size_t P = static_cast<std::size_t>(lado.planos);
    for (int l = 0; l < kCarrilesBloque; ++l) {
        std::int32_t c[9] = {};
        std::int32_t nul = 0;
        for (std::size_t i = 0; i < W; ++i) {
            const std::uint32_t* q = lado.bloque + i * P * kCarrilesBloque + l;
            for (int fila = 0; fila < 3; ++fila) {
                const std::uint32_t y = r[static_cast<std::size_t>(fila) * W + i];
                for (int g = 0; g < 3; ++g) c[fila * 3 + g] += std::popcount(y & q[g * kCarrilesBloque]);
            }
            if (faltan) nul += std::popcount(lado.faltan[i] | q[3 * kCarrilesBloque]);
        }
        for (int j = 0; j < 9; ++j) n[j * kCarrilesBloque + l] = c[j];
        if (faltan) faltan[l] = nul;
    }
}

void ContarLado(const LadoBloque& lado, int R, std::int32_t* n, std::int32_t* nul) {
    for (int p = 0; p < R; p += 3)
        ContarNueveEscalar(lado, lado.filas + static_cast<std::size_t>(p) * lado.palabras,
                           n + p * 3 * kCarrilesBloque, p == 0 && lado.planos == 4 ? nul : nullptr);
    DerivarFaltantes(lado, R, n, nul);
}

// Each version's kernel, screen and name, in the order of TipoNucleo; no
// kernel where the instruction set is not built.
struct Version {
    NucleoBloque contar;
    CribaBloque cribar;
    const char* nombre;
    bool derivaDelPadre;
};

constexpr Version kVersiones[] = {
    {nullptr, nullptr, "planos", false},
    {&ContarBloqueEscalar, &CribarBloqueEscalar, "escalar", false},
#if defined(__x86_64__)
    {&ContarBloqueAvx2, &CribarBloqueAvx2, "avx2", true},
    {&ContarBloqueAvx512Bw, &CribarBloqueAvx512Bw, "avx512bw", true},
    {&ContarBloqueAvx512Vpopcnt, &CribarBloqueAvx512Vpopcnt, "avx512vpopcntdq", true},
#else
    {nullptr, nullptr, "avx2", false},
    {nullptr, nullptr, "avx512bw", false},
    {nullptr, nullptr, "avx512vpopcntdq", false},
#endif
};

static_assert(std::size(kVersiones) == static_cast<std::size_t>(TipoNucleo::Avx512Vpopcnt) + 1);

const Version& VersionDe(TipoNucleo t) { return kVersiones[static_cast<std::size_t>(t)]; }

TipoNucleo LeerNucleo() {
    const char* valor = std::getenv("TRVX_NUCLEO");
    if (!valor || !*valor) {
        for (TipoNucleo t : {TipoNucleo::Avx512Vpopcnt, TipoNucleo::Avx512Bw, TipoNucleo::Avx2})
            if (NucleoDisponible(t)) return t;
        return TipoNucleo::Planos;
    }
    for (TipoNucleo t : {TipoNucleo::Planos, TipoNucleo::Escalar, TipoNucleo::Avx2, TipoNucleo::Avx512Bw,
                         TipoNucleo::Avx512Vpopcnt}) {
        if (std::strcmp(valor, NombreNucleo(t)) != 0) continue;
        if (!NucleoDisponible(t))
            throw ErrorFatal("", std::string("TRVX_NUCLEO: this processor does not run the kernel ") + valor);
        return t;
    }
    throw ErrorFatal("", std::string("TRVX_NUCLEO: unknown kernel '") + valor +
                             "' (planos, escalar, avx2, avx512bw, avx512vpopcntdq)");
}

// The count in environment variable `nombre`, 1 to `tope`, or 0 when it is
// not set; throws ErrorFatal naming it and `que` for anything else.
int LeerCuenta(const char* nombre, long tope, const char* que) {
    const char* valor = std::getenv(nombre);
    if (!valor || !*valor) return 0;
    char* fin = nullptr;
    const long n = std::strtol(valor, &fin, 10);
    if (*fin != '\0' || n < 1 || n > tope)
        throw ErrorFatal("", std::string(nombre) + ": not a " + que + " from 1 to " + std::to_string(tope) + ": '" +
                                 valor + "'");
    return static_cast<int>(n);
}

// TRVX_BLOQUE, or 0 when it is not set.
int LeerBloque() { return LeerCuenta("TRVX_BLOQUE", 4096, "block size"); }

}  // namespace

void ContarBloqueEscalar(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                         SalidaBloque& s) {
    ContarLado(f, R, s.A, s.nulF);
    ContarLado(c, R, s.C, s.nulC);
    CribarCeldas(criba, 3 * R, s);
}

void CribarBloqueEscalar(const ParametrosCriba& criba, int celdas, SalidaBloque& s) { CribarCeldas(criba, celdas, s); }

ParametrosCriba PrepararParametrosCriba(bool util, double T1, double T2, double k, double umbral) {
    ParametrosCriba p{util, T1, T2, k, umbral};
    // The preconditions of the single-precision pre-screen (NucleoBloqueComun.h).
    constexpr double kTope = 1 << 21, kMargen = 1e-5;
    const auto entero = [](double x) { return x == std::floor(x); };
    if (!util || !(umbral >= 1.0 / (1 << 20) && umbral <= (1 << 20))) return p;
    if (!(k >= 0 && k <= kTope) || !entero(2 * k)) return p;
    if (!(T1 >= 0 && T2 >= 0 && T1 + 2 * k <= kTope && T2 + 2 * k <= kTope) || !entero(T1) || !entero(T2)) return p;
    if (!(4 * k * (T1 + 2 * k) <= (1 << 24) && 4 * k * (T2 + 2 * k) <= (1 << 24))) return p;
    p.simple = 8 * (T1 + 2 * k) * (T2 + 2 * k) <= (1 << 24) ? CribaSimple::Exacta : CribaSimple::Acotada;
    // The thresholds rounded outward to float.
    const double bajo = umbral * (1 - kMargen), alto = umbral * (1 + kMargen);
    p.umbralBajo = static_cast<float>(bajo);
    if (p.umbralBajo > bajo) p.umbralBajo = std::nextafter(p.umbralBajo, 0.0f);
    p.umbralAlto = static_cast<float>(alto);
    if (p.umbralAlto < alto) p.umbralAlto = std::nextafter(p.umbralAlto, 2 * p.umbralAlto);
    return p;
}

bool NucleoDisponible(TipoNucleo t) {
    switch (t) {
        case TipoNucleo::Planos:
        case TipoNucleo::Escalar: return true;
#if defined(__x86_64__)
        case TipoNucleo::Avx2: return __builtin_cpu_supports("avx2");
        case TipoNucleo::Avx512Bw: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        case TipoNucleo::Avx512Vpopcnt:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vpopcntdq");
#endif
        default: return false;
    }
}

NucleoBloque NucleoDe(TipoNucleo t) { return VersionDe(t).contar; }

bool NucleoDerivaDelPadre(NucleoBloque n) {
    if (!n) return false;
    for (const Version& v : kVersiones)
        if (v.contar == n) return v.derivaDelPadre;
    // Not a version of the table (a test's variant of one): the 512-bit
    // whole-word path derives as its version does.
#if defined(__x86_64__)
    return n == &ContarBloqueAvx512BwPalabras;
#else
    return false;
#endif
}

NucleoPrefijos NucleoPrefijosDe(NucleoBloque n) {
#if defined(__x86_64__)
    if (n == &ContarBloqueAvx512Vpopcnt) return &ContarPrefijosAvx512Vpopcnt;
    if (n == &ContarBloqueAvx512Bw) return &ContarPrefijosAvx512Bw;
#endif
    (void)n;
    return nullptr;
}

CribaBloque CribaDe(TipoNucleo t) { return VersionDe(t).cribar; }

const char* NombreNucleo(TipoNucleo t) { return VersionDe(t).nombre; }

TipoNucleo NucleoElegido() {
    static const TipoNucleo t = LeerNucleo();
    return t;
}

namespace {

// TRVX_BLOQUE, read once (0: not set).
int BloqueDelEntorno() {
    static const int b = LeerBloque();
    return b;
}

}  // namespace

int BloqueElegido() {
    const int b = BloqueDelEntorno();
    // On 233/227 individuals blocks of 16 and of 64 measured alike, both
    // faster than no block at 28,501 variables.
    return b > 0 ? b : 16;
}

int BloqueDe(std::size_t palabras) {
    const int b = BloqueDelEntorno();
    if (b > 0) return b;
    // Per value, 3 rows and 6 nibble rows of 4-byte words in each group.
    const std::size_t porValor = 2 * 9 * 4 * (palabras > 0 ? palabras : 1);
    const std::size_t cabe = (std::size_t{768} << 10) / porValor;
    return cabe >= 64 ? 64 : cabe >= 32 ? 32 : 16;
}

int SegmentoDe(std::size_t palabras, int bloque) {
    // Read at each call, so that a test may set it between sweeps.
    if (const int n = LeerCuenta("TRVX_SEGMENTO", 1L << 20, "segment length"); n > 0) return n;
    // 64 prefixes of 40 words against 256 blocks (262,144 pairs) take
    // about 20 ms of one AVX2 core: prefixes x blocks x words stay near that.
    constexpr std::size_t kTrabajo = std::size_t{64} * 256 * 40;
    const std::size_t porBloque = static_cast<std::size_t>(bloque > 0 ? bloque : 1) * (palabras > 0 ? palabras : 1);
    const std::size_t s = kTrabajo / porBloque;
    return s < 16 ? 16 : s > (std::size_t{1} << 20) ? 1 << 20 : static_cast<int>(s);
}

}  // namespace trvx
