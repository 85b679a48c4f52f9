/*
 * Writes comment lines and rows straight to the output. Each field method calls Separar first, and
 * FinFila must close a row, or the next one would begin with a tab.
 */
#include "informe/escritura/EscritorTSV.h"

namespace trvx {

void EscritorTSV::Comentario(std::string_view texto) {
    f_.Texto("# ");
    for (char c : texto) f_.Caracter(c == '\n' || c == '\r' ? ' ' : c);
    f_.Caracter('\n');
}

// An empty text still counts as a field, so later columns keep their place.
void EscritorTSV::Separar() {
    if (!primero_) f_.Caracter('\t');
    primero_ = false;
}

void EscritorTSV::Texto(std::string_view texto) {
    Separar();
    for (char c : texto) f_.Caracter(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
}

void EscritorTSV::Entero(std::int64_t v) {
    Separar();
    f_.Entero(v);
}

void EscritorTSV::RealG(double v) {
    Separar();
    f_.RealG(v);
}

void EscritorTSV::RealF3(double v) {
    Separar();
    f_.RealF3(v);
}

void EscritorTSV::FinFila() {
    f_.Caracter('\n');
    primero_ = true;
}

}  // namespace trvx
