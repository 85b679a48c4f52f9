/*
 * Walks through the result files of the workers in ascending order and pairs each result with its
 * filter verdict. An engaged `res_` means that a worker is open: Siguiente opens the next one when
 * it is empty and resets it at the end of the file. The files are read forwards only, so Juzgar
 * compares a result just with the next unmatched line of each filter file and moves on the one
 * that matched.
 */
#include "informe/corrida/LectorResultados.h"

#include "control/ErrorFatal.h"
#include "control/RutasSalida.h"
#include "posthoc/TokensLinea.h"

namespace trvx {

NombresResultados NombresDe(AnalisisInforme analisis) {
    switch (analisis) {
        case AnalisisInforme::kCocienteChi:
            return {"ResultadosHohOtt/HohOtt_", nullptr, nullptr};
        case AnalisisInforme::kModelos:
            return {"Resultados/ResModels_", "FiltroOK/OKModelsVarFiltroOK_", "FiltroError/VarModelsFiltroError_"};
        default:
            return {"Resultados/Res_", "FiltroOK/OKVarFiltroOK_", "FiltroError/VarFiltroError_"};
    }
}

namespace {

void Abrir(std::optional<LectorLineas>& lector, const std::string& ruta) {
    lector.emplace(ruta, LecturaAcotada(kMaxLineaLista));
    if (!lector->Abierto()) throw ErrorFatal("", "cannot open result file " + ruta + ": " + lector->Razon());
}

// Next non-blank line of a filter file into `cabeza`; false at its end.
bool Avanzar(LectorLineas& lector, std::string& cabeza) {
    std::string_view linea;
    while (lector.Siguiente(linea)) {
        linea = SinRetorno(linea);
        if (!LineaEnBlanco(linea)) {
            // Copied, because the view does not outlast the next read and this line may wait
            // through many results.
            cabeza.assign(linea);
            return true;
        }
    }
    return false;
}

}  // namespace

// Keeps a reference, so `c` must outlive the reader. `nombres_` is declared before `filtro_`,
// whose value depends on it; a null filterOK name turns the filter off whatever the configuration
// says.
LectorResultados::LectorResultados(const CorridaInforme& c)
    : c_(c), nombres_(NombresDe(c.analisis)), filtro_(c.Filtro() && nombres_.filtroOK) {}

void LectorResultados::AbrirTrabajador() {
    ruta_ = RutaTrabajador(c_.cfg, nombres_.resultados, trabajador_);
    Abrir(res_, ruta_);
    numero_ = 0;
    if (!filtro_) return;
    rutaOK_ = RutaTrabajador(c_.cfg, nombres_.filtroOK, trabajador_);
    rutaError_ = RutaTrabajador(c_.cfg, nombres_.filtroError, trabajador_);
    Abrir(ok_, rutaOK_);
    Abrir(error_, rutaError_);
    // Both heads must be loaded before the first call of Juzgar, which only looks at them.
    hayOK_ = Avanzar(*ok_, cabezaOK_);
    hayError_ = Avanzar(*error_, cabezaError_);
}

Veredicto LectorResultados::Juzgar(std::string_view linea) {
    // With results A, B, C where only B was rejected, A matches here and the head becomes C; B
    // differs from C and matches the rejected head; then C matches here.
    if (hayOK_ && cabezaOK_ == linea) {
        hayOK_ = Avanzar(*ok_, cabezaOK_);
        return Veredicto::kConfirmado;
    }
    if (hayError_ && cabezaError_ == linea) {
        hayError_ = Avanzar(*error_, cabezaError_);
        return Veredicto::kRechazado;
    }
    throw ErrorFatal("", ruta_ + " line " + std::to_string(numero_) + ": result \"" + CitaLinea(linea) +
                             "\" is in neither " + rutaOK_ + " nor " + rutaError_ +
                             " at its place; the files do not belong to one run");
}

bool LectorResultados::Siguiente(LineaResultado& r) {
    for (;;) {
        if (!res_) {
            if (trabajador_ >= c_.trabajadores) return false;
            ++trabajador_;
            // Skipped before anything is opened, so `res_` stays empty and the next turn tries the
            // following worker.
            if (c_.omitidos.count(trabajador_) ||
                (c_.faltantesVacios && !PresenteEnCorrida(RutaTrabajador(c_.cfg, nombres_.resultados, trabajador_))))
                continue;
            AbrirTrabajador();
        }
        std::string_view linea;
        if (!res_->Siguiente(linea)) {
            res_.reset();
            continue;
        }
        // Blank lines are counted too, so the number is the line's true place in the file.
        ++numero_;
        linea = SinRetorno(linea);
        if (LineaEnBlanco(linea)) continue;
        r.texto = linea;
        r.veredicto = filtro_ ? Juzgar(linea) : Veredicto::kNinguno;
        r.trabajador = trabajador_;
        r.numero = numero_;
        // Points at a member that changes when the next worker is opened; a caller that keeps the
        // path must copy it.
        r.ruta = &ruta_;
        return true;
    }
}

}  // namespace trvx
