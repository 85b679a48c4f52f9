// End-to-end runs of the post-hoc mode: "PosHoc.txt" and
// "VarResMismaDireccion.txt" compared byte for byte with what a plain
// per-individual count gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "escaneo/Registros.h"
#include "salida/FicheroSalida.h"

namespace ap = trvx::apoyo;

namespace {

// Runs the program in post-hoc mode on small study files and compares its two output files with
// text built here by direct counting. CorrerPostHoc writes the studies, the list and the
// parameters and starts the program, while Modelo computes the same tables from the same data in
// memory. The tests feed both with fixed or seeded random studies, then cover list formats, the
// direction file, its reuse as a list, and failures.
const std::string kCabecera =
    "Variable   Grupo    Estrato    A  NulF  C  NulC     OR       Z        Z2\n" + std::string(72, '_') + "\n";

struct Estudios {
    std::vector<ap::Matriz> F, C, CF;
};

// An entry has orden + 1 variables. k is kept as text so that the parameters file and the model
// start from the same characters.
struct Caso {
    int V = 8, orden = 1, S = 2, nF = 13, nC = 17, nCF = 11;
    std::string k = "0.5";
    int filtro = 0;
};

// One entry: the variables and groups of its first N pairs.
struct Entrada {
    // X and G run in parallel: G[i] is the group wanted for variable X[i]. Variables count from 1
    // and groups run from 1 to 3.
    std::vector<int> X, G;
};

// With a null lista no list file is written: the caller has either put lista.txt there already or
// wants it missing. crearSalida = false leaves out the output directory, for the test of that
// failure.
ap::Ejecucion CorrerPostHoc(const ap::DirectorioTemporal& dir, const Caso& c, const Estudios& e,
                            const std::string* lista, bool crearSalida = true) {
    ap::EscribirEstudios(dir / "entrada", e.F, e.C, e.CF);
    if (crearSalida) ap::CrearDirectorio(dir / "salida");
    if (lista) ap::EscribirFichero(dir / "lista.txt", *lista);
    ap::Parametros p;
    p.numVariables = c.V;
    p.orden = c.orden;
    p.numEstudios = c.S;
    p.nF = c.nF;
    p.nC = c.nC;
    p.nCF = c.nCF;
    p.correccion = c.k;
    p.filtro = c.filtro;
    p.origen = 2;
    p.rutaEntrada = dir / "entrada";
    p.rutaSalida = dir / "salida";
    p.rutaPostHoc = dir / "lista.txt";
    ap::EscribirFichero(dir / "DatosEntrada.txt", ap::TextoDatosEntrada(p));
    return ap::EjecutarTrvx(dir.Ruta());
}

// ---- the plain model -------------------------------------------------------

int CodigoDe(const ap::Matriz& m, int v, int j) {
    const char ch = m[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(j)];
    return std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : 0;
}

// Carriers and missing non-carriers among individuals 1..n.
std::pair<double, double> Contar(const ap::Matriz& m, int n, const Entrada& e) {
    double A = 0, Nul = 0;
    for (int j = 0; j < n; ++j) {
        bool todos = true, falta = false;
        for (std::size_t i = 0; i < e.X.size(); ++i) {
            const int c = CodigoDe(m, e.X[i], j);
            todos = todos && c == e.G[i];
            falta = falta || c == 0;
        }
        if (todos)
            ++A;
        else if (falta)
            ++Nul;
    }
    return {A, Nul};
}

// Builds one row of PosHoc.txt to the exact blank, because the files are compared byte for byte.
// Variables and groups come first, then the flag, the variables again in brackets, the study and
// three figures in %g.
std::string Fila(const Entrada& e, int flag, int estudio, bool fr, double OR, double Z, double Z2) {
    char b[256];
    std::string s;
    for (std::size_t i = 0; i < e.X.size(); ++i) {
        std::snprintf(b, sizeof b, "%d %d ", e.X[i], e.G[i]);
        s += b;
    }
    std::snprintf(b, sizeof b, "%d (", flag);
    s += b;
    for (std::size_t i = 0; i < e.X.size(); ++i) {
        std::snprintf(b, sizeof b, i + 1 < e.X.size() ? "%d " : "%d) ", e.X[i]);
        s += b;
    }
    std::snprintf(b, sizeof b, fr ? "(FR G%d)      " : "(G%d)      ", estudio);
    s += b;
    // Two variables are a special case with tabs between the figures; other sizes have three
    // blanks.
    const char* sep = e.X.size() == 2 ? "\t" : "   ";
    std::snprintf(b, sizeof b, "%g%s%g%s%g\n", OR, sep, Z, sep, Z2);
    return s + b;
}

struct Esperado {
    std::string posHoc, direccion;
};

// Evaluates `lista` (entries already read) the plain way.
Esperado Modelo(const Caso& c, const Estudios& est, const std::vector<Entrada>& lista) {
    const double k = std::stod(c.k);
    const std::size_t N = static_cast<std::size_t>(c.orden + 1);
    Esperado r{kCabecera, ""};
    auto bloque = [&](const Entrada& e, const std::vector<ap::Matriz>& casos, int T1, bool fr) {
        std::vector<int> flags;
        for (int s = 1; s <= c.S; ++s) {
            auto [A, NulF] = Contar(casos[static_cast<std::size_t>(s - 1)], T1, e);
            auto [C, NulC] = Contar(est.C[static_cast<std::size_t>(s - 1)], c.nC, e);
            // Missing non-carriers leave the table altogether, so they are taken off the group
            // size and do not end up in B or D.
            const double B = T1 - A - NulF, D = c.nC - C - NulC;
            const double OR = ((A + k) * (D + k)) / ((C + k) * (B + k));
            const double Z = std::log(OR) / std::sqrt(1 / (A + k) + 1 / (B + k) + 1 / (C + k) + 1 / (D + k));
            // A ratio of exactly 1 counts as flag 1. So does a ratio that is not a number,
            // possible when k is 0, because the comparison is then false.
            const int flag = OR < 1 ? 0 : 1;
            flags.push_back(flag);
            r.posHoc += Fila(e, flag, s, fr, OR, Z, Z * Z);
        }
        // A group goes to the direction file when the flags of all studies agree and the list
        // names it with the same variables in the same order. The whole list is searched, so a
        // line further down counts as well.
        bool comun = true;
        for (int f : flags) comun = comun && f == flags[0];
        bool listado = false;
        for (const Entrada& l : lista) listado = listado || (l.X == e.X && l.G == e.G);
        if (comun && listado)
            for (std::size_t i = 0; i < N; ++i)
                r.direccion += std::to_string(e.X[i]) + " " + std::to_string(e.G[i]) + (i + 1 < N ? " " : "\n");
    };
    for (std::size_t q = 0; q < lista.size(); ++q) {
        // Just the previous entry is compared: a list with variables 1 2, 1 2, 3 4, 1 2 gives
        // three evaluations.
        if (q > 0 && lista[q].X == lista[q - 1].X) continue;
        Entrada e{lista[q].X, std::vector<int>(N, 1)};
        // Counts through the 3^N groups with the last variable moving fastest: for N = 2, 1 1, 1
        // 2, 1 3, 2 1 and so on to 3 3. Trailing 3s go back to 1, and when none is left to raise
        // (i == 0) the loop ends.
        for (;;) {
            bloque(e, est.F, c.nF, false);
            // The CF block follows the F block of the same group and uses the same controls C, so
            // the rows of the two alternate group by group.
            if (c.filtro == 1) bloque(e, est.CF, c.nCF, true);
            std::size_t i = N;
            while (i > 0 && e.G[i - 1] == 3) e.G[--i] = 1;
            if (i == 0) break;
            ++e.G[i - 1];
        }
    }
    return r;
}

// The draws come in a fixed order from one generator, and CF is drawn just when the filter needs
// it; a change here alters the data of the cases that follow.
Estudios EstudiosAleatorios(std::mt19937_64& azar, const Caso& c) {
    Estudios e;
    for (int s = 0; s < c.S; ++s) {
        e.F.push_back(ap::MatrizAleatoria(azar, c.V, c.nF, 0.1, 0.05));
        e.C.push_back(ap::MatrizAleatoria(azar, c.V, c.nC, 0.1, 0.05));
        if (c.filtro == 1) e.CF.push_back(ap::MatrizAleatoria(azar, c.V, c.nCF, 0.1, 0.05));
    }
    return e;
}

// A random list: mostly new combinations, some consecutive repeats of the
// variables with other groups, some recurrences of an earlier combination.
std::vector<Entrada> ListaAleatoria(std::mt19937_64& azar, const Caso& c, int entradas) {
    const int N = c.orden + 1;
    std::uniform_int_distribution<int> var(1, c.V), grupo(1, 3), dado(0, 9);
    std::vector<Entrada> lista;
    for (int q = 0; q < entradas; ++q) {
        Entrada e;
        // Of ten outcomes, 0 to 2 repeat the variables of the previous entry and 3 takes those of
        // entry q / 2, which exists because q / 2 is less than q. Groups are drawn afresh in all
        // cases.
        const int d = dado(azar);
        if (q > 0 && d < 3)
            e.X = lista.back().X;
        else if (q > 2 && d == 3)
            e.X = lista[static_cast<std::size_t>(q / 2)].X;
        else
            for (int i = 0; i < N; ++i) e.X.push_back(var(azar));
        for (int i = 0; i < N; ++i) e.G.push_back(grupo(azar));
        lista.push_back(e);
    }
    return lista;
}

// The list as text, with blank lines, runs of blanks, extra pairs (a line
// written for a higher order) and the chosen line end.
std::string TextoLista(std::mt19937_64& azar, const std::vector<Entrada>& lista, const std::string& fin) {
    std::uniform_int_distribution<int> dado(0, 9);
    std::string t;
    for (const Entrada& e : lista) {
        if (dado(azar) == 0) t += dado(azar) < 5 ? fin : "   " + fin;
        const std::string sep = dado(azar) == 0 ? "  " : " ";
        for (std::size_t i = 0; i < e.X.size(); ++i)
            t += (i ? sep : "") + std::to_string(e.X[i]) + sep + std::to_string(e.G[i]);
        // The extra pair must be ignored by the reader; the model works from lista, which does not
        // have it.
        if (dado(azar) == 0) t += " 7 2";
        t += fin;
    }
    return t;
}

}  // namespace

