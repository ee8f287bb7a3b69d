// Settings, fine and interest configurations and monetary correction of
// the blocks 3.1.00 to 3.5.09: the only steps of the chain that ask the
// operator (the correction index and, when the services cannot tell, their
// fiscal nature), on the main accounts database.
#include "upgrade/etapas_contas_29_interna.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "platform/db/dinheiro.h"

namespace upgrade::c29 {

namespace {

using namespace schema;

// Converts how correction, fines and interest are configured. The 3.1.00 step settles the
// correction index and the nature of the services, then turns the fine and interest pairs held by
// the debt services into numbered CadMultaJuros rows, and finally looks at the correction kind.
// The remaining steps set single settings or switch correction off. Settings pass through le and
// grava, which work on the shared rq::estado() and not on the connection in the context, while
// table data goes through ctx.c. A date counts as an implantation when it lies after the zero date
// declared here.
const QDate kDataZero(1900, 1, 1);

// A column dropped; before it the table held it as given.
Acao removeCol(const QString &tabela, const Coluna &anterior)
{
    // The undo puts the column back at the end of the model's table, and does nothing if the table
    // is absent or already has it, so the column cannot appear twice.
    return {removeColuna(tabela, anterior), [tabela, anterior](Modelo &m) {
                if (Tabela *t = m.tabela(tabela); t && !t->coluna(anterior.nome))
                    t->colunas << anterior;
            }};
}

// A null date and 1900-01-01 itself both count as not set; 1900-01-02 is the first date that
// passes.
bool depoisDoZero(const QVariant &v) { return !v.isNull() && v.toDateTime().date() > kDataZero; }

// The first argument picks the direction, false to read and true to write in grava; both use the
// same "CONTROLE" group, so an index written by one is read back by the other.
QString le(int indice) { return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, "CONTROLE", indice); }
void grava(int indice, const QString &valor)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", indice, valor);
}

const char *kTituloPergunta = "Atualiza dados";

void perguntaIndice()
{
    // An empty answer leaves setting 92 untouched. Anything else is stored in upper case without
    // being checked against a list.
    const QString r = caixa::InputBox(u("Qual o índice de correção monetária utilizado pelo sistema?"), kTituloPergunta);
    if (!r.isEmpty())
        grava(92, r.toUpper());
}

// The fiscal nature of the billing services: asked only when no service tells it.
void natureza(db::Connection &c)
{
    // Trailing spaces are trimmed so that "N" and "N " count as one value. A single value gives
    // "N" or, for anything else, "T"; two or more values, such as N and S, give "2"; an empty
    // service table leads to the question below.
    const db::Rows t = c.query("SELECT DISTINCT RTRIM(tributado) FROM servico");
    if (t.size() == 1) {
        grava(93, t.front().textAt(0).toUpper() == "N" ? "N" : "T");
        return;
    }
    if (t.size() > 1) {
        grava(93, "2");
        return;
    }
    const QString pergunta = u("Qual a natureza dos serviços: \r - TRIBUTÁRIA (T), \r - NÃO TRIBUTÁRIA (N) \r"
                               " - TRIBUTÁRIA E NÃO TRIBUTÁRIA (2)?");
    // There is no way out without T, N or 2: an empty answer also shows the message and asks
    // again.
    for (;;) {
        const QString r = caixa::InputBox(pergunta, kTituloPergunta).toUpper();
        if (r == "T" || r == "N" || r == "2") {
            grava(93, r);
            return;
        }
        caixa::MsgBox(u("Valor inválido.!"), caixa::Critico, "Controle de Dados");
    }
}

// One kind of configuration (fine or interest) as the services hold it.
struct Tipo {
    int codigo;                  // 3 fine, 4 interest
    QString incide, valor, nome; // columns of da_servico, word of the warning
};

struct Grupo {
    QVariant incide;
    db::Dinheiro taxa;
    bool semTaxa = false;
};

// Returned as text because it is pasted into the INSERT of configuracoes and not bound: 1 for a
// fine, 30 for interest.
QString periodo1(const Tipo &t) { return t.codigo == 3 ? "1" : "30"; }

// Fines get "D" whatever their code. For interest, codes 1, 2, 4 and 8 give "D", codes 3, 5 and 9
// give "M", and any other code, such as 0, 6 or 7, falls to "T".
QString aplicacao(const Tipo &t, const QString &cod)
{
    if (t.codigo == 3)
        return "D";
    if (QStringList{"1", "2", "4", "8"}.contains(cod))
        return "D";
    return QStringList{"3", "5", "9"}.contains(cod) ? "M" : "T";
}

int carencia(const Tipo &t, const QString &cod)
{
    // Fines and interest codes outside this list have no grace period, and setting 70 is not read
    // for them.
    if (t.codigo == 3 || !QStringList{"0", "3", "5", "6", "7", "9"}.contains(cod))
        return 0;
    // An empty setting 70 means 30 days and " 15 " means 15. Text that is not a number stops the
    // conversion, so it cannot pass silently as 0 days.
    const QString s = le(70).trimmed();
    if (s.isEmpty())
        return 30;
    bool ok = false;
    const int dias = s.toInt(&ok);
    if (!ok)
        throw db::Error(db::ErrorKind::Other, u("configuração 70 (carência) não é um número: ") + s);
    return dias;
}

