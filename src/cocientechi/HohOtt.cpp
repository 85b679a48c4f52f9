/*
 * Decides whether a pair passes the ratio scan and writes its records. Study by study, the pair's
 * counts in cases and controls become two chi-squares and those a ratio; the first study below the
 * threshold ends the pair. The output files belong to the caller, and the context only points to
 * them.
 */
#include "cocientechi/HohOtt.h"

namespace trvx {

// A row or column without individuals makes its terms 0/0, so the whole sum is NaN; an empty table
// does the same.
double ChiCuadradoTabla(const CeldasPar& t) {
    double R[3], C[3];
    for (int i = 0; i < 3; ++i) {
        R[i] = static_cast<double>(t.Celda(i + 1, 1) + t.Celda(i + 1, 2) + t.Celda(i + 1, 3));
        C[i] = static_cast<double>(t.Celda(1, i + 1) + t.Celda(2, i + 1) + t.Celda(3, i + 1));
    }
    const double N = (C[0] + C[1]) + C[2];
    double x = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double d = (R[i] * C[j]) / N - static_cast<double>(t.Celda(i + 1, j + 1));
            const double termino = (d * d) / ((C[j] / N) * R[i]);
            x = (i == 0 && j == 0) ? termino : x + termino;
        }
    }
    return x;
}

// With 12 and 8 the ratio is 1.5 whichever group has the larger; with 7 and 2 it is the marker, as
// 7 < 7.78. A smaller value of 0 under a large enough one gives infinity, which passes any finite
// threshold.
double CocienteHohOtt(double xF, double xC) {
    if (xC > xF) return xC < kMinimoChiHohOtt ? kMarcaNoCalculado : xC / xF;
    return xF < kMinimoChiHohOtt ? kMarcaNoCalculado : xF / xC;
}

FigurasHohOtt EvaluarEstudioHohOtt(const AlmacenGenotipos& tablas, std::int32_t primera, std::int32_t segunda,
                                   std::int32_t estudio) {
    const auto s = static_cast<std::size_t>(estudio - 1);
    FigurasHohOtt f;
    f.xF = ChiCuadradoTabla(ContarCeldasPar(tablas.pF[s], primera, segunda));
    f.xC = ChiCuadradoTabla(ContarCeldasPar(tablas.pC[s], primera, segunda));
    f.cociente = CocienteHohOtt(f.xF, f.xC);
    return f;
}

void RealizarProcesoHohOtt(const ContextoHohOtt& ctx, std::int32_t primera, std::int32_t segunda,
                           std::int32_t estudio) {
    for (std::int32_t e = estudio; e <= ctx.numEstudios; ++e) {
        const FigurasHohOtt f = EvaluarEstudioHohOtt(*ctx.tablas, primera, segunda, e);
        // Written before the threshold test, so the study that rejects the pair is recorded too.
        if (ctx.intermedios)
            ImprimeResultadosIntermediosHohOtt(primera, segunda, f.xF, f.xC, f.cociente, *ctx.intermedios, e);
        // Negated so that a NaN ratio also rejects the pair; a plain cociente < umbral would let
        // it through.
        if (!(f.cociente >= ctx.umbral)) return;
    }
    GuardaDatosHohOtt(primera, segunda, *ctx.resultados);
}

void ImprimeCabeceraFicheroHO(FicheroSalida& f) {
    f.Texto("Variable   Grupo    xCases    xControls  RCalculation\n");
    f.Texto("_____________________________________________________\n");
}

void ImprimeResultadosIntermediosHohOtt(std::int32_t primera, std::int32_t segunda, double xF, double xC,
                                        double cociente, FicheroSalida& f, std::int32_t estudio) {
    f.Entero(primera);
    f.Caracter('_');
    f.Entero(segunda);
    f.Texto("    (G");
    f.Entero(estudio);
    f.Texto(")      ");
    f.RealF3(xF);
    f.Texto("   ");
    f.RealF3(xC);
    f.Texto("   ");
    // Exact comparison works here because the marker is assigned, not calculated.
    if (cociente == kMarcaNoCalculado) {
        f.Texto("No cumple condici\xC3\xB3n de c\xC3\xA1lculo.\n");
    } else {
        f.RealF3(cociente);
        f.Caracter('\n');
    }
}

void GuardaDatosHohOtt(std::int32_t primera, std::int32_t segunda, FicheroSalida& f) {
    f.Entero(primera);
    f.Caracter(' ');
    f.Entero(segunda);
    f.Caracter('\n');
}

}  // namespace trvx
