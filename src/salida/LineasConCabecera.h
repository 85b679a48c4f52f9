#pragma once
// What the readers of the program's own tables (a file of '#' lines, then
// rows) share: the number of the line at hand and the message of a fault in
// it, "<path> line N: <what>; it is no <kind>"; and the reading of a whole
// text or file by one such reader.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"

namespace trvx {

class LineasConCabecera {
public:
    // Reads the next line of the file: the first line, the file's own '#'
    // lines, the fingerprint's "# input " lines, the row header, the rows.
    void Linea(std::string_view l);

protected:
    // `tipo` names what the file should be ("partners file"), `primera` is
    // its first line and `cabecera` the row header after the fingerprint.
    LineasConCabecera(std::string ruta, std::string tipo, std::string_view primera, std::string_view cabecera);
    virtual ~LineasConCabecera() = default;

    // The file's own '#' lines after the first, in order: reads one and says
    // whether more of them follow (when not, the fingerprint comes next).
    virtual bool Propia(std::string_view l) = 0;
    // One row after the row header.
    virtual void Fila(std::string_view l) = 0;

    // Throws ErrorFatal naming the file, the line at hand and `que`.
    [[noreturn]] void Fallar(const std::string& que) const;
    // The rest of `l` after `prefijo`; a line that does not start with it
    // is a fault.
    std::string_view Tras(std::string_view l, std::string_view prefijo) const;
    // The whole number after `prefijo`.
    std::uint64_t Numero(std::string_view l, std::string_view prefijo) const;
    // At the file's end: throws ErrorFatal unless the rows began, naming the
    // line it ends at and the row header it lacks.
    void ExigirFilas() const;
    // A second first line the reader takes too (another layout of the same
    // file), and whether it was the one read.
    void AceptarTambien(std::string_view otra) { otra_ = otra; }
    bool LeidaOtra() const { return leidaOtra_; }
    // The row header from here on: for a file whose own '#' lines decide it.
    void FijarCabecera(std::string cabecera) { cabecera_ = std::move(cabecera); }

    std::string ruta_;
    std::int64_t n_ = 0;                 // the line at hand, counted from 1
    std::vector<std::string> entradas_;  // the fingerprint's lines, without "# input "

private:
    enum Parte { kLaPrimera, kPropias, kEntradas, kFilas };

    Parte parte_ = kLaPrimera;
    std::string tipo_;
    std::string_view primera_, otra_;
    std::string cabecera_;
    bool leidaOtra_ = false;
};

// A whole text read by a reader `Lector(ruta)`: its `Linea` for every line
// (lines end in "\n", the last perhaps not), then what its `Fin()` returns.
template <class Lector>
auto LeerTextoCon(std::string_view texto, const std::string& ruta) {
    Lector lector(ruta);
    while (!texto.empty()) {
        const std::size_t fin = texto.find('\n');
        lector.Linea(texto.substr(0, fin));
        texto.remove_prefix(fin == std::string_view::npos ? texto.size() : fin + 1);
    }
    return lector.Fin();
}

// The same from the file `ruta` (a regular file, lines of at most 64 KiB);
// throws ErrorFatal when it cannot be opened.
template <class Lector>
auto LeerFicheroCon(const std::string& ruta) {
    LectorLineas lineas(ruta, LecturaAcotada(kMaxLineaLista));
    if (!lineas.Abierto()) throw ErrorFatal("", "cannot open " + ruta + ": " + lineas.Razon());
    Lector lector(ruta);
    std::string_view l;
    while (lineas.Siguiente(l)) lector.Linea(l);
    return lector.Fin();
}

}  // namespace trvx
