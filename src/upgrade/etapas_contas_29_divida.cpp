// Book years, debt-collection columns, the certificate table and its
// numbering, the reasons of the reversal and inclusion logs, and two debt
// settings, of the blocks 2.9.14 to 3.5.17.
#include "upgrade/etapas_contas_29_interna.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"

namespace upgrade::c29 {

// Brings the debt-collection tables up to the newer layout and fills the new columns from data
// already there. etapasDivida lists the steps, and within them columns and tables come before the
// conversions that write to them. Years of books, certificate numbers and reversal reasons are
// worked out by functions that read through ctx.c and throw when a value is missing or would not
// fit. The test below, also used by the other conversions of this namespace, tells the main
// accounts database from the rest, where some work is reduced or skipped.
bool contasPrincipal(const QString &banco)
{
    // Spaces around the name and its case do not matter: " contas.mdb " is accepted, while a
    // longer name such as "CONTAS2" is not.
    const QString n = banco.trimmed().toUpper();
    return n == "CONTAS" || n == "CONTAS.MDB";
}

namespace {

using namespace schema;

// A certificate number is the sequence number followed by the year: past
// this sequence number it leaves the INT column.
constexpr qint64 kMaiorSequencia = 214748;

// One certificate per connection and execution start date, the counter
// written after the last one; the menu rows are adjusted whatever was found.
void numeraCertidoes(Contexto &ctx)
{
    db::Connection &c = ctx.c;
    // A connection with three debts in situation '060' and the same start date yields one row
    // here, hence one certificate; a second start date yields another.
    const db::Rows execucoes = c.query("SELECT DISTINCT Cod_ligacao, Dt_InicioProcExec FROM da_dividaativa WHERE situacao = '060' "
                                       "ORDER BY Cod_ligacao NULLS FIRST, Dt_InicioProcExec NULLS FIRST");
    if (!execucoes.isEmpty()) {
        // Continues from the stored counter, which the table-creating step of 2.9.35 starts at 0,
        // so the first certificate then gets sequence 1.
        qint64 n = c.scalar("SELECT num_cda FROM ULTNUM_CDA WHERE indice = 1").toLongLong();
        // All rows are checked before the first is numbered. A missing start date would leave the
        // certificate without a year, and the UPDATE below, which compares with =, would not match
        // a null.
        for (const db::Row &r : execucoes)
            if (r.at(1).isNull())
                throw db::Error(db::ErrorKind::Other,
                                QString::fromUtf8("ligação %1: dívida em execução sem data de início").arg(r.textAt(0)));
        // Checks the last sequence that would be handed out: with the counter at 214740, eight
        // certificates end at 214748 and pass, nine are refused. 214748 followed by 2005 is
        // 2147482005, still within the 2147483647 of a 32-bit integer, while 214749 followed by
        // 2005 is not.
        if (n + execucoes.size() > kMaiorSequencia)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("a numeração das certidões passaria de %1").arg(kMaiorSequencia));
        for (const db::Row &r : execucoes) {
            ++n;
            // Sequence 12 with a start date in 2007 gives "12" and "2007", stored as 122007.
            // Padding the year to four digits keeps the split between the two parts fixed.
            const QString numero = QString::number(n) + QString::number(r.at(1).toDateTime().date().year()).rightJustified(4, '0');
            // The check digit is computed from the sequence alone, not from the number with the
            // year. The condition does not repeat situation '060', so other debts of the same
            // connection and start date get the certificate too.
            c.exec("UPDATE DA_DIVIDAATIVA SET num_cda = ?, dv_cda = ? WHERE cod_ligacao = ? AND Dt_InicioProcExec = ?",
                   {numero.toLongLong(), rq::Calcula_DVGuia(n), r.at(0), r.at(1)});
        }
        // The counter holds the plain sequence without the year, so the next certificate goes on
        // from n.
        c.exec("UPDATE ULTNUM_CDA SET num_cda = ? WHERE indice = 1", {n});
    }
    c.exec("delete from menus where nomeform = 'FrmDA_Certidao'");
    c.exec(QString::fromUtf8("update menus set DescricaoMenu = 'Execução' where sistema = 'DividaAtiva' and nomeForm = 'FrmDA_CobrJudicial'"));
    c.exec(QString::fromUtf8("update menus set descricaomenu = 'Índice de correção monetária' where nomemenu = 'mnuindex_diario'"));
}

// Each book takes the year of its earliest inscription, in the book table and
// in its debts. The debts keep the book number as text.
void anosDosLivros(Contexto &ctx)
{
    db::Connection &c = ctx.c;
    // Debts without a book are left out here and keep the year 0 that the 2.9.14 step has just
    // given them.
    const db::Rows livros = c.query("SELECT DISTINCT Inscricao_Livro FROM da_dividaativa WHERE Inscricao_Livro IS NOT NULL "
                                    "ORDER BY Inscricao_Livro NULLS FIRST");
    for (const db::Row &r : livros) {
        bool numero = false;
        // The whole trimmed text must be a number: " 7 " is book 7, while "7A" stops the
        // conversion.
        const int livro = r.textAt(0).trimmed().toInt(&numero);
        if (!numero)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("livro \"%1\" não é um número").arg(r.textAt(0)));
        // Book 0 gets no year of its own, so its debts are not required to have an inscription
        // date and stay at 0.
        if (livro == 0)
            continue;
        // The stored text is compared as it is, not the parsed number, so the debts found are
        // exactly those of this row. MIN ignores null dates, so the result is null only when none
        // of them has a date.
        const QVariant primeira = c.scalar("SELECT MIN(dt_inscricao) FROM da_dividaativa WHERE Inscricao_Livro = ?", {r.at(0)});
        if (primeira.isNull())
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("livro %1 sem data de inscrição").arg(r.textAt(0)));
        const int ano = primeira.toDateTime().date().year();
        c.exec("UPDATE da_dividaativa SET Inscricao_LivroAno = ? WHERE Inscricao_Livro = ?", {ano, r.at(0)});
        // The book table is matched by the parsed integer, while the debts above were matched by
        // their text.
        c.exec("UPDATE da_livro SET LivroAno = ? WHERE Num_Livro = ?", {ano, livro});
    }
}