TEST(PostHocExtremoAExtremo, EjemploDeFila) {
    // Study 2, variables 12 and 40 in groups 3 and 1: A = 9, NulF = 2,
    // C = 4, NulC = 1 among 60 cases and 60 controls, k = 0.5.
    Caso c;
    c.V = 40;
    c.nF = c.nC = 60;
    auto matriz = [](int portadores, int faltantes) {
        // Rows 11 and 39 are variables 12 and 40. Code 2 elsewhere makes the others plain
        // non-carriers, and the missing ones lack variable 12 alone, which is enough to count as
        // missing.
        ap::Matriz m(40, std::string(60, '2'));
        for (int j = 0; j < portadores; ++j) m[11][j] = '3', m[39][j] = '1';
        for (int j = portadores; j < portadores + faltantes; ++j) m[11][j] = '0';
        return m;
    };
    Estudios e{{matriz(1, 0), matriz(9, 2)}, {matriz(1, 0), matriz(4, 1)}, {}};
    ap::DirectorioTemporal dir;
    const std::string lista = "12 3 40 1\n";
    const ap::Ejecucion r = CorrerPostHoc(dir, c, e, &lista);
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    const std::string posHoc = ap::LeerFichero(dir / "salida/PosHoc.txt");
    // B = 60 - 9 - 2 = 49 and D = 60 - 4 - 1 = 55, so the ratio is 9.5 * 55.5 / (4.5 * 49.5) =
    // 2.367, which is not below 1 and gives flag 1.
    EXPECT_NE(posHoc.find("\n12 3 40 1 1 (12 40) (G2)      2.367\t1.4248\t2.03004\n"), std::string::npos) << posHoc;
    EXPECT_EQ(posHoc, Modelo(c, e, {{{12, 40}, {3, 1}}}).posHoc);
}

