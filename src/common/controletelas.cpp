#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"
#include "platform/db/lote.h"
#include "common/estado/estado.h"

#include <QDateTime>

namespace rq {

namespace {

// Rows go through the connection holding the caller's transaction (see
// EscritaContas), so they commit or roll back with the change they go with.
struct Destino {
    db::Connection &c;
    QString tabela;
};

Destino contas(const QString &tabela)
{
    db::Connection &c = EscritaContas();
    return {c, TabelaContas(c, tabela)};
}

// The key compares as the accounts server compares texts: "Controle" and
// "CONTROLE" name one group.
const QString kChave = " WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?";

// One write of a setting in its own transaction (a savepoint inside the
// caller's). False, with nothing written, when its audit row failed.
bool gravaControle(const QString &sistema, const QString &tela, int indice, const QString &valor,
                   const QString &rotulo, const QString &codOperacao, const QString &descricao)
{
    const db::Binds chave{sistema, tela, indice};
    Destino d = contas("ControleTelas");
    db::Connection &c = d.c;
    db::Transaction t(c);
    if (!c.scalar("SELECT 1 FROM " + d.tabela + kChave, chave).isValid())
        c.exec("INSERT INTO " + d.tabela + " (Sistema, tela, Indice) VALUES (?, ?, ?) ON CONFLICT DO NOTHING", chave);
    // Another workstation writing the same setting is waited for, not refused.
    db::Rows r = c.query("SELECT valor FROM " + d.tabela + kChave + (c.locksWholeDatabase() ? "" : " FOR UPDATE"),
                         chave);
    const QVariant atual = r.isEmpty() ? QVariant() : r.front().at(0);
    const QString antigo = atual.isNull() ? QString() : atual.toString();
    // A new row holds no value: writing one is a change and is audited.
    const bool mudou = atual.isNull() ? !valor.isEmpty() : antigo != valor;
    if (!rotulo.trimmed().isEmpty() && mudou) {
        const QDateTime agora = QDateTime::currentDateTime();
        if (!Grava_Auditoria("0", codOperacao, rotulo.trimmed(), antigo, valor,
                             agora.toString("dd/MM/yyyy") + " " + agora.toString("HH:mm:ss"), descricao, "0", "N",
                             operadorAuditoria(), estado().NomeExecutavel, estado().JanelaAtiva))
            return false;
    }
    c.exec("UPDATE " + d.tabela + " SET valor = ?" + kChave, db::Binds{valor} + chave);
    t.commit();
    return true;
}

} // namespace

QString LeGrava_ControleTelas(bool grava, const QString &sistema, const QString &tela, int indice,
                              const QString &valor, const QString &rotulo, const QString &codOperacao,
                              const QString &descricao)
{
    bool semBloqueio = false;
    return LeGrava_ControleTelas(grava, sistema, tela, indice, valor, rotulo, codOperacao, descricao, semBloqueio);
}

QString LeGrava_ControleTelas(bool grava, const QString &sistema, const QString &tela, int indice,
                              const QString &valor, const QString &rotulo, const QString &codOperacao,
                              const QString &descricao, bool &semBloqueio)
{
    const db::Binds chave{sistema, tela, indice};
    if (!grava) {
        // Reads never block: both backends read committed data without shared locks.
        Destino d = contas("ControleTelas");
        return d.c.scalar("SELECT valor FROM " + d.tabela + kChave, chave, QString()).toString();
    }
    semBloqueio = false;
    // No box while the write's transaction holds the setting: a failed audit
    // is told once the write is rolled back, and Retry writes again.
    int resposta = 0, contador = 0;
    for (;;) {
        ErrosAdiados adiados;
        if (gravaControle(sistema, tela, indice, valor, rotulo, codOperacao, descricao))
            return {};
        if (!adiados.relata(resposta, contador))
            throw db::Error(db::ErrorKind::Other,
                            QString::fromUtf8("A alteração não foi gravada: a auditoria da alteração falhou."));
    }
}

QStringList LeControles(const QString &sistema, const QString &tela, const QList<int> &indices)
{
    if (indices.isEmpty())
        return {};
    // One statement for all: on SQLite each statement run outside a
    // transaction is parsed again.
    Destino d = contas("ControleTelas");
    db::Binds binds;
    QStringList marcas;
    for (int indice : indices) {
        binds << indice;
        marcas << "?";
    }
    // The index first: SQLite tests the terms in this order, and it spares
    // the case folding of every other setting.
    const db::Rows rows =
        d.c.query("SELECT Indice, valor FROM " + d.tabela + " WHERE Indice IN (" + marcas.join(", ") +
                      ") AND upper(Sistema) = upper(?) AND upper(tela) = upper(?)",
                  binds + db::Binds{sistema, tela});
    QStringList valores;
    for (int indice : indices) {
        QString v;
        for (const db::Row &r : rows)
            if (r.integerAt(0) == indice) {
                v = r.at(1).toString();
                break;
            }
        valores << v;
    }
    return valores;
}

QString LeControle(const QString &tela, int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Contas, tela, indice);
}

