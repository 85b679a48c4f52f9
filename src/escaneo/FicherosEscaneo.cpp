/*
 * Owns the output files of one worker from opening to closing. The constructor opens the files
 * that the settings call for, Punteros lends them to the evaluation code, and Cerrar ends the
 * writing. The lent pointers address members of this object, so it must stay in place and alive
 * while they are in use, and Cerrar belongs after the last record.
 */
#include "escaneo/FicherosEscaneo.h"

#include <string>

#include "control/ErrorFatal.h"
#include "control/RutasSalida.h"

namespace trvx {

namespace {

// The values index the rows of kTabla, so both must keep the same order.
enum Fichero { kRes, kIntermedios, kFiltroOK, kFiltroError, kIntermediosFiltro };

// Message when a file cannot be opened, by file and by order (0, 1, 2, 3 and
// 4 share one column).
const char* MensajeApertura(Fichero f, std::int32_t orden) {
    static const char* const kTabla[5][4] = {
        {"Error al abrir pFich", "Error al abrir pFich", "Error al abrir pFich", "Error al abrir pFich"},
        {"TRVX Error Intermedios", "TRVX Error", "TRVX Error Res intermedios", "TRVX Error"},
        {"TRVX Error Filtro OK", "TRVX Error", "TRVX Error ruta ok", "TRVX Error"},
        {"TRVX Error Filtro Error", "TRVX Error", "TRVX Error Ruta error", "TRVX Error"},
        {"TRVX Error Res Intermedios", "TRVX Error Intermedio Filtro", "TRVX Error res inter filtro", "TRVX Error"},
    };
    // Orders 0, 1 and 2 pick their own column and larger ones share the last: order 4 gives column
    // 3. A negative order would index outside the row.
    const int columna = orden <= 2 ? static_cast<int>(orden) : 3;
    return kTabla[f][columna];
}

// When this throws inside the constructor, the files already opened are destroyed as members and
// no object remains on which to call Cerrar.
void AbrirO(FicheroSalida& fichero, const std::string& ruta, Fichero f, std::int32_t orden) {
    if (!fichero.Abrir(ruta))
        throw ErrorFatal(MensajeApertura(f, orden), "cannot open " + ruta + ": " + fichero.Razon());
}

}  // namespace

FicherosEscaneo::FicherosEscaneo(const Configuracion& cfg, std::int32_t orden, int k) {
    AbrirO(res_, RutaTrabajador(cfg, "Resultados/Res_", k), kRes, orden);
    if (cfg.Intermedios()) {
        AbrirO(intermedios_, RutaTrabajador(cfg, "ResultadosIntermedios/ResIntermedios_", k), kIntermedios, orden);
        if (orden <= 1) ImprimeCabeceraFichero(intermedios_);
    }
    if (cfg.Filtro()) {
        const std::string rutaOK = RutaTrabajador(cfg, "FiltroOK/OKVarFiltroOK_", k);
        const std::string rutaError = RutaTrabajador(cfg, "FiltroError/VarFiltroError_", k);
        AbrirO(filtroOK_, rutaOK, kFiltroOK, orden);
        AbrirO(filtroError_, rutaError, kFiltroError, orden);
    }
    if (cfg.Intermedios() && cfg.Filtro()) {
        AbrirO(intermediosFiltro_, RutaTrabajador(cfg, "ResultadosIntermediosFiltro/ResIntermediosFiltro_", k),
               kIntermediosFiltro, orden);
        if (orden == 1) ImprimeCabeceraFichero(intermediosFiltro_);
    }
}

FicherosTrabajador FicherosEscaneo::Punteros() {
    FicherosTrabajador f;
    f.pfRes = &res_;
    // A file that the settings left closed keeps the default pointer of FicherosTrabajador, so the
    // pointers also reflect which outputs are on.
    if (intermedios_.Abierto()) f.pfResIntermedios = &intermedios_;
    if (intermediosFiltro_.Abierto()) f.pfResIntermediosFiltro = &intermediosFiltro_;
    if (filtroOK_.Abierto()) f.pfFiltroOK = &filtroOK_;
    if (filtroError_.Abierto()) f.pfFiltroError = &filtroError_;
    return f;
}

void FicherosEscaneo::Cerrar() {
    // Every file is closed without asking whether it was opened; an exception from one ends the
    // call before the files after it.
    res_.Cerrar();
    intermedios_.Cerrar();
    filtroOK_.Cerrar();
    filtroError_.Cerrar();
    intermediosFiltro_.Cerrar();
}

}  // namespace trvx
