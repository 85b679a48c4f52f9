/*
 * Writes, reads, searches and merges a table of six figures per draw for pairs of variables. The
 * reader goes line by line: Propia takes the count of draws and the seed, Fila one row at a time,
 * and Fin checks that the last pair is whole before handing the result over. Rows run by draw
 * while memory keeps each column's draws together, so Fila transposes a pair once its last draw is
 * in, and EscribirAditivo transposes it back. Lookup and merge rely on the pairs ascending by
 * their key.
 */
#include "permutaciones/FicheroAditivo.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "control/ErrorFatal.h"
#include "permutaciones/FicheroCompaneros.h"
#include "permutaciones/UnirOrdenados.h"
#include "salida/FicheroProvisional.h"
#include "salida/FormatoNumerico.h"
#include "salida/LineasConCabecera.h"

namespace trvx {

namespace {

constexpr std::string_view kPrimera = "# trvx additive 1";
constexpr std::string_view kCabecera =
    "variable_1\tvariable_2\tdraw\tT1_group1\tT1_group2\tT1_group3\tT2_group1\tT2_group2\tT2_group3";
constexpr std::size_t kCampos = 9;

// The one order of the pairs, v1 first and then v2: the reader's check, the lookup and the merge
// all compare by it, so they must change together.
std::pair<std::int32_t, std::int32_t> Clave(const FigurasAditivo& p) { return {p.v1, p.v2}; }

// Only the last pair of f_.pares can be open: Fila starts another only when Cerrado holds for it,
// so Fin needs to check that one alone.
class Lector : LineasConCabecera {
public:
    explicit Lector(const std::string& ruta) : LineasConCabecera(ruta, "additive file", kPrimera, kCabecera) {}
    using LineasConCabecera::Linea;

    FicheroAditivo Fin() {
        ExigirFilas();
        if (!f_.pares.empty() && !Cerrado(f_.pares.back()))
            throw ErrorFatal("", ruta_ + ": the pair " + Par(f_.pares.back()) + " lacks its row of draw " +
                                     std::to_string(Sorteo()) + " (the file ends at line " + std::to_string(n_) + ")");
        f_.entradas = std::move(entradas_);
        // f_ is a member, so without the explicit move the whole table would be copied; the reader
        // is spent afterwards.
        return std::move(f_);
    }

private:
    // Takes the draws line first and the seed line second. The count has to be known before any
    // row, since Completa and the column length come from it.
    bool Propia(std::string_view l) override {
        if (!leidaN_) {
            const std::uint64_t n = Numero(l, "# draws: ");
            if (const std::string falta = FaltaEnCuentaCompaneros(n, "draws"); !falta.empty()) Fallar(falta);
            f_.sorteos = static_cast<std::int32_t>(n);
            leidaN_ = true;
            return true;
        }
        f_.semilla = Numero(l, "# seed: ");
        return false;
    }

    static std::string Par(const FigurasAditivo& p) { return std::to_string(p.v1) + " x " + std::to_string(p.v2); }
    std::size_t Completa() const { return 6 * static_cast<std::size_t>(f_.sorteos); }
    // A pair is closed by a reason, with no figures at all, or by its 6 * N figures.
    bool Cerrado(const FigurasAditivo& p) const { return !p.razon.empty() || p.maximos.size() == Completa(); }
    // The draw the open pair expects next: with 12 figures stored, two rows are in and the result
    // is 3. Needs at least one pair in f_.pares.
    std::uint64_t Sorteo() const { return f_.pares.back().maximos.size() / 6 + 1; }

