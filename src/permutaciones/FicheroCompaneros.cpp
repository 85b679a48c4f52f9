/*
 * Writes, reads, searches and merges the table of figures per member, group tuple and permutation,
 * in one layout for single variables and another for members of two to four. Figures lie in memory
 * in the order of the rows, so the number already read tells which group tuple and permutation
 * must come next. The reader settles the member size and the permutation count from the header,
 * checks each row against that expected place, and at the end requires the last member to be
 * whole. Group tuples are base-3 numbers throughout, and lookup and merge rely on ascending
 * members.
 */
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
constexpr std::string_view kPrimeraMiembros = "# trvx partners 2";
constexpr std::string_view kCabecera = "variable\tgroup\tpermutation\tmax_min_Z2";

// The row of names of members of n variables.
std::string Cabecera(std::size_t n) {
    // Members of one variable keep the unnumbered names of the first layout.
    if (n == 1) return std::string(kCabecera);
    std::string r;
    // All variables come before all groups: n = 2 gives variable_1, variable_2, group_1, group_2
    // and then the two closing names.
    for (const char* que : {"variable_", "group_"})
        for (std::size_t i = 1; i <= n; ++i) r.append(que).append(std::to_string(i)).append("\t");
    return r + "permutation\tmax_min_Z2";
}

// "variable 5", "variables 3, 9".
std::string NombreMiembro(const Miembro& m) {
    std::string r = m.size() == 1 ? "variable " : "variables ";
    for (std::size_t i = 0; i < m.size(); ++i) r.append(i ? ", " : "").append(std::to_string(m[i]));
    return r;
}

// Group tuple t of n variables: "group 2", "groups 1, 3".
std::string NombreGrupos(std::uint64_t t, std::size_t n) {
    std::vector<std::uint64_t> g(n);
    // Takes the base-3 digits from the last group back, as the last one changes fastest. For n =
    // 2, t = 5 gives 5 % 3 + 1 = 3 and then 1 % 3 + 1 = 2: groups 2, 3.
    for (std::size_t i = n; i-- > 0; t /= 3) g[i] = t % 3 + 1;
    std::string r = n == 1 ? "group " : "groups ";
    for (std::size_t i = 0; i < n; ++i) r.append(i ? ", " : "").append(std::to_string(g[i]));
    return r;
}

// The same order as comparing m.Variables() with x, but without building a vector for each
// comparison. x must hold at least one variable.
bool Antes(const MaximosCompanero& m, const Miembro& x) {
    if (m.variable != x[0]) return m.variable < x[0];
    return std::lexicographical_compare(m.otras.begin(), m.otras.end(), x.begin() + 1, x.end());
}

// The form of std::equal with both ends also compares the lengths, so members of different sizes
// are never equal.
bool Iguales(const MaximosCompanero& m, const Miembro& x) {
    return m.variable == x[0] && std::equal(m.otras.begin(), m.otras.end(), x.begin() + 1, x.end());
}

// The line-by-line reading of one file.
class Lector : LineasConCabecera {
public:
    explicit Lector(const std::string& ruta) : LineasConCabecera(ruta, "partners file", kPrimera, kCabecera) {
        AceptarTambien(kPrimeraMiembros);
    }
    using LineasConCabecera::Linea;

    FicheroCompaneros Fin() {
        ExigirFilas();
        // Earlier members are whole already, since Fila opens a new one only after the last is
        // full; a file cut short shows in the last one alone.
        if (!f_.maximos.empty() && f_.maximos.back().maximos.size() != Completa())
            throw ErrorFatal("", ruta_ + ": " + NombreMiembro(f_.maximos.back().Variables()) + " lacks its row of " +
                                     NombreGrupos(Grupo(), Variables()) + ", permutation " +
                                     std::to_string(Permutacion()) + " (the file ends at line " +
                                     std::to_string(n_) + ")");
        f_.entradas = std::move(entradas_);
        return std::move(f_);
    }

private:
    // A scan of 3 to 5 variables: "# combination size: K"; then
    // "# permutations: N" and "# seed: S".
    bool Propia(std::string_view l) override {
        // Only the second layout has a size line. Under the first, tamano stays 2 and the names
        // stay kCabecera.
        if (LeidaOtra() && !leidoTamano_) {
            const std::uint64_t k = Numero(l, "# combination size: ");
            if (k < 3 || k > 5) Fallar("combinations of " + std::to_string(k) + " variables; 3 to 5 expected");
            f_.tamano = static_cast<std::int32_t>(k);
            // Has to follow the assignment of tamano, from which Variables() derives n. The row of
            // names expected further on depends on it: K = 4 gives three variables and three
            // groups, 8 fields in all.
            cabecera_ = Cabecera(Variables());
            FijarCabecera(cabecera_);
            leidoTamano_ = true;
            return true;
        }
        if (!leidaN_) {
            const std::uint64_t n = Numero(l, "# permutations: ");
            // Besides the test's minimum, this rules out N = 0, by which Grupo and Permutacion
            // would divide.
            if (const std::string falta = FaltaEnCuentaCompaneros(n, "permutations"); !falta.empty()) Fallar(falta);
            f_.permutaciones = static_cast<std::int32_t>(n);
            leidaN_ = true;
            return true;
        }
        f_.semilla = Numero(l, "# seed: ");
        return false;
    }

