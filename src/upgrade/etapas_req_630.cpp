// Request steps of the blocks 6.0.30 and 6.0.31: operators' print groups,
// request-type and team switches, the PIX and QR-code columns of request
// guides, web-portal columns, economies per category, the transfer log,
// birth dates, accounting columns and the paid-bill requests' removal; and
// the last block of our own.
#include "schema/tabelas.h"
#include "upgrade/catalogo.h"
#include "upgrade/conversao.h"
#include "upgrade/etapas_req.h"
#include "upgrade/validacao.h"

#include <algorithm>

namespace upgrade::detalhe {

namespace {

using P = Preenchimento;

// Builds the one-operation step for a whole table: create it from the registry's shape, and count
// the step as done once the table exists. The registry's spelling of the name is copied into t
// because the check runs later, when this call's locals are gone.
EtapaReq tabelaNova(const char *nome, const char *versao, const char *rotulo, const char *erro, const char *tabela)
{
    const QString t = tabelaReq(tabela).nome;
    return {passo(nome, versao, rotulo, erro), {criaTabela(tabelaReq(tabela))}, [t](Contexto &ctx) { return ctx.c.tableExists(t); }, true};
}

// Whether the column is narrower than the registry's: a SMALLINT where an
// INT goes, a shorter text.
bool maisEstreita(Contexto &ctx, const ColunaAnterior &a)
{
    // A missing table, a missing column or a column read without a model type all answer false.
    // Callers therefore skip the widening in those cases instead of failing on it.
    const auto t = leTabela(ctx.c, a.tabela);
    const ColunaLida *c = t ? t->coluna(a.coluna) : nullptr;
    if (!c || !c->tipoModelo)
        return false;
    // Only growth counts. A VARCHAR(20) where the registry has 60 is narrower, while one of 60 or
    // 80 is not, so longer columns are never cut down. The size must be above zero, which leaves
    // out a text read without a positive length.
    const schema::Tipo nova = colunaReq(a.tabela, a.coluna).tipo;
    if (nova.kind == schema::Kind::VarChar)
        return c->tipoModelo->kind == schema::Kind::VarChar && c->tipoModelo->tamanho > 0 && c->tipoModelo->tamanho < nova.tamanho;
    // For numbers, SMALLINT to INT is the one pair accepted; any other difference of kind is left
    // as it stands.
    return c->tipoModelo->kind == schema::Kind::SmallInt && nova.kind == schema::Kind::Int;
}

// Columns widened to the keys they hold, where a database still has them
// as the steps made them.
EtapaReq alarga(const char *nome, const char *erro, const QVector<ColunaAnterior> &colunas)
{
    // Each change is guarded by maisEstreita, evaluated against the database when the step runs,
    // so one column already widened does not stop the others. The capture is by value since a
    // refers to the list's element only while this loop runs.
    QVector<Op> ops;
    for (const ColunaAnterior &a : colunas)
        ops << seNecessario(alteraColuna(tabelaReq(a.tabela).nome, colunaReq(a.tabela, a.coluna),
                                         colunaReq(a.tabela, a.coluna, a.tipo)),
                            [a](Contexto &ctx) { return maisEstreita(ctx, a); });
    return {passo(nome, "", "", QString::fromUtf8(erro)), ops,
            [colunas](Contexto &ctx) {
                // Done as soon as no listed column is narrow. An absent table or column passes
                // too, because maisEstreita answers false for it.
                for (const ColunaAnterior &a : colunas)
                    if (maisEstreita(ctx, a))
                        return false;
                return true;
            },
            true};
}

// Rows that repeat a key the registry declares, or lack part of it: the
// table keeps them and goes without the key (or the NOT NULL), and one line
// of the upgrade log says so.
bool linhasImpedem(Contexto &ctx, const QString &tabela, const QStringList &colunas, bool repetidas, const QString &o)
{
    const QString lista = colunas.join(", ");
    // The join puts the test between the names: for columns A and B it gives "A IS NULL OR B IS
    // NULL", the closing IS NULL serving the last one. The list must therefore hold at least one
    // column. Repeated rows are counted only when asked for and when no NULL was found, by
    // grouping on all the columns together: (1,1) and (1,2) are different keys, two rows of (1,1)
    // are not.
    const bool impedida =
        ctx.c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE " + colunas.join(" IS NULL OR ") + " IS NULL").toLongLong() > 0 ||
        (repetidas && ctx.c.scalar("SELECT COUNT(*) FROM (SELECT " + lista + " FROM " + tabela + " GROUP BY " + lista +
                                   " HAVING COUNT(*) > 1) r").toLongLong() > 0);
    // The log line is written here, at each call that finds such rows, so a caller should ask only
    // once it knows the change is still needed.
    if (impedida)
        Grava_LogConversao(1, std::int16_t(numeroConversao(schema::kVersaoAtual)), tabela,
                           QString::fromUtf8("%1 (%2) NÃO CRIADA: HÁ LINHAS REPETIDAS OU SEM VALOR").arg(o, lista));
    return impedida;
}

// The collector tables as 4.0.07 made them, brought to the registry's
// shape where a database still has them so: the key columns NOT NULL, the
// keys, the problem remark as wide as the registry's.
QVector<Op> ajustesColetor()
{
    QVector<Op> ops;
    for (const char *nome : {"Os_coletor", "OS_COLETOR_OS", "OS_COLETORBAIXA_PROBL"}) {
        // The two shapes are compared column by column: reg is where the table must arrive, antes
        // is what the older step made. Only their differences become operations, and each still
        // looks at the real table before acting.
        const schema::Tabela reg = tabelaReq(nome), antes = tabelaColetorAnterior(nome);
        const QString t = reg.nome;
        QVector<Mudanca> nulas;
        QStringList colunasNulas;
        for (const schema::Coluna &c : reg.colunas) {
            // The pointer is used without a test, so the older shape must have each column that
            // the registry's table has. A column added to one of these tables in the registry must
            // also be in tabelaColetorAnterior.
            const schema::Coluna *a = antes.coluna(c.nome);
            // A column whose type differs takes this branch alone. Its nullability is not
            // collected below, but both full shapes go to alteraColuna.
            if (!(a->tipo == c.tipo)) {
                const schema::Coluna nova = c;
                ops << seNecessario(alteraColuna(t, c, *a), [t, nova](Contexto &ctx) {
                    // Runs only on a measured width below the registry's; a width of zero or less,
                    // and one equal or greater, leave the column alone.
                    const int n = larguraColuna(ctx.c, t, nova.nome);
                    return n > 0 && n < nova.tipo.tamanho;
                });
            } else if (a->notNull != c.notNull) {
                nulas << Mudanca{c, *a};
                colunasNulas << c.nome;
            }
        }
        // The table's nullable columns change in a single operation, so they go together or not at
        // all: one NULL in any of them keeps all of them nullable.
        if (!nulas.isEmpty())
            ops << seNecessario(alteraColunas(t, nulas), [t, colunasNulas](Contexto &ctx) {
                // The shape is tested before the rows, and && stops there when nothing is nullable
                // any more. Without that order a finished table would be counted again for
                // nothing. Repeated rows do not matter to NOT NULL, hence the false passed on.
                const bool falta = std::any_of(colunasNulas.begin(), colunasNulas.end(),
                                               [&](const QString &c) { return aindaAnulavel(ctx.c, t, c); });
                return falta && !linhasImpedem(ctx, t, colunasNulas, false, "NOT NULL");
            });
        // The key comes after the NOT NULL change of the same table, since a primary key needs
        // columns that refuse NULL.
        if (!reg.chave.isEmpty()) {
            const QStringList chave = reg.chave;
            ops << seNecessario(defineChave(t, chave, {}), [t, chave](Contexto &ctx) {
                // A table that already has a key keeps it, even over other columns; the rows are
                // examined only where there is none.
                const auto lida = leTabela(ctx.c, t);
                return lida && lida->chave.isEmpty() && !linhasImpedem(ctx, t, chave, true, "CHAVE");
            });
        }
    }
    return ops;
}

} // namespace

// Fills the map with the steps, each under the same name that its passo carries, so the two must
// be changed together. No database is touched here: the operations and checks are closures that
// receive a Contexto when a step is run. What they capture is held by value, as this function's
// locals are gone by then.
void etapasReq630(EtapasReq &e)
{
    // The manoeuvre place links as 6.0.00 made them.
    e["rq0003_AlargaLigacoesManobra"] =
        alarga("rq0003_AlargaLigacoesManobra", "Erro no ajuste das tabelas de manobras. BD Requerim. ", ligacoesManobraAnteriores());
    // Same treatment as the manoeuvre links, over another list of older column shapes; alarga
    // leaves out the columns that are already wide enough.
    e["rq0005_AlargaCodigosReq"] = alarga("rq0005_AlargaCodigosReq", "Erro no ajuste dos códigos das tabelas de requerimentos. ",
                                          codigosReqAnteriores());
    // There is no completion check here, and the conditions inside the operations decide what is
    // done. A check on the final shape would stay false for as long as a table kept rows that
    // block its key.
    e["rq0007_AjustaTabelasColetor"] = {
        passo("rq0007_AjustaTabelasColetor", "", "", QString::fromUtf8("Erro no ajuste das tabelas do coletor. BD Requerim. ")),
        ajustesColetor()};
    // Columns an older installation of ours left nullable.
    {
        QVector<Op> ops;
        // One hook for each declared column, so each is handled on its own, unlike the collector
        // tables, where a table's columns change together. Table and column are resolved to the
        // registry's spelling first.
        for (const ColunaNaoNula &n : naoNulasReq()) {
            const QString t = tabelaReq(n.tabela).nome, c = colunaReq(n.tabela, n.coluna).nome;
            ops << gancho("NOT NULL em " + t + "." + c, [t, c](Contexto &ctx) { tornaNaoNula(ctx, 1, t, c); });
        }
        e["rq0006_ColunasNaoNulasReq"] = {passo("rq0006_ColunasNaoNulasReq", "", "", QString::fromUtf8("Erro no ajuste das colunas obrigatórias. BD Requerim. ")),
                                          ops,
                                          [](Contexto &ctx) {
                                              // One column still nullable is enough to keep the
                                              // step unfinished, whatever happened to the others.
                                              for (const ColunaNaoNula &n : naoNulasReq())
                                                  if (aindaAnulavel(ctx.c, n.tabela, n.coluna))
                                                      return false;
                                              return true;
                                          },
                                          true};
    }
    // No appointment is the zero date, which the first issue takes as due;
    // an older build of ours left NULL there on some requests. Month-closing
    // copies keep theirs as the server left them.
    e["rq0008_AgendamentoZeroReq"] = {
        passo("rq0008_AgendamentoZeroReq", "", "", QString::fromUtf8("Erro no ajuste do agendamento dos requerimentos. BD Requerim. ")),
        {gancho("agendamento zero em REQUERIMENTO", [](Contexto &ctx) {
            // The zero date is 1900-01-01 00:00, bound as a value so that its text format does not
            // depend on the server. Only NULLs are touched, so real appointments stay and a second
            // run finds nothing to change.
            if (ctx.principal)
                ctx.c.exec("UPDATE REQUERIMENTO SET data_agendamentoOS = ? WHERE data_agendamentoOS IS NULL",
                           {QDateTime(QDate(1900, 1, 1), QTime(0, 0))});
        })}};
    // The registry's search indexes, on a request database made before
    // them (the accounts side has its own step).
    {
        QVector<Op> ops;
        // The list comes from the registry, so an index declared there for the request database
        // joins this step without a change here.
        for (const schema::IndiceBusca &i : indicesBuscaRegistrados(schema::Banco::Requerim))
            ops << criaIndiceBusca(i);
        e["rq0004_CriaIndicesBuscaReq"] = {
            passo("rq0004_CriaIndicesBuscaReq", "", "", QString::fromUtf8("Erro na criação dos índices de busca. ")), ops};
    }
    e["req6030_CriaTabela_GrupoImp_Operador"] =
        tabelaNova("req6030_CriaTabela_GrupoImp_Operador", "6.0.30 ", " - cria tabela GrupoImp_Operador",
                   "Erro ao criar tabela GrupoImp_Operador (Versão 6.0.30). ", "GrupoImp_Operador");
    // The text given to atualiza is an SQL expression, not a plain value: the letter N needs its
    // own quotes inside the C++ string.
    e["req6030_CriaCampo_TIPO_REQUERIMENTO_Servico_Triagem"] =
        etapaColuna("req6030_CriaCampo_TIPO_REQUERIMENTO_Servico_Triagem", "6.0.30 ", " - Criando campo tabela 'TIPO_REQUERIMENTO'",
                    "Erro ao criar campo 'Servico_Triagem' na tabela TIPO_REQUERIMENTO (Versão 6.0.30). ", "TIPO_REQUERIMENTO",
                    "Servico_Triagem", P::atualiza("'N'"));
    // No inner quotes here, so origem_os is read as a column: existing rows start with the value
    // they already have there, which means that column must exist before this step.
    e["req6030_CriaCampo_TIPO_REQUERIMENTO_origem_os_vist"] =
        etapaColuna("req6030_CriaCampo_TIPO_REQUERIMENTO_origem_os_vist", "6.0.30 ", " - Criando campo tabela 'TIPO_REQUERIMENTO'",
                    "Erro ao criar campo 'origem_os_vist' na tabela TIPO_REQUERIMENTO (Versão 6.0.30). ", "TIPO_REQUERIMENTO",
                    "origem_os_vist", P::atualiza("origem_os"));
    e["req6030_CriaCampo_EQUIPE_MEMBRO_moduloCriLei"] =
        etapaColuna("req6030_CriaCampo_EQUIPE_MEMBRO_moduloCriLei", "6.0.30 ", " - Criando campo tabela 'EQUIPE_MEMBRO'",
                    "Erro ao criar campo 'moduloCriLei' na tabela EQUIPE_MEMBRO (Versão 6.0.30). ", "equipe_membro", "moduloCriLei",
                    P::atualiza("'N'"));
    e["req6031_CriaCampo_espelho_conta_CodLocal_arrecadPagto"] =
        etapaColuna("req6031_CriaCampo_espelho_conta_CodLocal_arrecadPagto", "6.0.31 ", " - Criando campo na tab. ESPELHO_CONTA",
                    "Erro na criação de campo da tab. ESPELHO_CONTA (Versão 6.0.31). ", "espelho_conta", "CodLocal_arrecadPagto", P::padrao());
    // Two columns in one step with different fillings: the first takes the registry's default, the
    // second is given none.
    e["req6031_CriaCampos_equipe_membro"] =
        etapaColunas("req6031_CriaCampos_equipe_membro", "6.0.31 ", {" - Criando campo na tab. EQUIPE_MEMBRO"},
                     "Erro na criação de campo da tab. EQUIPE_MEMBRO (Versão 6.0.31). ", "equipe_membro",
                     {{"supervisor_espelhar", P::padrao()}, {"cod_supervisor_espelhar", P::nenhum()}});
    e["req6031_CriaCampos_ReqLink_requerimentos"] =
        etapaColunas("req6031_CriaCampos_ReqLink_requerimentos", "6.0.31 ", {" - Cria campos na tab. ReqLink_requerimentos"},
                     "Erro na criação de campos na tabela ReqLink_requerimentos (Versão 6.0.31). ", "ReqLink_requerimentos",
                     {{"modelo", P::atualiza("'R'")}, {"email", P::atualiza("''")}});
    e["req6031_CriaCampo_TIPO_REQUERIMENTO_Altera_Economia_BaixaOS"] =
        etapaColuna("req6031_CriaCampo_TIPO_REQUERIMENTO_Altera_Economia_BaixaOS", "6.0.31 ", " - Criando campo tabela 'TIPO_REQUERIMENTO'",
                    "Erro ao criar campo 'Altera_Economia_BaixaOS' na tabela TIPO_REQUERIMENTO (Versão 6.0.31). ", "TIPO_REQUERIMENTO",
                    "Altera_Economia_BaixaOS", P::atualiza("'N'"));
    e["req6031_CriaTabela_OS_ADICIONAL10"] = tabelaNova("req6031_CriaTabela_OS_ADICIONAL10", "6.0.31 ", " - Criando tabela OS_Adiciona10",
                                                        "Erro ao criar tabela OS_Adicional10 (Versão 6.0.31). ", "OS_ADICIONAL10");
    {
        // The check looks only at upload, the last of the two columns added. The order therefore
        // matters: with upload first, a run stopped between the two would look finished and
        // cod_solicitacao would never be added.
        EtapaReq upload{passo("req6031_CriaCampos_ReqLink_upload", "6.0.31 ", " - Cria campos na tab. ReqLink_requerimentos",
                              "Erro na criação de campos na tabela ReqLink_requerimentos (Versão 6.0.31). "),
                        {adicionaReq("ReqLink_requerimentos", "cod_solicitacao", P::atualiza("0")),
                         adicionaReq("ReqLink_requerimentos", "upload", P::atualiza("'N'"))},
                        [](Contexto &ctx) { return ctx.c.columnExists("ReqLink_requerimentos", "upload"); },
                        true};
        // The column of the other table goes in as a further part, under the same step name but
        // with a label that names its own table.
        upload.partes.push_back(etapaColuna("req6031_CriaCampos_ReqLink_upload", "6.0.31 ", " - Cria campos na tab. Tipo_Requerimento",
                                            "Erro na criação de campos na tabela ReqLink_requerimentos (Versão 6.0.31). ", "TIPO_REQUERIMENTO",
                                            "PermiteUploadLink", P::atualiza("'N'")));
        e["req6031_CriaCampos_ReqLink_upload"] = upload;
    }
    e["req6031_CriaTabela_LogTransfDados"] = tabelaNova("req6031_CriaTabela_LogTransfDados", "6.0.31 ", " - Criar tabela LogTransfDados",
                                                        "Erro na criação de tabela LogTransfDados (Versão 6.0.31). ", "LogTransfDados");
    e["req6031_CriaFuncao_func_DtEmissaoRequerimento"] = {
        passo("req6031_CriaFuncao_func_DtEmissaoRequerimento", "6.0.31 ", " - Criar função func_DtEmissaoRequerimento",
              "Erro na criação de função func_DtEmissaoRequerimento (Versão 6.0.31). "),
        {criaFuncao(funcaoRegistrada("func_DtEmissaoRequerimento"))}};
    e["req6031_AlteraCampo_OS_ADICIONAL01_NumPessoas"] = {
        passo("req6031_AlteraCampo_OS_ADICIONAL01_NumPessoas", "6.0.31 ", " - Alterando campo na tab. OS_ADICIONAL01",
              "Erro na modificação do campo NumPessoas tab. OS_ADICIONAL01 - BD Requerim (Versão 6.0.31). "),
        {gancho("NumPessoas inteiro", [](Contexto &ctx) {
            // The type is read when the step runs, and the change is made only for a SMALLINT. A
            // missing table or column, an unread type or a column that is already wider ends the
            // hook without an error, which also makes it harmless to repeat.
            const auto t = leTabela(ctx.c, "OS_Adicional01");
            const ColunaLida *c = t ? t->coluna("NumPessoas") : nullptr;
            if (!c || !c->tipoModelo || c->tipoModelo->kind != schema::Kind::SmallInt)
                return;
            const schema::Coluna nova = colunaReq("OS_Adicional01", "NumPessoas");
            // The operation is built and executed at once with the hook's own context. It needs
            // both shapes, the registry's and the same column as SMALLINT.
            alteraColuna("OS_Adicional01", nova, colunaReq("OS_Adicional01", "NumPessoas", schema::SmallInt()))->executa(ctx);
        })}};
    // Runs in every pass; a failure is the step's box like any other (the
    // old step cleared it silently), and the pattern is bound.
    e["req6031_ExcluiReqContasQuitadas"] = {
        passo("req6031_ExcluiReqContasQuitadas", "", "", "Erro na exclusão dos requerimentos de contas quitadas (Versão 6.0.31). "),
        {gancho("requerimentos de contas quitadas", [](Contexto &ctx) {
            // The wildcard stands only at the end: a remark "CONTAS QUITADAS 2010" goes, "VER
            // CONTAS QUITADAS" stays. A NULL remark never matches LIKE, and requests of types
            // other than 0 are kept whatever their remark says.
            ctx.c.exec("DELETE FROM requerimento WHERE tipo_requerimento = 0 AND observacaoreq LIKE ?", {QString("CONTAS QUITADAS%")});
        })}};
    struct Pix {
        const char *nome, *coluna, *processo;
    };
    // Four steps that differ only in step name, column and label text, so they are built from a
    // small table. The last one gives the column as qrCode while its label writes QRCode; only the
    // first is used to find the column.
    for (const Pix &p : {Pix{"req7001_Cria_imgQRCode_ESPELHO_CONTA", "imgQRCode", "Criando campo imgQRCode na Tabela ESPELHO_CONTA"},
                         Pix{"req7001_Cria_InfoAdicPIX_ESPELHO_CONTA", "InfoAdicPIX", "Criando campo InfoAdicPIX na Tabela ESPELHO_CONTA"},
                         Pix{"req7001_Cria_TxIDEstatico_ESPELHO_CONTA", "TxIDEstatico", "Criando campo TxIDEstatico na Tabela ESPELHO_CONTA"},
                         Pix{"req7001_Cria_QRCode_EspelhoConta", "qrCode", "Criando campo QRCode na Tabela ESPELHO_CONTA"}}) {
        // The joined texts live in these two locals, and the pointers passed on are good only
        // until this turn of the loop ends, unlike the string literals of the other steps.
        const QByteArray rotulo = QByteArray(" - ") + p.processo;
        const QByteArray erro = QByteArray("Erro na função '") + p.nome + "' processo '" + p.processo + "' (Versão 7.0.01). ";
        e[p.nome] = etapaColuna(p.nome, "7.0.01 ", rotulo.constData(), erro.constData(), "espelho_conta", p.coluna, P::nenhum());
    }
    {
        // Two parts of one column each, instead of one step with a column list as for
        // equipe_membro, because each column has its own label and its own error text.
        EtapaReq nasc = etapaColuna("req6031_CriaCampos_Data_Nascimento", "6.0.31 ", " - Criando campo Data_Nascimento na Tabela REQUERIMENTO",
                                    "Erro na função 'req6031_CriaCampos_Data_Nascimento' processo 'Criando campo Data_Nascimento na Tabela "
                                    "REQUERIMENTO' (Versão 6.0.31). ",
                                    "REQUERIMENTO", "Data_Nascimento", P::nenhum());
        nasc.partes.push_back(etapaColuna("req6031_CriaCampos_Data_Nascimento", "6.0.31 ",
                                          " - Criando campo Data_Nascimento_prop na Tabela REQUERIMENTO",
                                          "Erro na função 'req6031_CriaCampos_Data_Nascimento' processo 'Criando campo "
                                          "Data_Nascimento_prop na Tabela REQUERIMENTO' (Versão 6.0.31). ",
                                          "REQUERIMENTO", "Data_Nascimento_prop", P::nenhum()));
        e["req6031_CriaCampos_Data_Nascimento"] = nasc;
    }
    // The program records the request's operator here; older databases never got it.
    e["req6032_CriaTabela_REQUERIMENTO_OPERADOR"] =
        tabelaNova("req6032_CriaTabela_REQUERIMENTO_OPERADOR", "6.0.32 ", " - Criando tabela REQUERIMENTO_OPERADOR",
                   "Erro ao criar tabela REQUERIMENTO_OPERADOR (Versão 6.0.32). ", "REQUERIMENTO_OPERADOR");
    e["req6031_CriaCampo_COD_CONTABIL_CodFonteRecurso"] =
        etapaColuna("req6031_CriaCampo_COD_CONTABIL_CodFonteRecurso", "6.0.31 ", " - Criando campo tab Cod_Contabil - CodFonteRecurso",
                    "Erro na criação do campo CodFonteRecurso na tab. Cod_Contabil. BD Requerim (Versão 6.0.31). ", "COD_CONTABIL",
                    "CodFonteRecurso", P::padrao());
    // The collector problems table is made with its type already.
    {
        // Built once and captured by the hook, which runs it through executa. The add is wrapped
        // in this way, not listed as an operation of its own, because the table's own creation
        // already brings the column.
        const Op tipo = adicionaReq("OS_COLETORBAIXA_PROBL", "tipo", P::nenhum());
        e["req6031_CriaCampo_OS_COLETORBAIXA_PROBL_Tipo"] = {
            passo("req6031_CriaCampo_OS_COLETORBAIXA_PROBL_Tipo", "6.0.31 ", " - Criando campo tab OS_COLETORBAIXA_PROBL - tipo",
                  "Erro na função 'req6031_CriaCampo_OS_COLETORBAIXA_PROBL_Tipo'. BD Requerim (Versão 6.0.31). "),
            {gancho("tipo dos problemas do coletor", [tipo](Contexto &ctx) { tipo->executa(ctx); })},
            [](Contexto &ctx) { return ctx.c.columnExists("OS_COLETORBAIXA_PROBL", "tipo"); },
            true};
    }
    {
        // The column must exist before the UPDATE names it, so the order is fixed. There is no
        // completion check: where the column is already present the add is skipped, but the hook
        // still turns NULL codes into empty text.
        EtapaReq deducao{passo("req7008_CriaCampo_COD_CONTABIL_dsBDA_Cod_Deducao", "7.0.08 ", " - Criando campo COD_CONTABIL.dsBDA_Cod_Deducao",
                               "Erro na criação de campos na tab. COD_CONTABIL (Versão 7.0.08). "),
                         {seNecessario(adicionaReq("COD_CONTABIL", "dsBDA_Cod_Deducao", P::padrao()),
                                       [](Contexto &ctx) { return !ctx.c.columnExists("COD_CONTABIL", "dsBDA_Cod_Deducao"); }),
                          gancho("códigos de dedução vazios", [](Contexto &ctx) {
                              ctx.c.exec("UPDATE COD_CONTABIL SET dsBDA_Cod_Deducao = '' WHERE dsBDA_Cod_Deducao IS NULL");
                          })}};
        e["req7008_CriaCampo_COD_CONTABIL_dsBDA_Cod_Deducao"] = deducao;
    }
    // The filling is the quoted text '0', not a number.
    e["req7008_CriaCampo_COD_CONTABIL_tipo_receita"] =
        etapaColuna("req7008_CriaCampo_COD_CONTABIL_tipo_receita", "7.0.08 / 6.031 ", " - Criando campo COD_CONTABIL.tipo_receita",
                    "Erro na criação de campos na tab. COD_CONTABIL (Versão 7.0.08 / 6.031 ). ", "COD_CONTABIL", "tipo_receita",
                    P::atualiza("'0'"));
    // Only L2 is replaced, so that this text names 7.0.08 alone while the others keep both
    // versions. It must come after the assignment above, which would overwrite it.
    e["req7008_CriaCampo_COD_CONTABIL_tipo_receita"].passo.L2 = QString::fromUtf8("Erro na criação de campos na tab. COD_CONTABIL (Versão 7.0.08). ");
}

} // namespace upgrade::detalhe
