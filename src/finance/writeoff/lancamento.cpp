/*
 * Enters and removes slips in a bank batch, reads slip numbers, and keeps the batch cover in step
 * with the slips that carry it. A typed or scanned text becomes a `ChaveGuia` through
 * `TestaNum_Guia`; `InsereGuia` and `ExcluiGuia` then take that key together with the batch. The
 * state lives in the database: a slip belongs to a batch by the date, bank, agency and number on
 * its own row. Reads made for the screen take no lock, so both writers read cover and slip again
 * under lock, cover first, before deciding. Refusals come back as messages in the result, and
 * `gravou` is set only after the commit.
 */
#include "finance/writeoff/lancamento.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"

#include <QDateTime>

namespace rq::baixa {

namespace {

const char *kJanela = "FrmContaLcManual";
// Covers found and gone again before the lock; beyond this the clerk retries.
constexpr int kTentativasCapa = 3;

// The batch date is bound as midnight in writes and in conditions alike, so the equality on
// `dt_pagto` finds the rows written here.
QVariant data(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

// The batch conditions after "WHERE" and their values.
const char *kCondLote = "dt_pagto = ? AND cod_banco = ? AND cod_agencia = ? AND lote = ?";
// Values in the order of the placeholders in `kCondLote`; a change to one must be made in the
// other. Callers that bind SET values put them in front of these.
db::Binds bindsLote(const Lote &l) { return {data(l.dtPagto), l.banco, l.agencia, l.lote}; }

const char *kCondGuia = "num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ?";
// The check digit is not part of the key: it is compared after the slip is found.
db::Binds bindsGuia(const ChaveGuia &k) { return {k.num, k.ref, k.tipo, k.indice}; }

// Taken from the clock of the machine running the program, not from the database server.
QString agora() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

Lote loteDaGuia(const db::Row &g)
{
    Lote l;
    l.dtPagto = ParaDataHora(g.value("dt_pagto")).date();
    l.banco = int(g.integer("cod_banco"));
    l.agencia = int(g.integer("cod_agencia"));
    l.lote = int(g.integer("lote"));
    return l;
}

// With `trava` the row lock lasts until the transaction ends, so callers pass true only inside
// one. A batch with no cover gives nullopt and leaves no row locked.
std::optional<Capa> leCapa(db::Connection &c, const Lote &l, bool trava)
{
    const db::Rows r = c.query("SELECT Qtde_guia, Valor_lote, Situacao FROM " + tabReq(c, "capa_lote") + " WHERE " +
                                   kCondLote + (trava ? c.dialect().forUpdate() : QString()),
                               bindsLote(l));
    if (r.isEmpty())
        return std::nullopt;
    return Capa{int(r.front().integer("Qtde_guia")), db::Dinheiro::deVariant(r.front().value("Valor_lote")),
                int(r.front().integer("Situacao"))};
}

db::Rows leGuia(db::Connection &c, const ChaveGuia &k, bool trava)
{
    return c.query("SELECT * FROM " + tabReq(c, "espelho_conta") + " WHERE " + kCondGuia +
                       (trava ? c.dialect().forUpdate() : QString()),
                   bindsGuia(k));
}

// Takes a guide out of its batch; deletes the batch's cover when no guide
// is left in it. True when the cover went.
bool retiraDoLote(db::Connection &c, const ChaveGuia &k, const Lote &doLote)
{
    // The slip row stays and only its batch columns are cleared. This must run before the count
    // below, or the slip being removed would still be counted and the cover would never go.
    c.exec("UPDATE " + tabReq(c, "espelho_conta") +
               " SET dt_pagto = ?, dt_credito = ?, cod_banco = 0, cod_agencia = 0, lote = 0, sequencia = 0, "
               "situacao = '0' WHERE " + kCondGuia,
           db::Binds{kDataZeroServidor, kDataZeroServidor} + bindsGuia(k));
    const qint64 resto =
        c.scalar("SELECT COUNT(*) FROM " + tabReq(c, "espelho_conta") + " WHERE " + kCondLote, bindsLote(doLote))
            .toLongLong();
    // The cover is looked for only when the batch is empty. If there is none, nothing is deleted
    // and no 304 row is written.
    if (resto > 0 || !leCapa(c, doLote, true))
        return false;
    c.exec("DELETE FROM " + tabReq(c, "capa_lote") + " WHERE " + kCondLote, bindsLote(doLote));
    AuditaLote(c, "304", doLote);
    return true;
}


// Whether the held slip still asks for its value: not zeroed (a
// cancellation's reversal) and, when it has bill lines, one of them not
// reversed. Read under the hold `seguraLinhas` took.
bool deveAlgo(db::Connection &c, const ChaveGuia &k, const db::Row &guia)
{
    if (db::Dinheiro::deVariant(guia.value("valor")) <= db::Dinheiro())
        return false;
    // An aggregate without GROUP BY gives one row even when no line matches, so `front()` needs no
    // empty check. A line whose situacao is null falls into ELSE and counts as not reversed.
    const db::Rows l = c.query("SELECT COUNT(*), COALESCE(SUM(CASE WHEN situacao IN ('E', 'e') THEN 0 ELSE 1 END), 0) "
                               "FROM " + tabReq(c, "faturamento") + " WHERE " + kCondGuia,
                               bindsGuia(k));
    // No lines: the slip's value alone decides, so it is owed. Three lines all 'E' give 3 and 0:
    // not owed. Three lines with one still open give 3 and 1: owed.
    return l.front().integerAt(0) == 0 || l.front().integerAt(1) > 0;
}

// The slip's bill lines held: a reversal of them lands wholly before the
// entry reads them or after it.
void seguraLinhas(db::Connection &c, const ChaveGuia &k)
{
    // The rows are discarded; only the lock matters. The fixed order makes two transactions lock
    // the same lines in the same sequence rather than block each other. It is a query apart from
    // the count in `deveAlgo` because PostgreSQL refuses FOR UPDATE together with aggregates.
    c.query("SELECT 1 FROM " + tabReq(c, "faturamento") + " WHERE " + kCondGuia +
                " ORDER BY tipo, indice, cod_servico" + c.dialect().forUpdate(),
            bindsGuia(k));
}

} // namespace

QString TextoAuditoriaLote(const Lote &l)
{
    // The widths are minimums: agency 12 becomes 0012, while a five-digit agency is written whole.
    return "DT PAGTO: " + l.dtPagto.toString("dd/MM/yyyy") + ", BANCO: " +
           QString("%1").arg(l.banco, 3, 10, QChar('0')) + "-" + QString("%1").arg(l.agencia, 4, 10, QChar('0')) +
           ", LOTE: " + QString("%1").arg(l.lote, 3, 10, QChar('0'));
}

// The row goes through the caller's connection so that it belongs to the same transaction as the
// cover change it records.
void AuditaLote(db::Connection &c, const QString &operacao, const Lote &l)
{
    const Estado &e = estado();
    Grava_AuditoriaEm(c, "0", operacao, " ", " ", " ", agora(), TextoAuditoriaLote(l), "0", "N",
                      e.DadosOperador.left(10), e.NomeExecutavel, kJanela);
}

void AuditaAberturaLote(const Lote &l)
{
    const Estado &e = estado();
    Grava_Auditoria("0", "305", " ", " ", " ", agora(), TextoAuditoriaLote(l), "0", "N", e.DadosOperador.left(10),
                    e.NomeExecutavel, kJanela);
}

DataPagto ConfereDataPagto(const QDate &data, const QDate &hoje, int *dias)
{
    if (data.isNull())
        return DataPagto::Invalida;
    if (data > hoje)
        return DataPagto::Futura;
    const qint64 n = data.daysTo(hoje);
    // `dias` is written only for a date that is neither invalid nor in the future; otherwise the
    // caller's variable keeps its value.
    if (dias)
        *dias = int(n);
    // Paid on the 10th: on the 14th n is 4 and the date is accepted, on the 15th n is 5 and it is
    // Antiga.
    return n > 4 ? DataPagto::Antiga : DataPagto::Aceita;
}

QString PerguntaDataAntiga(const QDate &data, int dias)
{
    return u("Já se passaram ") + QString::number(dias) + " dias do pagamento.\n\nA data " +
           data.toString("dd/MM/yyyy") + u(" está correta?");
}

QVector<Agencia> Enche_combo(db::Connection &contas)
{
    QVector<Agencia> out;
    for (const db::Row &r : contas.query("SELECT cod_banco, cod_agencia, nome_banco, nome_agencia FROM " +
                                         tabContas(contas, "Banco") +
                                         " WHERE cod_agencia <> 0 AND cod_banco <> 999 ORDER BY cod_banco, cod_agencia")) {
        Agencia a;
        a.banco = int(r.integer("cod_banco"));
        a.agencia = int(r.integer("cod_agencia"));
        // The two names go in one `arg` call, which replaces %3 and %4 in a single pass, so a
        // percent sign and digit inside a bank name is not taken for a placeholder.
        a.texto = QString("%1/%2  (%3 - %4)")
                      .arg(a.banco, 3, 10, QChar('0'))
                      .arg(a.agencia, 4, 10, QChar('0'))
                      .arg(r.text("nome_banco").trimmed(), r.text("nome_agencia").trimmed());
        out << a;
    }
    return out;
}

// There is no filter on situacao, so slips in 'D' and in 'B' both count. A removed slip drops out
// because its batch columns were cleared.
void TotaisLote(db::Connection &c, const Lote &l, int &qtde, db::Dinheiro &valor)
{
    const db::Rows r = c.query("SELECT COUNT(num_requerimento) AS qtde, ROUND(SUM(valor), 4) AS valor FROM " +
                                   tabReq(c, "espelho_conta") + " WHERE " + kCondLote,
                               bindsLote(l));
    qtde = r.isEmpty() ? 0 : int(r.front().integer("qtde"));
    valor = r.isEmpty() ? db::Dinheiro() : db::Dinheiro::deVariant(r.front().value("valor"));
}

LoteAberto AbreLote(db::Connection &c, const Lote &l)
{
    // Read without locks, for display: the cover may change before the next entry, which is why
    // `InsereGuia` checks its situacao again.
    LoteAberto a;
    a.capa = leCapa(c, l, false);
    TotaisLote(c, l, a.qtdeLancada, a.valorLancado);
    a.reutilizado = !a.capa && a.qtdeLancada > 0;
    return a;
}

// Compares before writing: if the window loaded a count of 10 and the cover now holds 12, nothing
// is written and `atual` brings back 12. Only the figure named by `qual` is compared, so another
// workstation's change to the other one does not block this write.
Declaracao GravaDeclarado(db::Connection &c, const Lote &l, Declarado qual, const Capa &carregada, int qtde,
                          db::Dinheiro valor, Capa *atual)
{
    db::Transaction t(c);
    const std::optional<Capa> capa = leCapa(c, l, true);
    if (!capa)
        return Declaracao::Gravada;
    // Filled before the refusals below, so the caller can show the stored figures when its own was
    // not accepted. Without a cover it is left untouched.
    if (atual)
        *atual = *capa;
    if (capa->situacao == 1)
        return Declaracao::Atualizado;
    // Another clerk's figure is not overwritten unseen.
    if (qual == Declarado::Qtde ? capa->qtde != carregada.qtde : capa->valor != carregada.valor)
        return Declaracao::AlteradaFora;
    if (qual == Declarado::Qtde)
        c.exec("UPDATE " + tabReq(c, "capa_lote") + " SET Qtde_guia = ? WHERE " + kCondLote,
               db::Binds{qtde} + bindsLote(l));
    else
        c.exec("UPDATE " + tabReq(c, "capa_lote") + " SET Valor_lote = ? WHERE " + kCondLote,
               db::Binds{valor.paraBanco()} + bindsLote(l));
    t.commit();
    // The new figure reaches `atual` only after the commit; until then it holds what the database
    // had.
    if (atual && qual == Declarado::Qtde)
        atual->qtde = qtde;
    else if (atual)
        atual->valor = valor;
    return Declaracao::Gravada;
}

// Three outcomes: `ok` with key and row; a refusal with a message; or neither, when the text is
// empty or all zeros, which leaves the box alone because `limpa` stays at 2.
LeituraGuia TestaNum_Guia(db::Connection &c, Modo modo, const QString &texto, const QString &identEmpresa)
{
    LeituraGuia g;
    auto recusa = [&](const char *msg, int estilo, int limpa) {
        g.mensagem = u(msg);
        g.estilo = estilo;
        g.limpa = limpa;
        return g;
    };
    QString campos; // tipo(1) indice(2) numero(5) mes(2) ano(4) dv(1)
    if (modo == Modo::CodBarras) {
        const QString cod = texto.trimmed();
        if (cod.isEmpty())
            return g;
        if (cod.size() != 44 || Somente_Numeros(cod) != cod)
            return recusa("É necessário indicar o número completo do cód. de barras...!", caixa::Informacao, 1);
        // Both layouts are told apart at the same position: the other one has a yyyymmdd date
        // there, and a date starting with "01" would fall in the years 100 to 199.
        const bool tirabol = cod.mid(19, 2) == "01";
        // The shell's own code: "8" first, the due date at 20-27, and a
        // general digit (position 4) over the other 43.
        const bool proprio = !tirabol && cod.startsWith('8') && QDate::fromString(cod.mid(19, 8), "yyyyMMdd").isValid() &&
                             Calcula_Modulo10(cod.left(3) + cod.mid(4)) == cod.mid(3, 1).toInt();
        if (!tirabol && !proprio)
            return recusa("Esta conta não pertence ao 'Tirabol'...!", caixa::Informacao, 1);
        // "0000" is accepted whatever `identEmpresa` holds; another value must match it.
        const QString empresa = cod.mid(15, 4);
        if (empresa != "0000" && empresa != identEmpresa.trimmed())
            return recusa("Esta guia de pagamento não pertence a esta Autarquia. Verifique...!", caixa::Informacao, 1);
        // Fourteen digits in both layouts; the fifteenth, the check digit, is added only for the
        // "01" layout. The length of `campos` is what later tells whether there is a digit to
        // check.
        campos = cod.mid(29, 14) + (tirabol ? cod.mid(43, 1) : QString());
    } else {
        QString digitos = Somente_Numeros(texto);
        // Read as a number: leading zeros do not count, and a short number
        // is padded back to the fifteen digits of a guide.
        while (digitos.startsWith('0'))
            digitos.remove(0, 1);
        if (digitos.isEmpty())
            return g;
        // Measured after the leading zeros are gone, so seventeen digits starting with two zeros
        // still pass.
        if (digitos.size() > 15)
            return recusa("Número da guia não cadastrado. Verifique...!", caixa::Informacao, 1);
        campos = digitos.rightJustified(15, '0');
        g.textoBox = campos;
    }
    // For 101123450320247: tipo 1, indice 1, num 12345, month 03, year 2024, dv 7. Month and year
    // are swapped to make `ref` "202403", the form the key column is compared with.
    ChaveGuia &k = g.chave;
    k.tipo = campos.mid(0, 1).toInt();
    k.indice = campos.mid(1, 2).toInt();
    k.num = campos.mid(3, 5).toInt();
    k.ref = campos.mid(10, 4) + campos.mid(8, 2);
    k.dv = campos.size() > 14 ? campos.mid(14, 1).toInt() : -1;
    const db::Rows r = leGuia(c, k, false);
    if (r.isEmpty())
        return recusa("Número da guia não cadastrado. Verifique...!", caixa::Informacao, 1);
    // The slip exists but the digit differs, so the box is kept for correction instead of being
    // emptied. With dv at -1 the test is skipped.
    if (k.dv >= 0 && r.front().integer("dv_guia") != k.dv)
        return recusa("Dígito verificador incorreto. Verifique...!", caixa::Critico, 0);
    g.guia = r.front();
    g.ok = true;
    return g;
}

// nullopt means the request row is missing; a request with a blank name gives an empty string.
std::optional<QString> NomeRequerente(db::Connection &c, const ChaveGuia &k)
{
    const db::Rows r = c.query("SELECT nome_requerente FROM " + tabReq(c, "Requerimento") +
                                   " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                               {k.num, k.ref});
    if (r.isEmpty())
        return std::nullopt;
    return r.front().text("nome_requerente").trimmed();
}

QString TextoLoteGuia(const QString &inicio, const db::Row &guia, const QString &fim)
{
    // The batch named is the one stored on the slip, which may differ from the one on screen.
    const Lote l = loteDaGuia(guia);
    return inicio + l.dtPagto.toString("dd/MM/yyyy") + u(", no banco/agência ") +
           QString("%1").arg(l.banco, 3, 10, QChar('0')) + "-" + QString("%1").arg(l.agencia, 4, 10, QChar('0')) +
           " do lote " + QString("%1").arg(l.lote, 3, 10, QChar('0')) + fim;
}

// The declared figures are used only if this call creates the cover; an existing cover keeps its
// own. `capaCriada` is set before the slip is checked, so it means something only when `gravou` is
// true.
Resultado InsereGuia(db::Connection &c, const Lote &l, const ChaveGuia &k, int qtdeDeclarada,
                     db::Dinheiro valorDeclarado)
{
    Resultado res;
    auto recusa = [&](const QString &msg) {
        res.mensagem = msg;
        res.estilo = caixa::Critico;
        return res;
    };
    db::Transaction t(c);
    // Taken before the cover and the slip, so the lines `deveAlgo` counts further down cannot be
    // reversed before this transaction ends.
    seguraLinhas(c, k);
    // The cover first (created, or found as another workstation left it),
    // then the guide: one lock order for every writer of a batch. On
    // PostgreSQL the insert can find a cover that a removal of the batch's
    // last guide is deleting, and the locked read then finds none: the
    // cover is made again, as no guide is written off without one.
    std::optional<Capa> capa;
    for (int tentativa = 0; !capa && tentativa < kTentativasCapa; ++tentativa) {
        // A cover already there makes the insert affect 0 rows. The insert must stay to the left
        // of `||`: on the right, a flag set by an earlier pass would skip it and the retry would
        // create nothing.
        res.capaCriada = c.exec("INSERT INTO " + tabReq(c, "capa_lote") +
                                    " (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, Valor_lote, "
                                    "Situacao) VALUES (?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT DO NOTHING",
                                {data(l.dtPagto), data(l.dtPagto), l.banco, l.agencia, l.lote, qtdeDeclarada,
                                 valorDeclarado.paraBanco()}) > 0 ||
                         res.capaCriada;
        capa = leCapa(c, l, true);
    }
    if (!capa)
        throw db::Error::lock();
    // Read only now, under lock, since another workstation may have entered the slip after the
    // window read it.
    const db::Rows g = leGuia(c, k, true);
    if (g.isEmpty())
        return recusa(u("Número da guia não cadastrado. Verifique...!"));
    const QString sit = g.front().text("situacao").trimmed();
    if (sit == "D")
        return recusa(TextoLoteGuia(u("Esta conta já foi lançada no dia "), g.front(), ". Verifique...!"));
    if (sit == "B")
        return recusa(TextoLoteGuia(u("Esta conta já foi paga no dia "), g.front(), ". Verifique...!"));
    // A payment of a slip nothing is owed on any more would count in the
    // batch for no bill.
    if (!deveAlgo(c, k, g.front()))
        return recusa(u("Esta conta está estornada ou zerada. Não será permitido o lançamento de baixa na conta."));
    if (capa && capa->situacao == 1)
        return recusa(u("Este lote está atualizado. Não será permitido o lançamento de baixa na conta."));
    // An empty batch starts at 1. With positions 1, 2 and 4 the next is 5: gaps left by removals
    // are not filled. The number holds only because the cover is still locked here.
    const qint64 seq = c.scalar("SELECT COALESCE(MAX(sequencia), 0) + 1 FROM " + tabReq(c, "espelho_conta") +
                                    " WHERE " + kCondLote,
                                bindsLote(l))
                           .toLongLong();
    c.exec("UPDATE " + tabReq(c, "espelho_conta") +
               " SET dt_pagto = ?, dt_credito = ?, cod_banco = ?, cod_agencia = ?, lote = ?, sequencia = ?, "
               "situacao = 'D' WHERE " + kCondGuia,
           db::Binds{data(l.dtPagto), data(l.dtPagto), l.banco, l.agencia, l.lote, seq} + bindsGuia(k));
    // Written before the commit, and only by the entry that created the cover, so later slips of
    // the batch add no 303 row.
    if (res.capaCriada)
        AuditaLote(c, "303", l);
    t.commit();
    res.gravou = true;
    return res;
}

Resultado ExcluiGuia(db::Connection &c, const Lote &l, const ChaveGuia &k,
                     const std::function<bool(const QString &pergunta)> &confirma)
{
    Resultado res;
    auto recusa = [&](const char *msg) {
        res.mensagem = u(msg);
        res.estilo = caixa::Critico;
        return res;
    };
    // Returns the slip's state and also refills `doLote`, so each reading updates both together.
    auto estado = [&](const db::Row &g, Lote &doLote) {
        doLote = loteDaGuia(g);
        return g.text("situacao").trimmed();
    };
    // The question is asked before any lock; the transaction then decides
    // again from the guide as it is.
    db::Rows g = leGuia(c, k, false);
    if (g.isEmpty())
        return recusa("Número da guia não cadastrado. Verifique...!");
    Lote doLote;
    QString sit = estado(g.front(), doLote);
    if (sit == "0")
        return recusa("Esta conta não foi baixada. Verifique...!");
    if (sit == "B")
        return recusa("Esta conta já está baixada e atualizada. Verifique...!");
    // A state other than '0', 'B' or 'D' ends without a message; the caller sees only that
    // `gravou` is false.
    if (sit != "D")
        return res;
    // The clerk is asked only when the slip is in another batch. Asking here keeps rows from
    // staying locked while the question is open.
    if (!(doLote == l) &&
        !confirma(TextoLoteGuia(u("Esta guia de pagamento foi paga no dia "), g.front(), u(". Confirma exclusão?"))))
        return res;
    // The batch the removal was agreed for; the reading under lock is compared with it, not with
    // the batch on screen.
    const Lote pedido = doLote;

    db::Transaction t(c);
    // The result is not needed: the call locks the cover before the slip, the same order as in
    // `InsereGuia`, so the two cannot each hold the row the other waits for.
    leCapa(c, pedido, true);
    g = leGuia(c, k, true);
    if (g.isEmpty())
        return recusa("Número da guia não cadastrado. Verifique...!");
    sit = estado(g.front(), doLote);
    if (sit == "0")
        return recusa("Esta conta não foi baixada. Verifique...!");
    if (sit == "B")
        return recusa("Esta conta já está baixada e atualizada. Verifique...!");
    // If the slip was moved from lote 5 to lote 7 after the question, the answer given for 5 does
    // not cover 7, and nothing is changed.
    if (sit != "D" || !(doLote == pedido))
        return res; // moved meanwhile: the clerk reads it again
    res.capaExcluida = retiraDoLote(c, k, doLote);
    t.commit();
    res.gravou = true;
    return res;
}

} // namespace rq::baixa
