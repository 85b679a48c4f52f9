/*
 * Claims the output directory for a batch run, starts its record with a header, and words the
 * closing line of a run that failed. The claim comes first: a refused run throws before Empezar is
 * called. Under MPI rank 0 alone claims, and its result is shared before any rank goes on. The
 * caller keeps the record through the analysis and adds the closing line itself.
 */
#include "lote/RegistroLote.h"

#include <csignal>
#include <new>

#include "control/Ayuda.h"
#include "control/ErrorFatal.h"
#include "escaneo/nucleos/NucleoBloque.h"
#include "reparto/PuntoControl.h"

namespace trvx {

namespace {

// The kernel the scan takes; a setting it refuses is told by the scan itself.
std::string NucleoEnUso() {
    try {
        return NombreNucleo(NucleoElegido());
    } catch (const ErrorFatal& e) {
        return std::string("none usable (") + e.detalle() + ")";
    }
}

// The fingerprint the checkpoint takes, with the post-hoc list of a post-hoc
// run; empty when an input cannot be looked at (the run then tells why).
std::string HuellaLote(const ParametrosEntrada& p, const Configuracion& cfg) {
    try {
        std::string h = HuellaEntradas(p, cfg);
        if (cfg.IntOrigenTRVX != 0 && cfg.IntOrigenTRVX != 1) h += HuellaContenido(cfg.strRutaPostHoc, "posthoc");
        return h;
    } catch (const ErrorFatal&) {
        return "";
    }
}

// Keeps a message to one line of the record: "\n a\nb" becomes "a b". Leading spaces go, trailing
// ones stay.
std::string UnaLinea(std::string t) {
    for (char& c : t)
        if (c == '\n' || c == '\r') c = ' ';
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    return t;
}

}  // namespace

std::optional<RegistroCorrida> TomarRegistroLote(const ParametrosEntrada& p, const Configuracion& cfg,
                                                 const OpcionesLote& opciones, Coordinacion& coordinacion,
                                                 const std::string& orden) {
    const bool mpi = coordinacion.Difunde();
    std::optional<RegistroCorrida> registro;
    std::string rechazo;
    if (!mpi || coordinacion.EsPrincipal()) {
        ParteRegistro parte;
        // Only a part of a job array claims as a part; a whole run and an MPI run keep the default
        // ParteRegistro.
        if (!mpi && opciones.numPartes > 1) parte = {opciones.parte, opciones.numPartes, false};
        try {
            registro.emplace(RegistroCorrida::Tomar(cfg.strRutaSalida, parte));
        } catch (const ErrorFatal& e) {
            rechazo = e.detalle();
        }
    }
    if (mpi) {
        // Every rank learns of rank 0's refusal before any touches a file.
        std::string fallos = rechazo;
        if (!coordinacion.TodosBien(rechazo.empty(), fallos))
            throw ErrorFatal("", coordinacion.EsPrincipal() ? rechazo : "rank 0 refused the run");
    } else if (!rechazo.empty()) {
        throw ErrorFatal("", rechazo);
    }
    // Empty here only on MPI ranks other than 0, which run on without a record.
    if (!registro) return registro;
    CabeceraRegistro c;
    c.orden = orden;
    c.version = "trvx " + VersionPrograma();
    c.nucleo = NucleoEnUso();
    c.parte = mpi ? std::to_string(coordinacion.NumPartes()) + " ranks (trvx-mpi, written by rank 0)"
              : opciones.numPartes > 1 ? std::to_string(opciones.parte) + " of " + std::to_string(opciones.numPartes)
                                       : "whole run";
    c.numProcesos = cfg.NumProcesos;
    c.huella = HuellaLote(p, cfg);
    registro->Empezar(c);
    return registro;
}

// The signal is tested first, so a stopped run is told as stopped whatever exception ended it.
// With any other `senal`, `error` must hold an exception, since rethrowing a null one is
// undefined.
std::string LineaFinFallo(int senal, const std::exception_ptr& error) {
    if (senal == SIGTERM) return "stopped by SIGTERM";
    if (senal == SIGINT) return "stopped by SIGINT";
    try {
        std::rethrow_exception(error);
    } catch (const ErrorFatal& e) {
        const std::string d = e.detalle();
        // An ErrorFatal with an empty detail is told by its message instead.
        return "failed: " + UnaLinea(d.empty() ? e.mensaje() : d);
    } catch (const std::bad_alloc&) {
        return "failed: not enough memory";
    } catch (const std::exception& e) {
        return "failed: " + UnaLinea(e.what());
    } catch (...) {
        return "failed: an unknown error";
    }
}

}  // namespace trvx
