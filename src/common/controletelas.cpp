#include "common/controletelas.h"
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/regras.h"
#include "platform/db/dinheiro.h"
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
    db::Rows r = c.query("SELECT valor FROM " + d.tabela + kChave + (c.dialect().isSQLite() ? "" : " FOR UPDATE"),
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

// The rows of `codLigacoes`, every other column alike.
void insereAuditorias(db::Connection &c, const QString &tabela, const QStringList &codLigacoes,
                      const QString &operacao, const QString &campo, const QString &antigo, const QString &novo,
                      const QString &dataHora, const QString &descricao, const QString &valor,
                      const QString &sujeitoCobr, const QString &operador, const QString &programa,
                      const QString &janela)
{
    QVector<qint64> ligacoes;
    for (const QString &cod : codLigacoes) {
        bool ok = false;
        ligacoes << cod.trimmed().toLongLong(&ok);
        if (!ok)
            throw db::Error(db::ErrorKind::Other, "Type mismatch");
    }
    bool ok2 = false;
    const qint64 op = operacao.trimmed().toLongLong(&ok2);
    if (!ok2)
        throw db::Error(db::ErrorKind::Other, "Type mismatch");
    QDateTime quando;
    for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        quando = QDateTime::fromString(dataHora.trimmed(), f);
        if (quando.isValid())
            break;
    }
    // The amount is written as its first ten characters, a point and its last two.
    const QString v = valor.trimmed();
    const db::Dinheiro quantia = db::Dinheiro::deTexto(v.left(10) + "." + v.right(2));
    const db::Binds resto{op, campo, antigo, novo, quando.isValid() ? QVariant(quando) : QVariant(),
                          descricao.toUpper(), quantia.paraBanco(), sujeitoCobr, operador.left(10), programa, janela};
    const QString colunas = " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, "
                            "Data_operacao, Auditoria, Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) ";
    if (c.dialect().isSQLite() && ligacoes.size() > 1) {
        // One statement for the whole list, the codes as one JSON array in
        // their order: SQLite's driver finds each bound value's place by a
        // scan of all of them, so many rows of values cost more than one.
        QString lista;
        lista.reserve(ligacoes.size() * 8 + 2);
        lista += u'[';
        for (qsizetype i = 0; i < ligacoes.size(); ++i) {
            if (i)
                lista += u',';
            lista += QString::number(ligacoes[i]);
        }
        lista += u']';
        db::Binds b = resto;
        b << lista;
        c.exec("INSERT INTO " + tabela + colunas +
                   "SELECT value, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM json_each(?) ORDER BY key",
               b);
        return;
    }
    // Fewer round trips on a server.
    const qsizetype porComando = c.dialect().isSQLite() ? 10 : 50;
    for (qsizetype i = 0; i < ligacoes.size(); i += porComando) {
        const qsizetype n = qMin(porComando, ligacoes.size() - i);
        db::Binds b;
        for (qsizetype k = 0; k < n; ++k)
            b << ligacoes[i + k] << resto;
        c.exec("INSERT INTO " + tabela + colunas + "VALUES " +
                    QStringList(n, "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").join(", "),
               b);
    }
}

void insereAuditoria(db::Connection &c, const QString &tabela, const QString &codLigacao, const QString &operacao,
                     const QString &campo, const QString &antigo, const QString &novo, const QString &dataHora,
                     const QString &descricao, const QString &valor, const QString &sujeitoCobr,
                     const QString &operador, const QString &programa, const QString &janela)
{
    insereAuditorias(c, tabela, {codLigacao}, operacao, campo, antigo, novo, dataHora, descricao, valor,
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
    const Estado &e = estado();
    const QString banco = e.Conexao_Contas ? e.Conexao_Contas->ownDb() : c.ownDb();
    insereAuditoria(c, c.tableName(banco, "auditoria"), codLigacao, operacao, campo, antigo, novo, dataHora,
                    descricao, valor, sujeitoCobr, operador, programa, janela);
}

void Grava_AuditoriaEmLote(db::Connection &c, const QStringList &codLigacoes, const QString &operacao,
                           const QString &campo, const QString &antigo, const QString &novo,
                           const QString &dataHora, const QString &descricao, const QString &valor,
                           const QString &sujeitoCobr, const QString &operador, const QString &programa,
                           const QString &janela)
{
    if (codLigacoes.isEmpty() || !AuditoriaAtiva())
        return;
    const Estado &e = estado();
    const QString banco = e.Conexao_Contas ? e.Conexao_Contas->ownDb() : c.ownDb();
    insereAuditorias(c, c.tableName(banco, "auditoria"), codLigacoes, operacao, campo, antigo, novo, dataHora,
                     descricao, valor, sujeitoCobr, operador, programa, janela);
}

} // namespace rq
