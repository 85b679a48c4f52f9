#pragma once
// What the tests of the relabellings share: SplitMix64 as published,
// written here apart from the program's (they start it from documented
// states), a study's two genotype matrices and the loaded tables of such
// studies, the scan's Z2 written again, and a run directory of the hard
// scan over such studies.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Apoyo.h"
#include "datos/AlmacenGenotipos.h"
#include "permutaciones/Companeros.h"

namespace trvx::prueba {

class SplitMix64Documentado {
public:
    explicit SplitMix64Documentado(std::uint64_t estado) : x_(estado) {}
    std::uint64_t Siguiente() {
        x_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = x_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t x_;
};

struct Estudio {
    apoyo::Matriz F, C;
};

// The studies as the program loads them: cases and controls per study.
inline AlmacenGenotipos TablasDe(const std::vector<Estudio>& estudios) {
    AlmacenGenotipos a;
    for (const Estudio& e : estudios)
        for (auto [grupo, m] : {std::pair{&a.pF, &e.F}, std::pair{&a.pC, &e.C}}) {
            grupo->emplace_back(static_cast<std::int32_t>(m->size()), static_cast<std::int64_t>((*m)[0].size()));
            for (std::size_t v = 0; v < m->size(); ++v)
                grupo->back().RellenarVariable(static_cast<std::int32_t>(v + 1), (*m)[v]);
        }
    return a;
}

// What the partner sweeps read of such tables: the first study's group
// sizes and the correction k.
inline TablasCompaneros LecturaCompaneros(const AlmacenGenotipos& a, double k) {
    TablasCompaneros t;
    t.tablas = &a;
    t.T1 = static_cast<double>(a.pF[0].NumIndividuos());
    t.T2 = static_cast<double>(a.pC[0].NumIndividuos());
    t.correccion = k;
    return t;
}

// The Z2 of the scan's test: the odds ratio's logarithm over its standard
// error, the correction added to every cell, the missing left out.
inline double Z2Documentado(double T1, double T2, double A, double C, double k, double NulF, double NulC) {
    const double B = T1 - A - NulF, D = T2 - C - NulC;
    const double z = std::log(((A + k) * (D + k)) / ((C + k) * (B + k))) /
                     std::sqrt(1 / (A + k) + 1 / (B + k) + 1 / (C + k) + 1 / (D + k));
    return z * z;
}

// A run directory (study files in entrada/, outputs in salida/) of the hard
// scan of `p`, its counts taken from the studies.
inline void PrepararDirectorio(const apoyo::DirectorioTemporal& d, const std::vector<Estudio>& estudios,
                               apoyo::Parametros p) {
    apoyo::CrearDirectorio(d / "entrada");
    apoyo::CrearSubdirectoriosSalida(d / "salida");
    std::vector<apoyo::Matriz> F, C;
    for (const auto& e : estudios) {
        F.push_back(e.F);
        C.push_back(e.C);
    }
    apoyo::EscribirEstudios(d / "entrada", F, C);
    p.numEstudios = static_cast<int>(estudios.size());
    p.numVariables = static_cast<int>(estudios[0].F.size());
    p.nF = static_cast<int>(estudios[0].F[0].size());
    p.nC = p.nCF = static_cast<int>(estudios[0].C[0].size());
    p.rutaEntrada = "entrada/";
    p.rutaSalida = "salida/";
    apoyo::EscribirFichero(d / "DatosEntrada.txt", apoyo::TextoDatosEntrada(p));
}

}  // namespace trvx::prueba
