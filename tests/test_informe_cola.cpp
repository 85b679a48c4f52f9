// The extreme-value fit of the permutation maxima in the report: its
// levels against their definition over many printed figures, p_fwer_ev
// falling with min_Z2 down to its floor, and the report end to end with the
// fit's lines, its column beside p_fwer, its page and picture, the same
// figures from parts, and the cases without a fit or with a rejected one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "estadistica/Gumbel.h"
#include "informe/cifras/AjusteCola.h"
#include "informe/cifras/Permutaciones.h"
#include "informe/escritura/PaginaInforme.h"
#include "informe_apoyo.h"
#include "informe_corrida.h"
#include "informe_permutado.h"

using namespace informe_apoyo;
using namespace informe_corrida;
using namespace informe_permutado;

namespace {

// N printed maxima of a Gumbel(mu, beta), `nan` of them NaN, in random order.
std::vector<std::string> MaximosGumbel(std::size_t N, std::size_t nan, double mu, double beta, unsigned semilla) {
    // One generator serves the draws and then the shuffle, so the seed alone fixes the figures and
    // their order, and a failing case can be run again with the same maxima.
    std::mt19937_64 azar(semilla);
    std::vector<std::string> T;
    for (std::size_t i = 0; i < N; ++i) {
        // The top 53 bits of a draw, as many as a double holds, are scaled by 2^53. The added half
        // keeps u above 0, where log(u) would be infinite.
        const double u = (static_cast<double>(azar() >> 11) + 0.5) / 9007199254740992.0;
        // The inverse of F(x) = exp(-exp(-(x - mu) / beta)), taken at u: u = 0.5 gives mu + 0.367
        // beta. The first `nan` places become NaN here, and only the shuffle below spreads them
        // over the list.
        T.push_back(i < nan ? "nan" : TextoG(mu - beta * std::log(-std::log(u))));
    }
    std::shuffle(T.begin(), T.end(), azar);
    return T;
}

// Reads the figures back from their text, so a fit built on them works from the printed, rounded
// maxima and not from the doubles drawn above.
std::vector<double> Valores(const std::vector<std::string>& T) {
    std::vector<double> v;
    for (const auto& t : T) v.push_back(Numero(t));
    return v;
}

// (n / N) (1 - F(x)) of the printed figure of x, from the definition.
double PorDefinicion(const trvx::AjusteCola& a, double x) {
    // The figure goes through its printed form first, since a reader of the report compares that
    // form with a level; two doubles that print alike must get the same answer.
    const double impreso = Numero(TextoG(x));
    if (std::isnan(impreso)) return 1;
    const trvx::Gumbel& g = a.Ley();
    const double z = (impreso - g.mu) / g.beta;
    // 1 - F(x) is taken as -expm1(-exp(-z)) because the plain difference loses its digits: at z =
    // 40, exp(-z) is about 4e-18 and 1 - F would round to 0. The factor n / N counts the maxima
    // without a number as never reaching x, so 51 numbers among 60 scale the tail by 0.85.
    return z > 700 ? 0
                   : static_cast<double>(a.Ordenados().size()) / static_cast<double>(a.N()) *
                         -std::expm1(-std::exp(-z));
}

// A level A must split the printed figures exactly: those at or above it have a fitted probability
// within alfa, those below it do not. The test probes closely around each A, where an error in
// rounding would show, and holds both directions of the claim in one equality.
TEST(AjusteCola, EachLevelIsTheLeastPrintedFigureThatTheFitPutsWithinIt) {
    struct Caso {
        std::size_t N, nan;
        double mu, beta;
    };
    unsigned semilla = 0;
    // The cases vary the count, the share of NaN and the scale. The second one leaves 51 numbers,
    // just above the 50 that a fit needs, and the last has maxima near 0.001, where a tolerance in
    // absolute terms would hide errors.
    for (const Caso c : {Caso{200, 0, 12, 1.1}, Caso{60, 9, 3, 0.2}, Caso{1000, 300, 25, 2.5}, Caso{80, 0, 1e-3, 1e-4}}) {
        SCOPED_TRACE("N " + std::to_string(c.N));
        const trvx::MaximosPermutados m(Valores(MaximosGumbel(c.N, c.nan, c.mu, c.beta, ++semilla)), 5);
        const trvx::AjusteCola a(m);
        ASSERT_TRUE(a.Ajustado()) << a.Motivo();
        EXPECT_EQ(a.Ordenados().size(), c.N - c.nan);
        std::mt19937_64 azar(semilla);
        for (const trvx::NivelCola& l : trvx::kNivelesCola) {
            const auto A = a.Nivel(l.alfa);
            ASSERT_TRUE(A.has_value()) << l.nombre;
            // The level itself, the double just below it, which may print the same, and one part
            // in a million to either side. 0 and NaN must both fall outside the level: NaN
            // compares false with A, and its defined probability is 1.
            std::vector<double> figuras = {*A, std::nextafter(*A, 0.0), *A * (1 - 1e-6), *A * (1 + 1e-6), 0, NAN};
            // 300 more figures from 0.9 A up to 1.0998 A, in steps of 0.0002 A.
            for (int i = 0; i < 300; ++i) figuras.push_back(*A * (0.9 + 0.2 * static_cast<double>(azar() % 1000) / 1000));
            for (const double x : figuras) {
                const double impreso = Numero(TextoG(x));
                ASSERT_EQ(impreso >= *A, PorDefinicion(a, x) <= l.alfa) << l.nombre << " x " << x << " A " << *A;
                // Exact equality of doubles, with no tolerance: PorAjuste must round its argument
                // as printing does and agree with the definition to the last bit.
                EXPECT_EQ(a.PorAjuste(x), PorDefinicion(a, x));
            }
        }
    }
}

TEST(AjusteCola, WithoutEnoughNumbersOrSpreadOrWithAnInfiniteMaximumThereIsNoFit) {
    // 70 maxima with 21 NaN leave 49 numbers, one short of the least a fit takes. The 50 equal
    // ones do reach that count, so there only the zero scale can stop the fit.
    std::vector<double> pocos = Valores(MaximosGumbel(70, 21, 4, 0.5, 9)), iguales(50, 2.5),
                        infinito = Valores(MaximosGumbel(70, 0, 4, 0.5, 9));
    // The NaN makes 51 maxima in all, which shows that the reason counts only the 50 with a
    // number.
    iguales.push_back(NAN);
    infinito[3] = INFINITY;
    struct Caso {
        const char* nombre;
        std::vector<double> T;
        const char* motivo;
    };
    const Caso casos[] = {
        {"49 numbers", pocos,
         "no extreme-value fit: 49 of the 70 maxima have a number, and the fit needs at least 50; no p_fwer_ev"},
        {"all equal", iguales, "no extreme-value fit: all 50 maxima with a number are 2.5, a scale of 0; no p_fwer_ev"},
        {"an infinite maximum", infinito, "no extreme-value fit: 1 of the 70 maxima is inf; no p_fwer_ev"},
    };
    for (const Caso& c : casos) {
        const trvx::AjusteCola a(trvx::MaximosPermutados(c.T, 1));
        EXPECT_FALSE(a.Ajustado()) << c.nombre;
        // The whole list of lines is compared, so the reason must stand alone, with no line of a
        // fit or of levels beside it.
        EXPECT_EQ(a.Lineas(), std::vector<std::string>{c.motivo}) << c.nombre;
    }
    pocos.push_back(4.2);  // the 50th number
    EXPECT_TRUE(trvx::AjusteCola(trvx::MaximosPermutados(pocos, 1)).Ajustado());
}

// p_bonferroni of a pair row over 252 groups.
double Bonferroni(double x) {
    // The two-sided p-value of Z2 = x, squared for two studies that both reach x, then multiplied
    // by the number of groups. For x = 3.84, p is about 0.05 and the result about 0.63; at x = 0
    // the product is 252 and the cap makes it 1.
    const double p = std::erfc(std::sqrt(x / 2));
    return std::min(1.0, p * p * 252);
}

TEST(AjusteCola, PFwerEvFallsAsMinZ2GrowsAndFarAboveStaysPositiveDownToItsFloor) {
    const trvx::MaximosPermutados m(Valores(MaximosGumbel(200, 0, 8, 0.9, 3)), 5);
    const trvx::AjusteCola a(m);
    ASSERT_TRUE(a.Ajustado());
    // Starts above any probability, so the first figure passes whatever it is.
    double antes = 2;
    // The range runs far past the maxima, which lie around 8: at 2000 both the fitted tail and the
    // bound have underflowed, so the walk crosses from the fit's figures to the floor without a
    // rise allowed anywhere.
    for (double x = 0; x < 2000; x += 0.37) {
        const trvx::FiguraCola f = a.Evaluar(x, Bonferroni(x));
        ASSERT_LE(f.p, antes) << x;
        ASSERT_GE(f.p, trvx::kPisoCola) << x;
        // A figure counts as extrapolated only when its printed form is strictly above the largest
        // maximum; one equal to it does not.
        ASSERT_EQ(f.extrapolada, Numero(TextoG(x)) > a.Ordenados().back()) << x;
        antes = f.p;
    }
    // Far above every maximum, with the bound out of the way: below what
    // counting can show, yet a number.
    const trvx::Gumbel& g = a.Ley();
    // A bound of 1 cannot be the smaller, so the fit's own tail shows. The largest z stays just
    // short of the floor: exp(-690) is about 2e-300.
    for (const double z : {30.0, 100.0, 400.0, 690.0}) {
        const trvx::FiguraCola f = a.Evaluar(g.mu + z * g.beta, 1);
        EXPECT_GT(f.p, 0);
        // With 200 permutations, counting gives (0 + 1) / (200 + 1) at the least, so a figure
        // below 1/201 can only come from the fitted curve.
        EXPECT_LT(f.p, 1.0 / 201) << z;
        // That far out 1 - F(x) is practically exp(-z), and all 200 maxima have a number, so the
        // factor n / N is 1 and log(p) must be -z.
        EXPECT_NEAR(std::log(f.p), -z, 1e-6 * z) << z;
        EXPECT_FALSE(f.piso || f.cota);
        EXPECT_TRUE(f.extrapolada);
    }
    // exp(-800) is smaller than the smallest double, so the tail is 0 and the floor has to take
    // its place.
    const trvx::FiguraCola piso = a.Evaluar(g.mu + 800 * g.beta, 1);
    EXPECT_EQ(piso.p, 1e-300);
    EXPECT_TRUE(piso.piso);
    // The bound where it is smaller, floored too when it underflows.
    const trvx::FiguraCola cota = a.Evaluar(g.mu + 3 * g.beta, 1e-4);
    // At z = 3 the fit alone gives about 0.049, so the bound of 1e-4 is the smaller and must be
    // flagged as the source.
    EXPECT_EQ(cota.p, 1e-4);
    EXPECT_TRUE(cota.cota);
    EXPECT_EQ(a.Evaluar(g.mu + 3 * g.beta, 0).p, 1e-300);
    EXPECT_EQ(a.Evaluar(NAN, 0.5).p, 1.0) << "a nan min_Z2 gives 1";
}

// ---- the report -------------------------------------------------------------

std::string LineaQueEmpieza(const Informe& inf, const std::string& inicio) {
    // Returns the first '#' line that begins with the given text, or an empty string when there is
    // none; the tests rely on the empty string to assert that a line is absent.
    for (const auto& l : inf.comentarios)
        if (l.rfind(inicio, 0) == 0) return l;
    return "";
}

// The SVG documents inside a page.
std::vector<std::string> SvgDePagina(const std::string& html) {
    std::vector<std::string> r;
    // Each piece runs from its opening to the end of the closing tag, whose six characters the + 6
    // takes in.
    for (std::size_t i = html.find("<svg"); i != std::string::npos; i = html.find("<svg", i + 1))
        r.push_back(html.substr(i, html.find("</svg>", i) + 6 - i));
    return r;
}

// The expected figures are worked out here from the same printed maxima, apart from the report's
// own path, and then compared as text with the lines, the columns and the page.
TEST(InformeCola, EveryRowGetsItsModelBasedFigureBesidePFwerWholeOrFromTheParts) {
    CorridaPermutada cp;
    ASSERT_EQ(cp.run.Informar().estado, 0);
    // Taken before any permutations exist in the run: the baseline that the later report must
    // equal once its permutation lines and columns are removed.
    const std::string sin = ap::LeerFichero(cp.run.dir / "report.tsv");
    // 200 permutations, 10 with no number, their maxima about the rows' figures.
    const std::vector<std::string> T = MaximosGumbel(200, 10, 2.2, 0.35, 11);
    cp.Escribir("permutations.tsv", TextoPermutaciones(T, cp.huella));
    const auto e = cp.run.Informar();
    ASSERT_EQ(e.estado, 0) << e.errorEstandar;
    const std::string con = ap::LeerFichero(cp.run.dir / "report.tsv");
    const Informe inf = LeerInforme(cp.run.dir / "report.tsv");

    std::vector<double> numeros;
    for (const auto& t : T)
        if (t != "nan") numeros.push_back(Numero(t));
    std::sort(numeros.begin(), numeros.end());
    // The fit takes the numbers in rising order and without the NaN. It returns an optional, which
    // 190 spread-out numbers are sure to fill.
    const trvx::Gumbel g = *trvx::AjustarGumbel(numeros);
    std::smatch m;
    const std::string ajuste = LineaQueEmpieza(inf, "extreme-value fit");
    ASSERT_TRUE(std::regex_match(
        ajuste, m,
        std::regex("extreme-value fit of the 190 maxima: Gumbel location (\\S+), scale (\\S+); GEV shape (\\S+) "
                   "\\(se (\\S+)\\); goodness of fit \\(Anderson-Darling\\) A2 = (\\S+), p = (\\S+)")))
        << ajuste;
    EXPECT_EQ(m[1].str(), TextoG(g.mu));
    EXPECT_EQ(m[2].str(), TextoG(g.beta));
    EXPECT_LT(std::fabs(Numero(m[3])), 3 * Numero(m[4])) << "Gumbel maxima: a shape near 0";
    EXPECT_GT(Numero(m[6]), 0.01);
    const std::string niveles = LineaQueEmpieza(inf, "family-wise levels by the fit: ");
    ASSERT_TRUE(std::regex_match(niveles, m,
                                 std::regex("family-wise levels by the fit: 5% min_Z2 >= (\\S+); 1% min_Z2 >= "
                                            "(\\S+); 0.1% min_Z2 >= (\\S+)")))
        << niveles;
    // The match of the levels has replaced the captures of the fit's line in m, so location, scale
    // and shape have to be checked before this point.
    const double A[3] = {Numero(m[1]), Numero(m[2]), Numero(m[3])}, alfa[3] = {0.05, 0.01, 0.001};
    EXPECT_TRUE(A[0] < A[1] && A[1] < A[2]);

    const auto columna = std::find(inf.columnas.begin(), inf.columnas.end(), "p_fwer");
    ASSERT_NE(columna, inf.columnas.end());
    // The column after p_fwer is read through the iterator below, so it must first be known to
    // exist.
    ASSERT_NE(columna + 1, inf.columnas.end());
    EXPECT_EQ(*(columna + 1), "p_fwer_ev");
    // Rows come with the strongest first, so the figures may only stay or rise down the table, and
    // 0 lets the first one through.
    double antes = 0;
    int porAjuste = 0;
    for (const auto& f : inf.filas) {
        SCOPED_TRACE("rank " + f.at("rank"));
        const double x = Numero(f.at("min_Z2")), z = (x - g.mu) / g.beta;
        // 10 of the 200 maxima have no number, so the fitted tail is scaled by 0.95. This is the
        // fit's figure before the bound is considered.
        const double solo = 190.0 / 200 * -std::expm1(-std::exp(-z)), bonferroni = Numero(f.at("p_bonferroni"));
        const double ev = Numero(f.at("p_fwer_ev"));
        // The column shows the smaller of the fit's figure and the bound, as text that must equal
        // the one it came from.
        if (solo < bonferroni) {
            EXPECT_EQ(f.at("p_fwer_ev"), TextoG(solo));
            ++porAjuste;
        } else {
            EXPECT_EQ(f.at("p_fwer_ev"), f.at("p_bonferroni"));
        }
        // The levels belong to the fit alone, so they are held against `solo`; the printed figure
        // may be within alfa only because the bound is small.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(x >= A[k], solo <= alfa[k]) << k;
        EXPECT_GE(ev, antes) << "p_fwer_ev falls as min_Z2 grows";
        antes = ev;
    }
    // Makes sure the loop reached the branch of the fit's own figure in several rows and did not
    // pass on the bound alone.
    EXPECT_GT(porAjuste, 3);
    // Only the column and the lines are new, and p_fwer is what it was.
    EXPECT_EQ(SinPermutaciones(con), sin);
    // The same figures from the parts of a split run.
    cp.Quitar();
    // The same 200 maxima, now in three parts; the report must come out byte for byte the same,
    // '#' lines included.
    cp.Partes(T, 3);
    ASSERT_EQ(cp.run.Informar().estado, 0);
    EXPECT_EQ(ap::LeerFichero(cp.run.dir / "report.tsv"), con);

    // The page: the levels in its summary and in the fit's section, the
    // picture drawn, every figure of the fit a real SVG.
    const std::string html = ap::LeerFichero(cp.run.dir / "report.html");
    EXPECT_NE(html.find("<li>" + trvx::EscaparHTML(niveles) + "</li>"), std::string::npos);
    EXPECT_NE(html.find("<section id=\"tail-fit\">"), std::string::npos);
    EXPECT_NE(html.find("<li>5%: min_Z2 &gt;= " + TextoG(A[0]) + "</li>"), std::string::npos);
    EXPECT_EQ(html.find("class=\"aviso\""), std::string::npos) << "a fit that holds has no warning";
    const auto svgs = SvgDePagina(html);
    // The fit's picture is taken by its place as the second one, so the count is settled before
    // the index is used.
    ASSERT_EQ(svgs.size(), 2u);
    ap::EscribirFichero(cp.run.dir / "cola.svg", svgs[1]);
    ComprobarImagen(cp.run.dir / "cola.svg", "Permutation maxima and the fitted Gumbel tail");
    EXPECT_NE(svgs[1].find("1%: min_Z2 \xE2\x89\xA5"), std::string::npos);
}

// `linea` is the complete text of the line expected in the report, compared whole.
struct CasoSinAjuste {
    const char* nombre;
    std::vector<std::string> T;
    const char* linea;
};

TEST(InformeCola, FewMaximaOrAllEqualGiveNoFitAndALineThatSaysWhy) {
    // 15 of 60 without a number leave 45, under the minimum of 50. The equal ones have 55 numbers
    // and five NaN, enough for a fit had they any spread.
    std::vector<std::string> pocos = MaximosGumbel(60, 15, 2, 0.3, 4), iguales(55, "3.5");
    for (int i = 0; i < 5; ++i) iguales.push_back("nan");
    const CasoSinAjuste casos[] = {
        {"fewer than 50 with a number", pocos,
         "no extreme-value fit: 45 of the 60 maxima have a number, and the fit needs at least 50; no p_fwer_ev"},
        {"all equal", iguales, "no extreme-value fit: all 55 maxima with a number are 3.5, a scale of 0; no p_fwer_ev"},
    };
    CorridaPermutada cp;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // One run serves all the cases, so the permutations of the case before are taken away
        // first.
        cp.Quitar();
        cp.Escribir("permutations.tsv", TextoPermutaciones(c.T, cp.huella));
        const auto e = cp.run.Informar();
        ASSERT_EQ(e.estado, 0) << e.errorEstandar;
        const Informe inf = LeerInforme(cp.run.dir / "report.tsv");
        EXPECT_EQ(LineaQueEmpieza(inf, "no extreme-value fit"), c.linea);
        EXPECT_EQ(LineaQueEmpieza(inf, "extreme-value fit of"), "");
        EXPECT_EQ(LineaQueEmpieza(inf, "family-wise levels by the fit"), "");
        // p_fwer comes from counting and needs no fit, so it stays while p_fwer_ev goes.
        EXPECT_NE(std::find(inf.columnas.begin(), inf.columnas.end(), "p_fwer"), inf.columnas.end());
        EXPECT_EQ(std::find(inf.columnas.begin(), inf.columnas.end(), "p_fwer_ev"), inf.columnas.end());
        EXPECT_EQ(ap::LeerFichero(cp.run.dir / "report.html").find("tail-fit"), std::string::npos);
    }
}