bool AuditoriaAtiva()
{
    const Estado &e = estado();
    if (e.RefazTrabalho)
        return false;
    if (e.ModoDesenvolvimento)
        return true;
    return e.NomeBancodeDados_Contas.trimmed().toUpper() == e.NomePadrao_Contas.trimmed() &&
           e.NomeBancodeDados_Requerimento.trimmed().toUpper() == e.NomePadrao_Requerimento.trimmed();
}

namespace {

// The audit's moment, "dd/MM/yyyy HH:mm:ss" or "dd/MM/yyyy", bound in the
// text form dates travel in (NULL when it is neither). Read by hand: Qt's
// format parser builds a local time, and each costs a time-zone lookup,
// which a run auditing thousands of rows feels. Anything but those exact
// shapes (or an impossible date) is left to the general parse.
QVariant momentoAuditoria(const QString &t)
{
    if ((t.size() == 19 || t.size() == 10) && t[2] == u'/' && t[5] == u'/' &&
        (t.size() == 10 || (t[10] == u' ' && t[13] == u':' && t[16] == u':'))) {
        const int ano = digitosEm(t, 6, 4);
        const QDate data(ano < 0 ? 0 : ano, digitosEm(t, 3, 2), digitosEm(t, 0, 2));
        const QTime hora =
            t.size() == 10 ? QTime(0, 0) : QTime(digitosEm(t, 11, 2), digitosEm(t, 14, 2), digitosEm(t, 17, 2));
        if (data.isValid() && data.year() > 0 && hora.isValid())
            return escreveMomento(data, hora, true);
    }
    for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    return {};
}

// One audit row's own values; the other columns are alike in a set.
struct Linha {
    qint64 ligacao = 0, operacao = 0;
    QVariant quando;
    QString texto;
    QString campo, antigo, novo;
};

qint64 numeroAuditoria(const QString &t)
{
    bool ok = false;
    const qint64 n = t.trimmed().toLongLong(&ok);
    if (!ok)
        throw db::Error(db::ErrorKind::Other, "Type mismatch");
    return n;
}

Linha linhaAuditoria(const QString &codLigacao, const QString &operacao, const QString &dataHora,
                     const QString &descricao, const QString &campo, const QString &antigo, const QString &novo)
{
    return {numeroAuditoria(codLigacao), numeroAuditoria(operacao), momentoAuditoria(dataHora.trimmed()),
            descricao.toUpper(), campo, antigo, novo};
}

// The rows, in their order, the other columns alike.
void insereLinhas(db::Connection &c, const QString &tabela, const QVector<Linha> &linhas, const QString &valor,
                  const QString &sujeitoCobr, const QString &operadorDado, const QString &programaDado,
                  const QString &janela)
{
    if (linhas.isEmpty())
        return;
    // A row always names who ran what: a writer that leaves them out gets
    // the session's operator and program.
    const QString operador = operadorDado.isEmpty() ? operadorAuditoria() : operadorDado;
    const QString programa = programaDado.isEmpty() ? estado().NomeExecutavel : programaDado;
    // The amount is written as its first ten characters, a point and its last two.
    const QString v = valor.trimmed();
    const db::Dinheiro quantia = db::Dinheiro::deTexto(v.left(10) + "." + v.right(2));
    const QString colunas = " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, "
                            "Data_operacao, Auditoria, Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) ";
    if (c.bindsScanned() && linhas.size() > 1) {
        // One statement for the whole set, each row's own values in one
        // JSON array in their order: SQLite's driver finds each bound
        // value's place by a scan of all of them, so many rows of values
        // cost more than one.
        QVector<db::Binds> filas;
        filas.reserve(linhas.size());
        for (const Linha &l : linhas)
            filas << db::Binds{l.ligacao, l.operacao, l.quando, l.texto, l.campo, l.antigo, l.novo};
        c.write("INSERT INTO " + tabela + colunas +
                    "SELECT c0, c1, c4, c5, c6, c2, c3, ?, ?, ?, ?, ? FROM (SELECT key, " + db::jsonColumns(7) +
                    " FROM json_each(?)) ORDER BY key",
                {quantia.paraBanco(), sujeitoCobr, operador.left(10), programa, janela, db::jsonRows(filas)});
        return;
    }
    // Fewer round trips on a server.
    const qsizetype porComando = c.serverRoundTrips() ? 50 : 10;
    for (qsizetype i = 0; i < linhas.size(); i += porComando) {
        const qsizetype n = qMin(porComando, linhas.size() - i);
        db::Binds b;
        for (qsizetype k = 0; k < n; ++k) {
            const Linha &l = linhas[i + k];
            b << l.ligacao << l.operacao << l.campo << l.antigo << l.novo << l.quando << l.texto << quantia.paraBanco()
              << sujeitoCobr << operador.left(10) << programa << janela;
        }
        c.write("INSERT INTO " + tabela + colunas + "VALUES " +
                     QStringList(n, "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").join(", "),
                b);
    }
}

// The accounts database's audit table as `c` names it.
QString tabelaAuditoria(db::Connection &c)
{
    const Estado &e = estado();
    return c.tableName(e.Conexao_Contas ? e.Conexao_Contas->ownDb() : c.ownDb(), "auditoria");
}

void insereAuditoria(db::Connection &c, const QString &tabela, const QString &codLigacao, const QString &operacao,
                     const QString &campo, const QString &antigo, const QString &novo, const QString &dataHora,
                     const QString &descricao, const QString &valor, const QString &sujeitoCobr,
                     const QString &operador, const QString &programa, const QString &janela)
{
    insereLinhas(c, tabela, {linhaAuditoria(codLigacao, operacao, dataHora, descricao, campo, antigo, novo)}, valor,
                 sujeitoCobr, operador, programa, janela);
}

} // namespace

