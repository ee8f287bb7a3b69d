// Block 6.0.14: debt certificates with their origin and the inscriptions
// each covers, the customer's situation on the readings, the court-sending
// and protest tables, menus, and the columns of paid bills, banks and the
// collection history; the maker's two-letter code.
#include "upgrade/etapas_contas_6013_apoio.h"
#include "upgrade/menus_declarados.h"
#include "common/sqltexto.h"
#include "upgrade/sondas.h"

namespace upgrade {

using namespace b6013;

namespace {

// Goes in front of the progress text of the 6.0.14 steps. The trailing space belongs to it:
// siglaFabricante and the 06b fill pass an empty prefix and an empty text instead.
const QString kV = "6.0.14 ";
// For the two columns, lote and layoutDCO, that are announced as 6.0.15 although their ops sit in
// this block.
const QString kV15 = "6.0.15 ";

// Looks a menu row up by system and name, wherever it stands in the menu tree, so a row moved to
// another position still counts as present.
bool menuPorNome(const char *sistema, const char *nome)
{
    return cc().scalar("SELECT 1 FROM menus WHERE Sistema = ? AND NomeMenu = ?", {QString(sistema), QString(nome)}).isValid();
}

// Builds the probe that roda takes as its third argument. Despite the name it answers true when
// the column is there, and true means the step has nothing left to do.
std::function<bool()> semCampo(const char *tabela, const char *coluna)
{
    // The copy capture copies the two pointers, not the text, so callers must pass literals or
    // other strings that outlive the probe.
    return [=] { return rq::Existe_CampoCC(tabela, coluna, "U"); };
}

// The same kind of probe for a table: true when it already exists, which is what holds a second
// creation back.
std::function<bool()> semTabela(const char *tabela)
{
    return [=] { return rq::Existe_ObjetoBD_NoLock(tabela, "U"); };
}

// For a menu row whose form and caption are given here; the rows that go through
// linhaMenuDeclarada take only the system and the name.
Op menu(const char *sistema, QVector<int> posicoes, const char *nome, const char *form, const char *descricao)
{
    // Callers give only the levels they use and the rest become 0: {90, 26} goes on as 90, 26, 0,
    // 0, 0, 0, 0. The vector is taken by value, so the caller's own is not touched.
    while (posicoes.size() < 7)
        posicoes << 0;
    return linhaMenu(sistema, posicoes, nome, form, QString::fromUtf8(descricao));
}

// ------------------------------------------------------- certificates

// Each certificate of the register's situation-'060' inscriptions that is
// not there yet, then every such inscription as a detail row. A
// certificate whose inscriptions name two connections would break the
// certificate key halfway: the fill refuses it before writing anything.
void preencheCertidoes()
{
    db::Connection &c = cc();
    // One filter for the check, the certificates and the details, so that all three see the same
    // inscriptions. Number 0 is left out, and so is NULL, for which the comparison is not true.
    const QString filtro = "FROM da_dividaativa WHERE num_cda <> 0 AND situacao = '060'";
    // Only certificates still to be inserted are checked. One with inscriptions on connections 5
    // and 7 counts 2 and is returned; one with two inscriptions on connection 5 counts 1 and
    // passes.
    const db::Rows duas = c.query("SELECT num_cda " + filtro + " AND num_cda NOT IN (SELECT num_cda FROM da_certidao) "
                                  "GROUP BY num_cda HAVING COUNT(DISTINCT cod_ligacao) > 1 ORDER BY num_cda NULLS FIRST");
    // The message names one certificate, the lowest number, because the query is ordered; others
    // may remain once that one is put right.
    if (!duas.isEmpty())
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("A certidão %1 tem inscrições de mais de uma ligação").arg(duas.front().textAt(0)));
    // DISTINCT folds the inscriptions of a certificate into one row, which works because the check
    // above ruled out a second connection. The entry date is a fixed 1 January 1900 at midnight.
    // Outside SQLite it needs the CAST, since a bound value in a SELECT DISTINCT list does not
    // take its type from the target column.
    c.exec("INSERT INTO da_certidao (num_cda, cod_ligacao, num_distribuicao, Dt_entrada, observacao, situacao, Origem) "
               "SELECT DISTINCT num_cda, cod_ligacao, '', " +
               QString(c.backend() == db::Backend::SQLite ? "?" : "CAST(? AS TIMESTAMP)") + ", '', '0', 0 " + filtro +
               " AND num_cda NOT IN (SELECT num_cda FROM da_certidao)",
           {QDateTime(QDate(1900, 1, 1), QTime(0, 0))});
    // There is no NOT IN here: certificates that were already registered also need their
    // inscriptions listed. For the same reason the statement must not run twice over the same
    // register, and setting 14 sees to that.
    c.exec("INSERT INTO da_certidao_detalhe (Num_DivAtiva, Num_cda) SELECT num_divativa, num_cda " + filtro);
    // Written last, so that an error in any statement above is raised before the work is marked as
    // done. The probe in certidoes reads this same setting.
    grava("CONTROLE_INDEX", 14, "S");
}

// The fill writes the Origem column and the detail table, so the steps that create those two have
// to run before this one.
void certidoes(int &flag, int modo, const QString &banco)
{
    // The probe asks for the mark, not for rows: an empty DA_CERTIDAO is no sign that the fill is
    // due, nor a full one that it is done. A setting holding only blanks counts as unmarked.
    rodaObra(passo("cc6014_AtualizaTabela_DA_CERTIDAO", kV, " - Atualizando tab. DA_CERTIDAO com CDAs existentes",
                   "Erro na criação de campos na tabela DA_CERTIDÃO (Versão 6.0.14). "),
             [] { return !le("CONTROLE_INDEX", 14).trimmed().isEmpty(); }, {preencheCertidoes}, flag, modo, banco);
}

// One row per connection and cadastral inscription; the waste flag follows
// the built area. The inscription is bound: an apostrophe goes in as it is.
void preencheLixo06b()
{
    // A NULL built area is treated as 0 and gives 'N'; an area of 80 gives 'S'. The inner join
    // drops a connection with no row in DadosAdicionaisUsuario06, and one with two inscriptions
    // there yields two rows.
    cc().exec("INSERT INTO DadosAdicionaisUsuario06b (Cod_ligacao, InscricaoCad, Ocupacao, Tipo_Pavimentacao, Lixo, "
              "Residuo_Saude, Iluminacao_publ, Pavimentacao, Cobranca) "
              "SELECT U.cod_ligacao, D.InscricaoCad, 0, 0, CASE WHEN COALESCE(U.area_construida, 0) = 0 THEN 'N' ELSE 'S' END, "
              "'N', 'N', 'N', 0 FROM Usuario U INNER JOIN DadosAdicionaisUsuario06 D ON U.cod_ligacao = D.Cod_ligacao");
}

// ------------------------------------------------------- court sending

QVector<Op> opsTjEnvio()
{
    // Shared by the step and by blocoContas6014, so both add the same columns in the same order.
    // ForoTxt is the one the step's probe looks for.
    QVector<Op> o;
    for (const char *c : {"ForoTxt", "CompetenciaTxt", "ClasseTxt", "AssuntoPrincipalTxt", "VaraTxt", "Origem"})
        o << coluna("DA_Certidao_TJ_Envio", c, Preenchimento::padrao());
    return o;
}

std::shared_ptr<Operacao> indiceTjEnvio()
{
    // The index is found by name in the registry, so its columns are defined in one place and its
    // position in the list does not matter.
    const schema::Tabela &t = registrada("DA_Certidao_TJ_Envio");
    for (const schema::Indice &i : t.indices)
        if (i.nome == "idxDA_Certidao_TJ_Envio")
            return criaIndice(t.nome, i);
    // The lookup runs while the op list is being built, so a renamed index stops the caller before
    // any op of that list is executed.
    throw db::Error(db::ErrorKind::Other, QString::fromUtf8("O índice idxDA_Certidao_TJ_Envio não está no esquema do programa."));
}

// Plain inserts with no look at what is there: they rely on running right after the table is
// created, in the same step and behind the same probe.
void legendas()
{
    for (const char *l : {"DISTRIBUÍDO", "AUDIÊNCIA", "INTIMAÇÃO", "VISTAS", "SUSPENSOS"})
        cc().exec("INSERT INTO DA_Certidao_TJ_EnvioMovimentacaoEventoLeg (Legenda) VALUES (?)", {QString::fromUtf8(l)});
}

QVector<Op> opsMenusTjsp()
{
    // mnuTJSP is the row that the step's probe looks for, so it stands for the whole group: where
    // it exists, none of the five is added.
    QVector<Op> ops;
    for (const char *n : {"mnuTJSP", "mnuTJSPAjuizarProcesso", "mnuTJSPSituacaoTransmissao", "mnuTJSPDadosProcesso", "mnuTJSPMonitoramento"})
        ops << linhaMenuDeclarada("DividaAtiva", n);
    return ops;
}

// The protest certificates take their running number: the table made again
// with it, the existing rows numbered.
Op opProtesto()
{
    // Without the two columns 6.0.18 adds.
    schema::Tabela nova = registrada("DA_Certidao_Protesto");
    // Any column that a later version adds to this table must be named here too, or this rebuild
    // would already create it. The names are compared exactly, case included, and one that matches
    // nothing is passed over without an error.
    nova.colunas.removeIf([](const schema::Coluna &c) { return c.nome == "loteArqDia" || c.nome == "NossoNumero"; });
    schema::Tabela anterior = nova;
    // The old shape is cut from the new one, so the two differ in the running number alone and the
    // rebuild has just that column to bring in.
    anterior.colunas.removeIf([](const schema::Coluna &c) { return c.nome == "indRegistroProtesto"; });
    return reconstroi(nova, anterior);
}

// SQLite numbers a non-key identity only on insert: the rows the rebuild
// copied are numbered in their order.
Op numeraProtestos()
{
    // Must come after opProtesto, which brings the column in. Each row gets the count of rows up
    // to its own rowid: rowids 3, 7 and 9 become 1, 2 and 3. Rows that already have a number keep
    // it, and on other backends the hook does nothing.
    return gancho("numera DA_Certidao_Protesto.indRegistroProtesto", [](Contexto &ctx) {
        if (ctx.c.backend() == db::Backend::SQLite)
            ctx.c.exec("UPDATE DA_Certidao_Protesto SET indRegistroProtesto = (SELECT COUNT(*) FROM DA_Certidao_Protesto p "
                       "WHERE p.rowid <= DA_Certidao_Protesto.rowid) WHERE indRegistroProtesto IS NULL");
    });
}

// The maker's code takes two letters; a wider one stays as it is.
void siglaFabricante(int &flag, int modo, const QString &banco)
{
    // The instruction below holds this by reference, so it has to live until executaPasso returns.
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.instrucoes << Instrucao{[&] {
        // The width is read when the instruction runs, not assumed: 1 leads to the change, while 2
        // or 5 leaves the column alone.
        const auto a = colunaAtual(ctx.c, "FabricanteHD", "Sigla");
        if (a && a->coluna.tipo.tamanho >= 2)
            return;
        // A missing column is reported as an error, because returning quietly would look the same
        // as a column already wide enough.
        if (!a)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A tabela FabricanteHD não tem a coluna Sigla"));
        // The change starts from the column as just read, whereas the block's retipa states a
        // former width of one.
        alteraColuna(registrada("FabricanteHD").nome, colunaRegistrada("FabricanteHD", "Sigla"), a->coluna)->executa(ctx);
    }, {}};
    executaPasso(passo("cc6014_AlteraCampo_FabricanteHD_Sigla", {}, "", "Erro na alteração da tabela FabricanteHD (Versão 6.0.14). "),
                 corpo, flag, modo, banco, cc());
}

} // namespace

