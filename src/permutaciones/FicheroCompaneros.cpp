#include "permutaciones/FicheroCompaneros.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/ErrorFatal.h"
#include "permutaciones/UnirOrdenados.h"
#include "salida/FicheroProvisional.h"
#include "salida/FormatoNumerico.h"
#include "salida/LineasConCabecera.h"

namespace trvx {

namespace {

constexpr std::string_view kPrimera = "# trvx partners 1";
constexpr std::string_view kCabecera = "variable\tgroup\tpermutation\tmax_min_Z2";

// The line-by-line reading of one file.
class Lector : LineasConCabecera {
public:
    explicit Lector(const std::string& ruta) : LineasConCabecera(ruta, "partners file", kPrimera, kCabecera) {}
    using LineasConCabecera::Linea;

    FicheroCompaneros Fin() {
        ExigirFilas();
        if (!f_.maximos.empty() && f_.maximos.back().maximos.size() != Completa())
            throw ErrorFatal("", ruta_ + ": variable " + std::to_string(f_.maximos.back().variable) +
                                     " lacks its row of group " + std::to_string(Grupo()) + ", permutation " +
                                     std::to_string(Permutacion()) + " (the file ends at line " +
                                     std::to_string(n_) + ")");
        f_.entradas = std::move(entradas_);
        return std::move(f_);
    }

private:
    // "# permutations: N", then "# seed: S".
    bool Propia(std::string_view l) override {
        if (!leidaN_) {
            const std::uint64_t n = Numero(l, "# permutations: ");
            if (n < static_cast<std::uint64_t>(kMinPermutacionesCompaneros))
                Fallar(std::to_string(n) + " permutations, fewer than the " +
                       std::to_string(kMinPermutacionesCompaneros) + " the test needs");
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                Fallar(std::to_string(n) + " permutations, more than 2147483647");
            f_.permutaciones = static_cast<std::int32_t>(n);
            leidaN_ = true;
            return true;
        }
        f_.semilla = Numero(l, "# seed: ");
        return false;
    }

    std::size_t Completa() const { return 3 * static_cast<std::size_t>(f_.permutaciones); }
    // Group and permutation of the next row of the last variable.
    std::uint64_t Grupo() const { return f_.maximos.back().maximos.size() / f_.permutaciones + 1; }
    std::uint64_t Permutacion() const { return f_.maximos.back().maximos.size() % f_.permutaciones + 1; }

    void Fila(std::string_view l) override {
        std::string_view campos[4];
        std::size_t n = 0;  // fields of the line
        for (std::string_view resto = l;; ++n) {
            const std::size_t tab = resto.find('\t');
            if (n < 4) campos[n] = resto.substr(0, tab);
            if (tab == std::string_view::npos) break;
            resto.remove_prefix(tab + 1);
        }
        ++n;
        const auto v = n == 4 ? LeerNatural(campos[0]) : std::nullopt;
        const auto g = n == 4 ? LeerNatural(campos[1]) : std::nullopt;
        const auto p = n == 4 ? LeerNatural(campos[2]) : std::nullopt;
        const auto t = n == 4 ? LeerFigura(campos[3]) : std::nullopt;
        if (!v || !g || !p || !t || *v < 1 || *v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            std::string m = "\"";
            m.append(CitaLinea(l)).append("\" is no row \"<variable><TAB><group><TAB><permutation><TAB><max_min_Z2>\"");
            Fallar(m);
        }
        const bool nueva = f_.maximos.empty() || f_.maximos.back().maximos.size() == Completa();
        if (nueva) {
            if (!f_.maximos.empty() && *v <= static_cast<std::uint64_t>(f_.maximos.back().variable))
                Fallar("variable " + std::to_string(*v) + " after variable " +
                       std::to_string(f_.maximos.back().variable) + "; the variables go in ascending order");
            f_.maximos.push_back({static_cast<std::int32_t>(*v), {}});
            f_.maximos.back().maximos.reserve(Completa());
        }
        const MaximosCompanero& m = f_.maximos.back();
        if (*v != static_cast<std::uint64_t>(m.variable) || *g != Grupo() || *p != Permutacion())
            Fallar("variable " + std::to_string(m.variable) + ", group " + std::to_string(Grupo()) +
                   ", permutation " + std::to_string(Permutacion()) + " expected, \"" + CitaLinea(l) + "\" found");
        f_.maximos.back().maximos.push_back(*t);
    }

    bool leidaN_ = false;
    FicheroCompaneros f_;
};

}  // namespace

void EscribirCompaneros(const std::string& ruta, const FicheroCompaneros& f) {
    FicheroProvisional fichero(ruta);
    FicheroSalida& out = fichero.Salida();
    out.Texto(std::string(kPrimera) + "\n# permutations: " + std::to_string(f.permutaciones) +
              "\n# seed: " + std::to_string(f.semilla) + "\n");
    for (const std::string& l : f.entradas) out.Texto("# input " + l + "\n");
    out.Texto(std::string(kCabecera) + "\n");
    const std::size_t N = static_cast<std::size_t>(f.permutaciones);
    for (const MaximosCompanero& m : f.maximos)
        for (std::size_t i = 0; i < m.maximos.size(); ++i) {
            out.Entero(m.variable);
            out.Caracter('\t');
            out.Entero(static_cast<std::int64_t>(i / N + 1));
            out.Caracter('\t');
            out.Entero(static_cast<std::int64_t>(i % N + 1));
            out.Caracter('\t');
            out.RealG(m.maximos[i]);  // EscribirG, as the report prints Z2
            out.Caracter('\n');
        }
    fichero.Confirmar();
}

FicheroCompaneros LeerCompaneros(std::string_view texto, const std::string& ruta) {
    return LeerTextoCon<Lector>(texto, ruta);
}

FicheroCompaneros LeerFicheroCompaneros(const std::string& ruta) { return LeerFicheroCon<Lector>(ruta); }

const MaximosCompanero* BuscarCompanero(const FicheroCompaneros& f, std::int32_t v) {
    const auto it = std::lower_bound(f.maximos.begin(), f.maximos.end(), v,
                                     [](const MaximosCompanero& m, std::int32_t x) { return m.variable < x; });
    return it != f.maximos.end() && it->variable == v ? &*it : nullptr;
}

FicheroCompaneros UnirCompaneros(FicheroCompaneros a, FicheroCompaneros b) {
    a.maximos = UnirOrdenados(std::move(a.maximos), std::move(b.maximos),
                              [](const MaximosCompanero& m) { return m.variable; });
    return a;
}

}  // namespace trvx
