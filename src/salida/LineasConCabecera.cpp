/*
 * Moves a table file through four stages, one line per call and never backwards: first line, own
 * '#' lines, fingerprint, rows. Derived readers supply Propia and Fila, and a line that does not
 * fit its stage throws with the number held in n_.
 */
#include "salida/LineasConCabecera.h"

#include <utility>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

// The first line is kept as a view, so its text must outlive the reader; the row header is copied.
LineasConCabecera::LineasConCabecera(std::string ruta, std::string tipo, std::string_view primera,
                                     std::string_view cabecera)
    : ruta_(std::move(ruta)), tipo_(std::move(tipo)), primera_(primera), cabecera_(cabecera) {}

void LineasConCabecera::Linea(std::string_view l) {
    ++n_;
    switch (parte_) {
        case kLaPrimera:
            // Without the empty check, a blank first line would match an unset alternative.
            leidaOtra_ = !otra_.empty() && l == otra_;
            if (l != primera_ && !leidaOtra_)
                Fallar("the first line is not \"" + std::string(primera_) + "\"" +
                       (otra_.empty() ? std::string() : " nor \"" + std::string(otra_) + "\""));
            parte_ = kPropias;
            break;
        case kPropias:
            // The line that makes Propia return false is already consumed; the fingerprint starts
            // on the next one.
            if (!Propia(l)) parte_ = kEntradas;
            break;
        case kEntradas:
            // The row header ends the fingerprint once it has a line.
            if (l == cabecera_ && !entradas_.empty())
                parte_ = kFilas;
            else
                entradas_.emplace_back(Tras(l, "# input "));
            break;
        case kFilas:
            Fila(l);
            break;
    }
}

void LineasConCabecera::Fallar(const std::string& que) const {
    throw ErrorFatal("", ruta_ + " line " + std::to_string(n_) + ": " + que + "; it is no " + tipo_);
}

std::string_view LineasConCabecera::Tras(std::string_view l, std::string_view prefijo) const {
    // substr clamps, so a line shorter than the prefix compares unequal instead of throwing.
    if (l.substr(0, prefijo.size()) != prefijo) {
        std::string m = "\"";
        m.append(prefijo).append("...\" expected, \"").append(CitaLinea(l)).append("\" found");
        Fallar(m);
    }
    return l.substr(prefijo.size());
}

std::uint64_t LineasConCabecera::Numero(std::string_view l, std::string_view prefijo) const {
    const std::string_view t = Tras(l, prefijo);
    const auto v = LeerNatural(t);
    // Empty text, a sign, trailing characters as in "12x", or a value beyond 64 bits all end here.
    if (!v) {
        std::string m = "\"";
        m.append(CitaLinea(t)).append("\" is no whole number");
        Fallar(m);
    }
    return *v;
}

void LineasConCabecera::ExigirFilas() const {
    // The header alone reaches this stage, so a table with no rows passes.
    if (parte_ == kFilas) return;
    std::string visible(cabecera_);
    for (std::size_t i; (i = visible.find('\t')) != std::string::npos;) visible.replace(i, 1, "<TAB>");
    throw ErrorFatal("", ruta_ + ": the file ends at line " + std::to_string(n_) + ", before the row \"" + visible +
                             "\"; it is no " + tipo_);
}

}  // namespace trvx
