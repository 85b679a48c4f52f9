#pragma once
// A deliberately plain model of the combination scan for the tests: counts
// walk the individuals one by one over code matrices, the evaluation and the
// noise filter recurse over the studies literally (no replay, no tables), and
// every record is formatted with snprintf. Variable counts K are run-time.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace trvx::ref {

// filas[v - 1][j - 1] is the code character of individual j for variable v.
using Matriz = std::vector<std::string>;

struct Estudios {
    std::vector<Matriz> F, C, CF;  // study s is element s - 1
};

struct Ajustes {
    int tipo = 0;
    double umbral = 3.84, correccion = 0.5;
    int nF = 0, nC = 0, nCF = 0;
    bool intermedios = false, filtro = false;
    int numEstudios = 1;
};

struct Salida {
    std::string res, inter, interFiltro, ok, error;
};

class Referencia {
public:
    Referencia(const Estudios& e, const Ajustes& a, Salida& s) : e_(e), a_(a), s_(s) {}
    int mvar = 0;    // stop flag of the fuzzy evaluation
    int intImp = 0;  // the filter has written its verdict
    // The evaluation from study `estudio`; returns 1 when it wrote a result.
    int Evaluar(const std::vector<int>& X, const std::vector<int>& G, int estudio);
    void Filtrar(const std::vector<int>& X, const std::vector<int>& G, int estudio);

private:
    const Estudios& e_;
    const Ajustes& a_;
    Salida& s_;
};

// The files of worker k of a scan of K variables with first variables
// ini..fin of n, as relative paths under the output directory.
std::map<std::string, std::string> EscanearReferencia(const Estudios& e, const Ajustes& a, int K, int n,
                                                      int ini, int fin, int k);

}  // namespace trvx::ref