    // A member's variables.
    std::size_t Variables() const { return static_cast<std::size_t>(f_.tamano - 1); }
    // For K = 3 and N = 19 this is 9 * 19 = 171 figures.
    std::size_t Completa() const { return GruposMiembro(Variables()) * static_cast<std::size_t>(f_.permutaciones); }
    // Group tuple (its index) and permutation of the next row of the last member.
    std::uint64_t Grupo() const { return f_.maximos.back().maximos.size() / f_.permutaciones; }
    // With N = 19 and 40 figures stored, Grupo gives 2 and this gives 40 % 19 + 1 = 3. Both
    // describe a real row only while the last member is still open.
    std::uint64_t Permutacion() const { return f_.maximos.back().maximos.size() % f_.permutaciones + 1; }

    // Splits the row, checks its form, opens a member if the last one is full, and then accepts
    // the figure only if the row is exactly the one expected next.
    void Fila(std::string_view l) override {
        const std::size_t n = Variables(), campos = 2 * n + 2;
        std::vector<std::string_view> c;
        for (std::string_view resto = l;;) {
            const std::size_t tab = resto.find('\t');
            // Stops storing at one field past a full row, enough to tell that the line is too
            // long.
            if (c.size() <= campos) c.push_back(resto.substr(0, tab));
            if (tab == std::string_view::npos) break;
            resto.remove_prefix(tab + 1);
        }
        bool bien = c.size() == campos;
        Miembro m;
        std::vector<std::uint64_t> g;
        for (std::size_t i = 0; bien && i < n; ++i) {
            const auto v = LeerNatural(c[i]);
            const auto h = LeerNatural(c[n + i]);
            // Strictly ascending variables also exclude a repeated one. The upper bound comes
            // before the narrowing casts. The group is only required to be a number here; its
            // range is settled by the tuple index below.
            bien = v && h && *v >= 1 && *v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) &&
                   (m.empty() || static_cast<std::int32_t>(*v) > m.back());
            if (!bien) break;
            m.push_back(static_cast<std::int32_t>(*v));
            g.push_back(*h);
        }
        const auto p = bien ? LeerNatural(c[2 * n]) : std::nullopt;
        const auto t = bien ? LeerFigura(c[2 * n + 1]) : std::nullopt;
        if (!bien || !p || !t) {
            std::string forma = cabecera_;
            // Turns the names into the pattern of a row for the message. It ends because the
            // replacement holds the letters TAB and no tab character.
            for (std::size_t i; (i = forma.find('\t')) != std::string::npos;) forma.replace(i, 1, "><TAB><");
            // Built by appending: the release build takes a literal + string
            // for an overlapping copy.
            std::string m = "\"";
            m += CitaLinea(l);
            m += "\" is no row \"<";
            m += forma;
            m += ">\"";
            if (n > 1) m += " (a member's variables ascending)";
            Fallar(m);
        }
        const bool nueva = f_.maximos.empty() || f_.maximos.back().maximos.size() == Completa();
        if (nueva) {
            // Antes is strict, so a member that comes again after its last row is refused too.
            if (!f_.maximos.empty() && !Antes(f_.maximos.back(), m))
                Fallar(NombreMiembro(m) + " after " + NombreMiembro(f_.maximos.back().Variables()) + "; the " +
                       (n == 1 ? "variables" : "members") + " go in ascending order");
            // Starts with no figures, so the check below expects group tuple 0 and permutation 1
            // of it.
            f_.maximos.push_back({m[0], {}, Miembro(m.begin() + 1, m.end())});
            f_.maximos.back().maximos.reserve(Completa());
        }
        const MaximosCompanero& ultimo = f_.maximos.back();
        std::uint64_t tupla = 0;
        // Groups 2, 3 give 1 * 3 + 2 = 5. A group outside 1 to 3 adds 3 * 3^n, which puts the
        // index beyond the last tuple, 3^n - 1, so that the comparison with Grupo() fails without
        // a separate test.
        for (const std::uint64_t h : g) tupla = tupla * 3 + (h >= 1 && h <= 3 ? h - 1 : 3 * GruposMiembro(n));
        if (!Iguales(ultimo, m) || tupla != Grupo() || *p != Permutacion())
            Fallar(NombreMiembro(ultimo.Variables()) + ", " + NombreGrupos(Grupo(), n) + ", permutation " +
                   std::to_string(Permutacion()) + " expected, \"" + CitaLinea(l) + "\" found");
        f_.maximos.back().maximos.push_back(*t);
    }

    bool leidaN_ = false, leidoTamano_ = false;
    std::string cabecera_ = std::string(kCabecera);
    FicheroCompaneros f_;
};

}  // namespace

