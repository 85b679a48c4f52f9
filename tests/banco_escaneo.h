#pragma once
// In-process bench for the evaluation family: tables built from code
// matrices, the worker's five files in a temporary directory, and the plain
// model of the scan run on the same data for comparison.
#include <map>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "datos/AlmacenGenotipos.h"
#include "escaneo/Evaluacion.h"
#include "escaneo_referencia.h"
#include "salida/FicheroSalida.h"

namespace trvx::prueba {

inline TablaGenotipos TablaDe(const ref::Matriz& m, int individuos) {
    TablaGenotipos t(static_cast<std::int32_t>(m.size()), individuos);
    for (std::size_t v = 0; v < m.size(); ++v) t.RellenarVariable(static_cast<std::int32_t>(v + 1), m[v]);
    return t;
}

// Matrix of two variables whose individuals carry the given tuples, in the
// order given, `n` individuals per tuple.
inline ref::Matriz Pares(const std::vector<std::pair<std::string, int>>& tuplas) {
    ref::Matriz m(2);
    for (const auto& [t, n] : tuplas)
        for (int i = 0; i < n; ++i) {
            m[0] += t[0];
            m[1] += t[1];
        }
    return m;
}

struct Banco {
    apoyo::DirectorioTemporal dir;
    ref::Estudios estudios;
    ref::Ajustes ajustes;
    AlmacenGenotipos tablas;
    FicheroSalida res, inter, interFiltro, ok, error;
    ContextoEvaluacion ctx;
    EstadoTrabajador estado;

    Banco(ref::Estudios e, ref::Ajustes a) : estudios(std::move(e)), ajustes(a) {
        for (std::size_t s = 0; s < estudios.F.size(); ++s) {
            tablas.pF.push_back(TablaDe(estudios.F[s], a.nF));
            tablas.pC.push_back(TablaDe(estudios.C[s], a.nC));
            if (!estudios.CF.empty()) tablas.pCF.push_back(TablaDe(estudios.CF[s], a.nCF));
        }
        res.Abrir(dir / "res");
        inter.Abrir(dir / "inter");
        interFiltro.Abrir(dir / "interFiltro");
        ok.Abrir(dir / "ok");
        error.Abrir(dir / "error");
        ctx.tablas = &tablas;
        ctx.casos = a.nF;
        ctx.controles = a.nC;
        ctx.controlesFiltro = a.nCF;
        ctx.tipo = a.tipo;
        ctx.umbralZ2 = a.umbral;
        ctx.correccion = a.correccion;
        ctx.numEstudios = a.numEstudios;
        ctx.intermedios = a.intermedios;
        ctx.filtro = a.filtro;
        ctx.ficheros = {&res, &inter, &interFiltro, &ok, &error};
    }

    // Closes the files and returns their contents.
    ref::Salida Leer() {
        for (FicheroSalida* f : {&res, &inter, &interFiltro, &ok, &error}) f->Cerrar();
        return {apoyo::LeerFichero(dir / "res"), apoyo::LeerFichero(dir / "inter"),
                apoyo::LeerFichero(dir / "interFiltro"), apoyo::LeerFichero(dir / "ok"),
                apoyo::LeerFichero(dir / "error")};
    }
};

// What the plain model writes for one call from study 1.
inline ref::Salida Modelo(const ref::Estudios& e, const ref::Ajustes& a, const std::vector<int>& X,
                          const std::vector<int>& G, int* retorno = nullptr) {
    ref::Salida s;
    ref::Referencia r(e, a, s);
    const int v = r.Evaluar(X, G, 1);
    if (retorno) *retorno = v;
    return s;
}

// "(G<s>) (<tuple>)" of every intermediate line, e.g. "G1 1 1 2 2".
inline std::vector<std::string> Pruebas(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < texto.size()) {
        std::size_t fin = texto.find('\n', i);
        const std::string linea = texto.substr(i, fin - i);
        i = fin + 1;
        const std::size_t g = linea.find("(G");
        if (g == std::string::npos) continue;
        const std::size_t c1 = linea.find(')', g);
        const std::size_t t0 = linea.find('(', c1);
        const std::size_t t1 = linea.find(')', t0);
        r.push_back(linea.substr(g + 1, c1 - g - 1) + " " + linea.substr(t0 + 1, t1 - t0 - 1));
    }
    return r;
}

}  // namespace trvx::prueba
