/*
 * Counts carriers and missing individuals by combining bit planes word by word, turns one study's
 * counts into Z, Z2 and an odds ratio, and writes them as a report row. Missing counts depend on
 * the variables alone, so they are computed first and passed in to the evaluation of each group
 * combination. RealizarProcesoPostHoc then walks the studies, evaluating and printing one at a
 * time. The filter flag swaps the tables and missing counts in the case role; the controls stay
 * the same in both runs.
 */
#include "posthoc/EvaluacionPostHoc.h"

#include "estadistica/TestZ.h"

namespace trvx {

namespace {

// Carriers: individuals whose code equals its group in every variable.
template <int N>
double Portadores(const TablaGenotipos& t, const Variables<N>& X, const Grupos<N>& G) {
    const std::uint64_t* planos[N];
    for (int i = 0; i < N; ++i) planos[i] = t.Plano(X[static_cast<std::size_t>(i)], G[static_cast<std::size_t>(i)]);
    std::int64_t n = 0;
    // One bit stands for one individual, at the same position in every plane of the table. The AND
    // keeps those who match in all variables: 0110 and 0011 give 0010, one carrier.
    for (std::size_t w = 0; w < t.Palabras(); ++w) {
        std::uint64_t x = planos[0][w];
        for (int i = 1; i < N; ++i) x &= planos[i][w];
        n += Popcount(x);
    }
    return static_cast<double>(n);
}

// Missing: individuals with code 0 in at least one variable.
template <int N>
double Faltantes(const TablaGenotipos& t, const Variables<N>& X) {
    const std::uint64_t* planos[N];
    for (int i = 0; i < N; ++i) planos[i] = t.Plano(X[static_cast<std::size_t>(i)], 0);
    std::int64_t n = 0;
    // The OR counts an individual once however many codes are missing: 0110 and 0011 give 0111,
    // three individuals, where adding the two planes' counts would give four.
    for (std::size_t w = 0; w < t.Palabras(); ++w) {
        std::uint64_t x = planos[0][w];
        for (int i = 1; i < N; ++i) x |= planos[i][w];
        n += Popcount(x);
    }
    return static_cast<double>(n);
}

template <int N>
std::vector<double> FaltantesPorEstudio(const std::vector<TablaGenotipos>& grupo, const Variables<N>& X) {
    std::vector<double> nul;
    nul.reserve(grupo.size());
    for (const TablaGenotipos& t : grupo) nul.push_back(Faltantes<N>(t, X));
    return nul;
}

// Separator after OR and after Z: a tab for two variables, three blanks
// otherwise (index N - 1).
constexpr const char* kSeparador[5] = {"   ", "\t", "   ", "   ", "   "};

}  // namespace

template <int N>
FaltantesPostHoc CalcularFaltantesPostHoc(const ContextoPostHoc& ctx, const Variables<N>& X) {
    FaltantesPostHoc nul;
    nul.NulF = FaltantesPorEstudio<N>(ctx.tablas->pF, X);
    nul.NulC = FaltantesPorEstudio<N>(ctx.tablas->pC, X);
    // Without the filter NulCF stays empty, so a filter run may be evaluated only when ctx.filtro
    // was set here.
    if (ctx.filtro) nul.NulCF = FaltantesPorEstudio<N>(ctx.tablas->pCF, X);
    return nul;
}

template <int N>
ConteosTest EvaluarEstudioPostHoc(const ContextoPostHoc& ctx, const FaltantesPostHoc& nul, double T1, double T2,
                                  const Variables<N>& X, const Grupos<N>& G, std::int32_t estudio, int filtro) {
    const std::vector<TablaGenotipos>& casos = filtro == 0 ? ctx.tablas->pF : ctx.tablas->pCF;
    const std::vector<double>& nulCasos = filtro == 0 ? nul.NulF : nul.NulCF;
    // Studies are numbered from 1 and the vectors from 0, so estudio must lie in 1..S.
    const std::size_t e = static_cast<std::size_t>(estudio - 1);
    ConteosTest t;
    t.A = Portadores<N>(casos[e], X, G);
    // In the filter run A and NulF hold the filter controls' figures, despite the field's name,
    // and T1 must be their count as well.
    t.NulF = nulCasos[e];
    t.C = Portadores<N>(ctx.tablas->pC[e], X, G);
    t.NulC = nul.NulC[e];
    t.T1 = T1;
    t.T2 = T2;
    t.k = ctx.k;
    t.Z = AplicarTestZ(T1, T2, t.A, t.C, ctx.k, t.NulF, t.NulC);
    t.Z2 = t.Z * t.Z;
    return t;
}

// Works from the stored counts alone, so t must be filled in completely. The direction flag and
// the printed ratio both come from here and so agree.
double OddsRatioPostHoc(const ConteosTest& t) { return OddsRatio(t.T1, t.T2, t.A, t.C, t.k, t.NulF, t.NulC); }

template <int N>
void RealizarProcesoPostHoc(const ContextoPostHoc& ctx, const FaltantesPostHoc& nul, double T1, double T2,
                            const Variables<N>& X, const Grupos<N>& G, std::int32_t estudio, int filtro) {
    // Starting at 1 gives the full block of S rows that the same-direction evaluation expects; a
    // start above S writes nothing.
    for (std::int32_t s = estudio; s <= ctx.S; ++s) {
        const ConteosTest t = EvaluarEstudioPostHoc<N>(ctx, nul, T1, T2, X, G, s, filtro);
        // A ratio of 0.8 gives 0, while exactly 1 gives 1.
        const int direccion = OddsRatioPostHoc(t) < 1 ? 0 : 1;  // NaN gives 1
        ImprimePostHoc<N>(*ctx.pfPostHoc, X, G, t, s, filtro, direccion);
    }
}

template <int N>
void ImprimePostHoc(FicheroSalida& f, const Variables<N>& X, const Grupos<N>& G, const ConteosTest& t,
                    std::int32_t estudio, int filtro, int direccion) {
    // The pairs come first because the report is read back by token position: 2N tokens of pairs,
    // then the direction flag. Variables 3 and 7 with groups 1 and 2, direction 1, study 1 begin
    // the row as "3 1 7 2 1 (3 7) (G1)".
    for (std::size_t i = 0; i < N; ++i) {
        f.Entero(X[i]);
        f.Caracter(' ');
        f.Entero(G[i]);
        f.Caracter(' ');
    }
    f.Entero(direccion);
    f.Texto(" (");
    for (std::size_t i = 0; i < N; ++i) {
        f.Entero(X[i]);
        f.Texto(i + 1 < N ? " " : ") ");
    }
    f.Texto(filtro == 0 ? "(G" : "(FR G");
    f.Entero(estudio);
    f.Texto(")      ");
    f.RealG(OddsRatioPostHoc(t));
    f.Texto(kSeparador[N - 1]);
    f.RealG(t.Z);
    f.Texto(kSeparador[N - 1]);
    f.RealG(t.Z2);
    f.Caracter('\n');
}

void ImprimeCabeceraFicheroPostHoc(FicheroSalida& f) { ImprimeCabeceraFichero(f); }

// The template bodies are visible only in this source file, so each order that other files call
// must be instantiated here, after the definitions. An order above 5 would also need a further
// entry in kSeparador.
#define TRVX_INSTANCIAR(N)                                                                                     \
    template FaltantesPostHoc CalcularFaltantesPostHoc<N>(const ContextoPostHoc&, const Variables<N>&);       \
    template ConteosTest EvaluarEstudioPostHoc<N>(const ContextoPostHoc&, const FaltantesPostHoc&, double,     \
                                                  double, const Variables<N>&, const Grupos<N>&, std::int32_t, \
                                                  int);                                                        \
    template void RealizarProcesoPostHoc<N>(const ContextoPostHoc&, const FaltantesPostHoc&, double, double,  \
                                            const Variables<N>&, const Grupos<N>&, std::int32_t, int);        \
    template void ImprimePostHoc<N>(FicheroSalida&, const Variables<N>&, const Grupos<N>&, const ConteosTest&, \
                                    std::int32_t, int, int);
TRVX_INSTANCIAR(1)
TRVX_INSTANCIAR(2)
TRVX_INSTANCIAR(3)
TRVX_INSTANCIAR(4)
TRVX_INSTANCIAR(5)
#undef TRVX_INSTANCIAR

}  // namespace trvx
