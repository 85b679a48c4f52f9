#include "permutaciones/Barajado.h"

#include <array>
#include <string>
#include <utility>

namespace trvx {

namespace {

// Byte l of kEsparcido[b] is bit l of b: eight individuals' bits a byte each.
constexpr std::array<std::uint64_t, 256> kEsparcido = [] {
    std::array<std::uint64_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned l = 0; l < 8; ++l) t[b] |= static_cast<std::uint64_t>((b >> l) & 1) << (8 * l);
    return t;
}();

// The codes of variable v of a table, one character per individual ('4'
// for a code in no plane), eight individuals at a time: an individual is in
// one plane at most, so each byte sums to its code.
void Decodificar(const TablaGenotipos& t, std::int32_t v, std::string& fila) {
    constexpr std::uint64_t kUnos = 0x0101010101010101ULL;
    fila.resize(64 * t.Palabras());
    const std::uint64_t* p[4] = {t.Plano(v, 0), t.Plano(v, 1), t.Plano(v, 2), t.Plano(v, 3)};
    for (std::size_t i = 0; i < t.Palabras(); ++i)
        for (unsigned b = 0; b < 8; ++b) {
            std::uint64_t e[4];
            for (int c = 0; c < 4; ++c) e[c] = kEsparcido[(p[c][i] >> (8 * b)) & 0xff];
            const std::uint64_t codigos =
                '0' * kUnos + e[1] + 2 * e[2] + 3 * e[3] + 4 * (kUnos - (e[0] | e[1] | e[2] | e[3]));
            char* d = fila.data() + 64 * i + 8 * b;
            for (unsigned l = 0; l < 8; ++l) d[l] = static_cast<char>(codigos >> (8 * l));
        }
}

void Marcar(std::vector<std::uint64_t>& mascara, std::int32_t j) {
    mascara[static_cast<std::size_t>(j / 64)] |= std::uint64_t{1} << (j % 64);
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

ListaEstudio ListarEstudio(const TablaGenotipos& casos, const TablaGenotipos& controles) {
    return {IndividuosConDatos(casos), IndividuosConDatos(controles)};
}

EstudioPermutado PermutarEstudio(const TablaGenotipos& casos, const TablaGenotipos& controles,
                                 const ListaEstudio& listaEstudio, std::uint64_t semilla, std::int32_t p,
                                 std::int32_t s) {
    const std::vector<std::int32_t>& conF = listaEstudio.casos;
    const std::vector<std::int32_t>& conC = listaEstudio.controles;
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

    EstudioPermutado r;
    r.columnasF = std::move(columnasF);
    r.columnasC = std::move(columnasC);
    r.casosDeF.assign(casos.Palabras(), 0);
    r.controlesDeF.assign(casos.Palabras(), 0);
    r.casosDeC.assign(controles.Palabras(), 0);
    r.controlesDeC.assign(controles.Palabras(), 0);
    for (const Origen& o : r.columnasF) Marcar(o.tabla == 0 ? r.casosDeF : r.casosDeC, o.j);
    for (const Origen& o : r.columnasC) Marcar(o.tabla == 0 ? r.controlesDeF : r.controlesDeC, o.j);
    return r;
}

namespace {

// Each variable v of the study in the relabelled columns: fila(v, line),
// the line coded as a study file writes it.
template <class Fila>
void FilasPermutadas(const TablaGenotipos& casos, const TablaGenotipos& controles,
                     const std::vector<Origen>& columnas, Fila&& fila) {
    std::string linea(columnas.size(), '0'), filas[2];
    for (std::int32_t v = 1; v <= casos.NumVariables(); ++v) {
        Decodificar(casos, v, filas[0]);
        Decodificar(controles, v, filas[1]);
        for (std::size_t i = 0; i < columnas.size(); ++i)
            linea[i] = filas[columnas[i].tabla][static_cast<std::size_t>(columnas[i].j)];
        fila(v, linea);
    }
}

}  // namespace

TablaGenotipos TablaPermutada(const TablaGenotipos& casos, const TablaGenotipos& controles,
                              const std::vector<Origen>& columnas) {
    TablaGenotipos t(casos.NumVariables(), static_cast<std::int64_t>(columnas.size()));
    FilasPermutadas(casos, controles, columnas,
                    [&](std::int32_t v, const std::string& linea) { t.RellenarVariable(v, linea); });
    return t;
}

TablaEntrelazada EntrelazadaPermutada(const TablaGenotipos& casos, const TablaGenotipos& controles,
                                      const std::vector<Origen>& columnas) {
    // A code 4..9 is in no plane: the missing count then needs the code-0
    // plane, which is kept when either original group may hold one.
    const int planos = casos.TieneOtrosCodigos() || controles.TieneOtrosCodigos() ? 4 : 3;
    TablaEntrelazada t(casos.NumVariables(), static_cast<std::int32_t>(columnas.size()), planos);
    TablaGenotipos fila(1, static_cast<std::int64_t>(columnas.size()));
    FilasPermutadas(casos, controles, columnas, [&](std::int32_t v, const std::string& linea) {
        fila.RellenarVariable(1, linea);
        t.CopiarVariable(v, fila, 1);
    });
    return t;
}

}  // namespace trvx
