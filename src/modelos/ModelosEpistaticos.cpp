/*
 * Reads the model file line by line and turns each line into its nine characters plus a bit mask
 * of the cells marked "1". The loader rejects short lines first, because the line parser indexes
 * nine characters without looking at the length.
 */
#include "modelos/ModelosEpistaticos.h"

#include <new>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/Memoria.h"

namespace trvx {

// For "100000001" bits 0 and 8 are set, so celdas is 1 + 256 = 257.
ModeloEpistatico ModeloDeLinea(const std::string& linea) {
    ModeloEpistatico m;
    for (std::size_t i = 0; i < 9; ++i) {
        m.texto[i] = linea[i];
        if (linea[i] == '1') m.celdas = static_cast<std::uint16_t>(m.celdas | (1u << i));
    }
    return m;
}

void CargarModelosEpistaticos(std::vector<ModeloEpistatico>& pModelosEpistaticos, const std::string& ruta) {
    // A model is its first nine characters; one more tells a carriage return
    // ending a short line from a tenth model character.
    OpcionesLectura opciones;
    opciones.soloRegular = true;
    opciones.maxRetenido = 10;
    LectorLineas lector(ruta, opciones);
    if (!lector.Abierto())
        throw ErrorFatal("Error al cargar los modelos epistaticos", "cannot open " + ruta + ": " + lector.Razon());
    // Cleared only once the file is open: a failed open leaves the caller's list as it was, while
    // a short line further on leaves the models read before it.
    pModelosEpistaticos.clear();
    std::string_view linea;
    std::int64_t numero = 0;
    while (lector.Siguiente(linea)) {
        ++numero;
        const std::string_view modelo = SinRetorno(linea);
        if (modelo.size() < 9)
            throw ErrorFatal("", ruta + " line " + std::to_string(numero) + ": a model needs nine characters, the line holds " +
                                     std::to_string(modelo.size()));
        try {
            pModelosEpistaticos.push_back(ModeloDeLinea(std::string(modelo.substr(0, 9))));
        } catch (const std::bad_alloc&) {
            // An estimate of the request that failed: a vector that doubles needs room for twice
            // its models, and the + 1 keeps it above zero for an empty one.
            FaltaMemoria("", "the models of " + ruta + " at line " + std::to_string(numero),
                         MultiplicarSaturado(2 * pModelosEpistaticos.size() + 1, sizeof(ModeloEpistatico)));
        }
    }
}

}  // namespace trvx
