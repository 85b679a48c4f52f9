// The layers of the program, as its includes must show them: the modules
// below the analyses (run control, distribution of work, genotype tables,
// output files) include nothing above them, so that no analysis is reached
// from underneath and the batch layer alone dispatches to the analyses.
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

// The modules each lower module may include, itself among them.
const std::map<std::string, std::set<std::string>>& Permitidos() {
    static const std::map<std::string, std::set<std::string>> m = {
        {"control", {"control"}},
        {"salida", {"salida", "control"}},
        {"datos", {"datos", "control"}},
        {"reparto", {"reparto", "control"}},
        // Pure functions of numbers, below the report and the permutations.
        {"estadistica", {"estadistica"}},
    };
    return m;
}

// Every "module/..." include of the files under src/<modulo>, as "file: include".
std::vector<std::string> IncludesProhibidos(const std::string& modulo) {
    const std::set<std::string>& permitidos = Permitidos().at(modulo);
    const std::regex include(R"re(^\s*#\s*include\s*"([^/"]+)/[^"]*")re");
    std::vector<std::string> fuera;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TRVX_FUENTES) / modulo)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path());
        std::string linea;
        std::smatch m;
        while (std::getline(in, linea))
            if (std::regex_search(linea, m, include) && !permitidos.count(m[1].str()))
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