TEST(PostHocExtremoAExtremo, CoincideConElConteoPorIndividuo) {
    struct Fila {
        int orden, S, filtro, nF, nC, nCF;
        const char* k;
        const char* fin;
    };
    const Fila casos[] = {
        {0, 2, 0, 13, 17, 11, "0.5", "\n"},  {0, 3, 1, 13, 17, 11, "0.5", "\n"},
        {1, 2, 0, 70, 65, 66, "0.5", "\n"},  {1, 2, 1, 9, 8, 7, "0", "\n"},
        {1, 1, 1, 20, 20, 20, "0.5", "\r\n"}, {2, 2, 1, 30, 25, 20, "0.5", "\n"},
        {3, 1, 0, 12, 12, 12, "1", "\r\n"},  {4, 2, 1, 40, 40, 40, "0.5", "\n"},
    };
    std::mt19937_64 azar(20240611);
    for (const Fila& f : casos) {
        SCOPED_TRACE("order " + std::to_string(f.orden) + " filter " + std::to_string(f.filtro) + " k " + f.k);
        Caso c;
        c.orden = f.orden, c.S = f.S, c.filtro = f.filtro, c.nF = f.nF, c.nC = f.nC, c.nCF = f.nCF, c.k = f.k;
        const Estudios e = EstudiosAleatorios(azar, c);
        // Order 4 gives 3^5 = 243 groups for each combination, so its list is kept to 4 entries.
        const std::vector<Entrada> lista = ListaAleatoria(azar, c, f.orden == 4 ? 4 : 12);
        const std::string texto = TextoLista(azar, lista, f.fin);
        ap::DirectorioTemporal dir;
        const ap::Ejecucion r = CorrerPostHoc(dir, c, e, &texto);
        ASSERT_EQ(r.estado, 0) << r.errorEstandar;
        const Esperado esperado = Modelo(c, e, lista);
        EXPECT_EQ(ap::LeerFichero(dir / "salida/PosHoc.txt"), esperado.posHoc);
        EXPECT_EQ(ap::LeerFichero(dir / "salida/VarResMismaDireccion.txt"), esperado.direccion);
    }
}

