/*
 * Brings a stored request into line with the screen under one transaction.
 * AtualizaRequerimentoSimples locks the request and its slip lines, then hands the stored charge
 * type to Modificacao_Orcamento if the budget may change. That compares the screen's services with
 * the Orcamento rows and has AcoesModif write the Orcamento, Faturamento, Estorno and Inclusao
 * rows of a service; the slip total is then summed from the rows just written. Order matters
 * within a service: the reversal reads the old line and must precede its update, while the
 * addition reads the new line and must follow it.
 */
#include "requests/registration/frmalteracaocadastral_modificacao.h"
#include "requests/registration/frmalteracaocadastral_parcelas.h"
#include "requests/registration/orcamento_altcad.h"

#include "common/regras.h"
#include "common/utf8.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/releitura.h"
#include "platform/db/dialeto.h"
#include "platform/db/reserva.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <optional>

namespace rq::altcadsimples {

namespace {

// One service being handled by the budget change: its working values.
struct ServicoModif {
    qint64 codigo = 0;
    // valor is the full price and parcelado the share per instalment from Define_Valor. For a
    // service gone from the screen both stay zero, as the reversal steps use just the code.
    db::Dinheiro qtde, valor, parcelado;
};

// The actions of one service on one table (Modificacao_Atualizar).
class AcoesModif {
public:
    // Keeps references to the connection and the screen, which must outlive the object. Today's
    // date is taken once, so rows written in one change share it even if midnight passes
    // meanwhile.
    AcoesModif(db::Connection &c, const TelaSimples &t, qint32 numero, const QString &ref)
        : c_(c), t_(t), chave_{numero, ref.trimmed()}, hoje_(QDate::currentDate().startOfDay())
    {
    }

