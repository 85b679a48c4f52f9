#pragma once
// The ranks of an MPI job as the parts of one run. This and the entry point of
// the MPI program are the only code that sees MPI.
#include <string>

#include "reparto/Coordinacion.h"

namespace trvx {

class CoordinacionMpi final : public Coordinacion {
public:
    // Starts MPI; the object must outlive every use of the ranks.
    CoordinacionMpi(int* argc, char*** argv);
    ~CoordinacionMpi() override;
    CoordinacionMpi(const CoordinacionMpi&) = delete;
    CoordinacionMpi& operator=(const CoordinacionMpi&) = delete;

    std::int32_t Parte() const override { return rango_ + 1; }
    std::int32_t NumPartes() const override { return tamano_; }
    std::string NombreDe(std::int32_t parte) const override {
        return "rank " + std::to_string(parte - 1) + " of " + std::to_string(tamano_);
    }
    bool TodosBien(bool ok, std::string& fallos) override;
    bool Difunde() const override { return true; }
    void Difundir(std::vector<std::int32_t>& valores) override;
    bool Reunir(std::vector<std::uint64_t>& valores) override;

    // True once every rank has learnt that the run failed: each then ends on
    // its own. Before that, a rank that cannot go on must stop them all.
    bool FalloAcordado() const { return falloAcordado_; }
    // Ends the MPI job: in order when every rank gets here, or by stopping
    // every rank with `estado` when this rank fails alone.
    void Terminar(int estado);

private:
    int rango_ = 0, tamano_ = 1;
    bool falloAcordado_ = false;
    bool terminado_ = false;
};

}  // namespace trvx