TEST(PostHocExtremoAExtremo, ListaEnFormatoDeResultados) {
    // A result file of the scan: the 3^N lines of one combination, then one
    // line of another, then the first combination again. The first run of
    // lines counts once; the recurrence is evaluated again.
    for (int filtro : {0, 1}) {
        Caso c;
        c.filtro = filtro;
        std::mt19937_64 azar(7 + filtro);
        const Estudios e = EstudiosAleatorios(azar, c);
        ap::DirectorioTemporal dir;
        {
            trvx::FicheroSalida f;
            ASSERT_TRUE(f.Abrir(dir / "lista.txt"));
            trvx::FicherosTrabajador ft;
            ft.pfRes = &f;
            trvx::GuardaDatosFuzzyLogic<2>({1, 2}, trvx::kDestinoResultados, ft);
            trvx::GuardaDatosHard<2>({3, 4}, {2, 2}, trvx::kDestinoResultados, ft);
            trvx::GuardaDatosHard<2>({1, 2}, {1, 3}, trvx::kDestinoResultados, ft);
            f.Cerrar();
        }
        const ap::Ejecucion r = CorrerPostHoc(dir, c, e, nullptr);
        ASSERT_EQ(r.estado, 0) << r.errorEstandar;
        std::vector<Entrada> lista;
        // The model needs the nine lines that GuardaDatosFuzzyLogic wrote for variables 1 and 2 as
        // separate entries, or its direction text would lack those groups.
        for (int g1 = 1; g1 <= 3; ++g1)
            for (int g2 = 1; g2 <= 3; ++g2) lista.push_back({{1, 2}, {g1, g2}});
        lista.push_back({{3, 4}, {2, 2}});
        lista.push_back({{1, 2}, {1, 3}});
        const std::string posHoc = ap::LeerFichero(dir / "salida/PosHoc.txt");
        const Esperado esperado = Modelo(c, e, lista);
        EXPECT_EQ(posHoc, esperado.posHoc);
        EXPECT_EQ(ap::LeerFichero(dir / "salida/VarResMismaDireccion.txt"), esperado.direccion);
        // Two lines are the head. Three evaluations of 9 groups in 2 studies leave 54 rows, or 108
        // with the filter, which adds a CF row to each.
        const auto filas = static_cast<long>(std::count(posHoc.begin(), posHoc.end(), '\n')) - 2;
        EXPECT_EQ(filas, 3L * 9 * c.S * (1 + filtro));
    }
}

