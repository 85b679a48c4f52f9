// The report's link to the partner sweeps, apart from the rest of the
// partner test so that its rules can be tried with figures of a test's own.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "control/Trabajadores.h"
#include "informe/CompanerosInforme.h"

namespace trvx {

namespace {

// The progress line: drawn when standard error is a terminal, after the
// first second, at most every 0.2 s; ended with a line end.
class LineaProgreso {
public:
    LineaProgreso() : terminal_(::isatty(STDERR_FILENO) == 1), inicio_(std::chrono::steady_clock::now()) {}
    ~LineaProgreso() {
        if (mostrada_) std::fputs("\r\n", stderr);
    }
    LineaProgreso(const LineaProgreso&) = delete;
    LineaProgreso& operator=(const LineaProgreso&) = delete;

    void operator()(std::uint64_t hechos, std::uint64_t total) {
        if (!terminal_) return;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
        if (s < 1 || s - ultima_ < 0.2) return;
        MostrarProgreso(hechos, total, s,
                        "partners: " + std::to_string(hechos) + " of " + std::to_string(total) + " sweeps, ");
        mostrada_ = true;
        ultima_ = s;
    }

private:
    bool terminal_, mostrada_ = false;
    std::chrono::steady_clock::time_point inicio_;
    double ultima_ = 0;
};

}  // namespace

CalculoCompaneros BarridosCompaneros(const CorridaInforme& c, const AlmacenGenotipos& tablas,
                                     const OpcionesCompaneros& o) {
    return [&c, &tablas, o](const std::vector<std::int32_t>& variables) {
        TablasCompaneros t;
        t.tablas = &tablas;
        t.T1 = static_cast<double>(c.p.lngNumIndividuosF);
        t.T2 = static_cast<double>(c.p.lngNumIndividuosC);
        t.correccion = c.p.dblCorreccion;
        LineaProgreso linea;
        return CalcularMaximosCompaneros(t, variables, o.permutaciones, o.semilla,
                                         o.procesadores > 0 ? o.procesadores : ProcesadoresDisponibles(),
                                         [&linea](std::uint64_t hechos, std::uint64_t total) { linea(hechos, total); });
    };
}

}  // namespace trvx
