/*
 * Turns each pair of variables into partner-test maxima under case labels drawn from a fitted
 * main-effects model. CalcularAditivo works in two parallel passes. The first fits every study of
 * a pair and finds, for each draw, which try gave the right number of cases; only that try number
 * is stored. The second rebuilds the labels from the seed and the stored number, then sweeps both
 * variables of the pair under them. The two passes must therefore consume random numbers in
 * exactly the same way, and a pair whose fit or draws fail carries its reason and skips the second
 * pass.
 */
#include "permutaciones/Aditivo.h"

#include <algorithm>
#include <limits>

#include "permutaciones/BarridoCompanero.h"
#include "permutaciones/RepartoBarridos.h"

namespace trvx {

namespace {

constexpr std::uint64_t kIncremento = 0x9E3779B97F4A7C15ULL;  // SplitMix64's step

int Nivel(int codigo) { return codigo < 4 ? codigo : 4; }

// Writes the bit both ways, because Etiquetas first marks every F column as a case and then
// overwrites those that were redrawn. Column 70 is bit 6 of word 2.
void Poner(std::vector<std::uint32_t>& mascara, std::int32_t q, bool bit) {
    std::uint32_t& w = mascara[static_cast<std::size_t>(q / 32)];
    const std::uint32_t b = std::uint32_t{1} << (q % 32);
    w = bit ? w | b : w & ~b;
}

// Where each pair's draws stand: its models, and the try that each draw of
// each study kept (draw b, study s at (b - 1) * S + s - 1).
struct Sorteos {
    ModeloAditivo modelo;
    // Left empty when the model has a reason for failing, so it may be indexed only for pairs
    // without one.
    std::vector<std::int32_t> intentos;
};

void PrepararPar(const TablasCompaneros& t, const std::vector<ListaEstudio>& listas, std::int32_t v1, std::int32_t v2,
                 std::int32_t N, std::uint64_t semilla, Sorteos& r) {
    r.modelo = AjustarModeloAditivo(*t.tablas, listas, v1, v2);
    if (!r.modelo.razon.empty()) return;
    const std::size_t S = listas.size();
    r.intentos.assign(static_cast<std::size_t>(N) * S, -1);
    for (std::int32_t b = 1; b <= N; ++b)
        for (std::size_t s = 0; s < S; ++s) {
            // No labels are asked for here: Etiquetas makes them again from the same five
            // generator inputs, which saves keeping one label per individual for every draw.
            const std::int32_t i = SortearEstudioAditivo(
                r.modelo.estudios[s],
                GeneradorAditivo(semilla, static_cast<std::uint64_t>(b), s + 1, static_cast<std::uint64_t>(v1),
                                 static_cast<std::uint64_t>(v2)),
                nullptr);
            // One study without an accepted try drops the whole pair, since a sweep needs labels
            // in every study.
            if (i < 0) {
                r.modelo.razon = "no draw of study " + std::to_string(s + 1) + " held its " +
                                 std::to_string(r.modelo.estudios[s].casos) + " cases in " +
                                 std::to_string(kMaxIntentosAditivo) + " tries (draw " + std::to_string(b) + ")";
                r.intentos.clear();
                return;
            }
            r.intentos[static_cast<std::size_t>(b - 1) * S + s] = i;
        }
}

// Draw b's case labels of every study, as the sweeps read them.
void Etiquetas(const PreparadoCompaneros& d, const Sorteos& x, std::int32_t v1, std::int32_t v2, std::int32_t b,
               std::uint64_t semilla, std::vector<char>& caso, std::vector<std::vector<std::uint32_t>>& casos) {
    const AlmacenGenotipos& a = *d.tablas.tablas;
    const std::size_t S = d.listas.size();
    casos.resize(S);
    for (std::size_t s = 0; s < S; ++s) {
        const ModeloEstudioAditivo& m = x.modelo.estudios[s];
        const std::uint64_t intento = static_cast<std::uint64_t>(x.intentos[static_cast<std::size_t>(b - 1) * S + s]);
        // For a kept try of 3 with 1000 individuals, 3000 numbers are skipped.
        SplitMix64 inicio = GeneradorAditivo(semilla, static_cast<std::uint64_t>(b), s + 1,
                                             static_cast<std::uint64_t>(v1), static_cast<std::uint64_t>(v2));
        // The stream after the tries before the kept one: a SplitMix64
        // state moves by one step per number.
        SplitMix64 azar(inicio.Estado() + intento * static_cast<std::uint64_t>(m.p.size()) * kIncremento);
        // The stream now stands at the start of the kept try, so this call accepts its first try
        // and fills the labels.
        SortearEstudioAditivo(m, azar, &caso);
        const auto nF = static_cast<std::int32_t>(a.pF[s].NumIndividuos());
        std::vector<std::uint32_t>& c = casos[s];
        // All zero makes every C column a control; those outside the lists stay so.
        c.assign(d.reunidos[s].Palabras(), 0);
        // Those missing everywhere keep their group.
        for (std::int32_t q = 0; q < nF; ++q) Poner(c, q, true);
        // The labels are read back in the order AjustarModeloAditivo stored the probabilities:
        // listed F individuals, then listed C individuals. C columns follow the nF columns of F in
        // the mask.
        std::size_t i = 0;
        for (const std::int32_t j : d.listas[s].casos) Poner(c, j, caso[i++] != 0);
        for (const std::int32_t j : d.listas[s].controles) Poner(c, nF + j, caso[i++] != 0);
    }
}

}  // namespace

// The products wrap modulo 2^64. Each input has its own multiplier, so the order of the pair
// counts: (v1, v2) and (v2, v1) are different inputs to the stream.
SplitMix64 GeneradorAditivo(std::uint64_t semilla, std::uint64_t b, std::uint64_t s, std::uint64_t v1,
                            std::uint64_t v2) {
    return SplitMix64((semilla * 0x9E3779B97F4A7C15ULL) ^ (b * 0xBF58476D1CE4E5B9ULL) ^ (s * 0x94D049BB133111EBULL) ^
                      (v1 * 0xD1B54A32D192ED03ULL) ^ (v2 * 0xA0761D6478BD642FULL) ^ 0x2545F4914F6CDD1DULL);
}

// The fit needs only the counts of the 5 by 5 cells; the cell of each individual is remembered to
// hand its probability back afterwards. On failure `estudios` holds just the studies before the
// failing one, so `razon` must be checked first.
ModeloAditivo AjustarModeloAditivo(const AlmacenGenotipos& tablas, const std::vector<ListaEstudio>& listas,
                                   std::int32_t v1, std::int32_t v2) {
    ModeloAditivo r;
    for (std::size_t s = 0; s < listas.size(); ++s) {
        const TablaGenotipos& F = tablas.pF[s];
        const TablaGenotipos& C = tablas.pC[s];
        CeldasAditivo celdas;
        std::vector<std::uint8_t> celda;  // c1 * 5 + c2 of each individual
        const auto anotar = [&](const TablaGenotipos& t, std::int32_t j, bool esCaso) {
            // The lists are 0-based, while Codigo is given individuals from 1.
            const int c1 = Nivel(t.Codigo(v1, j + 1)), c2 = Nivel(t.Codigo(v2, j + 1));
            ++celdas.total[c1][c2];
            celdas.casos[c1][c2] += esCaso;
            celda.push_back(static_cast<std::uint8_t>(c1 * kNivelesAditivo + c2));
        };
        for (const std::int32_t j : listas[s].casos) anotar(F, j, true);
        for (const std::int32_t j : listas[s].controles) anotar(C, j, false);
        const AjusteAditivo ajuste = AjustarAditivo(celdas);
        const std::string estudio = "the main-effects fit of study " + std::to_string(s + 1);
        if (ajuste.estado == EstadoAjuste::kSinConvergencia) {
            r.razon = estudio + " did not converge in 25 iterations";
            return r;
        }
        if (ajuste.estado == EstadoAjuste::kSeparacion) {
            r.razon = estudio + " separates its cases from its controls (fitted probabilities reach 0 or 1)";
            return r;
        }
        ModeloEstudioAditivo m;
        m.casos = static_cast<std::int64_t>(listas[s].casos.size());
        m.p.reserve(celda.size());
        // Undoes the packing: levels 2 and 3 were stored as 13, and 13 / 5 = 2, 13 % 5 = 3.
        for (const std::uint8_t c : celda) m.p.push_back(ajuste.p[c / kNivelesAditivo][c % kNivelesAditivo]);
        r.estudios.push_back(std::move(m));
    }
    return r;
}

// The generator comes by value, so the caller's copy does not move, but within the call it runs on
// from try to try. A try is never cut short, even once it has too many cases, because Etiquetas
// counts on one number per individual in every try.
std::int32_t SortearEstudioAditivo(const ModeloEstudioAditivo& m, SplitMix64 azar, std::vector<char>* caso) {
    if (caso) caso->resize(m.p.size());
    for (std::int32_t intento = 0; intento < kMaxIntentosAditivo; ++intento) {
        std::int64_t casos = 0;
        if (caso) {
            // Both branches must draw in the same order with the same strict comparison, or the
            // stored try number would not reproduce its labels.
            for (std::size_t i = 0; i < m.p.size(); ++i) casos += (*caso)[i] = azar.Uniforme() < m.p[i];
        } else {
            for (const double p : m.p) casos += azar.Uniforme() < p;
        }
        if (casos == m.casos) return intento;
    }
    return -1;
}

std::vector<FigurasAditivo> CalcularAditivo(
    const TablasCompaneros& tablas, const std::vector<std::array<std::int32_t, 2>>& pares, std::int32_t N,
    std::uint64_t semilla, int procesadores,
    const std::function<void(std::uint64_t hechos, std::uint64_t total)>& progreso) {
    std::vector<FigurasAditivo> r(pares.size());
    // Two variables by three groups, N values each; a negative N counts as zero.
    const std::size_t porPar = 6 * static_cast<std::size_t>(std::max(N, 0));
    for (std::size_t i = 0; i < pares.size(); ++i) {
        r[i].v1 = pares[i][0];
        r[i].v2 = pares[i][1];
        r[i].maximos.assign(porPar, std::numeric_limits<double>::quiet_NaN());
    }
    // The null and empty tests must come before pF[0] is read. On this early return the reasons
    // are empty and the figures stay NaN.
    const bool sinPares = !tablas.tablas || tablas.tablas->pF.empty() || tablas.tablas->pF[0].NumVariables() < 2;
    if (pares.empty() || N <= 0 || sinPares) {
        if (progreso) progreso(0, 0);
        return r;
    }
    const PreparadoCompaneros d(tablas);
    const int hilos = std::max(procesadores, 1);
    // The fits and the tries each draw keeps, a pair a task.
    std::vector<Sorteos> sorteos(pares.size());
    // Each task writes only its own element of `sorteos`, so the pairs need no locking.
    RepartirBarridos(
        d, static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(hilos), pares.size())), pares.size(), 0,
        [&](BarridoCompanero&, std::uint64_t t) {
            PrepararPar(tablas, d.listas, pares[t][0], pares[t][1], N, semilla, sorteos[t]);
            return std::uint64_t{0};
        },
        {});
    // The sweeps: a task is a stretch of one variable's draws of one pair,
    // two draws a sweep.
    std::vector<std::size_t> conFiguras;
    for (std::size_t i = 0; i < pares.size(); ++i) {
        r[i].razon = sorteos[i].modelo.razon;
        if (r[i].razon.empty()) conFiguras.push_back(i);
        else r[i].maximos.clear();
    }
    // Rounded up: N = 5 gives 3 sweeps, the last with a single draw.
    const std::uint64_t dobles = (static_cast<std::uint64_t>(N) + 1) / 2;
    // Aims at about 16 tasks a thread. With 10 pairs, N = 1000 and 4 threads, 10000 / 64 gives
    // stretches of 156 sweeps, 4 stretches per variable and 80 tasks.
    const std::uint64_t tramo =
        std::clamp<std::uint64_t>(2 * conFiguras.size() * dobles / (16 * static_cast<std::uint64_t>(hilos)), 1, dobles);
    const std::uint64_t porMiembro = (dobles + tramo - 1) / tramo;
    const std::uint64_t tareas = 2 * conFiguras.size() * porMiembro;
    const auto tarea = [&](BarridoCompanero& barrido, std::uint64_t t) {
        // The task number runs over stretches, then variables, then pairs. With 4 stretches of
        // 156, task 13 is pair 1, its second variable, sweeps 156 to 311.
        const std::size_t i = conFiguras[static_cast<std::size_t>(t / (2 * porMiembro))];
        const int k = static_cast<int>(t / porMiembro % 2);
        const std::uint64_t desde = (t % porMiembro) * tramo, hasta = std::min(desde + tramo, dobles);
        std::vector<char> caso;
        std::vector<std::vector<std::uint32_t>> casos[2];
        std::uint64_t hechos = 0;
        for (std::uint64_t j = desde; j < hasta; ++j) {
            const auto b = static_cast<std::int32_t>(2 * j) + 1;
            const int m = b < N ? 2 : 1;
            for (int q = 0; q < m; ++q)
                Etiquetas(d, sorteos[i], pares[i][0], pares[i][1], b + q, semilla, caso, casos[q]);
            // With a single draw both pointers name the first mask set, so the second never points
            // at labels of an earlier sweep.
            const std::vector<std::vector<std::uint32_t>>* const mascaras[2] = {&casos[0], &casos[m - 1]};
            double T[2][3];
            barrido.BarrerConCasos(pares[i][static_cast<std::size_t>(k)], m, mascaras, T);
            // Every task fills different elements. With N = 1000, draw 7 of the second variable's
            // first group goes to 3 * 1000 + 6 = 3006.
            for (int q = 0; q < m; ++q)
                for (std::size_t g = 0; g < 3; ++g)
                    r[i].maximos[(3 * static_cast<std::size_t>(k) + g) * static_cast<std::size_t>(N) +
                                 static_cast<std::size_t>(b - 1 + q)] = T[q][g];
            hechos += static_cast<std::uint64_t>(m);
        }
        return hechos;
    };
    // Counted in draws, like the value each task returns.
    const std::uint64_t total = 2 * conFiguras.size() * static_cast<std::uint64_t>(N);
    const int hilosBarrido =
        static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(hilos), std::max<std::uint64_t>(tareas, 1)));
    if (tareas > 0)
        RepartirBarridos(d, hilosBarrido, tareas, total, tarea, progreso);
    else if (progreso)
        progreso(0, 0);
    return r;
}

}  // namespace trvx
