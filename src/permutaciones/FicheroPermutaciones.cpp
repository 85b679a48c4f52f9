/*
 * Writes the maxima of a permutation run as text, reads them back under strict checks, and joins
 * the part files of a split run into one result. Lector consumes a file line by line: its header
 * lines move a state forward, then each row must carry exactly the permutation number due next,
 * and Fin hands over the result once the row count is right. Joining relies on that strictness,
 * since it finds a row in its part by arithmetic alone. The writer must emit header lines in the
 * order the reader's states expect. Natural holds the group count, which can outgrow 64 bits.
 */
#include "permutaciones/FicheroPermutaciones.h"

#include <algorithm>
#include <filesystem>

#include "control/ErrorFatal.h"
#include "salida/FicheroProvisional.h"
#include "salida/FormatoNumerico.h"
#include "salida/LineasConCabecera.h"

namespace trvx {

namespace {

// Reader and writer share both texts, so a change here alters what is written and what is accepted
// together.
constexpr std::string_view kPrimera = "# trvx permutations 1";
constexpr std::string_view kCabecera = "permutation\tmax_min_Z2";

// A whole number of any size: base 10^9 digits, the lowest first.
class Natural {
public:
    // The value must be below kBase to be a single valid digit.
    explicit Natural(std::uint32_t v) : d_{v} {}
    void Multiplicar(std::uint64_t m) {
        std::uint64_t llevar = 0;
        for (auto& x : d_) {
            // A digit times a 64-bit factor can exceed 64 bits, hence the 128-bit product.
            const unsigned __int128 t = static_cast<unsigned __int128>(x) * m + llevar;
            x = static_cast<std::uint32_t>(t % kBase);
            llevar = static_cast<std::uint64_t>(t / kBase);
        }
        // The carry left over can be as large as the factor, which may need several base 10^9
        // digits, so one push_back would not do.
        for (; llevar; llevar /= kBase) d_.push_back(static_cast<std::uint32_t>(llevar % kBase));
    }
    // Exact division by a small divisor.
    void Dividir(std::uint32_t m) {
        std::uint64_t resto = 0;
        for (auto it = d_.rbegin(); it != d_.rend(); ++it) {
            // The remainder is below m, so each quotient digit stays below kBase. Going from the
            // highest digit down is what lets the remainder pass to the next one.
            const std::uint64_t t = resto * kBase + *it;
            *it = static_cast<std::uint32_t>(t / m);
            resto = t % m;
        }
        while (d_.size() > 1 && d_.back() == 0) d_.pop_back();
    }
    std::string Texto() const {
        std::string t = std::to_string(d_.back());
        // Digits below the highest are padded to nine places: {5, 1} is 1000000005, which without
        // the zeros would read "15".
        for (auto it = d_.rbegin() + 1; it != d_.rend(); ++it) {
            const std::string parte = std::to_string(*it);
            t += std::string(9 - parte.size(), '0') + parte;
        }
        return t;
    }

private:
    static constexpr std::uint64_t kBase = 1000000000;
    // Holds at least one digit at all times, as Texto reads d_.back() unchecked; Dividir therefore
    // strips high zeros but leaves the last digit.
    std::vector<std::uint32_t> d_;
};

// The line-by-line reading of one file.
class Lector : LineasConCabecera {
public:
    explicit Lector(const std::string& ruta) : LineasConCabecera(ruta, "permutations file", kPrimera, kCabecera) {}
    using LineasConCabecera::Linea;

    // Call once, after the last line: it moves the result out of the reader. Fila has already
    // refused gaps and surplus rows, so a wrong count here can only mean that the end of the file
    // is missing.
    FicheroPermutaciones Fin() {
        ExigirFilas();
        if (f_.maximos.size() != Esperadas())
            throw ErrorFatal("", ruta_ + ": permutation " + std::to_string(Siguiente()) +
                                     " is missing (the file ends at line " + std::to_string(n_) + ")");
        f_.entradas = std::move(entradas_);
        return std::move(f_);
    }

private:
    // The header line due next, in file order; kParte stands for a line that may be absent.
    enum Estado { kAnalisis, kN, kSemilla, kParte, kEstudios, kGrupos };

