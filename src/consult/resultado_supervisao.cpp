/*
 * Prints the result of one service order for the supervisor screen. ImprimeResultadoSupervisao
 * leads: it reads the order, refills the screen's work table with the plot, asks for the
 * destination, stores the reduced photographs, then sets up and prints the report and writes the
 * audit. The report reads the plot and the photographs from tables, so both must be stored before
 * PrintReport. Database and report steps run inside a Protecao, whose false result ends the print
 * at that point.
 */
#include "consult/resultado_supervisao.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/utf8.h"
#include "consult/consulta_os.h"
#include "consult/imagem_reduzida.h"
#include "consult/impressao_resultado.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <algorithm>

namespace rq::consulta {

QStringList FotosResultadoSupervisao(const QString &pasta, qint32 numOS, int anoOS, int dvOS)
{
    // A blank setting must be caught by itself: Qt takes an empty path as the current directory,
    // which exists, and its files would be searched instead.
    if (pasta.trimmed().isEmpty() || !QDir(pasta).exists())
        return {};
    // Order 1234 of 2023 with digit 5 gives "00123420235", compared as the number 123420235. The
    // padding keeps number, year and digit in fixed places; the leading zeros then drop out.
    const qint64 chave = QString(QString::number(numOS).rightJustified(6, '0') +
                                 QString::number(anoOS).rightJustified(4, '0') + QString::number(dvOS))
                             .toLongLong();
    QStringList l;
    // Names as they are: the folder is case-sensitive.
    for (const QString &a : QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (ImagemDaOS(a, chave))
            l << a;
    return l;
}

QByteArray FotoReduzidaSupervisao(const QString &arquivo, QString *erro)
{
    // A 4000 x 3000 picture becomes 600 x 450. The floor of 1 matters for tiny sides: 3 pixels
    // would round to 0 and leave an image without area.
    return JpegReduzido(
        arquivo,
        [](const QSize &o) { return QSize(std::max(1, qRound(o.width() * 0.15)), std::max(1, qRound(o.height() * 0.15))); },
        erro);
}

void GravaFotosSupervisao(db::Connection &contas, qint32 numOS, int anoOS, const QString &pasta,
                          const QStringList &arquivos, QStringList *erros)
{
    // Converted before the transaction: nobody waits on the pictures.
    QVector<ImagemTemp> imagens;
    for (const QString &a : arquivos) {
        QString erro;
        const QByteArray b = FotoReduzidaSupervisao(QDir(pasta).filePath(a), &erro);
        // `erros` may be null; the message is then dropped, but the picture still gets its row
        // below.
        if (b.isEmpty() && erros)
            *erros << erro;
        imagens.push_back({QDir(pasta).filePath(a.toUpper()), b});
    }
    db::Transaction t(contas);
    TrocaImagensTempAdvanced(contas, numOS, anoOS, imagens);
    t.commit();
}

bool ImprimeResultadoSupervisao(rpt::Relatorio &RptPrint, qint32 numOS, int anoOS, int dvOS,
                                const QString &tabelaTemp)
{
    const Estado &e = estado();
    db::Connection &req = ConexaoRequerimento();
    db::Connection &contas = ConexaoContas();
    // Order 1234 of 2023 with digit 5 reads "001234.2023-5". The same text selects the order in
    // the report and names it in the audit.
    const QString numero = QString::number(numOS).rightJustified(6, '0') + "." +
                           QString::number(anoOS).rightJustified(4, '0') + "-" + QString::number(dvOS);
    Protecao p;
    db::Rows os;
    // The desk names the order by number: of a number issued twice, the
    // lowest request's order (one without request last).
    if (!p([&] {
            os = req.query("SELECT * FROM OS WHERE num_os = ? AND ano_os = ? ORDER BY num_requerimento NULLS LAST, "
                           "data_ref_requerimento NULLS LAST LIMIT 1",
                           {numOS, anoOS});
        }))
        return false;
    if (os.isEmpty()) {
        caixa::MsgBox(u("O.S não encontrada, entre em contato com o suporte técnico!"), caixa::Critico,
                      "Controle de dados");
        return false;
    }
    const db::Row &o = os.front();
    // Stays "0" when the request is not found, has no connection, or no work table was named. The
    // report is then set up without a plot.
    QString vCodLigRpt = "0";
    if (!p([&] {
            const db::Rows r = req.query("SELECT cod_ligacao FROM REQUERIMENTO WHERE num_requerimento = ? "
                                         "AND data_ref_requerimento = ?",
                                         {o.value("Num_requerimento"), o.text("Data_ref_requerimento").trimmed()});
            // Leaves the lambda, not the print: an order without a connection is still printed.
            if (r.isEmpty() || r.front().integer("cod_ligacao") == 0 || tabelaTemp.isEmpty())
                return;
            const qint32 lig = qint32(r.front().integer("cod_ligacao"));
            vCodLigRpt = QString::number(lig);
            // Emptied before PreencheCadLote, so that the plot of an order printed earlier does
            // not show up in this one.
            req.exec("DELETE FROM " + TabelaRequerimento(req, tabelaTemp));
            int contador = 0;
            PreencheCadLote(req, contas, tabelaTemp, contador, int(o.integer("Tipo_requerimento")),
                            qint32(o.integer("Num_requerimento")), lig, o.text("Data_ref_requerimento").trimmed(),
                            numOS, anoOS);
        }))
        return false;
    // Asked once the order is known to exist, and before the photographs are converted, so Cancel
    // costs no picture work.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return false;
    Ampulheta ampulheta;
    QStringList erros;
    if (!p([&] {
            // Cleared inside the body, so that running it again would not repeat the messages.
            erros.clear();
            const QStringList fotos = LeControle("CONTROLE", 38).trimmed() == "S"
                                          ? FotosResultadoSupervisao(LeControle("CONTROLE_OS", 4).trimmed(), numOS,
                                                                     anoOS, dvOS)
                                          : QStringList();
            // Called with an empty list too, when photographs are switched off or none match: the
            // order's rows from an earlier print have to go, or the report would show them.
            GravaFotosSupervisao(contas, numOS, anoOS, LeControle("CONTROLE_OS", 4).trimmed(), fotos, &erros);
        }))
        return false;
    // Unreadable pictures are told one by one, but do not stop the print.
    for (const QString &erro : erros)
        caixa::MsgBox(erro);
    bool impresso = false;
    if (!p([&] {
            ConfiguraResultadoOS(RptPrint, e.DirExe_Requerimento, false, vCodLigRpt, tabelaTemp);
            RptPrint.setDestination(destino);
            SelecionaResultadoOS(RptPrint, numero,
                                 ExecutadoPor(req, numOS, anoOS, o.value("num_requerimento"),
                                              o.value("data_ref_requerimento")));
            RptPrint.PrintReport();
            impresso = true;
        }))
        return false;
    // Reached after PrintReport has returned without failure, so a cancelled or failed print
    // leaves no audit entry.
    Grava_Auditoria("0", "240", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), numero,
                    "0", "N", e.DadosOperador.left(10), QCoreApplication::applicationName(), "frmSupervisao_OS");
    return impresso;
}

rpt::Relatorio &RelatorioResultadoSupervisao()
{
    // Never destroyed: a preview it opened may outlive every window.
    static auto *r = new rpt::Relatorio;
    return *r;
}

} // namespace rq::consulta
