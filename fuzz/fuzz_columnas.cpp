// The whitespace-separated tables of the import (.bim, .fam and the side
// files share this reader). Every field given out must be non-empty, hold
// neither a blank nor a tab and lie in its line; and the rows given out are
// exactly the file's lines that hold anything but blanks and tabs (a
// trailing carriage return dropped).
// Readers: src/importar/LectorColumnas.cpp
#include "ApoyoFuzz.h"
#include "importar/LectorColumnas.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const std::string ruta = fuzz::Directorio().Dentro("tabla.txt");
    const std::string_view texto(reinterpret_cast<const char*>(datos), tam);
    fuzz::Escribir(ruta, texto);
    std::vector<std::string_view> lineas;
    for (std::string_view resto = texto; !resto.empty();) {
        const std::size_t fin = resto.find('\n');
        lineas.push_back(SinRetorno(resto.substr(0, fin)));
        resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 1);
    }
    std::size_t conCampos = 0;
    for (const std::string_view l : lineas) conCampos += l.find_first_not_of(" \t") != std::string_view::npos;

    std::size_t filas = 0;
    bool completa = false;
    fuzz::Leer([&] {
        LectorColumnas lector(ruta, "table");
        std::vector<std::string_view> campos;
        std::int64_t anterior = 0;
        while (lector.Siguiente(campos)) {
            ++filas;
            fuzz::Exigir(!campos.empty(), "a row without fields");
            fuzz::Exigir(lector.Linea() > anterior && lector.Linea() <= static_cast<std::int64_t>(lineas.size()),
                         "a line number out of order");
            anterior = lector.Linea();
            const std::string_view linea = lineas[static_cast<std::size_t>(lector.Linea() - 1)];
            std::size_t desde = 0;
            for (const std::string_view c : campos) {
                fuzz::Exigir(!c.empty(), "an empty field");
                fuzz::Exigir(c.find_first_of(" \t") == std::string_view::npos, "a field holds a separator");
                const std::size_t p = linea.find(c, desde);
                fuzz::Exigir(p != std::string_view::npos, "a field that is not in its line, in order");
                desde = p + c.size();
            }
        }
        completa = true;
    });
    if (completa) fuzz::Exigir(filas == conCampos, "rows lost or made up");
    return 0;
}
