#pragma once
// Where this process stands among the processes that share one run: a part of
// a job array, an MPI rank, or the whole run alone. The drivers learn from it
// which workers are theirs and whether every part succeeded; nothing else of
// the transport reaches them.
#include <cstdint>
#include <string>
#include <vector>

namespace trvx {

class Coordinacion {
public:
    virtual ~Coordinacion() = default;
    virtual std::int32_t Parte() const = 0;      // 1..NumPartes()
    virtual std::int32_t NumPartes() const = 0;
    // The principal part prints the run's messages and writes the run-wide
    // files (ResCondicional.txt, the post-hoc report).
    bool EsPrincipal() const { return Parte() == 1; }
    // "part 2 of 5", "rank 3 of 4": how messages name part `parte`
    // (1..NumPartes()), and this process.
    virtual std::string NombreDe(std::int32_t parte) const = 0;
    std::string Nombre() const { return NombreDe(Parte()); }

    // Every part calls this once per fan-out, with its own outcome and its own
    // failure lines. Returns true when every part succeeded; `fallos` then
    // holds, on the principal, the failure lines of every part, each prefixed
    // with the part's name.
    virtual bool TodosBien(bool ok, std::string& fallos) = 0;
    // True when the principal computes run-wide values once and sends them
    // (Difundir); false when every part computes them itself.
    virtual bool Difunde() const = 0;
    // Every part calls this; afterwards `valores` holds the principal's
    // values everywhere.
    virtual void Difundir(std::vector<std::int32_t>& valores) = 0;
    // Every part calls this with a vector of the same length holding its own
    // values and 0 elsewhere. Returns true when the principal now holds every
    // part's values (the bitwise OR of the vectors); false when the parts run
    // apart and each keeps its own.
    virtual bool Reunir(std::vector<std::uint64_t>& valores) = 0;
};

// A part that runs on its own (`trvx`, or `trvx --part K/N`): nothing to
// exchange, its outcome is its own.
class CoordinacionLocal final : public Coordinacion {
public:
    CoordinacionLocal(std::int32_t parte = 1, std::int32_t numPartes = 1) : parte_(parte), numPartes_(numPartes) {}
    std::int32_t Parte() const override { return parte_; }
    std::int32_t NumPartes() const override { return numPartes_; }
    std::string NombreDe(std::int32_t parte) const override {
        return "part " + std::to_string(parte) + " of " + std::to_string(numPartes_);
    }
    bool TodosBien(bool ok, std::string&) override { return ok; }
    bool Difunde() const override { return false; }
    void Difundir(std::vector<std::int32_t>&) override {}
    bool Reunir(std::vector<std::uint64_t>&) override { return numPartes_ == 1; }

private:
    std::int32_t parte_, numPartes_;
};

}  // namespace trvx
