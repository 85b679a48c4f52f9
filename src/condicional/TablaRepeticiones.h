#pragma once
// pEvitarRepeticiones: the pairs a worker's conditional scan has already found
// associated, one record (first variable, its group, second variable, its
// group) per pair, appended in the order found and never removed. The table
// grows as needed, whatever the number of records.
//
// Lookups answer exactly what a linear search of every record in use would
// answer; an index keyed by the whole record makes them constant time.
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace trvx {

struct RegistroRepeticion {
    std::int32_t variable1 = 0;
    std::int32_t grupo1 = 0;
    std::int32_t variable2 = 0;
    std::int32_t grupo2 = 0;
    bool operator==(const RegistroRepeticion&) const = default;
};

class TablaRepeticiones {
public:
    // `capacidad` is the room reserved up front (nine records per selected
    // variable); more records are accepted beyond it.
    explicit TablaRepeticiones(std::size_t capacidad = 0) { registros_.reserve(capacidad); }

    void Anadir(const RegistroRepeticion& r);
    bool Contiene(const RegistroRepeticion& r) const { return indice_.count(Clave(r)) != 0; }

    // lngElementosAnadidos: the number of records in use.
    std::int64_t lngElementosAnadidos() const { return static_cast<std::int64_t>(registros_.size()); }
    const std::vector<RegistroRepeticion>& Registros() const { return registros_; }

private:
    // The whole record as a key: both variable numbers in one word, both
    // groups in the other.
    struct ClaveRegistro {
        std::uint64_t variables;
        std::uint64_t grupos;
        bool operator==(const ClaveRegistro&) const = default;
    };
    struct HashClave {
        std::size_t operator()(const ClaveRegistro& c) const {
            std::uint64_t h = c.variables * 0x9E3779B97F4A7C15ULL ^ (c.grupos + 0x632BE59BD9B4E019ULL);
            h ^= h >> 29;
            return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ULL);
        }
    };
    static ClaveRegistro Clave(const RegistroRepeticion& r) {
        return {(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.variable1)) << 32) |
                    static_cast<std::uint32_t>(r.variable2),
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.grupo1)) << 32) |
                    static_cast<std::uint32_t>(r.grupo2)};
    }

    std::vector<RegistroRepeticion> registros_;
    std::unordered_set<ClaveRegistro, HashClave> indice_;
};

}  // namespace trvx
