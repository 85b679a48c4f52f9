/*
 * Sizes the genotype tables of a run and fills them from the study files. CargarTablas is the full
 * path: it checks that the files can be read, compares the total bytes with the memory available,
 * allocates the tables, then reads the files on several threads. The order matters, because a
 * reader writes into a table that must already have its size, and the cheap checks spare a large
 * allocation. The single-group loaders use the same per-file reader in sequence and need the
 * tables sized beforehand. Study k is at index k - 1 throughout.
 */
#include "datos/AlmacenGenotipos.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "control/ErrorFatal.h"
#include "control/LectorLineas.h"
#include "control/Memoria.h"

namespace trvx {

namespace {

// One group of study files, in the order the loaders read them.
struct GrupoEstudio {
    const char* letra;    // file name prefix: F<k>.txt, C<k>.txt, CF<k>.txt
    const char* nombre;   // the individuals, for messages
    bool mensajeInicial;  // "Almacenando <letra>\n" before the first study
};
constexpr GrupoEstudio kCasos{"F", "cases", true};
constexpr GrupoEstudio kControles{"C", "controls", true};
constexpr GrupoEstudio kFiltro{"CF", "filter controls", false};

std::string RutaEstudio(const Configuracion& cfg, const GrupoEstudio& g, std::int32_t k) {
    return cfg.strRutaEntrada + g.letra + std::to_string(k) + ".txt";
}

// A study file is read only when it is a regular file; it keeps at most the
// characters of the individuals counted, the rest of a line being ignored.
OpcionesLectura LecturaEstudio(std::int64_t individuos) {
    OpcionesLectura o;
    o.soloRegular = true;
    // A negative count converted to an unsigned size would become a huge limit, so it is taken as
    // 0.
    o.maxRetenido = static_cast<std::size_t>(individuos > 0 ? individuos : 0);
    return o;
}

// The first table that could not be allocated.
struct FalloReserva {
    bool fallo = false;
    std::uint64_t bytes = 0;
    std::string tabla;
};

// Goes on after a failed allocation instead of stopping, and returns the first failure with the
// bytes it asked for, so that the caller can name the table.
FalloReserva Dimensionar(AlmacenGenotipos& almacen, std::int32_t lngNumVariables, std::int32_t intNumEstudios,
                         std::int64_t nF, std::int64_t nC, std::int64_t nCF, bool filtro) {
    // Frees the old tables before the new ones are allocated, so that both sets are never held
    // together.
    almacen = AlmacenGenotipos{};
    FalloReserva fallo;
    auto anotar = [&](std::uint64_t bytes, std::string tabla) {
        if (fallo.fallo) return;
        fallo = {true, bytes, std::move(tabla)};
    };
    const std::size_t estudios = static_cast<std::size_t>(intNumEstudios > 0 ? intNumEstudios : 0);
    for (std::vector<TablaGenotipos>* grupo : {&almacen.pF, &almacen.pC, &almacen.pCF}) {
        try {
            // With room for every study up front, adding a table does not move those already
            // built.
            grupo->reserve(grupo == &almacen.pCF && !filtro ? 0 : estudios);
        } catch (const std::bad_alloc&) {
            anotar(MultiplicarSaturado(estudios, sizeof(TablaGenotipos)), "the list of studies");
        }
    }
    auto reservar = [&](std::vector<TablaGenotipos>& grupo, std::int64_t n, const GrupoEstudio& g,
                        std::int32_t k) {
        try {
            grupo.emplace_back(lngNumVariables, n);
        } catch (const std::bad_alloc&) {
            anotar(TablaGenotipos::BytesNecesarios(lngNumVariables, n),
                   "the table of study " + std::to_string(k) + ", " + g.nombre);
            // An empty table takes the failed place, so that later studies keep their index k - 1.
            grupo.emplace_back();
        }
    };
    for (std::int32_t k = 1; k <= intNumEstudios; ++k) {
        reservar(almacen.pF, nF, kCasos, k);
        reservar(almacen.pC, nC, kControles, k);
        if (filtro) reservar(almacen.pCF, nCF, kFiltro, k);
    }
    return fallo;
}

// Study k of group g read into its table.
void RellenarEstudio(std::vector<TablaGenotipos>& grupo, const Configuracion& cfg, const GrupoEstudio& g,
                     std::int32_t lngNumVariables, std::int32_t k) {
    const std::string ruta = RutaEstudio(cfg, g, k);
    // Catches a group that was never sized, such as the filter controls with the filter off: k = 1
    // against a size of 0 throws here instead of indexing an empty vector.
    if (static_cast<std::size_t>(k) > grupo.size()) throw ErrorFatal("", "no genotype table was allocated for " + ruta);
    TablaGenotipos& tabla = grupo[static_cast<std::size_t>(k - 1)];
    LectorLineas lector(ruta, LecturaEstudio(tabla.NumIndividuos()));
    if (!lector.Abierto()) throw ErrorFatal("", "cannot open study file " + ruta + ": " + lector.Razon());
    std::string_view linea;
    std::int32_t q = 0;
    while (q < lngNumVariables && lector.Siguiente(linea)) tabla.RellenarVariable(++q, linea);
    if (q < lngNumVariables)
        throw ErrorFatal("", "study file " + ruta + " holds " + std::to_string(q) + " lines; " +
                                 std::to_string(lngNumVariables) + " variables are needed");
}

void Rellenar(std::vector<TablaGenotipos>& grupo, const Configuracion& cfg, const GrupoEstudio& g,
              std::int32_t lngNumVariables, std::int32_t intNumEstudios, bool mensajes = true) {
    if (mensajes && g.mensajeInicial) std::printf("Almacenando %s\n", g.letra);
    for (std::int32_t k = 1; k <= intNumEstudios; ++k) {
        // Printed before the read, so that a study that fails has already been announced.
        if (mensajes) std::printf("Almacenando %s%d\n", g.letra, k);
        RellenarEstudio(grupo, cfg, g, lngNumVariables, k);
    }
}

// Every study file of the run read at once, a file per thread, up to the
// processors; the messages and the first failure come out as a reading in
// loading order gives them: the messages up to the file that failed, then
// its error.
void RellenarTodos(AlmacenGenotipos& a, const Configuracion& cfg, std::int32_t lngNumVariables,
                   std::int32_t intNumEstudios, bool mensajes) {
    struct Fichero {
        std::vector<TablaGenotipos>* grupo;
        const GrupoEstudio* g;
        std::int32_t k;
        std::exception_ptr fallo;
    };
    std::vector<Fichero> ficheros;
    // The two arrays run in parallel: entry i of one describes the group whose tables are entry i
    // of the other.
    const GrupoEstudio* grupos[3] = {&kCasos, &kControles, &kFiltro};
    std::vector<TablaGenotipos>* tablas[3] = {&a.pF, &a.pC, &a.pCF};
    // The list is in loading order, which the report at the end relies on. Its entries point to
    // different tables, so two threads never write to the same one.
    for (int i = 0; i < (cfg.Filtro() ? 3 : 2); ++i)
        for (std::int32_t k = 1; k <= intNumEstudios; ++k) ficheros.push_back({tablas[i], grupos[i], k, nullptr});
    std::atomic<std::size_t> siguiente{0};
    const auto leer = [&] {
        // fetch_add hands each index to one thread only; a thread stops at the first index past
        // the list. A slow file therefore delays only the thread that reads it.
        for (std::size_t i; (i = siguiente.fetch_add(1)) < ficheros.size();) {
            Fichero& f = ficheros[i];
            try {
                RellenarEstudio(*f.grupo, cfg, *f.g, lngNumVariables, f.k);
            } catch (...) {
                // An exception leaving a thread's function would terminate the process, so it is
                // kept with its file and thrown again from the calling thread.
                f.fallo = std::current_exception();
            }
        }
    };
    // hardware_concurrency may return 0, which counts as one processor. The calling thread is one
    // of the total: 6 files on 4 processors give 3 helpers and this thread.
    const std::size_t hilos = std::min<std::size_t>(ficheros.size(), std::max(1u, std::thread::hardware_concurrency()));
    {
        // The inner scope ends the helpers' life: the jthread destructors join, so every file is
        // finished and its failure stored before the list is examined.
        std::vector<std::jthread> ayudantes;
        for (std::size_t h = 1; h < hilos; ++h) {
            try {
                ayudantes.emplace_back(leer);
            } catch (const std::system_error&) {
                break;  // no further thread: those started and this one read the rest
            }
        }
        leer();
    }
    // List order decides which failure is reported, not the order in time. If F2 and C1 both fail,
    // the output is F, F1 and F2, then the error of F2, even when C1 failed earlier.
    for (const Fichero& f : ficheros) {
        if (mensajes && f.g->mensajeInicial && f.k == 1) std::printf("Almacenando %s\n", f.g->letra);
        if (mensajes) std::printf("Almacenando %s%d\n", f.g->letra, f.k);
        if (f.fallo) std::rethrow_exception(f.fallo);
    }
}

// The order must match the one in RellenarTodos, since the messages of an early failure are built
// from it.
std::vector<GrupoEstudio> GruposDeLaEjecucion(const Configuracion& cfg) {
    std::vector<GrupoEstudio> grupos{kCasos, kControles};
    if (cfg.Filtro()) grupos.push_back(kFiltro);
    return grupos;
}

// Every study file the run reads, checked in loading order before anything
// is sized. The first one that cannot be read ends the run after the
// progress messages that loading prints up to that file.
void ComprobarFicherosEstudio(const Configuracion& cfg, std::int32_t intNumEstudios, bool mensajes) {
    const std::vector<GrupoEstudio> grupos = GruposDeLaEjecucion(cfg);
    for (std::size_t i = 0; i < grupos.size(); ++i) {
        for (std::int32_t k = 1; k <= intNumEstudios; ++k) {
            const std::string ruta = RutaEstudio(cfg, grupos[i], k);
            const std::string razon = RazonNoLegible(ruta, LecturaEstudio(0));
            if (razon.empty()) continue;
            for (std::size_t j = 0; mensajes && j <= i; ++j) {
                if (grupos[j].mensajeInicial) std::printf("Almacenando %s\n", grupos[j].letra);
                // Groups before the failing one are listed in full, the failing one up to its
                // study. With 2 studies and C1 unreadable, the messages are F, F1, F2, C, C1.
                const std::int32_t hasta = j < i ? intNumEstudios : k;
                for (std::int32_t m = 1; m <= hasta; ++m) std::printf("Almacenando %s%d\n", grupos[j].letra, m);
            }
            throw ErrorFatal("", "cannot open study file " + ruta + ": " + razon);
        }
    }
}

// Bytes of all genotype tables of the run, and what they are for.
std::uint64_t BytesTablas(const ParametrosEntrada& p, bool filtro) {
    // Saturating sums keep an oversized count at the limit; a wrapped sum could come out small and
    // pass the memory check.
    std::uint64_t porEstudio = SumarSaturado(TablaGenotipos::BytesNecesarios(p.lngNumVariables, p.lngNumIndividuosF),
                                             TablaGenotipos::BytesNecesarios(p.lngNumVariables, p.lngNumIndividuosC));
    if (filtro)
        porEstudio = SumarSaturado(porEstudio, TablaGenotipos::BytesNecesarios(p.lngNumVariables, p.lngNumIndividuosCF));
    // Adds the table objects themselves, which the vectors hold besides the planes.
    porEstudio = SumarSaturado(porEstudio, (filtro ? 3 : 2) * sizeof(TablaGenotipos));
    return MultiplicarSaturado(static_cast<std::uint64_t>(p.intNumEstudios), porEstudio);
}

std::string DescribirTablas(const ParametrosEntrada& p, bool filtro) {
    auto d = [](std::int64_t n) { return std::to_string(n); };
    std::string s = "DatosEntrada.txt lines 1 and 6 to " + std::string(filtro ? "9" : "8") + ": the genotype tables of " +
                    d(p.intNumEstudios) + " studies (line 6) of " + d(p.lngNumVariables) + " variables (line 1) for " +
                    d(p.lngNumIndividuosF) + " cases (line 7), " + d(p.lngNumIndividuosC) + " controls (line 8)";
    if (filtro) s += " and " + d(p.lngNumIndividuosCF) + " filter controls (line 9)";
    return s;
}

}  // namespace

// Tells only whether something failed. After a 1, the tables that did fit are still held by the
// store.
int resizeArrays(AlmacenGenotipos& almacen, std::int32_t lngNumVariables, std::int32_t intNumEstudios,
                 std::int64_t nF, std::int64_t nC, std::int64_t nCF, bool filtro) {
    return Dimensionar(almacen, lngNumVariables, intNumEstudios, nF, nC, nCF, filtro).fallo ? 1 : 0;
}

// The tables must have been sized for at least nv variables, because filling a variable does not
// check its number.
void RellenarDatosFicherosF(AlmacenGenotipos& a, const Configuracion& cfg, std::int32_t nv, std::int32_t ne) {
    Rellenar(a.pF, cfg, kCasos, nv, ne);
}
void RellenarDatosFicherosC(AlmacenGenotipos& a, const Configuracion& cfg, std::int32_t nv, std::int32_t ne) {
    Rellenar(a.pC, cfg, kControles, nv, ne);
}
void RellenarDatosFicherosCF(AlmacenGenotipos& a, const Configuracion& cfg, std::int32_t nv, std::int32_t ne) {
    Rellenar(a.pCF, cfg, kFiltro, nv, ne);
}

AlmacenGenotipos CargarTablas(const ParametrosEntrada& p, const Configuracion& cfg,
                              const std::string& mensajeResize, bool mensajes) {
    ComprobarFicherosEstudio(cfg, p.intNumEstudios, mensajes);
    ComprobarMemoria(mensajeResize, DescribirTablas(p, cfg.Filtro()), BytesTablas(p, cfg.Filtro()));
    AlmacenGenotipos a;
    // Dimensionar is called directly because the error message needs the table and its bytes,
    // which resizeArrays drops.
    const FalloReserva fallo = Dimensionar(a, p.lngNumVariables, p.intNumEstudios, p.lngNumIndividuosF,
                                           p.lngNumIndividuosC, p.lngNumIndividuosCF, cfg.Filtro());
    if (fallo.fallo) {
        // Releases the tables that did fit before the failure is reported.
        a = AlmacenGenotipos{};
        FaltaMemoria(mensajeResize, "the genotype tables (" + fallo.tabla + ")", fallo.bytes);
    }
    // A file with too few lines is found only here, as the earlier check does not count lines.
    RellenarTodos(a, cfg, p.lngNumVariables, p.intNumEstudios, mensajes);
    return a;
}

}  // namespace trvx
