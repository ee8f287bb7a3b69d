/*
 * Gives the register windows their shared steps for coded list lines, new codes, audit rows and
 * printed listings. A new code is drawn and its audit row written on the caller's connection, so
 * both can belong to the caller's transaction. imprimeListagem leads a listing from the
 * empty-table test through the destination question and the printing to the audit row, and stops
 * early when a step fails or is declined.
 */
#include "registers/cadastros.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"
#include "search/linhas.h"

#include <QDateTime>

namespace rq::cadastros {

TextoLongo::TextoLongo(const QString &c, int l)
    : std::runtime_error(QString("%1: mais de %2 caracteres").arg(c).arg(l).toStdString()), coluna(c), largura(l)
{
}

void confereLargura(const QString &texto, int largura, const QString &coluna)
{
    if (texto.size() > largura)
        throw TextoLongo(coluna, largura);
}

QString linhaComCodigo(const QString &texto, qint64 codigo, int digitos)
{
    // With 4 digits, code 7 gives a line ending in "0007", which codigoDaLinha turns back into 7;
    // both calls need the same digitos.
    return texto + QString(100, ' ') + search::Zeros(codigo, digitos);
}

qint64 codigoDaLinha(const QString &linha, int digitos)
{
    const QString fim = linha.right(digitos);
    if (fim.size() != digitos)
        return -1;
    // toLongLong alone would accept a sign, so an ending such as "-012" is refused here.
    for (QChar ch : fim)
        if (ch < '0' || ch > '9')
            return -1;
    return fim.toLongLong();
}

qint32 proximoCodigo(db::Connection &c, const QString &tabela, const QString &coluna)
{
    const QString t = c.tableName({}, tabela);
    // The lock has to come before the MAX is read, or two callers could draw the same number. It
    // is skipped when the dialect gives no lock statement or no transaction is open to hold it.
    const QString trava = c.dialect().lockTable(t);
    if (!trava.isEmpty() && c.transactionDepth() > 0)
        c.exec(trava);
    return qint32(c.scalar("SELECT COALESCE(MAX(" + coluna + "), 0) + 1 FROM " + t).toLongLong());
}

void audita(db::Connection &c, int operacao, const QString &texto, const QString &janela)
{
    Grava_AuditoriaEm(c, "0", QString::number(operacao), " ", " ", " ",
                      QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), texto, "0", "N",
                      operadorAuditoria(), estado().NomeExecutavel, janela);
}

void auditaListagem(int operacao, const QString &texto, const QString &janela)
{
    Grava_Auditoria("0", QString::number(operacao), " ", " ", " ",
                    QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), texto, "0", "N", operadorAuditoria(),
                    estado().NomeExecutavel, janela);
}

void preparaListagem(rpt::Relatorio &r, const QString &modelo, const QStringList &tabelasRequerim)
{
    const Estado &e = estado();
    r.setReportFileName(e.DirExe_Requerimento + "/" + modelo);
    r.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
    // Slot 0 is taken by the print settings, so the first register table goes to slot 1.
    for (int i = 0; i < tabelasRequerim.size(); ++i)
        r.setDataFile(i + 1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, tabelasRequerim[i]));
    Conecta_Relatorio(r);
}

void imprimeListagem(rpt::Relatorio &r, const QString &tabela, const QString &modelo,
                     const QStringList &tabelasRequerim, int operacao, const QString &texto, const QString &janela)
{
    const QString titulo = QString::fromUtf8("Controle de Impressão");
    bool vazio = true;
    Protecao p;
    if (!p([&] { vazio = !estado().Conexao_Requerimento->scalar("SELECT 1 FROM " + tabela + " LIMIT 1").isValid(); }))
        return;
    if (vazio) {
        caixa::MsgBox(QString::fromUtf8("Nenhum registro a ser impresso."), caixa::Informacao, titulo);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    // Reset puts the destination back to the preview window, so it must run before setDestination.
    r.Reset();
    r.setDestination(destino);
    if (!p([&] {
            preparaListagem(r, modelo, tabelasRequerim);
            r.PrintReport();
        }))
        return;
    // A failed listing has already returned and leaves no audit row. For a preview, PrintReport
    // returns once the window is shown, so the row is written without waiting for it to close.
    auditaListagem(operacao, texto, janela);
    caixa::Beep();
    caixa::MsgBox(QString::fromUtf8("Término da impressão"), caixa::Informacao, titulo);
}

} // namespace rq::cadastros
