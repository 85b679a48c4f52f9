#pragma once
// Reading back what `trvx report` writes, and what the analyses wrote that
// its figures must equal: report.tsv as rows of named fields, PosHoc.txt and
// the intermediate records as maps from what they describe to their texts,
// and the picture checked with a real XML parser and a real SVG renderer.
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace informe_apoyo {

namespace ap = trvx::apoyo;

inline std::vector<std::string> Partir(const std::string& s, char sep) {
    std::vector<std::string> r;
    std::string campo;
    std::istringstream in(s);
    while (std::getline(in, campo, sep)) r.push_back(campo);
    if (!s.empty() && s.back() == sep) r.push_back("");
    return r;
}

inline std::vector<std::string> Palabras(const std::string& s) {
    std::vector<std::string> r;
    std::istringstream in(s);
    for (std::string w; in >> w;) r.push_back(w);
    return r;
}

inline std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> r;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
}

struct Informe {
    std::vector<std::string> comentarios;  // the "# " lines, without "# "
    std::vector<std::string> columnas;
    std::vector<std::map<std::string, std::string>> filas;
};

inline Informe LeerInforme(const std::string& ruta) {
    Informe inf;
    for (const std::string& l : Lineas(ap::LeerFichero(ruta))) {
        if (l.rfind("# ", 0) == 0) {
            inf.comentarios.push_back(l.substr(2));
        } else if (inf.columnas.empty()) {
            inf.columnas = Partir(l, '\t');
        } else {
            const auto campos = Partir(l, '\t');
            std::map<std::string, std::string> fila;
            for (std::size_t i = 0; i < campos.size() && i < inf.columnas.size(); ++i)
                fila[inf.columnas[i]] = campos[i];
            fila["#campos"] = std::to_string(campos.size());
            inf.filas.push_back(fila);
        }
    }
    return inf;
}

// PosHoc.txt rows of the normal run: "X1 G1 ... XK GK s" -> {OR, Z, Z2}.
inline std::map<std::string, std::vector<std::string>> LeerPosHoc(const std::string& ruta, int K) {
    std::map<std::string, std::vector<std::string>> r;
    const auto lineas = Lineas(ap::LeerFichero(ruta));
    for (std::size_t i = 2; i < lineas.size(); ++i) {
        auto w = Palabras(lineas[i]);
        const std::size_t tag = 2 * K + 1 + K;                           // pairs, flag, variables in parentheses
        if (w.size() < tag + 4 || w[tag].rfind("(G", 0) != 0) continue;  // filter rows are "(FR G.."
        std::string clave;
        for (int j = 0; j < 2 * K; ++j) clave += w[j] + " ";
        clave += w[tag].substr(2, w[tag].size() - 3);
        r[clave] = {w[tag + 1], w[tag + 2], w[tag + 3]};
    }
    return r;
}

// Intermediate records of the combination scan: "X1 G1 ... XK GK s" ->
// {A, NulF, C, NulC}, from every worker file.
inline std::map<std::string, std::vector<std::string>> LeerIntermedios(const std::string& salida, int K,
                                                                       int trabajadores) {
    std::map<std::string, std::vector<std::string>> r;
    for (int w = 1; w <= trabajadores; ++w) {
        const std::string ruta = salida + "/ResultadosIntermedios/ResIntermedios_" + std::to_string(w) + ".txt";
        if (!ap::Existe(ruta)) continue;
        for (const std::string& l : Lineas(ap::LeerFichero(ruta))) {
            const auto p = Palabras(l);
            if (p.size() != static_cast<std::size_t>(2 + 2 * K + 7) || p[1].rfind("(G", 0) != 0) continue;
            std::string clave;
            for (int j = 0; j < 2 * K; ++j) {
                std::string t = p[2 + j];
                if (j == 0) t = t.substr(1);
                if (j == 2 * K - 1) t.pop_back();
                clave += t + " ";
            }
            clave += p[1].substr(2, p[1].size() - 3);
            r[clave] = {p[2 + 2 * K], p[3 + 2 * K], p[4 + 2 * K], p[5 + 2 * K]};
        }
    }
    return r;
}

// The lines of every worker's file `subruta<w>.txt`, worker 1 first.
inline std::vector<std::string> LineasTrabajadores(const std::string& salida, const std::string& subruta,
                                                   int trabajadores) {
    std::vector<std::string> r;
    for (int w = 1; w <= trabajadores; ++w) {
        const std::string ruta = salida + "/" + subruta + std::to_string(w) + ".txt";
        if (!ap::Existe(ruta)) continue;
        for (const std::string& l : Lineas(ap::LeerFichero(ruta)))
            if (!l.empty()) r.push_back(l);
    }
    return r;
}

inline int Sistema(const std::string& orden) {
    const int r = std::system((orden + " >/dev/null 2>&1").c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : 128;
}

struct Imagen {
    std::uint32_t ancho = 0, alto = 0;
    std::size_t colores = 0;  // distinct colours
    double tinta = 0;         // share of pixels that are not white
};

// Decodes a PNG file with libpng into RGB and measures it.
inline Imagen MedirPNG(const std::string& ruta) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    Imagen r;
    if (!png_image_begin_read_from_file(&img, ruta.c_str())) return r;
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return r;
    r.ancho = img.width;
    r.alto = img.height;
    std::set<std::uint32_t> colores;
    std::size_t tinta = 0;
    for (std::size_t i = 0; i + 2 < px.size(); i += 3) {
        const std::uint32_t c = (std::uint32_t{px[i]} << 16) | (std::uint32_t{px[i + 1]} << 8) | px[i + 2];
        colores.insert(c);
        if (c != 0xFFFFFFu) ++tinta;
    }
    r.colores = colores.size();
    r.tinta = static_cast<double>(tinta) / (static_cast<double>(px.size()) / 3);
    return r;
}

}  // namespace informe_apoyo
