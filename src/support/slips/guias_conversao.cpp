#include "support/slips/guias_conversao.h"

#include "common/regras.h"
#include "common/trabalho.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/db/lote.h"
#include "platform/db/reserva.h"

namespace rq::suporte {

namespace {

QString diaG(const db::Row &r, int i)
{
    const QDateTime d = r.wallClockAt(i);
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

} // namespace

bool ExisteViewConversao(db::Connection &contas) { return contas.viewExists(kViewGuiasConversao); }

QVector<LinhaGuia> BuscaGuiasConversao(db::Connection &contas, qint64 inicio, qint64 fim, int ano)
{
    QVector<LinhaGuia> out;
    const db::Rows rows = contas.query(
        "SELECT num_guia, ano, num_requerimento, data_ref_requerimento, data_requerimento, cod_ligacao, "
        "nome_requerente, ObservacaoReq, valor, dt_venc, dt_pagto, cod_banco, cod_agencia, situacao FROM " +
            kViewGuiasConversao + " WHERE num_guia BETWEEN ? AND ? AND ano = ? ORDER BY num_guia NULLS FIRST",
        {inicio, fim, ano});
    for (const db::Row &r : rows) {
        const QString ref = r.textAt(3).trimmed();
        out.push_back({{r.textAt(0).trimmed() + "/" + r.textAt(1).trimmed(),
                       QString("%1").arg(r.integerAt(2), 5, 10, QChar('0')) + "." + ref.right(2) + ref.left(4),
                       diaG(r, 4), r.textAt(5).trimmed(), r.textAt(6).trimmed(), r.textAt(7).trimmed(),
                       r.at(8).isNull() ? QString() : FormataNumero(db::Dinheiro::deVariant(r.at(8)), 2, true),
                       diaG(r, 9), diaG(r, 10), r.textAt(11).trimmed(), r.textAt(12).trimmed(),
                       r.textAt(13).trimmed()},
                       r.at(8)});
    }
    return out;
}

void GravaTemporarioGuias(db::Connection &contas, const QVector<LinhaGuia> &linhas)
{
    // Another workstation's report in TEMPORARIO is not emptied under it.
    std::unique_ptr<db::Reserva> trava = SeguraTabelaTrabalho(contas, "ctrl_temporario");
    QVector<db::Binds> valores;
    int n = 0;
    for (const LinhaGuia &g : linhas) {
        const QStringList &l = g.colunas;
        valores.push_back({QString("%1").arg(++n, 10, 10, QChar('0')), l.value(0), l.value(1), l.value(2), l.value(3),
                           l.value(4), l.value(5), g.valor.isNull() ? QVariant() : db::Dinheiro::deVariant(g.valor).paraBanco(),
                           l.value(7), l.value(8), l.value(9), l.value(10), l.value(11)});
    }
    db::Transaction t(contas);
    contas.exec("DELETE FROM TEMPORARIO");
    db::insertRows(contas, "TEMPORARIO",
                   "Indice, Campo01, Campo02, campo03, campo04, campo05, memo01, valor01, Campo06, campo07, campo08, "
                   "campo09, campo10",
                   {}, valores);
    trava->renovaPor(contas);
    t.commit();
}

} // namespace rq::suporte
