/*
 * Brings the stored budget of a request (`Orcamento`, origem 1) into line with what the window
 * shows. ComparaOrcamento walks the stored lines first, deleting or updating them, then inserts
 * those only the screen has, and tells whether anything changed; InsereLinhaOrcamento adds a
 * single line unless its service is there already. Both hold the service before inserting a line
 * that refers to it, and neither opens a transaction here.
 */
#include "requests/common/orcamento_requerimento.h"

#include "common/regras.h"
#include "requests/common/releitura.h"
#include "platform/db/trava.h"

#include <QHash>
#include <QSet>

namespace rq::requests {

bool SeguraServico(db::Connection &c, qint64 codigo)
{
    return db::holdParent(c, tabReq(c, "Servico"), "cod_servico = ?", {codigo});
}

// `regras.partes` must be set, as it splits each line into first part and instalment;
// `parcelaPaga` is optional. The answer is true as soon as one line was deleted, updated or
// inserted, and false means nothing was written.
bool ComparaOrcamento(db::Connection &c, qint32 numRequerimento, const QString &dataRef,
                      const QVector<LinhaOrcamentoTela> &linhas, const RegrasOrcamento &regras)
{
    const db::Binds req{numRequerimento, dataRef.trimmed()};
    QHash<qint64, LinhaOrcamentoTela> tela;
    QVector<qint64> ordem;
    // A service that comes twice keeps its first place in `ordem` but the data of its last line:
    // code 7 with 10.00 and then 15.00 counts once, at 15.00.
    for (const LinhaOrcamentoTela &l : linhas) {
        if (!tela.contains(l.codigo))
            ordem << l.codigo;
        tela.insert(l.codigo, l);
    }
    auto dinheiroOrc = [](const db::Row &r, const char *coluna) { return db::Dinheiro::deVariant(r.value(coluna)); };

    bool mudou = false;
    QSet<qint64> gravados;
    for (const db::Row &r : c.query("SELECT cod_servico_e_outros, valor, Valor_PrimeiraParc, valor_parcelado, "
                                    "cod_tipo_ligacao FROM Orcamento WHERE num_requerimento = ? AND "
                                    "data_ref_requerimento = ? AND origem = 1",
                                    req)) {
        const qint64 cod = r.integer("cod_servico_e_outros");
        gravados.insert(cod);
        const db::Binds chave = req + db::Binds{cod};
        // The window no longer shows this service, so its line goes.
        if (!tela.contains(cod)) {
            mudou = true;
            c.exec("DELETE FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                   "cod_servico_e_outros = ? AND origem = 1",
                   chave);
            continue;
        }
        const LinhaOrcamentoTela &l = tela[cod];
        PartesLinhaOrcamento v = regras.partes(l);
        if (regras.parcelaPaga) {
            // What was paid of the service comes off its later instalments.
            const db::Dinheiro pago = db::Dinheiro::deVariant(
                c.scalar("SELECT ROUND(SUM(valor), 4) FROM Faturamento WHERE num_requerimento = ? AND "
                         "data_ref_requerimento = ? AND cod_servico = ? AND situacao = 'B'",
                         chave));
            v.parcelado -= regras.parcelaPaga(pago);
        }
        // The paid part is already off `v.parcelado` at this point, so the stored instalment is
        // compared with the amount that would be written. An equal line costs no update and does
        // not count as a change.
        if (l.valor == dinheiroOrc(r, "valor") && v.parcelado == dinheiroOrc(r, "valor_parcelado") &&
            v.primeira == dinheiroOrc(r, "Valor_PrimeiraParc") &&
            (!regras.comTipoLigacao || l.tipoLigacao == r.integer("cod_tipo_ligacao")))
            continue;
        mudou = true;
        // Without `comTipoLigacao` the stored connection type is neither compared nor touched.
        if (regras.comTipoLigacao)
            c.exec("UPDATE Orcamento SET qtde = ?, valor = ?, valor_parcelado = ?, Valor_PrimeiraParc = ?, "
                   "cod_tipo_ligacao = ? WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                   "cod_servico_e_outros = ? AND origem = 1",
                   db::Binds{l.qtde.paraBanco(), l.valor.paraBanco(), v.parcelado.paraBanco(), v.primeira.paraBanco(),
                             l.tipoLigacao} +
                       chave);
        else
            c.exec("UPDATE Orcamento SET qtde = ?, valor = ?, valor_parcelado = ?, Valor_PrimeiraParc = ? WHERE "
                   "num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1",
                   db::Binds{l.qtde.paraBanco(), l.valor.paraBanco(), v.parcelado.paraBanco(), v.primeira.paraBanco()} +
                       chave);
    }
    // New lines go in by screen order; codes met in the table were dealt with above.
    for (qint64 cod : ordem) {
        if (gravados.contains(cod))
            continue;
        mudou = true;
        const LinhaOrcamentoTela &l = tela[cod];
        const PartesLinhaOrcamento v = regras.partes(l);
        SeguraServicoMostrado(c, cod, l.nome);
        // The line starts without a work order (0 and 0) and with Situacao 0, which
        // GravaGuiasRequerimento turns to 1 when it bills it.
        c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, "
               "ano_os, qtde, valor, valor_parcelado, Valor_PrimeiraParc, cod_tipo_ligacao, Situacao) "
               "VALUES (?, ?, ?, 1, 0, 0, ?, ?, ?, ?, ?, 0)",
               req + db::Binds{cod, l.qtde.paraBanco(), l.valor.paraBanco(), v.parcelado.paraBanco(),
                               v.primeira.paraBanco(), regras.comTipoLigacao ? l.tipoLigacao : qint64(0)});
    }
    return mudou;
}

// A line already there for the service stays as it is, without an error or a sign to the caller.
// `dataRef` is bound as given, not trimmed as in ComparaOrcamento.
void InsereLinhaOrcamento(db::Connection &c, qint32 numRequerimento, const QString &dataRef, qint64 codigo,
                          const db::Dinheiro &qtde, const db::Dinheiro &valor, const db::Dinheiro &primeira,
                          const db::Dinheiro &parcelada, const QString &nome)
{
    const db::Binds chave{numRequerimento, dataRef, codigo};
    SeguraServicoMostrado(c, codigo, nome);
    // The key is bound twice, for the new row and for the NOT EXISTS. The first part comes before
    // the instalment here, the reverse of the insert in ComparaOrcamento, so the binds cannot be
    // copied between the two.
    c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, "
           "ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
           "SELECT ?, ?, ?, 1, 0, 0, ?, ?, ?, ?, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM Orcamento WHERE "
           "num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1)",
           chave + db::Binds{qtde.paraBanco(), valor.paraBanco(), primeira.paraBanco(), parcelada.paraBanco()} + chave);
}

} // namespace rq::requests
