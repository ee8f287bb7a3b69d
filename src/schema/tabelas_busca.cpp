// The indexes the customer and request searches run on.

#include "platform/db/dialeto.h"
#include "schema/tabelas.h"

#include <span>
#include <tuple>

namespace schema {

namespace {
void indicesBuscaRegistro(Registro &r); // the expression and partial indexes
} // namespace

void tabelasBusca(Registro &r)
{
    r.tabela(Banco::Contas, "USUARIO")
        .indice("idx_end_imo", {"end_imo"})
        .indice("idx_rota", {"quadrante_zona", "sub_quadrante_rota", "setor", "quadra"})
        .indice("idx_cadlote", {"CadSetor", "CadQuadra"});
    r.tabela(Banco::Contas, "logradouro").indice("idx_bairro", {"cod_bairro"});
    r.tabela(Banco::Contas, "bairro").indice("idx_localidade", {"cod_localidade"});
    r.tabela(Banco::Contas, "localidade").indice("idx_municipio", {"cod_municipio"});
    r.tabela(Banco::Contas, "DA_CERTIDAO").indice("idx_distribuicao", {"num_distribuicao"});
    r.tabela(Banco::Requerim, "REQUERIMENTO")
        .indice("idx_end_requerente", {"end_requerente"})
        .indice("idx_end_servico", {"end_servico"})
        .indice("idx_mapa_cadastral", {"mapa_cadastral"});
    r.tabela(Banco::Requerim, "PEDIDO_LIGACAO").indice("idx_pedido", {"num_pedido", "ano_pedido"});
    r.tabela(Banco::Requerim, "OS").indice("idx_requerimento", {"num_requerimento", "data_ref_requerimento"});
    // The closing window's load reads these by the work order or the request.
    r.tabela(Banco::Requerim, "OS_AGENDAMENTO").indice("idx_agendamento_os", {"num_os", "ano_os"});
    r.tabela(Banco::Requerim, "OS_Classif").indice("idx_classif_os", {"num_os", "ano_os"});
    r.tabela(Banco::Requerim, "REQUERIMENTO")
        .indice("idx_requerimento_orig", {"num_requerimento_orig", "data_ref_requerimento_orig"});
    r.tabela(Banco::Requerim, "Requerimento_AltCad").indice("idx_altcad_requerimento", {"num_requerimento", "data_ref_requerimento"});
    r.tabela(Banco::Contas, "DadosAdicionaisUsuario13").indice("idx_dau13_os", {"Num_OS", "Ano_OS"});
    r.tabela(Banco::Contas, "DADOSADICIONAISUSUARIO02").indice("idx_dau02_pedido", {"num_pedido", "ano_pedido"});
    r.tabela(Banco::Contas, "DADOSADICIONAISUSUARIO09").indice("idx_dau09_pedido", {"Num_pedido", "Ano_pedido"});
    indicesBuscaRegistro(r);
}

namespace {

// Case- and accent-insensitive prefix searches run on the folded column;
// the index must hold that same expression, so it is written per backend.
struct IndiceDobrado {
    bool contas;
    const char *tabela;
    const char *coluna;
};

// The customer's own name is searched by its list index (below).
const IndiceDobrado kIndicesDobrados[] = {
    {true, "Usuario", "nome_proprietario"},
    {true, "Usuario", "doc_cic"},
    {true, "Usuario", "doc_cic_prop"},
    {true, "Usuario", "doc_rg"},
    {true, "Usuario", "Doc_RG_prop"},
    {true, "Usuario", "Hidrometro"},
    {true, "Logradouro", "nome_logradouro"},
    {true, "Logradouro", "cep"},
    {true, "DadosAdicionaisUsuario06", "InscricaoCad"},
    {false, "Requerimento", "nome_requerente"},
    {false, "OS", "Num_hidrometro"},
    {false, "Pedido_Ligacao", "hidrometro"},
    {false, "Protocolo", "Remetente"},
    {false, "Protocolo", "Especie"},
    {false, "Protocolo", "Prefixo_num"},
};

// Lookups that compare a column with its blanks cut (TRIM(col) = ?): the
// index holds that same expression, or each lookup reads the whole table.
struct IndiceAparado {
    const char *nome;
    const char *tabela;
    const char *colunas;
};

const IndiceAparado kIndicesAparados[] = {
    // The meter already at another connection.
    {"usuario_hidrometro_aparado", "Usuario", "(TRIM(hidrometro))"},
    // The sequences taken at a map place (its leading columns: a block's connections).
    {"usuario_posicao_aparada", "Usuario",
     "(TRIM(Quadrante_zona)), sub_quadrante_rota, setor, quadra, (TRIM(sub_quadra)), lote, (TRIM(sub_lote)), sequencia"},
    // A new connection counts itself in its reading route.
    {"rota_leitura_rota_aparada", "ROTA_LEITURA", "(TRIM(quadrante_zona)), sub_quadrante_rota"},
};

// A connection's transfer writes these by a column their keys do not lead with.
const IndiceAparado kIndicesTransf[] = {
    // Its macro-meter links, also where it is the linked one.
    {"usuario_macro_ligacao", "Usuario_macro", "Cod_ligacao, Cod_ligacao_macro"},
    // The request's direct debit row takes the connection's code.
    {"dau08_requerimento", "DadosAdicionaisUsuario08", "num_requerimento, data_ref_requerimento"},
    // The request's first correspondence address moves to the connection.
    {"dau11_requerimento", "dadosadicionaisusuario11", "Num_Requerimento, Data_ref_requerimento, Tipo_reg, Cod_ligacao"},
};

// What the name list shows beside its order.
const QString kColunasListaNome = "situacao, dv_ligacao, servico, hidrometro, num_imo, compl_imo, end_imo, CadSetor, "
                                  "CadQuadra, CadSubQuadra, CadLote, CadSubLote";

} // namespace

namespace {
void indicesBuscaRegistro(Registro &r)
{
    for (const IndiceDobrado &i : kIndicesDobrados) {
        const QString nome = QString("%1_%2_dobrado").arg(i.tabela, i.coluna).toLower();
        // text_pattern_ops serves LIKE 'prefix%' in any collation.
        r.indiceBusca({i.contas ? Banco::Contas : Banco::Requerim, nome, i.tabela, false,
                       "(" + db::sqliteDialect().fold(i.coluna) + ")",
                       "((" + db::postgresDialect().fold(i.coluna) + ") text_pattern_ops)", {}});
    }
    // The customer name search's list is read from this index alone, in
    // its order (the folded name, the name as bytes, the connection), with
    // the columns its lines show: a broad prefix over a large register reads
    // only the rows up to the list's cap, neither each one's table row nor a
    // sort, and the folded name comes from the index, not folded again per row.
    r.indiceBusca({Banco::Contas, "usuario_nome_ordem", "Usuario", false,
                   "(" + db::sqliteDialect().fold("Nome") + ", Nome, cod_ligacao, " + kColunasListaNome + ")",
                   "((" + db::postgresDialect().fold("Nome") + ") text_pattern_ops, (Nome COLLATE \"C\"), cod_ligacao) "
                   "INCLUDE (" + kColunasListaNome + ")", {}});
    for (const auto &lista : {std::span(kIndicesAparados), std::span(kIndicesTransf)})
        for (const IndiceAparado &i : lista) {
            const QString corpo = QString("(%1)").arg(i.colunas);
            r.indiceBusca({Banco::Contas, i.nome, i.tabela, false, corpo, corpo, {}});
        }
    // The street listing in alphabetical order numbers the streets by
    // their folded name (as bytes), the code breaking ties: read in this
    // order from the index, which also holds the district, neither a sort
    // nor a look-up of each street in its table. PostgreSQL reads an index
    // alone only when it holds every column the statement names, the name
    // under the fold included: with it, the folded name comes from the index
    // too instead of being folded again for each street.
    const auto ordemRuas = [](const db::Dialect &d) {
        return "(" + d.binaryOrder(d.fold("nome_logradouro")) + ", cod_logradouro, cod_bairro)";
    };
    r.indiceBusca({Banco::Contas, "logradouro_ordem_alfabetica", "Logradouro", false, ordemRuas(db::sqliteDialect()),
                   ordemRuas(db::postgresDialect()) + " INCLUDE (nome_logradouro)", {}});
    // The street register's box lists every street by its name, the code
    // breaking ties: read in that order from this index alone, no sort of
    // the whole register at each opening.
    const QString nomeCodigo = "(nome_logradouro, cod_logradouro)";
    r.indiceBusca({Banco::Contas, "logradouro_nome_codigo", "Logradouro", false, nomeCodigo, nomeCodigo, {}});
    // The connection request's opening lists the meter diameters in use:
    // one step of this index per diameter, not a read of every customer.
    r.indiceBusca({Banco::Contas, "usuario_diametro_hidr", "Usuario", false, "(diametro_hidr)", "(diametro_hidr)", {}});
    // The monitoring panel reads a period's requests by their date, its
    // refresh tick the month's numbers past the last one it showed, and the
    // request listing a period's requests in their order: none may read the
    // years of closed requests before them.
    for (const auto &[nome, corpo] : {std::pair{"requerimento_data", "(data_requerimento)"},
                                      std::pair{"requerimento_ref_num", "(data_ref_requerimento, num_requerimento)"}})
        r.indiceBusca({Banco::Requerim, nome, "Requerimento", false, corpo, corpo, {}});
    // The panel reads the open collector items (in 0 or 3): a few beside the
    // years of closed ones every batch leaves, theirs alone in this index.
    const QString itensAbertos = "(num_os, ano_os) WHERE situacao IN (0, 3)";
    r.indiceBusca({Banco::Requerim, "os_coletor_os_aberto", "OS_COLETOR_OS", false, itensAbertos, itensAbertos, {}});
    // The closing of an order marks its collector items by the order alone
    // (the key leads with the batch): one order's, not every batch's items.
    const QString itensDaOS = "(num_os, ano_os)";
    r.indiceBusca({Banco::Requerim, "os_coletor_os_os", "OS_COLETOR_OS", false, itensDaOS, itensDaOS, {}});
    // The work-order listing of a period, by the orders' issue or their end:
    // that period's orders, not the years of closed ones around them.
    for (const auto &[nome, corpo] : {std::pair{"os_emissao", "(data_os_emissao)"},
                                      std::pair{"os_termino", "(data_os_termino)"}})
        r.indiceBusca({Banco::Requerim, nome, "OS", false, corpo, corpo, {}});
    // An order's supervision rows by the order (their key leads with the
    // supervision's number), and a collector batch's orders by the batch
    // (its close takes and frees them): the return run reads these per order
    // and per batch, not the years of orders before them.
    for (const auto &[nome, tabela, corpo] :
         {std::tuple{"os_supervisao_os", "OS_SUPERVISAO", "(num_os, ano_os)"},
          std::tuple{"os_lote_coletor", "OS", "(numarq, dataprocarq)"}})
        r.indiceBusca({Banco::Requerim, nome, tabela, false, corpo, corpo, {}});
    // The listing sums each listed request's budget and open slips by its
    // key, month first: one month's lookups stay within that month's pages
    // of these indexes (the keys lead with the number, and every year of
    // old requests repeats each number between them).
    const QString mesNum = "(data_ref_requerimento, num_requerimento)";
    for (const auto &[nome, tabela] : {std::pair{"orcamento_ref_num", "Orcamento"},
                                       std::pair{"espelho_conta_ref_num", "espelho_conta"}})
        r.indiceBusca({Banco::Requerim, nome, tabela, false, mesNum, mesNum, {}});
    // The write-off's date update reaches its guides' billing lines from
    // the guides' earliest month on, not among the lines of every year.
    r.indiceBusca({Banco::Requerim, "faturamento_ref_num", "FATURAMENTO", false, mesNum, mesNum, {}});
    // The panel reads the orders of a period's requests (and their
    // schedules) by the request, month first for the same reason.
    r.indiceBusca({Banco::Requerim, "os_ref_num", "OS", false, mesNum, mesNum, {}});
    // Whether a zone's month is billed (the month a transfer's charge goes
    // to): the key leads with the connection, and the bills of every month
    // of every zone would be read for one answer.
    const QString mesZona = "(data_ref, quadrante_zona)";
    r.indiceBusca({Banco::Contas, "faturamento_mes_zona", "FATURAMENTO", false, mesZona, mesZona, {}});
    // The requests still to be paid, in the order their writers take them:
    // the write-off's date update looks for them among these, not among the
    // years of closed ones.
    const QString emAberto = "(data_ref_requerimento, num_requerimento) WHERE situacao IN (0, 1)";
    r.indiceBusca({Banco::Requerim, "requerimento_em_aberto", "Requerimento", false, emAberto, emAberto, {}});
    // The same update's guides by their payment date: it reads them, and
    // their billing lines by their keys, not among the years of paid ones.
    const QString pagto = "(Dt_pagto)";
    r.indiceBusca({Banco::Requerim, "espelho_conta_pagto", "espelho_conta", false, pagto, pagto, {}});
    // The requests an order issue takes, in its order: the first issue
    // reads them all, and must not walk the years of closed ones to find them.
    const QString aEmitir = "(data_ref_requerimento, num_requerimento) WHERE situacao IN (0, 1, 2, 90, 96, 97, 95)";
    r.indiceBusca({Banco::Requerim, "requerimento_a_emitir", "Requerimento", false, aEmitir, aEmitir, {}});
    // The connection requests a transfer run left without a connection
    // code, which its closing check lists in this order: few, among the
    // years of requests transferred with theirs.
    const QString semLigacao =
        "(data_ref_requerimento, num_requerimento) WHERE cod_ligacao = 0 AND ArqGeradoContasConsumo = 'S' AND situacao = 5";
    r.indiceBusca({Banco::Requerim, "requerimento_transferido_sem_ligacao", "Requerimento", false, semLigacao,
                   semLigacao, {}});
    // The requests a transfer screen's click can still move, in its order:
    // not along the years of transferred ones, which keep their state.
    const QString aTransferir =
        "(data_ref_requerimento, num_requerimento) WHERE situacao <= 5 AND ArqGeradoContasConsumo <> 'S'";
    r.indiceBusca({Banco::Requerim, "requerimento_a_transferir", "Requerimento", false, aTransferir, aTransferir, {}});
    // A connection request's agreement row has no key: its save clears it
    // and its load reads it by the request, not among every request's rows.
    const QString pedidoAdic03 = "(num_requerimento, data_ref_requerimento)";
    r.indiceBusca({Banco::Requerim, "pedido_ligacaodadosadic03_requerimento", "Pedido_LigacaoDadosAdic03", false,
                   pedidoAdic03, pedidoAdic03, {}});
    // A request's charge marks, as the transfers read them, by the start of
    // their text (the request's key leads it): not among every mark of the
    // year, nor of every year. Only the start: a whole text may pass what
    // a PostgreSQL index entry holds. Not a partial index: PostgreSQL's
    // planner takes no estimate from a partial index's expression, and
    // read every mark by the operation's older index instead.
    const auto marca = [](const db::Dialect &d) {
        const QString inicio = "SUBSTR(LTRIM(AltCad_Novo), 1, 80)";
        return "(Operacao, " + d.binaryOrder(d.likeIgnoresCase() ? "UPPER(" + inicio + ")" : inicio) + ")";
    };
    r.indiceBusca({Banco::Contas, "auditoria_marca_cobrada", "Auditoria", false, marca(db::sqliteDialect()),
                   marca(db::postgresDialect()), {}});
    // One additional-data row per connection; code 0 (not yet created) repeats.
    const QString ligacao = "(cod_ligacao) WHERE cod_ligacao > 0";
    r.indiceBusca({Banco::Contas, "idx_dau_ligacao_unica", "DADOSADICIONAISUSUARIO", true, ligacao, ligacao, {}});
    // The source rows of slips still open and with a value, each kind by
    // its key: the write-off's rebuild starts from them to find their sent
    // copies, not from every copy of the years of paid bills. The condition
    // is the rebuild's own, word for word (a missing state counts as open);
    // its value term keeps the reads of open bills (state "0") on the
    // indexes they had.
    const struct {
        Banco banco;
        const char *nome, *tabela, *chave, *valor;
    } abertas[] = {
        {Banco::Contas, "espelho_conta_nao_baixada", "ESPELHO_CONTA", "(cod_ligacao, data_ref)", "valor_conta"},
        {Banco::Contas, "contaarraste_nao_baixada", "ContaArraste", "(Cod_Ligacao, data_proc, tipo, Indice)",
         "vr_contaarraste"},
        {Banco::Contas, "da_espelho_conta_nao_baixada", "DA_ESPELHO_CONTA", "(Cod_ligacao, data_proc, TipoCta, Indice)",
         "valor"},
        {Banco::Requerim, "espelho_conta_req_nao_baixada", "espelho_conta",
         "(Num_requerimento, Data_ref_requerimento, Tipo, Indice)", "valor"}};
    for (const auto &a : abertas) {
        const QString corpo = QString(a.chave) + " WHERE (situacao IS NULL OR situacao NOT IN ('B', 'C')) AND COALESCE(" +
                              a.valor + ", 0) <> 0";
        r.indiceBusca({a.banco, a.nome, a.tabela, false, corpo, corpo, {}});
    }
    // A batch's rows, read by its number in the order its file lists them
    // (and the pending ones, number 0, when a batch is formed), not among
    // every batch ever sent: without the order SQLite walks the slip index
    // of all batches to spare the sort.
    const QString lote = "(NumArqGuiasComRegistro, Tipo, Indice, Num_guia, Data_ref, CodGuiasComRegistro)";
    r.indiceBusca({Banco::Contas, "guiascomregistro_lote", "GuiasComRegistro", false, lote, lote, {}});
    // A slip under one number waits to be sent once: two workstations
    // queueing it at once would put it twice in the next file (a slip
    // renumbered waits under its old and its new number until the
    // preparation withholds the old one). A queue from before the guard
    // keeps the first pending copy; the later ones are superseded.
    const QString pendente =
        "(Tipo, Indice, Num_guia, Data_ref, GuiaCodBarras) WHERE NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1)";
    r.indiceBusca({Banco::Contas, "guiascomregistro_pendente_unica", "GuiasComRegistro", true, pendente, pendente,
                   "UPDATE GuiasComRegistro SET TipoEnvio = 2 WHERE NumArqGuiasComRegistro = 0 AND TipoEnvio IN (0, 1)"
                   " AND EXISTS (SELECT 1 FROM GuiasComRegistro p WHERE p.NumArqGuiasComRegistro = 0 AND p.TipoEnvio IN (0, 1)"
                   " AND p.Tipo = GuiasComRegistro.Tipo AND p.Indice = GuiasComRegistro.Indice"
                   " AND p.Num_guia = GuiasComRegistro.Num_guia AND p.Data_ref = GuiasComRegistro.Data_ref"
                   " AND p.GuiaCodBarras = GuiasComRegistro.GuiaCodBarras"
                   " AND p.CodGuiasComRegistro < GuiasComRegistro.CodGuiasComRegistro)"});
}
} // namespace

void indicesBuscaDe(db::Connection &c, Banco banco)
{
    for (const IndiceBusca &i : registro().indicesBusca()) {
        if (i.banco != banco)
            continue;
        if (!i.preparo.isEmpty())
            c.exec(i.preparo);
        c.exec(sqlIndiceBusca(i, c.backend()));
    }
}

QVector<IndiceBusca> indicesBuscaRetirados(Banco banco)
{
    if (banco != Banco::Contas)
        return {};
    const QString lista = "Nome, situacao, cod_ligacao, dv_ligacao, servico, hidrometro, num_imo, compl_imo, end_imo, "
                          "CadSetor, CadQuadra, CadSubQuadra, CadLote, CadSubLote";
    const QString lite = db::sqliteDialect().fold("Nome"), pg = "(" + db::postgresDialect().fold("Nome") + ") text_pattern_ops";
    // The name's folded index, and its list index before it held the list's order.
    return {{Banco::Contas, "usuario_nome_dobrado", "Usuario", false, "(" + lite + ")", "(" + pg + ")", {}},
            {Banco::Contas, "usuario_nome_lista", "Usuario", false, "(" + lite + ", " + lista + ")",
             "(" + pg + ") INCLUDE (" + lista + ")", {}}};
}

void indicesBusca(db::Connection &contas, db::Connection &requerim)
{
    indicesBuscaDe(contas, Banco::Contas);
    indicesBuscaDe(requerim, Banco::Requerim);
}

} // namespace schema
