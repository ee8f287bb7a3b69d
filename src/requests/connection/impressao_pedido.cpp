/*
 * Sets up the report control for the connection order's forms: the order on one or two pages, the
 * contract and the bill. Each set-up resets the control, fills the main report's formulas,
 * selection, data files and template, then any sub-reports, and ends with the main report selected
 * again and logged on. The setters act on whichever report setSubreportToChange named last, so the
 * order of calls matters. Small helpers turn screen texts into formula strings, and two checks
 * decide whether a contract or a bill is due.
 */
#include "requests/connection/impressao_pedido.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "platform/db/dinheiro.h"
#include "requests/common/precos.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/impressao.h"

#include <utility>

namespace rq::ligacao {

namespace {

// The flag picks the database the table name is qualified with: true for the accounts one, false
// for the requests one.
QString arquivoPedido(bool contas, const QString &tabela)
{
    const Estado &e = estado();
    return Monta_NomeTabela(contas ? e.NomeBancodeDados_Contas : e.NomeBancodeDados_Requerimento, tabela);
}

using ListaArquivos = QVector<std::pair<bool, QString>>;

// Data files `de`, `de`+1, ... of the part being changed, then empty ones up to `ate`.
void arquivosPedido(rpt::Relatorio &r, const ListaArquivos &tabelas, int ate, int de = 0)
{
    // Slots are positional, so a list must follow the table order of the template it feeds. Slots
    // past the list are blanked up to and including `ate`, so a shorter list leaves no earlier
    // file behind.
    for (int i = 0; i < tabelas.size(); ++i)
        r.setDataFile(de + i, arquivoPedido(tabelas[i].first, tabelas[i].second));
    for (int i = de + int(tabelas.size()); i <= ate; ++i)
        r.setDataFile(i, QString());
}

void limpaFormulasPedido(rpt::Relatorio &r, int de, int ate)
{
    for (int i = de; i <= ate; ++i)
        r.setFormula(i, QString());
}

// A sub-report: its selection, data files, cleared slots and log-on.
void subPedido(rpt::Relatorio &r, const QString &nome, const QString &selecao, const ListaArquivos &tabelas,
               int formulasDe, int formulasAte)
{
    // Everything after this acts on the named sub-report, which stays selected on return. A caller
    // must select the empty name before touching the main report again.
    r.setSubreportToChange(nome);
    r.setSelectionFormula(selecao);
    arquivosPedido(r, tabelas, 15);
    limpaFormulasPedido(r, formulasDe, formulasAte);
    Conecta_Relatorio(r);
}

// The `?Pm-` parameters take the request's key from the main report, so the sub-report follows the
// request being printed and no number is written here. Only tipo_reg is a literal; it tells apart
// the address rows of one request. The two variants differ just in the letter case of the field
// names.
QString enderecoLivrePedido(int tipoReg, bool segundaPagina)
{
    return QString(segundaPagina ? "{DadosAdicionaisUsuario11.Num_Requerimento}" : "{DadosAdicionaisUsuario11.num_requerimento}") +
           " = {?Pm-REQUERIMENTO.num_requerimento} and {DadosAdicionaisUsuario11.Data_ref_requerimento} = "
           "{?Pm-REQUERIMENTO.data_ref_requerimento} and " +
           (segundaPagina ? "{DadosAdicionaisUsuario11.tipo_reg}" : "{DadosAdicionaisUsuario11.Tipo_reg}") + " = " +
           QString::number(tipoReg);
}

void enderecoPedido(rpt::Relatorio &r, const QString &nome, int tipoReg, bool segundaPagina = false)
{
    subPedido(r, nome, enderecoLivrePedido(tipoReg, segundaPagina), {{true, "DADOSADICIONAISUSUARIO11"}}, 0, 4);
}

// Number and reference month identify a request together, so both are tested. The number goes in
// bare, the month as a text literal.
QString selecaoPedido(qint32 numero, const QString &dataRef)
{
    return "{Requerimento.Num_Requerimento} = " + QString::number(numero) +
           " and {Requerimento.data_ref_Requerimento} = " + diversos::LiteralFormula(dataRef.trimmed());
}

QString stubPedido(const QString &emite)
{
    return QString("vExibeCanhoto = ") + (emite == "S" || emite == "P" ? "'N'" : "'S'");
}

} // namespace

// Gives "nome = value" with the whole part padded with zeros to ten digits: 12.50 becomes
// 0000000012.50. A blank box gives a plain 0, and a text that LeValor cannot read counts as zero.
QString FormulaValor(const QString &nome, const QString &caixa)
{
    const QString base = nome + " = ";
    if (caixa.trimmed().isEmpty())
        return base + "0";
    const db::Dinheiro v = requests::LeValor(caixa.trimmed()).value_or(db::Dinheiro());
    QString t = v.texto(2);
    const bool negativo = t.startsWith('-');
    // The sign comes off before padding and goes back in front of the zeros, so -3.50 gives
    // -0000000003.50 and not zeros followed by a minus.
    if (negativo)
        t.remove(0, 1);
    const int ponto = int(t.indexOf('.'));
    // qMax keeps the count from going negative: a whole part of ten digits or more gets no zeros
    // and is not cut.
    return base + (negativo ? "-" : "") + QString(qMax(0, 10 - ponto), '0') + t;
}

QString NaturezaPedido(const QStringList &linhas)
{
    QStringList nomes;
    for (const QString &l : linhas)
        nomes << l.left(30).trimmed();
    return nomes.join(", ");
}

// Joins column 2 of the rows. The first row whose column 1 is blank or absent ends the list, even
// if filled rows follow; a row marked 999999 is skipped and the reading goes on. At most 1000 rows
// are looked at.
QString InscricoesPedido(const QVector<QStringList> &tabela)
{
    QStringList out;
    for (int i = 0; i < tabela.size() && i < 1000; ++i) {
        const QString seq = tabela[i].value(1);
        if (seq.trimmed().isEmpty())
            break;
        if (seq.trimmed() != "999999")
            out << tabela[i].value(2);
    }
    return out.join(", ");
}

// Compares exactly, so `emite` must come already trimmed, as ConfiguraPedido passes it.
bool DuasPaginas(const QString &emite) { return emite == "S" || emite == "C"; }

void ConfiguraPedido(rpt::Relatorio &r, const FormularioPedido &f)
{
    const QString emite = f.emite.trimmed();
    r.Reset();
    r.setSubreportToChange(QString());
    // Clearing comes before the formulas are set; done later it would wipe them.
    limpaFormulasPedido(r, 0, 12);
    r.setFormula(1, FormulaValor("Valor_a_pagar", f.valorAPagar));
    r.setFormula(4, stubPedido(emite));
    if (!f.cidade.isEmpty())
        r.setFormula(12, "Cabec_Cidade = " + diversos::LiteralFormula(f.cidade));
    r.setSelectionFormula(selecaoPedido(f.numero, f.dataRef));
    // Fifteen tables fill slots 0 to 14, and slot 15 is blanked.
    arquivosPedido(r,
                   {{false, "REQUERIMENTO"}, {false, "PEDIDO_LIGACAO"}, {true, "BAIRRO"}, {true, "LOCALIDADE"},
                    {true, "LOGRADOURO"}, {true, "BAIRRO"}, {true, "LOCALIDADE"}, {true, "LOGRADOURO"},
                    {true, "MUNICIPIO"}, {true, "MUNICIPIO"}, {false, "TIPO_LIGACAO"}, {false, "PEDIDO_LIGACAO_TIPO"},
                    {true, "CONTROLE"}, {false, "TIPO_REQUERIMENTO"}, {true, "CONTROLEIMPRESSAO"}},
                   15);
    // Page one of the two-page form ends here. The second address and the sub-reports of
    // Define_SubRelatorios are left to ConfiguraPedidoPagina2.
    if (DuasPaginas(emite)) {
        r.setReportFileName(f.pasta + "\\pedidoligPg01.rpt");
        enderecoPedido(r, "DadosAdicionaisUsuario11", 2);
        r.setSubreportToChange(QString());
        Conecta_Relatorio(r);
        return;
    }
    // The one-page templates take one more street table. It has to be set after arquivosPedido,
    // which has just emptied this slot, and while the main report is still selected.
    r.setDataFile(15, arquivoPedido(true, "LOGRADOURO"));
    if (emite == "A") {
        // These two main-report formulas feed the `?Pm-@` parameters in the contract sub-report's
        // selection below.
        r.setFormula(2, "vvControleTelasIndice = " + QString::number(f.codRequerimento));
        // The system's name differs between editions: the template cannot hold it.
        r.setFormula(3, "vvControleTelasSistema = " + diversos::LiteralFormula(f.sistema));
        r.setReportFileName(f.pasta + "\\pedidolig_contrato.rpt");
        subPedido(r, "pedidolig_contrato",
                  "{CONTROLETELAS.Indice} = {?Pm-@vvControleTelasIndice} and {CONTROLETELAS.Sistema} = "
                  "{?Pm-@vvControleTelasSistema} and {CONTROLETELAS.Tela} = {?Pm-@vvControleTelasTela}",
                  {{true, "CONTROLETELAS"}}, 0, 12);
    } else {
        r.setReportFileName(f.pasta + "\\pedidolig.rpt");
    }
    enderecoPedido(r, "DadosAdicionaisUsuario11", 2);
    enderecoPedido(r, "DadosAdicionaisUsuario11_2", 0);
    Define_SubRelatorios(r);
    // The sub-report calls leave the control on a sub-report or its last reset; selecting the main
    // one here makes the log-on that follows apply to it.
    r.setSubreportToChange(QString());
    Conecta_Relatorio(r);
}

// Sets up page two from scratch, so nothing carries over from page one and the request has to be
// selected again.
void ConfiguraPedidoPagina2(rpt::Relatorio &r, const FormularioPedido &f)
{
    r.Reset();
    r.setSubreportToChange(QString());
    limpaFormulasPedido(r, 0, 12);
    r.setFormula(1, FormulaValor("Valor_Inicial", f.valor));
    r.setFormula(2, FormulaValor("Valor_Final", f.valorAPagar));
    QString pago = "Valor_Pago = 0";
    // With billing type 3 the paid value stays 0. Otherwise a positive vrParcelas wins, and a
    // blank, zero or unreadable one falls back to valorAPagar: 50 against 150 prints 50, 0 against
    // 150 prints 150.
    if (f.tipoCobranca.trimmed() != TextoTipoCobranca(3)) {
        const auto parcelas = requests::LeValor(f.vrParcelas.trimmed());
        if (!f.vrParcelas.trimmed().isEmpty() && parcelas && *parcelas > db::Dinheiro())
            pago = FormulaValor("Valor_Pago", f.vrParcelas);
        else if (!f.valorAPagar.trimmed().isEmpty())
            pago = FormulaValor("Valor_Pago", f.valorAPagar);
    }
    r.setFormula(3, pago);
    r.setSelectionFormula(selecaoPedido(f.numero, f.dataRef));
    arquivosPedido(r,
                   {{false, "REQUERIMENTO"}, {false, "PEDIDO_LIGACAO"}, {true, "LOGRADOURO"}, {true, "BAIRRO"},
                    {true, "CONTROLE"}},
                   15);
    r.setReportFileName(f.pasta + "\\pedidoligPg02.rpt");
    enderecoPedido(r, "DadosAdicionaisUsuario11_2", 0, true);
    ListaArquivos rede{{true, "DADOSADICIONAISUSUARIO02"}};
    // The material table is repeated once for each of six slots, so with the network table slots 0
    // to 6 are filled.
    for (int i = 1; i <= 6; ++i)
        rede.push_back({true, "MATERIALREDERAMAL"});
    subPedido(r, "DadosAdicionaisUsuario02",
              "{DADOSADICIONAISUSUARIO02.Num_Pedido} = {?Pm-PEDIDO_LIGACAO.num_pedido} and "
              "{DADOSADICIONAISUSUARIO02.Ano_Pedido} = {?Pm-PEDIDO_LIGACAO.ano_pedido}",
              rede, 0, 4);
    Define_SubRelatorios(r);
    r.setSubreportToChange(QString());
    Conecta_Relatorio(r);
}

// Needs a template that holds these three sub-reports, and a main report that supplies the
// request's key. Formula slot 0 is not cleared in them. The main report is selected again on
// return.
void Define_SubRelatorios(rpt::Relatorio &r)
{
    subPedido(r, "vPedido_LigacaoDadosAdic07",
              "{PEDIDO_LIGACAODADOSADIC07.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
              "{PEDIDO_LIGACAODADOSADIC07.data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento}",
              {{false, "Pedido_LigacaoDadosAdic07"}}, 1, 4);
    r.setSubreportToChange(QString());
    subPedido(r, "vPedido_LigacaoDadosAdic06",
              "{PEDIDO_LIGACAODADOSADIC06.num_requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
              "{PEDIDO_LIGACAODADOSADIC06.data_ref_requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento}",
              {{false, "Pedido_LigacaoDadosAdic06"}}, 1, 4);
    r.setSubreportToChange(QString());
    subPedido(r, "vPedido_LigacaoDadosAdic03",
              "{Pedido_LigacaoDadosAdic03.Num_Requerimento} = {?Pm-REQUERIMENTO.num_requerimento} and "
              "{Pedido_LigacaoDadosAdic03.Data_ref_Requerimento} = {?Pm-REQUERIMENTO.data_ref_requerimento}",
              {{false, "Pedido_LigacaoDadosAdic03"}, {true, "Convenio"}}, 1, 4);
    r.setSubreportToChange(QString());
}

// Trimmed and upper-cased so that ImprimeContrato's comparison ignores case and outer blanks.
QString CidadeContrato()
{
    return LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTRATOPEDIDOLIG", 1).trimmed().toUpper();
}

bool ImprimeContrato(db::Connection &contas)
{
    const QString cidade = CidadeContrato();
    // A blank setting must stop here: compared further down, it would equal a blank city in
    // Controle and turn the contract on.
    if (cidade.isEmpty())
        return false;
    return contas.scalar("SELECT Cidade FROM Controle LIMIT 1").toString().trimmed().toUpper() == cidade;
}

void ConfiguraContrato(rpt::Relatorio &r, qint32 numero, const QString &dataRef, const QString &pasta)
{
    // The request is named here: after a cancelled form the control holds
    // no selection, and the contract would print every request.
    r.Reset();
    r.setSubreportToChange(QString());
    limpaFormulasPedido(r, 0, 12);
    r.setSelectionFormula(selecaoPedido(numero, dataRef));
    arquivosPedido(r, {{false, "REQUERIMENTO"}}, 15);
    r.setReportFileName(pasta + "\\contratopedidolig.rpt");
    Conecta_Relatorio(r);
}

// True for an amount above zero with billing type 1 or 2. A blank or unreadable amount gives
// false, as does type 3 whatever the amount.
bool CobraConta(const QString &valorAPagar, const QString &tipoCobranca)
{
    if (valorAPagar.trimmed().isEmpty())
        return false;
    const auto v = requests::LeValor(valorAPagar.trimmed());
    const QString t = tipoCobranca.trimmed();
    return v && *v > db::Dinheiro() && (t == TextoTipoCobranca(1) || t == TextoTipoCobranca(2));
}

void ConfiguraContaPedido(rpt::Relatorio &r, const ContaPedido &c)
{
    using diversos::LiteralFormula;
    r.Reset();
    // Folder and template are joined as they are, unlike the other set-ups, so the separator must
    // already be in one of them.
    r.setReportFileName(c.pasta + c.modelo);
    r.setSubreportToChange(QString());
    limpaFormulasPedido(r, 0, 12);
    r.setFormula(1, "Natureza = " + LiteralFormula(c.natureza));
    r.setFormula(2, "vNome_Proprietario = " + LiteralFormula(c.proprietario.trimmed()));
    r.setFormula(3, "vInscricaoCadastral = " + LiteralFormula(c.inscricao));
    const char *nomes[] = {"vvUsuario_Nome", "vvUsuario_RG", "vvUsuario_CPF", "vvUsuario_CNPJ"};
    const QString valores[] = {c.nome, c.rg, c.cpf, c.cnpj};
    // Slots 5 to 8 are set even when the user's data is not wanted, then with empty texts, and
    // slot 9 tells the template which case it is.
    for (int i = 0; i < 4; ++i)
        r.setFormula(5 + i, QString(nomes[i]) + " = " + LiteralFormula(c.usaDados ? valores[i].trimmed() : QString()));
    r.setFormula(9, QString("vvUsuario_utilizarDados = ") + (c.usaDados ? "'S'" : "'N'"));
    // The brackets round the status tests are needed: `and` binds tighter than `or`, so without
    // them bills of other requests would match on status alone.
    r.setSelectionFormula("{espelho_conta.num_requerimento} = " + QString::number(c.numero) +
                          " and {espelho_conta.data_ref_requerimento} = " + LiteralFormula(c.dataRef.trimmed()) +
                          " and ({Faturamento.situacao} = '1' or {Faturamento.situacao} = 'I' or "
                          "{Faturamento.situacao} = '2' or {Faturamento.situacao} = 'i')");
    ListaArquivos arquivos{{false, "REQUERIMENTO"}, {false, "ESPELHO_CONTA"}, {false, "FATURAMENTO"},
                           {true, "BAIRRO"},        {true, "LOCALIDADE"},     {true, "LOGRADOURO"},
                           {true, "MUNICIPIO"},     {false, "SERVICO"},       {true, "CONTROLE"},
                           {true, "CONTROLEIMPRESSAO"}, {false, "ORCAMENTO"}, {false, "TIPO_REQUERIMENTO"}};
    // The list above fills slots 0 to 11, so this table lands in slot 12, which is otherwise
    // blanked.
    if (c.fichaComp)
        arquivos.push_back({true, "CEDENTE"});
    arquivosPedido(r, arquivos, 15);
    // All three sub-reports show the same address type here, while the order form uses type 0 for
    // its second one.
    for (const char *sub : {"DadosAdicionaisUsuario11", "DadosAdicionaisUsuario11_2", "DadosAdicionaisUsuario11_3"})
        enderecoPedido(r, sub, 2);
    r.setSubreportToChange(QString());
    Conecta_Relatorio(r);
}

} // namespace rq::ligacao
