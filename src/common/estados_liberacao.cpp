/*
 * Checks and writes the marks that release a request's orders. seguraLiberacao compares the row
 * with the caller's db::Retrato through confere, applies the table and returns the row.
 * moveLiberacao then writes with no state test of its own, so it must follow in the same
 * transaction. A mark goes through marcaLiberacao before the table or a description uses it, which
 * leaves three values to handle.
 */
#include "common/estados_liberacao.h"

#include "common/regras.h"

#include <stdexcept>

namespace rq::estados {

const QVector<TransicaoLiberacao> &tabelaLiberacao()
{
    // 'S' is final for a release; after the inspection alone the full
    // release stays on offer; a further inspection is released over any mark.
    static const QVector<TransicaoLiberacao> t{
        {AcaoLiberacao::Liberar, "liberar as O.S", {"", "Y"}, "S"},
        {AcaoLiberacao::LiberarVistoria, "liberar a O.S de vistoria", {"", "Y"}, "Y"},
        {AcaoLiberacao::NovaVistoria, "liberar nova vistoria", {"", "Y", "S"}, "Y"},
    };
    return t;
}

const TransicaoLiberacao &transicao(AcaoLiberacao a) { return linhaDe(tabelaLiberacao(), a, "liberação"); }

QString marcaLiberacao(const QString &osConfirmada)
{
    const QString m = osConfirmada.trimmed().toUpper();
    // " y " gives "Y"; "N" or a blank gives a null QString, which Qt compares equal to the table's
    // "" entries.
    return m == "S" || m == "Y" ? m : QString();
}

bool permite(AcaoLiberacao a, const QString &osConfirmada, int situacao)
{
    return situacao != 7 && transicao(a).de.contains(marcaLiberacao(osConfirmada));
}

QString descricaoLiberacao(const QString &osConfirmada)
{
    const QString m = marcaLiberacao(osConfirmada);
    if (m == "S")
        return QString::fromUtf8("com as O.S liberadas");
    if (m == "Y")
        return QString::fromUtf8("com a O.S de vistoria liberada");
    return QString::fromUtf8("sem O.S liberada");
}

namespace {

const char *const kChave = "num_requerimento = ? AND data_ref_requerimento = ?";

// What the clerk is told the request is now: its state when that moved,
// else its release.
QString agoraLib(const db::Row &agora, const db::Retrato &carregado)
{
    const int situacao = int(agora.integer("Situacao"));
    // State 7 is told even when the screen already showed it: permite refuses it whatever the
    // mark, so the release text would not explain the refusal.
    if (situacao != int(carregado.carregada("Situacao").toLongLong()) || situacao == 7)
        return descricaoRequerimento(situacao);
    return descricaoLiberacao(agora.text("OSconfirmada"));
}

} // namespace

db::Row seguraLiberacao(db::Connection &c, const ChaveReq &k, const db::Retrato &carregado, AcaoLiberacao a)
{
    QStringList vistas{"OSconfirmada", "Situacao"};
    // Only this action writes the block column, so only for it does a change there since the load
    // count as a move.
    if (a == AcaoLiberacao::NovaVistoria)
        vistas << "Bloqueia_NovaVistoria";
    db::Row agora;
    try {
        agora = carregado.confere(c, vistas);
    } catch (const db::Desatualizado &d) {
        if (d.motivo() == db::Desatualizado::Motivo::Removido)
            throw;
        // Held now by confere: read as it stands.
        const db::Rows r = c.query("SELECT * FROM " + tabReq(c, "Requerimento") + " WHERE " + kChave, {k.num, k.ref});
        // With no row left to describe, the original db::Desatualizado goes on to the caller, as
        // for a removed request.
        if (r.isEmpty())
            throw;
        throw EstadoMudou::doRequerimento(k, agoraLib(r.front(), carregado));
    }
    // confere passing means only that nothing changed since the load: a request already "S" on the
    // screen still stops Liberar here.
    if (!permite(a, agora.text("OSconfirmada"), int(agora.integer("Situacao"))))
        throw EstadoMudou::doRequerimento(k, agoraLib(agora, carregado));
    return agora;
}

QVector<db::Alteracao> moveLiberacao(db::Connection &c, const ChaveReq &k, AcaoLiberacao a)
{
    // These pairs repeat what the UPDATE below sets, so a column added to one belongs in the other
    // too.
    QVector<db::Alteracao> marcas{{"OSconfirmada", transicao(a).para}};
    if (a == AcaoLiberacao::NovaVistoria)
        marcas.push_back({"Bloqueia_NovaVistoria", "N"});
    const bool nova = a == AcaoLiberacao::NovaVistoria;
    // 'N' is a literal in the longer form, so the same three binds fit both: mark, number,
    // reference.
    c.exec("UPDATE " + tabReq(c, "Requerimento") +
               (nova ? " SET OSconfirmada = ?, Bloqueia_NovaVistoria = 'N'" : " SET OSconfirmada = ?") + " WHERE " +
               kChave,
           {transicao(a).para, k.num, k.ref});
    return marcas;
}

} // namespace rq::estados