    // Returns true while more of these header lines are due and false after the last, the group
    // count.
    bool Propia(std::string_view l) override {
        switch (estado_) {
            case kAnalisis:
                f_.analisis = Tras(l, "# analysis: ");
                estado_ = kN;
                break;
            case kN:
                f_.permutaciones = Numero(l, "# permutations: ");
                if (f_.permutaciones == 0) Fallar("a run of no permutations");
                estado_ = kSemilla;
                break;
            case kSemilla:
                f_.semilla = Numero(l, "# seed: ");
                estado_ = kParte;
                break;
            case kParte:
                if (l.substr(0, 8) == "# part: ") {
                    Parte(l.substr(8));
                    estado_ = kEstudios;
                    break;
                }
                // A whole run's file has no part line, so this same line is tried as the studies
                // line, and parte and partes keep their 0.
                [[fallthrough]];
            case kEstudios:
                f_.estudios = Numero(l, "# studies: ");
                estado_ = kGrupos;
                break;
            case kGrupos:
                // Kept as text, because the exact count may not fit a 64-bit integer or a double;
                // it is parsed only to check that it is a number.
                f_.grupos = Tras(l, "# groups per permutation: ");
                if (!LeerFigura(f_.grupos)) Fallar("\"" + CitaLinea(f_.grupos) + "\" is no number of groups");
                return false;
        }
        return true;
    }

    void Parte(std::string_view t) {
        const std::size_t de = t.find(" of ");
        // Without " of " de is npos and de + 4 would wrap round to a small offset, so p is left
        // empty instead.
        const auto k = LeerNatural(t.substr(0, de)),
                   p = de == std::string_view::npos ? std::nullopt : LeerNatural(t.substr(de + 4));
        // 1 <= K <= P also keeps P from being 0, which is the mark of a whole file and would be a
        // zero divisor in Esperadas.
        if (!k || !p || *k < 1 || *k > *p) Fallar("\"" + CitaLinea(t) + "\" is no part K of P");
        f_.parte = *k;
        f_.partes = *p;
    }
    // Permutations this file holds, and the next one due.
    std::uint64_t Esperadas() const {
        if (f_.partes == 0) return f_.permutaciones;
        // Part K holds K, K + P, K + 2P and so on up to N. With N = 7 and P = 3, part 1 has (7 -
        // 1) / 3 + 1 = 3 rows (1, 4, 7) and part 2 has 2 (2, 5). N < K is caught first because the
        // unsigned subtraction would wrap.
        return f_.permutaciones < f_.parte ? 0 : (f_.permutaciones - f_.parte) / f_.partes + 1;
    }
    std::uint64_t Siguiente() const {
        const std::uint64_t i = f_.maximos.size();
        return f_.partes == 0 ? i + 1 : f_.parte + i * f_.partes;
    }
    void Fila(std::string_view l) override {
        const std::size_t tab = l.find('\t');
        const auto p = LeerNatural(l.substr(0, tab));
        // The npos test matters: npos + 1 is 0, so a row without a tab would be read again from
        // its start as its own value.
        const auto t = tab == std::string_view::npos ? std::nullopt : LeerFigura(l.substr(tab + 1));
        if (!p || !t) Fallar("\"" + CitaLinea(l) + "\" is no row \"<permutation><TAB><max_min_Z2>\"");
        // Tested before the order, so that a surplus row is reported as such and not as a wrong
        // number.
        if (f_.maximos.size() == Esperadas())
            Fallar("permutation " + std::to_string(*p) + " beyond the file's " + std::to_string(Esperadas()));
        if (*p != Siguiente())
            Fallar("permutation " + std::to_string(Siguiente()) + " expected, " + std::to_string(*p) + " found");
        f_.maximos.push_back(*t);
    }

