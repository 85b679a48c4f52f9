/*
 * Cuts the items 1..n into one contiguous range per worker by walking them in order and closing a
 * range each time the running weight passes the next multiple of the average share.
 * CalcularCombinaciones gives the total to share out and Peso the weight of one item; the table
 * built from them holds only last items, so RangoDe takes a worker's start from the entry before
 * its own.
 */
#include "control/LimitesProcesos.h"

#include <algorithm>
#include <string>

#include "control/Memoria.h"

namespace trvx {

double factorial(double x) {
    double r = 1;
    for (double m = 1; m <= x; m += 1) r *= m;
    return r;
}

// The products are formed in double because five factors of a large n would overflow 64 bits. With
// t = 2 and n = 5 this is 5 * 4 * 3 / 6 * 27 = 270.
double CalcularCombinaciones(std::int32_t t, double n, std::int32_t M) {
    switch (t) {
        case -1: return n * (n - 1) / factorial(2) * M;
        case 1: return n * (n - 1) / factorial(2) * 9;
        case 2: return n * (n - 1) * (n - 2) / factorial(3) * 27;
        case 3: return n * (n - 1) * (n - 2) * (n - 3) / factorial(4) * 81;
        case 4: return n * (n - 1) * (n - 2) * (n - 3) * (n - 4) / factorial(5) * 243;
        default: return 0;
    }
}

namespace {

// 32-bit integer arithmetic with two's-complement wrap-around, as the weights
// are defined; computed without signed overflow.
std::int32_t Mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// `d` is how many items follow the one being weighed. For t = 2 the pairs among them are
// approximated by d * d / 2, so d = 4 gives 8 * 27 = 216.
std::int32_t Peso(std::int32_t t, std::int32_t d, std::int32_t M) {
    switch (t) {
        case 1: return Mul32(9, d);
        case 2: return Mul32(27, Mul32(d, d) / 2);
        case 3: return Mul32(81, d);
        case 4: return Mul32(243, d);
        case -1: return Mul32(M, d);
        default: return 0;
    }
}

}  // namespace

void ComprobarMemoriaLimites(std::int32_t P) {
    // One entry more than the workers, for the unused entry 0; a negative P counts as none.
    const std::uint64_t entradas = static_cast<std::uint64_t>(P > 0 ? P : 0) + 1;
    // The table and the flags of the entries set.
    ComprobarMemoria("", "the work ranges of " + std::to_string(P) + " worker processes (line 14 of DatosEntrada.txt)",
                     SumarSaturado(MultiplicarSaturado(entradas, sizeof(LimiteProceso)), entradas / 8 + 1));
}

std::vector<LimiteProceso> EstablecerLimitesProcesos(std::int32_t P, std::int32_t n, std::int32_t t,
                                                     std::int32_t e, std::int32_t M) {
    ComprobarMemoriaLimites(P);
    std::vector<LimiteProceso> tabla(static_cast<std::size_t>(P) + 1);
    std::vector<bool> fijado(tabla.size(), false);
    auto fijar = [&](std::int32_t w, std::int32_t v) {
        tabla[static_cast<std::size_t>(w)] = {w, v};
        fijado[static_cast<std::size_t>(w)] = true;
    };

    const double total = CalcularCombinaciones(t, static_cast<double>(n), M);
    // A negative double must not be converted to unsigned, hence the test. The division below
    // needs P >= 1 and drops the remainder.
    const std::uint64_t T = total > 0 ? static_cast<std::uint64_t>(total) : 0;
    const double q = static_cast<double>(T / static_cast<std::uint64_t>(P));

    // Worker 1 takes everything here, and the fill at the end leaves any others empty.
    if (t == 0 || P == 1) {
        fijar(1, n);
    } else {
        double S = 0, H = q;
        std::int32_t w = 1;
        for (std::int64_t v = 1; v <= static_cast<std::int64_t>(n) + 1; ++v) {
            S += Peso(t, static_cast<std::int32_t>(n - v), M);
            // At most one range closes per item, however heavy it is, and w < P keeps the last
            // entry for the assignment after the loop. With t = 1, n = 5, P = 2 the share is 90 /
            // 2 = 45; the weights 36 and 27 sum to 63 at v = 2, so worker 1 gets 1..2 and worker 2
            // gets 3..5.
            if (S > H && w < P) {
                fijar(w, static_cast<std::int32_t>(v));
                H += q;
                ++w;
            }
        }
        fijar(P, e != 0 ? n - 1 : n);
    }
    // Entries the walk did not set follow the one before them: empty ranges.
    for (std::size_t k = 1; k < tabla.size(); ++k)
        if (!fijado[k]) tabla[k] = {static_cast<std::int32_t>(k), tabla[k - 1].lngUltimaVariable};
    return tabla;
}

RangoTrabajador RangoDe(const std::vector<LimiteProceso>& limites, std::int32_t k, std::int32_t n) {
    RangoTrabajador r;
    // A bound equal to the previous one makes `ini` one more than `fin`, the empty range.
    r.ini = k == 1 ? 1 : limites[static_cast<std::size_t>(k) - 1].lngUltimaVariable + 1;
    r.fin = std::min(limites[static_cast<std::size_t>(k)].lngUltimaVariable, n);
    return r;
}

}  // namespace trvx
