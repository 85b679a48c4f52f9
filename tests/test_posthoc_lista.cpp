// The post-hoc list reader, the token rules and the same-direction
// evaluation on reports written by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apoyo.h"
#include "control/ErrorFatal.h"
#include "posthoc/CargarVariablesPostHoc.h"
#include "posthoc/EvaluarDirecciones.h"
#include "posthoc/TokensLinea.h"

namespace ap = trvx::apoyo;
using trvx::CombinacionPostHoc;

namespace {

// The flat list alternates variable and group: {12, 3, 40, 1} fills pair 0 with 12 and 3, and pair
// 1 with 40 and 1. An odd count leaves the last pair with its default group, which is how a line
// without its last group is expected below.
CombinacionPostHoc Pares(std::vector<int> v) {
    CombinacionPostHoc c;
    // The pair index is i / 2, so the second condition stops after index 4 and values past the
    // tenth are dropped.
    for (std::size_t i = 0; i < v.size() && i / 2 < 5; i += 2) {
        c.pares[i / 2].lngVariable = v[i];
        if (i + 1 < v.size()) c.pares[i / 2].intGrupo = v[i + 1];
    }
    return c;
}

}  // namespace

TEST(PostHocTokens, ConversionDecimal) {
    struct Fila {
        const char* token;
        int valor;
    };
    // The number ends at the first character that is no digit, so "40\r" gives 40 and "7x" gives
    // 7; with no digits the result is 0. Values beyond the range of int stop at its nearest end.
    for (const Fila& f : {Fila{"12", 12}, Fila{"40\r", 40}, Fila{"+5", 5}, Fila{"-3", -3}, Fila{"7x", 7},
                          Fila{"abc", 0}, Fila{"-", 0}, Fila{"\t9", 9}, Fila{"99999999999", 2147483647},
                          Fila{"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(trvx::ConvertirDecimal(f.token), f.valor) << f.token;
}

TEST(PostHocLista, LecturaDeLineas) {
    struct Fila {
        const char* que;
        std::string texto;
        int orden;
        std::vector<CombinacionPostHoc> esperado;
    };
    // Orders 0 to 4 keep order + 1 pairs of a line, so order 0 takes only 1 and 2 from the six
    // numbers of the higher order line. Tabs do not separate tokens: "12\t3" is one token worth
    // 12, which makes 40 its group and 1 the second variable. With order 5 each line that is not
    // blank still gives an entry, but without pairs.
    const Fila casos[] = {
        {"single blanks", "12 3 40 1\n", 1, {Pares({12, 3, 40, 1})}},
        {"runs of blanks", "  12  3   40 1  \n", 1, {Pares({12, 3, 40, 1})}},
        {"a tab joins two tokens", "12\t3 40 1\n", 1, {Pares({12, 40, 1})}},
        {"no last line end", "1 2\n3 1", 0, {Pares({1, 2}), Pares({3, 1})}},
        {"carriage returns", "1 2 3 1\r\n4 3 5 2\r\n", 1, {Pares({1, 2, 3, 1}), Pares({4, 3, 5, 2})}},
        {"higher order line", "1 2 3 1 5 3\n", 0, {Pares({1, 2})}},
        {"group missing", "1 2 3\n", 1, {Pares({1, 2, 3})}},
        {"blank lines skipped", "\n1 1\n   \n\r\n\t\n2 2\n\n", 0, {Pares({1, 1}), Pares({2, 2})}},
        {"long line read whole", std::string(200, ' ') + "1 3 2 1 3 2 4 1 5 3\n", 4,
         {Pares({1, 3, 2, 1, 3, 2, 4, 1, 5, 3})}},
        {"groups outside 1..3 kept", "1 0 2 7\n", 1, {Pares({1, 0, 2, 7})}},
        {"order outside 0..4", "1 1\n\n2 2\n", 5, {Pares({}), Pares({})}},
    };
    for (const Fila& f : casos) {
        SCOPED_TRACE(f.que);
        ap::DirectorioTemporal dir;
        trvx::Configuracion cfg;
        cfg.strRutaPostHoc = dir / "lista.txt";
        ap::EscribirFichero(cfg.strRutaPostHoc, f.texto);
        const trvx::ListaPostHoc l = trvx::frmCargarVariablesPostHoc(cfg, f.orden, 40);
        EXPECT_EQ(l.pPH, f.esperado);
        EXPECT_EQ(l.lngNumVariablesPostHoc, static_cast<std::int64_t>(f.esperado.size()));
    }
}

TEST(PostHocDirecciones, SoloLosParesIndicadosCuentan) {
    trvx::ListaPostHoc l;
    l.pPH = {Pares({3, 2, 9, 9}), Pares({4, 1, 5, 3})};
    l.lngNumVariablesPostHoc = 2;
    // Order 0 compares the first pair only.
    const trvx::IndicePostHoc orden0(l, 2, 0);
    // The second pairs, 7 1 here and 9 9 in the list, differ without effect under order 0.
    EXPECT_EQ(trvx::EsEstratoPositivo(orden0, Pares({3, 2, 7, 1})), 1);
    // The variable agrees but the group does not, so a match needs both.
    EXPECT_EQ(trvx::EsEstratoPositivo(orden0, Pares({3, 1})), -1);
    const trvx::IndicePostHoc orden1(l, 2, 1);
    // The same combination that matched under order 0 fails here, because order 1 also compares 7
    // 1 with 9 9.
    EXPECT_EQ(trvx::EsEstratoPositivo(orden1, Pares({3, 2, 7, 1})), -1);
    EXPECT_EQ(trvx::EsEstratoPositivo(orden1, Pares({4, 1, 5, 3})), 1);
    // Only the first `cuenta` entries are searched; other orders find nothing.
    EXPECT_EQ(trvx::EsEstratoPositivo(trvx::IndicePostHoc(l, 1, 1), Pares({4, 1, 5, 3})), -1);
    EXPECT_EQ(trvx::EsEstratoPositivo(trvx::IndicePostHoc(l, 2, 5), Pares({4, 1, 5, 3})), -1);

    // Order 1 reads two pairs, four numbers, so the fifth number is the direction; the text after
    // it does not alter the result.
    const trvx::FilaDireccion f = trvx::LeerFilaDireccion("4 1 5 3 0 (4 5) (FR G2)      0.5\t-1\t1", 1);
    EXPECT_EQ(f.pares, Pares({4, 1, 5, 3}));
    EXPECT_EQ(f.intDireccion, 0);
}

TEST(PostHocDirecciones, InformeEscritoAMano) {
    const std::string cabecera = "cualquier cosa\notra\n";
    struct Fila {
        const char* que;
        std::string informe;
        int S;
        std::string esperado;
    };
    // After the two header lines, every S rows form a block, and its combination is written when
    // the rows share one direction and the list holds it. In the first case rows one and two agree
    // and give "1 1", while row three is half a block. With S = 1 a row always agrees with itself,
    // so direction 0 counts as well as 1, and only 1 2 is left out, being absent from the list.
    const Fila casos[] = {
        {"incomplete last block skipped",
         cabecera + "1 1 1 (1) (G1)      2   1   1\n1 1 1 (1) (G2)      2   1   1\n1 1 1 (1) (G1)      2   1   1\n", 2,
         "1 1\n"},
        {"mixed block", cabecera + "1 1 1 (1) (G1)      2   1   1\n1 1 0 (1) (G2)      0.5   -1   1\n", 2, ""},
        {"one row per block with S = 1", cabecera + "1 1 1 x\n1 2 0 x\n1 1 0 x\n", 1, "1 1\n1 1\n"},
        {"header only", cabecera, 2, ""},
        {"shorter than its header", "solo una linea", 1, ""},
    };
    for (const Fila& f : casos) {
        SCOPED_TRACE(f.que);
        ap::DirectorioTemporal dir;
        trvx::Configuracion cfg;
        cfg.strRutaSalida = dir.Ruta() + "/";
        ap::EscribirFichero(dir / "PosHoc.txt", f.informe);
        trvx::ListaPostHoc l;
        l.pPH = {Pares({1, 1})};
        l.lngNumVariablesPostHoc = 1;
        trvx::EvaluarDirecciones(cfg, l, 0, f.S);
        EXPECT_EQ(ap::LeerFichero(dir / "VarResMismaDireccion.txt"), f.esperado);
    }
}

TEST(PostHocDirecciones, SinInformeFalla) {
    ap::DirectorioTemporal dir;
    trvx::Configuracion cfg;
    cfg.strRutaSalida = dir.Ruta() + "/";
    try {
        trvx::EvaluarDirecciones(cfg, {}, 0, 1);
        // FAIL returns from the test body, so the check after the try block is reached only
        // through the expected exception.
        FAIL() << "no error";
    } catch (const trvx::ErrorFatal& e) {
        EXPECT_EQ(e.mensaje(), "TRVX Error");
    }
    EXPECT_FALSE(ap::Existe(dir / "VarResMismaDireccion.txt"));
}
