#pragma once
// Reads a text file line by line, each line whole whatever its length.
// A line is returned without its "\n"; a last line without a line end keeps
// all of its characters; a read at the end of the file that yields nothing is
// no line. Carriage returns are left in place (callers decide what they mean).
//
// A directory is never opened as a file: it is reported as "is a directory".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trvx {

struct OpcionesLectura {
    // Accept only a regular file, checked before opening (a pipe or a device
    // is "not a regular file"; opening a pipe would wait for a writer).
    bool soloRegular = false;
    // Characters kept of each line; the rest of a longer line is read and
    // dropped, so memory stays bounded whatever the file holds.
    std::size_t maxRetenido = SIZE_MAX;
    // Longest line accepted: a longer one throws ErrorFatal naming the file
    // and the line as soon as its length passes this, so that neither a file
    // without line ends nor a device that never ends holds the reader, and
    // nothing is cut without saying so.
    std::size_t maxLinea = SIZE_MAX;
};

// Longest line of a text table that holds what genotype data carry (ids,
// alleles): tables with longer lines are refused, so that a file without
// line ends cannot fill the memory.
inline constexpr std::size_t kMaxLineaTabla = std::size_t{16} << 20;
// Longest line of a list of numbers (result lines, post-hoc lists, the
// conditional analysis' selection): far more than any such line holds.
inline constexpr std::size_t kMaxLineaLista = std::size_t{1} << 16;

// A regular file only, of lines of at most `maxLinea` characters: how the
// text inputs are read, so that neither a named pipe nor a device nor a
// file without line ends holds the reader or fills the memory.
OpcionesLectura LecturaAcotada(std::size_t maxLinea);

class LectorLineas {
public:
    // Opens `ruta`; Abierto() tells whether that worked, Razon() why not.
    explicit LectorLineas(const std::string& ruta, OpcionesLectura opciones = {});
    bool Abierto() const { return f_ != nullptr; }
    const std::string& Razon() const { return razon_; }
    // Next line, valid until the next call; false at the end of the file.
    // A read error is no end of file: it throws ErrorFatal naming the file.
    bool Siguiente(std::string_view& linea);
    // Lines returned so far: the number of the last one.
    std::int64_t Linea() const { return numLinea_; }

private:
    [[noreturn]] void RechazarLarga() const;

    struct Cierre {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Cierre> f_;
    std::string ruta_;
    std::string razon_;
    std::size_t maxRetenido_;
    std::size_t maxLinea_;
    std::int64_t numLinea_ = 0;
    std::vector<char> buf_;
    std::size_t ini_ = 0, fin_ = 0;
    bool eof_ = false;
    std::string linea_;
};

// Why `ruta` cannot be read (the system's reason, "is a directory", "is not
// a regular file"); empty when it can. Opens the file and closes it again.
std::string RazonNoLegible(const std::string& ruta, OpcionesLectura opciones = {});

// A line of an input as quoted in a message: its start when it is long.
std::string CitaLinea(std::string_view linea);

// Removes a trailing "\r" (line end written on other systems).
inline std::string_view SinRetorno(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return s;
}

}  // namespace trvx
