// partners.tsv as the report reads it, then the p_given it makes of it. A
// file read whole holds at least 19 permutations and combinations of 2 to
// 5 variables, its members of K - 1 variables ascending (and each member's
// variables), each with all 3^(K-1) group tuples of every permutation;
// written back it reads the same; and every p_given lies in [1/(N+1), 1].
// Readers: src/permutaciones/FicheroCompaneros.cpp src/salida/LineasConCabecera.cpp
#include <algorithm>
#include <cmath>
#include <vector>

#include "ApoyoFuzz.h"
#include "informe/cifras/Permutaciones.h"
#include "permutaciones/FicheroCompaneros.h"

using namespace trvx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenciarSalida();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
    const std::string ruta = fuzz::Directorio().Dentro("partners.tsv");
    fuzz::Escribir(ruta, std::string_view(reinterpret_cast<const char*>(datos), tam));
    fuzz::Leer([&] {
        const FicheroCompaneros f = LeerFicheroCompaneros(ruta);
        fuzz::Exigir(f.permutaciones >= kMinPermutacionesCompaneros, "a file of fewer than 19 permutations");
        fuzz::Exigir(!f.entradas.empty(), "a file without its inputs");
        fuzz::Exigir(f.tamano >= 2 && f.tamano <= 5, "a file of combinations of another size");
        Miembro anterior;
        for (const MaximosCompanero& m : f.maximos) {
            const Miembro v = m.Variables();
            fuzz::Exigir(v.size() == static_cast<std::size_t>(f.tamano - 1), "a member of another size");
            fuzz::Exigir(std::is_sorted(v.begin(), v.end()) && std::adjacent_find(v.begin(), v.end()) == v.end() &&
                             v.front() >= 1,
                         "a member's variables out of order");
            fuzz::Exigir(anterior.empty() || anterior < v, "members out of order");
            fuzz::Exigir(m.maximos.size() == m.Grupos() * static_cast<std::size_t>(f.permutaciones),
                         "a member half read");
            fuzz::Exigir(BuscarMiembro(f, v) == &m, "a member not found");
            fuzz::Exigir(f.tamano != 2 || BuscarCompanero(f, m.variable) == &m, "a variable not found");
            anterior = v;
            const auto N = static_cast<std::ptrdiff_t>(f.permutaciones);
            for (std::ptrdiff_t g = 0; g < static_cast<std::ptrdiff_t>(m.Grupos()); ++g) {
                const MaximosPermutados p(std::vector<double>(m.maximos.begin() + g * N, m.maximos.begin() + (g + 1) * N),
                                          f.semilla);
                for (const double x : m.maximos) {
                    const double q = p.Pfwer(x);
                    fuzz::Exigir(q >= 1.0 / (static_cast<double>(N) + 1) * (1 - 1e-12) && q <= 1,
                                 "a p_given outside [1/(N+1), 1]");
                }
            }
        }
        const std::string otra = fuzz::Directorio().Dentro("partners-again.tsv");
        EscribirCompaneros(otra, f);
        const FicheroCompaneros g = LeerFicheroCompaneros(otra);
        fuzz::Exigir(g.permutaciones == f.permutaciones && g.semilla == f.semilla && g.tamano == f.tamano &&
                         g.entradas == f.entradas && g.maximos.size() == f.maximos.size(),
                     "written back, the file reads otherwise");
    });
    return 0;
}
