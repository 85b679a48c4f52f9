/*
 * Drives a headless Chromium for the tests by speaking WebDriver, JSON over plain HTTP on the
 * loopback, to a chromedriver child process. Navegador's constructor picks a port, forks the
 * driver, polls it until it answers and opens a session; the session id then heads the path of
 * each later request. Public methods build a JSON body and go through Pedir, which turns a status
 * other than 200 into an exception, and Http, which opens a new socket per exchange. Campo then
 * picks one string out of the answer by text search, with no full JSON parser behind it. The
 * destructor ends the session before it stops the driver.
 */
#include "navegador_apoyo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace navegador_apoyo {

namespace {

constexpr int kSegundosRespuesta = 60;  // longest wait for one answer of the driver
constexpr int kSegundosArranque = 30;   // longest wait for the driver to listen

std::string Json(const std::string& s) {
    std::string r = "\"";
    // Read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be negative and be
    // taken for control characters.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c < 0x20) {
            // Backslash, u, four hex digits and the terminating null take 7 bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            r += buf;
        } else {
            r += static_cast<char>(c);
        }
    }
    return r + "\"";
}

// The JSON string that starts at `texto[i]` (its opening quote), decoded.
std::string LeerCadenaJson(const std::string& texto, std::size_t i) {
    std::string r;
    // Steps over the opening quote first, then stops at the first quote that no backslash precedes
    // as an escape.
    for (++i; i < texto.size() && texto[i] != '"'; ++i) {
        if (texto[i] != '\\') {
            r += texto[i];
            continue;
        }
        // at() throws std::out_of_range when the text ends right after a backslash.
        const char e = texto.at(++i);
        switch (e) {
            case 'n': r += '\n'; break;
            case 't': r += '\t'; break;
            case 'r': r += '\r'; break;
            case 'b': r += '\b'; break;
            case 'f': r += '\f'; break;
            case 'u': {
                unsigned cp = static_cast<unsigned>(std::stoul(texto.substr(i + 1, 4), nullptr, 16));
                // Leaves `i` on the last hex digit; the loop's own ++i moves past it.
                i += 4;
                if (cp >= 0xD800 && cp < 0xDC00 && texto.compare(i + 1, 2, "\\u") == 0) {
                    const unsigned bajo = static_cast<unsigned>(std::stoul(texto.substr(i + 3, 4), nullptr, 16));
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (bajo - 0xDC00);
                    i += 6;
                }
                // Written out as UTF-8, in one to four bytes by size. U+00E9 takes two: 0xC0 | 3 =
                // 0xC3, then 0x80 | 0x29 = 0xA9.
                if (cp < 0x80) {
                    r += static_cast<char>(cp);
                } else if (cp < 0x800) {
                    r += static_cast<char>(0xC0 | (cp >> 6));
                    r += static_cast<char>(0x80 | (cp & 0x3F));
                } else if (cp < 0x10000) {
                    r += static_cast<char>(0xE0 | (cp >> 12));
                    r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    r += static_cast<char>(0x80 | (cp & 0x3F));
                } else {
                    r += static_cast<char>(0xF0 | (cp >> 18));
                    r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                    r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    r += static_cast<char>(0x80 | (cp & 0x3F));
                }
                break;
            }
            // The quote, the backslash and the slash stand for themselves after a backslash.
            default: r += e;
        }
    }
    return r;
}

// The string value of `clave` in a JSON answer.
std::string Campo(const std::string& respuesta, const std::string& clave) {
    // Takes the first place where the quoted key appears, at whatever depth. The value must be a
    // string, since the next quote after the colon is read as its opening one.
    const std::size_t k = respuesta.find("\"" + clave + "\"");
    if (k == std::string::npos) throw std::runtime_error("no \"" + clave + "\" in the answer: " + respuesta);
    const std::size_t comillas = respuesta.find('"', respuesta.find(':', k) + 1);
    return LeerCadenaJson(respuesta, comillas);
}

// The port in `dir` stays 0, which makes the kernel choose a free one at bind; getsockname reads
// the choice back. The socket is closed before returning so that the driver can bind the port
// itself.
int PuertoLibre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo) != 0) {
        if (s >= 0) ::close(s);
        throw std::runtime_error("no free port on the loopback");
    }
    ::close(s);
    return ntohs(dir.sin_port);
}

