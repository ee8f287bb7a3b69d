// Accounts blocks 4.0.00 to 4.0.02 (the readings table of 4.0.01 lives in
// etapas_contas_40_leituras.cpp), and what the steps of 4.0.00 on share.
#include "upgrade/etapas_contas_40_apoio.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/catalogo.h"
#include "upgrade/etapas_contas_603.h"

namespace upgrade::contas40 {

using namespace schema;

// Turns a Passo and the function that builds its work into a callable step. Each call takes the
// open accounts connection, makes a Contexto for the given database, lets corpo build the whole
// instruction list and then hands list, flag and modo to executaPasso. The list is complete before
// executaPasso starts, so a Montador can't see the effect of its own earlier instructions; work
// that depends on them has to be deferred with obra.
Etapa etapa(const Passo &p, Montador corpo, std::function<bool(Contexto &)> sondaAntes)
{
    // Passo, builder and probe are captured by value because the step is kept in a list and called
    // long after the arguments of etapa are gone.
    return [p, corpo, sondaAntes](int &flag, int modo, const QString &banco) {
        db::Connection &c = *rq::estado().Conexao_Contas;
        // This context is a local that the deferred instructions hold by reference (rechaveia and
        // mudaTipo capture &x). It lives until executaPasso returns, so no instruction may be kept
        // and run after this call.
        Contexto x{c, nullptr, banco, bancoPrincipal(banco)};
        Corpo k;
        // Set only when a probe was given, so that the member stays empty otherwise; a wrapper
        // around an empty std::function would look present and throw when called.
        if (sondaAntes)
            k.sondaAntes = [&] { return sondaAntes(x); };
        k.instrucoes = corpo(x);
        executaPasso(p, k, flag, modo, banco, c);
    };
}

// The three ways to make an instruction: sql carries a statement with its bound values, op a
// schema operation, obra any function. All of them only describe the work; building one does not
// touch the database.
Instrucao sql(Contexto &x, const QString &texto, const db::Binds &valores) { return instrucao(x.c, texto, valores); }
Instrucao op(Contexto &x, Op o) { return instrucao(std::move(o), x); }
// The second member of Instrucao is left empty here, since an arbitrary function has nothing else
// to describe it.
Instrucao obra(std::function<void()> f) { return {std::move(f), {}}; }

// An identity key is part of its column on both backends: one statement.
QVector<Instrucao> criaComChave(Contexto &x, const Tabela &t, const QStringList &chave) { return ops(x, opsCriaComChave(t, chave)); }

Instrucao adiciona(Contexto &x, const QString &t, const Coluna &c) { return op(x, adicionaColuna(t, c)); }

// Wraps schema operations one for one and keeps their order, which matters where a later one needs
// the result of an earlier one, as with a key defined on a table just created.
QVector<Instrucao> ops(Contexto &x, const QVector<Op> &os)
{
    QVector<Instrucao> out;
    for (const Op &o : os)
        out << op(x, o);
    return out;
}

// Gives the operations that create a table together with its key. A single Identity column yields
// one operation, with the key inside the table definition; every other case yields two, the table
// and then the key. FabricanteHD, keyed by its Identity column, takes the first way; NotaFiscalHD
// has an Identity column too, but a key of two columns, and takes the second.
QVector<Op> opsCriaComChave(const Tabela &t, const QStringList &chave)
{
    // The column lookup is tested for null before its type is read, so a key naming a column the
    // table lacks falls through to the second form instead of dereferencing null.
    if (chave.size() == 1 && t.coluna(chave.front()) && t.coluna(chave.front())->tipo.kind == Kind::Identity) {
        // The key is set on a copy, as the table passed in is const and may be used again by the
        // caller.
        Tabela comChave = t;
        comChave.chave = chave;
        return {criaTabela(comChave)};
    }
    // The last argument is the former key, empty because the table has just been created without
    // one.
    return {criaTabela(t), defineChave(t.nome, chave, {})};
}

// Builds the insertion of one menu row. The positions are Item followed by SubItem1 to SubItem6;
// callers give just the levels they use.
Instrucao menu(Contexto &x, const QString &sistema, QVector<int> posicoes, const QString &nomeMenu, const QString &nomeForm,
               const QString &descricao)
{
    // Levels not given become 0, which is how a parent entry is told from those under it: {70, 68}
    // is stored as 70, 68, 0, 0, 0, 0, 0. A list longer than seven would be cut, keeping the bind
    // count at the eleven the statement expects.
    posicoes.resize(7);
    db::Binds v{sistema};
    for (int p : posicoes)
        v << p;
    // The binds must stay in the order of the column list: system, seven positions, then menu
    // name, form name and description.
    v << nomeMenu << nomeForm << descricao;
    return sql(x,
               "INSERT INTO menus (Sistema, Item, SubItem1, SubItem2, SubItem3, SubItem4, SubItem5, SubItem6, NomeMenu, "
               "NomeForm, DescricaoMenu) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               v);
}

// Deferred write of a CONTROLE setting. It goes through the application's own settings routine and
// its current Sistema_Contas, not through the step's Contexto, which is why no context is passed
// in.
Instrucao controle(int indice, const QString &valor)
{
    return obra([indice, valor] { rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", indice, valor); });
}

// The reading counterpart of controle, with false in place of true. Unlike controle it acts at
// once, so when called in a Montador it returns the value from before the step's instructions.
QString leControle(int indice) { return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, "CONTROLE", indice); }

// Makes a text expression usable as a date value on either backend.
QString comoData(db::Connection &c, const QString &e)
{
    // SQLite keeps such dates as text, so the expression is used unchanged. A cast there would do
    // harm: TIMESTAMP gets numeric affinity and '2010-03-01 00:00:00' would shrink to 2010. The
    // other backend needs the explicit cast to put text in a date column.
    return c.backend() == db::Backend::SQLite ? e : "CAST(" + e + " AS TIMESTAMP)";
}


// A key made again on other columns, the former one read from the catalogue.
Instrucao rechaveia(Contexto &x, const QString &t, const QStringList &chave)
{
    // The catalogue is read when the instruction runs, not when the list is built. A step may thus
    // change the same key twice, as removeSituacaoHidrometro does, and the second change finds
    // what the first one left.
    return obra([&x, t, chave] {
        const auto lida = leTabela(x.c, t);
        // A missing table stops the step with an error that names it, since there would be no
        // former key to give to defineChave.
        if (!lida)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A tabela %1 não existe.").arg(t));
        defineChave(t, chave, lida->chave)->executa(x);
    });
}

// A column's type changed (NULL allowed unless `notNull`), its former
// definition read from the catalogue.
Instrucao mudaTipo(Contexto &x, const QString &t, const QString &c, Tipo tipo, bool notNull)
{
    // Deferred for the same reason as the key change: the former definition has to be the one in
    // force when this instruction's turn comes.
    return obra([&x, t, c, tipo, notNull] {
        const auto a = colunaAtual(x.c, t, c);
        if (!a)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A coluna %1.%2 não existe.").arg(t, c));
        // The new column starts as a copy of the catalogue's definition, and only type and
        // nullability are replaced. Whatever else the definition holds is therefore carried over
        // unchanged.
        Coluna nova = a->coluna;
        nova.tipo = tipo;
        nova.notNull = notNull;
        alteraColuna(t, nova, a->coluna)->executa(x);
    });
}

// One addition per column, in the order given. The step and the block of a version both draw on
// such lists, so a column changed here changes in both.
QVector<Op> adicoes(const QString &t, const QVector<Coluna> &cs)
{
    QVector<Op> out;
    for (const Coluna &c : cs)
        out << adicionaColuna(t, c);
    return out;
}

// Adds the given columns to the six temporary tables, all with the same type and default. Two
// names, as in {"Memo06", "Memo07"}, give twelve operations, column by column and within each one
// table by table.
QVector<Op> temporarios(const QStringList &colunas, Tipo tipo, const QString &padrao)
{
    QVector<Op> out;
    for (const QString &c : colunas)
        for (const char *t : {"Temporario", "Temporario2", "Temporario3", "Temporario4", "Temporario5", "Temporario6"})
            out << adicionaColuna(t, col(c, tipo, false, padrao));
    return out;
}

namespace {

// ---- 4.0.00

struct MenuFixo {
    const char *sistema;
    // Item first, then the sub-items, with trailing levels left out; menu fills them with zeros.
    QVector<int> posicoes;
    const char *nome, *form, *descricao;
};

// Turns a table row into an insertion. The description alone is decoded as UTF-8 because it holds
// accented text; system, menu and form names are plain ASCII and convert implicitly.
Instrucao menuFixo(Contexto &x, const MenuFixo &l)
{
    return menu(x, l.sistema, l.posicoes, l.nome, l.form, QString::fromUtf8(l.descricao));
}

// Builds the 4.0.00 menu rows in three parts: the first table, a deletion, then the second table.
// The rows are inserted without looking for existing ones, so the position of the deletion between
// the two tables matters.
QVector<Instrucao> menus4000(Contexto &x)
{
    static const QVector<MenuFixo> antes{
        {"Contas", {70, 68}, "mnuRelatorio_PrevisaoReceb", "frmRelatGerencial_PrevisaoReceb", "Relatório de previsão de recebimentos"},
        {"Contas", {70, 90}, "MnuDA_listagem", "FrmDA_CobrAmigJudListagem", "Dívida Ativa - Listagem das inscrições"},
        {"Requerimento", {20, 85}, "mnuRelacionamentoOS", "frmRequerimento_OS", "Relacionamento de OS"},
        {"Requerimento", {20, 65}, "mnuCadVeiculo", "frmCadVeiculo", "Cadastro de veículos"},
        {"Requerimento", {20, 140}, "mnuCadEquipe", "", "Equipe"},
        {"Requerimento", {20, 140, 10}, "mnuMembros", "FrmCadMembros", "Membros"},
        {"Requerimento", {20, 140, 20}, "mnuEquipe", "FrmCadEquipeOS", "Equipe"},
        {"Requerimento", {20, 150}, "mnuimpedimento", "FrmCadImpedimentosLeituraOS", "Impedimento"},
        {"Requerimento", {30, 40, 30}, "mnumonitoramentoOS", "FrmTelaMonitoramento", "Monitoramento de OS"},
    };
    // Parents such as mnuCadHidrometro have an empty form name, and their children repeat the
    // parent's position with one more level: 10, 75 and then 10, 75, 10.
    static const QVector<MenuFixo> depois{
        {"DividaAtiva", {40, 60}, "MnuDA_listagem", "FrmDA_CobrAmigJudListagem", "Listagem das inscrições"},
        {"Contas", {10, 75}, "mnuCadHidrometro", "", "Hidrômetro"},
        {"Contas", {10, 75, 10}, "mnuFabricanteHD", "frmCad_FabricanteHD", "Fabricante"},
        {"Contas", {10, 75, 20}, "mnuFornecedor", "frmCadFornecedor", "Fornecedor"},
        {"Contas", {10, 75, 30}, "mnuNotaFiscal", "frmCadNotaFiscal", "Nota Fiscal"},
        {"Contas", {10, 75, 40}, "mnuHidrometro", "frmCadHidrometro", "Hidrômetro"},
        {"Contas", {30, 90, 110}, "mnuTermoQuitacaoDebitos", "FrmTermoQuitacao", "Termo anual de quitação de débitos"},
        {"Contas", {30, 100, 10}, "mnuOrdemdeCorte_Imprimir", "FrmOrdemCorte", "Imprimir"},
        {"Contas", {30, 100, 20}, "mnuOrdemdeCorte_enviaospalm", "FrmOrdemCorte", "Envia OS palm"},
        {"Contas", {30, 100, 30}, "mnuOrdemdeCorte_recebeospalm", "FrmOrdemCorte", "Recebe OS palm"},
        {"Contas", {20, 150}, "MnuMotivo", "FrmCadMotivoAlteracaoConta", "Motivos da CND"},
        {"Contas", {30, 150}, "mnuImpOsDiversas", "FrmImpUsuario", "Impressão de OS diversas"},
    };
    QVector<Instrucao> out;
    for (const MenuFixo &l : antes)
        out << menuFixo(x, l);
    // Clears position 40, 60 of DividaAtiva before the first row of depois is put there. SubItem2
    // is not tested, so entries below that position go as well. Run after the second table, it
    // would delete the new row.
    out << sql(x, "DELETE FROM menus WHERE Sistema = 'DividaAtiva' AND Item = 40 AND SubItem1 = 60");
    for (const MenuFixo &l : depois)
        out << menuFixo(x, l);
    return out;
}


// The new contact columns of the user and the contact and document columns of the owner (the _prop
// names). blocoContas4000 uses this list too, so it holds schema only; the data work is in
// usuario4000.
QVector<Op> esquemaUsuario4000()
{
    QVector<Coluna> cs;
    // The last argument of col is SQL text, not a value: "''" is a quoted empty string in the
    // statement, as "0" elsewhere is a number.
    for (const char *c : {"telefone_comercial", "telefone_celular"})
        cs << col(c, VarChar(14), false, "''");
    cs << col("email", VarChar(50), false, "''");
    for (const char *c : {"telefone_prop", "telefone_comercial_prop", "telefone_celular_prop"})
        cs << col(c, VarChar(14), false, "''");
    cs << col("email_prop", VarChar(50), false, "''");
    for (const char *c : {"Doc_RG_prop", "Doc_CIC_prop", "Doc_CNPJ_prop"})
        cs << col(c, VarChar(25), false, "''");
    return adicoes("USUARIO", cs);
}

// Adds the columns, fills them in existing rows and then separates the documents of user and
// owner.
QVector<Instrucao> usuario4000(Contexto &x)
{
    QVector<Instrucao> out = ops(x, esquemaUsuario4000());
    // The order of these two updates must not change. The first copies the documents to the
    // owner's columns; the second blanks the user's own where the two names differ. With nome 'A',
    // nome_proprietario 'B' and Doc_CIC '123', the row ends with Doc_CIC_prop '123' and Doc_CIC
    // ''. Reversed, '123' would be lost. Where the names are equal, or one of them is NULL, the
    // comparison does not hold and both columns keep the document.
    out << sql(x, "UPDATE USUARIO SET telefone_comercial = '', telefone_celular = '', email = '', telefone_comercial_prop = '', "
                  "telefone_celular_prop = '', email_prop = '', Doc_RG_prop = Doc_RG, Doc_CIC_prop = Doc_CIC, "
                  "Doc_CNPJ_prop = Doc_CNPJ, telefone_prop = ''")
        << sql(x, "UPDATE USUARIO SET Doc_RG = '', Doc_CIC = '', Doc_CNPJ = '' WHERE nome <> nome_proprietario");
    return out;
}

QVector<Op> esquemaDaControle4000()
{
    return adicoes("DA_CONTROLE", {col("Parcelamento_CabecJud", VarChar(100)), col("Parcelamento_textoJud", Text()),
                                   col("Parcelamento_Resp1Jud", VarChar(100)), col("Parcelamento_Resp2Jud", VarChar(100))});
}

// Adds the four Jud columns and starts each one with the text of the column it is modelled on.
QVector<Instrucao> daControle4000(Contexto &x)
{
    QVector<Instrucao> out = ops(x, esquemaDaControle4000());
    // The marker is replaced in both places, so "Cabec" gives Parcelamento_CabecJud =
    // Parcelamento_Cabec. The pairing depends on the new names being the old ones plus Jud.
    for (const char *c : {"Cabec", "texto", "Resp1", "Resp2"})
        out << sql(x, QString("UPDATE DA_CONTROLE SET Parcelamento_%1Jud = Parcelamento_%1").arg(c));
    return out;
}

// Shared by the step and the block. All columns but cod_ligacao are added by colunas08_4000, so
// the key can only be defined after those additions.
const QStringList kChave08{"cod_ligacao", "num_requerimento", "data_ref_requerimento", "cod_banco", "cod_agencia",
                            "TipoOperacao"};

QVector<Op> colunas08_4000()
{
    // All of these are NOT NULL and carry a default, since the table may already hold rows when
    // they are added. For the five that enter kChave08 this also keeps NULL out of the key.
    return adicoes("DadosAdicionaisUsuario08",
                   {col("num_requerimento", Int(), true, "0"), col("data_ref_requerimento", VarChar(6), true, "''"),
                    col("cod_banco", SmallInt(), true, "0"), col("cod_agencia", SmallInt(), true, "0"),
                    col("TipoOperacao", SmallInt(), true, "0"), col("DtVenc_Envio", DateTime(), true, kDataZero),
                    col("Dt_InclusaoDco", DateTime(), true, kDataZero), col("situacao", SmallInt(), true, "0"),
                    col("Motivo_CancelaDCO", VarChar(60), true, "''")});
}

// Adds the columns, extends the key and gives existing rows their starting values; in the accounts
// database the bank and agency are then taken from the customer register.
QVector<Instrucao> dados08_4000(Contexto &x)
{
    const QString t = "DadosAdicionaisUsuario08";
    QVector<Instrucao> out = ops(x, colunas08_4000());
    // Existing rows get situacao 2, while rows inserted later without a value get the column
    // default 0. num_requerimento and data_ref_requerimento are not listed, so they stay at the
    // defaults they were added with.
    out << rechaveia(x, t, kChave08)
        << sql(x, "UPDATE DadosAdicionaisUsuario08 SET situacao = 2, DtVenc_Envio = " + kDataZero +
                                      ", Dt_InclusaoDco = " + kDataZero +
                                      ", cod_banco = 0, cod_agencia = 0, Motivo_CancelaDCO = '', TipoOperacao = 0");
    // The name is compared trimmed and in capitals, with or without the extension, so "Contas.mdb"
    // matches. A database with another name gets no copy from USUARIO and its rows keep bank and
    // agency 0.
    const QString nome = x.banco.trimmed().toUpper();
    // Bank and agency are copied as a pair, and only when both are non-zero. A customer with bank
    // 1 and agency 0 keeps 0 and 0. This has to follow the general update, which would otherwise
    // reset what is copied here.
    if (nome == "CONTAS" || nome == "CONTAS.MDB")
        out << sql(x, "UPDATE DadosAdicionaisUsuario08 SET cod_banco = u.cod_banco, cod_agencia = u.cod_agencia "
                      "FROM USUARIO u WHERE u.cod_ligacao = DadosAdicionaisUsuario08.cod_ligacao "
                      "AND u.cod_banco <> 0 AND u.cod_agencia <> 0");
    return out;
}


// Setting 126: six characters kept from its value (or 000000), "#", the
// first index-53 value (or 000000).
void ajustaDataRefTQ(db::Connection &c)
{
    // A single row is taken, so at most one system and screen is adjusted. The explicit order,
    // with NULLs first, makes both backends choose the same row when several screens have setting
    // 53.
    const db::Rows r53 = c.query("SELECT Sistema, tela, valor FROM ControleTelas WHERE Indice = 53 "
                                 "ORDER BY Sistema NULLS FIRST, tela NULLS FIRST LIMIT 1");
    // Without a setting 53 there is nothing to derive from, and setting 126 stays as it is,
    // present or not.
    if (r53.isEmpty())
        return;
    const QString sistema = r53[0].text("Sistema"), tela = r53[0].text("tela"), v53 = r53[0].text("valor");
    const db::Rows r126 = c.query("SELECT valor FROM ControleTelas WHERE Sistema = ? AND tela = ? AND Indice = 126",
                                  {sistema, tela});
    const QString atual = r126.isEmpty() ? QString() : r126[0].text("valor");
    // With 126 absent and 53 equal to "201001" the result is "000000#201001"; with 126 equal to
    // "200912" it is "200912#201001". Taking just six characters also makes a second run harmless,
    // since an earlier "#" and its tail are dropped before the new one is added. The value of 53
    // is trimmed only for the emptiness test and is stored untrimmed.
    const QString valor = (atual.isEmpty() ? QString("000000") : atual.left(6)) + "#" +
                          (v53.trimmed().isEmpty() ? QString("000000") : v53);
    // An update on a missing row would change nothing without reporting it, so absence, seen in
    // the query above, leads to an insertion.
    if (r126.isEmpty())
        c.exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, 126, ?)", {sistema, tela, valor});
    else
        c.exec("UPDATE ControleTelas SET valor = ? WHERE Sistema = ? AND tela = ? AND Indice = 126", {valor, sistema, tela});
}

// Each bank's own row (agency 0) takes the longest account number of its
// debit authorisations; a bank without any keeps 0.
void mascarasBanco(db::Connection &c)
{
    for (const db::Row &b : c.query("SELECT cod_banco FROM BANCO WHERE cod_agencia = 0 ORDER BY cod_banco")) {
        // Relies on cod_banco in DadosAdicionaisUsuario08, which an earlier 4.0.00 step adds and
        // fills. MAX gives NULL when the bank has no rows or only NULL accounts. Accounts of 5 and
        // 8 characters give 8.
        const QVariant tam = c.scalar("SELECT MAX(LENGTH(ContaCorrente)) FROM DadosAdicionaisUsuario08 WHERE cod_banco = ?",
                                      {b.integer("cod_banco")});
        // On NULL the row is left alone, keeping the 0 written by the update that the step runs
        // before this function.
        if (!tam.isNull())
            c.exec("UPDATE BANCO SET Mascara_ContaCorrente = ? WHERE cod_banco = ? AND cod_agencia = 0",
                   {tam.toInt(), b.integer("cod_banco")});
    }
}

// The table as first created. The key is not part of it, as both callers pass {"Hidrometro"}
// separately. Its Situacao column is taken out again by the 4.0.02 step, so a change to that
// column here also concerns the removal there.
Tabela hidrometro4000()
{
    return tabela("HIDROMETRO", {col("Hidrometro", VarChar(15), true), col("Cod_FabricanteHD", Int(), true),
                                 col("Cod_NotaFiscalHD", Int(), true), col("Vazao", VarChar(6), true),
                                 col("Diametro", VarChar(6), true), col("QtdeDigitos", Int(), true),
                                 col("Situacao", VarChar(1), true)});
}

// The key includes both dates, so one connection can have several periods. dt_termino therefore
// can't be NULL, and an entry without an end date carries kDataZero by default.
QVector<Op> esquemaDados15()
{
    return opsCriaComChave(tabela("DadosAdicionaisUsuario15",
                                  {col("Cod_Ligacao", Int(), true), col("dt_cadastro", DateTime(), true),
                                   col("dt_termino", DateTime(), true, kDataZero), col("consumo", Int(), true),
                                   col("ocorrencia", Int()), col("situacao", VarChar(1), true)}),
                           {"Cod_ligacao", "dt_cadastro", "dt_termino"});
}

QVector<Op> esquemaRelatorios()
{
    return opsCriaComChave(tabela("RELATORIOS", {col("Indice", Int(), true), col("tituloRelatorio", VarChar(30), true),
                                                 col("textoCabecalho", Text(), true), col("textoPrincipal", Text(), true),
                                                 col("textoRodape", Text(), true), col("ImgCabecalho", Binary()),
                                                 col("ImgRodape", Binary()), col("Auditoria", VarChar(20), true),
                                                 col("Servico", SmallInt(), true, "0"), col("TagsUtilizadas", Text())}),
                           {"Indice"});
}

// Descricao has a default and dt_emissao has none; the step computes the latter for existing rows
// from data_ref.
QVector<Op> esquemaTQ4000()
{
    return adicoes("Espelho_ContaTQ", {col("Descricao", Text(), true, "''"), col("dt_emissao", DateTime())});
}

QVector<Op> esquemaReaviso4000()
{
    QVector<Coluna> cs;
    for (const char *c : {"Memo01_01", "Memo02_01", "Memo03_01", "Memo01_02", "Memo02_02", "Memo03_02"})
        cs << col(c, Text(), true, "''");
    for (const char *c : {"DataEmissao01_01", "DataEmissao01_02"})
        cs << col(c, DateTime(), true, kDataZero);
    return adicoes("temporario_reaviso", cs);
}

// NOT NULL, which obliges the step to remove NULLs from leitura before copying it into this
// column.
Op opLeituraOrig() { return adicionaColuna("leitura_e_outros", col("leitura_orig", Int(), true, "0")); }

QVector<Op> esquemaFabricante()
{
    return opsCriaComChave(tabela("FabricanteHD", {col("Cod_FabricanteHD", Identity(), true),
                                                   col("Descricao", VarChar(30), true), col("Sigla", VarChar(1), true)}),
                           {"Cod_FabricanteHD"});
}

QVector<Op> esquemaFornecedor()
{
    // The Identity column is set apart because the loop below makes every other column NOT NULL
    // without a default: an insertion has to supply all fourteen.
    QVector<Coluna> cs{col("Cod_FornecedorHD", Identity(), true)};
    const QVector<QPair<const char *, Tipo>> resto{
        {"Descricao", VarChar(30)}, {"Logradouro", VarChar(50)}, {"Bairro", VarChar(30)}, {"Numero", Int()},
        {"Complemento", VarChar(10)}, {"Municipio", VarChar(30)}, {"UF", VarChar(2)}, {"CEP", VarChar(8)},
        {"Telefone", VarChar(14)}, {"CNPJ", VarChar(25)}, {"Email", VarChar(50)}, {"HomePage", VarChar(100)},
        {"NomeContato", VarChar(30)}, {"Observacao", Text()}};
    for (const auto &[n, t] : resto)
        cs << col(n, t, true);
    return opsCriaComChave(tabela("FornecedorHD", cs), {"Cod_FornecedorHD"});
}

// The Identity column alone would identify a row, but the key also holds the supplier. With two
// key columns opsCriaComChave defines the key as a separate operation.
QVector<Op> esquemaNotaFiscal()
{
    return opsCriaComChave(tabela("NotaFiscalHD", {col("Cod_NotaFiscalHD", Identity(), true),
                                                   col("Cod_FornecedorHD", Int(), true), col("Numero", VarChar(30), true),
                                                   col("Data_Emissao", DateTime(), true), col("Qtde_Itens", Int(), true)}),
                           {"Cod_NotaFiscalHD", "Cod_FornecedorHD"});
}

QVector<Op> esquemaReparcelamento()
{
    return {adicionaColuna("ESPELHO_CONTA", col("CtrlReParcelamento", Int(), false, "0")),
            adicionaColuna("DA_DIVIDAATIVA", col("CtrlReNegociacoes", Int(), false, "0"))};
}

// The default 0 is also the value mascarasBanco leaves for a bank without authorisations.
Op opMascaraConta() { return adicionaColuna("BANCO", col("Mascara_ContaCorrente", Int(), true, "0")); }
Op opMotivoTipo() { return adicionaColuna("Motivo", col("Tipo", SmallInt(), true, "0")); }
// Nullable and without a default: the step marks the existing rows with 'S', while rows inserted
// later without a value hold NULL.
Op opValorZero() { return adicionaColuna("OCORRENCIAS", col("leituraValorZero", VarChar(1))); }

// ---- 4.0.01 (LEITURAS apart)

Op opObsNotif(const QString &t) { return adicionaColuna(t, col("Obs_Notif", Text(), false, "''")); }

// Creates the notes and their subjects. Each key is the table's Identity column and is set on the
// definition itself, the same form opsCriaComChave would choose. Cod_assunto links the two tables
// by value only, as no foreign key is declared.
QVector<Op> esquemaNotas()
{
    Tabela u = tabela("Notas_Usuario", {col("Cod_Historico", Identity(), true), col("Cod_Ligacao", Int(), true),
                                        col("Cod_assunto", Int(), true), col("Descricao", Text(), false, "''"),
                                        col("Telas", VarChar(200), false, "''"), col("Data", DateTime(), true),
                                        col("Id_Operador", VarChar(10), true)});
    u.chave = {"Cod_Historico"};
    Tabela a = tabela("Notas_Assunto", {col("Cod_assunto", Identity(), true), col("Assunto", VarChar(20))});
    a.chave = {"Cod_assunto"};
    return {criaTabela(u), criaTabela(a)};
}

Op opMensagemRef() { return adicionaColuna("Taxa_Ref", col("MensagemRef", Text(), false, "''")); }

// Adds each column twice, with suffixes _01 and _02. The reader codes default to 0, while the
// dates have no default and stay NULL until filled.
QVector<Op> esquemaLeituristaConta()
{
    QVector<Coluna> cs;
    for (const char *c : {"Cod_leiturista_01", "Cod_leiturista_02"})
        cs << col(c, SmallInt(), false, "0");
    for (const char *c : {"Dt_proximaLeitura_01", "Dt_proximaLeitura_02", "Dt_EntregaConta_01", "Dt_EntregaConta_02"})
        cs << col(c, DateTime());
    return adicoes("Temporario_Conta", cs);
}

QVector<Op> esquemaTipoCorte()
{
    return opsCriaComChave(tabela("TIPO_CORTE", {col("cod_tipocorte", Identity(), true), col("Descricao", VarChar(40), true)}),
                           {"cod_tipocorte"});
}

// The default is -1 and the step writes the same to existing rows, so 0 remains distinct from a
// value that was never set.
Op opConsRealModif() { return adicionaColuna("Leitura_e_Outros", col("cons_real_modif", Int(), false, "-1")); }

// Fourteen columns: numbers 9 to 15 for each of the two suffixes. The number is padded to two
// digits, giving Descricao_Valor09_01 up to Descricao_Valor15_02.
QVector<Op> esquemaDescricaoValor()
{
    QVector<Coluna> cs;
    for (const char *sufixo : {"_01", "_02"})
        for (int i = 9; i <= 15; ++i)
            cs << col(QString("Descricao_Valor%1%2").arg(i, 2, 10, QChar('0')).arg(sufixo), VarChar(66), false, "''");
    return adicoes("Temporario_conta", cs);
}

Op opRestituicao() { return adicionaColuna("BaixaConta_probl", col("Situacao_restituicao", VarChar(1), false, "'A'")); }
Op opRotaEntrega() { return adicionaColuna("ESPELHO_CONTA", col("DescrRotaEntrega", VarChar(50), false, "''")); }
Op opIdentificadorAnt()
{
    return adicionaColuna("DadosAdicionaisUsuario08", col("IdentificadorCliente_sisAnt", VarChar(25), false, "''"));
}

// The widths the collector commands had before 4.0.01 are not known.
QVector<Op> esquemaColetor4001()
{
    // Used by blocoContas4001 alone, which has no database to ask. The step itself goes through
    // mudaTipo and takes the former definition from the catalogue.
    QVector<Op> out;
    for (const char *c : {"comando_enviar", "comando_receber"})
        out << alteraColuna("coletor", col(c, VarChar(200)), col(c, VarChar(50)), true);
    return out;
}

// ---- 4.0.02

Tabela layoutBDA4002()
{
    return tabela("LayoutBDAPersonalizado",
                  {col("Indice", Int(), true), col("Descricao", VarChar(30)), col("Tipo", SmallInt(), true),
                   col("Posicao", SmallInt(), true), col("Tamanho", SmallInt(), true), col("ValorPadrao", VarChar(30)),
                   col("Relacionamento", VarChar(30)), col("LinhaUnica", SmallInt(), true), col("PosicaoLinha", VarChar(15)),
                   col("Observacao", VarChar(50))});
}

Op opGarantia() { return adicionaColuna("FabricanteHD", col("Garantia", SmallInt(), false, "0")); }

QVector<Op> esquemaMovimentacao()
{
    return opsCriaComChave(tabela("hidrometro_movimentacao",
                                  {col("cod_movimentacao", Identity(), true), col("hidrometro", VarChar(15), true),
                                   col("cod_ligacao", Int(), true), col("data", DateTime(), true),
                                   col("cod_movimento", SmallInt(), true)}),
                           {"cod_movimentacao"});
}

QVector<Op> esquemaServicoAux()
{
    return adicoes("Servico_AUX", {col("Complemento", VarChar(14), false, "''"), col("Categoria", VarChar(1), false, "''")});
}

// Data_Ref has to stay last: blocoContas4002 obtains the former key by taking the first four names
// of this list.
const QStringList kChave03{"Cod_ligacao", "Tipo", "CodConvenio", "Data_final", "Data_Ref"};
Op opDataRef03() { return adicionaColuna("DadosAdicionaisUsuario03", col("Data_Ref", VarChar(6), true, "''")); }


// Removes one entry with everything below it, renames another in place and adds a third. The
// description of the update is bound as a value, so its accented text is decoded before it reaches
// the statement.
QVector<Instrucao> menus4001(Contexto &x)
{
    return {sql(x, "DELETE FROM menus WHERE Sistema = 'Requerimento' AND Item = 10 AND SubItem1 = 50"),
            sql(x, "UPDATE menus SET DescricaoMenu = ? WHERE Sistema = 'Contas' AND Item = 30 AND SubItem1 = 40 AND SubItem2 = 30",
                {QString::fromUtf8("Crítica de leitura")}),
            menu(x, "Contas", {30, 10, 40}, "mnuGradeCriticaLeitura", "FrmLcLeituraRelCritica",
                 QString::fromUtf8("Crítica de Leitura"))};
}


// One row of LayoutBDAPersonalizado, with members in the order of the insertion's columns. The
// strings are UTF-8 literals that layoutBDA decodes when binding.
struct LinhaLayout {
    int indice;
    const char *descricao;
    // posicao counts from 1 and tamanho is in characters, so within a record the next field starts
    // at posicao + tamanho.
    int tipo, posicao, tamanho;
    const char *padrao, *relacionamento;
    int linhaUnica;
    const char *posicaoLinha, *observacao;
};

// Creates the layout table and fills it with the default layout. The rows are in three groups,
// opened by the default values A, B and C, and positions start again at 1 in each.
QVector<Instrucao> layoutBDA(Contexto &x)
{
    // The fields of a record leave no gaps: NomeUsuario starts at 9 with 34 characters, so the
    // next starts at 43. Widening one means moving all later fields of its group. The line break,
    // indice 13, stands outside the count with position 0. The last group is marked by linhaUnica
    // 1 and "ÚLTIMA".
    static const QVector<LinhaLayout> linhas{
        {1, "CodRegA", 0, 1, 1, "A", " ", 0, "", "*NX"},
        {2, "CodLigacao", 1, 2, 6, "0", "Cod Ligação", 0, "", "*NX"},
        {3, "DvLigacao", 1, 8, 1, "0", "Dv Ligação", 0, "", "*NX"},
        {4, "NomeUsuario", 0, 9, 34, " ", "Nome", 0, "", "*NX"},
        {5, "Tipo Logradouro", 0, 43, 3, " ", "Tipo Logradouro", 0, "", "*NX"},
        {6, "Espaço", 0, 46, 1, " ", " ", 0, "", "*NX"},
        {7, "Logradouro", 0, 47, 36, " ", "Logradouro", 0, "", "*NX"},
        {8, "Num Logr", 1, 83, 7, "0", "Num Logradouro", 0, "", "*NX"},
        {9, "Compl Logr", 0, 90, 10, " ", "Compl Logradouro", 0, "", "*NX"},
        {10, "Bairro", 0, 100, 20, " ", "Bairro", 0, "", "*NX"},
        {11, "Sequencia", 1, 120, 6, "0", "Sequência", 0, "", "*NX"},
        {12, "Hidrometro", 0, 126, 15, " ", "Hidrômetro", 0, "", "*NX"},
        {13, "QuebraLinha", 0, 0, 1, " ", "Quebra de linha", 0, "", "*NX"},
        {14, "RegB", 0, 1, 1, "B", " ", 0, "", ""},
        {15, "CodServico", 1, 2, 3, "0", "Cod Serviço", 0, "", ""},
        {16, "DescricaoServ", 0, 5, 50, " ", "Descr Serviço", 0, "", ""},
        {17, "SinalValor", 0, 55, 1, " ", "Sinal serviço", 0, "", ""},
        {18, "ValorServico", 1, 56, 12, "0", "Valor Pagto", 0, "", ""},
        {19, "DataRef", 1, 68, 6, "0", "Dt Ref Guia", 0, "", "*SI"},
        {20, "DataVenc", 0, 74, 8, " ", "Dt Vencimento", 0, "", ""},
        {21, "DataPagto", 0, 82, 8, " ", "Dt Pagto", 0, "", ""},
        {22, "CodBanco", 1, 90, 3, "0", "Banco", 0, "", ""},
        {23, "CodAgencia", 1, 93, 4, "0", "Agência", 0, "", ""},
        {25, "RegC", 0, 1, 1, "C", " ", 1, "ÚLTIMA", ""},
        {26, "TipoArquivo", 0, 2, 30, "BDA", "Texto fixo", 1, "ÚLTIMA", ""},
        {27, "DataArq", 0, 32, 8, " ", "Data atual", 1, "ÚLTIMA", ""},
        {28, "HoraAtual", 0, 40, 6, "0", "Hora atual", 1, "ÚLTIMA", ""},
        {29, "QteLinhas", 1, 46, 6, "0", "Total registros", 1, "ÚLTIMA", ""},
        {30, "SinalValor", 0, 52, 1, " ", "Sinal total", 1, "ÚLTIMA", ""},
        {31, "ValorTotal", 1, 53, 12, "0", "Somatório valor", 1, "ÚLTIMA", ""},
    };
    // Table and key come first in the list, because the insertions below need the table and the
    // key then rejects a repeated Indice.
    QVector<Instrucao> out = ops(x, opsCriaComChave(layoutBDA4002(), {"Indice"}));
    for (const LinhaLayout &l : linhas)
        out << sql(x,
                   "INSERT INTO LayoutBDAPersonalizado (Indice, Descricao, Tipo, Posicao, Tamanho, ValorPadrao, Relacionamento, "
                   "LinhaUnica, PosicaoLinha, Observacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {l.indice, QString::fromUtf8(l.descricao), l.tipo, l.posicao, l.tamanho, QString::fromUtf8(l.padrao),
                    QString::fromUtf8(l.relacionamento), l.linhaUnica, QString::fromUtf8(l.posicaoLinha),
                    QString::fromUtf8(l.observacao)});
    return out;
}

// Removes Situacao, then takes the key off, redefines the Hidrometro column and puts the key back.
QVector<Instrucao> removeSituacaoHidrometro(Contexto &x)
{
    // The removal uses the definition and indexes the catalogue reports at run time. Then the key
    // comes off before its own column is altered; the final rechaveia, reading the catalogue
    // afresh, starts from the empty key left by the first. A missing column raises an error before
    // anything is changed.
    return {obra([&x] {
                const auto a = colunaAtual(x.c, "HIDROMETRO", "Situacao");
                if (!a)
                    throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A coluna HIDROMETRO.Situacao não existe."));
                removeColuna("HIDROMETRO", a->coluna, a->indices)->executa(x);
            }),
            rechaveia(x, "HIDROMETRO", {}), mudaTipo(x, "HIDROMETRO", "Hidrometro", VarChar(15), true),
            rechaveia(x, "HIDROMETRO", {"Hidrometro"})};
}

} // namespace

} // namespace upgrade::contas40