    void orcamentoAltera(const ServicoModif &s)
    {
        const db::Binds k = chave_ + db::Binds{s.codigo};
        if (c_.scalar("SELECT 1 FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                      "cod_servico_e_outros = ? AND origem = 1",
                      k)
                .isValid())
            c_.exec("UPDATE Orcamento SET qtde = ?, valor = ?, valor_parcelado = ? WHERE num_requerimento = ? AND "
                    "data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1",
                    db::Binds{s.qtde.paraBanco(), s.valor.paraBanco(), s.parcelado.paraBanco()} + k);
        else {
            requests::SeguraServicoMostrado(c_, s.codigo);
            c_.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                    "num_os, ano_os, qtde, valor, valor_parcelado, Situacao) VALUES (?, ?, ?, 1, 0, 0, ?, ?, ?, 0)",
                    k + db::Binds{s.qtde.paraBanco(), s.valor.paraBanco(), s.parcelado.paraBanco()});
        }
    }
    void orcamentoEstorna(const ServicoModif &s)
    {
        c_.exec("DELETE FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                "cod_servico_e_outros = ? AND origem = 1",
                chave_ + db::Binds{s.codigo});
    }
    // Adds the service's slip line as '2', or revives and reprices the one there. An 'e' line
    // returns to '2'; a line in another state, including an active '2' whose value changed,
    // becomes 'I'.
    void faturamentoAltera(const ServicoModif &s)
    {
        const auto f = linha(s.codigo);
        if (!f) {
            c_.exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, Tipo, Indice, cod_servico, "
                    "valor, dt_venc, complemento, situacao) VALUES (?, ?, 5, 1, ?, ?, ?, ' ', '2')",
                    chave_ + db::Binds{s.codigo, s.parcelado.paraBanco(), vencimento()});
            return;
        }
        // A line reversed again after its re-addition comes back as added.
        const QString sit = f->text("situacao").trimmed() == "e" ? "2" : "I";
        c_.exec("UPDATE Faturamento SET valor = ?, situacao = ? WHERE num_requerimento = ? AND "
                "data_ref_requerimento = ? AND cod_servico = ?",
                db::Binds{s.parcelado.paraBanco(), sit} + chave_ + db::Binds{s.codigo});
    }
    void faturamentoEstorna(const ServicoModif &s)
    {
        const auto f = linha(s.codigo);
        if (!f)
            return;
        // The letter's case remembers the state left behind: '2' goes to 'e' and back to '2', 'I'
        // goes to 'E' and back to 'I'.
        const QString sit = f->text("situacao").trimmed() == "2" ? "e" : "E";
        c_.exec("UPDATE Faturamento SET situacao = ? WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                "cod_servico = ?",
                db::Binds{sit} + chave_ + db::Binds{s.codigo});
    }
    // A reversal row of the line's value before the change; none for a
    // line already reversed.
    void estorno(const ServicoModif &s)
    {
        const auto f = linha(s.codigo);
        if (!f)
            return;
        const QString sit = f->text("situacao").trimmed();
        if (sit == "e" || sit == "E")
            return;
        grupo("Estorno", "dt_estorno", s.codigo, *f, db::Dinheiro::deVariant(f->value("valor")));
    }
    void inclusao(const ServicoModif &s)
    {
        if (const auto f = linha(s.codigo))
            grupo("Inclusao", "dt_inclusao", s.codigo, *f, s.parcelado);
    }
    QDateTime vencimento() const { return hoje_.addDays(t_.diasVenc); }

private:
    // Reads the table anew at each call, so a step sees what the step before it wrote.
    std::optional<db::Row> linha(qint64 codigo)
    {
        const db::Rows r = c_.query("SELECT situacao, valor, dt_venc, complemento FROM Faturamento WHERE "
                                    "num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico = ?",
                                    chave_ + db::Binds{codigo});
        if (r.isEmpty())
            return std::nullopt;
        return r.front();
    }
    // The service's next group of `tabela`, drawn inside the update's
    // transaction; a row already there for that group is not written again.
    void grupo(const QString &tabela, const QString &colunaData, qint64 codigo, const db::Row &f, db::Dinheiro valor)
    {
        const db::Binds k = chave_ + db::Binds{codigo};
        // Groups count from 1 per service and per table: COALESCE turns the null of an empty set
        // into 0, and stored groups 1 and 2 give 3.
        const int g = c_.scalar("SELECT COALESCE(MAX(grupo), 0) + 1 FROM " + tabela +
                                    " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico = ?",
                                k)
                          .toInt();
        // Table and column names cannot be bound, so they are joined in; they come from the
        // literals in estorno and inclusao. The first eleven binds fill the SELECT, and the last
        // four repeat the key and group for NOT EXISTS.
        c_.exec("INSERT INTO " + tabela +
                    " (num_requerimento, data_ref_requerimento, Tipo, Indice, cod_servico, grupo, data_proc, valor, "
                    "dt_venc, " + colunaData +
                    ", complemento, motivo, id_operador) SELECT ?, ?, 5, 1, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS "
                    "(SELECT 1 FROM " + tabela +
                    " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico = ? AND grupo = ?)",
                k + db::Binds{g, t_.referencia.trimmed(), valor.paraBanco(), ParaDataHora(f.value("dt_venc")), hoje_,
                              f.text("complemento"), u("MODIF. DO ORÇAM."), t_.operador.left(10)} +
                    k + db::Binds{g});
    }

    db::Connection &c_;
    const TelaSimples &t_;
    db::Binds chave_;
    QDateTime hoje_;
};

// The request's row, held for the update, in the program's order (the
// request, then its slip lines, then its slips) so the budget change
// decides from what is stored now. A request cancelled or concluded since
// the window loaded it (which never saves either) is refused.
db::Rows seguraParaAtualizar(db::Connection &c, const db::Binds &chave)
{
    const db::Rows r = c.query("SELECT situacao, Tipo_Cobranca, data_requerimento FROM Requerimento WHERE "
                               "num_requerimento = ? AND data_ref_requerimento = ?" + c.dialect().forUpdate(),
                               chave);
    if (r.isEmpty())
        return r;
    // Both refusals throw before anything is written, with the request row already held so its
    // state cannot change in between.
    const qint64 situacao = r.front().integer("situacao");
    if (situacao == 7)
        throw requests::RequerimentoRecusado(u("Requerimento cancelado. Não será permitido alterações!"));
    if (situacao == 6)
        throw requests::RequerimentoRecusado(u("O requerimento foi alterado em outra estação. Verifique...!"));
    // Run for its locks alone; the fixed order keeps two saves from locking the same lines in
    // opposite orders and blocking each other.
    c.query("SELECT cod_servico FROM Faturamento WHERE num_requerimento = ? AND data_ref_requerimento = ? "
            "ORDER BY tipo, indice, cod_servico" + c.dialect().forUpdate(),
            chave);
    return r;
}

