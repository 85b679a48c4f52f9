// The layers of the program, as its includes must show them: the modules
// below the analyses (run control, distribution of work, genotype tables,
// output files, the statistics of numbers, the counting kernels) include
// nothing above them, so that no analysis is reached from underneath and the
// batch layer alone dispatches to the analyses; the report's rooms follow
// its data, and no folder reaches itself again through its includes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The modules each lower module may include, itself among them. A module is a
// folder under src/; a permitted folder admits the folders below it too.
const std::map<std::string, std::set<std::string>>& Permitidos() {
    static const std::map<std::string, std::set<std::string>> m = {
        {"control", {"control"}},
        {"salida", {"salida", "control"}},
        {"datos", {"datos", "control"}},
        {"reparto", {"reparto", "control"}},
        // Pure functions of numbers (the Z test, its counts, the tail fits),
        // below the kernels, the scan, the post-hoc and the report.
        {"estadistica", {"estadistica"}},
        // The counting kernels, which the scan, the conditional analysis and
        // the permutations call: they know the genotype tables and the Z test,
        // never the scan that drives them.
        {"escaneo/nucleos", {"escaneo/nucleos", "datos", "estadistica", "control"}},
    };
    return m;
}

// Whether an include's folder is one of the permitted folders or below one.
bool Permitida(const std::set<std::string>& permitidos, const std::string& carpeta) {
    for (const std::string& p : permitidos)
        if (carpeta == p || carpeta.starts_with(p + "/")) return true;
    return false;
}

// One "module/..." include of a source file: the file, its line, and the
// folder it names ("escaneo/nucleos" for "escaneo/nucleos/Nucleos.h").
struct Include {
    std::string fichero, linea, carpeta;
};

// The "module/..." includes of the files under src/<modulo>, its sub-folders
// among them (those of its own files only, with `recursivo` false).
std::vector<Include> IncludesDe(const std::string& modulo, bool recursivo = true) {
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)/[^/"]*")re");
    std::vector<fs::path> ficheros;
    const fs::path dir = fs::path(TRVX_FUENTES) / modulo;
    if (recursivo) {
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) ficheros.push_back(e.path());
    } else {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) ficheros.push_back(e.path());
    }
    std::vector<Include> r;
    for (const fs::path& f : ficheros) {
        std::ifstream in(f);
        std::string linea;
        std::smatch m;
        while (std::getline(in, linea))
            if (std::regex_search(linea, m, include)) r.push_back({f.filename().string(), linea, m[1].str()});
    }
    return r;
}

// Every include of the files under src/<modulo> that its table does not
// permit, as "file: include".
std::vector<std::string> IncludesProhibidos(const std::string& modulo) {
    const std::set<std::string>& permitidos = Permitidos().at(modulo);
    std::vector<std::string> fuera;
    for (const Include& i : IncludesDe(modulo))
        if (!Permitida(permitidos, i.carpeta)) fuera.push_back(i.fichero + ": " + i.linea);
    return fuera;
}

TEST(Capas, LosModulosDeAbajoNoIncluyenNadaDeArriba) {
    for (const auto& [modulo, _] : Permitidos()) {
        ASSERT_TRUE(fs::is_directory(fs::path(TRVX_FUENTES) / modulo)) << modulo;
        EXPECT_EQ(IncludesProhibidos(modulo), std::vector<std::string>{}) << "src/" << modulo;
    }
}

// The report's rooms, in the way its data go: a run read, its rows decided,
// its files written; the report command above them. Each room with the
// folders it must not include: the rooms after it, and the command.
TEST(Capas, LasSalasDelInformeVanDeLaLecturaALaEscritura) {
    const std::map<std::string, std::set<std::string>> vedadas = {
        {"informe/corrida", {"informe/cifras", "informe/escritura"}},
        {"informe/cifras", {"informe/escritura"}},
        {"informe/escritura", {}},
    };
    for (const auto& [sala, arriba] : vedadas) {
        ASSERT_TRUE(fs::is_directory(fs::path(TRVX_FUENTES) / sala)) << sala;
        std::vector<std::string> fuera;
        for (const Include& i : IncludesDe(sala))
            if (i.carpeta == "informe" || Permitida(arriba, i.carpeta)) fuera.push_back(i.fichero + ": " + i.linea);
        EXPECT_EQ(fuera, std::vector<std::string>{}) << "src/" << sala;
    }
}

// No folder of src/ reaches itself through the folders it includes: the
// layers are an order, not a web. A circle is named folder by folder.
TEST(Capas, NingunaCarpetaSeIncluyeEnCirculo) {
    std::map<std::string, std::set<std::string>> grafo;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TRVX_FUENTES))) {
        if (!e.is_directory()) continue;
        const std::string carpeta = fs::relative(e.path(), fs::path(TRVX_FUENTES)).generic_string();
        for (const Include& i : IncludesDe(carpeta, false))
            if (i.carpeta != carpeta) grafo[carpeta].insert(i.carpeta);
    }
    ASSERT_TRUE(grafo.count("informe/cifras")) << "the rooms of the report are not where the test looks";
    // Depth-first, a folder on the path at hand seen again closes a circle.
    std::map<std::string, int> estado;  // 1 on the path, 2 done
    std::vector<std::string> camino, circulos;
    std::function<void(const std::string&)> visitar = [&](const std::string& u) {
        estado[u] = 1;
        camino.push_back(u);
        for (const std::string& v : grafo[u]) {
            if (estado[v] == 1) {
                std::string c;
                for (auto it = std::find(camino.begin(), camino.end(), v); it != camino.end(); ++it) c += *it + " -> ";
                circulos.push_back(c + v);
            } else if (estado[v] == 0) {
                visitar(v);
            }
        }
        camino.pop_back();
        estado[u] = 2;
    };
    for (const auto& [u, _] : grafo)
        if (estado[u] == 0) visitar(u);
    EXPECT_EQ(circulos, std::vector<std::string>{});
}

}  // namespace
