/*
 * Reads, adds, changes and deletes the reading impediments. A record carries the row it was read
 * from; changing and deleting hand that row to a db::Retrato, which checks it against the table so
 * that work done on another workstation meanwhile is not lost. The three writers store their
 * change and its audit row in one transaction, and a path that leaves before the commit stores
 * neither.
 */
#include "registers/impedimentos.h"
#include "registers/cadastros.h"

#include "common/utf8.h"
#include "platform/db/retrato.h"
#include "platform/db/trava.h"

namespace rq::cadastros {

namespace {
const int kOperacaoImpedimento = 416;

Impedimento impedimento(const db::Row &r)
{
    return {qint32(r.integer("CodImpedimento")), r.text("Descricao"), int(r.integer("Tipo")), r};
}
} // namespace

QVector<Impedimento> Impedimentos(db::Connection &c)
{
    QVector<Impedimento> out;
    for (const db::Row &r : c.query("SELECT * FROM impedimento ORDER BY codimpedimento"))
        out << impedimento(r);
    return out;
}

std::optional<Impedimento> ImpedimentoPorCodigo(db::Connection &c, qint32 codigo)
{
    const db::Rows r = c.query("SELECT * FROM impedimento WHERE codimpedimento = ?", {codigo});
    if (r.isEmpty())
        return std::nullopt;
    return impedimento(r.front());
}

qint32 InsereImpedimento(db::Connection &c, const QString &descricao, int tipo, const QString &janela)
{
    // Trimmed before measuring, so outer blanks do not count against the width.
    const QString d = descricao.trimmed().toUpper();
    confereLargura(d, kLarguraImpedimento, "Descricao");
    db::Transaction t(c);
    const qint32 codigo = proximoCodigo(c, "impedimento", "codimpedimento");
    c.exec("INSERT INTO impedimento (codImpedimento, descricao, tipo) VALUES (?, ?, ?)", {codigo, d, tipo});
    audita(c, kOperacaoImpedimento, QString::fromUtf8("Inclusão do cadastro de impedimentos: ") + d, janela);
    t.commit();
    return codigo;
}

void AlteraImpedimento(db::Connection &c, const Impedimento &carregado, const QString &descricao, int tipo,
                       const QString &janela)
{
    const QString d = descricao.toUpper();
    confereLargura(d, kLarguraImpedimento, "Descricao");
    QVector<db::Alteracao> mudou;
    // Only real differences go into mudou, so a column the clerk left alone is not written over a
    // newer value.
    if (!db::mesmoValor(d, carregado.descricao))
        mudou.push_back({"Descricao", d});
    if (tipo != carregado.tipo)
        mudou.push_back({"Tipo", tipo});
    db::Retrato r("impedimento", "codimpedimento = ?", {carregado.codigo});
    // Only the two columns this function can write are remembered, unlike the delete below, which
    // remembers the whole row.
    r.lembra(carregado.linha, {"Descricao", "Tipo"});
    r.rotulo("Descricao", u("Descrição")).rotulo("Tipo", u("Aplicação"));
    db::Transaction t(c);
    r.grava(c, mudou);
    audita(c, kOperacaoImpedimento, QString::fromUtf8("Alteração do cadastro de impedimentos: ") + d.trimmed(), janela);
    t.commit();
}

ExclusaoImpedimento ExcluiImpedimento(db::Connection &c, const Impedimento &carregado, const QString &descricao,
                                      const QString &janela)
{
    const qint32 codigo = carregado.codigo;
    db::Retrato r("impedimento", "codimpedimento = ?", {codigo});
    // With no column list the whole row is compared, so confere catches a freed code that now
    // belongs to another impediment.
    r.lembra(carregado.linha);
    db::Transaction t(c);
    // Held before the look at the orders: a closing or a return that holds
    // the impediment writes its rows first, or finds it gone.
    if (!db::holdForDelete(c, "impedimento", "codimpedimento = ?", {codigo}))
        return ExclusaoImpedimento::NaoEncontrado;
    r.confere(c);
    // One order is enough to refuse; returning without a commit deletes nothing and writes no
    // audit row.
    if (c.scalar("SELECT 1 FROM os_impedimento WHERE cod_impedimento = ? LIMIT 1", {codigo}).isValid())
        return ExclusaoImpedimento::EmUso;
    c.exec("DELETE FROM impedimento WHERE codimpedimento = ?", {codigo});
    audita(c, kOperacaoImpedimento, QString::fromUtf8("Exclusão do cadastro de impedimentos: ") + descricao.trimmed().toUpper(),
           janela);
    t.commit();
    return ExclusaoImpedimento::Feita;
}

} // namespace rq::cadastros
