/*
 * Prepares the request form and the slip selection for the report engine without printing anything
 * itself. ConfiguraFormularioSimples resets the report before it sets the formulas, the selection
 * and the tables, and connects last; SelecaoContaSimples just returns the filter text for the
 * slip.
 */
#include "requests/registration/frmalteracaocadastral_impressao.h"

#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"
#include "requests/common/precos.h"
#include "requests/misc/impressao.h"

namespace rq::altcadsimples {

QString FormulaValorAPagar(const QString &valorAPagar)
{
    if (valorAPagar.trimmed().isEmpty())
        return "Valor_a_pagar = 0";
    // An amount that cannot be read prints as zero, like a blank box.
    const db::Dinheiro v = requests::LeValor(valorAPagar.trimmed()).value_or(db::Dinheiro());
    // The text has a dot and two decimals, so it can be split there: 85.5 becomes "85.50", then
    // "0000000085" and "50".
    const QString t = v.texto(2); // "1234.56"
    return "Valor_a_pagar = ToNumber('" + t.section('.', 0, 0).rightJustified(10, '0') + "." + t.section('.', 1, 1) +
           "')";
}

void ConfiguraFormularioSimples(rpt::Relatorio &r, qint32 numero, const QString &referencia,
                                const QString &valorAPagar, const QString &emiteRequerimento, const QString &pasta)
{
    const Estado &e = estado();
    r.Reset();
    r.setReportFileName(pasta + "/AlteracaoCadastral.rpt");
    r.setFormula(1, FormulaValorAPagar(valorAPagar));
    r.setFormula(2, QString());
    r.setFormula(3, QString());
    // The sense is reversed: a type that issues the request form ("S") hides the stub with 'N'.
    r.setFormula(4, QString("vExibeCanhoto = ") + (emiteRequerimento.trimmed() == "S" ? "'N'" : "'S'"));
    r.setSelectionFormula("{Requerimento.Num_Requerimento} = " + QString::number(numero) +
                          " and {Requerimento.data_ref_Requerimento} = " + diversos::LiteralFormula(referencia.trimmed()));
    // The position is the table's index inside the report, so neither the order nor the repeated
    // names may be tidied up. The flag picks the accounts or the request database.
    const struct {
        bool contas;
        const char *tabela;
    } arquivos[] = {{false, "REQUERIMENTO"}, {true, "BAIRRO"},    {true, "LOCALIDADE"}, {true, "LOGRADOURO"},
                    {true, "BAIRRO"},        {true, "LOCALIDADE"}, {true, "LOGRADOURO"}, {true, "MUNICIPIO"},
                    {true, "MUNICIPIO"},     {true, "CONTROLE"},   {false, "TIPO_REQUERIMENTO"}, {true, "USUARIO"},
                    {true, "CONTROLEIMPRESSAO"}};
    int i = 0;
    for (const auto &a : arquivos)
        r.setDataFile(i++, Monta_NomeTabela(a.contas ? e.NomeBancodeDados_Contas : e.NomeBancodeDados_Requerimento,
                                            a.tabela));
    Conecta_Relatorio(r);
}

// Both the number and the month are needed, since a number alone does not identify a request.
QString SelecaoContaSimples(qint32 numero, const QString &referencia)
{
    const QString n = QString::number(numero), ref = diversos::LiteralFormula(referencia.trimmed());
    return "{Faturamento.num_requerimento}   = " + n + " and {Faturamento.data_ref_requerimento}   = " + ref +
           " and ({Faturamento.situacao} = '1' or {Faturamento.situacao} = 'I' or {Faturamento.situacao} = '2' or "
           "{Faturamento.situacao} = 'i')";
}

} // namespace rq::altcadsimples
