/*
 * Works on accounts tables through whichever connection the caller passes, with qualified table
 * names so that the same SQL runs from either. Drawing a slip number goes through registra, which
 * takes the counter row before it looks at the guide's registrations, so workstations queue on
 * that row. Its two public entries differ in who owns the transaction and who handles a failure.
 * Short sequences go through sequencialGuia in both directions, and the report name depends on the
 * bank of the first Cedente row.
 */
#include "common/cedente.h"
#include "common/digitos.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/validacao.h"
#include "platform/db/banco.h"
#include "common/estado/estado.h"

#include <optional>

namespace rq {

namespace {

// The connection is only borrowed: the caller's own, or the shared accounts connection from the
// global state when null.
db::Connection &contas(db::Connection *c)
{
    return c ? *c : *estado().Conexao_Contas;
}

// The name is qualified with the accounts database, so a connection opened on the request database
// finds the table too.
QString tabela(db::Connection &c, const QString &nome)
{
    return c.tableName(estado().NomeBancodeDados_Contas, nome);
}

// The registration of a guide that decides whether a new number is needed:
// the one waiting to be sent, else the one sent last.
struct Registro {
    // False when the guide has no row at all; the other fields then mean nothing.
    bool achou = false;
    QString numero;
    QDate vencimento;
    db::Dinheiro valor;

