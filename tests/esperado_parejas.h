/*
 * Visits each pair j < k whose first variable lies in the given range and builds the expected text
 * of two scans. HohOtt makes a 3x3 table per group, takes its chi-square and compares the ratio of
 * the two with the threshold. Modelos folds the genotype pairs into inside and outside of a model
 * and tests the resulting 2x2 table. Both stop a pair or model at the first study that fails,
 * after writing that study's record. Only Modelos has a filter, which compares the two control
 * sets.
 */
#pragma once
// Expected output of the pair scans (chi-square ratio and epistatic models),
// worked out the plain way: one individual at a time from the text of the
// study files, numbers formatted with snprintf.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace esperado {

using trvx::apoyo::Matriz;

// Code of individual i (0-based) in one line of a study file.
inline int CodigoTexto(const std::string& linea, int i) {
    if (i >= static_cast<int>(linea.size())) return 0;
    const char c = linea[static_cast<std::size_t>(i)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Rows follow the code of the first variable and columns that of the second, both shifted down by
// one. nulos counts individuals with a 0 in either variable, and these stay out of o.
struct Tabla3x3 {
    int o[3][3] = {};
    int nulos = 0;
};

// Individuals 1..n of the group (characters 0..n-1 of each line).
inline Tabla3x3 Contar(const Matriz& m, int j, int k, int n) {
    Tabla3x3 t;
    for (int i = 0; i < n; ++i) {
        const int a = CodigoTexto(m[static_cast<std::size_t>(j - 1)], i);
        const int b = CodigoTexto(m[static_cast<std::size_t>(k - 1)], i);
        // The test for 0 comes first, so a 0 paired with a code above 3 still counts as missing. A
        // pair with a code above 3 and no 0 is counted nowhere.
        if (a == 0 || b == 0)
            ++t.nulos;
        else if (a <= 3 && b <= 3)
            ++t.o[a - 1][b - 1];
    }
    return t;
}

// The buffer holds even the largest double, whose 309 integer digits would overflow a short one.
inline std::string F3(double v) {
    char b[512];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

inline std::string D(long long v) { return std::to_string(v); }

// ---- chi-square ratio scan ----

inline double Chi3x3(const Tabla3x3& t) {
    // Expected counts come from the row and column totals, with missing individuals left out of N.
    // A genotype absent from the group makes its row or column total 0, and the 0/0 turns the
    // whole sum into NaN.
    double R[3] = {0, 0, 0}, C[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i] += t.o[i][j];
            C[j] += t.o[i][j];
        }
    double N = C[0] + C[1] + C[2];
    double x = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dif = (R[i] * C[j]) / N - t.o[i][j];
            x += (dif * dif) / ((C[j] / N) * R[i]);
        }
    return x;
}

// Element e of F, C and CF belongs to the same study, and the group sizes hold for all studies. CF
// is read only by the filter of Modelos.
struct EstudiosPar {
    std::vector<Matriz> F, C, CF;
    int nF = 0, nC = 0, nCF = 0;
    int numVariables = 0;
};

struct SalidaHohOtt {
    std::string resultados;
    std::string intermedios;
};

inline const char* CabeceraHohOtt() {
    return "Variable   Grupo    xCases    xControls  RCalculation\n"
           "_____________________________________________________\n";
}

// Pairs whose first variable is ini..fin.
inline SalidaHohOtt HohOtt(const EstudiosPar& d, double umbral, int ini, int fin) {
    SalidaHohOtt s;
    s.intermedios = CabeceraHohOtt();
    for (int j = ini; j <= fin; ++j)
        for (int k = j + 1; k <= d.numVariables; ++k) {
            bool pasa = true;
            for (std::size_t e = 0; e < d.F.size() && pasa; ++e) {
                double xF = Chi3x3(Contar(d.F[e], j, k, d.nF));
                double xC = Chi3x3(Contar(d.C[e], j, k, d.nC));
                double r;
                // The larger chi-square is divided by the smaller, and only if it reaches 7.78: xF
                // = 12 and xC = 4 give 3, while 5 and 4 give the marker -666, printed as a phrase.
                // A NaN from Chi3x3 either ends in the marker or carries into r, and NaN fails the
                // comparison with the threshold.
                if (xC > xF)
                    r = xC < 7.78 ? -666 : xC / xF;
                else
                    r = xF < 7.78 ? -666 : xF / xC;
                s.intermedios += D(j) + "_" + D(k) + "    (G" + D(static_cast<long long>(e) + 1) + ")      " +
                                 F3(xF) + "   " + F3(xC) + "   " +
                                 (r == -666 ? std::string("No cumple condición de cálculo.") : F3(r)) + "\n";
                pasa = r >= umbral;
            }
            if (pasa) s.resultados += D(j) + " " + D(k) + "\n";
        }
    return s;
}

// ---- epistatic-model scan ----

struct Tabla2x2 {
    // The F and C suffixes mean first and second group: when Modelos filters, the F fields hold
    // the controls and the C fields the CF individuals.
    int dentroF = 0, fueraF = 0, dentroC = 0, fueraC = 0, nulosF = 0, nulosC = 0;
};

// Counts the individuals again for the model.
inline Tabla2x2 ContarModelo(const Matriz& m1, int n1, const Matriz& m2, int n2, int j, int k,
                             const std::string& modelo) {
    Tabla2x2 t;
    auto uno = [&](const Matriz& m, int n, int& dentro, int& fuera, int& nulos) {
        for (int i = 0; i < n; ++i) {
            const int a = CodigoTexto(m[static_cast<std::size_t>(j - 1)], i);
            const int b = CodigoTexto(m[static_cast<std::size_t>(k - 1)], i);
            if (a == 0 || b == 0) {
                ++nulos;
            } else if (a <= 3 && b <= 3) {
                // The model is a 3x3 grid written row by row, so codes 2 and 3 look at character
                // 5. The string needs at least nine characters.
                if (modelo[static_cast<std::size_t>((a - 1) * 3 + (b - 1))] == '1')
                    ++dentro;
                else
                    ++fuera;
            }
        }
    };
    uno(m1, n1, t.dentroF, t.fueraF, t.nulosF);
    uno(m2, n2, t.dentroC, t.fueraC, t.nulosC);
    return t;
}

struct Estadisticos {
    double odds, chi;
};

// Pearson chi-square and odds ratio with no correction. With a = 30, b = 10, c = c 20 and d = 20,
// the expected counts are 25, 15, 25 and 15, so chi is about 5.333 and odds 3. An empty margin
// gives NaN, which does not pass the threshold in Modelos.
inline Estadisticos Calcular(const Tabla2x2& t) {
    double a = t.dentroF, b = t.fueraF, c = t.dentroC, d = t.fueraC;
    double N = b + a + d + c;
    double eb = (b + a) * (b + d) / N, ea = (a + b) * (a + c) / N;
    double ed = (d + b) * (d + c) / N, ec = (c + d) * (c + a) / N;
    double chi = (b - eb) * (b - eb) / eb + (a - ea) * (a - ea) / ea + (d - ed) * (d - ed) / ed +
                 (c - ec) * (c - ec) / ec;
    return {(a * d) / (b * c), chi};
}

// Prints the outside count before the inside one for each group, the reverse of the field order in
// Tabla2x2.
inline std::string RegistroModelo(const std::string& modelo, int estudio, const Tabla2x2& t, const Estadisticos& x) {
    return "\t\t" + modelo.substr(0, 9) + "\t(G" + D(estudio) + ")\t" + D(t.fueraF) + "\t" + D(t.dentroF) + "\t" +
           D(t.fueraC) + "\t" + D(t.dentroC) + "\t" + D(t.nulosF) + "\t" + D(t.nulosC) + "\t" + F3(x.odds) + "\t" +
           F3(x.chi) + "\t\n";
}

struct SalidaModelos {
    std::string res, intermedios, ok, error, intermediosFiltro;
};

inline std::string CabeceraModelos() {
    return "\n\t\tModelo\tGrupo\ta\tb\tc\td\tNullF\tNullC\tOR\tZ2\n\n\t\t" + std::string(78, '-') + "\n";
}

inline SalidaModelos Modelos(const EstudiosPar& d, const std::vector<std::string>& modelos, double umbral, int ini,
                             int fin, bool filtro) {
    SalidaModelos s;
    s.intermedios = CabeceraModelos();
    const int numEstudios = static_cast<int>(d.F.size());
    for (int j = ini; j <= fin; ++j)
        for (int k = j + 1; k <= d.numVariables; ++k) {
            // The pair heading is written once, before any model is tried, while the filter text
            // repeats it for each model that reaches the filter.
            s.intermedios += '\n';
            s.intermedios += D(j) + "\t" + D(k) + "\n";
            for (const std::string& m : modelos) {
                bool pasa = true;
                for (int e = 1; e <= numEstudios && pasa; ++e) {
                    Tabla2x2 t = ContarModelo(d.F[e - 1], d.nF, d.C[e - 1], d.nC, j, k, m);
                    Estadisticos x = Calcular(t);
                    s.intermedios += RegistroModelo(m, e, t, x);
                    pasa = x.chi >= umbral;
                }
                if (!pasa) continue;
                const std::string linea = D(j) + " " + D(k) + " \t" + m.substr(0, 9) + "\n";
                if (filtro) {
                    s.intermediosFiltro += D(j) + "\t" + D(k) + "\n";
                    for (int e = 1; e <= numEstudios; ++e) {
                        Tabla2x2 t = ContarModelo(d.C[e - 1], d.nC, d.CF[e - 1], d.nCF, j, k, m);
                        Estadisticos x = Calcular(t);
                        s.intermediosFiltro += RegistroModelo(m, e, t, x);
                        // One study at or above the threshold is enough for error. ok needs the
                        // last study to be reached with the earlier ones below it, or a NaN chi,
                        // which ends the loop at once.
                        if (x.chi >= umbral) {
                            s.error += linea;
                            break;
                        }
                        if (!(x.chi < umbral) || e == numEstudios) {
                            s.ok += linea;
                            break;
                        }
                    }
                }
                // Written whatever the filter decided, so res also holds the models listed in
                // error.
                s.res += linea;
            }
        }
    return s;
}

}  // namespace esperado