void configuracao95(const QString &cod)
{
    // A value other than empty or "0" is kept, so the first group that yields "1" or "2" decides.
    // With codes 9 and then 4, the first writes "2" and the second returns here. A code in none of
    // the lists writes nothing.
    const QString atual = le(95);
    if (!atual.isEmpty() && atual != "0")
        return;
    if (QStringList{"1", "2", "3", "6"}.contains(cod))
        grava(95, "0");
    else if (QStringList{"4", "5", "7"}.contains(cod))
        grava(95, "1");
    else if (QStringList{"8", "9", "0"}.contains(cod))
        grava(95, "2");
}

// Each code-and-rate pair of the services below 90 becomes a numbered
// configuration. The services of a pair are the ones that held it before
// the first was re-pointed, so a number handed out never catches another
// pair's services.
void configuracoes(Contexto &ctx, const Tipo &t)
{
    db::Connection &c = ctx.c;
    // The same trimmed expression is selected, grouped and sorted by, and is used again for the
    // services, so codes differing just in trailing spaces fall into one group and still match it.
    const QString inc = "RTRIM(" + t.incide + ")";
    const db::Rows grupos = c.query("SELECT " + inc + ", " + t.valor + " FROM da_servico WHERE cod_servicoda < 90 GROUP BY " + inc +
                                    ", " + t.valor + " ORDER BY " + inc + " DESC NULLS LAST, " + t.valor + " NULLS FIRST");
    // Read once before any update and without the limit of 90, so a service from 90 up that shares
    // a pair is re-pointed too; the next action of the 3.1.00 step then sets those to 'N'.
    const db::Rows servicos = c.query("SELECT cod_servicoDA, " + inc + ", " + t.valor + " FROM da_servico");
    int r = 0, n = 0;
    for (const db::Row &g : grupos) {
        // r counts the groups read, including those skipped below, while n counts the
        // configurations created and becomes their number.
        ++r;
        const QString cod = g.textAt(0);
        if (g.at(0).isNull() || cod.toUpper() == "N")
            continue;
        // The services keep the number in a two-character code.
        if (++n > 99)
            throw db::Error(db::ErrorKind::Other, u("mais de 99 configurações de %1").arg(t.nome));
        // A code without a rate cannot form a configuration, so the conversion stops instead of
        // storing an invented value.
        if (g.at(1).isNull())
            throw db::Error(db::ErrorKind::Other, u("serviços de dívida ativa com %1 '%2' sem taxa").arg(t.incide, cod));
        const db::Dinheiro taxa = db::Dinheiro::deVariant(g.at(1));
        // Testing for equality shows the warning at most once per kind, at the third group, and
        // only on the main database.
        if (contasPrincipal(ctx.banco) && r == 3)
            caixa::MsgBox(u("Atenção...!\r\rExiste mais de um tipo de configuração de %1 em DÍVIDA ATIVA.\r\r"
                            "É extremamente importante verificar as configurações ao final da conversão.").arg(t.nome),
                          caixa::Critico, "Controle");
        // Just the first of the seven period and value slots is filled, the others being 0. Code
        // "2" is stored with Cobranca "V" and other codes with "P".
        c.exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo, Aplicacao, Cobranca, carencia, PeriodoAplic1, PeriodoAplic2, "
               "PeriodoAplic3, PeriodoAplic4, PeriodoAplic5, PeriodoAplic6, PeriodoAplic7, ValorAplic1, ValorAplic2, ValorAplic3, "
               "ValorAplic4, ValorAplic5, ValorAplic6, ValorAplic7) VALUES (?, ?, ?, ?, ?, " + periodo1(t) +
               ", 0, 0, 0, 0, 0, 0, ?, 0, 0, 0, 0, 0, 0)",
               {n, t.codigo, aplicacao(t, cod), cod == "2" ? "V" : "P", carencia(t, cod), taxa.paraBanco()});
        // Matches against the rows read at the start, not the table, where the incidence column
        // already holds new numbers. Both rates go through deVariant, so they are compared as
        // amounts and not as raw database values.
        for (const db::Row &s : servicos)
            if (!s.at(1).isNull() && s.textAt(1) == cod && !s.at(2).isNull() && db::Dinheiro::deVariant(s.at(2)) == taxa)
                c.exec("UPDATE da_servico SET " + t.incide + " = ? WHERE cod_servicoDA = ?", {QString::number(n), s.at(0)});
        // Setting 94 is rewritten for each numbered fine group, so the last one decides, unlike
        // setting 95, which keeps the first value other than 0.
        if (t.codigo == 3)
            grava(94, cod == "3" ? "1" : "0");
        else
            configuracao95(cod);
    }
}

