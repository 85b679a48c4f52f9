/*
 * Turns the words after "trvx import" into a checked OpcionesImportar. AnalizarOpcionesImportar
 * splits the words against kOpciones, copies the file names, tests which options may stand
 * together and leaves the run settings to LeerAjustes. Misuse found here ends in Rechazar, which
 * throws with the usage text attached, so a returned value has passed these checks unless ayuda is
 * set. A file name that was not given is stored as an empty string.
 */
#include "importar/OpcionesImportar.h"

#include <limits>
#include <thread>

#include "control/LineaOrdenes.h"

namespace trvx {

std::string TextoUsoImportar() {
    return "usage: trvx import (--bfile PREFIX | --vcf FILE --pheno FILE) [--within FILE]\n"
           "                   [--filter-controls FILE | --filter-share F [--seed N]]\n"
           "                   [--extract FILE] --out DIR [run settings]\n"
           "Turns genotype data into a run directory DIR (which must not exist or be empty)\n"
           "that trvx runs as it is: trvx run DIR (as cd DIR && trvx).\n"
           "  --bfile PREFIX         PLINK binary set PREFIX.bed, PREFIX.bim, PREFIX.fam\n"
           "  --vcf FILE             VCF or BCF, plain or bgzip-compressed (biallelic records)\n"
           "  --pheno FILE           phenotypes: FID IID value (2 case, 1 control), by IID\n"
           "  --within FILE          clusters: FID IID cluster; one study per cluster\n"
           "  --filter-controls FILE FID IID of the controls that become filter controls\n"
           "  --filter-share F       draw this share (0 < F < 1) of each study's controls\n"
           "                         as filter controls\n"
           "  --seed N               seed of that draw (default 1)\n"
           "  --extract FILE         keep only the variant ids listed, one per line\n"
           "  --out DIR              the run directory to write\n"
           "run settings (written into DatosEntrada.txt; edit it afterwards for the rest):\n"
           "  --combination-size K   variables per combination, 1 to 5 (default 2)\n"
           "  --kind KIND            hard, fuzzy, chi-ratio or models (default hard)\n"
           "  --threshold X          threshold on Z squared (default 10.83)\n"
           "  --correction K         added to every cell of the Z test's table (default 0.5)\n"
           "  --workers N            worker processes (default: the machine's cores)\n"
           "  --help                 this text\n";
}

namespace {

// A new option needs an entry here, a line in the usage text and code that reads it. help alone
// carries false; it is tested for presence and never read for a value.
const std::vector<DefinicionOpcion> kOpciones = {
    {"bfile"},           {"vcf"},       {"pheno"},          {"within"},      {"filter-controls"},
    {"filter-share"},    {"seed"},      {"extract"},        {"out"},         {"combination-size"},
    {"kind"},            {"threshold"}, {"correction"},     {"workers"},     {"help", false},
};

[[noreturn]] void Rechazar(const std::string& texto) { throw ErrorUso(texto, TextoUsoImportar()); }

// An absent option leaves the default already in aj, except workers, whose default is computed
// here. The size must be read before the kind, whose check uses it.
void LeerAjustes(const ArgumentosOrden& a, AjustesEjecucion& aj) {
    if (const auto k = a.Entero("combination-size")) {
        if (*k < 1 || *k > 5) Rechazar("--combination-size takes 1 to 5");
        aj.tamCombinacion = static_cast<int>(*k);
    }
    if (const auto t = a.Valor("kind")) {
        aj.tipoProceso = TipoProcesoDe(*t);
        if (aj.tipoProceso < 0) Rechazar("--kind takes hard, fuzzy, chi-ratio or models, not \"" + *t + "\"");
        // Kinds numbered 3 and up need pairs. The size compared is the given one or else the
        // default, so size 3 with such a kind is refused in whichever order the two were typed.
        if (aj.tipoProceso >= 3 && aj.tamCombinacion != 2)
            Rechazar(std::string("--kind ") + *t + " works on pairs: --combination-size must be 2");
    }
    if (const auto x = a.Real("threshold")) {
        if (*x < 0) Rechazar("--threshold must not be negative");
        aj.umbral = *x;
    }
    if (const auto x = a.Real("correction")) {
        if (*x < 0) Rechazar("--correction must not be negative");
        aj.correccion = *x;
    }
    // hardware_concurrency may return 0 when the count is unknown; one worker is used then.
    const unsigned nucleos = std::thread::hardware_concurrency();
    aj.trabajadores = nucleos > 0 ? static_cast<int>(nucleos) : 1;
    if (const auto n = a.Entero("workers")) {
        if (*n < 1 || *n > std::numeric_limits<std::int32_t>::max()) Rechazar("--workers takes a number from 1");
        aj.trabajadores = static_cast<int>(*n);
    }
}

}  // namespace

OpcionesImportar AnalizarOpcionesImportar(const std::vector<std::string>& args) {
    const ArgumentosOrden a = AnalizarArgumentos(args, kOpciones, 0, TextoUsoImportar());
    OpcionesImportar o;
    // Help comes before the checks, so --help works without --out or a data source.
    if (a.Tiene("help")) {
        o.ayuda = true;
        return o;
    }
    o.bfile = a.Valor("bfile").value_or("");
    o.vcf = a.Valor("vcf").value_or("");
    o.pheno = a.Valor("pheno").value_or("");
    o.within = a.Valor("within").value_or("");
    o.filterControls = a.Valor("filter-controls").value_or("");
    o.extract = a.Valor("extract").value_or("");
    o.out = a.Valor("out").value_or("");
    // Equal answers mean that both or neither were given; either way it is refused.
    if (a.Tiene("bfile") == a.Tiene("vcf")) Rechazar("give either --bfile or --vcf");
    if (a.Tiene("vcf") && !a.Tiene("pheno")) Rechazar("--vcf needs --pheno (the VCF carries no phenotypes)");
    if (!a.Tiene("out") || o.out.empty()) Rechazar("--out DIR is required");
    // Later code takes an empty name as an option not given, so --within "" would silently import
    // without clusters. Tiene tells the two apart, which the strings filled by value_or above
    // cannot.
    for (const char* n : {"bfile", "vcf", "pheno", "within", "filter-controls", "extract"})
        if (a.Tiene(n) && a.Valor(n)->empty()) Rechazar(std::string("--") + n + " needs a file name");
    if (a.Tiene("filter-controls") && a.Tiene("filter-share"))
        Rechazar("give either --filter-controls or --filter-share");
    o.filterShare = a.Real("filter-share");
    // The negated form also refuses NaN, for which both comparisons are false. 0 and 1 themselves
    // are outside the range.
    if (o.filterShare && !(*o.filterShare > 0 && *o.filterShare < 1))
        Rechazar("--filter-share takes a share between 0 and 1");
    if (const auto s = a.Entero("seed")) {
        if (!o.filterShare) Rechazar("--seed goes with --filter-share");
        // Checked before the cast, which would turn -1 into 18446744073709551615.
        if (*s < 0) Rechazar("--seed must not be negative");
        o.semilla = static_cast<std::uint64_t>(*s);
        o.semillaDada = true;
    }
    LeerAjustes(a, o.ajustes);
    return o;
}

}  // namespace trvx