    Estado estado_ = kAnalisis;
    FicheroPermutaciones f_;
};


// K and P of a name "permutations.part-K-of-P.tsv"; nullopt for any other.
std::optional<std::pair<std::uint64_t, std::uint64_t>> NombreParte(const std::string& nombre) {
    constexpr std::string_view kInicio = "permutations.part-", kFin = ".tsv";
    std::string_view t = nombre;
    if (t.substr(0, kInicio.size()) != kInicio || t.size() < kInicio.size() + kFin.size() ||
        t.substr(t.size() - kFin.size()) != kFin)
        return std::nullopt;
    // What remains of "permutations.part-3-of-8.tsv" is "3-of-8", giving the pair (3, 8).
    t = t.substr(kInicio.size(), t.size() - kInicio.size() - kFin.size());
    const std::size_t de = t.find("-of-");
    if (de == std::string_view::npos) return std::nullopt;
    const auto k = LeerNatural(t.substr(0, de)), p = LeerNatural(t.substr(de + 4));
    if (!k || !p) return std::nullopt;
    return std::make_pair(*k, *p);
}

std::string NombreDeParte(std::uint64_t k, std::uint64_t p) {
    return "permutations.part-" + std::to_string(k) + "-of-" + std::to_string(p) + ".tsv";
}
// The parts of a split into P, for messages.
std::string NombreDePartes(std::uint64_t p) { return "permutations.part-K-of-" + std::to_string(p) + ".tsv"; }

// The whole run from its parts: every part of one split, of one run.
FicheroPermutaciones UnirPartes(const std::string& dir,
                                const std::vector<std::pair<std::uint64_t, std::uint64_t>>& nombres) {
    std::uint64_t P = 0;
    for (const auto& [k, p] : nombres) {
        if (P != 0 && p != P)
            throw ErrorFatal("", dir + NombreDeParte(k, p) + " and " + dir + NombreDePartes(P) +
                                     " are parts of different runs (" + std::to_string(p) + " and " +
                                     std::to_string(P) + " parts); keep the parts of one run");
        P = std::max(P, p);
    }
    std::vector<FicheroPermutaciones> partes;
    for (std::uint64_t k = 1; k <= P; ++k) {
        const std::string ruta = dir + NombreDeParte(k, P);
        // Every K from 1 to P must be among the names found, so a gap is reported before any
        // attempt to open that file.
        if (std::find(nombres.begin(), nombres.end(), std::make_pair(k, P)) == nombres.end())
            throw ErrorFatal("", ruta + " is missing: the permutations of part " + std::to_string(k) + " of " +
                                     std::to_string(P) + " are needed for the family-wise p-values");
        FicheroPermutaciones f = LeerFicheroPermutaciones(ruta);
        // The header must agree with the name: the rows of a renamed part would otherwise land at
        // other permutations' places.
        if (f.parte != k || f.partes != P)
            throw ErrorFatal(
                "", ruta + " says it is " +
                        (f.partes == 0 ? std::string("the whole run")
                                       : "part " + std::to_string(f.parte) + " of " + std::to_string(f.partes)));
        if (!partes.empty()) {
            const FicheroPermutaciones& a = partes.front();
            // Comparing each part with the first is enough to make all of them agree. The input
            // lines must match in order too.
            if (f.permutaciones != a.permutaciones || f.semilla != a.semilla || f.estudios != a.estudios ||
                f.grupos != a.grupos || f.analisis != a.analisis || f.entradas != a.entradas)
                throw ErrorFatal("", ruta + " and " + dir + NombreDeParte(1, P) + " are parts of different runs (N " +
                                         std::to_string(f.permutaciones) + " and " + std::to_string(a.permutaciones) +
                                         ", seed " + std::to_string(f.semilla) + " and " + std::to_string(a.semilla) +
                                         ", or other inputs)");
        }
        partes.push_back(std::move(f));
    }
    // The first part supplies the shared header; its N is already that of the whole run, not of
    // the part.
    FicheroPermutaciones r = partes.front();
    r.parte = r.partes = 0;
    // The loop below counts p from 0. With P = 3, p = 4 is permutation 5: part 4 % 3 + 1 = 2, row
    // index 4 / 3 = 1, the second of its rows 2 and 5. The index stays in range because reading
    // each part enforced its exact row count.
    r.maximos.clear();
    // Permutation p is the ((p - 1) div P)-th row of part ((p - 1) mod P) + 1.
    for (std::uint64_t p = 0; p < r.permutaciones; ++p) r.maximos.push_back(partes[p % P].maximos[p / P]);
    return r;
}

}  // namespace

FicheroPermutaciones LeerPermutaciones(std::string_view texto, const std::string& ruta) {
    return LeerTextoCon<Lector>(texto, ruta);
}

FicheroPermutaciones LeerFicheroPermutaciones(const std::string& ruta) { return LeerFicheroCon<Lector>(ruta); }

FicheroPermutaciones LeerPermutacionesEnteras(const std::string& ruta) {
    FicheroPermutaciones f = LeerFicheroPermutaciones(ruta);
    if (f.partes != 0)
        throw ErrorFatal("", ruta + " holds part " + std::to_string(f.parte) + " of " + std::to_string(f.partes) +
                                 " only; a part's file is named " + NombreDeParte(f.parte, f.partes));
    return f;
}

std::optional<PartesPermutaciones> LeerPartesPermutaciones(const std::string& dir) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> nombres;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (const auto kp = NombreParte(e.path().filename().string())) nombres.push_back(*kp);
    if (nombres.empty()) return std::nullopt;
    // Directory order is unspecified; sorting makes the pair named in a message about mixed runs
    // the same each time.
    std::sort(nombres.begin(), nombres.end());
    return PartesPermutaciones{UnirPartes(dir, nombres), dir + NombreDePartes(nombres.front().second)};
}

