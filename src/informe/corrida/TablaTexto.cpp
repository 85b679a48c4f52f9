/*
 * Reads tab-separated report tables and import logs back as text, one line at a time, keeping only
 * the lines asked for. Both readers open their file through Abrir, which throws when it cannot be
 * opened.
 */
#include "informe/corrida/TablaTexto.h"

#include <string_view>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "informe/corrida/CorridaInforme.h"

namespace trvx {

namespace {

// Empty fields are kept, so positions stay in step with the header: "a\t\tb" gives three fields,
// and an empty line gives one empty field.
std::vector<std::string> PartirCampos(std::string_view linea) {
    std::vector<std::string> campos;
    for (;;) {
        const std::size_t tab = linea.find('\t');
        campos.emplace_back(linea.substr(0, tab));
        if (tab == std::string_view::npos) return campos;
        linea.remove_prefix(tab + 1);
    }
}

LectorLineas Abrir(const std::string& ruta) {
    LectorLineas lector(ruta, LecturaAcotada(kMaxLineaTabla));
    if (!lector.Abierto()) throw ErrorFatal("", "cannot open " + ruta + ": " + lector.Razon());
    return lector;
}

}  // namespace

std::size_t TablaTexto::Columna(const std::string& nombre) const {
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (columnas[i] == nombre) return i;
    return columnas.size();
}

TablaTexto LeerTablaTexto(const std::string& ruta, std::size_t maxFilas, FilasBuscadas* buscadas) {
    TablaTexto t;
    LectorLineas lector = Abrir(ruta);
    std::string_view linea;
    bool cabecera = false;
    std::size_t primeras = 0;
    // Tested before each read, so with `maxFilas` 0 and nothing sought not even the header is
    // read.
    const auto seguir = [&] { return primeras < maxFilas || (buscadas && !buscadas->Completo()); };
    while (seguir() && lector.Siguiente(linea)) {
        linea = SinRetorno(linea);
        // Only lines above the header can be comments; a later line starting with "# " is a row.
        if (!cabecera && linea.substr(0, 2) == "# ") {
            t.comentarios.emplace_back(linea.substr(2));
        } else if (!cabecera) {
            t.columnas = PartirCampos(linea);
            cabecera = true;
        } else {
            std::vector<std::string> fila = PartirCampos(linea);
            // Asked before the row is moved away, and for the first rows as well.
            const bool quiere = buscadas && buscadas->Quiere(t.columnas, fila);
            if (primeras < maxFilas || quiere) t.filas.push_back(std::move(fila));
            // Counts the first rows only. With `maxFilas` 2 and rows A, B, C, D of which D is
            // sought, A and B fill the count, C is dropped and D is still kept.
            primeras += primeras < maxFilas;
        }
    }
    return t;
}

std::vector<std::string> LeerExclusionesImportacion(const std::string& ruta) {
    std::vector<std::string> r;
    if (!PresenteEnCorrida(ruta)) return r;
    static const char* const kApartados[] = {"individuals:", "studies:", "filter controls:", "variants:"};
    LectorLineas lector = Abrir(ruta);
    std::string_view linea;
    bool dentro = false;  // below a kept heading, its indented lines are kept too
    while (lector.Siguiente(linea)) {
        linea = SinRetorno(linea);
        if (linea.empty()) continue;
        if (linea[0] == ' ') {
            if (dentro) r.emplace_back(linea);
            continue;
        }
        // Any line that is not indented closes the section before it, then opens a new one if it
        // begins with one of the headings. Empty lines leave the section open.
        dentro = false;
        for (const char* a : kApartados)
            if (linea.substr(0, std::string_view(a).size()) == a) dentro = true;
        if (dentro) r.emplace_back(linea);
    }
    return r;
}

}  // namespace trvx
