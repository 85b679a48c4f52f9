/*
 * Opens, hands out and closes the result files of one worker. AbrirFicherosCondicional opens what
 * the configuration asks for, Punteros then gives the evaluation a pointer to each open file, and
 * Cerrar ends the set.
 */
#include "condicional/FicherosCondicional.h"

#include "control/ErrorFatal.h"
#include "control/RutasSalida.h"

namespace trvx {

namespace {

void Abrir(FicheroSalida& f, const std::string& ruta, const char* mensaje) {
    if (!f.Abrir(ruta)) throw ErrorFatal(mensaje, "cannot open " + ruta + ": " + f.Razon());
}

// Null is how the evaluation learns that a kind of output is switched off.
FicheroSalida* SiAbierto(FicheroSalida& f) { return f.Abierto() ? &f : nullptr; }

}  // namespace

FicherosTrabajador FicherosCondicional::Punteros() {
    // The third place is intermediosFiltro, although the struct declares it last. The five
    // pointers have one type, so a swap would compile and send records to the wrong file.
    return {SiAbierto(res), SiAbierto(intermedios), SiAbierto(intermediosFiltro), SiAbierto(filtroOK),
            SiAbierto(filtroError)};
}

void FicherosCondicional::Cerrar() {
    res.Cerrar();
    intermedios.Cerrar();
    filtroOK.Cerrar();
    filtroError.Cerrar();
    intermediosFiltro.Cerrar();
}

void AbrirFicherosCondicional(FicherosCondicional& f, const Configuracion& cfg, int k, bool simultaneo) {
    Abrir(f.res, RutaTrabajador(cfg, "Resultados/Res_", k), "Error al abrir pFich");
    if (cfg.Intermedios())
        Abrir(f.intermedios, RutaTrabajador(cfg, "ResultadosIntermedios/ResIntermedios_", k),
              simultaneo ? "TRVX Error Resintermedios creacion" : "TRVX Error ResIntermiedio Creacion");
    if (cfg.Filtro()) {
        Abrir(f.filtroOK, RutaTrabajador(cfg, "FiltroOK/OKVarFiltroOK_", k),
              simultaneo ? "TRVX Error ResVarFiltroOK creacion" : "TRVX Error");
        Abrir(f.filtroError, RutaTrabajador(cfg, "FiltroError/VarFiltroError_", k),
              simultaneo ? "TRVX Error ResVarFiltroError creacion" : "TRVX Error");
    }
    // With just one of the two switches on, this file stays closed and its pointer null.
    if (cfg.Intermedios() && cfg.Filtro())
        Abrir(f.intermediosFiltro, RutaTrabajador(cfg, "ResultadosIntermediosFiltro/ResIntermediosFiltro_", k),
              simultaneo ? "TRVX Error ResIntermedio Creacion" : "TRVX Error");
}

}  // namespace trvx
