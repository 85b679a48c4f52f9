#pragma once
// A run directory with the permutations of its run beside it, for the
// report's tests of p_fwer and of the extreme-value fit: the permutations
// file written here from given maxima (whole or as parts of a split run),
// and report.tsv read back without what the permutations add.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "informe_apoyo.h"
#include "informe_corrida.h"

namespace informe_permutado {

using namespace informe_apoyo;
using namespace informe_corrida;

// A permutations file of the maxima `T` (texts as printed), whole or part K
// of P, with the given input lines.
inline std::string TextoPermutaciones(const std::vector<std::string>& T, const std::vector<std::string>& entradas,
                                      std::uint64_t semilla = 7, int K = 0, int P = 0) {
    std::string t = "# trvx permutations 1\n# analysis: combination scan, hard kind, pairs (K = 2)\n";
    t += "# permutations: " + std::to_string(T.size()) + "\n# seed: " + std::to_string(semilla) + "\n";
    if (P > 0) t += "# part: " + std::to_string(K) + " of " + std::to_string(P) + "\n";
    t += "# studies: 2\n# groups per permutation: 252\n";
    for (const auto& l : entradas) t += "# input " + l + "\n";
    t += "permutation\tmax_min_Z2\n";
    for (std::size_t p = 1; p <= T.size(); ++p)
        if (P == 0 || static_cast<int>((p - 1) % static_cast<std::size_t>(P)) + 1 == K)
            t += std::to_string(p) + "\t" + T[p - 1] + "\n";
    return t;
}

// A hard pair scan run with a checkpoint, whose header holds the fingerprint
// of the inputs as the batch takes it in the run directory.
struct CorridaPermutada {
    Corrida run{{"pairs", 1, 0, 0, "1.0", 2, 0}};
    std::vector<std::string> huella;

    CorridaPermutada() {
        const auto e = ap::EjecutarTrvxCon(run.dir.Ruta(), {"--checkpoint", "punto.txt"});
        EXPECT_EQ(e.estado, 0) << e.errorEstandar;
        const auto lineas = Lineas(ap::LeerFichero(run.dir / "punto.txt"));
        for (std::size_t i = 1; i < lineas.size() && lineas[i] != "end"; ++i) huella.push_back(lineas[i]);
    }
    void Escribir(const std::string& nombre, const std::string& texto) { ap::EscribirFichero(run.dir / nombre, texto); }
    void Partes(const std::vector<std::string>& T, int P, std::uint64_t semilla = 7) {
        for (int K = 1; K <= P; ++K)
            Escribir("permutations.part-" + std::to_string(K) + "-of-" + std::to_string(P) + ".tsv",
                     TextoPermutaciones(T, huella, semilla, K, P));
    }
    void Quitar() {
        std::vector<std::filesystem::path> quitar;
        for (const auto& e : std::filesystem::directory_iterator(run.dir.Ruta())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("permutations", 0) == 0 || n.rfind("report", 0) == 0) quitar.push_back(e.path());
        }
        for (const auto& q : quitar) std::filesystem::remove_all(q);
    }
};

// The header lines that the permutations and their extreme-value fit add.
inline bool LineaDePermutaciones(const std::string& l) {
    for (const char* inicio :
         {"# permutations: ", "# p_fwer = ", "# no extreme-value fit: ", "# extreme-value fit of the ",
          "# family-wise levels by the fit: ", "# p_fwer_ev = ", "# the extreme-value fit is rejected",
          "# the GEV fit did not converge", "# figures of 1e-300 in p_fwer_ev are floors"})
        if (l.rfind(inicio, 0) == 0) return true;
    return false;
}

// report.tsv without the columns p_fwer and p_fwer_ev and the header lines
// on permutations.
inline std::string SinPermutaciones(const std::string& texto) {
    std::string r;
    std::vector<std::size_t> columnas;  // those to leave out, last first
    bool cabecera = true;
    for (const std::string& l : Lineas(texto)) {
        if (LineaDePermutaciones(l)) continue;
        if (l.rfind("# ", 0) == 0) {
            r += l + "\n";
            continue;
        }
        auto campos = Partir(l, '\t');
        if (cabecera) {
            for (std::size_t i = campos.size(); i-- > 0;)
                if (campos[i] == "p_fwer" || campos[i] == "p_fwer_ev") columnas.push_back(i);
            cabecera = false;
        }
        for (const std::size_t c : columnas)
            if (c < campos.size()) campos.erase(campos.begin() + static_cast<std::ptrdiff_t>(c));
        for (std::size_t i = 0; i < campos.size(); ++i) r += (i ? "\t" : "") + campos[i];
        r += "\n";
    }
    return r;
}

}  // namespace informe_permutado
