/*
 * Turns the outcome of an evaluation into lines of text in the worker's output files. Result
 * records go to a file picked by a destination code, and intermediate records to one of two files
 * picked by a filter flag. The files arrive as pointers in FicherosTrabajador and nothing is
 * opened or closed here, so the pointer a call selects must already be set.
 */
#include "escaneo/Registros.h"

#include "estadistica/TestZ.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

// Any code other than results or filter error falls through to the filter-OK file.
FicheroSalida& FicheroDestino(int destino, const FicherosTrabajador& f) {
    if (destino == kDestinoResultados) return *f.pfRes;
    if (destino == kDestinoFiltroError) return *f.pfFiltroError;
    return *f.pfFiltroOK;
}

namespace {

// Variables and groups alternate on one line: X = (5, 9) with G = (1, 3) gives "5 1 9 3".
template <int K>
void LineaResultado(FicheroSalida& out, const Variables<K>& X, const Grupos<K>& G) {
    for (int i = 0; i < K; ++i) {
        out.Entero(X[static_cast<std::size_t>(i)]);
        out.Caracter(' ');
        out.Entero(G[static_cast<std::size_t>(i)]);
        out.Caracter(i + 1 < K ? ' ' : '\n');
    }
}

// Gaps of the intermediate line that depend on K (index K - 1): after the
// variable key, and after the group tuple.
constexpr const char* kHuecoClave[5] = {" ", "    ", " ", " ", " "};
constexpr const char* kHuecoTupla[5] = {") ", ")   ", ")   ", ") ", ") "};

}  // namespace

template <int K>
void GuardaDatosHard(const Variables<K>& X, const Grupos<K>& G, int destino, const FicherosTrabajador& f) {
    LineaResultado<K>(FicheroDestino(destino, f), X, G);
}

// Takes no group tuple because it writes all 3^K of them, in the order SiguienteGrupo visits them.
template <int K>
void GuardaDatosFuzzyLogic(const Variables<K>& X, int destino, const FicherosTrabajador& f) {
    FicheroSalida& out = FicheroDestino(destino, f);
    // The 3^K lines differ only in their group digits: the line is composed
    // once with every group 1 and the digits are changed in place.
    char linea[K * (kMaxTextoNumero + 3)];
    char* digito[K];
    char* p = linea;
    for (int i = 0; i < K; ++i) {
        // Each variable fills at most its share of linea: the number plus three characters for
        // space, digit and separator.
        p = EscribirEntero(p, X[static_cast<std::size_t>(i)]);
        *p++ = ' ';
        digito[i] = p;
        *p++ = '1';
        *p++ = i + 1 < K ? ' ' : '\n';
    }
    // The view aliases linea, so digit changes below show in the next write; its length holds
    // because a group is always one digit.
    const std::string_view texto(linea, static_cast<std::size_t>(p - linea));
    for (;;) {
        out.Texto(texto);
        // Counts like an odometer, last variable fastest: with K = 2, groups (1, 3) become (2, 1).
        // After (3, 3) every digit has wrapped, i is -1 and the loop ends with 9 lines written.
        int i = K - 1;
        while (i >= 0 && *digito[i] == '3') *digito[i--] = '1';
        if (i < 0) break;
        ++*digito[i];
    }
}

template <int K>
void ImprimeResultadosIntermedios(const Variables<K>& X, const Grupos<K>& G, const ConteosTest& t,
                                  std::int32_t estudio, int filtro, const FicherosTrabajador& f) {
    FicheroSalida& out = filtro == 0 ? *f.pfResIntermedios : *f.pfResIntermediosFiltro;
    for (int i = 0; i < K; ++i) {
        out.Entero(X[static_cast<std::size_t>(i)]);
        out.Texto(i + 1 < K ? "_" : kHuecoClave[K - 1]);
    }
    out.Texto("(G");
    out.Entero(estudio);
    out.Texto(")      (");
    for (int i = 0; i < K; ++i) {
        out.Entero(X[static_cast<std::size_t>(i)]);
        out.Caracter(' ');
        out.Entero(G[static_cast<std::size_t>(i)]);
        out.Texto(i + 1 < K ? " " : kHuecoTupla[K - 1]);
    }
    out.RealG(t.A);
    out.Texto("   ");
    out.RealG(t.NulF);
    out.Texto("      ");
    out.RealG(t.C);
    out.Texto("   ");
    out.RealG(t.NulC);
    out.Texto("   ");
    // The odds ratio is computed here from the record's own totals, counts and correction; Z and
    // Z2 are printed as stored.
    out.RealG(OddsRatio(t.T1, t.T2, t.A, t.C, t.k, t.NulF, t.NulC));
    out.Texto("   ");
    out.RealG(t.Z);
    out.Texto("   ");
    out.RealG(t.Z2);
    out.Caracter('\n');
}

void ImprimeCabeceraFichero(FicheroSalida& f) {
    f.Texto("Variable   Grupo    Estrato    A  NulF  C  NulC     OR       Z        Z2\n");
    // 72 is the width of the heading above, so the rule must change with it.
    f.Texto(std::string(72, '_'));
    f.Caracter('\n');
}

#define TRVX_INSTANCIAR(K)                                                                                     \
    template void GuardaDatosHard<K>(const Variables<K>&, const Grupos<K>&, int, const FicherosTrabajador&);   \
    template void GuardaDatosFuzzyLogic<K>(const Variables<K>&, int, const FicherosTrabajador&);               \
    template void ImprimeResultadosIntermedios<K>(const Variables<K>&, const Grupos<K>&, const ConteosTest&,   \
                                                  std::int32_t, int, const FicherosTrabajador&);
// The template bodies are visible only in this source, so other sources can link just these
// orders; a sixth would also need an entry in both gap tables.
TRVX_INSTANCIAR(1)
TRVX_INSTANCIAR(2)
TRVX_INSTANCIAR(3)
TRVX_INSTANCIAR(4)
TRVX_INSTANCIAR(5)
#undef TRVX_INSTANCIAR

}  // namespace trvx