namespace upgrade {

using namespace contas40;
using namespace schema;

// Builds the list of accounts steps from 4.0.00 to 4.0.02. Only Passo data and builders are
// stored; no statement is prepared until a step is called. The order carries dependencies:
// FabricanteHD and HIDROMETRO are created under 4.0.00 and altered under 4.0.02, and the bank
// masks need the columns added to DadosAdicionaisUsuario08. New steps should keep such pairs in
// sequence.
ListaEtapas etapasContas40()
{
    // Reassigned at each version heading, so a step takes the version of the section it is placed
    // in; moving a call across a heading changes its version.
    const char *v = "4.0.00 ";
    ListaEtapas l;
    // Lists each step under the name held in its own Passo, which keeps the two from drifting
    // apart.
    auto junta = [&](const Passo &p, Montador m) { l.append({p.nome, etapa(p, std::move(m))}); };

    junta(passo("cc4000_CriaMenus", v, " - Criando menus", "Erro na criação de menus (Versão 4.0.0). "), menus4000);
    junta(passo("cc4000_CriaCampos_USUARIO", v, " - Criando campos na tabela usuário",
                "Erro na criação de campos na tabela USUARIO (Versão 4.0.00). "),
          usuario4000);
    junta(passo("cc4000_CriaCampos_DA_CONTROLE", v, " - Criando campos na tabela DA_CONTROLE",
                "Erro na criação de campos na tabela DA_CONTROLE (Versão 4.0.00). "),
          daControle4000);
    junta(passo("cc4000_CriaCampos_DadosAdicionaisUsuario08", v, " - Criando campos tab. DadosAdicionaisUsuario08",
                "Erro na criação dos campos na tab. DadosAdicionaisUsuario08 (Versão 4.0.00). "),
          dados08_4000);
    junta(passo("cc4000_CriaTabela_DadosAdicionaisUsuario15", v, " - Criar tabela DadosAdicionaisUsuario15",
                "Erro ao criar tab. DadosAdicionais15 BD Contas (Versão 4.0.00). ",
                "Erro ao criar tab. DadosAdicionais15 BD Contas (Versão 4.0.00)."),
          [](Contexto &x) { return ops(x, esquemaDados15()); });
    junta(passo("cc4000_CriaTabela_RELATORIOS", v, " - Atualizando tabela relatorios",
                "Erro na criação da tab. RELATORIOS (Versão 4.0.00). ", "Criação da tab. RELATORIOS (Versão 4.0.00). "),
          [](Contexto &x) { return ops(x, esquemaRelatorios()); });
    junta(passo("cc4000_CriaCampos_Temporario", v, " - Atualizando tabela temporario",
                "Erro na criação de campos na tabela Temporario (Versão 4.0.00). ",
                "Criação de campos na tabela Temporario (Versão 4.0.00). "),
          [](Contexto &x) { return ops(x, temporarios({"Memo06", "Memo07"}, Binary())); });
    junta(passo("cc4000_CriaCampos_Espelho_ContaTQ", v, " - Adicionando campos em Espelho_ContaTQ",
                "Erro ao alterar tabela espelho_contatq do BD Contas (Versão 4.0.00). ",
                "Erro ao alterar tabela espelho_contatq do BD Contas (Versão 4.0.00)."),
          [](Contexto &x) {
              // Schema first, then data. dt_emissao becomes the first day of the reference month:
              // data_ref "201003" gives '2010-03-01 00:00:00'.
              return ops(x, esquemaTQ4000()) + QVector<Instrucao>{
                  sql(x, "UPDATE Espelho_ContaTQ SET Descricao = '', dt_emissao = " +
                             comoData(x.c, "substr(data_ref, 1, 4) || '-' || substr(data_ref, 5, 2) || '-01 00:00:00'"))};
          });
    junta(passo("cc4000_CriaCampos_temporario_reaviso", v, " - Adicionando campos em Temporario_Reaviso",
                "Erro ao alterar tabela temporaria_reaviso do BD Contas (Versão 4.0.00). ",
                "Erro ao alterar tabela temporaria_reaviso do BD Contas (Versão 4.0.00)."),
          [](Contexto &x) { return ops(x, esquemaReaviso4000()); });
    junta(passo("cc4000_AjustaDataRefTQ", v, " - ajuste na data ref. de TQ",
                "Erro ao ajustar informações na tab. Controle_Telas - BD Contas (Versão 4.0.00). ",
                "Erro ao ajustar informações na tab. Controle_Telas - BD Contas (Versão 4.0.00)."),
          [](Contexto &x) { return QVector<Instrucao>{obra([&x] { ajustaDataRefTQ(x.c); })}; });
    junta(passo("cc4000_CriaCampo_leitura_e_outros_leitura_orig", v, " - Adicionando campos em leitura_e_outros",
                "Erro ao criar campos na tabela leitura_e_outros - BD Contas (Versão 4.0.00). ",
                "Erro ao criar campos na tabela leitura_e_outros - BD Contas (Versão 4.0.00)."),
          [](Contexto &x) {
              // NULL readings are set to 0 before the copy, since leitura_orig is NOT NULL and one
              // NULL would make the last update fail.
              return QVector<Instrucao>{op(x, opLeituraOrig()),
                                        sql(x, "UPDATE leitura_e_outros SET leitura = 0 WHERE leitura IS NULL"),
                                        sql(x, "UPDATE leitura_e_outros SET leitura_orig = leitura")};
          });
    junta(passo("cc4000_CriaTabela_HIDROMETRO", v, " - Criando tabela HIDROMETRO",
                "Erro na criação da tab. HIDROMETRO (Versão 4.0.00). ", "Criação da tab. HIDROMETRO (Versão 4.0.00). "),
          [](Contexto &x) { return criaComChave(x, hidrometro4000(), {"Hidrometro"}); });
    junta(passo("cc4000_CriaTabela_FabricanteHD", v, " - Criando tabela FabricanteHD",
                "Erro na criação da tab. FabricanteHD (Versão 4.0.00). ", "Criação da tab. FabricanteHD (Versão 4.0.00). "),
          [](Contexto &x) { return ops(x, esquemaFabricante()); });
    junta(passo("cc4000_CriaTabela_FornecedorHD", v, " - Criando tabela FornecedorHD",
                "Erro na criação da tab. FornecedorHD (Versão 4.0.00). ", "Criação da tab. FornecedorHD (Versão 4.0.00). "),
          [](Contexto &x) { return ops(x, esquemaFornecedor()); });
    junta(passo("cc4000_CriaTabela_NotaFiscalHD", v, " - Criando tabela NotaFiscalHD",
                "Erro na criação da tab. NotaFiscalHD (Versão 4.0.00). ", "Criação da tab. NotaFiscalHD (Versão 4.0.00). "),
          [](Contexto &x) { return ops(x, esquemaNotaFiscal()); });
    junta(passo("cc4000_CriaCampos_ESPELHO_CONTA_DA_DIVIDAATIVA", v,
                " - Criando campos nas tabelas ESPELHO_CONTA e DA_DIVIDAATIVA",
                "Erro na criação de campos nas tabelas ESPELHO_CONTA e DA_DIVIDAATIVA  (Versão 4.0.00). ",
                "Erro na criação de campos nas tabelas ESPELHO_CONTA e DA_DIVIDAATIVA (Versão 4.0.00). "),
          [](Contexto &x) {
              // The operations and the updates are joined into one list in this order, as the
              // updates name the columns that the operations add.
              return ops(x, esquemaReparcelamento()) + QVector<Instrucao>{
                                        sql(x, "UPDATE ESPELHO_CONTA SET CtrlReParcelamento = 0"),
                                        sql(x, "UPDATE DA_DIVIDAATIVA SET CtrlReNegociacoes = 0")};
          });
    junta(passo("cc4000_CriaCampo_BANCO_Mascara_ContaCorrente", v, " - Criando campo tab. Banco",
                "Erro na criação do campo máscara da conta corrente na tab. Banco (Versão 4.0.00). "),
          [](Contexto &x) {
              // The zeros must be written before mascarasBanco runs: it skips banks without
              // accounts, and a later update would wipe the lengths it found.
              return QVector<Instrucao>{op(x, opMascaraConta()),
                                        sql(x, "UPDATE BANCO SET Mascara_ContaCorrente = 0"),
                                        obra([&x] { mascarasBanco(x.c); })};
          });
    junta(passo("cc4000_CriaCampo_Motivo_Tipo", v, " - Criando campo tab. Motivo",
                "Erro na criação do campo tipo na tab. Motivo (Versão 4.0.00). "),
          [](Contexto &x) {
              // Tipo has to exist and be filled before it enters the key. With the wider key the
              // same descricao may occur once per Tipo.
              return QVector<Instrucao>{op(x, opMotivoTipo()),
                                        sql(x, "UPDATE Motivo SET Tipo = 0"), rechaveia(x, "Motivo", {"descricao", "Tipo"})};
          });
    junta(passo("cc4000_CriaCampo_OCORRENCIAS_leituraValorZero", v, " - Criando campo tab. Ocorrencias",
                "Erro na criação do campo leitura com valor zero na tab. ocorrencias (Versão 4.0.00). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opValorZero()),
                                        sql(x, "UPDATE OCORRENCIAS SET leituraValorZero = 'S'")};
          });

