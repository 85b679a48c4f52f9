#pragma once
// Reads a text file line by line, each line whole whatever its length.
// A line is returned without its "\n"; a last line without a line end keeps
// all of its characters; a read at the end of the file that yields nothing is
// no line. Carriage returns are left in place (callers decide what they mean).
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trvx {

class LectorLineas {
public:
    // Opens `ruta`; Abierto() tells whether that worked, Razon() why not.
    explicit LectorLineas(const std::string& ruta);
    bool Abierto() const { return f_ != nullptr; }
    const std::string& Razon() const { return razon_; }
    // Next line, valid until the next call; false at the end of the file.
    bool Siguiente(std::string_view& linea);

private:
    struct Cierre {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Cierre> f_;
    std::string razon_;
    std::vector<char> buf_;
    std::size_t ini_ = 0, fin_ = 0;
    bool eof_ = false;
    std::string linea_;
};

// Removes a trailing "\r" (line end written on other systems).
inline std::string_view SinRetorno(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return s;
}

}  // namespace trvx
