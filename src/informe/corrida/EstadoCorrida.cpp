/*
 * Decides whether the results in a run's output directory may be reported, and words the state
 * line for them. ComprobarEstadoCorrida reads the run records, compares the input fingerprint each
 * one holds with one taken now, then gathers what did not finish or has no record. With
 * `inacabada`, such gaps end up in the state line and the pending workers are collected; without
 * it they throw. A record in use, a differing fingerprint or records of different shapes are
 * refused either way.
 */
#include "informe/corrida/EstadoCorrida.h"

#include <optional>
#include <set>
#include <vector>

#include "control/ErrorFatal.h"
#include "reparto/PuntoControl.h"
#include "reparto/RegistroCorrida.h"

namespace trvx {

namespace {

// One run record as read: its path, kept for the error messages, the part it covers and its
// interpreted content.
struct Leido {
    std::string ruta;
    ParteRegistro parte;
    RegistroLeido registro;
};

std::string Quien(const ParteRegistro& p) {
    return p.entera ? "the run" : "part " + std::to_string(p.parte) + " of " + std::to_string(p.numPartes);
}

// "workers 3, 7" of a list of numbers.
std::string Trabajadores(const std::vector<std::int32_t>& k) {
    std::string r = k.size() == 1 ? "worker " : "workers ";
    for (std::size_t i = 0; i < k.size(); ++i) r += (i ? ", " : "") + std::to_string(k[i]);
    return r;
}

// What keeps one record's run from being whole; empty when it finished.
std::string Falta(const Leido& l) {
    const RegistroLeido& r = l.registro;
    // Each text put in `como` starts with a space, since it is appended straight to the name that
    // Quien gives.
    std::string como;
    switch (r.fin) {
        case FinCorrida::kTerminada: return "";
        case FinCorrida::kImportada: return Quien(l.parte) + " was imported and not run yet";
        case FinCorrida::kDetenida: como = " was " + r.lineaFin; break;
        // The first eight characters of the end line are dropped, so a failed run's line must hold
        // at least eight; substr throws std::out_of_range on a shorter one.
        case FinCorrida::kFallida: como = " failed (" + r.lineaFin.substr(8) + ")"; break;
        case FinCorrida::kNinguno:
            // Without an end line the "lock" field picks the wording. Records known to be in use
            // never get here, as LeerRegistros has thrown for them.
            como = r.campos.count("lock") ? " has no end line: still running elsewhere, or killed"
                                          : " was killed: its record has no end line and no process holds it";
            break;
    }
    std::string pendientes;
    if (!r.tandas.empty()) {
        // Only the last batch of the record counts; workers pending in earlier ones are not named.
        const auto k = r.tandas.back().Pendientes();
        if (!k.empty()) pendientes = "; " + Trabajadores(k) + " of it did not finish";
    }
    return Quien(l.parte) + como + pendientes;
}

// Splits at line feeds without adding an empty line for a final one: "a\nb\n" gives "a" and "b",
// while an empty line in between is kept. The result is compared with the fingerprint in a record,
// so an extra element would make equal inputs look different.
std::vector<std::string> Lineas(const std::string& t) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < t.size();) {
        const auto j = t.find('\n', i);
        r.push_back(t.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return r;
}

// Refuses a record of other inputs, naming what changed.
void ComprobarHuella(const Leido& l, const std::vector<std::string>& ahora) {
    const RegistroLeido& r = l.registro;
    // A run that could not look at its inputs failed, and says so.
    if ((!r.huellaEntera || r.huella.empty()) && r.fin != FinCorrida::kTerminada) return;
    // Only a finished run reaches this throw, the others without a whole fingerprint having
    // returned above; its results cannot be tied to the inputs, so they are refused.
    if (!r.huellaEntera || r.huella.empty())
        throw ErrorFatal("", l.ruta + " names no inputs (the run could not look at them); run the analysis again");
    // Equality is exact, line by line and in order. DiferenciaHuellas is asked only afterwards, to
    // word the message, and an empty answer from it still refuses the results.
    if (r.huella == ahora) return;
    const std::string que = DiferenciaHuellas(r.huella, ahora, "the run record");
    throw ErrorFatal("", "the results in " + l.ruta.substr(0, l.ruta.rfind('/') + 1) + " belong to other inputs: " +
                             (que.empty() ? "its input lines differ" : que) +
                             "; run the analysis again for these inputs");
}

// The records, read; refused while one of them is in use.
std::vector<Leido> LeerRegistros(const std::string& salida) {
    std::vector<Leido> r;
    for (const RegistroEnDirectorio& e : RegistrosDe(salida)) {
        const std::string ruta = salida + e.nombre;
        // Interpreted before the test for use, because the refusal quotes the pid, host and start
        // time from the record.
        RegistroLeido leido = InterpretarRegistro(e.texto, ruta);
        if (e.enUso)
            throw ErrorFatal("", salida + " is still being written by a trvx run (" + e.nombre + ": pid " +
                                     leido.Campo("pid") + ", host " + leido.Campo("host") + ", started " +
                                     leido.Campo("started") + "); report it once the run has ended");
        r.push_back({ruta, e.parte, std::move(leido)});
    }
    return r;
}

// What the records leave unfinished, in part order; a part of the count
// without a record is named too.
std::vector<std::string> Faltas(const std::vector<Leido>& registros, const std::string& salida) {
    // The distinct part counts that the records name. One run leaves either a single count here or
    // a whole-run record, so parts of 4 beside parts of 8, or any part beside a whole run, are
    // refused below.
    std::set<std::int32_t> cuentas;
    bool entera = false;
    for (const Leido& l : registros) {
        if (l.parte.entera) entera = true;
        else cuentas.insert(l.parte.numPartes);
    }
    if ((entera && !cuentas.empty()) || cuentas.size() > 1) {
        std::string nombres;
        for (const Leido& l : registros) nombres += (nombres.empty() ? "" : ", ") + NombreRegistro(l.parte);
        throw ErrorFatal("", salida + " holds the records of runs of different shapes (" + nombres +
                                 "): no run made them all; remove those of earlier runs");
    }
    std::vector<std::string> faltas;
    // The next part number expected. With records for parts 2 and 4 of 5, the inner loop names 1
    // before part 2 and 3 before part 4, and the loop after the records names 5. This needs the
    // records in ascending part order; otherwise a part that has a record would be called missing.
    std::int32_t siguiente = 1;
    for (const Leido& l : registros) {
        for (; !l.parte.entera && siguiente < l.parte.parte; ++siguiente)
            faltas.push_back(Quien({siguiente, l.parte.numPartes, false}) + " has no record: it never ran here");
        ++siguiente;
        if (std::string f = Falta(l); !f.empty()) faltas.push_back(std::move(f));
    }
    // The shape check leaves exactly one count in the set here, so its first element is the total
    // for all records. A whole run leaves the set empty and skips this.
    if (!cuentas.empty())
        for (; siguiente <= *cuentas.begin(); ++siguiente)
            faltas.push_back(Quien({siguiente, *cuentas.begin(), false}) + " has no record: it never ran here");
    return faltas;
}

}  // namespace

EstadoCorrida ComprobarEstadoCorrida(const CorridaInforme& c, bool inacabada) {
    const std::string& salida = c.cfg.strRutaSalida;
    const std::vector<Leido> registros = LeerRegistros(salida);
    // Settled first, since the code below takes registros.front(). Lack of records is not an
    // error: the state is called unknown and the report goes on, even without `inacabada`.
    if (registros.empty())
        return {"run state unknown: " + salida +
                    " holds no run record (results of a run from before run records, or put there by hand)",
                false, {}};
    // The fingerprint that the batch takes in the run directory. An input
    // that cannot be looked at is named by the loader that reads it next.
    std::optional<std::vector<std::string>> ahora;
    // On ErrorFatal `ahora` stays empty and the comparison of inputs is skipped, while the checks
    // on how the run ended still follow.
    try {
        ahora = Lineas(HuellaEntradas(c.p, ConfiguracionDe(c.p), "DatosEntrada.txt", c.dir));
    } catch (const ErrorFatal&) {
    }
    if (ahora)
        for (const Leido& l : registros) ComprobarHuella(l, *ahora);
    // A lone imported record gets its own message with the command to run. Beside other records,
    // or with `inacabada`, it is listed among the gaps instead.
    if (!inacabada && registros.size() == 1 && registros[0].registro.fin == FinCorrida::kImportada)
        throw ErrorFatal("", c.dir + " was imported and not run yet: run it first (trvx run " + c.dir + ")");
    const std::vector<std::string> faltas = Faltas(registros, salida);
    if (faltas.empty()) {
        // The first record can speak for all of them, because Faltas has thrown if their part
        // counts differ.
        const std::int32_t n = registros.front().parte.numPartes;
        return {registros.front().parte.entera ? "run state: finished"
                                               : "run state: finished, all " + std::to_string(n) + " parts",
                false, {}};
    }
    std::string todas;
    for (const std::string& f : faltas) todas += (todas.empty() ? "" : "; ") + f;
    if (!inacabada)
        throw ErrorFatal("", "the results in " + salida + " are not whole: " + todas +
                                 " (--unfinished reports them all the same)");
    // The pending workers of every record go into one set, so a number met twice is held once. A
    // part without a record adds no numbers here; it shows only in the state line.
    EstadoCorrida e{kPrefijoInacabada + todas, true, {}};
    for (const Leido& l : registros)
        if (!l.registro.tandas.empty())
            for (const std::int32_t k : l.registro.tandas.back().Pendientes()) e.pendientes.insert(k);
    return e;
}

}  // namespace trvx