TEST(InformeCola, ARejectedFitAndRowsFarAboveAreToldOnThePage) {
    CorridaPermutada cp;
    // Two humps are no Gumbel.
    std::vector<std::string> dos = MaximosGumbel(100, 0, 1.0, 0.02, 5), alto = MaximosGumbel(100, 0, 3.0, 0.02, 6);
    // The humps lie at 1.0 and 3.0, a hundred of their own scales apart, which no single location
    // and scale can follow.
    dos.insert(dos.end(), alto.begin(), alto.end());
    cp.Escribir("permutations.tsv", TextoPermutaciones(dos, cp.huella));
    ASSERT_EQ(cp.run.Informar().estado, 0);
    Informe inf = LeerInforme(cp.run.dir / "report.tsv");
    EXPECT_NE(LineaQueEmpieza(inf, "the extreme-value fit is rejected: goodness of fit p = "), "");
    EXPECT_NE(std::find(inf.columnas.begin(), inf.columnas.end(), "p_fwer_ev"), inf.columnas.end())
        << "a rejected fit still gives its figures";
    std::string html = ap::LeerFichero(cp.run.dir / "report.html");
    EXPECT_NE(html.find("<p class=\"aviso\">The fit is rejected"), std::string::npos);

    // A quarter of the maxima on the largest one: the GEV's likelihood has
    // no proper maximum, and its shape is printed as failed.
    std::vector<std::string> tope;
    // 150 values climb evenly from 2 to about 2.993, and the last fifty are all 3.
    for (int i = 0; i < 200; ++i) tope.push_back(TextoG(i < 150 ? 2 + i / 150.0 : 3.0));
    cp.Quitar();
    cp.Escribir("permutations.tsv", TextoPermutaciones(tope, cp.huella));
    ASSERT_EQ(cp.run.Informar().estado, 0);
    inf = LeerInforme(cp.run.dir / "report.tsv");
    // Searching an empty string finds nothing, so this also fails when the line of the fit is
    // missing altogether.
    EXPECT_NE(LineaQueEmpieza(inf, "extreme-value fit of the 200 maxima: ").find("; GEV shape failed; goodness of fit"),
              std::string::npos);
    EXPECT_NE(LineaQueEmpieza(inf, "the GEV fit did not converge"), "");
    html = ap::LeerFichero(cp.run.dir / "report.html");
    EXPECT_NE(html.find("<p class=\"aviso\">The GEV fit did not converge"), std::string::npos);

    // Maxima far below every row: each row's figure is the fit's
    // extrapolation, below 1/(N + 1), the strongest at the floor.
    cp.Quitar();
    // With location 0.3 and scale 0.003, a min_Z2 of 3 lies 900 scales up, beyond the 690 or so at
    // which the tail reaches 1e-300.
    cp.Escribir("permutations.tsv", TextoPermutaciones(MaximosGumbel(200, 0, 0.3, 0.003, 7), cp.huella));
    ASSERT_EQ(cp.run.Informar().estado, 0);
    inf = LeerInforme(cp.run.dir / "report.tsv");
    EXPECT_NE(LineaQueEmpieza(inf, "figures of 1e-300 in p_fwer_ev are floors"), "");
    ASSERT_FALSE(inf.filas.empty());
    EXPECT_EQ(inf.filas.front().at("p_fwer_ev"), "1e-300");
    for (const auto& f : inf.filas) {
        EXPECT_GT(Numero(f.at("p_fwer_ev")), 0);
        EXPECT_LT(Numero(f.at("p_fwer_ev")), 1.0 / 201);
        // No maximum reaches any row, so counting gives every one of them the same (0 + 1) / (200
        // + 1), while the fit still tells them apart above its floor.
        EXPECT_EQ(f.at("p_fwer"), TextoG(1.0 / 201));
    }
    html = ap::LeerFichero(cp.run.dir / "report.html");
    EXPECT_NE(html.find("title=\"above every permutation: by the fit\""), std::string::npos);
    EXPECT_NE(html.find("id=\"by-the-fit\""), std::string::npos);

    // Maxima far above every row: the bound is the smaller, and the page says so.
    cp.Quitar();
    // Around a location of 30 the rows lie so deep in the lower end that the fitted probability is
    // close to 1, and the bound wins even for the first row.
    cp.Escribir("permutations.tsv", TextoPermutaciones(MaximosGumbel(200, 0, 30, 1, 8), cp.huella));
    ASSERT_EQ(cp.run.Informar().estado, 0);
    inf = LeerInforme(cp.run.dir / "report.tsv");
    EXPECT_EQ(inf.filas.front().at("p_fwer_ev"), inf.filas.front().at("p_bonferroni"));
    html = ap::LeerFichero(cp.run.dir / "report.html");
    EXPECT_NE(html.find("title=\"p_bonferroni is the smaller\""), std::string::npos);
    EXPECT_NE(html.find("id=\"by-the-bound\""), std::string::npos);
}

}  // namespace
