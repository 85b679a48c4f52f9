#pragma once
// What every fuzz target shares: a private temporary directory for the files
// a reader opens by name, the split of one input into several files, and the
// verdict on what a reader may do with any input (return, or throw one of the
// program's errors with a message; anything else ends the run as a finding).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "control/ErrorFatal.h"
#include "control/LineaOrdenes.h"

namespace trvx::fuzz {

// A finding: the reader broke what must hold. Ends the run so that libFuzzer
// keeps the input.
[[noreturn]] inline void Hallazgo(const std::string& que) {
    std::fprintf(stderr, "fuzz finding: %s\n", que.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Exigir(bool condicion, const std::string& que) {
    if (!condicion) Hallazgo(que);
}

// A directory of its own under TMPDIR (or /tmp), removed when the process
// ends normally; libFuzzer's own exits after a finding leave it for study.
class DirectorioPrivado {
public:
    DirectorioPrivado() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "trvx-fuzz-XXXXXX").string();
        if (::mkdtemp(plantilla.data()) == nullptr) Hallazgo("cannot create a temporary directory");
        ruta_ = plantilla;
    }
    ~DirectorioPrivado() {
        std::error_code e;
        std::filesystem::remove_all(ruta_, e);
    }
    DirectorioPrivado(const DirectorioPrivado&) = delete;
    DirectorioPrivado& operator=(const DirectorioPrivado&) = delete;

    const std::string& Ruta() const { return ruta_; }
    // `nombre` inside the directory.
    std::string Dentro(const std::string& nombre) const { return ruta_ + "/" + nombre; }
    // Empties the directory, so that no file of one input is seen by the next.
    void Vaciar() const {
        std::error_code e;
        for (const auto& entrada : std::filesystem::directory_iterator(ruta_, e))
            std::filesystem::remove_all(entrada.path(), e);
    }

private:
    std::string ruta_;
};

// The one directory of the process, created on first use.
inline const DirectorioPrivado& Directorio() {
    static const DirectorioPrivado d;
    return d;
}

// Readers print progress on standard output; the fuzzer's own report goes to
// standard error, so standard output is silenced once.
inline void SilenciarSalida() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) Hallazgo("cannot silence standard output");
}

inline void Escribir(const std::string& ruta, std::string_view bytes) {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) Hallazgo("cannot write " + ruta);
}

// Separator of the files packed into one input (a line of its own).
inline constexpr std::string_view kSeparador = "\n===\n";

// The input cut at its first n - 1 separators into n files; missing ones
// are empty.
inline std::vector<std::string_view> Partes(const std::uint8_t* datos, std::size_t tam, std::size_t n) {
    std::string_view resto(reinterpret_cast<const char*>(datos), tam);
    std::vector<std::string_view> partes;
    while (partes.size() + 1 < n) {
        const std::size_t p = resto.find(kSeparador);
        if (p == std::string_view::npos) break;
        partes.push_back(resto.substr(0, p));
        resto.remove_prefix(p + kSeparador.size());
    }
    partes.push_back(resto);
    partes.resize(n);
    return partes;
}

// Runs a reader on one input: a clean return or one of the program's errors
// with a message is what may happen; any other exception is a finding.
template <class Lectura>
void Leer(Lectura&& lectura) {
    try {
        lectura();
    } catch (const ErrorFatal& e) {
        Exigir(!std::string_view(e.detalle()).empty() || !e.mensaje().empty(), "ErrorFatal without a message");
    } catch (const ErrorUso& e) {
        Exigir(!std::string_view(e.what()).empty(), "ErrorUso without a message");
    } catch (const std::exception& e) {
        Hallazgo(std::string("exception other than the program's errors: ") + e.what());
    } catch (...) {
        Hallazgo("exception of an unknown type");
    }
}

}  // namespace trvx::fuzz
