/*
 * Computes one maximum per relabelled scan and writes them as a table. The genotype tables are
 * loaded and the individuals listed once, before the fan-out; each worker then relabels every
 * study, scans, and leaves the 64 bits of its result in a shared mapping, because ordinary memory
 * written in a worker process is not seen by the driver. Afterwards the driver takes each value of
 * its own part from that mapping or from the checkpoint, tries to gather all the parts, and writes
 * either one full file or its part's file. The fingerprint and the data callback are handed to the
 * plan before Ejecutar starts the work.
 */
#include "permutaciones/TRVXPermutaciones.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "control/ErrorFatal.h"
#include "control/MarcaTiempo.h"
#include "datos/AlmacenGenotipos.h"
#include "escaneo/Barrido.h"
#include "escaneo/nucleos/NucleoBloque.h"
#include "permutaciones/Barajado.h"
#include "permutaciones/FicheroPermutaciones.h"
#include "permutaciones/MaximoPermutado.h"
#include "reparto/PuntoControl.h"

namespace trvx {

namespace {

// One value per permutation in memory shared with the workers: each worker
// writes the value of its own permutation, the driver reads them after the
// fan-out. A flag per value says it was written.
class ValoresCompartidos {
public:
    // Holds 2n words, the n values first and then the n flags: n = 3 takes 48 bytes, values in
    // cells 0..2 and flags in 3..5. The maximum with 1 is there because mmap refuses a length of
    // zero. Anonymous pages start as zeros, so each flag reads as unset until Poner is called.
    explicit ValoresCompartidos(std::size_t n) : n_(n), bytes_(std::max<std::size_t>(n, 1) * 2 * sizeof(std::uint64_t)) {
        void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        celdas_ = static_cast<std::uint64_t*>(p);
    }
    ~ValoresCompartidos() { ::munmap(celdas_, bytes_); }
    ValoresCompartidos(const ValoresCompartidos&) = delete;
    ValoresCompartidos& operator=(const ValoresCompartidos&) = delete;

