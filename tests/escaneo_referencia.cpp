/*
 * Scans combinations of K variables in increasing order and returns the text of each output file,
 * keyed by relative path. Evaluar turns carrier counts into a squared Z per study and moves to the
 * next study while the threshold is met. What gets through the last study goes to Filtrar when the
 * filter is on, where the two control sets are compared and reaching the threshold is the bad
 * outcome. Text gathers in one Salida; mvar and intImp are shared by all recursion levels, so mvar
 * must be cleared before each combination.
 */
#include "escaneo_referencia.h"

#include <cmath>
#include <cstdio>

namespace trvx::ref {

namespace {

// v and j are 1-based. An individual beyond the end of the row, or a character that is not a
// digit, reads as 0, which Contar takes as missing; v itself is not checked.
int Codigo(const Matriz& m, int v, int j) {
    const std::string& fila = m[static_cast<std::size_t>(v - 1)];
    if (static_cast<std::size_t>(j - 1) >= fila.size()) return 0;
    const char c = fila[static_cast<std::size_t>(j - 1)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// With X = {2, 5} and G = {1, 3}, codes 1,3 count as a carrier, 1,0 as missing and 1,2 as neither.
// That last kind is not returned: Z recovers it by subtracting both counts from the group size.
void Contar(const Matriz& m, int n, const std::vector<int>& X, const std::vector<int>& G, double& portadores,
            double& faltantes) {
    portadores = 0;
    faltantes = 0;
    for (int j = 1; j <= n; ++j) {
        bool todos = true, alguno0 = false;
        for (std::size_t i = 0; i < X.size(); ++i) {
            const int c = Codigo(m, X[i], j);
            if (c != G[i]) todos = false;
            if (c == 0) alguno0 = true;
        }
        if (todos)
            portadores += 1;
        else if (alguno0)
            faltantes += 1;
    }
}

// Log odds ratio over its standard error, with k added to each cell so that an empty one does not
// divide by zero. For T1 = T2 = 40, A = 10, C = 5, no missing and k = 0.5, OR is about 2.22, SE
// 0.58 and Z 1.37, so Z squared is near 1.89.
double Z(double T1, double T2, double A, double C, double k, double NulF, double NulC) {
    const double B = T1 - A - NulF;
    const double D = T2 - C - NulC;
    const double OR = ((A + k) * (D + k)) / ((C + k) * (B + k));
    const double SE = std::sqrt(1 / (A + k) + 1 / (B + k) + 1 / (C + k) + 1 / (D + k));
    return std::log(OR) / SE;
}

std::string F(const char* formato, double x) {
    char b[64];
    std::snprintf(b, sizeof b, formato, x);
    return b;
}
std::string F(const char* formato, int x) {
    char b[64];
    std::snprintf(b, sizeof b, formato, x);
    return b;
}

// The spacing depends on K, so the format choices are part of the expected text. X = {1, 2}, G =
// {1, 3} in study 1 starts "1_2    (G1)      (1 1 2 3)   ".
void Intermedia(std::string& out, const std::vector<int>& X, const std::vector<int>& G, double A, double NulF,
                double C, double NulC, double z, double z2, double T1, double T2, double k, int estudio) {
    const std::size_t K = X.size();
    for (std::size_t i = 0; i < K; ++i) out += F(i + 1 < K ? "%d_" : (K == 2 ? "%d    " : "%d "), X[i]);
    out += F("(G%d)      ", estudio);
    out += F("(%d ", X[0]);
    for (std::size_t i = 0; i < K; ++i) {
        if (i > 0) out += F("%d ", X[i]);
        out += F(i + 1 < K ? "%d " : (K == 2 || K == 3 ? "%d)   " : "%d) "), G[i]);
    }
    const double OR = ((A + k) * ((T2 - C - NulC) + k)) / ((C + k) * ((T1 - A - NulF) + k));
    out += F("%g   ", A) + F("%g      ", NulF) + F("%g   ", C) + F("%g   ", NulC) + F("%g   ", OR) +
           F("%g   ", z) + F("%g\n", z2);
}

void Linea(std::string& out, const std::vector<int>& X, const std::vector<int>& G) {
    for (std::size_t i = 0; i < X.size(); ++i) {
        out += F("%d ", X[i]);
        out += F(i + 1 < X.size() ? "%d " : "%d\n", G[i]);
    }
}

// All 3^K group tuples, the first variable's group slowest.
std::vector<std::vector<int>> TodosLosGrupos(std::size_t K) {
    // Starts from one empty tuple, which each pass extends three ways: K = 2 gives (1,1), (1,2),
    // (1,3), (2,1) up to (3,3). Ultimo relies on the all-3 tuple coming last.
    std::vector<std::vector<int>> r{{}};
    for (std::size_t i = 0; i < K; ++i) {
        std::vector<std::vector<int>> s;
        for (const auto& p : r)
            for (int g = 1; g <= 3; ++g) {
                auto q = p;
                q.push_back(g);
                s.push_back(q);
            }
        r = s;
    }
    return r;
}

void Difusa(std::string& out, const std::vector<int>& X) {
    for (const auto& G : TodosLosGrupos(X.size())) Linea(out, X, G);
}

bool Ultimo(const std::vector<int>& G) {
    for (int g : G)
        if (g != 3) return false;
    return true;
}

const char* kCabecera = "Variable   Grupo    Estrato    A  NulF  C  NulC     OR       Z        Z2\n";

}  // namespace

int Referencia::Evaluar(const std::vector<int>& X, const std::vector<int>& G0, int s) {
    const Matriz& mf = e_.F[static_cast<std::size_t>(s - 1)];
    const Matriz& mc = e_.C[static_cast<std::size_t>(s - 1)];
    // Each test leaves its intermediate record here, whether or not it then meets the threshold.
    auto probar = [&](const std::vector<int>& G, double& z2) {
        double A, NulF, C, NulC;
        Contar(mf, a_.nF, X, G, A, NulF);
        Contar(mc, a_.nC, X, G, C, NulC);
        const double z = Z(a_.nF, a_.nC, A, C, a_.correccion, NulF, NulC);
        z2 = z * z;
        if (a_.intermedios)
            Intermedia(s_.inter, X, G, A, NulF, C, NulC, z, z2, a_.nF, a_.nC, a_.correccion, s);
    };
    if (a_.tipo == 0) {
        double z2;
        probar(G0, z2);
        if (z2 >= a_.umbral && s < a_.numEstudios) return Evaluar(X, G0, s + 1);
        if (z2 >= a_.umbral && s == a_.numEstudios) {
            if (a_.filtro) {
                intImp = 0;
                Filtrar(X, G0, 1);
            }
            Linea(s_.res, X, G0);
            return 1;
        }
        return 0;
    }
    // G0 is not used from here on: each study tries the tuples afresh, so different studies may
    // pass on different groups. A nested call that reaches the all-3 tuple below the threshold
    // sets mvar, which also ends the loops of the earlier studies; the first group to pass study 1
    // can thus settle the whole combination.
    int escrito = 0;
    for (const auto& G : TodosLosGrupos(X.size())) {
        if (mvar != 0) break;
        double z2;
        probar(G, z2);
        if (z2 >= a_.umbral && s < a_.numEstudios) {
            if (Evaluar(X, G, s + 1)) escrito = 1;
        } else if (z2 >= a_.umbral && s == a_.numEstudios) {
            if (a_.filtro) {
                intImp = 0;
                Filtrar(X, G, 1);
            }
            Difusa(s_.res, X);
            // Must follow Filtrar, which clears mvar on entry; otherwise the loops would go on and
            // write the block again.
            mvar = 1;
            escrito = 1;
        } else if (Ultimo(G) && a_.umbral > z2) {
            mvar = 1;
        }
    }
    return escrito;
}

// The first controls take the place of the cases and CF that of the controls. The sense is the
// reverse of Evaluar: staying below the threshold leads on to the next study, and reaching it in
// any study tested sends the combination to error.
void Referencia::Filtrar(const std::vector<int>& X, const std::vector<int>& G0, int s) {
    const Matriz& mc = e_.C[static_cast<std::size_t>(s - 1)];
    const Matriz& mcf = e_.CF[static_cast<std::size_t>(s - 1)];
    auto probar = [&](const std::vector<int>& G, double& z2) {
        double A, NulF, C, NulC;
        Contar(mc, a_.nC, X, G, A, NulF);
        Contar(mcf, a_.nCF, X, G, C, NulC);
        const double z = Z(a_.nC, a_.nCF, A, C, a_.correccion, NulF, NulC);
        z2 = z * z;
        if (a_.intermedios)
            Intermedia(s_.interFiltro, X, G, A, NulF, C, NulC, z, z2, a_.nC, a_.nCF, a_.correccion, s);
    };
    if (a_.tipo == 0) {
        double z2;
        probar(G0, z2);
        if (a_.umbral > z2 && s < a_.numEstudios) return Filtrar(X, G0, s + 1);
        Linea(z2 >= a_.umbral ? s_.error : s_.ok, X, G0);
        return;
    }
    // Cleared because the evaluation and the filter stop their loops with the same flag. Whichever
    // verdict comes first sets it again, together with intImp, and so ends the outer filter loops
    // too.
    mvar = 0;
    for (const auto& G : TodosLosGrupos(X.size())) {
        if (mvar != 0) break;
        double z2;
        probar(G, z2);
        if (a_.umbral > z2 && s < a_.numEstudios) {
            Filtrar(X, G, s + 1);
        } else if (z2 >= a_.umbral) {
            Difusa(s_.error, X);
            mvar = 1;
            intImp = 1;
        } else if (Ultimo(G) && a_.umbral > z2 && intImp == 0) {
            Difusa(s_.ok, X);
            mvar = 1;
            intImp = 1;
        }
    }
}

std::map<std::string, std::string> EscanearReferencia(const Estudios& e, const Ajustes& a, int K, int n, int ini,
                                                      int fin, int k) {
    Salida s;
    Referencia r(e, a, s);
    if (a.intermedios && K <= 2) s.inter = std::string(kCabecera) + std::string(72, '_') + "\n";
    if (a.intermedios && a.filtro && K == 2) s.interFiltro = std::string(kCabecera) + std::string(72, '_') + "\n";
    // Every combination in order: odometer over increasing variable numbers.
    std::vector<int> X(static_cast<std::size_t>(K));
    for (int v1 = ini; v1 <= fin; ++v1) {
        X[0] = v1;
        std::vector<std::vector<int>> combinaciones;
        // Depth-first enumeration of X[1..K-1].
        auto rec = [&](auto&& self, int j) -> void {
            if (j == K) {
                combinaciones.push_back(X);
                return;
            }
            // Starting above the previous variable keeps numbers increasing and free of repeats: n
            // = 4 and v1 = 2 give (2,3) and (2,4) for K = 2.
            for (int v = X[static_cast<std::size_t>(j - 1)] + 1; v <= n; ++v) {
                X[static_cast<std::size_t>(j)] = v;
                self(self, j + 1);
            }
        };
        rec(rec, 1);
        for (const auto& comb : combinaciones) {
            for (const auto& G : TodosLosGrupos(static_cast<std::size_t>(K))) {
                // The fuzzy evaluation walks all tuples itself, so it is started once per
                // combination; starting it from each tuple would repeat its output 3^K times.
                if (a.tipo == 1 && !(G == std::vector<int>(static_cast<std::size_t>(K), 1))) continue;
                r.mvar = 0;
                r.Evaluar(comb, G, 1);
            }
        }
    }
    const std::string w = std::to_string(k) + ".txt";
    std::map<std::string, std::string> arbol;
    arbol["Resultados/Res_" + w] = s.res;
    if (a.intermedios) arbol["ResultadosIntermedios/ResIntermedios_" + w] = s.inter;
    if (a.filtro) {
        arbol["FiltroOK/OKVarFiltroOK_" + w] = s.ok;
        arbol["FiltroError/VarFiltroError_" + w] = s.error;
    }
    if (a.intermedios && a.filtro) arbol["ResultadosIntermediosFiltro/ResIntermediosFiltro_" + w] = s.interFiltro;
    return arbol;
}

}  // namespace trvx::ref
