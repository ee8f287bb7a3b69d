#include "common/controletelas.h"
#include "common/erros.h"
#include "platform/db/dinheiro.h"
#include "shell/estado/estado.h"

#include <QDateTime>

namespace rq {

namespace {

db::Connection &contas()
{
    if (!estado().Conexao_Contas || !estado().Conexao_Contas->isOpen())
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return *estado().Conexao_Contas;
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
    db::Connection &c = contas();
    const QString where = " WHERE Sistema = ? AND tela = ? AND Indice = ?";
    const db::Binds chave{sistema, tela, indice};
    if (!grava) {
        // Reads never block: both backends read committed data without shared locks.
        return c.scalar("SELECT valor FROM ControleTelas" + where, chave, QString()).toString();
    }
    semBloqueio = false;
    db::Transaction t(c);
    c.exec("INSERT INTO ControleTelas (Sistema, tela, Indice) VALUES (?, ?, ?) ON CONFLICT DO NOTHING", chave);
    db::Rows r = c.query("SELECT valor FROM ControleTelas" + where + c.dialect().forUpdate(), chave);
    const QVariant atual = r.isEmpty() ? QVariant() : r.front().at(0);
    const QString antigo = atual.isNull() ? QString() : atual.toString();
    // A new row holds no value: writing one is a change and is audited.
    const bool mudou = atual.isNull() ? !valor.isEmpty() : antigo != valor;
    if (!rotulo.trimmed().isEmpty() && mudou) {
        const QDateTime agora = QDateTime::currentDateTime();
        Grava_Auditoria("0", codOperacao, rotulo.trimmed(), antigo, valor,
                        agora.toString("dd/MM/yyyy") + " " + agora.toString("HH:mm:ss"), descricao, "0", "N",
                        operadorAuditoria(), estado().NomeExecutavel, estado().JanelaAtiva);
    }
    c.exec("UPDATE ControleTelas SET valor = ?" + where, db::Binds{valor} + chave);
    t.commit();
    return {};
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

void Grava_Auditoria(const QString &codLigacao, const QString &operacao, const QString &campo,
                     const QString &antigo, const QString &novo, const QString &dataHora,
                     const QString &descricao, const QString &valor, const QString &sujeitoCobr,
                     const QString &operador, const QString &programa, const QString &janela)
{
    Protecao p;
    bool ativa = false;
    if (!p([&] { ativa = AuditoriaAtiva(); }) || !ativa)
        return;
    p([&] {
        bool ok1 = false, ok2 = false;
        const qint64 lig = codLigacao.trimmed().toLongLong(&ok1);
        const qint64 op = operacao.trimmed().toLongLong(&ok2);
        if (!ok1 || !ok2)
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
        contas().exec("INSERT INTO auditoria (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, "
                      "Data_operacao, Auditoria, Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {lig, op, campo, antigo, novo, quando.isValid() ? QVariant(quando) : QVariant(),
                       descricao.toUpper(), quantia.paraBanco(), sujeitoCobr, operador.left(10), programa, janela});
    });
}

} // namespace rq
