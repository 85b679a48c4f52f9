#pragma once
// The output files of one worker of the conditional analysis: the file set of
// the combination scan, numbered by worker, without header lines, with the
// messages of the analysis's variant when a file cannot be opened.
#include "control/ParametrosEntrada.h"
#include "escaneo/Registros.h"
#include "salida/FicheroSalida.h"

namespace trvx {

struct FicherosCondicional {
    FicheroSalida res, intermedios, filtroOK, filtroError, intermediosFiltro;

    // The five files in the order the evaluation takes them; a file that is
    // not open is null.
    FicherosTrabajador Punteros();
    // Closes every open file, reporting write errors.
    void Cerrar();
};

// Opens worker k's files in this order: results; intermediates (with the
// intermediate records on); filter OK, then filter error (with the noise
// filter on); intermediates of the filter (with both on). A file that cannot
// be opened throws ErrorFatal with the message of the variant (`simultaneo`
// or conditional); the files opened before it stay as they are.
void AbrirFicherosCondicional(FicherosCondicional& f, const Configuracion& cfg, int k, bool simultaneo);

}  // namespace trvx
