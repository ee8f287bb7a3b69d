/*
 * Decides whether a guide's header row may take an action and writes the letter it leaves.
 * seguraGuia goes first: it re-reads the row for writing and throws when the row is gone, differs
 * from what the caller saw or is in a state the action does not start from. moveGuia then writes
 * in the same transaction and checks nothing itself. Both take their rules from the one table.
 */
#include "common/estados_guia.h"

#include "common/regras.h"
#include "platform/db/reserva.h"

#include <stdexcept>

namespace rq::estados {

const QVector<TransicaoGuia> &tabelaGuia()
{
    // An archived guide moves no more until it is reopened; only an
    // archived one is reopened.
    static const QVector<TransicaoGuia> t{
        {AcaoGuia::Tramitar, "tramitar", {"A", "C"}, {}},
        {AcaoGuia::Arquivar, "arquivar", {"A", "C"}, "B"},
        {AcaoGuia::Reabrir, "reabrir", {"B"}, "C"},
    };
    return t;
}

const TransicaoGuia &transicao(AcaoGuia a) { return linhaDe(tabelaGuia(), a, "remessa"); }

namespace {

QString normal(const QString &movimento) { return movimento.trimmed().toUpper(); }

// Padded to six digits: guide 12 reads "A remessa 000012".
QString textoGuia(qint32 guia) { return QString::fromUtf8("A remessa %1").arg(guia, 6, 10, QChar('0')); }

} // namespace

// A header of another letter (or none) is an open guide, as the window reads it.
bool permite(AcaoGuia a, const QString &movimento)
{
    const QString m = normal(movimento);
    return transicao(a).de.contains(m == "B" || m == "C" ? m : QString("A"));
}

QString descricaoGuia(const QString &movimento)
{
    const QString m = normal(movimento);
    if (m == "B")
        return QString::fromUtf8("baixada");
    if (m == "C")
        return QString::fromUtf8("reaberta");
    return QString::fromUtf8("aberta");
}

db::Row seguraGuia(db::Connection &c, qint32 guia, AcaoGuia a, std::optional<QString> vista)
{
    const db::Rows r = db::Reserva::releParaGravar(c, "Tramitacao_Remessa", "cod_remessa = ?", {guia});
    if (r.isEmpty())
        throw EstadoMudou::daLinha(textoGuia(guia), true, QString::fromUtf8("excluída"), true);
    const QString agora = normal(r.front().text("Movimento"));
    // Compared by description, not by letter: a blank seen and an "A" stored both read "aberta"
    // and are no change. Tested before permite, so a guide archived since the screen loaded is
    // told as moved, while one already seen archived gets the fixed text below.
    if (vista && descricaoGuia(*vista) != descricaoGuia(agora))
        throw EstadoMudou::daLinha(textoGuia(guia), true, descricaoGuia(agora));
    if (!permite(a, agora)) {
        if (agora == "B")
            throw EstadoMudou::comTexto(QString::fromUtf8("Remessa com situação Baixada!!!"), descricaoGuia(agora));
        // Reached by Reabrir on a guide that is not archived; the other actions accept both "A"
        // and "C".
        throw EstadoMudou::comTexto(textoGuia(guia) + QString::fromUtf8(" está ") + descricaoGuia(agora) +
                                        QString::fromUtf8(". Nada foi feito."),
                                    descricaoGuia(agora));
    }
    return r.front();
}

void moveGuia(db::Connection &c, qint32 guia, AcaoGuia a)
{
    const TransicaoGuia &t = transicao(a);
    // Tramitar has no target letter; going on would store an empty Movimento.
    if (t.para.isEmpty())
        return;
    c.exec("UPDATE " + tabReq(c, "Tramitacao_Remessa") + " SET Movimento = ? WHERE cod_remessa = ?", {t.para, guia});
}

} // namespace rq::estados
