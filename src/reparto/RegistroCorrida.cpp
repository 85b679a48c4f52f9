// The run record's names and its reader; the locks and the writer are in
// CerrojoRegistro.cpp.
#include "reparto/RegistroCorrida.h"

#include <charconv>
#include <cstring>

#include "control/ErrorFatal.h"

namespace trvx {

namespace {

constexpr const char* kPrimeraLinea = "trvx run record 1";
constexpr std::string_view kPrefijoParte = "trvx-run.part-";

// A whole number of 1 to 2^31 - 1 made of digits only, the whole of `t`.
std::optional<std::int32_t> Numero(std::string_view t) {
    std::int32_t v = 0;
    // Ten digits are enough for 2147483647; from_chars refuses 2147483648 as out of range.
    // Refusing a leading zero leaves one spelling for each number, and also means that a caller
    // for whom "0" is valid must test for it first.
    if (t.empty() || t.size() > 10 || t[0] == '0') return std::nullopt;
    const auto [fin, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (error != std::errc() || fin != t.data() + t.size() || v < 1) return std::nullopt;
    return v;
}

bool Empieza(std::string_view t, std::string_view prefijo) { return t.substr(0, prefijo.size()) == prefijo; }

// The numbers of "1 4 7" (or "none"); false when anything else is there.
bool LeerLista(std::string_view t, std::vector<std::int32_t>& r) {
    // "none" succeeds and leaves `r` empty, whereas an empty text fails. Numbers read before a bad
    // one stay in `r`, so a caller must drop it when this returns false.
    if (t == "none") return true;
    while (!t.empty()) {
        const auto blanco = t.find(' ');
        const auto n = Numero(t.substr(0, blanco));
        if (!n) return false;
        r.push_back(*n);
        t = blanco == std::string_view::npos ? std::string_view() : t.substr(blanco + 1);
    }
    return !r.empty();
}

// "workers: <n> in all; <who> runs: <list>"
bool LeerTanda(std::string_view l, TandaRegistro& t) {
    constexpr std::string_view kInicio = "workers: ";
    const auto enTodo = l.find(" in all; ");
    const auto corre = l.find(" runs: ");
    if (!Empieza(l, kInicio) || enTodo == std::string_view::npos || corre == std::string_view::npos || corre < enTodo)
        return false;
    const auto n = Numero(l.substr(kInicio.size(), enTodo - kInicio.size()));
    if (!n) return false;
    t.total = *n;
    // The 7 skips " runs: ". From "workers: 9 in all; this part runs: 2 5" come a total of 9 and
    // the workers 2 and 5.
    return LeerLista(l.substr(corre + 7), t.propios);
}

// "worker <k> finished[ on ...]" or "worker <k> <how it failed>".
void LeerFinTrabajador(std::string_view l, TandaRegistro& t) {
    constexpr std::string_view kInicio = "worker ";
    const auto blanco = l.find(' ', kInicio.size());
    if (blanco == std::string_view::npos) return;
    const auto k = Numero(l.substr(kInicio.size(), blanco - kInicio.size()));
    if (!k) return;
    const std::string_view como = l.substr(blanco + 1);
    // A finish wins whatever the order of the lines: it erases a failure noted earlier, and a
    // failure told later is ignored. Among several failures of one worker the last is kept.
    if (como == "finished" || Empieza(como, "finished on ")) {
        t.terminados.insert(*k);
        t.fallidos.erase(*k);
    } else if (!t.terminados.count(*k)) {
        t.fallidos[*k] = std::string(como);
    }
}

FinCorrida FinDe(std::string_view l) {
    if (l == "finished") return FinCorrida::kTerminada;
    if (Empieza(l, "stopped by ")) return FinCorrida::kDetenida;
    if (Empieza(l, "failed: ")) return FinCorrida::kFallida;
    if (l == kFinImportada) return FinCorrida::kImportada;
    return FinCorrida::kNinguno;
}

// One line of the part after the header.
void LeerCuerpo(std::string_view l, RegistroLeido& r) {
    // The end state is the last line's: a line after an end line takes it back.
    r.fin = FinDe(l);
    // Copied into a string because `l` is a view of the caller's text, which the result may
    // outlive.
    r.lineaFin = r.fin == FinCorrida::kNinguno ? std::string() : std::string(l);
    if (r.fin != FinCorrida::kNinguno) return;
    if (Empieza(l, "workers: ")) {
        TandaRegistro t;
        if (LeerTanda(l, t)) r.tandas.push_back(std::move(t));
    } else if (r.tandas.empty()) {
        // Checkpoint and worker lines belong to the latest fan-out read, so before the first one
        // they have nowhere to go.
        return;
    } else if (Empieza(l, "checkpoint: ")) {
        const auto fin = l.find(" workers already done");
        if (fin == std::string_view::npos) return;
        const std::string_view n = l.substr(12, fin - 12);
        // Numero refuses 0, yet here it matters: 0 says that a checkpoint was there and held none
        // of these workers, while -1 stays for no checkpoint line at all.
        if (n == "0")
            r.tandas.back().yaHechos = 0;
        else if (const auto v = Numero(n))
            r.tandas.back().yaHechos = *v;
    } else if (Empieza(l, "worker ")) {
        LeerFinTrabajador(l, r.tandas.back());
    }
}

}  // namespace

std::vector<std::int32_t> TandaRegistro::Pendientes() const {
    std::vector<std::int32_t> r;
    // Keeps the order of `propios`. Workers that failed count as pending just like those that
    // never started, since only `terminados` is looked at.
    for (const std::int32_t k : propios)
        if (!terminados.count(k)) r.push_back(k);
    return r;
}

std::string RegistroLeido::Campo(const std::string& nombre) const {
    const auto it = campos.find(nombre);
    return it == campos.end() ? std::string() : it->second;
}

std::string RegistroLeido::Quien() const {
    return "host " + Campo("host") + ", pid " + Campo("pid") + ", started " + Campo("started");
}

std::string NombreRegistro(const ParteRegistro& p) {
    if (p.entera) return "trvx-run.log";
    // Part 2 of 4 gives "trvx-run.part-2-of-4.log", which ParteDeNombre reads back; the two must
    // change together.
    return std::string(kPrefijoParte) + std::to_string(p.parte) + "-of-" + std::to_string(p.numPartes) + ".log";
}

std::optional<ParteRegistro> ParteDeNombre(const std::string& nombre) {
    if (nombre == "trvx-run.log") return ParteRegistro{};
    std::string_view t = nombre;
    // The length test comes before the subtractions on unsigned sizes here and below, which would
    // wrap round on a shorter name.
    if (!Empieza(t, kPrefijoParte) || t.size() < kPrefijoParte.size() + 4 || t.substr(t.size() - 4) != ".log")
        return std::nullopt;
    t = t.substr(kPrefijoParte.size(), t.size() - kPrefijoParte.size() - 4);
    const auto de = t.find("-of-");
    if (de == std::string_view::npos) return std::nullopt;
    const auto k = Numero(t.substr(0, de)), n = Numero(t.substr(de + 4));
    // A name such as "trvx-run.part-5-of-4.log" is refused, so a part that is returned lies within
    // its count.
    if (!k || !n || *k > *n) return std::nullopt;
    return ParteRegistro{*k, *n, false};
}

RegistroLeido InterpretarRegistro(const std::string& texto, const std::string& ruta) {
    // Only whole lines: the last one without its line end is a write under way.
    const auto ultimo = texto.rfind('\n');
    const std::string_view todo =
        ultimo == std::string::npos ? std::string_view() : std::string_view(texto).substr(0, ultimo + 1);
    std::vector<std::string_view> lineas;
    for (std::size_t i = 0; i < todo.size();) {
        const auto j = todo.find('\n', i);
        lineas.push_back(todo.substr(i, j - i));
        i = j + 1;
    }
    if (lineas.empty() || lineas[0] != kPrimeraLinea)
        throw ErrorFatal("", ruta + " is not a run record of this program (its first line is not \"" +
                                 kPrimeraLinea + "\")");
    RegistroLeido r;
    std::size_t i = 1;
    // The three loops from here share `i`: header fields up to "inputs:", fingerprint lines up to
    // "end", then the body. If a marker is missing, `i` runs to the end and the later loops do
    // nothing, which leaves `huellaEntera` false.
    for (; i < lineas.size() && lineas[i] != "inputs:"; ++i) {
        // Split at the first ": ", so a value may hold another one: "command: trvx a: b" gives the
        // field "command" with "trvx a: b". A field that comes twice keeps its last value.
        const auto dos = lineas[i].find(": ");
        if (dos != std::string_view::npos && dos > 0)
            r.campos[std::string(lineas[i].substr(0, dos))] = std::string(lineas[i].substr(dos + 2));
    }
    for (++i; i < lineas.size(); ++i) {
        if (lineas[i] == "end") {
            r.huellaEntera = true;
            break;
        }
        r.huella.emplace_back(lineas[i]);
    }
    for (++i; i < lineas.size(); ++i) LeerCuerpo(lineas[i], r);
    return r;
}

}  // namespace trvx
