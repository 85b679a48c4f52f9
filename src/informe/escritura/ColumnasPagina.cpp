#include "informe/escritura/ColumnasPagina.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "informe/cifras/CompanerosInforme.h"

namespace trvx {

namespace {

// The deciding figures in the order the page leads with them. Of each group
// the first that the table has is taken; a name ending in '*' takes every
// column it begins, in the table's order (the partner figures of each
// member, however many members a row has).
const std::vector<std::vector<std::string_view>> kDecisivas = {
    {"min_Z2", "min_ratio", "min_chi2"},  // the row's own figure: its weakest study
    {"p_fwer", "p_bonferroni"},           // its family-wise significance
    {"p_fwer_ev"},
    {"p_given_*"},
    {"beyond"},
    {"direction"},
};

// The columns of a variant, by the prefix before its number.
constexpr std::string_view kPrefijosVariante[] = {"id_", "chr_", "pos_", "genotype_"};

constexpr double kNivel = 0.05;

bool Digitos(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Empieza(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool Coincide(std::string_view columna, std::string_view nombre) {
    return nombre.back() == '*' ? Empieza(columna, nombre.substr(0, nombre.size() - 1)) : columna == nombre;
}

// A figure as printed; nan for "NA" and anything else that is not a number.
double Figura(const std::vector<std::string>& fila, std::size_t i) {
    if (i >= fila.size()) return std::nan("");
    const std::string& s = fila[i];
    double x = 0;
    const auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    return ec == std::errc() && fin == s.data() + s.size() ? x : std::nan("");
}

const std::string& Campo(const std::vector<std::string>& fila, std::size_t i) {
    static const std::string kVacio;
    return i < fila.size() ? fila[i] : kVacio;
}

// A row of K >= 3 variants, whose p_given_k are its members' (K - 1 of
// its variants each): the smallest set of its variants whose every member
// explains the row (CompanerosInforme.h), else beyond every member.
PalabraVeredicto VeredictoMiembros(const DisposicionPagina& d, const std::vector<std::string>& fila) {
    const int K = static_cast<int>(d.variantes.size());
    std::vector<double> p;
    for (const ColumnaDado& c : d.dados) p.push_back(Figura(fila, c.columna));
    const bool figuras = static_cast<int>(p.size()) == K && std::none_of(p.begin(), p.end(), [](double x) {
                             return std::isnan(x);
                         });
    if (!figuras) {
        if (Figura(fila, d.significacion) <= kNivel && std::all_of(p.begin(), p.end(), [](double x) {
                return std::isnan(x);
            }))
            return {"not tested"};
        return {};
    }
    if (Figura(fila, d.masAlla) <= kNivel) return {"beyond every " + std::to_string(K - 1)};
    const std::vector<std::vector<int>> explican = ExplicanPosiciones(K, p);
    if (explican.empty()) return {};
    PalabraVeredicto r;
    r.texto = "own effect of ";
    for (std::size_t i = 0; i < explican[0].size(); ++i)
        r.texto += (i > 0 ? " \xC3\x97 " : "") + Campo(fila, d.variantes[static_cast<std::size_t>(explican[0][i])].id);
    if (explican[0].size() == 1) r.variante = static_cast<std::size_t>(explican[0][0]);
    return r;
}

}  // namespace

DisposicionPagina DisponerColumnas(const std::vector<std::string>& columnas, bool conVeredicto) {
    DisposicionPagina d;
    d.conVeredicto = conVeredicto;
    std::vector<bool> puesta(columnas.size(), false);
    const auto variante = [&](const std::string& numero) -> ColumnasVariante& {
        for (auto& v : d.variantes)
            if (v.numero == numero) return v;
        d.variantes.push_back({numero});
        return d.variantes.back();
    };
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        const std::string& c = columnas[i];
        if (c == "rank") {
            d.rango = i;
            puesta[i] = true;
            continue;
        }
        for (std::size_t k = 0; k < std::size(kPrefijosVariante); ++k) {
            const std::string_view p = kPrefijosVariante[k];
            if (!Empieza(c, p) || !Digitos(std::string_view(c).substr(p.size()))) continue;
            ColumnasVariante& v = variante(c.substr(p.size()));
            (k == 0 ? v.id : k == 1 ? v.chr : k == 2 ? v.pos : v.genotipo) = i;
            puesta[i] = true;
        }
    }
    for (const auto& grupo : kDecisivas)
        for (const std::string_view nombre : grupo) {
            bool alguna = false;
            for (std::size_t i = 0; i < columnas.size(); ++i)
                if (!puesta[i] && Coincide(columnas[i], nombre)) {
                    d.decisivas.push_back(i);
                    puesta[i] = alguna = true;
                }
            if (alguna) break;
        }
    for (const std::size_t i : d.decisivas) {
        const std::string& c = columnas[i];
        if (c == "p_fwer" || c == "p_bonferroni") d.significacion = i;
        if (c == "beyond") d.masAlla = i;
        if (Empieza(c, "p_given_"))
            for (std::size_t v = 0; v < d.variantes.size(); ++v)
                if (c.substr(8) == d.variantes[v].numero) d.dados.push_back({i, v});
    }
    // p_add comes first after the verdict, which says what it decides.
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (columnas[i] == "p_add") {
            d.pAdd = i;
            d.resto.push_back(i);
            puesta[i] = true;
        }
    // The rest: a study's figure ends in its number, "Z2_1"; any other column follows the verdict.
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        if (puesta[i]) continue;
        const std::string& c = columnas[i];
        const std::size_t barra = c.rfind('_');
        if (barra == std::string::npos || barra == 0 || !Digitos(std::string_view(c).substr(barra + 1))) {
            d.resto.push_back(i);
            continue;
        }
        const std::string numero = c.substr(barra + 1);
        auto e = std::find_if(d.estudios.begin(), d.estudios.end(),
                              [&](const ColumnasEstudio& x) { return x.numero == numero; });
        if (e == d.estudios.end()) e = d.estudios.insert(d.estudios.end(), ColumnasEstudio{numero, {}});
        e->figuras.emplace_back(c.substr(0, barra), i);
    }
    return d;
}

PalabraVeredicto VeredictoFila(const DisposicionPagina& d, const std::vector<std::string>& fila) {
    if (!d.conVeredicto) return {};
    if (d.variantes.size() > 2) return VeredictoMiembros(d, fila);
    PalabraVeredicto r;
    double mayor = kNivel;
    bool figuras = false;
    for (const ColumnaDado& c : d.dados) {
        const double p = Figura(fila, c.columna);
        figuras = figuras || !std::isnan(p);
        if (p > mayor) {
            mayor = p;
            r.variante = c.variante;
        }
    }
    if (r.variante != kSinColumna) {
        r.texto = "own effect of " + Campo(fila, d.variantes[r.variante].id);
        return r;
    }
    if (Figura(fila, d.masAlla) <= kNivel) {
        const double p = Figura(fila, d.pAdd);
        return {std::isnan(p) ? "beyond either" : p <= kNivel ? "interaction" : "two effects"};
    }
    if (!figuras && Figura(fila, d.significacion) <= kNivel) return {"not tested"};
    return {};
}

std::string EtiquetaFila(const DisposicionPagina& d, const std::vector<std::string>& fila) {
    std::string e;
    for (const ColumnasVariante& v : d.variantes) {
        if (!e.empty()) e += " \xC3\x97 ";  // multiplication sign
        e += Campo(fila, v.id);
        if (v.genotipo != kSinColumna) e += " " + Campo(fila, v.genotipo);
    }
    return e;
}

std::string LugarVariante(const ColumnasVariante& v, const std::vector<std::string>& fila) {
    const std::string& chr = Campo(fila, v.chr);
    const std::string& pos = Campo(fila, v.pos);
    const bool sinChr = chr.empty() || chr == "NA", sinPos = pos.empty() || pos == "NA";
    if (!sinChr || !sinPos) return (sinChr ? "NA" : chr) + ":" + (sinPos ? "NA" : pos);
    const std::string& id = Campo(fila, v.id);
    return Digitos(id) ? id : "NA";
}

}  // namespace trvx
