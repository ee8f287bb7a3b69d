/*
 * Configures a report object in two stages: formulas, record selection, data files and template of
 * the main report, then selection and data file of each sub-report. setSubreportToChange picks the
 * report that the calls after it act on, so the order of the calls matters and the function ends
 * by pointing back at the main one. Each stage calls Conecta_Relatorio once its files are named.
 */
#include "requests/registration/altcad_impressao.h"

#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"
#include "common/utf8.h"
#include "requests/misc/impressao.h"
#include "requests/registration/frmalteracaocadastral_impressao.h"

#include <QStringList>

namespace rq::altcad {

// Returns two elements in both cases, so the caller can index them without a test. A text of 300
// characters gives 250 and 50; anything past the 500th is not returned.
QStringList PartesDescricao(const QString &descricao)
{
    if (descricao.trimmed().size() > 250)
        return {descricao.left(250), descricao.mid(250, 250)};
    return {descricao.trimmed(), QString()};
}

void ConfiguraFormularioInteg(rpt::Relatorio &r, const FormularioInteg &f)
{
    using diversos::LiteralFormula;
    const Estado &e = estado();
    // Comes before the slots are filled; slot 7 is later set only when there is a city.
    r.Reset();
    r.setSubreportToChange(QString());
    r.setFormula(1, altcadsimples::FormulaValorAPagar(f.valorAPagar));
    const QStringList partes = PartesDescricao(f.descricao);
    r.setFormula(2, "Alteracao_Integ01 = " + LiteralFormula(partes[0]));
    r.setFormula(3, "Alteracao_Integ02 = " + LiteralFormula(partes[1]));
    // The answer is inverted: "S" in `emiteRequerimento` puts 'N' in the formula, and anything
    // else, empty included, puts 'S'.
    r.setFormula(4, QString("vExibeCanhoto = ") + (f.emiteRequerimento.trimmed() == "S" ? "'N'" : "'S'"));
    // Without a connection code the whole literal is empty, so the name is not printed alone;
    // otherwise the name follows the code in brackets.
    r.setFormula(5, "vCod_ligacao = " + LiteralFormula(f.codLigacaoDv.trimmed().isEmpty()
                                                           ? QString()
                                                           : f.codLigacaoDv + u(" (USUÁRIO: ") +
                                                                 f.nomeAnterior.trimmed() + ")"));
    r.setFormula(6, "vHidrometro = " + LiteralFormula(f.hidrometroAnterior.trimmed().isEmpty() ? QString()
                                                                                             : f.hidrometroAnterior));
    if (!f.cidade.isEmpty())
        r.setFormula(7, "Cabec_Cidade = " + LiteralFormula(f.cidade));
    // The number goes in bare and the month as a literal; both are needed to single out one
    // request.
    r.setSelectionFormula("{Requerimento.Num_Requerimento} = " + QString::number(f.numero) +
                          " and {Requerimento.data_ref_Requerimento} = " + LiteralFormula(f.referencia.trimmed()));
    // The position in this array is the data file's index, so the order must follow the template.
    // Repeated tables are not redundant: BAIRRO fills both 1 and 4. `contas` chooses which of the
    // two databases qualifies the name.
    const struct {
        bool contas;
        const char *tabela;
    } arquivos[] = {{false, "REQUERIMENTO"}, {true, "BAIRRO"},     {true, "LOCALIDADE"}, {true, "LOGRADOURO"},
                    {true, "BAIRRO"},        {true, "LOCALIDADE"}, {true, "LOGRADOURO"}, {true, "MUNICIPIO"},
                    {true, "MUNICIPIO"},     {true, "CONTROLE"},   {false, "TIPO_REQUERIMENTO"},
                    {true, "CONTROLEIMPRESSAO"}};
    int i = 0;
    for (const auto &a : arquivos)
        r.setDataFile(i++, Monta_NomeTabela(a.contas ? e.NomeBancodeDados_Contas : e.NomeBancodeDados_Requerimento,
                                            a.tabela));
    // After the twelve entries i is 12, and that slot is emptied.
    r.setDataFile(i, QString());
    r.setReportFileName(f.pasta + "/AlteracaoCadastral.rpt");
    Conecta_Relatorio(r);
    struct Sub {
        const char *nome, *selecao;
        bool contas;
        const char *tabela;
    };
    // The free address links the request's number too: by month and kind
    // alone it would print other requests' addresses.
    const Sub subs[] = {
        {"DadosAdicionaisUsuario11",
         "{DadosAdicionaisUsuario11.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
         "{DadosAdicionaisUsuario11.Data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento} and "
         "{DadosAdicionaisUsuario11.Tipo_reg} = 2",
         true, "DADOSADICIONAISUSUARIO11"},
        {"vSubCadLote",
         "{TEMPORARIOREQ3.valor06} = {?Pm-REQUERIMENTO.num_requerimento} and {TEMPORARIOREQ3.campo06} = "
         "{?Pm-REQUERIMENTO.data_ref_requerimento}",
         false, "TEMPORARIOREQ5"},
        {"vSubCadLote - 01",
         "{TEMPORARIOREQ3.valor06} = {?Pm-REQUERIMENTO.num_requerimento} and {TEMPORARIOREQ3.campo06} = "
         "{?Pm-REQUERIMENTO.data_ref_requerimento}",
         false, "TEMPORARIOREQ5"},
    };
    for (const Sub &s : subs) {
        // Selects the sub-report first; otherwise the calls below would overwrite the main
        // report's settings.
        r.setSubreportToChange(s.nome);
        r.setSelectionFormula(s.selecao);
        r.setDataFile(0, Monta_NomeTabela(s.contas ? e.NomeBancodeDados_Contas : e.NomeBancodeDados_Requerimento,
                                          s.tabela));
        // Empties formula slots 0 to 20 and, next, data files 1 to 16. File 0 is spared because it
        // was set just above.
        for (int k = 0; k <= 20; ++k)
            r.setFormula(k, QString());
        for (int k = 1; k <= 16; ++k)
            r.setDataFile(k, QString());
        Conecta_Relatorio(r);
    }
    // An empty name returns to the main report, so later calls by the caller do not land in the
    // last sub-report.
    r.setSubreportToChange(QString());
}

} // namespace rq::altcad