    // ---- 4.0.01
    v = "4.0.01 ";
    junta(passo("cc4001_CriaCampo_DA_DividaAtiva_Obs_Notif", v, " - Criando campo tab. DA_DividaAtiva",
                "Erro na criação do campo Obs_Notif na tabela DA_DividaAtiva (Versão 4.0.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opObsNotif("DA_DividaAtiva")),
                                        sql(x, "UPDATE DA_DividaAtiva SET Obs_Notif = ''")};
          });
    junta(passo("cc4001_CriaCampo_ContaArraste_Obs_Notif", v, " - Criando campo tab. ContaArraste",
                "Erro na criação do campo Obs_Notif na tabela ContaArraste (Versão 4.0.01). ",
                "Erro na criação do campo  Obs_Notif na tabela ContaArraste (Versão 4.0.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opObsNotif("ContaArraste")),
                                        sql(x, "UPDATE ContaArraste SET Obs_Notif = ''")};
          });
    junta(passo("cc4001_CriaTabelas_Notas_Usuario", v, " - Criando tabela Notas_Usuario",
                "Erro na criação da tabela notas de usuário (Versão 4.0.01). "),
          [](Contexto &x) { return ops(x, esquemaNotas()); });
    // Appended directly because etapaLeituras supplies a finished step, so the name is written out
    // here instead of coming from a Passo. Its place matches that of esquemaLeituras in
    // blocoContas4001.
    l.append({"cc4001_CriaTabela_LEITURAS", etapaLeituras()});
    junta(passo("cc4001_AjustaMenus", v, " - ajusta menus", "Erro no ajustar menus (Versão 4.0.01). "), menus4001);
    junta(passo("cc4001_CriaCampo_Taxa_Ref_MensagemRef", v, " - Criando campo tab. Taxa_ref",
                "Erro na criação de campos na tabela Taxa_ref (Versão 4.0.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opMensagemRef()),
                                        sql(x, "UPDATE Taxa_Ref SET MensagemRef = ''")};
          });
    junta(passo("cc4001_CriaCampos_Leiturista_Temporario_Conta", v, " - Criando campo tab. Temporario_Conta",
                "Erro na criação de campos na tabela Temporario_conta (Versão 4.0.01). "),
          [](Contexto &x) { return ops(x, esquemaLeituristaConta()); });
    junta(passo("cc4001_CriaTabela_TIPO_CORTE", v, " - Criando tabela Tipo_Corte",
                "Erro na criação da tabela TIPO_CORTE (Versão 4.0.01). "),
          [](Contexto &x) {
              // The menu entry joins the table's operations in one step, after the table its form
              // name refers to.
              QVector<Instrucao> out = ops(x, esquemaTipoCorte());
              out << menu(x, "Contas", {20, 160}, "mnuTipodeCorte", "frmCadTipo_Corte", "Tipo de corte");
              return out;
          });
    junta(passo("cc4001_CriaCampo_Leitura_e_Outros_cons_real_modif", v, " - Criando campo tab. Leitura_e_Outros",
                "Erro na criação do campo cons_real_modif na tabela Leitura_e_Outros (Versão 4.0.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opConsRealModif()),
                                        sql(x, "UPDATE Leitura_e_Outros SET cons_real_modif = -1")};
          });
    junta(passo("cc4001_CriaCampos_DescricaoValor_Temporario_Conta", v, " - Criando campo tab. Temporario_Conta",
                "Erro na criação de campos na tabela Temporario_conta (Versão 4.0.01). "),
          [](Contexto &x) { return ops(x, esquemaDescricaoValor()); });
    junta(passo("cc4001_AjustaControleTelas_144_145", v, " - Ajustando dados de tab. Controle Telas",
                "Erro na atualização da tabela Temporario telas(Versão 4.0.01). ",
                "Erro na atualização da tabela ControleTelas (Versão 4.0.01). "),
          [](Contexto &) { return QVector<Instrucao>{controle(144, "08"), controle(145, QString::fromUtf8("NÃO"))}; });
    // The context is unused, as controle works on the application's state. The same two indices
    // are listed in blocoContas4001 and have to be kept in step.
    junta(passo("cc4001_CriaCampo_BaixaConta_probl_Situacao_restituicao", v, " - Criando campo tab. BaixaConta_probl",
                "Erro na criação de campos na tabela BaixaConta_Probl (Versão 4.0.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opRestituicao()),
                                        sql(x, "UPDATE BaixaConta_probl SET Situacao_restituicao = 'A'")};
          });
    junta(passo("cc4001_AlteraCampos_coletor", v, " - Ajusta tabela Cadastro Coletor",
                "Erro ao ajustar cadastro coletor (Versão 4.0.01). "),
          [](Contexto &x) {
              // No nullability is asked for, so both columns accept NULL afterwards, whatever the
              // catalogue said before.
              return QVector<Instrucao>{mudaTipo(x, "coletor", "comando_enviar", VarChar(200)),
                                        mudaTipo(x, "coletor", "comando_receber", VarChar(200))};
          });
    junta(passo("cc4001_CriaCampo_espelho_conta_DescrRotaEntrega", v, " - Cria campo tabela Espelho_conta",
                "Erro ao criar campo tab. espelho_conta (Versão 4.0.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opRotaEntrega()),
                                        sql(x, "UPDATE ESPELHO_CONTA SET DescrRotaEntrega = ''")};
          });
    junta(passo("cc4001_CriaCampo_DadosAdicionaisUsuario08_IdentificadorCliente_sisAnt", v,
                " - Cria campo tabela DadosAdicionaisUsuario08",
                "Erro ao criar campo tab. DadosAdicionaisUsuario08 (Versão 4.0.01). "),
          [](Contexto &x) {
              return QVector<Instrucao>{
                  op(x, opIdentificadorAnt()),
                  sql(x, "UPDATE DadosAdicionaisUsuario08 SET IdentificadorCliente_sisAnt = ''")};
          });

    // ---- 4.0.02
    v = "4.0.02 ";
    junta(passo("cc4002_AjustaMenus", v, " - ajusta menus", "Erro no ajustar menus (Versão 4.0.02). "), [](Contexto &x) {
        // The deletion frees position 70, 60, 0 for the parent entry inserted next, whose missing
        // levels menu fills with 0. Testing SubItem2 = 0 spares rows deeper under 60. The two
        // children then take 70, 60, 1 and 70, 60, 2.
        return QVector<Instrucao>{
            menu(x, "Requerimento", {50, 40}, "mnuListagemOS", "FrmOs_Listagem", QString::fromUtf8("Listagem das ordens de serviço")),
            // The system written in small letters names the accounts rows on
            // every backend, as it did where names compared without case.
            sql(x, "DELETE FROM menus WHERE UPPER(Sistema) = 'CONTAS' AND Item = 70 AND SubItem1 = 60 AND SubItem2 = 0"),
            menu(x, "Contas", {70, 60}, "mnuRelatorio_Leituras", "", QString::fromUtf8("Relatório de avaliação de leituras")),
            menu(x, "Contas", {70, 60, 1}, "mnuRelatorio_Erros_Leitura", "FrmRelatGerencial_ErroLeitura",
                 QString::fromUtf8("Relatório de avaliação dos erros de leitura")),
            menu(x, "Contas", {70, 60, 2}, "mnuRelatorio_Avaliacao_Leituristas", "FrmRelatGerencial_ErroLeituristas",
                 QString::fromUtf8("Relatório de avaliação de leituristas"))};
    });
    junta(passo("cc4002_CriaTabela_LayoutBDAPersonalizado", v, " - Criação da tab. layout coletor",
                "Erro na criação da tabela de layout de BDA personalizado. BD Contas (Versão 4.0.02). ",
                "Erro na criação da tabela de BDA de coletor personalizado. BD Contas (Versão 4.0.02). "),
          layoutBDA);
    junta(passo("cc4002_CriaCampo_FabricanteHD_Garantia", v, " - Criando campo tab. FabricanteHD",
                "Erro na criação do campo Garantia na tabela FabricanteHD. BD Contas (Versão 4.0.02). "),
          [](Contexto &x) {
              return QVector<Instrucao>{op(x, opGarantia()),
                                        sql(x, "UPDATE FabricanteHD SET Garantia = 0")};
          });
    junta(passo("cc4002_CriaTabela_hidrometro_movimentacao", v, " - Criação da tab. hidrometro_movimentacao",
                "Erro na criação da tabela hidrometro_movimentacao. BD Contas (Versão 4.0.02). "),
          [](Contexto &x) { return ops(x, esquemaMovimentacao()); });
    junta(passo("cc4002_RemoveCampo_HIDROMETRO_Situacao", v, " - Remover campo tab. Hidrômetro",
                "Erro na remoção de campo da tabela hidrometro. BD Contas (Versão 4.0.02). "),
          removeSituacaoHidrometro);
    junta(passo("cc4002_CriaCampos_Servico_AUX", v, " - Cria campo tabela Servico_Aux",
                "Erro ao criar campo tab. Servico_Aux (Versão 4.0.02). ", "Erro ao criar campo tab. Servico_aux (Versão 4.0.02). "),
          [](Contexto &x) {
              return ops(x, esquemaServicoAux()) + QVector<Instrucao>{
                                        sql(x, "UPDATE Servico_AUX SET Complemento = ''"),
                                        sql(x, "UPDATE Servico_AUX SET Categoria = ''")};
          });
    junta(passo("cc4002_CriaCampo_DadosAdicionaisUsuario03_Data_Ref", v, " - Cria campo na tabela DadosAdicionaisUsuario03",
                "Erro na criação do campo data_ref na tabela DadosAdicionaisUsuario03. BD Contas (Versão 4.0.02). "),
          [](Contexto &x) {
              // The column is added and cleared before it joins the key. Extending a key that was
              // already unique can't create duplicates, so the shared empty value does no harm.
              return QVector<Instrucao>{op(x, opDataRef03()), sql(x, "UPDATE DadosAdicionaisUsuario03 SET Data_Ref = ''"),
                                        rechaveia(x, "DadosAdicionaisUsuario03", kChave03)};
          });
    return l;
}

