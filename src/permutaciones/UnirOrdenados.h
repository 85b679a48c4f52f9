#pragma once
// Two lists sorted by a key, as one: every element of both, ascending; an
// element whose key both hold is kept from the first.
#include <utility>
#include <vector>

namespace trvx {

template <class T, class Clave>
std::vector<T> UnirOrdenados(std::vector<T> a, std::vector<T> b, const Clave& clave) {
    std::vector<T> todos;
    todos.reserve(a.size() + b.size());
    std::size_t j = 0;
    for (T& x : a) {
        for (; j < b.size() && clave(b[j]) < clave(x); ++j) todos.push_back(std::move(b[j]));
        if (j < b.size() && clave(b[j]) == clave(x)) ++j;
        todos.push_back(std::move(x));
    }
    for (; j < b.size(); ++j) todos.push_back(std::move(b[j]));
    return todos;
}

}  // namespace trvx