const char *kMotivoPadrao = "REVISÃO DO DÉBITO NA NEGOCIAÇÃO DE DÍVIDA ATIVA";

// Each reversal takes the reason and operator of its debt's latest
// cancellation, upper case, in the main accounts database.
void motivosEstorno(Contexto &ctx)
{
    db::Connection &c = ctx.c;
    const db::Dialect &d = c.dialect();
    if (contasPrincipal(ctx.banco)) {
        // Shared tail of three subqueries, tied to the outer row by da_estorno.num_divAtiva. Among
        // negotiations of type 1 whose remark starts with CANC in any case, it takes the latest,
        // with undated ones last. Reason and operator must both use it so that they come from the
        // same kind of choice.
        const QString ultima = "FROM da_negociacao n WHERE n.tipo = 1 AND n.num_divAtiva = da_estorno.num_divAtiva AND " +
                               d.upper("n.Observacao") + " LIKE 'CANC%' ORDER BY n.dt_negociacao DESC NULLS LAST LIMIT 1";
        // Id_operador is declared with 10 characters, so a longer operator is looked for before
        // anything is updated. The outer table has the alias e here, which is why the reference is
        // rewritten, on a copy because replace changes the string in place.
        const db::Rows longo = c.query("SELECT e.Num_DivAtiva FROM da_estorno e WHERE LENGTH((SELECT n.operador " +
                                       QString(ultima).replace("da_estorno.", "e.") + ")) > 10 LIMIT 1");
        if (!longo.isEmpty())
            throw db::Error(db::ErrorKind::Other,
                            QString::fromUtf8("dívida %1: operador do cancelamento com mais de 10 caracteres").arg(longo.front().textAt(0)));
        // Without a matching cancellation the subqueries give null, and COALESCE falls back to the
        // standard reason and '-'. An operator that is null in the negotiation also becomes '-'.
        c.exec("UPDATE da_estorno SET motivo = COALESCE((SELECT " + d.upper("n.observacao") + " " + ultima + "), ?), "
               "id_operador = COALESCE((SELECT " + d.upper("n.operador") + " " + ultima + "), '-')",
               {QString::fromUtf8(kMotivoPadrao)});
    } else {
        // Other databases do not look up the negotiations; their reversals all receive the
        // standard reason.
        c.exec("update da_estorno set motivo = ?, id_operador='-'", {QString::fromUtf8(kMotivoPadrao)});
    }
    // Inclusions get the standard reason in every database, the main one included, with no search
    // for a cancellation.
    c.exec("update da_inclusao set motivo = ?, id_operador='-'", {QString::fromUtf8(kMotivoPadrao)});
}

