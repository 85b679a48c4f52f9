// permutations.tsv and its part files as the report reads them, then the
// family-wise p-values it makes of them. A file read whole holds at most N
// rows, a part names a part of its run, and every p_fwer lies in
// [1/(N+1), 1], the 5% level among them.
// Readers: src/permutaciones/FicheroPermutaciones.cpp src/salida/LineasConCabecera.cpp src/informe/cifras/Permutaciones.cpp
#include <cmath>

#include "ApoyoFuzz.h"
#include "informe/cifras/Permutaciones.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const std::string ruta = fuzz::Directorio().Dentro("permutations.tsv");
    fuzz::Escribir(ruta, std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([&] {
        const FicheroPermutaciones f = LeerFicheroPermutaciones(ruta);
        fuzz::Exigir(f.permutaciones >= 1, "a file of no permutation");
        fuzz::Exigir(f.maximos.size() <= f.permutaciones, "more rows than permutations");
        fuzz::Exigir((f.parte == 0) == (f.partes == 0) && f.parte <= f.partes, "a part outside its run");
        if (f.parte != 0 || f.maximos.size() != f.permutaciones) return;
        const MaximosPermutados m(f.maximos, f.semilla);
        const double menor = 1.0 / (static_cast<double>(m.N()) + 1);
        for (const double x : f.maximos) {
            const double p = m.Pfwer(x);
            fuzz::Exigir(p >= menor * (1 - 1e-12) && p <= 1, "a p_fwer outside [1/(N+1), 1]");
        }
        if (const auto nivel = m.Nivel5()) fuzz::Exigir(m.Familiar5(*nivel), "the 5% level does not reach 5%");
        fuzz::Exigir(!m.Linea().empty(), "no header line");
    });
    return 0;
}