bool Grava_Auditoria(const QString &codLigacao, const QString &operacao, const QString &campo,
                     const QString &antigo, const QString &novo, const QString &dataHora,
                     const QString &descricao, const QString &valor, const QString &sujeitoCobr,
                     const QString &operador, const QString &programa, const QString &janela)
{
    Protecao p;
    bool ativa = false;
    if (!p([&] { ativa = AuditoriaAtiva(); }))
        return false;
    if (!ativa)
        return true;
    return p([&] {
        Destino d = contas("auditoria");
        insereAuditoria(d.c, d.tabela, codLigacao, operacao, campo, antigo, novo, dataHora, descricao, valor,
                        sujeitoCobr, operador, programa, janela);
    });
}

void Grava_AuditoriaEm(db::Connection &c, const QString &codLigacao, const QString &operacao, const QString &campo,
                       const QString &antigo, const QString &novo, const QString &dataHora,
                       const QString &descricao, const QString &valor, const QString &sujeitoCobr,
                       const QString &operador, const QString &programa, const QString &janela)
{
    if (!AuditoriaAtiva())
        return;
    insereAuditoria(c, tabelaAuditoria(c), codLigacao, operacao, campo, antigo, novo, dataHora, descricao, valor,
                    sujeitoCobr, operador, programa, janela);
}

void Grava_AuditoriaEmLote(db::Connection &c, const QStringList &codLigacoes, const QString &operacao,
                           const QString &campo, const QString &antigo, const QString &novo,
                           const QString &dataHora, const QString &descricao, const QString &valor,
                           const QString &sujeitoCobr, const QString &operador, const QString &programa,
                           const QString &janela)
{
    if (codLigacoes.isEmpty() || !AuditoriaAtiva())
        return;
    const Linha modelo = linhaAuditoria(codLigacoes.front(), operacao, dataHora, descricao, campo, antigo, novo);
    QVector<Linha> linhas(codLigacoes.size(), modelo);
    for (qsizetype i = 1; i < codLigacoes.size(); ++i)
        linhas[i].ligacao = numeroAuditoria(codLigacoes[i]);
    insereLinhas(c, tabelaAuditoria(c), linhas, valor, sujeitoCobr, operador, programa, janela);
}

void Grava_AuditoriasEm(db::Connection &c, const QVector<AuditoriaPropria> &linhas, const QString &campo,
                        const QString &antigo, const QString &novo, const QString &valor, const QString &sujeitoCobr,
                        const QString &operador, const QString &programa, const QString &janela)
{
    if (linhas.isEmpty() || !AuditoriaAtiva())
        return;
    QVector<Linha> l;
    l.reserve(linhas.size());
    for (const AuditoriaPropria &a : linhas)
        l << linhaAuditoria(a.codLigacao, a.operacao, a.dataHora, a.descricao, campo, antigo, novo);
    insereLinhas(c, tabelaAuditoria(c), l, valor, sujeitoCobr, operador, programa, janela);
}

void Grava_AuditoriaCamposEm(db::Connection &c, const QString &codLigacao, const QString &operacao,
                             const QVector<AuditoriaCampo> &campos, const QString &dataHora,
                             const QString &descricao, const QString &valor, const QString &sujeitoCobr,
                             const QString &operador, const QString &programa, const QString &janela)
{
    if (campos.isEmpty() || !AuditoriaAtiva())
        return;
    QVector<Linha> l;
    l.reserve(campos.size());
    for (const AuditoriaCampo &a : campos)
        l << linhaAuditoria(codLigacao, operacao, dataHora, descricao, a.campo, a.antigo, a.novo);
    insereLinhas(c, tabelaAuditoria(c), l, valor, sujeitoCobr, operador, programa, janela);
}

} // namespace rq
