#pragma once
// A plain model of what `trvx import` must write, for the tests: a data set
// (genotypes, .fam rows, clusters), the members of every study and group,
// and the study-file matrices they give.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "ConjuntosImportar.h"
#include "control/ParametrosEntrada.h"

namespace trvx::apoyo {

// A data set: genotypes (one row per variant, one code per individual), the
// .fam rows and each individual's cluster ("" for none).
struct Datos {
    Matriz codigos;
    std::vector<FilaFam> fam;
    std::vector<std::string> cluster;
};

inline Datos DatosAleatorios(std::uint64_t semilla, int variantes, const std::vector<std::string>& clusters,
                             const std::string& fenotipos) {
    std::mt19937_64 azar(semilla);
    Datos d;
    d.codigos = MatrizAleatoria(azar, variantes, static_cast<int>(fenotipos.size()), 0.15);
    for (std::size_t i = 0; i < fenotipos.size(); ++i) {
        const std::string f = fenotipos[i] == '.' ? "-9" : std::string(1, fenotipos[i]);
        d.fam.push_back({"F" + std::to_string(i % 3), "I" + std::to_string(i), f});
        d.cluster.push_back(clusters[i]);
    }
    return d;
}

// Cluster file rows in the order `orden` of the cluster names.
inline std::string TextoClusters(const Datos& d, const std::vector<std::string>& orden) {
    std::string t;
    for (const auto& c : orden)
        for (std::size_t i = 0; i < d.fam.size(); ++i)
            if (d.cluster[i] == c) t += d.fam[i].fid + "\t" + d.fam[i].iid + "\t" + c + "\n";
    return t;
}

// Members of every study and group as the import must write them: clusters
// in `orden`, individuals in the data's order; `filtro` names the filter
// controls.
struct Grupos {
    std::vector<std::vector<std::size_t>> F, C, CF;
};
inline Grupos GruposEsperados(const Datos& d, const std::vector<std::string>& orden,
                              const std::vector<std::string>& filtro = {}) {
    Grupos g;
    for (const auto& c : orden) {
        g.F.emplace_back();
        g.C.emplace_back();
        g.CF.emplace_back();
        for (std::size_t i = 0; i < d.fam.size(); ++i) {
            if (d.cluster[i] != c) continue;
            const bool apartado = std::find(filtro.begin(), filtro.end(), d.fam[i].iid) != filtro.end();
            if (d.fam[i].fenotipo == "2") g.F.back().push_back(i);
            if (d.fam[i].fenotipo == "1") (apartado ? g.CF : g.C).back().push_back(i);
        }
    }
    return g;
}

inline std::size_t Mayor(const std::vector<std::vector<std::size_t>>& grupos) {
    std::size_t m = 0;
    for (const auto& g : grupos) m = std::max(m, g.size());
    return m;
}

// Study-file matrices of the members; with `ancho` the lines are padded with
// missing codes to that width.
inline std::vector<Matriz> Matrices(const Datos& d, const std::vector<std::vector<std::size_t>>& grupos,
                                    std::size_t ancho = 0) {
    std::vector<Matriz> ms;
    for (const auto& g : grupos) {
        Matriz m;
        for (const auto& fila : d.codigos) {
            std::string linea;
            for (const auto i : g) linea += fila[i];
            linea.resize(std::max(linea.size(), ancho), '0');
            m.push_back(linea);
        }
        ms.push_back(m);
    }
    return ms;
}

inline std::string TextoMatriz(const Matriz& m) {
    std::string t;
    for (const auto& l : m) t += l + "\n";
    return t;
}

inline std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> v;
    std::istringstream s(texto);
    for (std::string l; std::getline(s, l);) v.push_back(l);
    return v;
}

inline void CambiarLinea(const std::string& ruta, std::size_t n, const std::string& valor) {
    auto l = Lineas(LeerFichero(ruta));
    l.at(n - 1) = valor;
    std::string t;
    for (const auto& x : l) t += x + "\n";
    EscribirFichero(ruta, t);
}

inline trvx::ParametrosEntrada ParametrosDe(const std::string& dir) {
    return InterpretarParametros(Lineas(LeerFichero(dir + "/DatosEntrada.txt")));
}

// Nothing named like a temporary run directory is left in `dir`.
inline bool SinTemporales(const std::string& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".importing-") != std::string::npos) return false;
    return true;
}

}  // namespace trvx::apoyo