// Declares the schema changes of 4.0.00 without a database, from the same functions the steps use,
// so most edits reach both. It leaves out the data updates, and where a step reads the former key
// from the catalogue it has to state one, as for Motivo. The menu list is written by hand and must
// follow menus4000.
Bloco contas40::blocoContas4000()
{
    Bloco b{"4.0.00", {}};
    b.ops << esquemaUsuario4000() << esquemaDaControle4000() << colunas08_4000()
          // The key before these columns is not known: the connection alone.
          << defineChave("DadosAdicionaisUsuario08", kChave08, {"cod_ligacao"}) << esquemaDados15() << esquemaRelatorios()
          << temporarios({"Memo06", "Memo07"}, Binary()) << esquemaTQ4000() << esquemaReaviso4000() << opLeituraOrig()
          << opsCriaComChave(hidrometro4000(), {"Hidrometro"}) << esquemaFabricante() << esquemaFornecedor()
          << esquemaNotaFiscal() << esquemaReparcelamento() << opMascaraConta() << opMotivoTipo()
          << defineChave("Motivo", {"descricao", "Tipo"}, {"descricao"}) << opValorZero()
          // The menu rows of the step as declared (the cutting orders' sending
          // entry without its text, which 5.0.05 changes; the receiving one
          // 5.0.05 drops).
          << semeiaMenus({{"Contas", "mnuRelatorio_PrevisaoReceb"}, {"Contas", "MnuDA_listagem"},
                          {"Requerimento", "mnuRelacionamentoOS"}, {"Requerimento", "mnuCadVeiculo"},
                          {"Requerimento", "mnuCadEquipe"}, {"Requerimento", "mnuMembros"}, {"Requerimento", "mnuEquipe"},
                          {"Requerimento", "mnuimpedimento"}, {"Requerimento", "mnumonitoramentoOS"},
                          {"DividaAtiva", "MnuDA_listagem"}, {"Contas", "mnuCadHidrometro"}, {"Contas", "mnuFabricanteHD"},
                          {"Contas", "mnuFornecedor"}, {"Contas", "mnuNotaFiscal"}, {"Contas", "mnuHidrometro"},
                          {"Contas", "mnuTermoQuitacaoDebitos"}, {"Contas", "mnuOrdemdeCorte_Imprimir"},
                          {"Contas", "MnuMotivo"}, {"Contas", "mnuImpOsDiversas"}, {"Contas", "mnuOrdemdeCorte_enviaospalm"}});
    return b;
}