// The answer on socket `s`: its status and body. The driver may keep the
// connection open, so the answer ends where its Content-Length says, or
// where its last chunk does.
std::pair<int, std::string> LeerRespuesta(int s, const std::string& peticion) {
    std::string respuesta;
    char buf[65536];
    // False when the peer has closed, on an error, or when the socket's receive timeout runs out;
    // the callers decide whether that is the end of the body or a failure.
    const auto Recibir = [&] {
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n > 0) respuesta.append(buf, static_cast<std::size_t>(n));
        return n > 0;
    };
    std::size_t fin;
    while ((fin = respuesta.find("\r\n\r\n")) == std::string::npos)
        if (!Recibir()) break;
    if (respuesta.rfind("HTTP/1.", 0) != 0 || fin == std::string::npos)
        throw std::runtime_error("no answer from the driver to " + peticion);
    // The number after the first space: "HTTP/1.1 200 OK" gives 200.
    const int estado = std::atoi(respuesta.c_str() + respuesta.find(' ') + 1);
    // Keeps the line break of the last header, and is lowered because header names may come in any
    // case. Only this copy is lowered; the body is cut from `respuesta`.
    std::string cabeza = respuesta.substr(0, fin + 2);
    for (char& c : cabeza) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t inicio = fin + 4;
    if (const std::size_t cl = cabeza.find("\r\ncontent-length:"); cl != std::string::npos) {
        // 17 is the length of the text searched for, its leading line break included; stoul skips
        // the blank before the digits.
        const std::size_t largo = std::stoul(cabeza.substr(cl + 17));
        while (respuesta.size() < inicio + largo)
            if (!Recibir()) throw std::runtime_error("an answer of the driver cut short: " + peticion);
        return {estado, respuesta.substr(inicio, largo)};
    }
    if (cabeza.find("transfer-encoding: chunked") == std::string::npos) {
        // With neither a length nor chunks, the body runs until the connection closes.
        while (Recibir()) {
        }
        return {estado, respuesta.substr(inicio)};
    }
    std::string cuerpo;
    // Each chunk is its size in hex, a line break, the data and another line break; size 0 ends
    // the body. With "5\r\nhello\r\n" at i = 0, eol is 1, the data starts at 3 and the next chunk
    // at 1 + 2 + 5 + 2 = 10.
    for (std::size_t i = inicio;;) {
        std::size_t eol;
        while ((eol = respuesta.find("\r\n", i)) == std::string::npos)
            if (!Recibir()) throw std::runtime_error("an answer of the driver cut short: " + peticion);
        const std::size_t largo = std::stoul(respuesta.substr(i, eol - i), nullptr, 16);
        if (largo == 0) return {estado, cuerpo};
        while (respuesta.size() < eol + 2 + largo + 2)
            if (!Recibir()) throw std::runtime_error("an answer of the driver cut short: " + peticion);
        cuerpo += respuesta.substr(eol + 2, largo);
        i = eol + 2 + largo + 2;
    }
}

// A socket, closed when it goes away.
struct Enchufe {
    int fd;
    ~Enchufe() {
        if (fd >= 0) ::close(fd);
    }
};

