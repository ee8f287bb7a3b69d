/*
 * Builds the lines of choice lists from the database and moves choices between combo boxes and
 * codes. A query yields Linha values, enche() puts them in a box with the code as item data, and
 * codigoEscolhido() and escolheCodigo() read or set the choice through that data. Index -1 in the
 * box and code 0 outside it both stand for no choice, so listed codes must be above 0.
 */
#include "registers/listas.h"

#include "common/estado/estado.h"

#include <QComboBox>
#include <QKeyEvent>

namespace rq::registers {

namespace {
// Pads but never cuts: 7 gives "007" and 1234 stays "1234".
QString tres(qint64 codigo) { return QString::number(codigo).rightJustified(3, '0'); }
class ApagaComDelete : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
            // The cast relies on limpaComDelete() being the one place that installs this filter,
            // on a QComboBox. Returning true afterwards keeps the key from the box itself.
            static_cast<QComboBox *>(o)->setCurrentIndex(-1);
            return true;
        }
        return false;
    }
};
} // namespace

// The box is the filter's parent and deletes it, so the filter needs no other owner.
void limpaComDelete(QComboBox *cmb) { cmb->installEventFilter(new ApagaComDelete(cmb)); }

QVector<Linha> linhasServicoCC(db::Connection &c)
{
    const Estado &e = estado();
    // Table names are qualified with the accounts database, so the query does not depend on which
    // database `c` has as its own.
    const QString contas = e.Conexao_Contas->ownDb();
    QVector<Linha> out;
    for (const db::Row &r : c.query("SELECT cod_servico, nome_servico FROM " + c.tableName(contas, "servico") +
                                        " WHERE cod_servico > 4 AND cod_servico NOT IN (92, 93, 94, 96)"
                                        " AND cod_servico <> ? AND cod_servico NOT IN (SELECT CodMultaJuros FROM " +
                                        c.tableName(contas, "CadMultaJuros") + ") ORDER BY cod_servico",
                                    {e.ParamControle003}))
        out.push_back({tres(r.integer("cod_servico")) + "-" + r.text("nome_servico").trimmed(), r.integer("cod_servico")});
    return out;
}

QString linhaTipoRequerimento(const QString &descricao, qint64 codigo)
{
    // "ABC" with code 7 becomes ABC, 27 blanks, 20 more and "007", the code starting at offset 50.
    // A description over 30 characters is not cut and pushes the code right.
    return descricao.trimmed().leftJustified(30, ' ') + QString(20, ' ') + tres(codigo);
}

QVector<Linha> linhasTipoRequerimento(db::Connection &c)
{
    QVector<Linha> out;
    for (const db::Row &r : c.query("SELECT Cod_requerimento, Descricao FROM " +
                                    c.tableName(estado().Conexao_Requerimento->ownDb(), "Tipo_Requerimento") +
                                    " ORDER BY Cod_requerimento"))
        out.push_back({linhaTipoRequerimento(r.text("Descricao"), r.integer("Cod_requerimento")),
                       r.integer("Cod_requerimento")});
    return out;
}

void enche(QComboBox *cmb, const QVector<Linha> &linhas)
{
    cmb->clear();
    for (const Linha &l : linhas)
        cmb->addItem(l.texto, l.codigo);
    // Qt selects the first item added to an empty box, so the choice is cleared after filling.
    cmb->setCurrentIndex(-1);
}

qint64 codigoEscolhido(const QComboBox *cmb)
{
    return cmb->currentIndex() < 0 ? 0 : cmb->currentData().toLongLong();
}

void escolheCodigo(QComboBox *cmb, qint64 codigo)
{
    // findData() gives -1 for an unknown code, which clears the choice as well.
    cmb->setCurrentIndex(codigo > 0 ? cmb->findData(codigo) : -1);
}

QString situacaoCodigo(const QString &texto) { return texto == "CANCELADO" ? "C" : "A"; }

QString situacaoTexto(const QString &codigo) { return codigo.trimmed() == "A" ? "ATIVO" : "CANCELADO"; }

void encheSituacao(QComboBox *cmb)
{
    cmb->clear();
    cmb->addItems({"ATIVO", "CANCELADO"});
    cmb->setCurrentIndex(-1);
}

} // namespace rq::registers
