// Request steps of the 5.0 blocks and the later re-widenings of the same
// columns.
#include "upgrade/etapas_req.h"
#include "upgrade/catalogo.h"

namespace upgrade::detalhe {

namespace {

// The trimmed value preceded by zeros to `largura` characters; NULL stays
// NULL, a longer value becomes NULL.
QString comZeros(const QString &coluna, int largura)
{
    // The trimmed form is used for both the length and the text, so blanks around a value neither
    // count towards the width nor end up between the zeros and the digits.
    const QString t = "TRIM(" + coluna + ")";
    // The value is put behind a full run of zeros and cut from position LENGTH + 1, which leaves
    // exactly the asked width. With width 19 and a 14-character value, the joined text has 33
    // characters and the cut starts at 15, giving 5 zeros and the 14 characters. A blank value has
    // length 0 and becomes all zeros. A value already at the full width comes back unchanged, so
    // repeating the call at the same width does no harm.
    return QString("CASE WHEN %1 IS NULL OR LENGTH(%2) > %3 THEN NULL ELSE SUBSTR('%4' || %2, LENGTH(%2) + 1) END")
        .arg(coluna, t)
        .arg(largura)
        .arg(QString(largura, QChar('0')));
}

// LeituraUltima at 19 with its values padded; a column already at 19 is
// neither altered nor padded again.
void leituraUltima19(Contexto &ctx, const Op &altera)
{
    // The width of the column is the only record that the padding was done, so it is read before
    // anything is changed.
    if (larguraColuna(ctx.c, "OS_Adicional01", "LeituraUltima") == 19)
        return;
    // The column is widened before the values grow: PostgreSQL refuses a 19-character value in a
    // column of 17.
    altera->executa(ctx);
    ctx.c.exec("UPDATE OS_Adicional01 SET LeituraUltima = " + comZeros("LeituraUltima", 19));
}

Op criaSeFalta(const schema::Tabela &t) { return guardada(criaTabela(t)); }

// Any object of the name in the request database.
bool existeObjeto(db::Connection &c, const QString &nome)
{
    // All four kinds of object are asked for, so a step that uses this as its test counts a name
    // as taken even when it belongs to another kind than the one it would create.
    return c.tableExists(nome) || c.viewExists(nome) || c.functionExists(nome) || c.triggerExists(nome);
}

// A column's values rewritten one row at a time, the row found by the
// backend's own row address (the table has no key).
void reescreve(Contexto &ctx, const QString &tabela, const QString &coluna, const QString &onde,
               const std::function<QString(const QString &)> &novo)
{
    // The two backends differ both in the name of the row address and in how it is passed back, so
    // the choice made here must agree in the SELECT and in the UPDATE below.
    const bool pg = ctx.c.backend() == db::Backend::PostgreSQL;
    // A ctid is read as text so that it can travel as an ordinary value; the UPDATE casts it back
    // to tid. The rowid is a plain integer and needs no cast.
    const QString id = pg ? "CAST(ctid AS TEXT)" : "rowid";
    // All rows are fetched before the first write. An address is good only until its row is
    // rewritten, because a PostgreSQL UPDATE gives the row a new ctid; no other statement may
    // touch the table between this read and the end of the loop.
    const db::Rows linhas = ctx.c.query("SELECT " + id + " AS id, " + coluna + " AS v FROM " + tabela + " WHERE " + onde);
    // The parameters are bound in the order they appear: the new value first, the row address
    // second.
    const QString grava = "UPDATE " + tabela + " SET " + coluna + " = ? WHERE " + (pg ? "ctid = CAST(? AS tid)" : "rowid = ?");
    // One UPDATE per row, with the new value worked out in C++ from the old one. This serves
    // conversions that are awkward to express in SQL common to both backends.
    for (const db::Row &l : linhas)
        ctx.c.exec(grava, {novo(l.text("v")), l.value("id")});
}

// Groups of four characters: a two-digit code written with three digits
// (characters that are no number stay as they are), then two characters.
QString servicosAux(const QString &valor)
{
    // With the outer blanks gone, the loop below does not turn the unused tail of a fixed-width
    // value into groups.
    const QString antigo = valor.trimmed();
    QString out;
    // Each full group grows from four characters to five when its code is a number: "01AB12CD"
    // becomes "001AB012CD". A last group cut short is taken as far as it goes, since mid() returns
    // just what is left; "01AB1" gives "001AB001".
    for (int i = 0; i < antigo.size(); i += 4) {
        const QString codigo = antigo.mid(i, 2);
        bool numero = false;
        // The code is trimmed before it is read, so one digit beside a blank counts as a number
        // too: " 1" is written as "001".
        const int n = codigo.trimmed().toInt(&numero);
        out += numero ? QString("%1").arg(n, 3, 10, QChar('0')) : codigo;
        out += antigo.mid(i + 2, 2);
    }
    return out;
}

// The start time of a work order recorded without one takes its end.
void horaInicio(Contexto &ctx)
{
    // Work orders are corrected in the main database only; for any other context the step does
    // nothing.
    if (!ctx.principal)
        return;
    // The time of day is compared as text, so each backend formats it in the same HH:MM:SS shape.
    // In the strftime pattern, arg() replaces only %1, because %H, %M and %S are not numbered
    // markers.
    const QString hora = ctx.c.backend() == db::Backend::PostgreSQL ? "to_char(%1, 'HH24:MI:SS')" : "strftime('%H:%M:%S', %1)";
    // The whole end value is copied, not just its time part. An order starting at 00:00:00 and
    // ending at 14:30:00 gets the end as its start; one with both at midnight is left alone, and
    // so is one where either value is NULL, since the comparison is then not true.
    ctx.c.exec("UPDATE os SET hora_inicio = hora_termino WHERE " + hora.arg("hora_inicio") + " = '00:00:00' AND " +
               hora.arg("hora_termino") + " <> '00:00:00'");
}

} // namespace

// Fills the map with one entry per step, keyed by the step's name. Only descriptions and
// operations are built here; the lambdas run later, each with the context of the database being
// upgraded, so they must capture copies of locals and not references. The entries do not stand in
// version order: a 5.0.05 step comes last because it shares its alteration with the 6.0.15 one.
void etapasReq50(EtapasReq &e)
{
    using P = Preenchimento;
    e["req5000_CriaTabela_TIPO_REQUERIMENTOSMSEMAIL"] = {
        passo("req5000_CriaTabela_TIPO_REQUERIMENTOSMSEMAIL", "5.0.00 ", " - Criação da tab. TIPO_REQUERIMENTOSMSEMAIL",
              "Erro na criação da tabela TIPO_REQUERIMENTOSMSEMAIL. BD Requerim (Versão 5.0.00). "),
        {criaTabela(tabelaReq("TIPO_REQUERIMENTOSMSEMAIL"))}};
    e["req5000_CriaCampos_Requerimento_EmailCelular"] = {
        passo("req5000_CriaCampos_Requerimento_EmailCelular", "5.0.00 ", " - Cria campo Email e celular do requerente na tab. Requerimento",
              "Erro na criação do campo Email/celular do requerente na tab. Requerimento. BD Requerim (Versão 5.0.00). "),
        colunasSoPrincipal("REQUERIMENTO", {"EmailRequerente", "telefone_celular_requerente"})};
    e["req5000_CriaCampos_Requerimento_Execucao"] = {
        passo("req5000_CriaCampos_Requerimento_Execucao", "5.0.00 ",
              " - Cria campos executar_ordenado e orcamento_agrupado na tab. Requerimento",
              "Erro na criação dos campos executar_ordenado/orcamento_agrupado na tab. Requerimento. BD Requerim (Versão 5.0.00). "),
        colunasSoPrincipal("REQUERIMENTO", {"executar_ordenado", "orcamento_agrupado"})};
    e["req5001_AtualizaTabela_os"] = {
        passo("req5001_AtualizaTabela_os", "5.0.01 ", " - Atualizando tab. OS", "Erro na atualização da tabela OS (Versão 5.0.01). "),
        {gancho("hora de início das ordens sem ela", horaInicio)}};
    // The table is made without Cobranca, which the next step adds together with its value for the
    // rows already there.
    e["req5002_CriaTabela_Pedido_LigacaoDadosAdic06b"] = {
        passo("req5002_CriaTabela_Pedido_LigacaoDadosAdic06b", "5.0.02 ", " - Criando tab. Pedido_LigacaoDadosAdic06b",
              "Erro na criação da tabela Pedido_LigacaoDadosAdic06b (Versão 5.0.02). "),
        {criaSeFalta(tabelaReq("Pedido_LigacaoDadosAdic06b", {"Cobranca"}))}};
    // The test looks at the column and not at the table, so a table that already has Cobranca
    // keeps the values it holds.
    e["req5002_CriaCampo_Pedido_LigacaoDadosAdic06b_Cobranca"] = {
        passo("req5002_CriaCampo_Pedido_LigacaoDadosAdic06b_Cobranca", "5.0.02 ", " - Criando campo Pedido_LigacaoDadosAdic06b",
              "Erro na criação de campo Pedido_LigacaoDadosAdic06b (Versão 5.0.02). "),
        {adicionaColuna("Pedido_LigacaoDadosAdic06b", colunaReq("Pedido_LigacaoDadosAdic06b", "Cobranca"), P::atualiza("1"))},
        [](Contexto &ctx) { return ctx.c.columnExists("Pedido_LigacaoDadosAdic06b", "Cobranca"); }};
    e["req5003_CriaTabela_OS_ORDEMEXEC"] = {
        passo("req5003_CriaTabela_OS_ORDEMEXEC", "5.0.03 ", " - Criando tabela OS_ORDEMEXEC",
              "Erro na criação da tabela OS_ORDEMEXEC. BD Requerim (Versão 5.0.03). "),
        {criaTabela(tabelaReq("OS_ORDEMEXEC"))}};
    e["req5003_AjustaCampos_OS_Adicional"] = {
        passo("req5003_AjustaCampos_OS_Adicional", "5.0.03 ", " - Ajusta de campos na tab. OS_Adicional",
              "Erro no ajuste de campos na tab. OS_Adicional (Versão 5.0.03). "),
        {gancho("leituras com zeros à esquerda", [](Contexto &ctx) {
            // Six columns, leitura14 down to leitura9, are padded to 19. They do not depend on one
            // another, so the direction of the loop has no effect on the result.
            for (int i = 14; i >= 9; --i) {
                const QString c = QString("leitura%1").arg(i);
                ctx.c.exec("UPDATE OS_Adicional04 SET " + c + " = " + comZeros(c, 19));
            }
            // LeituraUltima is padded to 17 here, its width until the 5.0.05 step takes it to 19:
            // a 14-character reading gets three zeros now and two more then. This must come before
            // that step, because comZeros turns anything longer than the asked width into NULL.
            ctx.c.exec("UPDATE OS_Adicional01 SET LeituraUltima = " + comZeros("LeituraUltima", 17));
        })}};
    {
        // Built outside the hook and captured by copy, since this block has ended by the time the
        // hook runs.
        const Op coluna = adicionaColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "validacampos_coletor"), P::padrao());
        e["req5003_CriaCampo_tipo_requerimento_validacampos_coletor"] = {
            passo("req5003_CriaCampo_tipo_requerimento_validacampos_coletor", "5.0.03 ",
                  " - Ajusta de campos na tab. Tipo requerimento", "Erro no ajuste de campos na tab. Tipo Requerimento (Versão 5.0.03). "),
            {gancho("chaves do coletor onde faltam", [coluna](Contexto &ctx) {
                // The column is looked for inside the hook and not in a test of the step, so that
                // the UPDATE below also reaches databases that already have the column but hold
                // NULL in it.
                if (!ctx.c.columnExists("TIPO_REQUERIMENTO", "validacampos_coletor"))
                    coluna->executa(ctx);
                // Only NULL rows are filled, so settings already chosen stay and a second run
                // finds nothing to change.
                ctx.c.exec("UPDATE TIPO_REQUERIMENTO SET validacampos_coletor = 'NNNNN' WHERE validacampos_coletor IS NULL");
            })}};
    }
    e["req5003_CriaCampo_Tipo_Requerimento_verificaReqLograd"] = {
        passo("req5003_CriaCampo_Tipo_Requerimento_verificaReqLograd", "5.0.03 ", " - Cria campo verificaReqLograd  na tab. TipoRequerimento",
              "Erro na criação do campo verificaReqLograd na tab. TipoRequerimento. BD Requerim (Versão 5.0.03). "),
        {adicionaColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "verificaReqLograd"), P::padrao())}};
    // The meter number is created as Char(10), not with the width of the model; the 6.0.13 step
    // widens it to 15 and relies on finding another width to know that its work is still due.
    e["req5003_CriaCampos_PEDIDO_LIGACAO"] = {
        passo("req5003_CriaCampos_PEDIDO_LIGACAO", "5.0.03 ", " - Cria campo hidrometro  na tab. PEDIDO_LIGACAO",
              "Erro na criação do campo hidrometro na tab. PEDIDO_LIGACAO. BD Requerim (Versão 5.0.03). "),
        {adicionaColuna("PEDIDO_LIGACAO", colunaReq("PEDIDO_LIGACAO", "hidrometro", schema::Char(10)), P::padrao()),
         adicionaColuna("PEDIDO_LIGACAO", colunaReq("PEDIDO_LIGACAO", "diametro_hidr"), P::padrao())}};
    // A table, function or trigger called vwOSemAberto satisfies the test just as the view does.
    e["req5002_CriaView_vwOSemAberto"] = {
        passo("req5002_CriaView_vwOSemAberto", "5.0.02 ", " - Criando View vwOSemAberto", "Erro na criação da View vwOSemAberto (Versão 5.0.02). "),
        {criaVisao(schema::Banco::Requerim, "vwOSemAberto")},
        [](Contexto &ctx) { return existeObjeto(ctx.c, "vwOSemAberto"); }};
    // The collector table's columns brought to their types where a database
    // holds others; a table made by these steps has them already. A column
    // a database holds NOT NULL stays so (a key an older installation of
    // ours made holds it).
    e["req5003_AlteraCampos_OS_COLETOR_OS"] = {
        passo("req5003_AlteraCampos_OS_COLETOR_OS", "5.0.03 ", " - Ajuste tab. OS_Coletor_OS",
              "Erro no ajuste da tab. OS_Coletor_OS. BD Requerim (Versão 5.0.03). "),
        {gancho("tipos das colunas de OS_COLETOR_OS", [](Contexto &ctx) {
            // The columns are compared with what the database really holds; without the table
            // there is nothing to adjust and the step ends quietly.
            const auto lida = leTabela(ctx.c, "OS_COLETOR_OS");
            if (!lida)
                return;
            // The target is the earlier form of the collector table, taken from
            // tabelaColetorAnterior, and not the one tabelaReq gives.
            const schema::Tabela alvo = tabelaColetorAnterior("OS_COLETOR_OS");
            // Only these six columns are compared; any other column of the table is left as found.
            for (const char *nome : {"numarq", "num_os", "ano_os", "situacao", "dataprocarq", "tipo"}) {
                const ColunaLida *c = lida->coluna(nome);
                const schema::Coluna *a = alvo.coluna(nome);
                // A column is passed over when the database or the target lacks it, or when its
                // type in the database has no counterpart in the model, as there would be no known
                // type to start the change from.
                if (!c || !a || !c->tipoModelo)
                    continue;
                schema::Coluna nova = *a;
                // NOT NULL can be gained here but not lost: a nullable column becomes NOT NULL if
                // the target asks for it, and one that is NOT NULL in the database stays so even
                // where the target allows NULL.
                nova.notNull = a->notNull || c->notNull;
                // Type and nullability decide alone; a different default does not trigger a change
                // by itself.
                if (*c->tipoModelo == nova.tipo && c->notNull == nova.notNull)
                    continue;
                // The former state is a copy of the target with the type, nullability and default
                // read from the database, so the alteration starts from the column as it is and
                // not from an assumed earlier version.
                schema::Coluna antes = *a;
                antes.tipo = *c->tipoModelo;
                antes.notNull = c->notNull;
                antes.padrao = c->padrao;
                // Run at once, since the list of changes is known only now that the table has been
                // read.
                alteraColuna(alvo.nome, nova, antes)->executa(ctx);
            }
        })}};

    e["req5004_CriaCampos_REQUERIMENTO"] = {
        passo("req5004_CriaCampos_REQUERIMENTO", "5.0.04 ", " - Cria campo data_agendamentoOS na tab. REQUERIMENTO",
              "Erro na criação do campo data_agendamentoOS/cod_equipe na tab. REQUERIMENTO. BD Requerim (Versão 5.0.04). "),
        colunasSoPrincipal("REQUERIMENTO", {"data_agendamentoOS", "cod_equipe"})};
    e["req5004_CriaCampo_TIPO_REQUERIMENTO_ObsCanhotoReq"] = {
        passo("req5004_CriaCampo_TIPO_REQUERIMENTO_ObsCanhotoReq", "5.0.04 ", " - Cria campo ObsCanhotoReq na tab. TIPO_REQUERIMENTO",
              "Erro na criação do campo ObsCanhotoReq na tab. TIPO_REQUERIMENTO. BD Requerim (Versão 5.0.04). "),
        {adicionaColuna("TIPO_REQUERIMENTO", colunaReq("TIPO_REQUERIMENTO", "ObsCanhotoReq"), P::padrao())}};
    e["req5004_CriaIndice_Requerimento"] = {
        passo("req5004_CriaIndice_Requerimento", "5.0.04 ", " - Cria index tab. REQUERIMENTO",
              "Erro na criação de index na tab. REQUERIMENTO. BD Requerim (Versão 5.0.04). "),
        {indiceReq("REQUERIMENTO", "Idx_Index02")}};
    {
        // For each number three operations are queued in a fixed order: the work table, its
        // control table, and a row with BloqReg 1 in the control table, which must exist by then.
        // For "6" these concern TEMPORARIOREQ6 and CTRL_TemporarioReq6.
        QVector<Op> ops;
        for (const char *n : {"6", "7"}) {
            const schema::Tabela t = tabelaReq(QString("TEMPORARIOREQ") + n, colunasTardiasTrabalho());
            const schema::Tabela trava = tabelaReq(QString("CTRL_TemporarioReq") + n);
            ops << criaSeFalta(t) << criaSeFalta(trava) << semeia({Semente{trava.nome, {{"BloqReg", 1}}, {}}});
        }
        e["req5004_CriaTabelas_TEMPORARIOREQ6_7"] = {
            passo("req5004_CriaTabelas_TEMPORARIOREQ6_7", "5.0.04 ", " - Criando tab. TemporarioReq",
                  "Erro na criação da tab. TemporarioReq - BD Requerim (Versão 5.0.04). "),
            ops};
    }
    {
        // The former width of 14 is given explicitly because the model already describes the
        // column at its new width.
        const Op altera = alteraColuna("OS_ADICIONAL05", colunaReq("OS_ADICIONAL05", "LeituraOcorCons"),
                                       colunaReq("OS_ADICIONAL05", "LeituraOcorCons", schema::VarChar(14)), true);
        // The width is the mark that the step was done: at 20 neither the alteration nor the
        // rewriting runs. That matters because the rewriting would insert its zeros again into
        // values already converted.
        e["req5004_AlteraCampo_OS_ADICIONAL05_LeituraOcorCons"] = {
            passo("req5004_AlteraCampo_OS_ADICIONAL05_LeituraOcorCons", "5.0.04 ", " - Atualiza campo na tab. OS_ADICIONAL05",
                  "Erro na atualização do campo LEITURAOCORCONS na tab. OS_ADICIONAL05. BD Requerim (Versão 5.0.04). "),
            {seNecessario(comDados(altera, [](Contexto &ctx) {
                              // Each of the two parts, 8 and 6 characters long, gets three zeros
                              // in front: "12345678ABCDEF" becomes "00012345678000ABCDEF", which
                              // is 3 + 8 + 3 + 6 = 20 characters. NULL stays NULL through the
                              // concatenation.
                              ctx.c.exec("UPDATE OS_ADICIONAL05 SET LeituraOcorCons = '000' || SUBSTR(LeituraOcorCons, 1, 8) || '000' || "
                                         "SUBSTR(LeituraOcorCons, 9, 6)");
                          }),
                          [](Contexto &ctx) { return larguraColuna(ctx.c, "OS_ADICIONAL05", "LeituraOcorCons") != 20; })}};
    }
    e["req5005_CriaTabelas_GrupoImpressaoFiltro"] = {
        passo("req5005_CriaTabelas_GrupoImpressaoFiltro", "5.0.05 ", " - Criando tabela GrupoImpressaoFiltro_OS",
              "Erro na criação da tabela GrupoImpressaoFiltro_OS. BD Requerim (Versão 5.0.05). "),
        {criaSeFalta(tabelaReq("GrupoImpressaoFiltro_OS")), criaSeFalta(tabelaReq("GrupoImpressaoFiltro_OStipo"))}};
    {
        // The widths follow from the conversion: 48 characters hold 12 groups of four, and 12
        // groups of five need 60.
        const Op altera = alteraColuna("PEDIDO_LIGACAO", colunaReq("PEDIDO_LIGACAO", "COD_SERVICO_AUX"),
                                       colunaReq("PEDIDO_LIGACAO", "COD_SERVICO_AUX", schema::VarChar(48)), true);
        // The conversion cannot tell old values from new ones, so a column already at 60 is
        // skipped. A second pass would read "001AB" in fours and turn it into "0001AB".
        e["req5006_AlteraCampo_PEDIDO_LIGACAO_COD_SERVICO_AUX"] = {
            passo("req5006_AlteraCampo_PEDIDO_LIGACAO_COD_SERVICO_AUX", "5.0.06 ", " - Ajustando Serviço Auxiliar",
                  "Erro no ajuste do serviço auxiliar. BD Requerim (Versão 5.0.06). "),
            {seNecessario(comDados(altera, [](Contexto &ctx) {
                              // The condition leaves out blank values and NULL, which have no
                              // groups to convert.
                              reescreve(ctx, "PEDIDO_LIGACAO", "COD_SERVICO_AUX", "TRIM(COD_SERVICO_AUX) <> ''", servicosAux);
                          }),
                          [](Contexto &ctx) { return larguraColuna(ctx.c, "PEDIDO_LIGACAO", "COD_SERVICO_AUX") != 60; })}};
    }
    e["req5006_CriaTabela_OS_AGENDAMENTO"] = {
        passo("req5006_CriaTabela_OS_AGENDAMENTO", "5.0.06 ", " - Criando tabela OS_AGENDAMENTO",
              "Erro na criação da tabela OS_AGENDAMENTO. BD Requerim (Versão 5.0.06). "),
        {criaTabela(tabelaReq("OS_AGENDAMENTO"))},
        [](Contexto &ctx) { return existeObjeto(ctx.c, "OS_AGENDAMENTO"); },
        true};
    {
        // Seven work tables get two columns each, fourteen additions in all; the table name comes
        // from the model, so its spelling there is the one used.
        QVector<Op> memos;
        for (const char *t : {"TemporarioReq", "TemporarioReq2", "TemporarioReq3", "TemporarioReq4", "TemporarioReq5",
                              "TemporarioReq6", "TemporarioReq7"})
            for (const char *c : {"Memo06", "Memo07"})
                memos << adicionaColuna(tabelaReq(t).nome, colunaReq(t, c));
        // The table has a test of its own, apart from that of the memo columns, so a database that
        // has one of the two still gets the other.
        EtapaReq posicao{passo("req5006_CriaTabela_Requerimento_posicionamento", "5.0.06 ", " - Criando tabelas Requerimento_posicionamento",
                               "Erro ao criar tabela Requerimento_posicionamento. BD Requerim (Versão 5.0.06). "),
                         {criaTabela(tabelaReq("Requerimento_posicionamento"))},
                         [](Contexto &ctx) { return ctx.c.tableExists("Requerimento_posicionamento"); },
                         true};
        // Memo06 of TemporarioReq stands for all fourteen columns in this test.
        EtapaReq imagens{passo("req5006_CriaTabela_Requerimento_posicionamento", "5.0.06 ", " - Criando campo em tabelas temporárias",
                               "Erro ao criar campo tabela temporária. BD Requerim (Versão 5.0.06). "),
                         memos, [](Contexto &ctx) { return ctx.c.columnExists("TemporarioReq", "Memo06"); }, true};
        imagens.partes.push_back(posicao);
        e["req5006_CriaTabela_Requerimento_posicionamento"] = imagens;
    }
    e["req5006_CriaTabela_OS_TIPO_CORTE"] = {
        passo("req5006_CriaTabela_OS_TIPO_CORTE", "5.0.06 ", " - Criando tabela OS_TIPO_CORTE",
              "Erro na criação da tabela OS_TIPO_CORTE. BD Requerim (Versão 5.0.06). "),
        {criaTabela(tabelaReq("OS_TIPO_CORTE")), gancho("tipos de corte das ordens de corte", [](Contexto &ctx) {
             // The new table starts with the cut type of the existing cut orders; a NULL or zero
             // type brings no row. The test on the table keeps a later run from inserting the same
             // orders again.
             ctx.c.exec("INSERT INTO OS_TIPO_CORTE (num_os, ano_os, tipo_corte) SELECT num_os, ano_os, tipo_corte FROM os "
                        "WHERE tipo = 1 AND tipo_corte <> 0");
         })},
        [](Contexto &ctx) { return ctx.c.tableExists("OS_TIPO_CORTE"); },
        true};

    // Declared at function level because two steps use it, the 5.0.05 one and the 6.0.15 one. Both
    // start from a column of 17.
    const Op altera = alteraColuna("OS_Adicional01", colunaReq("OS_Adicional01", "LeituraUltima"),
                                   colunaReq("OS_Adicional01", "LeituraUltima", schema::VarChar(17)));
    // Any width other than 19 sets off the widening and the padding together, so the values are
    // never padded to 19 for a column already found at that width.
    e["req5005_AlteraCampo_OS_Adicional01_LeituraUltima"] = {
        passo("req5005_AlteraCampo_OS_Adicional01_LeituraUltima", "5.0.05 ", " - Ajusta de campos na tab. OS_Adicional",
              "Erro no ajuste de campos na tab. OS_Adicional (Versão 5.0.05). "),
        {seNecessario(comDados(altera, [](Contexto &ctx) {
                          ctx.c.exec("UPDATE OS_Adicional01 SET LeituraUltima = " + comZeros("LeituraUltima", 19));
                      }),
                      [](Contexto &ctx) { return larguraColuna(ctx.c, "OS_Adicional01", "LeituraUltima") != 19; })}};
    // Block 6.0.15 widens the column again where it is still at 17 (a
    // database that passed block 5.0.06 without it); the model has it at 19.
    e["req6015_AlteraCampo_OS_ADICIONAL01_LeituraUltima"] = {
        passo("req6015_AlteraCampo_OS_ADICIONAL01_LeituraUltima", "6.0.15 ", " - Alterando campo na tab. OS_ADICIONAL01",
              "Erro na modificação do campo LeituraUltima tab. OS_ADICIONAL01 - BD Requerim (Versão 6.0.15). "),
        {gancho("LeituraUltima a 19", [altera](Contexto &ctx) {
            // Here the width must be exactly 17, where the 5.0.05 step accepts any but 19; a
            // column of some other width is left untouched.
            if (larguraColuna(ctx.c, "OS_Adicional01", "LeituraUltima") == 17)
                leituraUltima19(ctx, altera);
        })}};
}

} // namespace upgrade::detalhe
