#pragma once
// Writer of a run directory: DatosEntrada.txt, in/F<k>.txt, in/C<k>.txt,
// in/CF<k>.txt, out/ with its sub-directories, variables.tsv,
// individuals.tsv and import.log.
//
// Everything is written under a temporary name beside the directory and
// renamed at the end; a writer that is destroyed before Terminar() removes
// what it wrote, so a failed import leaves nothing that looks complete.
// Variants are appended one line per study file as they arrive: memory does
// not grow with the number of variants.
#include <cstdint>
#include <string>
#include <vector>

#include "importar/LectorVariantes.h"
#include "importar/Reparto.h"
#include "salida/FicheroSalida.h"

namespace trvx {

// Throws ErrorFatal unless `dir` does not exist or is an empty directory.
void ComprobarDestino(const std::string& dir);

class DirectorioEjecucion {
public:
    // Creates the temporary directory and opens one file per study and group.
    // Lines of a group are as long as its largest study; the individuals of a
    // smaller study are followed by missing codes '0'.
    DirectorioEjecucion(const std::string& dir, const Reparto& reparto, bool filtro);
    ~DirectorioEjecucion() = default;
    DirectorioEjecucion(const DirectorioEjecucion&) = delete;
    DirectorioEjecucion& operator=(const DirectorioEjecucion&) = delete;

    // Appends variable number Variables() + 1.
    void EscribirVariante(const Variante& v);
    std::int64_t Variables() const { return variables_; }
    std::int64_t Anchura(int grupo) const { return anchura_[grupo]; }

    // Writes DatosEntrada.txt, individuals.tsv, import.log and the run
    // record of a directory not run yet (`orden` is the import's command
    // line), closes every file (any write error throws) and renames the
    // directory into place.
    void Terminar(const std::string& datosEntrada, const std::vector<Individuo>& individuos,
                  const std::string& registro, const std::string& orden);

private:
    void EscribirRegistroImportado(const std::string& orden);
    struct Grupo {
        std::vector<std::uint32_t> posiciones;
        std::string linea;  // anchura + '\n'
        FicheroSalida fichero;
    };
    // Widths of the groups and the buffer of each study file; checks the
    // memory they take, which it returns.
    std::uint64_t DimensionarGrupos();
    void AbrirGrupo(const std::string& nombre, const std::vector<std::uint32_t>& posiciones, std::int64_t anchura);
    void EscribirTexto(const std::string& nombre, const std::string& texto);

    // The temporary directory, removed with everything in it unless kept;
    // declared before the files so that they are closed first.
    struct Borrador {
        std::string ruta;
        bool conservar = false;
        ~Borrador();
    };

    std::string dir_;
    Borrador temporal_;
    const Reparto& reparto_;
    bool filtro_;
    std::int64_t anchura_[3] = {0, 0, 0};
    std::size_t tamBuffer_ = FicheroSalida::kTamBufferPorDefecto;  // of each study file
    std::vector<Grupo> grupos_;
    FicheroSalida variablesTsv_;
    std::int64_t variables_ = 0;
};

}  // namespace trvx