// The 4.0.01 counterpart, in the order of the steps. Menu entries and settings come at the end,
// named by system and menu name or by index, without the texts and values the steps write.
Bloco contas40::blocoContas4001()
{
    Bloco b{"4.0.01", {}};
    b.ops << opObsNotif("DA_DividaAtiva") << opObsNotif("ContaArraste") << esquemaNotas() << esquemaLeituras()
          << opMensagemRef() << esquemaLeituristaConta() << esquemaTipoCorte() << opConsRealModif()
          << esquemaDescricaoValor() << opRestituicao() << esquemaColetor4001() << opRotaEntrega() << opIdentificadorAnt()
          << semeiaMenus({{"Contas", "mnuGradeCriticaLeitura"}, {"Contas", "mnuTipodeCorte"}}) << semeiaControle({144, 145});
    return b;
}

Bloco contas40::blocoContas4002()
{
    Bloco b{"4.0.02", {}};
    // removeColuna gets Situacao as hidrometro4000 declared it, there being no catalogue to read.
    // The former key of DadosAdicionaisUsuario03 is kChave03 without its last name, Data_Ref,
    // which the operation just before adds. The step's unkeying and rekeying of HIDROMETRO has no
    // entry, since it ends with the key and type already declared in 4.0.00.
    b.ops << opsCriaComChave(layoutBDA4002(), {"Indice"}) << opGarantia() << esquemaMovimentacao()
          << removeColuna("HIDROMETRO", col("Situacao", VarChar(1), true)) << esquemaServicoAux() << opDataRef03()
          << defineChave("DadosAdicionaisUsuario03", kChave03, kChave03.mid(0, 4))
          << semeiaMenus({{"Requerimento", "mnuListagemOS"}, {"Contas", "mnuRelatorio_Leituras"},
                          {"Contas", "mnuRelatorio_Erros_Leitura"}, {"Contas", "mnuRelatorio_Avaliacao_Leituristas"}});
    return b;
}

} // namespace upgrade
