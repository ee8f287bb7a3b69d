#include "registers/cadastro.h"

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "platform/db/retrato.h"
#include "platform/db/trava.h"

#include <QDateTime>

namespace rq::registers {

namespace {

QString banco(const Definicao &d)
{
    const Estado &e = estado();
    return d.requerim ? e.Conexao_Requerimento->ownDb() : e.Conexao_Contas->ownDb();
}

QString nomeTabela(const db::Connection &c, const Definicao &d) { return c.tableName(banco(d), d.tabela); }

QString filtro(const Definicao &d) { return d.filtroLista.isEmpty() ? QString() : " AND (" + d.filtroLista + ")"; }

// The rows the values name, held for the rest of the transaction.
void seguraPais(db::Connection &c, const Definicao &d, const Valores &valores)
{
    for (const Pai &p : d.pais)
        for (const Valor &v : valores)
            if (v.coluna.compare(p.coluna, Qt::CaseInsensitive) == 0 && v.valor.toLongLong() > 0)
                db::holdParent(c, c.tableName(banco(d), p.tabela), p.colCodigo + " = ?", {v.valor});
}

void audita(db::Connection &c, int op, const QString &campo, const QString &antigo, const QString &novo,
            const Auditoria &a)
{
    Grava_AuditoriaEm(c, "0", QString::number(op), campo, antigo, novo, agoraAuditoria(), a.texto, "0", "N",
                      operadorAuditoria(), estado().NomeExecutavel, a.janela);
}

// Dates compare and are audited in one form on both backends (SQLite
// hands back the stored text, PostgreSQL a date and time).
QString textoValor(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay().toString("yyyy-MM-dd HH:mm:ss");
    return v.toString();
}

} // namespace

QString Definicao::chave(const QString &texto, bool corta) const
{
    QString t = texto.trimmed();
    if (corta && largura > 0)
        t = t.left(largura).trimmed();
    return t.toUpper();
}

QString agoraAuditoria() { return QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"); }

db::Connection &conexao(const Definicao &d)
{
    auto &c = d.requerim ? estado().Conexao_Requerimento : estado().Conexao_Contas;
    if (!c || !c->isOpen())
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return *c;
}

QStringList chaves(db::Connection &c, const Definicao &d, const QString &condicao)
{
    QStringList out;
    const QString mais = condicao.isEmpty() ? QString() : " AND (" + condicao + ")";
    const db::Rows rows = c.query("SELECT " + d.colNome + " FROM " + nomeTabela(c, d) + " WHERE 1 = 1" + filtro(d) +
                                  mais + " ORDER BY " + d.colCodigo);
    for (const db::Row &r : rows)
        out << r.at(0).toString().trimmed();
    return out;
}

bool vazia(db::Connection &c, const Definicao &d)
{
    return c.scalar("SELECT COUNT(*) FROM " + nomeTabela(c, d) + " WHERE 1 = 1" + filtro(d), {}, 0).toLongLong() == 0;
}

QString condicaoChave(const db::Connection &c, const Definicao &d)
{
    if (d.porCodigo())
        return d.colCodigo + " = ?";
    return c.dialect().ciEquals("TRIM(" + d.colNome + ")", "?");
}

bool segura(db::Reserva &r, const Definicao &d, const QString &chave)
{
    return r.segura(d.tabela, condicaoChave(r.conexao(), d) + filtro(d), {chave}, banco(d));
}

bool chaveEmUso(db::Connection &c, const Definicao &d, const QString &chave, std::optional<qint64> excetoCodigo)
{
    QString sql = "SELECT COUNT(*) FROM " + nomeTabela(c, d) + " WHERE " + condicaoChave(c, d);
    db::Binds b{chave};
    if (excetoCodigo) {
        sql += " AND " + d.colCodigo + " <> ?";
        b << *excetoCodigo;
    }
    return c.scalar(sql, b, 0).toLongLong() > 0;
}

int referenciaEmUso(db::Connection &c, const Definicao &d, qint64 codigo)
{
    const Estado &e = estado();
    for (int i = 0; i < d.referencias.size(); ++i) {
        const Referencia &ref = d.referencias[i];
        const QString b = ref.requerim ? e.Conexao_Requerimento->ownDb() : e.Conexao_Contas->ownDb();
        if (c.scalar("SELECT COUNT(*) FROM " + c.tableName(b, ref.tabela) + " WHERE " + ref.coluna + " = ?", {codigo},
                     0)
                .toLongLong() > 0)
            return i;
    }
    return -1;
}

namespace {
// The table is held until the transaction ends, so two workstations
// saving one name at once cannot both find it free (PostgreSQL reads only
// what was committed when each statement began).
void travaNomes(db::Connection &c, const Definicao &d) { db::lockTable(c, nomeTabela(c, d)); }
} // namespace

qint64 insere(db::Connection &c, const Definicao &d, const QString &nome, const Valores &atributos,
              const std::function<QString(qint64)> &auditoria, const QString &janela, const Extras &extras)
{
    QStringList colunas{d.colCodigo};
    QStringList marcas{"?"};
    db::Binds valores{0};
    if (!d.porCodigo()) {
        colunas << d.colNome;
        marcas << "?";
        valores << nome;
    }
    for (const Valor &v : atributos) {
        colunas << v.coluna;
        marcas << "?";
        valores << v.valor;
    }
    const QString tabela = nomeTabela(c, d);
    // Another workstation may take the same highest + 1 between our read and
    // our insert (PostgreSQL reads committed rows only): its key then
    // refuses ours and the code is drawn again.
    for (int tentativa = 0;; ++tentativa) {
        try {
            db::Transaction t(c);
            if (d.chaveUnica && !d.porCodigo())
                travaNomes(c, d);
            if (d.chaveUnica && !d.porCodigo() &&
                c.scalar("SELECT COUNT(*) FROM " + tabela + " WHERE " + condicaoChave(c, d), {nome}, 0).toLongLong() > 0)
                return 0;
            QString fora;
            for (qint64 r : d.reservados)
                fora += (fora.isEmpty() ? "" : ", ") + QString::number(r);
            qint64 codigo = c.scalar("SELECT COALESCE(MAX(" + d.colCodigo + "), 0) FROM " + tabela +
                                         (fora.isEmpty() ? QString() : " WHERE " + d.colCodigo + " NOT IN (" + fora + ")"),
                                     {}, 0)
                                .toLongLong() +
                            1;
            while (d.reservados.contains(codigo))
                ++codigo;
            if (d.maiorCodigo > 0 && codigo > d.maiorCodigo)
                return -1;
            valores[0] = codigo;
            seguraPais(c, d, atributos);
            c.exec("INSERT INTO " + tabela + " (" + colunas.join(", ") + ") VALUES (" + marcas.join(", ") + ")",
                   valores);
            if (extras)
                extras(c, codigo);
            audita(c, d.opInsere, " ", " ", " ", {auditoria ? auditoria(codigo) : d.codigoTexto(codigo), janela});
            t.commit();
            return codigo;
        } catch (const db::Error &e) {
            if (e.kind() != db::ErrorKind::Duplicate || tentativa >= 20)
                throw;
        }
    }
}

bool altera(db::Reserva &r, const Definicao &d, const Valores &novos, const Auditoria &a, const Extras &extras)
{
    // A lost hold keeps its rows as taken, for the save's check.
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    const db::Row antes = r.linhas().front();
    const qint64 codigo = antes.integer(d.colCodigo);
    {
        db::Transaction t(c);
        // The hold is the stored lease's, not this flag's: a lost one saves
        // only over the row as it was taken.
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        // The window's rename test ran before this transaction: another
        // workstation may have taken the name since.
        if (d.chaveUnica && !d.porCodigo())
            for (const Valor &v : novos)
                if (v.coluna.compare(d.colNome, Qt::CaseInsensitive) == 0 &&
                    d.chave(v.valor.toString(), false) != d.chave(antes.text(d.colNome), false)) {
                    travaNomes(c, d);
                    if (chaveEmUso(c, d, v.valor.toString().trimmed(), codigo))
                        return false;
                }
        for (const Auditado &au : d.auditados)
            for (const Valor &v : novos)
                if (v.coluna.compare(au.coluna, Qt::CaseInsensitive) == 0 &&
                    textoValor(antes.value(au.coluna)) != textoValor(v.valor))
                    audita(c, d.opAltera, au.rotulo, textoValor(antes.value(au.coluna)), textoValor(v.valor), a);
        QStringList sets;
        db::Binds b;
        for (const Valor &v : novos) {
            sets << v.coluna + " = ?";
            b << v.valor;
        }
        b << codigo;
        seguraPais(c, d, novos);
        // A row deleted meanwhile is not found, never a save.
        if (!sets.isEmpty() &&
            c.exec("UPDATE " + nomeTabela(c, d) + " SET " + sets.join(", ") + " WHERE " + d.colCodigo + " = ?", b) == 0)
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        if (extras)
            extras(c, codigo);
        t.commit();
    }
    r.confirma();
    return true;
}

int exclui(db::Reserva &r, const Definicao &d, const Auditoria &a, const Extras &extras)
{
    // A lost hold keeps its rows as taken, for the save's check.
    if (r.linhas().isEmpty())
        throw db::Error(db::ErrorKind::Other, "Either BOF or EOF is True, or the current record has been deleted.");
    db::Connection &c = r.conexao();
    const qint64 codigo = r.linhas().front().integer(d.colCodigo);
    {
        // The references are read inside the delete's transaction, with
        // the row locked for its delete first: a writer that holds it for
        // a child writes first, or finds it gone.
        db::Transaction t(c);
        if (r.releTomadas(c).isEmpty())
            throw db::Desatualizado(db::Desatualizado::Motivo::Removido);
        const int ref = referenciaEmUso(c, d, codigo);
        if (ref >= 0)
            return ref;
        c.exec("DELETE FROM " + nomeTabela(c, d) + " WHERE " + d.colCodigo + " = ?", {codigo});
        if (extras)
            extras(c, codigo);
        audita(c, d.opExclui, " ", " ", " ", a);
        t.commit();
    }
    r.confirma();
    return -1;
}

void auditaImpressao(const Definicao &d, const QString &janela, const QString &texto)
{
    Grava_Auditoria("0", QString::number(d.opImprime), " ", " ", " ", agoraAuditoria(), texto, "0", "N",
                    operadorAuditoria(), estado().NomeExecutavel, janela);
}

} // namespace rq::registers
