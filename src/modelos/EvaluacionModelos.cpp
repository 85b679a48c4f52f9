#include "modelos/EvaluacionModelos.h"

#include <algorithm>

namespace trvx {

TablaModelo TablaDeModelo(const CeldasPar& primero, const CeldasPar& segundo, const ModeloEpistatico& modelo) {
    TablaModelo t;
    std::int32_t todosF = 0, todosC = 0;
    for (std::size_t m = 0; m < 9; ++m) {
        todosF += primero.celda[m];
        todosC += segundo.celda[m];
        if (modelo.celdas & (1u << m)) {
            t.dentroF += primero.celda[m];
            t.dentroC += segundo.celda[m];
        }
    }
    t.fueraF = todosF - t.dentroF;
    t.fueraC = todosC - t.dentroC;
    t.nulosF = primero.nulos;
    t.nulosC = segundo.nulos;
    return t;
}

double OddsRatioModelo(const TablaModelo& t) {
    const double a = t.dentroF, b = t.fueraF, c = t.dentroC, d = t.fueraC;
    return (a * d) / (b * c);
}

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

ParModelos::ParModelos(const AlmacenGenotipos& tablas) : tablas_(&tablas) {
    for (Cache* c : {&casos_, &controles_, &filtro_}) {
        c->celdas.resize(tablas.pF.size());
        c->hecho.assign(tablas.pF.size(), 0);
    }
}

void ParModelos::Empezar(std::int32_t j, std::int32_t k) {
    j_ = j;
    k_ = k;
    for (Cache* c : {&casos_, &controles_, &filtro_}) std::fill(c->hecho.begin(), c->hecho.end(), 0);
}

const CeldasPar& ParModelos::Celdas(const std::vector<TablaGenotipos>& grupo, Cache& cache, std::int32_t estudio) {
    const auto s = static_cast<std::size_t>(estudio - 1);
    if (!cache.hecho[s]) {
        cache.celdas[s] = ContarCeldasPar(grupo[s], j_, k_);
        cache.hecho[s] = 1;
    }
    return cache.celdas[s];
}

void RealizarProcesoGeneracionModels(const ContextoModelos& ctx, ParModelos& par) {
    for (std::int32_t i = 0; i < ctx.numModelos; ++i)
        RealizarModels(ctx, par, (*ctx.modelos)[static_cast<std::size_t>(i)], 1);
}

void RealizarModels(const ContextoModelos& ctx, ParModelos& par, const ModeloEpistatico& modelo,
                    std::int32_t estudio) {
    for (std::int32_t e = estudio; e <= ctx.numEstudios; ++e) {
        const TablaModelo t = TablaDeModelo(par.Casos(e), par.Controles(e), modelo);
        const double chi = ChiCuadradoModelo(t);
        if (ctx.intermedios)
            ImprimeResultadosIntermediosModels(modelo, t, OddsRatioModelo(t), chi, ctx.ficheros, e, 0);
        if (!(chi >= ctx.umbral)) return;
    }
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

int AplicarFiltroRuidoModels(const ContextoModelos& ctx, ParModelos& par, const ModeloEpistatico& modelo,
                             std::int32_t estudio) {
    for (std::int32_t e = estudio;; ++e) {
        const TablaModelo t = TablaDeModelo(par.Controles(e), par.ControlesFiltro(e), modelo);
        const double chi = ChiCuadradoModelo(t);
        if (ctx.intermedios)
            ImprimeResultadosIntermediosModels(modelo, t, OddsRatioModelo(t), chi, ctx.ficheros, e, 1);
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
    FicheroSalida& out = selector == 0 ? *f.pfResIntermedios : *f.pfResIntermediosFiltro;
    out.Texto("\t\t");
    out.Texto(std::string_view(modelo.texto.data(), 9));
    out.Texto("\t(G");
    out.Entero(estudio);
    out.Texto(")\t");
    for (std::int32_t v : {t.fueraF, t.dentroF, t.fueraC, t.dentroC, t.nulosF, t.nulosC}) {
        out.Entero(v);
        out.Caracter('\t');
    }
    out.RealF3(oddsRatio);
    out.Caracter('\t');
    out.RealF3(chi);
    out.Texto("\t\n");
}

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