// The correction kind of the debt module, when only it was implanted.
void tipoCorrecao(Contexto &ctx)
{
    db::Connection &c = ctx.c;
    const db::Rows da = c.query("SELECT Data_implant_correc, tipo_correc FROM da_controle LIMIT 1");
    if (da.isEmpty())
        return;
    const db::Rows ct = c.query("SELECT cod_controle, Data_implant_correc FROM controle ORDER BY cod_controle NULLS FIRST LIMIT 1");
    if (ct.isEmpty())
        return;
    const QVariant dc = ct.front().at(1);
    // A null date in controle, or one from 1900-01-01 on, ends the step. It goes on when that date
    // is earlier and the one in da_controle lies after 1900-01-01.
    if (dc.isNull() || dc.toDateTime().date() >= kDataZero || !depoisDoZero(da.front().at(0)))
        return;
    // Changes just the row read above, the one with the lowest cod_controle, and not the whole
    // table.
    c.exec("UPDATE controle SET tipo_correc = ? WHERE cod_controle = ?", {da.front().at(1), ct.front().at(0)});
    if (contasPrincipal(ctx.banco))
        perguntaIndice();
}

void atualizaConfiguracoes(Contexto &ctx)
{
    db::Connection &c = ctx.c;
    if (contasPrincipal(ctx.banco)) {
        bool implantada = false;
        // One row with a date after the zero date is enough, whichever row it is.
        for (const db::Row &r : c.query("SELECT Data_implant_correc FROM controle"))
            implantada = implantada || depoisDoZero(r.at(0));
        if (implantada)
            perguntaIndice();
        natureza(c);
    } else {
        // A month-closing copy keeps the nature its own settings gave.
        const db::Rows r = c.query("SELECT valor FROM controletelas WHERE upper(tela) = 'CONTROLE' AND Indice = 93 LIMIT 1");
        if (!r.isEmpty())
            grava(93, r.front().textAt(0));
    }
    // Numbering restarts at 1 for interest, so a CadMultaJuros number is told apart by its Tipo:
    // fine 1 and interest 1 can both exist.
    configuracoes(ctx, {3, "incide_multa", "vl_multa", "MULTA"});
    configuracoes(ctx, {4, "incide_juros", "vl_juros", "JUROS"});
    tipoCorrecao(ctx);
}

} // namespace

// Supplies the definitions of 3.1.00, 3.4.02, 3.5.05 and 3.5.09; the questions to the operator
// come when the 3.1.00 action runs, not while this list is built.
Defs etapasConfig()
{
    Defs d;
    // The order inside the step matters: configuracoes reads vl_multa and vl_juros, so these
    // columns can be dropped only after it has moved their rates into CadMultaJuros.
    d << DefEtapa{passo("cc3100_AtualizaConfiguracoes", "3.1.00", u(" - Atualização das configurações"),
                        u("Erro na alteração da informação da configuração. BD Contas (Versão 3.1.00). ")),
                  {dados("configurações de correção, multa e juros", atualizaConfiguracoes),
                   sql("update da_servico set incide_multa = 'N', incide_juros = 'N', incide_correcao = 'N' where cod_servicoDA >= 90"),
                   removeCol("da_servico", col("vl_multa", Money())), removeCol("da_servico", col("vl_juros", Money()))}};
    // Setting 102 is derived from setting 9: blank or just spaces gives "N", any other content
    // gives "Z".
    d << DefEtapa{passo("cc3402_AtualizaControleTelas", "3.4.02", " - Atualiza tabela ControleTelas",
                        u("Erro na atualização da tabela ControleTelas (Versão 3.4.02). ")),
                  {dados("configuração 102", [](Contexto &) { grava(102, le(9).trimmed().isEmpty() ? "N" : "Z"); })}};
    d << DefEtapa{passo("cc3505_AjustaCobrancaCorrecao", "3.5.05", " - Ajusta cobr. correcao",
                        u("Erro na atualização da tab. serviço. BD Contas (Versão 3.5.05). ")),
                  {dados("correção sem implantação", [](Contexto &ctx) {
                      const db::Rows r = ctx.c.query("SELECT Data_implant_correc FROM controle WHERE cod_controle = 1");
                      // No row with code 1, or a correction date after 1900-01-01, leaves the
                      // tables alone. A null or zero date means correction was not implanted, and
                      // it is then switched off for both services and annexes.
                      if (r.isEmpty() || depoisDoZero(r.front().at(0)))
                          return;
                      ctx.c.exec("update servico set incide_correcao = 'N'");
                      ctx.c.exec("update anexo set incide_correcao = 'N'");
                  })}};
    // Written without reading the old value, so an earlier choice in setting 118 is replaced by
    // "S".
    d << DefEtapa{passo("cc3509_AjustaControleTelas", "3.5.09", " - Ajusta controle telas",
                        u("Erro na atualização da tab. controle telas. BD Contas (Versão 3.5.09). ")),
                  {dados("configuração 118", [](Contexto &) { grava(118, "S"); })}};
    return d;
}

} // namespace upgrade::c29
