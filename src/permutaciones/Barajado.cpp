#include "permutaciones/Barajado.h"

#include <string>
#include <utility>

namespace trvx {

namespace {

// Where an individual of the permuted tables comes from: its table (0 the
// cases, 1 the controls) and its column there (0-based).
struct Origen {
    int tabla;
    std::int32_t j;
};

// Fills table `destino` (of columns.size() individuals) with the codes of
// the individuals `columnas` names, variable by variable.
void Copiar(TablaGenotipos& destino, const TablaGenotipos* fuentes[2], const std::vector<Origen>& columnas) {
    std::string linea(columnas.size(), '0');
    for (std::int32_t v = 1; v <= destino.NumVariables(); ++v) {
        for (std::size_t i = 0; i < columnas.size(); ++i)
            linea[i] = static_cast<char>('0' + fuentes[columnas[i].tabla]->Codigo(v, columnas[i].j + 1));
        destino.RellenarVariable(v, linea);
    }
}

}  // namespace

SplitMix64 GeneradorPermutacion(std::uint64_t semilla, std::uint64_t p, std::uint64_t s) {
    return SplitMix64((semilla * 0x9E3779B97F4A7C15ULL) ^ (p * 0xBF58476D1CE4E5B9ULL) ^ (s * 0x94D049BB133111EBULL));
}

void Barajar(std::vector<std::int32_t>& lista, SplitMix64& azar) {
    for (std::size_t j = lista.size(); j-- > 1;) {
        const std::uint64_t i = azar.Siguiente() % (static_cast<std::uint64_t>(j) + 1);
        std::swap(lista[j], lista[static_cast<std::size_t>(i)]);
    }
}

std::vector<std::int32_t> IndividuosConDatos(const TablaGenotipos& t) {
    // An individual missing everywhere is in the code-0 plane of every
    // variable: the AND of those planes.
    std::vector<std::uint64_t> ausente(t.Palabras(), ~0ULL);
    for (std::int32_t v = 1; v <= t.NumVariables(); ++v) {
        const std::uint64_t* cero = t.Plano(v, 0);
        for (std::size_t i = 0; i < ausente.size(); ++i) ausente[i] &= cero[i];
    }
    std::vector<std::int32_t> r;
    for (std::int64_t j = 0; j < t.NumIndividuos(); ++j)
        if (t.NumVariables() > 0 && !((ausente[static_cast<std::size_t>(j / 64)] >> (j % 64)) & 1))
            r.push_back(static_cast<std::int32_t>(j));
    return r;
}

EstudioPermutado PermutarEstudio(const TablaGenotipos& casos, const TablaGenotipos& controles,
                                 std::uint64_t semilla, std::int32_t p, std::int32_t s) {
    const auto conF = IndividuosConDatos(casos);
    const auto conC = IndividuosConDatos(controles);
    // The list: case columns, then control columns offset by the case count.
    const auto nF = static_cast<std::int32_t>(casos.NumIndividuos());
    std::vector<std::int32_t> lista = conF;
    for (const std::int32_t j : conC) lista.push_back(nF + j);
    SplitMix64 azar = GeneradorPermutacion(semilla, static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(s));
    Barajar(lista, azar);

    // Every column with data takes the next individual of the shuffled
    // list, in file order; the columns missing everywhere keep theirs.
    const auto origen = [nF](std::int32_t g) { return g < nF ? Origen{0, g} : Origen{1, g - nF}; };
    std::vector<Origen> columnasF(static_cast<std::size_t>(nF)), columnasC(static_cast<std::size_t>(controles.NumIndividuos()));
    for (std::size_t j = 0; j < columnasF.size(); ++j) columnasF[j] = {0, static_cast<std::int32_t>(j)};
    for (std::size_t j = 0; j < columnasC.size(); ++j) columnasC[j] = {1, static_cast<std::int32_t>(j)};
    std::size_t siguiente = 0;
    for (const std::int32_t j : conF) columnasF[static_cast<std::size_t>(j)] = origen(lista[siguiente++]);
    for (const std::int32_t j : conC) columnasC[static_cast<std::size_t>(j)] = origen(lista[siguiente++]);

    const TablaGenotipos* fuentes[2] = {&casos, &controles};
    EstudioPermutado r{TablaGenotipos(casos.NumVariables(), casos.NumIndividuos()),
                       TablaGenotipos(controles.NumVariables(), controles.NumIndividuos())};
    Copiar(r.f, fuentes, columnasF);
    Copiar(r.c, fuentes, columnasC);
    return r;
}

}  // namespace trvx
