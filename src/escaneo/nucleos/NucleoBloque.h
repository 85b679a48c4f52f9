#pragma once
// The block count of the scan's first study: the rows of one prefix
// (variables 1..K-1 of a combination with each of their group tuples)
// against 16 last variables at once, in the interleaved layout of
// escaneo/nucleos/TablaEntrelazada.h, followed by the logarithm-free screen of the
// Z test (CriterioZ::FallaSegura) on every cell.
//
// One call, for cases and controls:
// - cell i = 3p + (g - 1) of lane l is popcount(prefix row p AND plane g of
//   the lane's variable), for p = 0..R-1 and g = 1, 2, 3: the groups of the
//   combination in their scan order;
// - the missing count of lane l: popcount(prefix missing row OR code-0 plane)
//   where the code-0 plane is stored, otherwise the individuals less the sum
//   of all cells (every individual is then in exactly one plane of every
//   variable, so an individual in no cell has a code 0 somewhere);
// - bit l of candidatos[i] is clear when the screen proves that cell i of
//   lane l fails the test, set when it must be computed.
//
// Versions: scalar (every x86-64-v2 processor), AVX2, AVX-512BW (nibble-table
// popcount) and AVX-512 VPOPCNTDQ, the last two from one template. All give
// the same counts and the same candidates; one is chosen at run time.
#include <cstddef>
#include <cstdint>
#include <string>

