/*
 * Turns a genotype data set into a run directory. The individuals come first: they are read, given
 * phenotypes and dealt out to studies, and that division is handed to the directory before a
 * variant is written. The variants then stream through a single reused record from the reader into
 * the directory, skipping those that --extract does not list. The log is composed after the copy,
 * because the counts of kept and skipped variants are final only then, and Terminar completes the
 * directory as the last step that can write into it. A failure on the way leaves as an exception.
 */
#include "importar/OrdenImportar.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "control/CapturaSenales.h"
#include "control/ErrorFatal.h"
#include "importar/DirectorioEjecucion.h"
#include "importar/FicherosIndividuos.h"
#include "importar/LectorBed.h"
#include "importar/LectorVcf.h"
#include "importar/OpcionesImportar.h"
#include "importar/Reparto.h"

namespace trvx {

namespace {

// Phenotypes of a phenotype file replace those of the data; an individual
// the file does not name has none. Returns the rows naming no one.
std::int64_t AplicarFenotipos(const std::string& ruta, std::vector<Individuo>& individuos) {
    // Rows are matched by iid alone; the fid of the data is not compared. The first row of an iid
    // wins, as emplace leaves an existing key alone. The map holds pointers into `filas`, so that
    // vector must stay unchanged while the map is in use.
    std::unordered_map<std::string, const EntradaIndividuo*> porIid;
    const auto filas = LeerFenotipos(ruta);
    for (const auto& f : filas) porIid.emplace(f.iid, &f);
    std::int64_t encontradas = 0;
    for (auto& ind : individuos) {
        const auto it = porIid.find(ind.iid);
        ind.fenotipo = it == porIid.end() ? "" : it->second->valor;
        if (it == porIid.end()) continue;
        ++encontradas;
        // The file's fid fills a gap but never replaces an fid that the data carry.
        if (ind.fid.empty()) ind.fid = it->second->fid;
    }
    // With 10 rows of which 8 found their individual, the result is 2.
    return static_cast<std::int64_t>(filas.size()) - encontradas;
}

// A non-empty `bfile` takes precedence; otherwise `vcf` is opened. The caller sees just the common
// interface, so the rest of the import does not depend on the format.
std::unique_ptr<LectorVariantes> AbrirDatos(const OpcionesImportar& o) {
    if (!o.bfile.empty()) return std::make_unique<LectorBed>(o.bfile);
    return std::make_unique<LectorVcf>(o.vcf);
}

// Reads the cluster and filter-control files here, ahead of the division. An option not given
// leaves its optional empty, which is different from a file without rows: no cluster file means
// one study.
OpcionesReparto OpcionesRepartoDe(const OpcionesImportar& o) {
    OpcionesReparto r;
    r.origen = o.bfile.empty() ? o.vcf : o.bfile + ".fam";
    if (!o.within.empty()) {
        r.agrupaciones = LeerAgrupaciones(o.within);
        r.rutaAgrupaciones = o.within;
    }
    if (!o.filterControls.empty()) {
        r.controlesFiltro = LeerListaIndividuos(o.filterControls);
        r.rutaControlesFiltro = o.filterControls;
    }
    r.cuotaFiltro = o.filterShare;
    r.semilla = o.semilla;
    return r;
}

std::string LineaOrden(const std::vector<std::string>& args) {
    std::string t = "trvx import";
    for (const auto& a : args) t += " " + a;
    return t;
}

// Counts that the reader cannot know, since --extract is applied outside it: variants left out by
// the list, and distinct ids in the list.
struct Recuento {
    std::int64_t noExtraidas = 0;
    std::int64_t listadas = 0;
};

void EscribirRegistroEstudios(std::ostringstream& log, const Reparto& r, bool filtro) {
    log << "studies: " << r.estudios.size() << "\n";
    for (std::size_t k = 0; k < r.estudios.size(); ++k) {
        const auto& e = r.estudios[k];
        log << "  " << NombreEstudio(r.estudios, k) << ": " << e.F.size() << " cases, " << e.C.size() << " controls";
        if (filtro) log << ", " << e.CF.size() << " filter controls";
        log << "\n";
    }
}

// Call it after the variants have been copied: Omitidas() and Variables() grow during the copy. It
// takes its figures from the objects that did the work and writes no file itself.
std::string ComponerRegistro(const std::vector<std::string>& args, const OpcionesImportar& o,
                             const LectorVariantes& lector, std::int64_t fenotiposAusentes, const Reparto& r,
                             const Recuento& rc, const DirectorioEjecucion& d, double segundos) {
    const bool filtro = !o.filterControls.empty() || o.filterShare.has_value();
    std::ostringstream log;
    log << LineaOrden(args) << "\nread:\n";
    for (const auto& l : lector.Descripcion()) log << "  " << l << "\n";
    if (!o.pheno.empty())
        log << "  " << o.pheno << ": " << fenotiposAusentes << " rows for individuals not in the data\n";
    if (!o.within.empty())
        log << "  " << o.within << ": " << r.agrupadosAusentes << " rows for individuals not in the data\n";
    // Filter controls are held apart from the controls of their study, so the three groups are
    // added up to get the individuals kept.
    std::int64_t conservados = 0;
    for (const auto& e : r.estudios) conservados += static_cast<std::int64_t>(e.F.size() + e.C.size() + e.CF.size());
    log << "individuals: " << lector.Individuos().size() << " in the data, " << conservados << " kept\n"
        << "  left out, phenotype missing: " << r.sinFenotipo << "\n";
    if (!o.within.empty()) log << "  left out, no cluster: " << r.sinAgrupacion << "\n";
    for (const auto& c : r.agrupacionesAusentes)
        log << "  cluster " << c << ": no individual in the data, no study\n";
    EscribirRegistroEstudios(log, r, filtro);
    if (!o.filterControls.empty()) log << "filter controls: named in " << o.filterControls << "\n";
    if (o.filterShare)
        log << "filter controls: a share " << *o.filterShare << " of each study's controls, drawn with seed "
            << o.semilla << (o.semillaDada ? "" : " (default)") << "\n";
    log << "variants: " << d.Variables() << " kept\n";
    for (const auto& [razon, n] : lector.Omitidas()) log << "  skipped, " << razon << ": " << n << "\n";
    if (!o.extract.empty())
        log << "  skipped, not in " << o.extract << " (" << rc.listadas << " ids): " << rc.noExtraidas << "\n";
    // Groups are numbered 0 for cases, 1 for controls and 2 for filter controls.
    log << "study file lines: " << d.Anchura(0) << " cases, " << d.Anchura(1) << " controls";
    if (filtro) log << ", " << d.Anchura(2) << " filter controls";
    log << " (smaller studies padded with missing codes)\n";
    const auto& a = o.ajustes;
    log << "run settings: combination size " << a.tamCombinacion << ", kind " << NombreTipoProceso(a.tipoProceso)
        << ", threshold " << TextoReal(a.umbral) << ", correction " << TextoReal(a.correccion) << ", workers "
        << a.trabajadores << "\n";
    if (a.tipoProceso == 4)
        log << "epistatic models: write them into ModelosEpistatico.ini in this directory and their number "
               "into line 20 of DatosEntrada.txt\n";
    char t[64];
    std::snprintf(t, sizeof t, "time: %.3f s\n", segundos);
    log << t << "next: trvx run " << o.out << ", then trvx report " << o.out << "\n";
    return log.str();
}

// Ends the import when SIGTERM or SIGINT arrived since the last look.
void MirarSenales(CapturaSenales& senales, const std::string& out) {
    // Esperar gives 0 when no signal has arrived. Otherwise the exception unwinds through
    // OrdenImportar, whose local objects then do their cleaning up.
    if (const int s = senales.Esperar(0))
        throw ErrorFatal("", std::string("stopped by ") + strsignal(s) + "; " + out + " was not written");
}

// Every variant of the data that --extract keeps, into the run directory.
void CopiarVariantes(LectorVariantes& lector, const OpcionesImportar& o, const std::unordered_set<std::string>& extraer,
                     DirectorioEjecucion& destino, Recuento& rc, CapturaSenales& senales) {
    constexpr std::int64_t kEntreMiradas = 256;  // variants between two looks at the signals
    // Declared outside the loop so that the storage of its codes is reused from one variant to the
    // next.
    Variante v;
    for (std::int64_t n = 0;; ++n) {
        // `n` counts the variants read, not those written, so a long stretch skipped by --extract
        // is still interrupted. The looks fall at n = 0, 256, 512 and so on.
        if (n % kEntreMiradas == 0) MirarSenales(senales, o.out);
        if (!lector.Siguiente(v)) break;
        // The test is on the option, not on the set: with --extract given and an empty set, all
        // variants are skipped.
        if (!o.extract.empty() && !extraer.count(v.id)) {
            ++rc.noExtraidas;
            continue;
        }
        // Tested before writing and after the --extract filter, so 2147483647 variants can be
        // written and skipped ones do not count towards the limit.
        if (destino.Variables() == std::numeric_limits<std::int32_t>::max())
            throw ErrorFatal("", "more variants than a run can hold; select some with --extract");
        destino.EscribirVariante(v);
    }
    // Catches a signal that arrived after the last look inside the loop, before the directory is
    // completed.
    MirarSenales(senales, o.out);
}

}  // namespace

// The destination is checked before the data are opened, so a refused one costs no reading.
// Individuals, phenotypes and studies are settled next, as the directory needs the division when
// it is constructed.
int OrdenImportar(const std::vector<std::string>& args) {
    const auto inicio = std::chrono::steady_clock::now();
    const OpcionesImportar o = AnalizarOpcionesImportar(args);
    if (o.ayuda) {
        std::fputs(TextoUsoImportar().c_str(), stdout);
        return 0;
    }
    ComprobarDestino(o.out);
    const std::unique_ptr<LectorVariantes> lector = AbrirDatos(o);
    // A copy, because phenotypes and missing fids may be changed while the reader's own list is
    // const. The order must stay that of the data: the positions in `reparto` and the codes of
    // each variant both count by it.
    std::vector<Individuo> individuos = lector->Individuos();
    const std::int64_t fenotiposAusentes = o.pheno.empty() ? 0 : AplicarFenotipos(o.pheno, individuos);
    const Reparto reparto = RepartirIndividuos(individuos, OpcionesRepartoDe(o));
    Recuento rc;
    std::unordered_set<std::string> extraer;
    if (!o.extract.empty()) {
        extraer = LeerListaVariantes(o.extract);
        rc.listadas = static_cast<std::int64_t>(extraer.size());
    }
    const bool filtro = !o.filterControls.empty() || o.filterShare.has_value();
    // From here on SIGTERM and SIGINT stop the import between two variants,
    // so that the temporary directory is removed instead of left behind.
    CapturaSenales senales;
    // Declared after `senales`, so it is destroyed first and signals are still being captured
    // while it cleans up.
    DirectorioEjecucion destino(o.out, reparto, filtro);
    CopiarVariantes(*lector, o, extraer, destino, rc, senales);
    // Thrown before Terminar, so an import that keeps nothing does not end in a completed
    // directory.
    if (destino.Variables() == 0) throw ErrorFatal("", "no variants kept: nothing to write into " + o.out);
    RecuentosImportados r{destino.Variables(), static_cast<std::int64_t>(reparto.estudios.size()),
                          destino.Anchura(0), destino.Anchura(1), destino.Anchura(2), filtro};
    // Taken before Terminar, because the time is part of the log handed to it; the final writing
    // is not included.
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    const std::string registro =
        ComponerRegistro(args, o, *lector, fenotiposAusentes, reparto, rc, destino, segundos);
    destino.Terminar(ComponerDatosEntrada(o.ajustes, r), individuos, registro, LineaOrden(args));
    std::printf("trvx import: %s written: %lld variables, %zu studies\n", o.out.c_str(),
                static_cast<long long>(r.variables), reparto.estudios.size());
    std::printf("next: trvx run %s, then trvx report %s\n", o.out.c_str(), o.out.c_str());
    return 0;
}

}  // namespace trvx
