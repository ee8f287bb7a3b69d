/*
 * Holds one shared connection to the integration database and records guides through it.
 * Abre_ConexaoIntegracao has to succeed before Registra_GuiaIntegracao can store anything there. A
 * registration first touches the guide's own row in the accounts or request database, then checks
 * the setting and database names, and last inserts or updates the integration row. Errors in those
 * steps pass through Protecao, while errors during opening are swallowed.
 */
#include "common/integracao.h"
#include "common/erros.h"
#include "schema/esquema.h"
#include "common/estado/estado.h"

#include <QDate>
#include <QRegularExpression>
#include <memory>

namespace rq {

namespace {

// Sole owner of the connection. Conexao_Integracao lends out a raw pointer, which dangles once
// Fecha_ConexaoIntegracao or a new opening resets this.
std::unique_ptr<db::Connection> gIntegracao;

// Probes by reading: a closed connection and any database error both count as missing, whatever
// the cause.
bool falta(const QString &tabela)
{
    db::Connection *c = Conexao_Integracao();
    if (!c)
        return true;
    try {
        c->query("SELECT * FROM " + tabela + " LIMIT 1");
        return false;
    } catch (const db::Error &) {
        return true;
    }
}

void criaTabela(db::Connection &c, const QString &tabela)
{
    // The definition comes from the schema registry; a name unknown there creates nothing and
    // raises no error.
    const schema::Tabela *t = schema::registro().busca(schema::Banco::Integracao, tabela);
    if (t)
        c.execScript(schema::ddlTabela(*t, c.backend(), c.tableName({}, t->nome)));
}

// The due date as the callers hand it over.
QDate leData(const QString &texto)
{
    const QString t = texto.trimmed();
    // The formats are tried in turn and the text must match one entirely. The slash form is day
    // first, so 05/03/2024 is 5 March.
    for (const char *f : {"dd/MM/yyyy", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "yyyy-MM-dd HH:mm:ss"}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d.date();
    }
    throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Data de vencimento inválida: ") + texto);
}

// The touch statement of the guide's kind: it sets a column to itself, so
// only the table's update triggers act.
void tocaGuia(const QString &chave)
{
    // A key that is not exactly 14 digits is skipped silently, not treated as an error.
    static const QRegularExpression digitos("^\\d{14}$");
    if (!digitos.match(chave).hasMatch())
        return;
    // The key is cut by position: 30212345032024 gives kind 3, index 2, number 12345, month 03 and
    // year 2024. The reference is stored year first, so ref becomes 202403.
    const int tipo = chave.left(1).toInt();
    const int indice = chave.mid(1, 2).toInt();
    const int numero = chave.mid(3, 5).toInt();
    const QString ref = chave.mid(10, 4) + chave.mid(8, 2);
    if (tipo == 2 || tipo > 5)
        return; // no guide table of that kind
    Estado &e = estado();
    db::Connection *proprio = tipo == 5 ? e.Conexao_Requerimento.get() : e.Conexao_Contas.get();
    db::Connection *outra = tipo == 5 ? e.Conexao_Contas.get() : e.Conexao_Requerimento.get();
    // Inside a save over both databases the touch runs on the caller's
    // connection: it sees the new slip, and on SQLite another one would wait.
    db::Connection *c = proprio;
    if ((!c || c->transactionDepth() == 0) && outra && outra->transactionDepth() > 0)
        c = outra;
    // The guide's own connection is required even when the statement runs on the other one,
    // because it supplies the database name for the table.
    if (!c || !proprio)
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    // Qualifies the table with the guide's own database, so the name still resolves when c is the
    // other connection.
    auto tab = [&](const char *t) { return c->tableName(proprio->ownDb(), t); };
    QString sql;
    db::Binds binds;
    // Same split of kinds as Busca_TabelaGuia: kind 0 with a nonzero index belongs here, so the
    // next branch sees index 0 only.
    if ((tipo == 0 && indice != 0) || tipo == 1) {
        sql = "UPDATE " + tab("ContaArraste") + " SET vr_contaarraste = vr_contaarraste WHERE Tipo = ? AND Indice = ? "
              "AND cod_ligacao = ? AND Data_proc = ?";
        binds = {tipo, indice, numero, ref};
    } else if (tipo == 0) {
        sql = "UPDATE " + tab("Espelho_conta") + " SET valor_conta = valor_conta WHERE Cod_ligacao = ? AND Data_ref = ?";
        binds = {numero, ref};
    } else if (tipo == 3 || tipo == 4) {
        sql = "UPDATE " + tab("DA_Espelho_conta") + " SET Valor = Valor WHERE TipoCTA = ? AND Indice = ? AND cod_ligacao = ? "
              "AND Data_proc = ?";
        binds = {tipo, indice, numero, ref};
    } else {
        sql = "UPDATE " + tab("Espelho_conta") + " SET Valor = Valor WHERE Tipo = ? AND Indice = ? AND Num_requerimento = ? "
              "AND Data_ref_requerimento = ?";
        binds = {tipo, indice, numero, ref};
    }
    // The row count is not examined: a guide without a row touches nothing and the registration
    // goes on.
    c->exec(sql, binds);
}

} // namespace

QString NomeBancoIntegracao()
{
    return estado().ParamControle019.left(30).trimmed();
}

db::Connection *Conexao_Integracao()
{
    // A connection object that exists but is not open is reported as none.
    return gIntegracao && gIntegracao->isOpen() ? gIntegracao.get() : nullptr;
}

void Fecha_ConexaoIntegracao()
{
    gIntegracao.reset();
}

bool Abre_ConexaoIntegracao()
{
    // The old connection goes first, so a blank name or a failed opening leaves none behind
    // instead of the previous database.
    Fecha_ConexaoIntegracao();
    const QString nome = NomeBancoIntegracao();
    if (nome.isEmpty())
        return false;
    try {
        auto c = std::make_unique<db::Connection>(estado().parametrosBanco, nome, QString());
        c->open();
        // Must precede the table checks, which reach the connection through Conexao_Integracao and
        // would otherwise report both tables missing.
        gIntegracao = std::move(c);
        if (Falta_TabelaIntegracaoST())
            criaTabela(*gIntegracao, "IntegracaoQvnST");
        if (Falta_TabelaIntegracaoCP())
            criaTabela(*gIntegracao, "IntegracaoQvnCP");
    } catch (const std::exception &) {
        // An unreachable integration database leaves the connection as it is;
        // the first registration reports it.
    }
    // The answer reflects the connection alone, not whether the tables could be created.
    return Conexao_Integracao() != nullptr;
}

bool Falta_TabelaIntegracaoST() { return falta("IntegracaoQvnST"); }
bool Falta_TabelaIntegracaoCP() { return falta("IntegracaoQvnCP"); }

QString NumeroGuiaIntegracao(const QString &numGuia, const QString &triggerSeqConta)
{
    // The letter selects which guides are shortened, by the first character of the number, which
    // is the kind in a 14-character key.
    const bool curto = triggerSeqConta == "S" || (triggerSeqConta == "J" && numGuia.startsWith('4')) ||
                       (triggerSeqConta == "A" && numGuia.startsWith('3')) ||
                       (triggerSeqConta == "D" && (numGuia.startsWith('3') || numGuia.startsWith('4')));
    if (!curto || numGuia.size() < 4)
        return numGuia;
    // Keeps all but the last four characters, then adds the last two: 40212345032024 becomes
    // 402123450324.
    return numGuia.left(numGuia.size() - 4) + numGuia.right(2);
}

void Registra_GuiaIntegracao(qint32 codLigacao, const QString &nome, const QString &numGuia,
                             const QString &dataVencimento, const db::Dinheiro &valor)
{
    Estado &e = estado();
    const QString guia = numGuia.trimmed();
    QString chave;
    // Numbers of other lengths leave the key empty: no row is touched, but the recording below is
    // still attempted.
    if (guia.size() == 14)
        chave = guia;
    else if (guia.size() == 11)
        chave = guia + "000";
    Protecao p;
    // A failed touch ends the registration here, before the integration database is written.
    if (!chave.isEmpty() && !p([&] { tocaGuia(chave); }))
        return;

    // A month-closing copy is never recorded.
    if (e.ParamControle019.trimmed().isEmpty() ||
        e.NomePadrao_Contas != e.NomeBancodeDados_Contas.trimmed().toUpper() ||
        e.NomePadrao_Requerimento != e.NomeBancodeDados_Requerimento.trimmed().toUpper())
        return;

    const QString numero = NumeroGuiaIntegracao(guia, e.TriggerSeqConta);
    p([&] {
        // Checked after shortening. The limit of 15 digits also keeps the conversion to double
        // below exact, since a double holds every integer up to 2^53, about 9.007 × 10^15.
        static const QRegularExpression soDigitos("^\\d{1,15}$");
        if (!soDigitos.match(numero).hasMatch())
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Número de guia inválido: ") + numGuia);
        // Parsed before the insert, so an unreadable date throws and no row is written.
        const QDate venc = leData(dataVencimento);
        db::Connection *c = Conexao_Integracao();
        if (!c)
            throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
        // A blank name is stored as a dash, and a longer one is cut to 50 characters after
        // trimming.
        const QString nomeGuia = nome.trimmed().isEmpty() ? QString("-") : nome.trimmed().left(50);
        // A second registration of the guide changes only its due date and value.
        c->exec("INSERT INTO IntegracaoQvnST (Cod_ligacao, Nome, numguia, dataVencimento, ValorConta, DataPagto, "
                "valorPago, Situacao) VALUES (?, ?, ?, ?, ?, ?, 0, '0') "
                "ON CONFLICT (numguia) DO UPDATE SET dataVencimento = excluded.dataVencimento, "
                "ValorConta = excluded.ValorConta",
                {codLigacao, nomeGuia, numero.toDouble(), venc, valor.paraBanco(), QDate::currentDate()});
    });
}

} // namespace rq