namespace trvx {

// One group of individuals (cases or controls) of one call.
struct LadoBloque {
    const std::uint32_t* filas = nullptr;   // R prefix rows of `palabras` words, one after the other
    const std::uint32_t* faltan = nullptr;  // prefix missing row (OR of its code-0 planes); read with 4 planes only
    // The prefix rows split in nibbles: for row p, row 2p holds its bits
    // AND 0x0f0f0f0f, row 2p + 1 its bits shifted right by 4 AND 0x0f0f0f0f
    // (for the nibble-table popcounts).
    const std::uint32_t* nibbles = nullptr;
    // Per three rows p0 = 3t, 3t + 1, 3t + 2: bit f of ocupadas[t] is set
    // when row p0 + f holds an individual. Kernels may skip empty rows.
    const std::uint8_t* ocupadas = nullptr;
    const std::uint32_t* bloque = nullptr;  // TablaEntrelazada::Bloque of the last variables
    // With 3 planes: TablaEntrelazada::Totales of the block, and the
    // individuals (0-based) in no prefix row, `ausentes` of them, or -1 when
    // not listed (those in no plane of any variable may be left out: they
    // are nobody's carriers). Kernels may then derive one row's cells instead of
    // counting them: summed over the rows and the listed individuals, the
    // cells of a group are the lane's carriers of that group.
    const std::int32_t* totales = nullptr;
    const std::uint32_t* listaAusentes = nullptr;
    std::int32_t ausentes = -1;
    // A prefix of two variables (R = 9, row 3a + b: group a + 1 of the first
    // variable, b + 1 of the second) with 3 planes may come with the cells of
    // its first variable alone against the block (`celdasPadre`: 9 * 16
    // counts, cell 3a + g - 1 of lane l at 16 (3a + g - 1) + l) and the
    // individuals of first-variable row a whose second variable is in no
    // plane, `ausentesPadre` of them (-1: not listed), each as individual |
    // a << 30, those of row 0 first, then row 1, then row 2. Kernels may then
    // derive rows 3a + 2 instead of counting them:
    // summed over b, the cells of rows 3a + b are those of row a of the
    // first variable less its listed individuals.
    const std::int32_t* celdasPadre = nullptr;
    const std::uint32_t* listaPadre = nullptr;
    std::int32_t ausentesPadre = -1;
    std::size_t palabras = 0;
    int planos = 3;
    std::int32_t individuos = 0;
};

// Which single-precision pre-screen the vector kernels may run before the
// exact one (see escaneo/nucleos/NucleoBloqueComun.h): none, one that bounds the
// rounding of the cross products, or one where they are exact.
enum class CribaSimple : std::uint8_t { Ninguna, Acotada, Exacta };

// What the screen needs from CriterioZ (see DecisionZ.h).
struct ParametrosCriba {
    bool util = false;  // false: nothing is screened, every cell is a candidate
    double T1 = 0, T2 = 0, k = 0, umbral = 0;
    // The pre-screen and its thresholds, the shrunk threshold moved down and
    // up by a relative margin (PrepararParametrosCriba).
    CribaSimple simple = CribaSimple::Ninguna;
    float umbralBajo = 0, umbralAlto = 0;
};

// The screen's constants for FallaSegura's (umbral is the shrunk threshold),
// with the pre-screen where its preconditions hold.
ParametrosCriba PrepararParametrosCriba(bool util, double T1, double T2, double k, double umbral);

struct SalidaBloque {
    std::int32_t* A = nullptr;  // 3R * 16 case carrier counts, cell-major
    std::int32_t* C = nullptr;  // 3R * 16 control carrier counts
    std::uint16_t* candidatos = nullptr;  // 3R lane masks
    alignas(64) std::int32_t nulF[16] = {};
    alignas(64) std::int32_t nulC[16] = {};
};

using NucleoBloque = void (*)(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                              SalidaBloque& s);

// Many prefixes of one level (R rows each) against the same block of last
// variables in one call, as a blocked sweep takes them: prefix j's groups
// are lados[j].f and lados[j].c (their `bloque` and `totales` those of the
// block), validos[j] the lanes whose cells are wanted.
struct LadosBloque {
    LadoBloque f, c;
};

// What such a call hands back: only the prefixes that have a candidate
// lane among their wanted ones, one slot each, in prefix order. Slot k
// holds prefix prefijos[k]'s cells and candidates as SalidaBloque holds
// them (A, C at 3R * 16 k, candidatos at 3R k, nulF, nulC at 16 k), its
// candidates already restricted to the wanted lanes. Room for n slots.
//
// The candidates of this call are conservative: a lane left out certainly
// fails (FallaSegura holds for it), but a lane kept may fail too, so that
// each kept cell is decided by the exact test. (The vector kernels prove
// failure in single precision with a margin instead of reproducing
// FallaSegura's every verdict: escaneo/nucleos/NucleoBloqueComun.h.)
struct SalidaPrefijos {
    std::int32_t* A = nullptr;
    std::int32_t* C = nullptr;
    std::int32_t* nulF = nullptr;
    std::int32_t* nulC = nullptr;
    std::uint16_t* candidatos = nullptr;
    std::int32_t* prefijos = nullptr;
    int llenos = 0;  // slots filled
};

using NucleoPrefijos = void (*)(const LadosBloque* lados, const std::uint16_t* validos, int n, int R,
                                const ParametrosCriba& criba, SalidaPrefijos& s);

enum class TipoNucleo { Planos, Escalar, Avx2, Avx512Bw, Avx512Vpopcnt };

void ContarBloqueEscalar(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                         SalidaBloque& s);
// The screen alone (the last step of every version), on cells and missing
// counts already in s.
using CribaBloque = void (*)(const ParametrosCriba& criba, int celdas, SalidaBloque& s);
void CribarBloqueEscalar(const ParametrosCriba& criba, int celdas, SalidaBloque& s);
#if defined(__x86_64__)
// x86-64 builds only; to be called only where the processor has the
// instruction set (NucleoDisponible).
void ContarBloqueAvx2(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                      SalidaBloque& s);
void ContarBloqueAvx512Bw(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                          SalidaBloque& s);
void ContarBloqueAvx512Vpopcnt(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                               SalidaBloque& s);
// The AVX-512 VPOPCNTDQ version's code path (whole 32-bit words counted at
// once) with the AVX-512BW popcount, so that processors without VPOPCNTDQ
// check that path too; not a choice of the scan.
void ContarBloqueAvx512BwPalabras(const LadoBloque& f, const LadoBloque& c, int R, const ParametrosCriba& criba,
                                  SalidaBloque& s);
// The many-prefix calls of the 512-bit versions.
void ContarPrefijosAvx512Bw(const LadosBloque* lados, const std::uint16_t* validos, int n, int R,
                            const ParametrosCriba& criba, SalidaPrefijos& s);
void ContarPrefijosAvx512Vpopcnt(const LadosBloque* lados, const std::uint16_t* validos, int n, int R,
                                 const ParametrosCriba& criba, SalidaPrefijos& s);
void CribarBloqueAvx2(const ParametrosCriba& criba, int celdas, SalidaBloque& s);
void CribarBloqueAvx512Bw(const ParametrosCriba& criba, int celdas, SalidaBloque& s);
void CribarBloqueAvx512Vpopcnt(const ParametrosCriba& criba, int celdas, SalidaBloque& s);
#endif

// Whether this processor runs the version.
bool NucleoDisponible(TipoNucleo t);
// Whether the version derives rows from LadoBloque::celdasPadre (the sweep
// then counts the first variable's cells once per block for all the
// prefixes that share it).
bool NucleoDerivaDelPadre(NucleoBloque n);
// The version of a kind; nullptr for Planos (the per-combination count of
// escaneo/nucleos/NucleoNueve.h, no block kernel).
NucleoBloque NucleoDe(TipoNucleo t);
// The many-prefix call of a version's kernel (NucleoDe), or nullptr where
// the version has none (its sweeps call the kernel once per prefix).
NucleoPrefijos NucleoPrefijosDe(NucleoBloque n);
// The screen of a version's kernel; nullptr for Planos.
CribaBloque CribaDe(TipoNucleo t);
// Name as in TRVX_NUCLEO and --version: planos, escalar, avx2, avx512bw,
// avx512vpopcntdq.
const char* NombreNucleo(TipoNucleo t);

// The scan's choice, made once per process: the environment variable
// TRVX_NUCLEO when set (one of the names above), otherwise the fastest
// version this processor runs. Throws ErrorFatal for an unknown name or a
// version this processor lacks.
TipoNucleo NucleoElegido();
// Values of the last prefix variable per block of the sweep (first variables
// of a pair scan): TRVX_BLOQUE when set (1 is the unblocked sweep),
// otherwise 16; the scan takes BloqueDe. Throws ErrorFatal for a value that
// is not a count from 1 to 4096.
int BloqueElegido();
// The block size of a sweep over tables of `palabras` 32-bit words per
// plane: TRVX_BLOQUE when set, otherwise as many values as keep their rows
// (with the nibble rows, both groups) in about 768 KiB of the second-level
// cache, 16 to 64. Larger blocks read the stream of last variables, which
// at genome scale comes from memory, fewer times: with 64 a pair scan reads
// a quarter of the bytes per pair that it reads with 16. Throws as
// BloqueElegido.
int BloqueDe(std::size_t palabras);
// Blocks of last variables per task of the blocked sweep, for blocks of
// `bloque` prefixes over tables of `palabras` words per plane: TRVX_SEGMENTO
// when set (read at each call), otherwise as many as keep a task near a
// fixed amount of counting (some 20 ms of one core), at least 16. Short
// tasks let processors lent at the end of a run share the last first
// variables instead of waiting for one long task. Throws ErrorFatal for a
// value that is not a count from 1 to 2^20.
int SegmentoDe(std::size_t palabras, int bloque);

}  // namespace trvx