std::string NombreFicheroPermutaciones(std::int32_t parte, std::int32_t numPartes) {
    // A single part counts as the whole run, matching EscribirPermutaciones, which then writes no
    // part line.
    if (numPartes <= 1) return "permutations.tsv";
    return "permutations.part-" + std::to_string(parte) + "-of-" + std::to_string(numPartes) + ".tsv";
}

std::string GruposPorPermutacion(std::int64_t V, int K) {
    if (V < K) return "0";
    // For V = 5 and K = 2 the steps are 5 / 1 = 5, then 5 * 4 / 2 = 10, then 10 * 9 = 90.
    // Multiplying before dividing keeps each division exact.
    Natural n(1);
    // C(V, i + 1) = C(V, i) * (V - i) / (i + 1), exact at every step.
    for (int i = 0; i < K; ++i) {
        n.Multiplicar(static_cast<std::uint64_t>(V - i));
        n.Dividir(static_cast<std::uint32_t>(i + 1));
    }
    for (int i = 0; i < K; ++i) n.Multiplicar(3);
    return n.Texto();
}

void EscribirPermutaciones(const std::string& ruta, const CabeceraPermutaciones& c,
                           const std::vector<std::pair<std::int32_t, double>>& filas) {
    // The rows go to a provisional file, and Confirmar must stay the last step so that an
    // exception on the way does not leave a partial file at ruta.
    FicheroProvisional fichero(ruta);
    FicheroSalida& out = fichero.Salida();
    out.Texto(std::string(kPrimera) + "\n# analysis: " + c.analisis + "\n# permutations: " +
              std::to_string(c.permutaciones) + "\n# seed: " + std::to_string(c.semilla) + "\n");
    if (c.numPartes > 1) out.Texto("# part: " + std::to_string(c.parte) + " of " + std::to_string(c.numPartes) + "\n");
    out.Texto("# studies: " + std::to_string(c.estudios) + "\n# groups per permutation: " + c.grupos + "\n");
    // Writes one input line per fingerprint line: "a\nb\n" gives two. A last line without "\n" is
    // still written, and an empty fingerprint gives none.
    for (std::size_t i = 0; i < c.huella.size();) {
        const auto j = c.huella.find('\n', i);
        const std::size_t fin = j == std::string::npos ? c.huella.size() : j;
        out.Texto("# input " + c.huella.substr(i, fin - i) + "\n");
        i = fin + 1;
    }
    out.Texto(std::string(kCabecera) + "\n");
    // The rows are written as given, so the caller must pass exactly this part's permutations in
    // ascending order, or Lector will refuse the file.
    for (const auto& [p, T] : filas) {
        out.Entero(p);
        out.Caracter('\t');
        out.RealG(T);  // EscribirG, as the report prints Z2
        out.Caracter('\n');
    }
    fichero.Confirmar();
}

}  // namespace trvx