namespace {

// Order 0, two studies of ten cases and ten controls. Variable 1, group 1:
// odds ratio above 1 in study 1 and below 1 in study 2. Variable 2, group 1:
// below 1 in both studies (group 2: above 1 in both).
Estudios EstudiosDeDireccion() {
    // Variable 1 has 8 carriers in F against 2 in C for study 1 and the reverse for study 2.
    // Variable 2 has 1 against 5 in both, a ratio of 1.5 * 5.5 / (5.5 * 9.5), about 0.16. In CF,
    // variable 2 repeats the codes of F.
    Estudios e;
    e.F = {{"1111111122", "1222222222"}, {"1122222222", "1222222222"}};
    e.C = {{"1122222222", "1111122222"}, {"1111111122", "1111122222"}};
    e.CF = {{"3333333333", "1222222222"}, {"3333333333", "1222222222"}};
    return e;
}

}  // namespace

TEST(PostHocExtremoAExtremo, DireccionComunEnTodosLosEstudios) {
    Caso c;
    c.V = 2, c.orden = 0, c.S = 2, c.nF = c.nC = c.nCF = 10;
    const Estudios e = EstudiosDeDireccion();
    ap::DirectorioTemporal dir;
    const std::string lista = "1 1\n2 1\n";
    const ap::Ejecucion r = CorrerPostHoc(dir, c, e, &lista);
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    const std::string posHoc = ap::LeerFichero(dir / "salida/PosHoc.txt");
    EXPECT_NE(posHoc.find("\n1 1 1 (1) (G1)      "), std::string::npos);
    EXPECT_NE(posHoc.find("\n1 1 0 (1) (G2)      "), std::string::npos);
    EXPECT_NE(posHoc.find("\n2 1 0 (2) (G2)      "), std::string::npos) << posHoc;
    // Mixed directions are rejected, all below 1 accepted; variable 2 in
    // group 2 has one direction but is not on the list.
    EXPECT_EQ(ap::LeerFichero(dir / "salida/VarResMismaDireccion.txt"), "2 1\n");
}

TEST(PostHocExtremoAExtremo, ConFiltroUnParPuedeEscribirseDosVeces) {
    Caso c;
    c.V = 2, c.orden = 0, c.S = 2, c.nF = c.nC = c.nCF = 10, c.filtro = 1;
    const Estudios e = EstudiosDeDireccion();
    ap::DirectorioTemporal dir;
    const std::string lista = "2 1\n";
    const ap::Ejecucion r = CorrerPostHoc(dir, c, e, &lista);
    ASSERT_EQ(r.estado, 0) << r.errorEstandar;
    const std::string posHoc = ap::LeerFichero(dir / "salida/PosHoc.txt");
    EXPECT_NE(posHoc.find("\n2 1 0 (2) (FR G2)      "), std::string::npos) << posHoc;
    // The F block and the CF block each write the pair, since both have one direction in the two
    // studies.
    EXPECT_EQ(ap::LeerFichero(dir / "salida/VarResMismaDireccion.txt"), "2 1\n2 1\n");
    EXPECT_EQ(posHoc, Modelo(c, e, {{{2}, {1}}}).posHoc);
}

TEST(PostHocExtremoAExtremo, EncadenadoLaSalidaVuelveASerLista) {
    Caso c;
    c.V = 12, c.filtro = 1, c.nF = c.nC = c.nCF = 25;
    std::mt19937_64 azar(99);
    const Estudios e = EstudiosAleatorios(azar, c);
    std::string lista;
    for (int x = 1; x + 1 <= c.V; x += 2)
        for (int g1 = 1; g1 <= 3; ++g1)
            for (int g2 = 1; g2 <= 3; ++g2)
                lista += std::to_string(x) + " " + std::to_string(g1) + " " + std::to_string(x + 1) + " " +
                         std::to_string(g2) + "\n";
    ap::DirectorioTemporal primera;
    ASSERT_EQ(CorrerPostHoc(primera, c, e, &lista).estado, 0);
    const std::string direccion = ap::LeerFichero(primera / "salida/VarResMismaDireccion.txt");
    ASSERT_FALSE(direccion.empty());

    ap::DirectorioTemporal segunda;
    ASSERT_EQ(CorrerPostHoc(segunda, c, e, &direccion).estado, 0);
    // Groups with mixed directions are gone from the second list, but a pair that keeps a single
    // line is still evaluated in its nine groups, so both files come out the same. Lines doubled
    // by the filter stay consecutive and cause no second evaluation.
    EXPECT_EQ(ap::LeerFichero(segunda / "salida/VarResMismaDireccion.txt"), direccion);
    EXPECT_EQ(ap::LeerFichero(segunda / "salida/PosHoc.txt"), ap::LeerFichero(primera / "salida/PosHoc.txt"));
}