    void Fila(std::string_view l) override {
        std::vector<std::string_view> campos;
        for (std::string_view resto = l;;) {
            const std::size_t tab = resto.find('\t');
            // Keeps at most one field more than a full row has: a tenth shows that the line is too
            // long, and a line full of tabs can't grow the vector further.
            if (campos.size() < kCampos + 1) campos.push_back(resto.substr(0, tab));
            if (tab == std::string_view::npos) break;
            resto.remove_prefix(tab + 1);
        }
        // A reason row has exactly four fields, so a tab within the reason would make it
        // malformed.
        const bool razon = campos.size() == 4 && campos[2] == "NA" && !campos[3].empty();
        const auto v1 = campos.size() >= 4 ? LeerNatural(campos[0]) : std::nullopt;
        const auto v2 = campos.size() >= 4 ? LeerNatural(campos[1]) : std::nullopt;
        const auto b = campos.size() == kCampos ? LeerNatural(campos[2]) : std::nullopt;
        double T[6] = {};
        bool figuras = b.has_value();
        for (std::size_t i = 0; figuras && i < 6; ++i) {
            const auto t = LeerFigura(campos[3 + i]);
            figuras = t.has_value();
            if (t) T[i] = *t;
        }
        // Bounds both variables before they are narrowed to 32 bits below; a larger number would
        // otherwise turn into some other variable.
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        if (!v1 || !v2 || *v1 < 1 || *v2 < 1 || *v1 > kMax || *v2 > kMax || *v1 == *v2 || !(razon || figuras)) {
            // Built by appending: the release build takes a literal + string
            // for an overlapping copy.
            std::string m = "\"";
            m += CitaLinea(l);
            m += "\" is no row \"<variable_1><TAB><variable_2><TAB><draw><TAB><six figures>\" nor "
                 "\"<variable_1><TAB><variable_2><TAB>NA<TAB><reason>\"";
            Fallar(m);
        }
        const std::pair<std::int32_t, std::int32_t> clave{static_cast<std::int32_t>(*v1), static_cast<std::int32_t>(*v2)};
        if (f_.pares.empty() || Cerrado(f_.pares.back())) {
            // <= rather than <, so that a pair repeated after it was closed is refused as well.
            if (!f_.pares.empty() && clave <= Clave(f_.pares.back()))
                Fallar("the pair " + std::to_string(clave.first) + " x " + std::to_string(clave.second) +
                       " after the pair " + Par(f_.pares.back()) + "; the pairs go in ascending order");
            FigurasAditivo p;
            p.v1 = clave.first;
            p.v2 = clave.second;
            if (razon)
                p.razon = std::string(campos[3]);
            else
                p.maximos.reserve(Completa());
            f_.pares.push_back(std::move(p));
            // A reason row is complete in itself. Going on would reach the draw check, where it
            // counts as an error.
            if (razon) return;
        }
        FigurasAditivo& p = f_.pares.back();
        // Catches a reason row inside an open pair, a change of pair before the last draw, and a
        // draw skipped or repeated. razon is tested first because b is empty for such a row.
        if (razon || clave != Clave(p) || *b != Sorteo())
            Fallar("the pair " + Par(p) + ", draw " + std::to_string(Sorteo()) + " expected, \"" + CitaLinea(l) +
                   "\" found");
        // Kept as the sweeps give them: variable, then group, then draw.
        const auto N = static_cast<std::size_t>(f_.sorteos);
        filas_.resize(6);
        for (std::size_t i = 0; i < 6; ++i) filas_[i].push_back(T[i]);
        // Grows by zeros that only count the row: Sorteo and Cerrado read this size. The real
        // figures wait in filas_ and overwrite all the zeros at draw N.
        p.maximos.resize(p.maximos.size() + 6);
        if (filas_[0].size() == N) {
            for (std::size_t i = 0; i < 6; ++i)
                std::copy(filas_[i].begin(), filas_[i].end(), p.maximos.begin() + static_cast<std::ptrdiff_t>(i * N));
            // Emptied for the next pair; the test against N above relies on each pair starting
            // from empty columns.
            for (auto& x : filas_) x.clear();
        }
    }

    bool leidaN_ = false;
    FicheroAditivo f_;
    std::vector<std::vector<double>> filas_;  // the open pair's figures by column
};

}  // namespace

void EscribirAditivo(const std::string& ruta, const FicheroAditivo& f) {
    FicheroProvisional fichero(ruta);
    FicheroSalida& out = fichero.Salida();
    out.Texto(std::string(kPrimera) + "\n# draws: " + std::to_string(f.sorteos) + "\n# seed: " +
              std::to_string(f.semilla) + "\n");
    for (const std::string& l : f.entradas) out.Texto("# input " + l + "\n");
    out.Texto(std::string(kCabecera) + "\n");
    const auto N = static_cast<std::size_t>(f.sorteos);
    for (const FigurasAditivo& p : f.pares) {
        const auto inicio = [&] {
            out.Entero(p.v1);
            out.Caracter('\t');
            out.Entero(p.v2);
            out.Caracter('\t');
        };
        // A reason takes precedence: such a pair gets its single NA row and none of its figures.
        if (!p.razon.empty()) {
            inicio();
            out.Texto("NA\t" + p.razon + "\n");
            continue;
        }
        // The size test keeps i * N + b within maximos. With N = 19, draw 2 (b = 1) of T2_group1
        // (i = 3) is at 3 * 19 + 1 = 58.
        for (std::size_t b = 0; b < N && p.maximos.size() == 6 * N; ++b) {
            inicio();
            out.Entero(static_cast<std::int64_t>(b + 1));
            for (std::size_t i = 0; i < 6; ++i) {
                out.Caracter('\t');
                out.RealG(p.maximos[i * N + b]);  // EscribirG, as the report prints Z2
            }
            out.Caracter('\n');
        }
    }
    fichero.Confirmar();
}

FicheroAditivo LeerAditivo(std::string_view texto, const std::string& ruta) { return LeerTextoCon<Lector>(texto, ruta); }

FicheroAditivo LeerFicheroAditivo(const std::string& ruta) { return LeerFicheroCon<Lector>(ruta); }

// The order of the two variables matters: (3, 9) and (9, 3) are different keys. The pointer leads
// into f.pares, so it lasts only as long as f does and its pairs are not moved.
const FigurasAditivo* BuscarAditivo(const FicheroAditivo& f, std::int32_t v1, std::int32_t v2) {
    const std::pair<std::int32_t, std::int32_t> clave{v1, v2};
    const auto it = std::lower_bound(f.pares.begin(), f.pares.end(), clave,
                                     [](const FigurasAditivo& p, const auto& x) { return Clave(p) < x; });
    return it != f.pares.end() && Clave(*it) == clave ? &*it : nullptr;
}

// Count, seed and input lines are a's; those of b are dropped without a comparison, so the caller
// must have made sure that they agree.
FicheroAditivo UnirAditivo(FicheroAditivo a, FicheroAditivo b) {
    a.pares = UnirOrdenados(std::move(a.pares), std::move(b.pares), Clave);
    return a;
}

}  // namespace trvx