// The table as it was before xmlEnvio, which the 6.0.14 step adds. Taking the column out here
// leaves that step its work and keeps the table in its 6.0.00 shape.
schema::Tabela histArrecadacao6000()
{
    schema::Tabela t = registrada("histArrecadacao");
    t.colunas.removeIf([](const schema::Coluna &c) { return c.nome == "xmlEnvio"; });
    return t;
}

void criaHistArrecadacao6000(int &flag, int modo, const QString &banco)
{
    // The table is created only where none exists; one that is already there is not compared with
    // this shape.
    roda(passo("cc6000_CriaTabela_histArrecadacao", "6.0.00 ", " - Criando tab. histArrecadacao",
               "Erro na criação da tabela histArrecadacao (Versão 6.0.00). "),
         [] { return rq::Existe_ObjetoBD_NoLock("histArrecadacao", "U"); }, {criaTabela(histArrecadacao6000())}, flag, modo, banco);
}

// Files each step under its name. A QHash keeps no order, so the sequence has to come from whoever
// calls the steps. The op lists are built inside the lambdas, when a step runs, and not at
// registration.
void etapas6014(QHash<QString, Etapa> &r)
{
    // Has to come before cc6014_AtualizaTabela_DA_CERTIDAO, whose insert names this column.
    r.insert("cc6014_CriaCampo_DA_CERTIDAO_Origem", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaCampo_DA_CERTIDAO_Origem", kV, " - Adicionando campo na tab. DA_CERTIDAO",
                   "Erro na criação de campos na tabela DA_CERTIDÃO (Versão 6.0.14). "),
             semCampo("DA_CERTIDAO", "Origem"), {coluna("DA_CERTIDAO", "Origem", Preenchimento::padrao())}, f, m, b);
    });
    r.insert("cc6014_CriaTabela_DA_Certidao_Detalhe", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaTabela_DA_Certidao_Detalhe", kV, " - Criando tab. DA_Certidao_Detalhe",
                   "Erro na criação da tabela DA_Certidao_Detalhe (Versão 6.0.14). "),
             semTabela("DA_Certidao_Detalhe"), {criaTabela(registrada("DA_Certidao_Detalhe"))}, f, m, b);
    });
    r.insert("cc6014_CriaCampo_leituras_situacao_usuario", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaCampo_leituras_situacao_usuario", kV, " - Cria campos na tab. leituras",
                   "Erro na criação de campos na tab. leituras (Versão 6.0.14). "),
             semCampo("LEITURAS", "situacao_usuario"), {coluna("LEITURAS", "situacao_usuario", soPrincipal())}, f, m, b);
    });
    r.insert("cc6014_AtualizaTabela_DA_CERTIDAO", certidoes);
    r.insert("cc6014_CriaMenu_mnuTramitacao", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaMenu_mnuTramitacao", kV, " - Criando menus", "Erro na criação de menus (Versão 6.0.14). "),
             [] {
                 // This probe goes by position, not by name: any row already at item 30, subitem
                 // 80 of Requerimento makes the step skip its menu.
                 return cc().scalar("SELECT 1 FROM menus WHERE sistema = 'Requerimento' AND item = 30 AND subitem1 = 80").isValid();
             },
             {linhaMenuDeclarada("Requerimento", "mnuTramitacao")}, f, m, b);
    });
    // The empty braces stand where the other steps have a probe, so nothing here checks whether
    // the rows are already there.
    r.insert("cc6014_PreencheDadosAdicionaisUsuario06b", [](int &f, int m, const QString &b) {
        rodaObra(passo("cc6014_PreencheDadosAdicionaisUsuario06b", {}, "",
                       "Erro na criação de campos na tabela DadosAdicionaisUsuario06b (Versão 6.0.14). "),
                 {}, {preencheLixo06b}, f, m, b);
    });
    r.insert("cc6014_CriaCampos_DA_CERTIDAO_TJ_ENVIO", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaCampos_DA_CERTIDAO_TJ_ENVIO", kV, " - Adicionando campo na tab. DA_CERTIDAO_TJ_ENVIO",
                   "Erro na criação de campos na tabela DA_CERTIDAO_TJ_ENVIO (Versão 6.0.14). "),
             semCampo("DA_CERTIDAO_TJ_ENVIO", "ForoTxt"), opsTjEnvio(), f, m, b);
    });
    // The index made here belongs to DA_Certidao_TJ_Envio, not to the new table, yet the probe
    // asks only for the new table. Where that exists, the index is not attempted either.
    r.insert("cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacao", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacao", kV, " - Criando tab. DA_Certidao_TJ_EnvioMovimentacao",
                   "Erro na criação da tabela DA_Certidao_TJ_EnvioMovimentacao(Versão 6.0.14). ",
                   "Erro na criação de campos na tabela DA_CERTIDAO_TJ_ENVIOMOVIMENTACAO (Versão 6.0.14). "),
             semTabela("DA_CERTIDAO_TJ_ENVIOMOVIMENTACAO"),
             {criaTabela(registrada("DA_Certidao_TJ_EnvioMovimentacao")), guardada(indiceTjEnvio())},
             f, m, b);
    });
    r.insert("cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEvento", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEvento", kV,
                   " - Criando tab. DA_Certidao_TJ_EnvioMovimentacaoEvento",
                   "Erro na criação da tabela DA_Certidao_TJ_EnvioMovimentacaoEvento(Versão 6.0.14). ",
                   "Erro na criação de campos na tabela DA_CERTIDAO_TJ_ENVIOEVENTO (Versão 6.0.14). "),
             semTabela("DA_CERTIDAO_TJ_ENVIOMOVIMENTACAOEVENTO"), {criaTabela(registrada("DA_Certidao_TJ_EnvioMovimentacaoEvento"))},
             f, m, b);
    });
    r.insert("cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEventoLeg", [](int &f, int m, const QString &b) {
        // Captured by reference in the first piece of work, so it must outlive the rodaObra call.
        // The table comes first in the list because legendas inserts into it.
        Contexto ctx = contexto(b);
        rodaObra(passo("cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEventoLeg", kV,
                       " - Criando tab. DA_Certidao_TJ_EnvioMovimentacaoEventoLeg",
                       "Erro na criação da tabela DA_Certidao_TJ_EnvioMovimentacaoEventoLeg(Versão 6.0.14). ",
                       "Erro na criação de campos na tabela DA_CERTIDAO_TJ_ENVIOMOVIMENTACAOEVENTOLEG (Versão 6.0.14). "),
                 semTabela("DA_CERTIDAO_TJ_ENVIOMOVIMENTACAOEVENTOLEG"),
                 {[&] { criaTabela(registrada("DA_Certidao_TJ_EnvioMovimentacaoEventoLeg"))->executa(ctx); }, legendas}, f, m, b);
    });
    r.insert("cc6014_CriaMenus_TJSP", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaMenus_TJSP", kV, " - ajusta menus TJSP", "Erro no ajustar menus (Versão 6.0.14). "),
             [] { return menuPorNome("DividaAtiva", "mnuTJSP"); }, opsMenusTjsp(), f, m, b);
    });
    // The rebuild and the numbering share one probe, so a table that already has the column is
    // neither made again nor renumbered.
    r.insert("cc6014_CriaCampo_DA_CERTIDAO_PROTESTO_indRegistroProtesto", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaCampo_DA_CERTIDAO_PROTESTO_indRegistroProtesto", kV, " - ajusta tabela DA_Certidao_protesto",
                   "Erro na criação de campos na tabela DA_Certidao_Protesto (Versão 6.0.14). "),
             semCampo("DA_Certidao_Protesto", "indRegistroProtesto"), {opProtesto(), numeraProtestos()}, f, m, b);
    });
    r.insert("cc6015_CriaCampo_ContasPagas_lote", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_CriaCampo_ContasPagas_lote", kV15, " - Criando campo 'Lote' na Tabela 'ContasPagas'",
                   "Erro na criação do campo 'Lote' na Tabela 'ContasPagas' (Versão 6.0.15). "),
             semCampo("ContasPagas", "lote"), {coluna("CONTASPAGAS", "lote", soPrincipal())}, f, m, b);
    });
    // Checked by name, so an existing mnusimulacaoAnexo row stays as it is even if its position or
    // caption differs from the one given here.
    r.insert("cc6014_CriaMenu_mnusimulacaoAnexo", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaMenu_mnusimulacaoAnexo", kV, " - ajusta menu Simulação anexo tarifário",
                   "Erro no ajustar menus - Simulacao anexo (Versão 6.0.14). "),
             [] { return menuPorNome("Contas", "mnusimulacaoAnexo"); },
             {menu("Contas", {90, 26}, "mnusimulacaoAnexo", "FrmSuporteTecnico10", "Simulação anexo tarifário")}, f, m, b);
    });
    r.insert("cc6014_CriaTabela_DA_CERTIDAO_PROTESTO_ARQUIVO", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaTabela_DA_CERTIDAO_PROTESTO_ARQUIVO", kV, " - Criando tab. DA_CERTIDAO_PROTESTO_ARQUIVO",
                   "Erro na criação da tabela DA_CERTIDAO_PROTESTO_ARQUIVO(Versão 6.0.14). ",
                   "Erro na criação de campos na tabela DA_CERTIDAO_PROTESTO_ARQUIVO (Versão 6.0.14). "),
             semTabela("DA_CERTIDAO_PROTESTO_ARQUIVO"), {criaTabela(registrada("DA_CERTIDAO_PROTESTO_ARQUIVO"))}, f, m, b);
    });
    r.insert("cc6015_CriaCampo_banco_layoutDCO", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_CriaCampo_banco_layoutDCO", kV15, " - Criando campo 'layoutDCO' na Tabela 'Banco'",
                   "Erro na criação do campo 'layoutDCO' na Tabela 'Banco' (Versão 6.0.15). ",
                   "Erro na criação do 'layoutDCO' na Tabela 'Banco' (Versão 6.0.15). "),
             semCampo("banco", "layoutDCO"), {coluna("banco", "layoutDCO", Preenchimento::padrao())}, f, m, b);
    });
    // The counterpart of histArrecadacao6000: a table created by that step lacks the column and
    // gets it here.
    r.insert("cc6014_CriaCampo_histArrecadacao_xmlEnvio", [](int &f, int m, const QString &b) {
        roda(passo("cc6014_CriaCampo_histArrecadacao_xmlEnvio", kV, " - Criando campo 'xmlEnvio' na Tabela 'histArrecadacao'",
                   "Erro na criação do campo 'xmlEnvio' na Tabela 'histArrecadacao' (Versão 6.0.14). "),
             semCampo("histArrecadacao", "xmlEnvio"), {coluna("histArrecadacao", "xmlEnvio", Preenchimento::atualiza("''"))}, f, m,
             b);
    });
    r.insert("cc6014_AlteraCampo_FabricanteHD_Sigla", siglaFabricante);
}