TEST(PostHocExtremoAExtremo, SoloCabecera) {
    // An empty list, a list of blank lines, and an order outside 0..4.
    struct Fila {
        int orden;
        const char* lista;
    };
    // The third list is valid for six variables, so it is the order 5 that leaves the files
    // without rows.
    for (const Fila& f : {Fila{1, ""}, Fila{2, "\n   \n\t\r\n"}, Fila{5, "1 1 2 2 3 3 4 4 5 5 6 6\n"}}) {
        Caso c;
        c.orden = f.orden;
        std::mt19937_64 azar(3);
        ap::DirectorioTemporal dir;
        const std::string lista = f.lista;
        const ap::Ejecucion r = CorrerPostHoc(dir, c, EstudiosAleatorios(azar, c), &lista);
        ASSERT_EQ(r.estado, 0) << r.errorEstandar;
        EXPECT_EQ(ap::LeerFichero(dir / "salida/PosHoc.txt"), kCabecera);
        ASSERT_TRUE(ap::Existe(dir / "salida/VarResMismaDireccion.txt"));
        EXPECT_EQ(ap::LeerFichero(dir / "salida/VarResMismaDireccion.txt"), "");
    }
}

TEST(PostHocExtremoAExtremo, FallosTerminanConEstadoUno) {
    struct Fila {
        const char* que;
        const char* lista;  // null: no list file
        bool crearSalida;
        bool sinC2;
        const char* mensaje;  // what standard output ends with
        const char* detalle;  // part of standard error
    };
    const Fila casos[] = {
        {"no list", nullptr, true, false, "TRVX Error CargarVariablesPostHoc", "cannot open post-hoc list"},
        {"variable 0", "1 1 2 1\n0 1 2 1\n", true, false, "Almacenando C2\n", "lista.txt line 2:"},
        {"variable above V", "1 1 9 1\n", true, false, "Almacenando C2\n", "line 1: variable number 9"},
        {"negative variable", "-3 1 2 1\n", true, false, "Almacenando C2\n", "line 1:"},
        {"no digits", "\n\nabc 1 2 1\n", true, false, "Almacenando C2\n", "line 3:"},
        {"second variable missing", "1 1\n", true, false, "Almacenando C2\n", "line 1: variable 2 of 2 is missing"},
        {"no output directory", "1 1 2 1\n", false, false, "TRVX error", "PosHoc.txt"},
        {"missing study file", "1 1 2 1\n", true, true, "Almacenando C2\n", "C2.txt"},
    };
    for (const Fila& f : casos) {
        SCOPED_TRACE(f.que);
        Caso c;
        std::mt19937_64 azar(5);
        Estudios e = EstudiosAleatorios(azar, c);
        // Without an element for study 2, C2.txt is not written. "Almacenando C2" is still the
        // last output, so it is printed before the file is found to be missing.
        if (f.sinC2) e.C.pop_back();
        ap::DirectorioTemporal dir;
        const std::string lista = f.lista ? f.lista : "";
        const ap::Ejecucion r = CorrerPostHoc(dir, c, e, f.lista ? &lista : nullptr, f.crearSalida);
        EXPECT_EQ(r.estado, 1);
        const std::string fin = f.mensaje;
        ASSERT_GE(r.salidaEstandar.size(), fin.size());
        EXPECT_EQ(r.salidaEstandar.substr(r.salidaEstandar.size() - fin.size()), fin);
        EXPECT_NE(r.errorEstandar.find(f.detalle), std::string::npos) << r.errorEstandar;
        // A failed run leaves neither output file, even when the first line of the list was good,
        // as in "variable 0".
        EXPECT_FALSE(ap::Existe(dir / "salida/PosHoc.txt"));
        EXPECT_FALSE(ap::Existe(dir / "salida/VarResMismaDireccion.txt"));
    }
}
