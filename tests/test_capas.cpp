// The layers of the program, as its includes must show them: the modules
// below the analyses (run control, distribution of work, genotype tables,
// output files, the statistics of numbers, the counting kernels) include
// nothing above them, so that no analysis is reached from underneath and the
// batch layer alone dispatches to the analyses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Every "module/..." include of the files under src/<modulo>, as "file: include".
std::vector<std::string> IncludesProhibidos(const std::string& modulo) {
    const std::set<std::string>& permitidos = Permitidos().at(modulo);
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)/[^/"]*")re");
    std::vector<std::string> fuera;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TRVX_FUENTES) / modulo)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path());
        std::string linea;
        std::smatch m;
        while (std::getline(in, linea))
            if (std::regex_search(linea, m, include) && !Permitida(permitidos, m[1].str()))
                fuera.push_back(e.path().filename().string() + ": " + linea);
    }
    return fuera;
}

TEST(Capas, LosModulosDeAbajoNoIncluyenNadaDeArriba) {
    for (const auto& [modulo, _] : Permitidos()) {
        ASSERT_TRUE(fs::is_directory(fs::path(TRVX_FUENTES) / modulo)) << modulo;
        EXPECT_EQ(IncludesProhibidos(modulo), std::vector<std::string>{}) << "src/" << modulo;
    }
}

}  // namespace
