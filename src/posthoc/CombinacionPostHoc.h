#pragma once
// Entries of the post-hoc list: a combination of N variables (N = 1..5, the
// combination order plus one), each with one genotype group. A list line, a
// result line of the scan and a line of the same-direction output share one
// layout: X1 G1 X2 G2 ... XN GN, decimal integers separated by blanks.
#include <array>
#include <cstdint>
#include <vector>

namespace trvx {

struct ParPostHoc {
    std::int32_t lngVariable = 0;
    std::int32_t intGrupo = 0;  // 0 when the line does not give it
    bool operator==(const ParPostHoc&) const = default;
    auto operator<=>(const ParPostHoc&) const = default;
};

// One list entry: five pairs; only the first N are set, the rest stay 0.
struct CombinacionPostHoc {
    std::array<ParPostHoc, 5> pares{};
    bool operator==(const CombinacionPostHoc&) const = default;
    auto operator<=>(const CombinacionPostHoc&) const = default;
};

// The list as read: one element per entry line, in file order.
struct ListaPostHoc {
    std::vector<CombinacionPostHoc> pPH;
    std::int64_t lngNumVariablesPostHoc = 0;  // elements of pPH
};

// Variables per combination for a combination order: 1..5 for orders 0..4,
// 0 for any other order (such a run evaluates nothing).
inline int VariablesDeOrden(std::int32_t intOrdenCombinacion) {
    return intOrdenCombinacion >= 0 && intOrdenCombinacion <= 4 ? intOrdenCombinacion + 1 : 0;
}

}  // namespace trvx