void EscribirCompaneros(const std::string& ruta, const FicheroCompaneros& f) {
    FicheroProvisional fichero(ruta);
    FicheroSalida& out = fichero.Salida();
    const std::size_t n = static_cast<std::size_t>(f.tamano - 1);
    out.Texto(n == 1 ? std::string(kPrimera) + "\n"
                     : std::string(kPrimeraMiembros) + "\n# combination size: " + std::to_string(f.tamano) + "\n");
    out.Texto("# permutations: " + std::to_string(f.permutaciones) + "\n# seed: " + std::to_string(f.semilla) + "\n");
    for (const std::string& l : f.entradas) out.Texto("# input " + l + "\n");
    out.Texto(Cabecera(n) + "\n");
    const std::size_t N = static_cast<std::size_t>(f.permutaciones);
    // One digit and one tab per group, for the largest member allowed.
    char grupos[2 * kMaxVariablesMiembro];
    for (const MaximosCompanero& m : f.maximos) {
        const Miembro v = m.Variables();
        for (std::size_t i = 0; i < m.maximos.size(); ++i) {
            for (const std::int32_t x : v) {
                out.Entero(x);
                out.Caracter('\t');
            }
            // Splits the position back into tuple and permutation: with N = 19 and n = 2, i = 100
            // gives t = 5, written as groups 2 and 3, and permutation 100 % 19 + 1 = 6. The digits
            // are filled from the last group back.
            std::size_t t = i / N;
            for (std::size_t j = v.size(); j-- > 0; t /= 3) {
                grupos[2 * j] = static_cast<char>('1' + t % 3);
                grupos[2 * j + 1] = '\t';
            }
            out.Texto(std::string_view(grupos, 2 * v.size()));
            out.Entero(static_cast<std::int64_t>(i % N + 1));
            out.Caracter('\t');
            out.RealG(m.maximos[i]);  // EscribirG, as the report prints Z2
            out.Caracter('\n');
        }
    }
    // Reached only after every row has been written; an exception before it leaves the file
    // unconfirmed.
    fichero.Confirmar();
}

FicheroCompaneros LeerCompaneros(std::string_view texto, const std::string& ruta) {
    return LeerTextoCon<Lector>(texto, ruta);
}

FicheroCompaneros LeerFicheroCompaneros(const std::string& ruta) { return LeerFicheroCon<Lector>(ruta); }

// In a file of larger members this finds nothing, even if v is the first variable of one, because
// Iguales compares the further variables too.
const MaximosCompanero* BuscarCompanero(const FicheroCompaneros& f, std::int32_t v) { return BuscarMiembro(f, {v}); }

const MaximosCompanero* BuscarMiembro(const FicheroCompaneros& f, const Miembro& m) {
    // Antes and Iguales read x[0], which an empty member lacks.
    if (m.empty()) return nullptr;
    // The binary search needs f.maximos ascending as Antes orders it; the reader enforces that,
    // and whoever fills the table by other means must keep to it.
    const auto it = std::lower_bound(f.maximos.begin(), f.maximos.end(), m, Antes);
    return it != f.maximos.end() && Iguales(*it, m) ? &*it : nullptr;
}

FicheroCompaneros UnirCompaneros(FicheroCompaneros a, FicheroCompaneros b) {
    // The key is the full list of variables, whose vector comparison gives the same order as
    // Antes. The header values stay a's.
    a.maximos = UnirOrdenados(std::move(a.maximos), std::move(b.maximos),
                              [](const MaximosCompanero& m) { return m.Variables(); });
    return a;
}

std::string FaltaEnCuentaCompaneros(std::uint64_t n, const std::string& nombre) {
    const bool pocas = n < static_cast<std::uint64_t>(kMinPermutacionesCompaneros);
    // The upper limit is what lets the readers narrow the count to 32 bits once this returns
    // empty: 19 and 2147483647 pass, 18 and 2147483648 do not.
    if (!pocas && n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return {};
    // Built by appending: the release build takes a literal + string for an
    // overlapping copy.
    std::string m = std::to_string(n);
    m += ' ';
    m += nombre;
    if (pocas) {
        m += ", fewer than the ";
        m += std::to_string(kMinPermutacionesCompaneros);
        m += " the test needs";
    } else {
        m += ", more than 2147483647";
    }
    return m;
}

}  // namespace trvx