// The registry knows the inclusion log only by the two columns added here:
// before them it is taken to hold the debt number, as the reversal log does.
Acao adicionaInclusao(const Coluna &c)
{
    Acao a = adiciona("DA_INCLUSAO", c);
    a.desfaz = [tira = a.desfaz](Modelo &m) {
        tira(m);
        // The debt number is put in only once no column is left. With both additions undone, the
        // first removal leaves one column and nothing happens; the second empties the table and
        // Num_DivAtiva is added. A table missing from the model is passed over.
        if (Tabela *t = m.tabela("DA_INCLUSAO"); t && t->colunas.isEmpty())
            t->colunas << col("Num_DivAtiva", Int());
    };
    return a;
}

} // namespace

// Supplies the debt steps in list order. Several depend on earlier ones: certificate numbering,
// for example, needs the counter table and the num_cda columns of the two steps before it.
Defs etapasDivida()
{
    Defs d;
    // Years are reset to 0 first because Inscricao_LivroAno is created without a default, then
    // filled by anosDosLivros. The key is widened to number and year last, when LivroAno already
    // holds its final values.
    d << DefEtapa{passo("cc2914_CriaCampos_DA_Livro_LivroAno", "2.9.14", " - Atualizando livro da DA",
                        u("Erro na criação de campos nas tabelas de Dívida Ativa. BD Contas (Versão 2.9.14). "),
                        u("Criação de campos nas tabelas de Dívida Ativa. BD Contas (Versão 2.9.14). ")),
                  {adiciona("DA_Livro", col("LivroAno", Int(), true, "0")),
                   adiciona("DA_DIVIDAATIVA", col("Inscricao_LivroAno", Int())),
                   sql("update da_dividaativa set Inscricao_LivroAno = 0"), sql("update da_livro set LivroAno = 0 "),
                   dados("anos dos livros", anosDosLivros), chave("DA_Livro", {"num_livro", "LivroAno"}, {"num_livro"})}};
    // Both columns are created nullable and without a default, so the two updates are what gives
    // existing rows a 0 instead of null.
    d << DefEtapa{passo("cc2930_CriaCampos_DA_PARCELA_tipo_negociacao", "2.9.30", " - Criando campo tab DA_Espelho_conta",
                        u("Erro na criação de campos da tab. DA_Espelho_conta. BD Contas (Versão 2.9.30). ")),
                  {adiciona("DA_PARCELA", col("Cod_ServicoCC", SmallInt())),
                   adiciona("DA_ESPELHO_CONTA", col("tipo_negociacao", SmallInt())),
                   sql("update DA_PARCELA set Cod_ServicoCC = 0"), sql("update DA_ESPELHO_CONTA set tipo_negociacao = 0")}};
    // The inserted row with indice 1 is the one numeraCertidoes reads and updates; without it the
    // final UPDATE of the counter would match nothing and the sequence would be lost.
    d << DefEtapa{passo("cc2935_CriaTabela_DA_CERTIDAO", "2.9.35", " - Criando tabela DA_CERTIDAO",
                        u("Erro na criação da tabela DA_CERTIDAO. BD Contas (Versão 2.9.35). ")),
                  {cria(tabela("DA_CERTIDAO",
                               {col("num_cda", Int(), true), col("cod_ligacao", Int(), true), col("num_distribuicao", VarChar(20), true),
                                col("Dt_entrada", DateTime(), true), col("observacao", Text(), true), col("situacao", VarChar(1), true)},
                               {"num_cda"})),
                   cria(tabela("ULTNUM_CDA", {col("indice", Int(), true), col("num_cda", Int(), true)}, {"indice"})),
                   sql("insert into ULTNUM_CDA (indice, num_cda) values (1,0)")}};
    // Existing debts start with certificate 0, so 0 stands for none. The index on num_cda comes
    // after the columns because it needs them to exist.
    d << DefEtapa{passo("cc2935_CriaCampos_DA_DIVIDAATIVA_num_cda", "2.9.35", " - Criando campos na tabela DA_DIVIDAATIVA",
                        u("Erro na criação do campo num_cda na tabela DA_DIVIDAATIVA BD Contas (Versão 2.9.35). "),
                        u("Erro na criação do num_cda na tabela DA_DIVIDAATIVA BD Contas (Versão 2.9.35). ")),
                  {adiciona("DA_DIVIDAATIVA", col("num_cda", Int())), adiciona("DA_DIVIDAATIVA", col("dv_cda", SmallInt())),
                   sql("update DA_DIVIDAATIVA set num_cda = 0, dv_cda=0"), indice("DA_DIVIDAATIVA", {"Idx_Index02", {"num_cda"}})}};
    d << DefEtapa{passo("cc2935_NumeraCDA", "2.9.35", u(" - Criando número de Certidão (CDA)"),
                        u("Erro na criação da tabela ULTNUM_CDA. BD Contas (Versão 2.9.35). ")),
                  {dados("números das certidões", numeraCertidoes)}};
    // One UPDATE fills the four new columns, so existing debts hold empty texts and 0 here instead
    // of null.
    d << DefEtapa{passo("cc3100_CriaCampos_DA_DIVIDAATIVA_Notif", "3.1.00", " - Criando campos na tabela DA_DIVIDAATIVA",
                        u("Erro na criação do campo Doc_RG_Notif na tabela DA_DIVIDAATIVA BD Contas (Versão 3.1.00). "),
                        u("Erro na criação do Doc_RG_Notif na tabela DA_DIVIDAATIVA BD Contas (Versão 3.1.00). ")),
                  {adiciona("DA_DIVIDAATIVA", col("Doc_RG_Notif", VarChar(25))),
                   adiciona("DA_DIVIDAATIVA", col("Doc_CIC_Notif", VarChar(25))),
                   adiciona("DA_DIVIDAATIVA", col("Doc_CNPJ_Notif", VarChar(25))),
                   adiciona("DA_DIVIDAATIVA", col("TipoUsuario_Notif", SmallInt())),
                   sql("update DA_DIVIDAATIVA set Doc_RG_Notif = '', Doc_CIC_Notif = '', Doc_CNPJ_Notif = '', TipoUsuario_Notif = 0")}};
    d << DefEtapa{passo("cc3300_CriaCampos_DA_DIVIDAATIVA_Forum", "3.3.00", " - Criando campos na tabela DA_DIVIDAATIVA",
                        u("Erro na criação do campo na tabela DA_DIVIDAATIVA BD Contas (Versão 3.3.00). "),
                        u("Erro na criação na tabela DA_DIVIDAATIVA BD Contas (Versão 3.3.00). ")),
                  {adiciona("DA_DIVIDAATIVA", col("Numarq_Forum", Int())), adiciona("DA_DIVIDAATIVA", col("NumProtocolo", Int())),
                   sql("update DA_DIVIDAATIVA set Numarq_Forum = 0,Numprotocolo=0")}};
    // The four columns must exist before motivosEstorno, which writes the reason and operator of
    // both logs. Their default of '' lets the required columns be added to tables that already
    // have rows.
    d << DefEtapa{passo("cc3401_CriaCampos_DA_Estorno_DA_Inclusao", "3.4.01", " - Criando campos tab. DA_Estorno e DA_Inclusao",
                        u("Erro na criação de campos na tab. DA_estorno e DA_Inclusao (Versão 3.4.01). ")),
                  {adiciona("DA_ESTORNO", col("Motivo", Text(), true, "''")),
                   adiciona("DA_ESTORNO", col("Id_operador", VarChar(10), true, "''")),
                   adicionaInclusao(col("Motivo", Text(), true, "''")),
                   adicionaInclusao(col("Id_operador", VarChar(10), true, "''")), dados("motivos dos estornos", motivosEstorno)}};
    // The trigger that copies the owner's data into the debts leaves this block
    // disabled. SQLite has no disabled trigger, and a disabled one does nothing:
    // no backend gets it here; the block that alters and enables it makes it.
    d << DefEtapa{passo("cc3500_CriaTrigger_AtualizaDadosDA", "3.5.00", u(" - Criando Trigger Dívida Ativa"),
                        u("Erro na criação da trigger. BD Contas (Versão 3.5.00). ")),
                  {}};
    d << DefEtapa{passo("cc3407_AtualizaConfiguracaoDA", "3.4.07", u(" - Atualiza configuração da dívida ativa"),
                        u("Erro na atualização da configuração da dívida ativa (Versão 3.4.07). ")),
                  {dados("configuração 82", [](Contexto &ctx) {
                      // Setting 82 is turned on just for the main accounts database; with any
                      // other the action ends without writing.
                      if (contasPrincipal(ctx.banco))
                          rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 82, "S");
                  })}};
    d << DefEtapa{passo("cc3517_AjustaConfiguracaoDA", "3.5.17", u(" - Ajusta configuração DA"),
                        u("Erro ao ajustar configuração DA (Versão 3.5.17). ")),
                  {dados("configuração 77", [](Contexto &) {
                      // Setting 77 becomes "1" only when setting 79 is exactly "N"; otherwise it
                      // keeps its value. Unlike the action for setting 82, this one does not look
                      // at which database is being converted.
                      const QString sistema = rq::estado().Sistema_Contas;
                      if (rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 79) == "N")
                          rq::LeGrava_ControleTelas(true, sistema, "CONTROLE", 77, "1");
                  })}};
    return d;
}

} // namespace upgrade::c29
