// The run record as the report reads it: the records of an output
// directory, then each one's lines. What it says must hold together: an end
// state comes with its line, pending workers are workers of the record, and
// a line cut short at the end of the file (a write under way) changes
// nothing.
// Readers: src/reparto/RegistroCorrida.cpp, src/reparto/CerrojoRegistro.cpp
#include <algorithm>

#include "ApoyoFuzz.h"
#include "reparto/RegistroCorrida.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const fuzz::DirectorioPrivado& dir = fuzz::Directorio();
    dir.Vaciar();
    const std::string texto(reinterpret_cast<const char*>(datos), tam);
    fuzz::Escribir(dir.Dentro("trvx-run.part-2-of-3.log"), texto);
    fuzz::Leer([&] {
        const auto registros = RegistrosDe(dir.Ruta() + "/");
        fuzz::Exigir(registros.size() == 1 && registros[0].parte == ParteRegistro{2, 3, false},
                     "the record of part 2 of 3 not found by its name");
        fuzz::Exigir(registros[0].texto == texto && !registros[0].enUso, "the record read otherwise than written");
        const RegistroLeido r = InterpretarRegistro(registros[0].texto, "trvx-run.part-2-of-3.log");
        fuzz::Exigir((r.fin == FinCorrida::kNinguno) == r.lineaFin.empty(), "an end state without its line");
        for (const TandaRegistro& t : r.tandas) {
            fuzz::Exigir(t.total >= 1, "a fan-out of no workers");
            for (const std::int32_t k : t.Pendientes())
                fuzz::Exigir(std::count(t.propios.begin(), t.propios.end(), k) > 0, "a pending worker not of the record");
        }
        if (!texto.empty() && texto.back() == '\n') {
            const RegistroLeido cortado = InterpretarRegistro(texto + "finished", "cortado");
            fuzz::Exigir(cortado.fin == r.fin && cortado.tandas.size() == r.tandas.size() && cortado.huella == r.huella,
                         "a line cut short at the end was read");
        }
    });
    return 0;
}