    // Both the due date and the value must be equal for a number to be reused: a slip registered
    // at 100.00 and now worth 120.00 needs a new number even with the same due date.
    bool confere(const DadosFichaComp &g) const { return achou && vencimento == g.DataVencimento && valor == g.ValorGuia; }
};

// The order is Tipo, Indice, Num_guia, Data_ref. The WHERE clauses and INSERT column lists that
// use it name the columns in this same order, so a change here must be made in all of them.
db::Binds chave(const DadosFichaComp &g)
{
    return {g.Tipo, g.Indice, g.Num_guia, g.Data_ref};
}

// Rows with a negative NumArqGuiasComRegistro are left out. With rows numbered 0, 7 and 9 the 0
// row wins; without it, 9 does. The highest CodGuiasComRegistro settles ties.
Registro buscaRegistro(db::Connection &c, const DadosFichaComp &g)
{
    // The one waiting to be sent (latest written), else the one sent last.
    const db::Rows r = c.query("SELECT GuiaCodBarras, DataVencimento, ValorGuia FROM " + tabela(c, "GuiasComRegistro") +
                                   " WHERE Tipo = ? AND Indice = ? AND Num_guia = ? AND Data_ref = ? AND "
                                   "NumArqGuiasComRegistro >= 0 ORDER BY CASE WHEN NumArqGuiasComRegistro = 0 THEN 0 "
                                   "ELSE 1 END, NumArqGuiasComRegistro DESC, CodGuiasComRegistro DESC LIMIT 1",
                               chave(g));
    Registro reg;
    if (r.isEmpty())
        return reg;
    reg.achou = true;
    reg.numero = r.front().text("GuiaCodBarras").trimmed();
    reg.vencimento = r.front().dateTime("DataVencimento").date();
    reg.valor = db::Dinheiro::deVariant(r.front().value("ValorGuia"));
    return reg;
}

// `propria`: in a savepoint of its own, so a failure caught here leaves
// nothing; without it the caller's transaction covers the writes.
QString registra(db::Connection &c, const DadosFichaComp &g, bool propria)
{
    const QString guias = tabela(c, "GuiasComRegistro");
    // Empty when the caller's transaction covers the writes. When filled, leaving by an exception
    // or by a return without commit undoes them.
    std::optional<db::Transaction> t;
    if (propria)
        t.emplace(c);
    // The counter row first, held to the end of the transaction: the check
    // that follows then sees every registration of the guide another
    // workstation made, and no two workstations get the same number.
    const QString contador = tabela(c, "sequencial_contas");
    // One statement both increments and reads the counter, so the value returned is ours alone
    // while the row is held. No row comes back when the counter table is empty.
    const db::Rows s = c.query("UPDATE " + contador + " SET sequencial = sequencial + 1 RETURNING sequencial, data_ref");
    const Registro atual = buscaRegistro(c, g);
    if (atual.confere(g)) {
        // Registered already: the counter goes back to where it was.
        if (!s.isEmpty())
            c.exec("UPDATE " + contador + " SET sequencial = sequencial - 1");
        // Committed although the counter ends unchanged, which ends our transaction and its hold
        // on the counter row.
        if (t)
            t->commit();
        return atual.numero;
    }
    // Without a counter row no number can be drawn; the empty answer comes before any registration
    // is touched.
    if (s.isEmpty())
        return {};

    const QString ref = s.front().text("data_ref").trimmed();
    // Six digits of the counter, then month and two-digit year of its data_ref: sequence 123 with
    // "202405" gives "0001230524". The reference is the counter's own, not the guide's.
    const QString numero = zeros(s.front().integer("sequencial"), 6) + ref.mid(4, 2) + ref.mid(2, 2);

    // Nothing registered yet (the counter row we hold keeps it so): nothing
    // to replace.
    if (atual.achou && !atual.numero.isEmpty())
        c.exec("UPDATE " + guias + " SET TipoEnvio = 2 WHERE GuiaCodBarras = ? AND TipoEnvio IN (0, 1)"
               " AND Tipo = ? AND Indice = ? AND Num_guia = ? AND Data_ref = ?"
               " AND EXISTS (SELECT 1 FROM " + guias + " e WHERE e.GuiaCodBarras = ? AND e.NumArqGuiasComRegistro > 0)",
               db::Binds{atual.numero} + chave(g) + db::Binds{atual.numero});
    // The guide keeps one registration waiting to be sent: the new one.
    if (atual.achou)
        c.exec("DELETE FROM " + guias + " WHERE Tipo = ? AND Indice = ? AND Num_guia = ? AND Data_ref = ?"
               " AND NumArqGuiasComRegistro = 0",
               chave(g));

    // The issue date written is never later than the due date: a missing or later one is replaced
    // by the due date.
    QDate emissao = g.DataEmissao;
    if (!emissao.isValid() || emissao > g.DataVencimento)
        emissao = g.DataVencimento;
    // NumArqGuiasComRegistro 0 marks the row as waiting to be sent, which is what buscaRegistro
    // looks for first on the next call.
    c.exec("INSERT INTO " + guias + " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao,"
           " DataVencimento, ValorGuia, GuiaCodBarras) VALUES (?, ?, ?, ?, 0, 1, ?, ?, ?, ?)",
           chave(g) + db::Binds{emissao, g.DataVencimento, g.ValorGuia.paraBanco(), numero});
    // The history gets one row for each number drawn and is not touched by the DELETE above, so
    // replaced numbers remain traceable there.
    c.exec("INSERT INTO " + tabela(c, "GuiasComRegistro_Hist") +
               " (GuiaCodBarras, Tipo, Indice, Num_guia, Data_ref, Data_registro, ValorGuia) VALUES (?, ?, ?, ?, ?, " +
               c.dialect().now() + ", ?)",
           db::Binds{numero} + chave(g) + db::Binds{g.ValorGuia.paraBanco()});
    if (t)
        t->commit();
    return numero;
}

// Translates between a slip number and its row's Sequencial. The width only pads the answer:
// sequence 42 becomes "00000000042" at 11 digits and "0000042" at 7. `codigo` serves only to tell
// the two callers apart in the error text.
QString sequencialGuia(const QString &texto, int modo, int largura, const QString &codigo, db::Connection &c)
{
    const QString depara = tabela(c, "GuiasComRegistroDePara");
    const QString problema = "Houve um problema inesperado. Entre em contato com a empresa desenvolvedora. [%1X00%2]";
    if (modo == 0) {
        const QString numero = texto.trimmed();
        const db::Binds num{numero};
        // Most numbers come here once, fresh: paired in one statement, which
        // draws no sequence value for a number paired already (by us or by
        // another workstation first); that one is read.
        QVariant v = c.scalar("INSERT INTO " + depara + " (GuiaCodBarras) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM " +
                                  depara + " WHERE GuiaCodBarras = ?) ON CONFLICT DO NOTHING RETURNING Sequencial",
                              {numero, numero});
        // No row came back from the INSERT because the number was paired already, here or by
        // another workstation; the lowest sequence is the one kept in use.
        if (!v.isValid())
            v = c.scalar("SELECT Sequencial FROM " + depara + " WHERE GuiaCodBarras = ? ORDER BY Sequencial LIMIT 1", num);
        if (v.isValid())
            return zeros(v.toLongLong(), largura);
        // Inside a caller's transaction the empty sequence is the failure:
        // the caller rolls back before it says so.
        if (c.transactionDepth() > 0)
            return zeros(0, largura);
        // The text ends with the mode and the caller's code, for example "[0X0019]" for mode 0 at
        // 11 digits.
        caixa::MsgBox(problema.arg("0", codigo), caixa::Critico, "Controle de Dados");
        return zeros(0, largura);
    }
    if (modo == 1) {
        bool ok = false;
        // Leading zeros do not matter, so "0000042" and "00000000042" both look up 42. Text that
        // is not a number skips the query and is reported like an unknown sequence.
        const qint64 sequencia = texto.trimmed().toLongLong(&ok);
        const QVariant v = ok ? c.scalar("SELECT GuiaCodBarras FROM " + depara + " WHERE Sequencial = ?", {sequencia}) : QVariant();
        if (v.isValid())
            return v.toString().trimmed();
        caixa::MsgBox(problema.arg("1", codigo), caixa::Critico, "Controle de Dados");
        return zeros(0, largura);
    }
    return texto;
}

} // namespace

DadosCedente Limpa_DadosCedente()
{
    return DadosCedente();
}

// Always returns a record: with no matching Cedente row the fields keep their empty defaults, so
// callers can tell by Cod_banco being 0.
DadosCedente Busca_Cedente(int banco, int agencia, db::Connection *conexao)
{
    db::Connection &c = contas(conexao);
    DadosCedente d = Limpa_DadosCedente();
    const QString colunas = "SELECT Cod_Banco, Cod_Agencia, Nome_cedente, Codigo_cedente, Local_pagto, Especie, Aceite, Carteira,"
                            " Tipo_carteira, Instrucoes_pagto, DvBanco, DvAgencia, conta, dv_conta, especie_doc, CobrMulta,"
                            " CobrJuros FROM " + tabela(c, "Cedente");
    // The agency is ignored when the bank is below 1.
    const db::Rows r = banco < 1 ? c.query(colunas + " ORDER BY Cod_Banco, Cod_Agencia LIMIT 1")
                                 : c.query(colunas + " WHERE Cod_Banco = ? AND Cod_Agencia = ?", {banco, agencia});
    if (!r.isEmpty()) {
        const db::Row &l = r.front();
        d.Cod_banco = int(l.integer("Cod_Banco"));
        d.Cod_agencia = int(l.integer("Cod_Agencia"));
        d.Nome_cedente = l.text("Nome_cedente");
        d.Codigo_cedente = l.text("Codigo_cedente");
        d.Local_pagto = l.text("Local_pagto");
        d.Especie = l.text("Especie");
        d.Aceite = l.text("Aceite");
        d.Carteira = l.text("Carteira");
        d.Tipo_carteira = int(l.integer("Tipo_carteira"));
        d.instrucoes_pagto = l.value("Instrucoes_pagto");
        d.DvBanco = int(l.integer("DvBanco"));
        d.DvAgencia = int(l.integer("DvAgencia"));
        d.Conta = l.text("conta");
        d.dv_conta = l.text("dv_conta");
        d.especie_doc = l.text("especie_doc");
        d.CobrMulta = l.text("CobrMulta");
        d.CobrJuros = l.text("CobrJuros");
        // The key comes from the row just read, not from the arguments, so the registers also
        // match when the first row was taken by default.
        const db::Rows regs = c.query("SELECT Cod_banco, Cod_agencia, Registro, Indice, Valor FROM " + tabela(c, "CedenteRegistros") +
                                          " WHERE Cod_banco = ? AND Cod_agencia = ? ORDER BY Registro, Indice",
                                      {d.Cod_banco, d.Cod_agencia});
        for (const db::Row &x : regs)
            d.Registros.push_back({int(x.integer("Cod_banco")), int(x.integer("Cod_agencia")), x.text("Registro").trimmed(),
                                   x.text("Indice").trimmed(), x.text("Valor").trimmed()});
        // Kept equal to the size of Registros; code that changes the list must update it as well.
        d.QtdeRegistros = int(d.Registros.size());
    }
    // The name is looked up by bank alone and taken from its lowest agency, whatever agency the
    // Cedente row has.
    const QVariant nome = c.scalar("SELECT nome_banco FROM " + tabela(c, "Banco") + " WHERE Cod_banco = ? ORDER BY Cod_agencia LIMIT 1",
                                   {d.Cod_banco});
    if (nome.isValid())
        d.nome_banco = nome.toString().trimmed();
    return d;
}

// The CNPJ comes from the screen setting when filled, else from the company's CGC, else it stays
// fourteen zeros. The setting counts only when the Controle row exists.
DadosCNPJCedente Busca_CNPJCedente(db::Connection *conexao)
{
    db::Connection &c = contas(conexao);
    DadosCNPJCedente d;
    d.CNPJ = "00000000000000";
    // The screen name is compared without regard to case; if several systems hold the setting, the
    // first by Sistema is used.
    const QString tela = c.scalar("SELECT valor FROM " + tabela(c, "ControleTelas") + " WHERE " +
                                      c.dialect().ciEquals("tela", "?") + " AND Indice = 5 ORDER BY Sistema LIMIT 1",
                                  {QString("FrmEnvioFichaComRegistro")})
                             .toString()
                             .trimmed();
    const db::Rows r = c.query("SELECT nome_empresa, CGC FROM " + tabela(c, "Controle") + " WHERE cod_controle = 1");
    if (!r.isEmpty()) {
        d.Nome = r.front().text("nome_empresa").trimmed();
        const QString cgc = r.front().text("CGC").trimmed();
        if (!tela.isEmpty())
            d.CNPJ = tela;
        else if (!cgc.isEmpty())
            d.CNPJ = cgc;
    }
    // Applied last, so whichever source supplied the value goes through the same treatment.
    d.CNPJ = Caracteres_CNPJ(d.CNPJ);
    return d;
}

QString Registra_GuiaComRegistro(const DadosFichaComp &guia, db::Connection *conexao)
{
    db::Connection &c = contas(conexao);
    QString numero;
    // Each attempt runs registra from the start in a transaction of its own, so a retry finds
    // nothing left from the failed one. The number is assigned only after its commit.
    Protecao p;
    if (!p([&] { numero = registra(c, guia, true); }))
        return {};
    return numero;
}

QString Registra_GuiaNaTransacao(const DadosFichaComp &guia, db::Connection &conexao)
{
    return registra(conexao, guia, false);
}

// Differs from the 7-digit routine only in width and error code; both read and write the same
// pairing table, so one slip number has one sequence in either width.
QString Busca_SequencialGuia11(const QString &texto, int modo, db::Connection *conexao)
{
    return sequencialGuia(texto, modo, 11, "19", contas(conexao));
}

QString Busca_SequencialGuia7(const QString &texto, int modo, db::Connection *conexao)
{
    return sequencialGuia(texto, modo, 7, "18", contas(conexao));
}

// The position in the list is the report type that callers pass, so new names go at the end and
// existing ones keep their place.
QString Define_RelatorioFichaComp(int tipoRelatorio, db::Connection *conexao)
{
    static const char *const nomes[] = {
        "\\contacompletaA4_FichaComp",        "\\contacompleta_FichaComp",
        "\\certidaodebitocpagto_FichaComp",   "\\ContaDupla1_FichaComp",
        "\\contaquitacao_debito_FichaComp",   "\\da_cobrancaamig_FichaComp",
        "\\da_cobrancaamigparc_FichaComp_carne", "\\da_cobrancaamigparc_FichaComp_protesto",
        "\\da_cobrancaamigparc_FichaComp",    "\\reavisocontacpagtocompleto_FichaComp",
        "\\reavisocontacpagtocompletoA4_FichaComp", "\\ReavisoDuploCPagtoCompleto_FichaComp",
        "\\Conta_FichaComp"};
    // An unknown type gives an empty name before the database is read.
    if (tipoRelatorio < 0 || tipoRelatorio >= int(std::size(nomes)))
        return {};
    // Bank 0 asks for the first Cedente row. For type 1, bank 756 or 237 gives
    // "\contacompleta_FichaCompGeral.rpt" and other banks "\contacompleta_FichaComp.rpt".
    const int banco = Busca_Cedente(0, 0, conexao).Cod_banco;
    return QString(nomes[tipoRelatorio]) + (banco == 756 || banco == 237 ? "Geral" : "") + ".rpt";
}

} // namespace rq
