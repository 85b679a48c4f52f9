#include "datos/AlmacenGenotipos.h"

#include <cstdio>
#include <new>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"

namespace trvx {

int resizeArrays(AlmacenGenotipos& almacen, std::int32_t lngNumVariables, std::int32_t intNumEstudios,
                 std::int64_t nF, std::int64_t nC, std::int64_t nCF, bool filtro) {
    almacen = AlmacenGenotipos{};
    int resultado = 0;
    auto reservar = [&](std::vector<TablaGenotipos>& grupo, std::int64_t n) {
        try {
            grupo.emplace_back(lngNumVariables, n);
        } catch (const std::bad_alloc&) {
            grupo.emplace_back();
            resultado = 1;
        }
    };
    for (std::int32_t k = 1; k <= intNumEstudios; ++k) {
        reservar(almacen.pF, nF);
        reservar(almacen.pC, nC);
        if (filtro) reservar(almacen.pCF, nCF);
    }
    return resultado;
}

namespace {

void Rellenar(std::vector<TablaGenotipos>& grupo, const Configuracion& cfg, const char* letra,
              bool mensajeInicial, std::int32_t lngNumVariables, std::int32_t intNumEstudios,
              bool mensajes = true) {
    if (mensajes && mensajeInicial) std::printf("Almacenando %s\n", letra);
    for (std::int32_t k = 1; k <= intNumEstudios; ++k) {
        if (mensajes) std::printf("Almacenando %s%d\n", letra, k);
        const std::string ruta = cfg.strRutaEntrada + letra + std::to_string(k) + ".txt";
        LectorLineas lector(ruta);
        if (!lector.Abierto()) throw ErrorFatal("", "cannot open study file " + ruta + ": " + lector.Razon());
        TablaGenotipos& tabla = grupo[static_cast<std::size_t>(k - 1)];
        std::string_view linea;
        std::int32_t q = 0;
        while (q < lngNumVariables && lector.Siguiente(linea)) tabla.RellenarVariable(++q, linea);
        if (q < lngNumVariables)
            throw ErrorFatal("", "study file " + ruta + " holds " + std::to_string(q) + " lines; " +
                                     std::to_string(lngNumVariables) + " variables are needed");
    }
}

}  // namespace

void RellenarDatosFicherosF(AlmacenGenotipos& a, const Configuracion& cfg, std::int32_t nv, std::int32_t ne) {
    Rellenar(a.pF, cfg, "F", true, nv, ne);
}
void RellenarDatosFicherosC(AlmacenGenotipos& a, const Configuracion& cfg, std::int32_t nv, std::int32_t ne) {
    Rellenar(a.pC, cfg, "C", true, nv, ne);
}
void RellenarDatosFicherosCF(AlmacenGenotipos& a, const Configuracion& cfg, std::int32_t nv, std::int32_t ne) {
    Rellenar(a.pCF, cfg, "CF", false, nv, ne);
}

AlmacenGenotipos CargarTablas(const ParametrosEntrada& p, const Configuracion& cfg,
                              const std::string& mensajeResize, bool mensajes) {
    AlmacenGenotipos a;
    if (resizeArrays(a, p.lngNumVariables, p.intNumEstudios, p.lngNumIndividuosF, p.lngNumIndividuosC,
                     p.lngNumIndividuosCF, cfg.Filtro()) != 0)
        throw ErrorFatal(mensajeResize, "cannot allocate the genotype tables");
    Rellenar(a.pF, cfg, "F", true, p.lngNumVariables, p.intNumEstudios, mensajes);
    Rellenar(a.pC, cfg, "C", true, p.lngNumVariables, p.intNumEstudios, mensajes);
    if (cfg.Filtro()) Rellenar(a.pCF, cfg, "CF", false, p.lngNumVariables, p.intNumEstudios, mensajes);
    return a;
}

}  // namespace trvx