// One HTTP exchange with the loopback port; returns the status and the body
// (status 0: nothing listens there).
std::pair<int, std::string> Http(int puerto, const std::string& metodo, const std::string& ruta,
                                 const std::string& cuerpo) {
    const Enchufe e{::socket(AF_INET, SOCK_STREAM, 0)};
    if (e.fd < 0) throw std::runtime_error("no socket");
    // These limits hold for each single recv or send call. One that runs out makes the call fail,
    // so a silent driver ends in an exception instead of a hung test.
    timeval espera{kSegundosRespuesta, 0};
    ::setsockopt(e.fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    ::setsockopt(e.fd, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(static_cast<std::uint16_t>(puerto));
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Status 0 is no HTTP status, so the constructor's polling can tell "not listening yet" from
    // an answer.
    if (::connect(e.fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0) return {0, ""};
    const std::string peticion = metodo + " " + ruta + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(puerto) +
                                 "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                                 std::to_string(cuerpo.size()) + "\r\nConnection: close\r\n\r\n" + cuerpo;
    // send may take only part of the request, so the loop goes on from what was sent. MSG_NOSIGNAL
    // makes a closed connection an error here rather than a SIGPIPE that would kill the test
    // program.
    for (std::size_t hecho = 0; hecho < peticion.size();) {
        const ssize_t n = ::send(e.fd, peticion.data() + hecho, peticion.size() - hecho, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("cannot send to the driver");
        hecho += static_cast<std::size_t>(n);
    }
    return LeerRespuesta(e.fd, metodo + " " + ruta);
}

}  // namespace

std::optional<std::string> BuscarPrograma(const std::string& nombre, const char* variable) {
    // An empty variable counts as unset. A set one is returned as it is, without looking whether
    // the program exists.
    if (const char* v = std::getenv(variable); v && *v) return std::string(v);
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');) {
        // An empty entry in PATH means the current directory.
        const std::string ruta = (d.empty() ? "." : d) + "/" + nombre;
        if (::access(ruta.c_str(), X_OK) == 0) return ruta;
    }
    return std::nullopt;
}

std::string FaltaNavegador() {
    if (!BuscarPrograma("chromium", "TRVX_CHROMIUM")) return "no chromium on PATH (nor TRVX_CHROMIUM)";
    if (!BuscarPrograma("chromedriver", "TRVX_CHROMEDRIVER"))
        return "no chromedriver on PATH (nor TRVX_CHROMEDRIVER)";
    return "";
}

Navegador::Navegador(int ancho, int alto) {
    // value() throws std::bad_optional_access when the program is not found, so FaltaNavegador is
    // to be asked first.
    const std::string chromium = BuscarPrograma("chromium", "TRVX_CHROMIUM").value();
    const std::string driver = BuscarPrograma("chromedriver", "TRVX_CHROMEDRIVER").value();
    puerto_ = PuertoLibre();
    const std::string registro = perfil_ / "chromedriver.log";
    driver_ = ::fork();
    if (driver_ < 0) throw std::runtime_error("cannot start chromedriver");
    // The child must never return into the test's code: it becomes the driver or, if execl fails,
    // leaves through _exit, which skips the exit handlers inherited from the parent.
    if (driver_ == 0) {
        const std::string puerto = "--port=" + std::to_string(puerto_);
        const std::string log = "--log-path=" + registro;
        // The driver's own messages go to its log, not into the test's output.
        const int nulo = ::open("/dev/null", O_WRONLY);
        if (nulo >= 0) {
            ::dup2(nulo, STDOUT_FILENO);
            ::dup2(nulo, STDERR_FILENO);
        }
        ::execl(driver.c_str(), driver.c_str(), puerto.c_str(), log.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(kSegundosArranque);
    for (;;) {
        if (Http(puerto_, "GET", "/status", "").first == 200) break;
        // waitpid with WNOHANG returns the pid once the child has ended, so a driver that could
        // not be executed is reported at once rather than after the whole limit.
        if (std::chrono::steady_clock::now() > limite || ::waitpid(driver_, nullptr, WNOHANG) == driver_)
            throw std::runtime_error("chromedriver did not start (" + registro + ")");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync",
                                     "--window-size=" + std::to_string(ancho) + "," + std::to_string(alto),
                                     "--user-data-dir=" + (perfil_ / "perfil")};
    // Chromium refuses to start as root with its sandbox on.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    std::string lista;
    for (const auto& a : args) lista += (lista.empty() ? "" : ",") + Json(a);
    const std::string respuesta =
        Pedir("POST", "/session",
              "{\"capabilities\":{\"alwaysMatch\":{\"goog:chromeOptions\":{\"binary\":" + Json(chromium) +
                  ",\"args\":[" + lista + "]}}}}");
    sesion_ = Campo(respuesta, "sessionId");
}

// The session is deleted first, while the driver still runs to close its browser; errors there are
// swallowed, as a destructor must not throw. waitpid then reaps the driver, and `perfil_`, a
// member, is destroyed only after this body.
Navegador::~Navegador() {
    try {
        if (!sesion_.empty()) Http(puerto_, "DELETE", Sesion(), "");
    } catch (...) {
    }
    if (driver_ > 0) {
        ::kill(driver_, SIGTERM);
        ::waitpid(driver_, nullptr, 0);
    }
}

// A refused connection arrives as status 0 and throws as well. The driver's answer goes into the
// message, so its own account of the error shows in the test.
std::string Navegador::Pedir(const std::string& metodo, const std::string& ruta, const std::string& cuerpo) {
    const auto [estado, respuesta] = Http(puerto_, metodo, ruta, cuerpo);
    if (estado != 200) throw std::runtime_error(metodo + " " + ruta + ": " + std::to_string(estado) + " " + respuesta);
    return respuesta;
}

void Navegador::Abrir(const std::string& url) { Pedir("POST", Sesion() + "/url", "{\"url\":" + Json(url) + "}"); }

std::string Navegador::Evaluar(const std::string& guion) {
    // The script's result must be a string, because Campo reads only strings.
    return Campo(Pedir("POST", Sesion() + "/execute/sync", "{\"script\":" + Json(guion) + ",\"args\":[]}"), "value");
}

void Navegador::Pulsar(const std::string& xpath) {
    // The driver answers with a reference to the element, held under a fixed key that the
    // WebDriver standard defines; that reference forms the path of the click.
    const std::string elemento =
        Campo(Pedir("POST", Sesion() + "/element", "{\"using\":\"xpath\",\"value\":" + Json(xpath) + "}"),
              "element-6066-11e4-a52e-4f735466cecf");
    Pedir("POST", Sesion() + "/element/" + elemento + "/click", "{}");
}

std::string Navegador::Captura() {
    const std::string b64 = Campo(Pedir("GET", Sesion() + "/screenshot", ""), "value");
    std::string png;
    unsigned acumulado = 0;
    int bits = 0;
    // Base64 decoding: each character adds 6 bits, and a byte is taken from the top once 8 are
    // waiting. "iVBO" has the values 34, 21, 1, 14 and gives 0x89 0x50 0x4E. The "=" padding is
    // skipped, and leftover bits below a full byte are dropped.
    for (char c : b64) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        // Old bits shift out at the top of the unsigned value without harm; only the lowest `bits`
        // ones are still to be used.
        acumulado = (acumulado << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            png += static_cast<char>((acumulado >> bits) & 0xFF);
        }
    }
    return png;
}

std::vector<std::string> ColumnasAlAlcance(Navegador& n, int ancho) {
    // The right limit is the smallest of `ancho`, the page's width without its scroll bar and the
    // inner right edge of the table's box. A column's right edge is the farthest among its head
    // and its cell in the first row of each tbody; its head must also not start left of the
    // window.
    const std::string texto = n.Evaluar(
        "document.getElementById('rows').scrollIntoView();"
        "var caja = document.querySelector('#results div.tabla'),"
        "    ancho = Math.min(" + std::to_string(ancho) + ", document.documentElement.clientWidth,"
        "                     caja.getBoundingClientRect().left + caja.clientLeft + caja.clientWidth),"
        "    t = document.getElementById('rows'), r = [];"
        "Array.prototype.forEach.call(t.tHead.rows[0].cells, function (h, c) {"
        "  var izquierda = h.getBoundingClientRect().left, derecha = h.getBoundingClientRect().right;"
        "  Array.prototype.forEach.call(t.tBodies, function (b) {"
        "    derecha = Math.max(derecha, b.rows[0].cells[c].getBoundingClientRect().right); });"
        "  r.push(h.textContent + (izquierda >= 0 && derecha <= ancho ? ' in' : ' out at ' + derecha + ' of ' + ancho));"
        "});"
        "return r.join('\\n');");
    // Evaluar hands back one string, so the script joins the columns with line feeds and they are
    // split again here.
    std::vector<std::string> r;
    std::istringstream lineas(texto);
    for (std::string l; std::getline(lineas, l);) r.push_back(l);
    return r;
}

}  // namespace navegador_apoyo