Bloco blocoContas6014()
{
    // The schema side of the steps above as one list; the menu rows, the data fills, the legends
    // and the protest numbering are called only from the steps. The helpers opsTjEnvio,
    // indiceTjEnvio and opProtesto serve both sides, but the other ops are written out twice, so a
    // change to one of those must be made in both places.
    Bloco b{"6.0.14", {}};
    b.ops << coluna("DA_CERTIDAO", "Origem", Preenchimento::padrao()) << criaTabela(registrada("DA_Certidao_Detalhe"))
          << coluna("LEITURAS", "situacao_usuario", soPrincipal()) << opsTjEnvio()
          << criaTabela(registrada("DA_Certidao_TJ_EnvioMovimentacao")) << indiceTjEnvio()
          << criaTabela(registrada("DA_Certidao_TJ_EnvioMovimentacaoEvento"))
          << criaTabela(registrada("DA_Certidao_TJ_EnvioMovimentacaoEventoLeg")) << opProtesto()
          << coluna("CONTASPAGAS", "lote", soPrincipal()) << criaTabela(registrada("DA_CERTIDAO_PROTESTO_ARQUIVO"))
          << coluna("banco", "layoutDCO", Preenchimento::padrao())
          << coluna("histArrecadacao", "xmlEnvio", Preenchimento::atualiza("''"))
          << retipa("FabricanteHD", "Sigla", schema::VarChar(1), true);
    return b;
}

} // namespace upgrade