// The budget may still change: its first slip is neither paid nor in the
// bank (as the window decided when it loaded, read again under lock).
bool orcamentoLivre(db::Connection &c, const db::Binds &chave)
{
    const db::Rows g = c.query("SELECT situacao FROM Espelho_Conta WHERE num_requerimento = ? AND "
                               "data_ref_requerimento = ? ORDER BY tipo, indice" + c.dialect().forUpdate(),
                               chave);
    // A request with no slip gives an empty text and so counts as free.
    const QString sit = g.isEmpty() ? QString() : g.front().text("situacao").trimmed();
    return sit != "D" && sit != "B";
}

} // namespace

// Stored codes and combo positions differ: code 0 is position 3, 2 is 1 and 3 is 2, so a code must
// not be used as a position.
QString TextoCodigoCobranca(int codigo)
{
    switch (codigo) {
    case 0: return TextoCobrancaSimples(3);
    case 2: return TextoCobrancaSimples(1);
    case 3: return TextoCobrancaSimples(2);
    default: return TextoCobrancaSimples(0);
    }
}

bool CobrancaImediata(const QString &tipoCobranca)
{
    const QString t = tipoCobranca.trimmed();
    return t == TextoCobrancaSimples(0) || t == TextoCobrancaSimples(1);
}

// A service that needs writing takes one of four routes: gone from the screen, changed in value,
// unchanged under another kind of charge, or new. The slip is settled last, from the resulting
// sum.
bool Modificacao_Orcamento(db::Connection &req, const TelaSimples &t, qint32 numero, const QString &referencia,
                           int cobrancaAnterior)
{
    const QString ref = referencia.trimmed();
    const db::Binds chave{numero, ref};
    const bool antesImediata = CobrancaImediata(TextoCodigoCobranca(cobrancaAnterior));
    const bool imediata = CobrancaImediata(t.tipoCobranca);
    const QString atual = t.tipoCobranca.trimmed();
    // Not simply the opposite of imediata: a text that is none of the four known ones is neither,
    // and unchanged lines are then left alone.
    const bool agoraSemCobrar = atual == TextoCobrancaSimples(3) || atual == TextoCobrancaSimples(2);

    // The screen's lines, first line of a service first.
    QVector<ServicoModif> tela;
    QHash<qint64, int> primeira;
    for (const QString &texto : t.linhasOrcamento) {
        const altcad::LinhaOrc l = altcad::LeLinhaOrc(texto);
        // A service repeated on the screen counts once: later lines are dropped, not summed.
        if (primeira.contains(l.codigo))
            continue;
        primeira.insert(l.codigo, int(tela.size()));
        tela.push_back({l.codigo, l.qtde, l.valor, Define_Valor(l.valor, t.tipoCobranca, t.desconto, t.parcelas)});
    }

    AcoesModif a(req, t, numero, ref);
    const db::Rows gravados = req.query("SELECT cod_servico_e_outros, qtde, valor, valor_parcelado FROM Orcamento "
                                        "WHERE num_requerimento = ? AND data_ref_requerimento = ? AND origem = 1",
                                        chave);
    QSet<qint64> jaGravados;
    for (const db::Row &o : gravados) {
        const qint64 cod = o.integer("cod_servico_e_outros");
        jaGravados.insert(cod);
        const auto i = primeira.constFind(cod);
        if (i == primeira.constEnd()) {
            // Removed from the list.
            const ServicoModif s{cod, db::Dinheiro::deVariant(o.value("qtde")), {}, {}};
            a.estorno(s);
            a.orcamentoEstorna(s);
            a.faturamentoEstorna(s);
            continue;
        }
        const ServicoModif &s = tela[*i];
        // A new discount or number of instalments changes parcelado alone, so both amounts are
        // compared.
        if (s.valor != db::Dinheiro::deVariant(o.value("valor")) ||
            s.parcelado != db::Dinheiro::deVariant(o.value("valor_parcelado"))) {
            // With an immediate charge and a share going from 50 to 40, this logs 50 in Estorno;
            // then 40 goes to Orcamento, the slip line and Inclusao.
            a.estorno(s);
            a.orcamentoAltera(s);
            if (imediata && s.parcelado > db::Dinheiro()) {
                a.faturamentoAltera(s);
                a.inclusao(s);
            } else {
                a.faturamentoEstorna(s);
            }
        } else if (antesImediata && agoraSemCobrar) {
            // The amounts match here, so Orcamento needs no write; the line is withdrawn because
            // the new type no longer charges at once.
            a.estorno(s);
            a.faturamentoEstorna(s);
        } else if (!antesImediata && imediata) {
            // No reversal row: the former type did not charge at once, so the line is entered as
            // an addition.
            a.faturamentoAltera(s);
            a.inclusao(s);
        }
    }
    for (const ServicoModif &s : tela) {
        if (jaGravados.contains(s.codigo))
            continue;
        a.orcamentoAltera(s);
        if (imediata && s.parcelado > db::Dinheiro()) {
            a.faturamentoAltera(s);
            a.inclusao(s);
        }
    }

    // Summed after both loops so it covers the rows just written and leaves out rows of another
    // origem.
    const db::Dinheiro soma = db::Dinheiro::deVariant(
        req.scalar("SELECT ROUND(SUM(valor_parcelado), 4) FROM Orcamento WHERE num_requerimento = ? AND "
                   "data_ref_requerimento = ? AND origem = 1",
                   chave));
    const bool cobrado = imediata && soma > db::Dinheiro();
    const bool temGuia =
        req.scalar("SELECT 1 FROM Espelho_Conta WHERE num_requerimento = ? AND data_ref_requerimento = ?", chave)
            .isValid();
    // Slip and charge must agree: charged updates or creates the slip, uncharged deletes it, and
    // with neither there is nothing to do.
    if (temGuia && cobrado)
        req.exec("UPDATE Espelho_Conta SET valor = ?, dt_venc = ? WHERE num_requerimento = ? AND "
                 "data_ref_requerimento = ?",
                 db::Binds{soma.paraBanco(), a.vencimento()} + chave);
    else if (temGuia)
        req.exec("DELETE FROM Espelho_Conta WHERE num_requerimento = ? AND data_ref_requerimento = ?", chave);
    else if (cobrado)
        GravaGuiaSimples(req, numero, ref, soma, a.vencimento());
    return cobrado;
}

