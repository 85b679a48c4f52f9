/*
 * Builds a run directory inside a temporary sibling of the target and moves it into place with one
 * rename. The constructor checks the target, sizes lines and buffers, creates the tree and opens
 * one file per study and group; each variant then adds a line to every one of those files and a
 * row to variables.tsv. Terminar closes them, writes the text files and renames. Group index g
 * means the same throughout: names, widths and member lists all use it. The Reparto is held by
 * reference and read again at the end, so it must outlive the writer.
 */
#include "importar/DirectorioEjecucion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <sys/stat.h>

#include "control/Ayuda.h"
#include "control/ErrorFatal.h"
#include "control/ParametrosEntrada.h"
#include "reparto/PuntoControl.h"
#include "reparto/RegistroCorrida.h"
#include "control/Memoria.h"

namespace fs = std::filesystem;

namespace trvx {

namespace {

constexpr const char* kNombresGrupo[3] = {"F", "C", "CF"};
constexpr const char* kSubdirectoriosSalida[] = {"Resultados",  "ResultadosIntermedios",
                                                 "FiltroOK",    "FiltroError",
                                                 "ResultadosIntermediosFiltro", "ResultadosHohOtt"};

// The study files share this much buffer, each between the two bounds, so
// that many strata do not multiply the memory.
constexpr std::size_t kBufferTotal = std::size_t{32} << 20;
constexpr std::size_t kBufferMinimo = std::size_t{64} << 10;

// Returns a reference into the study, not a copy; g runs as in kNombresGrupo, and any value
// besides 0 and 1 selects CF.
const std::vector<std::uint32_t>& Miembros(const EstudioImportado& e, int g) {
    return g == 0 ? e.F : g == 1 ? e.C : e.CF;
}

// "runs/a/" becomes "runs/a", while "/" stays. With the slash left on, the path's filename would
// be empty and its parent would be the target itself, so the temporary directory would land inside
// it.
std::string SinBarraFinal(std::string d) {
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

}  // namespace

void ComprobarDestino(const std::string& dir) {
    std::error_code ec;
    const auto estado = fs::status(dir, ec);
    // A missing path can set ec too, so it is excluded here and accepted below.
    if (ec && estado.type() != fs::file_type::not_found)
        throw ErrorFatal("", "output directory " + dir + ": " + ec.message());
    if (estado.type() == fs::file_type::not_found) return;
    if (estado.type() != fs::file_type::directory)
        throw ErrorFatal("", "output directory " + dir + ": exists and is not a directory");
    if (!fs::is_empty(dir, ec) || ec)
        throw ErrorFatal("", "output directory " + dir + ": " + (ec ? ec.message() : "is not empty"));
}

DirectorioEjecucion::DirectorioEjecucion(const std::string& dir, const Reparto& reparto, bool filtro)
    : dir_(SinBarraFinal(dir)), reparto_(reparto), filtro_(filtro) {
    ComprobarDestino(dir_);
    // Runs before anything is created on disk, and fills anchura_ and tamBuffer_, which AbrirGrupo
    // needs.
    const std::uint64_t bytes = DimensionarGrupos();
    const fs::path destino(dir_);
    const fs::path padre = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    // For "runs/a" the template is "runs/.a.importing-XXXXXX"; mkdtemp replaces the X's in place.
    // Sharing the parent lets the final rename move the directory instead of copying it.
    std::string plantilla = (padre / ("." + destino.filename().string() + ".importing-XXXXXX")).string();
    if (!::mkdtemp(plantilla.data()))
        throw ErrorFatal("", "cannot create a directory beside " + dir_ + ": " + std::strerror(errno));
    // Set only once the directory exists. From here a throw, even out of this constructor,
    // destroys temporal_ and removes the tree.
    temporal_.ruta = plantilla;
    // mkdtemp makes the directory private; the run directory gets the usual
    // permissions of a new directory.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::chmod(temporal_.ruta.c_str(), 0777 & ~mascara);
    std::error_code ec;
    fs::create_directories(fs::path(temporal_.ruta) / "in", ec);
    // Testing ec first keeps the earliest failure from being cleared by a later success.
    for (const char* d : kSubdirectoriosSalida)
        if (!ec) fs::create_directories(fs::path(temporal_.ruta) / "out" / d, ec);
    if (ec) throw ErrorFatal("", "cannot create the directories of " + temporal_.ruta + ": " + ec.message());

    const int numGrupos = filtro_ ? 3 : 2;
    try {
        grupos_.reserve(reparto_.estudios.size() * static_cast<std::size_t>(numGrupos));
        for (std::size_t k = 0; k < reparto_.estudios.size(); ++k)
            for (int g = 0; g < numGrupos; ++g)
                AbrirGrupo(std::string("in/") + kNombresGrupo[g] + std::to_string(k + 1) + ".txt",
                           Miembros(reparto_.estudios[k], g), anchura_[g]);
    } catch (const std::bad_alloc&) {
        grupos_.clear();
        FaltaMemoria("", "the lines and buffers of the study files", bytes);
    }
    if (!variablesTsv_.Abrir(temporal_.ruta + "/variables.tsv"))
        throw ErrorFatal("", "cannot create " + temporal_.ruta + "/variables.tsv: " + variablesTsv_.Razon());
    variablesTsv_.Texto("variable\tid\tchr\tpos\tallele1\tallele2\n");
}

std::uint64_t DirectorioEjecucion::DimensionarGrupos() {
    const int numGrupos = filtro_ ? 3 : 2;
    for (int g = 0; g < numGrupos; ++g)
        for (const auto& e : reparto_.estudios)
            anchura_[g] = std::max<std::int64_t>(anchura_[g], static_cast<std::int64_t>(Miembros(e, g).size()));
    const std::size_t numFicheros = reparto_.estudios.size() * static_cast<std::size_t>(numGrupos);
    // 100 files get 33554432 / 100 = 335544 bytes each, unless the default size is smaller; from
    // 512 files on, each gets the 64 KiB minimum. The inner max avoids dividing by zero when there
    // are no studies.
    tamBuffer_ = std::clamp(kBufferTotal / std::max<std::size_t>(numFicheros, 1), kBufferMinimo,
                            FicheroSalida::kTamBufferPorDefecto);
    // Every study file holds its line of the group's width and a buffer
    // that grows to that line when the line is the larger, and the positions
    // of its individuals: with many strata beside a large one, lines as long
    // as the large one's multiply.
    std::uint64_t bytes = 0;
    for (int g = 0; g < numGrupos; ++g) {
        const std::uint64_t linea = static_cast<std::uint64_t>(anchura_[g]) + 1;
        // The larger of line and buffer stands for the file's buffer, the second term for
        // Grupo::linea. A width of 999 with a 335544-byte buffer counts 335544 + 1000 = 336544
        // bytes.
        const std::uint64_t porFichero = SumarSaturado(std::max<std::uint64_t>(linea, tamBuffer_), linea);
        bytes = SumarSaturado(bytes, MultiplicarSaturado(reparto_.estudios.size(), porFichero));
        for (const auto& e : reparto_.estudios)
            bytes = SumarSaturado(bytes, MultiplicarSaturado(Miembros(e, g).size(), sizeof(std::uint32_t)));
    }
    std::string que = "the study files of " + std::to_string(reparto_.estudios.size()) + " studies (" +
                      std::to_string(numFicheros) + " files; a line of every study is as long as the largest " +
                      "study's group: " + std::to_string(anchura_[0]) + " cases, " + std::to_string(anchura_[1]) +
                      " controls";
    if (filtro_) que += ", " + std::to_string(anchura_[2]) + " filter controls";
    ComprobarMemoria("", que + ")", bytes);
    return bytes;
}

// An empty ruta means that no directory was made. The error_code overload is used because a failed
// removal must not throw from a destructor.
DirectorioEjecucion::Borrador::~Borrador() {
    if (conservar || ruta.empty()) return;
    std::error_code ec;
    fs::remove_all(ruta, ec);
}

void DirectorioEjecucion::AbrirGrupo(const std::string& nombre, const std::vector<std::uint32_t>& posiciones,
                                     std::int64_t anchura) {
    Grupo& g = grupos_.emplace_back();
    g.posiciones = posiciones;
    // The padding is written once and stays: with width 5 and three individuals the line starts as
    // "00000", and a variant coded 1, 2, 3 turns it into "12300".
    g.linea.assign(static_cast<std::size_t>(anchura), '0');
    g.linea += '\n';
    if (!g.fichero.Abrir(temporal_.ruta + "/" + nombre, tamBuffer_))
        throw ErrorFatal("", "cannot create " + temporal_.ruta + "/" + nombre + ": " + g.fichero.Razon());
}

// Positions index v.codigos directly, so it needs a code for every individual listed in the
// studies.
void DirectorioEjecucion::EscribirVariante(const Variante& v) {
    const char* codigos = v.codigos.data();
    for (Grupo& g : grupos_) {
        // At most anchura codes are overwritten, since the width is the group's maximum, so the
        // newline at the end survives.
        char* d = g.linea.data();
        for (const std::uint32_t p : g.posiciones) *d++ = codigos[p];
        g.fichero.Texto(g.linea);
    }
    ++variables_;
    variablesTsv_.Entero(variables_);
    // The order of the fields must match the header row written by the constructor.
    for (const std::string* campo : {&v.id, &v.chr, &v.pos, &v.alelo1, &v.alelo2}) {
        variablesTsv_.Caracter('\t');
        variablesTsv_.Texto(*campo);
    }
    variablesTsv_.Caracter('\n');
}

void DirectorioEjecucion::EscribirTexto(const std::string& nombre, const std::string& texto) {
    FicheroSalida f;
    if (!f.Abrir(temporal_.ruta + "/" + nombre))
        throw ErrorFatal("", "cannot create " + temporal_.ruta + "/" + nombre + ": " + f.Razon());
    f.Texto(texto);
    f.Cerrar();
}

// Reads DatosEntrada.txt back from the temporary directory, so Terminar has to write that file
// first. The output path in it is taken relative to the run directory and must already exist
// there, as "out/" does.
void DirectorioEjecucion::EscribirRegistroImportado(const std::string& orden) {
    // The fingerprint that a run in the directory takes: paths as
    // DatosEntrada.txt names them, looked up from the directory.
    const std::string base = temporal_.ruta + "/";
    const ParametrosEntrada p = InterpretarParametros(LeerLineasParametros(base + "DatosEntrada.txt", ""));
    const Configuracion cfg = ConfiguracionDe(p);
    CabeceraRegistro c;
    c.orden = orden;
    c.version = "trvx " + VersionPrograma();
    c.nucleo = "none (an import runs no scan)";
    c.parte = "whole run";
    c.numProcesos = cfg.NumProcesos;
    c.huella = HuellaEntradas(p, cfg, "DatosEntrada.txt", base);
    EscribirTexto(cfg.strRutaSalida + NombreRegistro({}), TextoCabecera(c) + "\n" + kFinImportada + "\n");
}

void DirectorioEjecucion::Terminar(const std::string& datosEntrada, const std::vector<Individuo>& individuos,
                                   const std::string& registro, const std::string& orden) {
    // Closing comes before the rename, so that a late write error stops the import while the
    // target is still untouched.
    for (Grupo& g : grupos_) g.fichero.Cerrar();
    variablesTsv_.Cerrar();
    std::string tsv = "study\tgroup\tposition\tFID\tIID\n";
    const int numGrupos = filtro_ ? 3 : 2;
    for (std::size_t k = 0; k < reparto_.estudios.size(); ++k)
        for (int g = 0; g < numGrupos; ++g) {
            // Restarts for each study and group, so it is the 1-based column in that file's lines:
            // "2 F 3" is the third character of every line of in/F2.txt.
            std::size_t posicion = 0;
            for (const std::uint32_t i : Miembros(reparto_.estudios[k], g))
                tsv += std::to_string(k + 1) + "\t" + kNombresGrupo[g] + "\t" + std::to_string(++posicion) + "\t" +
                       individuos[i].fid + "\t" + individuos[i].iid + "\n";
        }
    EscribirTexto("individuals.tsv", tsv);
    EscribirTexto("import.log", registro);
    // The parameters file last: a directory that has it is complete.
    EscribirTexto("DatosEntrada.txt", datosEntrada);
    EscribirRegistroImportado(orden);
    // The target may have appeared or been filled since the constructor looked. An empty directory
    // there is acceptable, as rename replaces it.
    ComprobarDestino(dir_);
    if (std::rename(temporal_.ruta.c_str(), dir_.c_str()) != 0)
        throw ErrorFatal("", "cannot rename " + temporal_.ruta + " to " + dir_ + ": " + std::strerror(errno));
    // Set only after the rename succeeds; any earlier throw leaves the temporary tree to be
    // removed.
    temporal_.conservar = true;
}

}  // namespace trvx
