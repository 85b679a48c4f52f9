#pragma once
// Study sets for the partner test: individuals drawn from a population with
// a planted pure interaction, a planted single-variable effect, or nothing,
// and labelled case or control by their odds, until every study holds its
// cases and controls; a hard pair scan of them in a run directory with a
// variables.tsv naming variable v "rs<v>"; and the report run on it.
//
// The pure interaction between a and b: the odds are multiplied by
// `oddsInteraccion` when both or neither is heterozygous. Both have allele
// frequency 0.5, so each genotype of a alone (and of b) has the same mixture
// of the two odds: neither variable has an effect of its own. The single
// effect: the odds are multiplied by `oddsSolo` for the genotype of code
// `codigoSolo` (3, a homozygote, unless a test says) at variable `solo` (and
// as much at `otroSolo`). With `conjunta`, the interaction multiplies the
// odds of the carriers of both heterozygotes only: each heterozygote then
// has an effect of its own on average, half its carriers carrying the other.
// The three-way effect: the odds are multiplied by `oddsTres` only when all
// three of `tres` are of code `codigoTres` (each of allele frequency 0.5).
// The scan is of combinations of `orden` + 1 variables.
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace companeros_apoyo {

namespace ap = trvx::apoyo;

struct PlanConjunto {
    int V = 24, S = 2;
    int casos = 200, controles = 200;  // per study
    unsigned semilla = 1;
    int a = 0, b = 0;  // the interaction's variables; 0: none
    double oddsInteraccion = 5;
    bool conjunta = false;  // the odds of a and b both heterozygous only
    int solo = 0;  // the single effect's variable; 0: none
    double oddsSolo = 4;
    int otroSolo = 0;  // a second single effect of the same odds; 0: none
    int codigoSolo = 3;  // the genotype code of both single effects
    std::string umbral = "6";
    double faltantes = 0.02;
    int orden = 1;
    std::array<int, 3> tres{};  // the three-way effect's variables; 0: none
    double oddsTres = 4;
    int codigoTres = 2;
};

inline std::string Id(int v) { return "rs" + std::to_string(v); }

// A run directory holding the set, scanned.
struct ConjuntoCompaneros {
    ap::DirectorioTemporal dir;
    PlanConjunto plan;

    explicit ConjuntoCompaneros(const PlanConjunto& p, bool escanear = true) : plan(p) {
        std::mt19937_64 azar(p.semilla);
        std::vector<ap::Matriz> F, C;
        for (int s = 0; s < p.S; ++s) {
            F.emplace_back(static_cast<std::size_t>(p.V));
            C.emplace_back(static_cast<std::size_t>(p.V));
            Sortear(azar, F.back(), C.back());
        }
        ap::EscribirEstudios(dir / "entrada", F, C);
        ap::CrearSubdirectoriosSalida(dir / "salida");
        ap::Parametros q;
        q.numVariables = p.V;
        q.orden = p.orden;
        q.tipoProceso = 0;
        q.numEstudios = p.S;
        q.nF = p.casos;
        q.nC = p.controles;
        q.nCF = 0;
        q.umbralZ2 = p.umbral;
        q.numProcesos = 2;
        q.rutaEntrada = "entrada";
        q.rutaSalida = "salida";
        ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(q));
        std::string t = "variable\tid\tchr\tpos\tallele1\tallele2\n";
        for (int v = 1; v <= p.V; ++v)
            t += std::to_string(v) + "\t" + Id(v) + "\t1\t" + std::to_string(1000000LL * v) + "\tA\tG\n";
        ap::EscribirFichero(dir / "variables.tsv", t);
        if (escanear) {
            const auto e = ap::EjecutarTrvx(dir.Ruta());
            if (e.estado != 0) throw std::runtime_error("the scan failed: " + e.salidaEstandar + e.errorEstandar);
        }
    }

    ap::Ejecucion Informar(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args = {"report", dir.Ruta()};
        args.insert(args.end(), extra.begin(), extra.end());
        return ap::EjecutarTrvxCon(dir.Ruta(), args);
    }

private:
    // One study: individuals drawn until both groups are full.
    void Sortear(std::mt19937_64& azar, ap::Matriz& F, ap::Matriz& C) const {
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<double> frecuencia(static_cast<std::size_t>(plan.V));
        for (int v = 1; v <= plan.V; ++v)
            frecuencia[static_cast<std::size_t>(v - 1)] =
                v == plan.a || v == plan.b || v == plan.solo || v == plan.otroSolo ||
                        std::find(plan.tres.begin(), plan.tres.end(), v) != plan.tres.end()
                    ? 0.5
                    : 0.2 + 0.3 * u(azar);
        std::vector<int> g(static_cast<std::size_t>(plan.V));
        while (static_cast<int>(F[0].size()) < plan.casos || static_cast<int>(C[0].size()) < plan.controles) {
            for (std::size_t v = 0; v < g.size(); ++v)
                g[v] = 1 + (u(azar) < frecuencia[v]) + (u(azar) < frecuencia[v]);
            double odds = 0.4;
            if (plan.a > 0 && (plan.conjunta ? G(g, plan.a) == 2 && G(g, plan.b) == 2
                                             : (G(g, plan.a) == 2) == (G(g, plan.b) == 2)))
                odds *= plan.oddsInteraccion;
            if (plan.solo > 0 && G(g, plan.solo) == plan.codigoSolo) odds *= plan.oddsSolo;
            if (plan.otroSolo > 0 && G(g, plan.otroSolo) == plan.codigoSolo) odds *= plan.oddsSolo;
            if (plan.tres[0] > 0 && G(g, plan.tres[0]) == plan.codigoTres && G(g, plan.tres[1]) == plan.codigoTres &&
                G(g, plan.tres[2]) == plan.codigoTres)
                odds *= plan.oddsTres;
            ap::Matriz& grupo = u(azar) < odds / (1 + odds) ? F : C;
            const int lleno = &grupo == &F ? plan.casos : plan.controles;
            if (static_cast<int>(grupo[0].size()) >= lleno) continue;
            for (std::size_t v = 0; v < g.size(); ++v)
                grupo[v].push_back(u(azar) < plan.faltantes ? '0' : static_cast<char>('0' + g[v]));
        }
    }
    static int G(const std::vector<int>& g, int v) { return g[static_cast<std::size_t>(v - 1)]; }
};

}  // namespace companeros_apoyo