AtualizadoSimples AtualizaRequerimentoSimples(db::Connection &req, const TelaSimples &t, qint32 numero,
                                              const QString &referencia, bool orcamentoAlteravel,
                                              const db::Reserva *reserva)
{
    AtualizadoSimples res;
    const QString ref = referencia.trimmed();
    const db::Binds chave{numero, ref};
    db::Transaction tr(req);
    if (reserva && reserva->releTomadas(req).isEmpty())
        return res;
    const db::Rows r = seguraParaAtualizar(req, chave);
    if (r.isEmpty())
        return res;
    res.encontrado = true;
    const db::Row &lido = r.front();
    // The slip is locked and read just when the caller allows a budget change. The flag is cleared
    // otherwise, which also keeps situacao untouched below.
    if (orcamentoAlteravel && orcamentoLivre(req, chave))
        res.cobrado = Modificacao_Orcamento(req, t, numero, ref, int(lido.integer("Tipo_Cobranca")));
    else
        orcamentoAlteravel = false;
    // Column texts and values grow in step, as the binds are matched by position.
    QStringList sets;
    db::Binds valores;
    for (const auto &[coluna, valor] : ColunasTelaSimples(t)) {
        sets << coluna + " = ?";
        valores << valor;
    }
    // The request date keeps its time unless the clerk changed the day.
    const QDate tela = QDate::fromString(t.dataRequerimento.trimmed(), "dd/MM/yyyy");
    const QDateTime gravada = ParaDataHora(lido.value("data_requerimento"));
    // Invalid text in the date box leaves the stored date alone. A row stored at 14:20 keeps that
    // time while the day matches; another day is saved with the current time.
    if (tela.isValid() && (lido.isNull("data_requerimento") || !gravada.isValid() || gravada.date() != tela)) {
        sets << "data_requerimento = ?";
        valores << QDateTime(tela, QTime::currentTime());
    }
    // A situacao of 2 or more is left as stored, whatever the budget change did.
    if (lido.integer("situacao") < 2 && orcamentoAlteravel) {
        sets << "situacao = ?";
        valores << (res.cobrado ? 1 : 0);
    }
    req.exec("UPDATE Requerimento SET " + sets.join(", ") + " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
             valores + chave);
    tr.commit();
    return res;
}

} // namespace rq::altcadsimples
