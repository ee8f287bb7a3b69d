/*
 * Builds the titled frame with the four boxes that identify a batch, and reads them back into a
 * LoteBanco. The frame owns the boxes as their Qt parent; CaixasLote only points to them.
 * LoteIncompleto has to be asked before LoteDasCaixas, which judges nothing but the date.
 */
#include "support/batch/caixas_lote.h"

#include "support/batch/capa_lote.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace rq::suporte {

QGroupBox *QuadroLote(QWidget *pai, const QString &titulo, const char *nomeQuadro, const char *const nomes[4],
                      CaixasLote &caixas)
{
    auto *q = new QGroupBox(titulo, pai);
    q->setObjectName(nomeQuadro);
    // This order, the one in destinos and the caller's nomes must agree, since one index walks all
    // three.
    const Campo campos[4] = {Campo::DataPagamento, Campo::Banco, Campo::Agencia, Campo::Lote};
    QLineEdit **destinos[4] = {&caixas.data, &caixas.banco, &caixas.agencia, &caixas.lote};
    for (int i = 0; i < 4; ++i) {
        auto *c = new QLineEdit(q);
        c->setObjectName(nomes[i]);
        InstalaCampo(c, campos[i]);
        *destinos[i] = c;
    }
    auto *g = new QGridLayout(q);
    g->addWidget(new QLabel("Banco/ag.:", q), 0, 0);
    g->addWidget(caixas.banco, 0, 1);
    g->addWidget(new QLabel("-", q), 0, 2);
    g->addWidget(caixas.agencia, 0, 3);
    g->addWidget(new QLabel("Lote:", q), 1, 0);
    g->addWidget(caixas.lote, 1, 1);
    g->addWidget(new QLabel("Data pagto:", q), 2, 0);
    g->addWidget(caixas.data, 2, 1, 1, 3);
    return q;
}

bool LoteIncompleto(const CaixasLote &c)
{
    for (const QLineEdit *e : {c.data, c.banco, c.agencia, c.lote})
        if (e->text().trimmed().isEmpty())
            return true;
    return false;
}

bool LoteDasCaixas(const CaixasLote &c, LoteBanco &l)
{
    // A bank, agency or number that does not parse becomes 0 without a failure, and the batch is
    // written to even when the result is false.
    l.dtPagto = DataDoCampo(c.data);
    l.banco = c.banco->text().toInt();
    l.agencia = c.agencia->text().toInt();
    l.lote = c.lote->text().toInt();
    return l.dtPagto.isValid();
}

} // namespace rq::suporte
