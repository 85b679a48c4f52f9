/*
 * Holds what the analysis tables share: the wording of the ranking figure, the fields of a
 * variable and the checked reading of result lines. CrearTablaInforme picks the table by analysis.
 * When a table of pairs is read, LeerPares takes each line through FilaDePar and LeerNumeros, lets
 * the table add its own figures and passes the row to the Clasificacion. A malformed line ends the
 * reading with an ErrorFatal.
 */
#include "informe/cifras/TablaInforme.h"

#include "control/ErrorFatal.h"
#include "informe/cifras/TablasAnalisis.h"
#include "informe/corrida/LectorResultados.h"
#include "posthoc/TokensLinea.h"
#include "salida/FormatoNumerico.h"

namespace trvx {

namespace {

std::string TextoG(double v) {
    char buf[kMaxTextoNumero];
    return std::string(buf, EscribirG(buf, v));
}

}  // namespace

std::string TablaInforme::TextoEstadistico(double v) const { return TextoG(v); }

std::string TextoF3(double v) {
    char buf[kMaxTextoF3];
    return std::string(buf, EscribirF3(buf, v));
}

// columna repeats the heading that the analysis's own table writes in Columnas, so the two must
// change together.
Estadistico EstadisticoDe(const CorridaInforme& c) {
    Estadistico e;
    e.valorUmbral = c.p.dblUmbralZ2;
    const std::string u = TextoG(c.p.dblUmbralZ2);
    switch (c.analisis) {
        case AnalisisInforme::kCocienteChi:
            e.columna = "min_ratio";
            e.nombre = "weakest-study chi-square ratio";
            e.umbral = "ratio of the larger chi-square to the smaller >= " + u +
                       " (the larger at least 7.78); "
                       "a ratio has no p-value";
            break;
        case AnalisisInforme::kModelos:
            e.columna = "min_chi2";
            e.nombre = "weakest-study chi-square";
            // A chi-square of one degree of freedom is the square of a normal Z, hence the root
            // before the two-sided p: a threshold of 3.84 gives about 0.05.
            e.umbral = "chi-square (1 degree of freedom) >= " + u +
                       ", p = " + TextoG(ValorPBilateral(std::sqrt(c.p.dblUmbralZ2)));
            break;
        default:
            e.columna = "min_Z2";
            e.nombre = "weakest-study Z\xC2\xB2";
            e.umbral = "Z2 >= " + u + ", two-sided p = " + TextoG(ValorPBilateral(std::sqrt(c.p.dblUmbralZ2)));
            break;
    }
    return e;
}

void CifrasVariable(FilaCifras& t, const CatalogoVariables& catalogo, std::int32_t v) {
    t.Texto(catalogo.Id(v));
    const std::string chr = catalogo.Cromosoma(v);
    t.Texto(chr.empty() ? "NA" : chr);
    const std::int64_t pos = catalogo.Posicion(v);
    // A negative position means unknown; 0 is printed as a number.
    if (pos < 0)
        t.Texto("NA");
    else
        t.Entero(pos);
}

void CifraVeredicto(FilaCifras& t, Veredicto v) {
    t.Texto(v == Veredicto::kConfirmado ? "confirmed" : v == Veredicto::kRechazado ? "rejected" : "NA");
}

void ColumnasVariable(FilaCifras& t, int i) {
    const std::string n = std::to_string(i);
    t.Texto("id_" + n);
    t.Texto("chr_" + n);
    t.Texto("pos_" + n);
}

void LeerNumeros(const LineaResultado& r, int n, std::int32_t numVariables, std::int32_t* valores,
                 bool alternanGrupos) {
    // Ten slots are enough for the longest request, five variables each with its group; n must not
    // exceed that.
    std::string_view tokens[10];
    const std::size_t hay = TokensEnBlancos(r.texto, tokens, static_cast<std::size_t>(n));
    auto error = [&](const std::string& que) {
        return ErrorFatal(
            "", *r.ruta + " line " + std::to_string(r.numero) + ": " + que + " in \"" + CitaLinea(r.texto) + "\"");
    };
    if (hay < static_cast<std::size_t>(n))
        throw error(std::to_string(n) + " numbers expected, " + std::to_string(hay) + " found");
    for (int i = 0; i < n; ++i) {
        valores[i] = ConvertirDecimal(tokens[i]);
        // When groups alternate, the odd indexes hold them: "7 4" is refused for its 4, whereas
        // without alternation the same 4 is a variable and passes if numVariables is at least 4.
        const bool esGrupo = alternanGrupos && i % 2 == 1;
        if (esGrupo && (valores[i] < 1 || valores[i] > 3)) throw error("genotype group outside 1..3");
        if (!esGrupo && (valores[i] < 1 || valores[i] > numVariables))
            throw error("variable outside 1.." + std::to_string(numVariables));
    }
}

FilaInforme FilaDePar(const LineaResultado& r, std::int32_t numVariables, std::uint64_t& leidas) {
    std::int32_t v[2];
    LeerNumeros(r, 2, numVariables, v, false);
    FilaInforme f;
    f.X[0] = v[0];
    f.X[1] = v[1];
    f.orden = leidas++;
    // leidas has been raised by now, so the first line gets orden 0 and registro 1. A line that
    // LeerNumeros refuses is not counted.
    f.registro = static_cast<std::uint32_t>(leidas);
    f.veredicto = r.veredicto;
    return f;
}

void LeerPares(const CorridaInforme& c, std::uint64_t& leidas, Clasificacion& clasificacion,
               const std::function<void(const LineaResultado&, FilaInforme&)>& completar) {
    LectorResultados lector(c);
    LineaResultado r;
    while (lector.Siguiente(r)) {
        FilaInforme f = FilaDePar(r, c.p.lngNumVariables, leidas);
        // completar must run before the row is handed over, because it sets the key, which
        // FilaDePar leaves unset.
        completar(r, f);
        clasificacion.Anadir(f);
    }
}

std::unique_ptr<TablaInforme> CrearTablaInforme(const CorridaInforme& c, const CatalogoVariables& catalogo,
                                                const AlmacenGenotipos& tablas) {
    switch (c.analisis) {
        case AnalisisInforme::kCocienteChi:
            return CrearTablaCocienteChi(c, catalogo, tablas);
        case AnalisisInforme::kModelos:
            return CrearTablaModelos(c, catalogo, tablas);
        default:
            return CrearTablaCombinaciones(c, catalogo, tablas);
    }
}

}  // namespace trvx
