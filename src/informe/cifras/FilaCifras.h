#pragma once
// Where an analysis's table hands the fields of one report row, or of its
// header, as it computes them: texts, whole numbers, and figures to be
// printed "%g" or "%.3f". The table knows no file and no format; a writer
// (the tsv table) prints each field as it comes, so that no row is held.
#include <cstdint>
#include <string_view>

namespace trvx {

class FilaCifras {
public:
    virtual void Texto(std::string_view t) = 0;
    virtual void Entero(std::int64_t v) = 0;
    virtual void RealG(double v) = 0;   // "%g", as the analyses' reports print it
    virtual void RealF3(double v) = 0;  // "%.3f"

protected:
    ~FilaCifras() = default;
};

}  // namespace trvx
