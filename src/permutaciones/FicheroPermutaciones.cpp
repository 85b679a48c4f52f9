/*
 * Writes the permutations table under its "#" header and computes, digit by digit, the exact
 * number of groups such a header quotes. That number can outgrow 64 bits, so a small big-number
 * class multiplies, divides and prints it. The writer sends everything to a provisional file and
 * confirms it as the last step.
 */
#include "permutaciones/FicheroPermutaciones.h"

#include "salida/FicheroProvisional.h"

namespace trvx {

namespace {

// A whole number of any size: base 10^9 digits, the lowest first.
class Natural {
public:
    explicit Natural(std::uint32_t v) : d_{v} {}
    void Multiplicar(std::uint64_t m) {
        std::uint64_t llevar = 0;
        for (auto& x : d_) {
            // A digit times a 64-bit m can pass 64 bits, hence the wider type. The carry stays
            // below m, so it fits back into 64 bits.
            const unsigned __int128 t = static_cast<unsigned __int128>(x) * m + llevar;
            x = static_cast<std::uint32_t>(t % kBase);
            llevar = static_cast<std::uint64_t>(t / kBase);
        }
        // The carry may span several digits: 2500000000 appends 500000000, then 2.
        for (; llevar; llevar /= kBase) d_.push_back(static_cast<std::uint32_t>(llevar % kBase));
    }
    // Exact division by a small divisor.
    void Dividir(std::uint32_t m) {
        std::uint64_t resto = 0;
        for (auto it = d_.rbegin(); it != d_.rend(); ++it) {
            // The remainder is below m, so t stays within 64 bits and t / m below the base.
            const std::uint64_t t = resto * kBase + *it;
            *it = static_cast<std::uint32_t>(t / m);
            resto = t % m;
        }
        while (d_.size() > 1 && d_.back() == 0) d_.pop_back();
    }
    std::string Texto() const {
        std::string t = std::to_string(d_.back());
        for (auto it = d_.rbegin() + 1; it != d_.rend(); ++it) {
            // Inner digits need their leading zeros: 1000000005 is held as 5 and 1, and would
            // otherwise print as "15".
            const std::string parte = std::to_string(*it);
            t += std::string(9 - parte.size(), '0') + parte;
        }
        return t;
    }

private:
    static constexpr std::uint64_t kBase = 1000000000;
    std::vector<std::uint32_t> d_;
};

}  // namespace

std::string NombreFicheroPermutaciones(std::int32_t parte, std::int32_t numPartes) {
    if (numPartes <= 1) return "permutations.tsv";
    return "permutations.part-" + std::to_string(parte) + "-of-" + std::to_string(numPartes) + ".tsv";
}

// For V = 5 and K = 2 the steps give 5, then 5 * 4 / 2 = 10, and two factors of 3 make "90". The
// early return also keeps V - i positive for the unsigned cast.
std::string GruposPorPermutacion(std::int64_t V, int K) {
    if (V < K) return "0";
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
    FicheroProvisional fichero(ruta);
    FicheroSalida& out = fichero.Salida();
    out.Texto("# trvx permutations 1\n# analysis: " + c.analisis + "\n# permutations: " +
              std::to_string(c.permutaciones) + "\n# seed: " + std::to_string(c.semilla) + "\n");
    if (c.numPartes > 1) out.Texto("# part: " + std::to_string(c.parte) + " of " + std::to_string(c.numPartes) + "\n");
    out.Texto("# studies: " + std::to_string(c.estudios) + "\n# groups per permutation: " + c.grupos + "\n");
    // Writes one "# input" line per line of huella. The last line may lack its "\n", and an empty
    // huella writes none.
    for (std::size_t i = 0; i < c.huella.size();) {
        const auto j = c.huella.find('\n', i);
        const std::size_t fin = j == std::string::npos ? c.huella.size() : j;
        out.Texto("# input " + c.huella.substr(i, fin - i) + "\n");
        i = fin + 1;
    }
    out.Texto("permutation\tmax_min_Z2\n");
    // Rows go out in the order given; nothing here sorts them.
    for (const auto& [p, T] : filas) {
        out.Entero(p);
        out.Caracter('\t');
        out.RealG(T);  // EscribirG, as the report prints Z2
        out.Caracter('\n');
    }
    // Must stay last: an exception before it leaves the file unconfirmed.
    fichero.Confirmar();
}

}  // namespace trvx
