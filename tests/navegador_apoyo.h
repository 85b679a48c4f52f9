#pragma once
// A real browser for the tests: headless Chromium driven through
// ChromeDriver's WebDriver interface (JSON over HTTP on the loopback). The
// tests open a page, click on it as a reader would, read the rendered
// document back and take screenshots; nothing here changes the page.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Apoyo.h"

namespace navegador_apoyo {

// The program `nombre` from the environment variable `variable` when it is
// set, else the first one on PATH; nullopt when there is none.
std::optional<std::string> BuscarPrograma(const std::string& nombre, const char* variable);

// Why no browser can be started here ("" when one can): the programs the
// tests need, chromium (TRVX_CHROMIUM) and chromedriver (TRVX_CHROMEDRIVER).
std::string FaltaNavegador();

class Navegador {
public:
    // Starts chromedriver on a free port and a headless Chromium session
    // with a fresh profile, its window `ancho` x `alto` pixels; throws
    // std::runtime_error when either fails.
    explicit Navegador(int ancho = 1200, int alto = 900);
    ~Navegador();
    Navegador(const Navegador&) = delete;
    Navegador& operator=(const Navegador&) = delete;

    void Abrir(const std::string& url);
    // Runs `guion` (a function body that returns a string) in the page and
    // returns that string.
    std::string Evaluar(const std::string& guion);
    // Clicks the element that `xpath` finds, through the browser's own input.
    void Pulsar(const std::string& xpath);
    // The visible part of the page as PNG bytes.
    std::string Captura();

private:
    std::string Pedir(const std::string& metodo, const std::string& ruta, const std::string& cuerpo);
    std::string Sesion() const { return "/session/" + sesion_; }

    trvx::apoyo::DirectorioTemporal perfil_;
    int puerto_ = 0;
    pid_t driver_ = -1;
    std::string sesion_;
};

// The columns of report.html's rows' table once it is scrolled into view,
// head by head: "name in" when the head and every cell under it end within
// what is seen of the table (a screen `ancho` pixels across, less the
// scroll bars), else "name out at X of Y".
std::vector<std::string> ColumnasAlAlcance(Navegador& n, int ancho);

}  // namespace navegador_apoyo
