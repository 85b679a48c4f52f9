#include "reparto/mpi/CoordinacionMpi.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace trvx {

namespace {

// Waits until every rank has got here without keeping a processor busy: a
// rank that finished its workers early must not take a core from the
// workers of a rank on the same node (blocking collectives poll).
void EsperarATodos() {
    MPI_Request peticion;
    MPI_Ibarrier(MPI_COMM_WORLD, &peticion);
    int hecho = 0;
    MPI_Test(&peticion, &hecho, MPI_STATUS_IGNORE);
    while (!hecho) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MPI_Test(&peticion, &hecho, MPI_STATUS_IGNORE);
    }
}

}  // namespace

CoordinacionMpi::CoordinacionMpi(int* argc, char*** argv) {
    MPI_Init(argc, argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rango_);
    MPI_Comm_size(MPI_COMM_WORLD, &tamano_);
}

CoordinacionMpi::~CoordinacionMpi() {
    if (!terminado_) MPI_Finalize();
}

void CoordinacionMpi::Terminar(int estado) {
    if (terminado_) return;
    terminado_ = true;
    // A nonzero estado that the other ranks have not learnt of needs the abort: they may be
    // waiting in a collective that this rank will never enter.
    if (estado != 0 && !falloAcordado_) MPI_Abort(MPI_COMM_WORLD, estado);
    MPI_Finalize();
}

bool CoordinacionMpi::TodosBien(bool ok, std::string& fallos) {
    // Every rank's failure lines reach rank 0, each prefixed with its rank.
    std::string propio;
    // A last line without a newline is taken too: "a\nb" gives "a" at i = 0, then "b" at i = 2,
    // and i = 4 ends the loop.
    for (std::size_t i = 0; i < fallos.size();) {
        const auto j = fallos.find('\n', i);
        const std::size_t fin = j == std::string::npos ? fallos.size() : j;
        propio += Nombre() + ": " + fallos.substr(i, fin - i) + "\n";
        i = fin + 1;
    }
    if (!ok && propio.empty()) propio = Nombre() + ": a worker did not finish its work\n";
    EsperarATodos();
    int longitud = static_cast<int>(propio.size());
    std::vector<int> longitudes(static_cast<std::size_t>(tamano_));
    MPI_Gather(&longitud, 1, MPI_INT, longitudes.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    // Rank 0 places the texts end to end: lengths 5, 0 and 7 give offsets 0, 5 and 5 and a total
    // of 12.
    std::vector<int> desplazamientos(static_cast<std::size_t>(tamano_), 0);
    int total = 0;
    for (std::size_t r = 0; r < longitudes.size(); ++r) {
        desplazamientos[r] = total;
        total += longitudes[r];
    }
    std::string todos(static_cast<std::size_t>(rango_ == 0 ? total : 0), '\0');
    MPI_Gatherv(propio.data(), longitud, MPI_CHAR, todos.data(), longitudes.data(), desplazamientos.data(), MPI_CHAR,
                0, MPI_COMM_WORLD);
    int mio = ok ? 1 : 0, global = 0;
    // The minimum is 1 only if every rank passed 1, so a single failure makes all ranks return
    // false.
    MPI_Allreduce(&mio, &global, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    fallos = rango_ == 0 ? todos : propio;
    if (global == 0) {
        falloAcordado_ = true;
        if (rango_ == 0 && fallos.empty()) fallos = "another rank failed\n";
        if (rango_ != 0) fallos = "the run failed (rank 0 names every failure)\n";
    }
    return global == 1;
}

void CoordinacionMpi::Difundir(std::vector<std::int32_t>& valores) {
    EsperarATodos();
    long long n = static_cast<long long>(valores.size());
    MPI_Bcast(&n, 1, MPI_LONG_LONG, 0, MPI_COMM_WORLD);
    valores.resize(static_cast<std::size_t>(n));
    // Sent in pieces that an int count can describe.
    constexpr std::size_t kPieza = 1 << 28;
    // Sizes agree after the resize, so all ranks make the same number of broadcasts.
    for (std::size_t i = 0; i < valores.size(); i += kPieza) {
        const int c = static_cast<int>(std::min(kPieza, valores.size() - i));
        MPI_Bcast(valores.data() + i, c, MPI_INT32_T, 0, MPI_COMM_WORLD);
    }
}

bool CoordinacionMpi::Reunir(std::vector<std::uint64_t>& valores) {
    EsperarATodos();
    std::vector<std::uint64_t> todos(rango_ == 0 ? valores.size() : 0);
    constexpr std::size_t kPieza = 1 << 27;
    // Each rank derives its number of reductions from its own size, so valores must have the same
    // length on all ranks. Only rank 0 receives the combined bits; the others keep their input.
    for (std::size_t i = 0; i < valores.size(); i += kPieza) {
        const int c = static_cast<int>(std::min(kPieza, valores.size() - i));
        MPI_Reduce(valores.data() + i, rango_ == 0 ? todos.data() + i : nullptr, c, MPI_UINT64_T, MPI_BOR, 0,
                   MPI_COMM_WORLD);
    }
    if (rango_ == 0) valores = std::move(todos);
    return true;
}

}  // namespace trvx