    // Permutations count from 1: with n = 3, permutation 2 writes cells 1 and 4. The flag is
    // needed because the bits alone cannot tell an unwritten cell from the value 0.0, whose bits
    // are all zero.
    void Poner(std::int32_t p, std::uint64_t bits) {
        celdas_[p - 1] = bits;
        celdas_[n_ + static_cast<std::size_t>(p - 1)] = 1;
    }
    bool Puesto(std::int32_t p) const { return celdas_[n_ + static_cast<std::size_t>(p - 1)] == 1; }
    std::uint64_t Bits(std::int32_t p) const { return celdas_[p - 1]; }

private:
    std::size_t n_, bytes_;
    std::uint64_t* celdas_ = nullptr;
};

// A value as it travels (the shared area, the gather, the checkpoint): its
// 64 bits.
std::string Hex(std::uint64_t v) {
    // Sixteen digits and the terminator. The zero-padded width is what LeerHex insists on, and the
    // bits carry NaN and the last binary digit unchanged: 1.0 travels as 3ff0000000000000.
    char b[17];
    std::snprintf(b, sizeof b, "%016" PRIx64, v);
    return b;
}
// The form is checked first because strtoull by itself accepts signs, leading blanks and trailing
// text. Sixteen hexadecimal digits always fit in 64 bits, and v keeps its old value when the text
// is refused.
bool LeerHex(const std::string& t, std::uint64_t& v) {
    if (t.size() != 16 || t.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    v = std::strtoull(t.c_str(), nullptr, 16);
    return true;
}

// K must lie in 1..5, since the index is not checked here; SinPermutaciones refuses the orders
// that would break this.
const char* NombreOrden(std::int32_t K) {
    static const char* const kNombres[] = {"single variables", "pairs", "triples", "quadruples", "quintuples"};
    return kNombres[K - 1];
}

// Permutation p's statistic, in the worker's process.
double CalcularPermutacion(const ParametrosEntrada& p, const AlmacenGenotipos& tablas,
                           const std::vector<ListaEstudio>& listas, std::uint64_t semilla, std::int32_t permutacion,
                           ContadorProgreso& progreso) {
    std::vector<EstudioPermutado> estudios;
    // The relabelling is given the seed, the permutation and the study, but nothing about the
    // worker or the part, so the value does not depend on who computes it.
    for (std::int32_t s = 1; s <= p.intNumEstudios; ++s) {
        const std::size_t i = static_cast<std::size_t>(s - 1);
        estudios.push_back(PermutarEstudio(tablas.pF[i], tablas.pC[i], listas[i], semilla, permutacion, s));
    }
    // Only pointers are stored, so estudios and the tables have to stay alive until MaximoMinimoZ2
    // returns.
    TablasPermutacion t;
    t.casos = &tablas.pF;
    t.controles = &tablas.pC;
    t.estudios = &estudios;
    t.T1 = static_cast<double>(p.lngNumIndividuosF);
    t.T2 = static_cast<double>(p.lngNumIndividuosC);
    t.correccion = p.dblCorreccion;
    return MaximoMinimoZ2(p.intOrdenCombinacion + 1, t, progreso);
}

// The permutations of this part and their values: computed now (in the
// shared area) or recorded by the checkpoint. Throws ErrorFatal for one
// that has neither.
std::vector<std::uint64_t> ValoresPropios(const ValoresCompartidos& valores, const PlanReparto& reparto,
                                          std::int32_t N, std::int32_t parte, std::int32_t numPartes) {
    // The vector has length N in every part. Slots of other parts stay 0 here, and Escribir reads
    // them only after a successful gather.
    std::vector<std::uint64_t> bits(static_cast<std::size_t>(N), 0);
    const PuntoControl* pc = reparto.Punto();
    // The stride repeats the deal of the plan: part 2 of 3 with N = 8 visits 2, 5 and 8.
    for (std::int32_t k = parte; k <= N; k += numPartes) {
        std::uint64_t v = 0;
        // A value computed in this run comes first. Otherwise the checkpoint's text is parsed;
        // having no checkpoint, no record or a malformed record all end in the error.
        if (valores.Puesto(k)) {
            v = valores.Bits(k);
        } else if (const std::string* dato = pc ? pc->Dato(k) : nullptr; !dato || !LeerHex(*dato, v)) {
            throw ErrorFatal("", "permutation " + std::to_string(k) +
                                     " has no value: the checkpoint records it as done without one");
        }
        bits[static_cast<std::size_t>(k - 1)] = v;
    }
    return bits;
}

void Escribir(const ParametrosEntrada& p, const Configuracion& cfg, const OpcionesLote& o, std::int32_t parte,
              std::int32_t numPartes, const std::vector<std::uint64_t>& bits) {
    const std::int32_t K = p.intOrdenCombinacion + 1;
    CabeceraPermutaciones c;
    c.analisis = "hard combination scan of " + std::string(NombreOrden(K)) + " (K = " + std::to_string(K) +
                 "); per permutation, the largest weakest-study Z2 over every genotype group";
    c.permutaciones = o.permutaciones;
    c.semilla = o.semilla;
    c.parte = parte;
    c.numPartes = numPartes;
    c.estudios = p.intNumEstudios;
    c.grupos = GruposPorPermutacion(p.lngNumVariables, K);
    c.huella = HuellaEntradas(p, cfg);
    std::vector<std::pair<std::int32_t, double>> filas;
    // A part lists only its own permutations, while a single or gathered table starts at 1 and
    // steps by 1.
    for (std::int32_t k = numPartes > 1 ? parte : 1; k <= o.permutaciones; k += numPartes > 1 ? numPartes : 1)
        filas.push_back({k, std::bit_cast<double>(bits[static_cast<std::size_t>(k - 1)])});
    EscribirPermutaciones(NombreFicheroPermutaciones(parte, numPartes), c, filas);
}

}  // namespace

std::string SinPermutaciones(const ParametrosEntrada& p) {
    if (p.IntOrigenTRVX != 0) return "they are made for the combination scan (run mode 0) only";
    if (p.intTipoProceso != 0) return "they are made for the hard scan kind (0) of the combination scan only";
    if (p.intOrdenCombinacion < 0 || p.intOrdenCombinacion > 4)
        return "they are made for combinations of 1 to 5 variables only";
    return "";
}

void TRVXPermutaciones(const ParametrosEntrada& p, const Configuracion& cfg, const OpcionesLote& o,
                       PlanReparto& reparto) {
    const AlmacenGenotipos tablas = CargarTablas(p, cfg, "\nError al redimensionar los arrays");
    // The kernel choice is read here, so that a wrong setting stops the run
    // before any worker starts.
    NucleoElegido();
    BloqueElegido();
    // The individuals with data, listed once for every permutation.
    std::vector<ListaEstudio> listas;
    for (std::size_t i = 0; i < tablas.pF.size(); ++i) listas.push_back(ListarEstudio(tablas.pF[i], tablas.pC[i]));
    ImprimirFechaHora("%s");
    std::fflush(stdout);
    const std::int32_t N = o.permutaciones;
    ValoresCompartidos valores(static_cast<std::size_t>(N));
    OpcionesTrabajadores opciones;
    // The product is formed in double so that it cannot wrap, and is capped before the conversion:
    // 1e16 cases times 1000 permutations would be 1e19 and becomes 9e18.
    const double total = static_cast<double>(CasosTotales(p.intOrdenCombinacion + 1, p.lngNumVariables)) * N;
    opciones.trabajoTotal = total < 9e18 ? static_cast<std::uint64_t>(total) : 9000000000000000000ULL;
    opciones.unidades = "permutations";
    // Every permutation weighs alike: the deal gives p to part ((p - 1) mod parts) + 1.
    const std::vector<double> pesos(static_cast<std::size_t>(N), 1.0);
    // The seed belongs in the fingerprint because values drawn with another seed come from other
    // relabellings and cannot be mixed with these.
    reparto.AnadirHuella("shuffle 1 " + std::to_string(o.semilla) + " permutations\n");
    reparto.RegistrarDatos([&valores](int k) { return Hex(valores.Bits(k)); });
    const bool ok = reparto.Ejecutar(opciones, pesos, p, cfg, [&](int k, ContadorProgreso& progreso) {
        valores.Poner(k, std::bit_cast<std::uint64_t>(CalcularPermutacion(p, tablas, listas, o.semilla, k, progreso)));
    });
    ImprimirFechaHora("\n%s");
    if (!ok) throw ErrorFatal("", "the permutations failed: " + reparto.Fallos());

    Coordinacion& coordinacion = reparto.Coordinador();
    std::vector<std::uint64_t> bits =
        ValoresPropios(valores, reparto, N, coordinacion.Parte(), coordinacion.NumPartes());
    // After a successful gather only the principal writes, as part 1 of 1. Without one, each part
    // writes its own rows under its own name.
    if (coordinacion.Reunir(bits)) {
        if (coordinacion.EsPrincipal()) Escribir(p, cfg, o, 1, 1, bits);
    } else {
        Escribir(p, cfg, o, coordinacion.Parte(), coordinacion.NumPartes(), bits);
    }
}

}  // namespace trvx
