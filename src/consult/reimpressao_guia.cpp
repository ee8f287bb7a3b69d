/*
 * Finds, re-dates and reprints an open payment slip, and prints a request's label. One key
 * (request number, reference, type, index) runs through the slip functions: it reads the slip,
 * locks and updates it, and selects it in the report. The two Configura functions fill the
 * caller's report object and leave the printing to the caller. The label travels through a work
 * table, so GravaEtiquetaRequerimento and ConfiguraEtiquetaRequerimento must be given the same
 * table name, and the rows must be there before the report runs.
 */
#include "consult/reimpressao_guia.h"

#include "common/cedente.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/guias.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "consult/impressao_resultado.h"
#include "platform/db/dinheiro.h"

#include <QRegularExpression>
#include <QStringList>

namespace rq::consulta {

namespace {

const char *kGuiaAbertaConsulta = "SELECT dt_venc, valor, dv_guia, GuiaCodBarras FROM Espelho_Conta WHERE "
                                  "num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ? "
                                  "AND valor > 0 AND situacao = '0' LIMIT 1";

// The values fill the question marks by position, here and in the WHERE of the UPDATE below: num,
// ref, tipo, indice. That is not the order of the struct's fields, so a change here must be
// matched in both statements.
db::Binds chaveGuiaC(const ChaveGuiaConsulta &g) { return {g.num, g.ref, g.tipo, g.indice}; }

// Position 7 becomes "000000007A": with the zeros in front, sorting the index as text gives the
// same order as sorting by number.
QString indiceEtiqueta(int k) { return zeros(k, 9) + "A"; }

} // namespace

std::optional<QDate> VencimentoGuiaAberta(db::Connection &req, const ChaveGuiaConsulta &g)
{
    const db::Rows r = req.query(kGuiaAbertaConsulta, chaveGuiaC(g));
    // No row means settled, without value or unknown alike; the caller cannot tell these apart.
    if (r.isEmpty())
        return std::nullopt;
    return ParaDataHora(r.front().value("dt_venc")).date();
}

bool AlteraVencimentoGuia(db::Connection &req, const ChaveGuiaConsulta &g, const QDate &vencimento)
{
    // Both early returns below leave the transaction uncommitted. The new date is already written
    // when the codes are built, so the commit must stay after Grava_CodigosGuia, or a slip could
    // keep a date its bar code does not carry.
    db::Transaction t(req);
    // The codes are written here: the table's triggers queue nothing of their own.
    if (estado().TriggerSeqConta == "S")
        DesligaTriggerSeqConta(req, SeqContaEspelhoContaReq, true);
    // Locked: a slip written off or reversed meanwhile is not re-dated.
    const db::Rows r = req.query(QString(kGuiaAbertaConsulta) + req.dialect().forUpdate(), chaveGuiaC(g));
    if (r.isEmpty())
        return false;
    // The state is not tested again here: the row was read as open and is still locked by this
    // transaction.
    req.exec("UPDATE Espelho_Conta SET dt_venc = ? WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
             "tipo = ? AND indice = ?",
             db::Binds{vencimento.startOfDay()} + chaveGuiaC(g));
    // Starts from a blank record and takes value, check digit and present bar code from the locked
    // row, not from what the grid showed. The issue date becomes today, the due date is the new
    // one.
    DadosFichaComp f = Limpa_DadosFichaComp();
    f.Tipo = g.tipo;
    f.Indice = g.indice;
    f.Num_guia = g.num;
    f.Data_ref = g.ref;
    f.ValorGuia = db::Dinheiro::deVariant(r.front().value("valor"));
    f.DataEmissao = QDate::currentDate();
    f.DataVencimento = vencimento;
    f.dv_guia = int(r.front().integer("dv_guia"));
    f.GuiaCodBarras = r.front().text("GuiaCodBarras").trimmed();
    if (!Grava_CodigosGuia(f, &req))
        return false;
    t.commit();
    return true;
}

void ConfiguraReimpressaoGuia(rpt::Relatorio &RptPrint, const ChaveGuiaConsulta &g, const ReimpressaoGuia &r)
{
    const Estado &e = estado();
    const QString C = e.NomeBancodeDados_Contas, R = e.NomeBancodeDados_Requerimento;
    RptPrint.Reset();
    RptPrint.setSubreportToChange(QString());
    RptPrint.setFormula(1, "Natureza = " + LiteralFormulaConsulta(r.natureza));
    // Without a connection type the slot is emptied, not set to a blank name, so the formula is
    // not sent at all.
    RptPrint.setFormula(2, r.proprietario ? "vNome_Proprietario = " + LiteralFormulaConsulta(r.proprietario->trimmed())
                                          : QString());
    RptPrint.setFormula(3, QString());
    const QString valores[] = {r.dados.Nome, r.dados.RG, r.dados.CPF, r.dados.CNPJ};
    const char *nomes[] = {"vvUsuario_Nome", "vvUsuario_RG", "vvUsuario_CPF", "vvUsuario_CNPJ"};
    // The two arrays run in parallel: i = 0 puts the name into slot 4, i = 3 the CNPJ into slot 7.
    // When the holder's data are not used the four formulas are still set, to an empty text, and
    // slot 8 tells the report "N".
    for (int i = 0; i < 4; ++i)
        RptPrint.setFormula(4 + i, QString(nomes[i]) + " = " +
                                       LiteralFormulaConsulta(r.usaDados ? valores[i].trimmed() : QString()));
    RptPrint.setFormula(8, QString("vvUsuario_utilizarDados = ") + (r.usaDados ? "'S'" : "'N'"));
    // The state is part of the selection, so a slip settled after the window loaded it is not
    // selected for printing.
    RptPrint.setSelectionFormula("{espelho_conta.num_requerimento} = " + QString::number(g.num) +
                                 " and {espelho_conta.data_ref_requerimento} = " + LiteralFormulaConsulta(g.ref) +
                                 " and {espelho_conta.tipo} = " + QString::number(g.tipo) +
                                 " and {espelho_conta.indice} = " + QString::number(g.indice) +
                                 " and {espelho_conta.situacao} = '0'");
    // The place in the list is the report's table slot, 0 to 11. Inserting or sorting entries
    // would hand the report the wrong tables. R and C tell which of the two databases holds each
    // one.
    const QStringList arquivos{Monta_NomeTabela(R, "REQUERIMENTO"),     Monta_NomeTabela(R, "ESPELHO_CONTA"),
                               Monta_NomeTabela(R, "FATURAMENTO"),      Monta_NomeTabela(C, "BAIRRO"),
                               Monta_NomeTabela(C, "LOCALIDADE"),       Monta_NomeTabela(C, "LOGRADOURO"),
                               Monta_NomeTabela(C, "MUNICIPIO"),        Monta_NomeTabela(R, "SERVICO"),
                               Monta_NomeTabela(C, "CONTROLE"),         Monta_NomeTabela(C, "CONTROLEIMPRESSAO"),
                               Monta_NomeTabela(R, "ORCAMENTO"),        Monta_NomeTabela(R, "TIPO_REQUERIMENTO")};
    for (int i = 0; i < arquivos.size(); ++i)
        RptPrint.setDataFile(i, arquivos[i]);
    // Emptied first, because just the registered slip fills slot 12; Conta.rpt must not meet a
    // table left there.
    for (int i = 12; i <= 14; ++i)
        RptPrint.setDataFile(i, QString());
    if (r.fichaComp) {
        RptPrint.setDataFile(12, Monta_NomeTabela(C, "CEDENTE"));
        RptPrint.setReportFileName(r.pasta + Define_RelatorioFichaComp(12));
    } else {
        RptPrint.setReportFileName(r.pasta + "/Conta.rpt");
    }
    Conecta_Relatorio(RptPrint);
    // From setSubreportToChange on, the setters act on the named subreport. Each of the three
    // therefore gets its own selection, its single table in slot 0 and its own connection, with
    // the other slots emptied.
    for (const char *sub : {"DadosAdicionaisUsuario11", "DadosAdicionaisUsuario11_2", "DadosAdicionaisUsuario11_3"}) {
        RptPrint.setSubreportToChange(sub);
        RptPrint.setSelectionFormula("{DadosAdicionaisUsuario11.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} "
                                     "and {DadosAdicionaisUsuario11.Data_ref_requerimento} = "
                                     "{?Pm-REQUERIMENTO.data_ref_requerimento} and {DadosAdicionaisUsuario11.Tipo_reg} = 2");
        RptPrint.setDataFile(0, Monta_NomeTabela(C, "DADOSADICIONAISUSUARIO11"));
        for (int i = 0; i <= 5; ++i)
            RptPrint.setFormula(i, QString());
        for (int i = 1; i <= 15; ++i)
            RptPrint.setDataFile(i, QString());
        Conecta_Relatorio(RptPrint);
    }
    // Back to the main report, so that what the caller sets next does not land in the last
    // subreport.
    RptPrint.setSubreportToChange(QString());
    Conecta_Relatorio(RptPrint);
}

int PosicaoInicialEtiqueta(const QString &texto)
{
    static const QRegularExpression numero("^\\s*[+-]?\\d+");
    // Just the leading number counts: " 12b" gives 12, "3,5" gives 3. Text without one gives 0,
    // and so does a number too large for an int, since toInt fails. A negative number passes
    // through as it is; GravaEtiquetaRequerimento treats it like 1.
    const QRegularExpressionMatch m = numero.match(texto);
    return m.hasMatch() ? m.captured(0).trimmed().toInt() : 0;
}

void GravaEtiquetaRequerimento(db::Connection &contas, const QString &tabela, int inicio, const QString &numero,
                               const QString &nome, const QString &tipo)
{
    const QString t = TabelaContas(contas, tabela);
    // The whole work table is replaced, not just one request's rows. In one transaction, a failed
    // insert does not leave the table emptied.
    db::Transaction tr(contas);
    contas.exec("DELETE FROM " + t);
    // With `inicio` 4 this writes blank rows 1, 2 and 3; with 1 or less it writes none. valor01 is
    // 0 on a blank row and 1 on the label.
    for (int k = 1; k < inicio; ++k)
        contas.exec("INSERT INTO " + t + " (Indice, Campo01, campo03, Campo04, valor01) VALUES (?, '', '', '', 0)",
                    {indiceEtiqueta(k)});
    contas.exec("INSERT INTO " + t + " (Indice, Campo01, Campo02, campo03, valor01) VALUES (?, ?, ?, ?, 1)",
                {indiceEtiqueta(inicio > 1 ? inicio + 1 : 1), numero.trimmed(), nome.trimmed(), tipo.trimmed()});
    tr.commit();
}

void ConfiguraEtiquetaRequerimento(rpt::Relatorio &RptPrint, const QString &pasta, const QString &tabela)
{
    const QString C = estado().NomeBancodeDados_Contas;
    RptPrint.Reset();
    RptPrint.setReportFileName(pasta + "/requerimentoetiqueta.rpt");
    RptPrint.setSubreportToChange(QString());
    // Again the place is the slot, 0 to 10. The repeated names are separate slots of the report,
    // so removing a duplicate would shift those after it.
    const QStringList arquivos{"USUARIO", "DADOSADICIONAISUSUARIO11", "LOGRADOURO", "USUARIO", tabela, "BAIRRO",
                               "LOGRADOURO", "LOCALIDADE", "MUNICIPIO", "LOCALIDADE", "MUNICIPIO"};
    for (int i = 0; i < arquivos.size(); ++i)
        RptPrint.setDataFile(i, Monta_NomeTabela(C, arquivos[i]));
    RptPrint.setDataFile(11, QString());
    for (int i = 0; i <= 6; ++i)
        RptPrint.setFormula(i, QString());
    for (int i = 0; i <= 2; ++i)
        RptPrint.setSortField(i, QString());
    Conecta_Relatorio(RptPrint);
}

} // namespace rq::consulta
