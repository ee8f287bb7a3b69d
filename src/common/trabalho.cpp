#include "common/trabalho.h"
#include "common/erros.h"
#include "schema/esquema.h"
#include "common/estado/estado.h"
#include "platform/db/reserva.h"

#include <QCryptographicHash>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSysInfo>

namespace rq {

namespace {

std::optional<qint32> gSerial;
std::function<QDateTime()> gRelogio;

QDateTime agora() { return gRelogio ? gRelogio() : QDateTime::currentDateTime(); }

db::Connection *conexao(bool contas)
{
    auto &c = contas ? estado().Conexao_Contas : estado().Conexao_Requerimento;
    if (!c || !c->isOpen())
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return c.get();
}

// Tags are short codes of the calling window; only letters and digits go
// into a table name.
QString tagLimpa(const QString &tag)
{
    QString t = tag.trimmed();
    t.remove(QRegularExpression("[^A-Za-z0-9_]"));
    return t;
}

QStringList ddlCom(const schema::Tabela &modelo, db::Connection &c, const QString &nome, bool comChave)
{
    schema::Tabela t = modelo;
    t.nome = nome;
    t.modelo = false;
    if (!comChave) {
        t.chave.clear();
        t.indices.clear();
    }
    return schema::ddlTabela(t, c.backend(), c.tableName({}, nome));
}

bool ehTabelaDeEstacao(const QString &nome)
{
    return nome.startsWith("TEMPORARIOREQ_", Qt::CaseInsensitive) || nome.startsWith("TEMPORARIOCC_", Qt::CaseInsensitive);
}

// A name this workstation already uses (a second window or a second
// instance of the program in the same second) takes a numbered suffix, so
// no two windows share a table and one closing never drops another's.
// `nome` is the name tried last.
void criaLivre(db::Connection *c, const QString &base, QString &nome, const std::function<void()> &cria)
{
    for (int i = 1;; ++i) {
        nome = i == 1 ? base : base + "_" + QString::number(i);
        if (c->tableExists(nome))
            continue;
        try {
            cria();
            return;
        } catch (const std::exception &) {
            // Taken by another instance between the look and the creation.
            if (i < 100 && c->tableExists(nome))
                continue;
            throw;
        }
    }
}

void apaga(db::Connection *c, const QString &nome)
{
    // Only per-workstation tables are ever dropped here.
    if (!ehTabelaDeEstacao(nome.trimmed()))
        return;
    c->exec("DROP TABLE " + c->tableName({}, nome.trimmed()));
}

} // namespace

namespace teste {
void defineSerial(std::optional<qint32> serial) { gSerial = serial; }
void defineRelogio(std::function<QDateTime()> relogio) { gRelogio = std::move(relogio); }
} // namespace teste

qint32 SerialEstacao()
{
    if (gSerial)
        return *gSerial;
    QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        id = QHostInfo::localHostName().toUtf8();
    const QByteArray h = QCryptographicHash::hash(id, QCryptographicHash::Sha1);
    quint32 v = (quint32(quint8(h[0])) << 24) | (quint32(quint8(h[1])) << 16) | (quint32(quint8(h[2])) << 8) | quint8(h[3]);
    return qint32(v);
}

QString NumeroEstacao()
{
    const qint64 s = SerialEstacao();
    return QString::number(s < 0 ? -s : s);
}

QString Trata_TabelaTemp(bool contas, bool cria, const QString &tagOuNome)
{
    QString nome;
    try {
        db::Connection *c = conexao(contas);
        if (!cria) {
            apaga(c, tagOuNome);
            return {};
        }
        const QDateTime t = agora();
        nome = QString(contas ? "TEMPORARIOCC_" : "TEMPORARIOREQ_") + NumeroEstacao() + "_" + tagLimpa(tagOuNome) +
               t.toString("ddMMyyyy") + t.toString("HHmmss");
        const schema::Tabela *modelo = schema::registro().busca(contas ? "TEMPORARIOCC_" : "TEMPORARIOREQ_");
        if (!modelo)
            return nome;
        criaLivre(c, QString(nome), nome, [&] { c->execScript(ddlCom(*modelo, *c, nome, true)); });
    } catch (const std::exception &) {
        // The window finds out when it uses the table.
    }
    return cria ? nome : QString();
}

void ApagaTabelaTemp(bool contas, const QString &nome) { apaga(conexao(contas), nome); }

QString Cria_TabelaTempCopia(bool requerim, bool cria, int modelo, const QString &tagOuNome)
{
    QString nome;
    try {
        db::Connection *c = conexao(!requerim);
        if (!cria) {
            apaga(c, tagOuNome);
            return {};
        }
        nome = QString(requerim ? "TEMPORARIOREQ_" : "TEMPORARIOCC_") + NumeroEstacao() + "_" + tagLimpa(tagOuNome) +
               agora().toString("HHmmss");
        const QString origem = (requerim ? "TemporarioReq" : "Temporario") + QString::number(modelo);
        const schema::Tabela *def = schema::registro().busca(origem);
        if (!def || def->modelo)
            return nome;
        QStringList cols;
        for (const schema::Coluna &col : def->colunas)
            cols << col.nome;
        // The copy takes the template's columns, not its key or indexes.
        criaLivre(c, QString(nome), nome, [&] { c->execScript(ddlCom(*def, *c, nome, false)); });
        c->exec("INSERT INTO " + c->tableName({}, nome) + " (" + cols.join(", ") + ") SELECT " + cols.join(", ") +
                " FROM " + c->tableName({}, origem) + " LIMIT 1");
    } catch (const std::exception &) {
    }
    return cria ? nome : QString();
}

void Bloqueia_TabelaTemp(int codigo, const QString &tabela)
{
    static const struct { int codigo; const char *tabela; bool contas; } fixas[] = {
        {1, "Temporario", true},     {2, "Temporario2", true},    {3, "TemporarioReq", false},
        {4, "TemporarioReq2", false}, {5, "Temporario3", true},   {6, "Temporario4", true},
        {7, "Temporario5", true},    {8, "Temporario6", true},    {9, "TemporarioReq3", false},
        {10, "Temporario7", true},   {11, "Temporario8", true}};
    QString nome;
    bool contas = true;
    for (const auto &f : fixas)
        if (f.codigo == codigo) {
            nome = f.tabela;
            contas = f.contas;
        }
    if (nome.isEmpty() && (codigo == 13 || codigo == 14) && !tabela.trimmed().isEmpty()) {
        nome = tabela.trimmed();
        contas = codigo == 13;
    }
    if (nome.isEmpty())
        return;
    db::Connection *c = conexao(contas);
    const QString t = c->tableName({}, nome);
    // An empty table has no rows to lock: on PostgreSQL the table lock
    // keeps a second workstation out for the whole transaction. On SQLite
    // the transaction's write lock already does.
    const QString trava = c->dialect().lockTable(t);
    if (!trava.isEmpty() && c->transactionDepth() > 0)
        c->exec(trava);
    c->exec("UPDATE " + t + " SET indice = indice");
}

QString Cria_ViewRequerimento(bool cria, const QString &operador, const QString &referencia)
{
    auto &cr = estado().Conexao_Requerimento;
    if (!cr || !cr->isOpen())
        return {};
    db::Connection &c = *cr;
    // Letters and digits only (accents dropped), so the name is a plain
    // identifier whatever the operator's name holds.
    QString op = operador.normalized(QString::NormalizationForm_D).trimmed().toLower();
    op.remove(QRegularExpression("[^a-z0-9_]"));
    const QString nome = "reqview_" + op + "_" + NumeroEstacao();

    Protecao p;
    if (!cria) {
        p([&] {
            if (c.viewExists(nome))
                c.exec("DROP VIEW " + c.tableName({}, nome));
        });
        return {};
    }
    QString filtro;
    const QString ref = referencia.trimmed();
    if (!ref.isEmpty()) {
        const QDate mes = QDate::fromString(ref + "01", "yyyyMMdd");
        static const QRegularExpression seisDigitos("^\\d{6}$");
        if (!seisDigitos.match(ref).hasMatch() || !mes.isValid()) {
            int resposta = 0, contador = 0;
            Trata_Erro(resposta, contador, QString::fromUtf8("Mês de referência inválido: %1").arg(ref));
            return {};
        }
        // Validated digits: a view holds no bound values.
        filtro = " AND Data_ref_requerimento IN ('" + ref + "', '" + mes.addMonths(-1).toString("yyyyMM") + "')";
    }
    // Re-created at every start, so a view left by an earlier month's run
    // never filters on old months.
    const bool ok = p([&] {
        db::Transaction t(c);
        const QString v = c.tableName({}, nome);
        c.exec("DROP VIEW IF EXISTS " + v);
        c.exec("CREATE VIEW " + v + " AS SELECT * FROM requerimento WHERE situacao IN (0,1,2,3,90,91,92,95,96) " + filtro);
        t.commit();
    });
    return ok ? nome : QString();
}

std::unique_ptr<db::Reserva> SeguraTabelaTrabalho(db::Connection &c, const QString &tabelaControle, bool espera)
{
    // Read first: the row is there but on a database made without it, so
    // a hold seldom writes.
    if (c.query("SELECT 1 FROM " + tabelaControle + " WHERE BloqReg = 1").isEmpty())
        c.exec("INSERT INTO " + tabelaControle + " (BloqReg) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM " +
               tabelaControle + " WHERE BloqReg = 1)");
    auto r = std::make_unique<db::Reserva>(c);
    r->segura(tabelaControle, "BloqReg = 1", {}, {}, espera);
    return r;
}

} // namespace rq
