/*
 * Decides which epistatic models a pair of variables satisfies in every study and writes the
 * matching records. RealizarProcesoGeneracionModels goes through the models, and RealizarModels
 * follows one of them from study to study, stopping at the first that misses the threshold, then
 * applies the noise filter and saves the result. Their tables come from ParModelos, whose cached
 * counts belong to the pair last given to Empezar, so that call must precede the evaluation of
 * each pair.
 */
#include "modelos/EvaluacionModelos.h"

#include <algorithm>
#include <cmath>

namespace trvx {

namespace {
// Largest two-by-two total for which N (ad - bc)^2 stays below 2^53.
constexpr std::int64_t kMaximoDecisionRapida = 2000;
}  // namespace

// Bit m of modelo.celdas marks cell m as inside. The outside counts are obtained by subtraction:
// 100 individuals with 30 in the marked cells leave 70 outside.
TablaModelo TablaDeModelo(const CeldasPar& primero, const CeldasPar& segundo, const ModeloEpistatico& modelo) {
    TablaModelo t;
    std::int32_t todosF = 0, todosC = 0;
    for (std::size_t m = 0; m < 9; ++m) {
        // Branch-free: the mask is all ones for a risk cell, else zero.
        const std::int32_t mascara = -static_cast<std::int32_t>((modelo.celdas >> m) & 1u);
        todosF += primero.celda[m];
        todosC += segundo.celda[m];
        t.dentroF += primero.celda[m] & mascara;
        t.dentroC += segundo.celda[m] & mascara;
    }
    t.fueraF = todosF - t.dentroF;
    t.fueraC = todosC - t.dentroC;
    t.nulosF = primero.nulos;
    t.nulosC = segundo.nulos;
    return t;
}

// The arithmetic is in double, so a zero b or c gives infinity, or NaN when a * d is zero too. For
// a = 30, b = 70, c = 10, d = 90 the ratio is 2700 / 700, about 3.857.
double OddsRatioModelo(const TablaModelo& t) {
    const double a = t.dentroF, b = t.fueraF, c = t.dentroC, d = t.fueraC;
    return (a * d) / (b * c);
}

// The order of the operations is part of the result, since rounding depends on it. An empty row or
// column makes an expected value zero and the sum NaN. For a = 30, b = 70, c = 10, d = 90 the
// expected values are 20, 80, 20 and 80, and the terms add up to 12.5.
double ChiCuadradoModelo(const TablaModelo& t) {
    const double a = t.dentroF, b = t.fueraF, c = t.dentroC, d = t.fueraC;
    const double N = ((b + a) + d) + c;
    const double eb = (b + a) * (b + d) / N;
    const double ea = (a + b) * (a + c) / N;
    const double ed = (d + b) * (d + c) / N;
    const double ec = (c + d) * (c + a) / N;
    const double tb = ((b - eb) * (b - eb)) / eb;
    const double ta = ((a - ea) * (a - ea)) / ea;
    const double td = ((d - ed) * (d - ed)) / ed;
    const double tc = ((c - ec) * (c - ec)) / ec;
    return ((tb + ta) + td) + tc;
}

bool ChiAlcanzaUmbral(const TablaModelo& t, double umbral) {
    // Widened to 64 bits before multiplying, as the products can exceed 32 bits.
    const std::int64_t a = t.dentroF, b = t.fueraF, c = t.dentroC, d = t.fueraC;
    const std::int64_t m1 = a + b, m2 = c + d, m3 = a + c, m4 = b + d;
    const std::int64_t N = a + b + c + d;
    // With N at most 2000, |ad - bc| is at most N^2 / 4 = 1e6, so the numerator stays within 2e15,
    // below 2^53 (about 9e15). Empty margins, larger tables and a threshold that is not finite go
    // to the full sum.
    if (m1 > 0 && m2 > 0 && m3 > 0 && m4 > 0 && N <= kMaximoDecisionRapida && std::isfinite(umbral)) {
        // Every expected value is positive, so the chi-square is finite and
        // equals N (ad - bc)^2 / (m1 m2 m3 m4). Up to kMaximoDecisionRapida
        // individuals numerator and denominator are exact integers in double,
        // and the four terms summed in their order differ from the quotient
        // by far less than the margin: outside the margin the side of the
        // threshold is decided here, compared without dividing (the
        // denominator is positive). Only a value inside the margin needs the
        // chi-square in its stated order.
        const std::int64_t x = a * d - b * c;
        const double numerador = static_cast<double>(N * x * x);
        const double denominador = static_cast<double>(m1 * m2) * static_cast<double>(m3 * m4);
        const double margen = 1e-6 + 1e-9 * std::fabs(umbral);
        // For the table 30, 70, 10, 90 the numerator is 200 * 2000^2 = 8e8 and the denominator
        // 6.4e7; against a threshold of 10 the right side is about 6.4e8, so the answer is true
        // without a division.
        if (numerador > (umbral + margen) * denominador) return true;
        if (numerador < (umbral - margen) * denominador) return false;
    }
    // A NaN chi-square compares false here and so does not reach the threshold.
    return ChiCuadradoModelo(t) >= umbral;
}

// Bits 0, 1 and 2 of the subset number `m` select the three cells of a row. A row 10, 20, 30 gives
// 40 for m = 5 and its full sum 60 for m = 7, which is why entry 7 feeds the total.
ConteoPar PrepararConteo(const CeldasPar& celdas) {
    ConteoPar c;
    c.celdas = celdas;
    for (std::size_t f = 0; f < 3; ++f) {
        const std::int32_t* fila = &celdas.celda[3 * f];
        for (unsigned m = 0; m < 8; ++m)
            c.filas[f][m] = ((m & 1u) ? fila[0] : 0) + ((m & 2u) ? fila[1] : 0) + ((m & 4u) ? fila[2] : 0);
        c.total += c.filas[f][7];
    }
    return c;
}

// Keeps a pointer to the tables, which must outlive this object. The three caches get one slot for
// each study in pF.
ParModelos::ParModelos(const AlmacenGenotipos& tablas) : tablas_(&tablas) {
    for (Cache* c : {&casos_, &controles_, &filtro_}) {
        c->grupos.resize(tablas.pF.size());
        c->hecho.assign(tablas.pF.size(), 0);
    }
}

// Clearing the flags is enough to discard the previous pair: Grupo overwrites a slot the first
// time it is needed again. Without it, the old counts would be served for the new pair.
void ParModelos::Empezar(std::int32_t j, std::int32_t k) {
    j_ = j;
    k_ = k;
    for (Cache* c : {&casos_, &controles_, &filtro_}) std::fill(c->hecho.begin(), c->hecho.end(), 0);
}

void RealizarProcesoGeneracionModels(const ContextoModelos& ctx, ParModelos& par) {
    if (ctx.intermedios) {
        // Intermediate records include the study that fails, so every model has to go through
        // RealizarModels from study 1.
        for (std::int32_t i = 0; i < ctx.numModelos; ++i)
            RealizarModels(ctx, par, (*ctx.modelos)[static_cast<std::size_t>(i)], 1);
        return;
    }
    // Without intermediates study 1 writes nothing: decide it here for every
    // model and go on with the few that pass.
    for (std::int32_t i = 0; i < ctx.numModelos; ++i) {
        const ModeloEpistatico& modelo = (*ctx.modelos)[static_cast<std::size_t>(i)];
        // Study 1 is already decided, so the walk resumes at study 2. With a single study, the
        // loop in RealizarModels does nothing and the model goes straight to the filter and the
        // result record.
        if (ChiAlcanzaUmbral(par.Tabla(1, modelo), ctx.umbral)) RealizarModels(ctx, par, modelo, 2);
    }
}

void RealizarModels(const ContextoModelos& ctx, ParModelos& par, const ModeloEpistatico& modelo,
                    std::int32_t estudio) {
    for (std::int32_t e = estudio; e <= ctx.numEstudios; ++e) {
        const TablaModelo t = par.Tabla(e, modelo);
        if (ctx.intermedios) {
            const double chi = ChiCuadradoModelo(t);
            // Written before the threshold test, so that the study that stops the model is
            // recorded as well.
            ImprimeResultadosIntermediosModels(modelo, t, OddsRatioModelo(t), chi, ctx.ficheros, e, 0);
            // The negated form also stops on NaN, which `chi < ctx.umbral` would let through.
            if (!(chi >= ctx.umbral)) return;
        } else if (!ChiAlcanzaUmbral(t, ctx.umbral)) {
            return;
        }
    }
    // The filter classifies the pair in its own files; its return value is not used, and the
    // result record below is written either way.
    if (ctx.filtro) {
        if (ctx.ficheros.pfResIntermediosFiltro) {
            FicheroSalida& f = *ctx.ficheros.pfResIntermediosFiltro;
            f.Entero(par.j());
            f.Caracter('\t');
            f.Entero(par.k());
            f.Caracter('\n');
        }
        AplicarFiltroRuidoModels(ctx, par, modelo, 1);
    }
    GuardaDatosModels(par.j(), par.k(), modelo, kDestinoResultados, ctx.ficheros);
}

// Here reaching the threshold in a single study is enough to fail, whereas the scan requires it in
// all of them. The loop has no bound of its own: it ends because the `continue` is taken only
// before the last study.
int AplicarFiltroRuidoModels(const ContextoModelos& ctx, ParModelos& par, const ModeloEpistatico& modelo,
                             std::int32_t estudio) {
    for (std::int32_t e = estudio;; ++e) {
        const TablaModelo t = par.TablaFiltro(e, modelo);
        const double chi = ChiCuadradoModelo(t);
        if (ctx.intermedios)
            ImprimeResultadosIntermediosModels(modelo, t, OddsRatioModelo(t), chi, ctx.ficheros, e, 1);
        // NaN makes both comparisons false, so it ends the walk at that study with the filter-OK
        // record.
        if (chi < ctx.umbral && e < ctx.numEstudios) continue;
        if (chi >= ctx.umbral) {
            GuardaDatosModels(par.j(), par.k(), modelo, kDestinoFiltroError, ctx.ficheros);
            return 1;
        }
        // Below the threshold at the last study, or not a number.
        GuardaDatosModels(par.j(), par.k(), modelo, kDestinoFiltroOK, ctx.ficheros);
        return 0;
    }
}

void ImprimeCabeceraFicheroModels(FicheroSalida& f) {
    f.Texto("\n\t\tModelo\tGrupo\ta\tb\tc\td\tNullF\tNullC\tOR\tZ2\n");
    f.Texto("\n\t\t");
    f.Texto(std::string(78, '-'));
    f.Caracter('\n');
}

void ImprimeParModels(std::int32_t j, std::int32_t k, FicheroSalida& f) {
    f.Caracter('\n');
    f.Entero(j);
    f.Caracter('\t');
    f.Entero(k);
    f.Caracter('\n');
}

void ImprimeResultadosIntermediosModels(const ModeloEpistatico& modelo, const TablaModelo& t, double oddsRatio,
                                        double chi, const FicherosTrabajador& f, std::int32_t estudio,
                                        int selector) {
    // The file chosen by `selector` must be open, as its pointer is not tested here.
    FicheroSalida& out = selector == 0 ? *f.pfResIntermedios : *f.pfResIntermediosFiltro;
    out.Texto("\t\t");
    out.Texto(std::string_view(modelo.texto.data(), 9));
    out.Texto("\t(G");
    out.Entero(estudio);
    out.Texto(")\t");
    // The values follow the heading of ImprimeCabeceraFicheroModels, outside before inside: column
    // a holds fueraF and b holds dentroF. OddsRatioModelo uses the same letters the other way
    // round.
    for (std::int32_t v : {t.fueraF, t.dentroF, t.fueraC, t.dentroC, t.nulosF, t.nulosC}) {
        out.Entero(v);
        out.Caracter('\t');
    }
    out.RealF3(oddsRatio);
    out.Caracter('\t');
    out.RealF3(chi);
    out.Texto("\t\n");
}

// A space separates the two variables and a space plus a tab precedes the nine characters of the
// model, unlike the tab-separated line of ImprimeParModels.
void GuardaDatosModels(std::int32_t j, std::int32_t k, const ModeloEpistatico& modelo, int selector,
                       const FicherosTrabajador& f) {
    FicheroSalida& out = FicheroDestino(selector, f);
    out.Entero(j);
    out.Caracter(' ');
    out.Entero(k);
    out.Texto(" \t");
    out.Texto(std::string_view(modelo.texto.data(), 9));
    out.Caracter('\n');
}

}  // namespace trvx
