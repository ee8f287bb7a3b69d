#include "orders/returns/recepcao_retorno.h"

#include "common/digitos.h"
#include "common/regras.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rq::retorno {

namespace {

QString recMes(const QString &dataprocarq) { return dataprocarq.mid(4, 2) + "/" + dataprocarq.left(4); }

QString recInicio(const LoteAberto &l)
{
    return "ARQ: " + zeros(l.numarq, 3) + "  PROC: " + recMes(l.dataprocarq) + "  QTDE: " + zeros(l.os_qtde, 3) + "  ";
}

} // namespace

QString LinhaLoteArquivo(const LoteAberto &l)
{
    return recInicio(l) + "EQUIPE: " + zeros(l.num_coletor, 3) + " - " + l.descricaoEquipe.trimmed() +
           QString(67, ' ') + zeros(l.num_coletor, 6);
}

QString LinhaLoteEquipe(const LoteAberto &l) { return recInicio(l); }

QString LoteDaLinha(const QString &linha) { return linha.mid(4, 5).trimmed(); }

QString EquipeDaLinha(const QString &linha) { return linha.right(6); }

QVector<LoteAberto> LotesAbertos(db::Connection &c, qint32 *semEquipe)
{
    if (semEquipe)
        *semEquipe = 0;
    QVector<LoteAberto> out;
    const db::Rows lotes = c.query(
        "SELECT DISTINCT a.numarq, a.dataprocarq, a.os_qtde, a.num_coletor FROM " + TabelaRequerimento(c, "os_coletor") +
        " a JOIN " + TabelaRequerimento(c, "os_coletor_os") +
        " b ON b.numarq = a.numarq WHERE a.situacao IN (0, 3) AND b.tipo = 0 ORDER BY a.numarq, a.dataprocarq");
    for (const db::Row &r : lotes) {
        LoteAberto l;
        l.numarq = qint32(r.integer("numarq"));
        l.dataprocarq = r.text("dataprocarq").trimmed();
        l.os_qtde = qint32(r.integer("os_qtde"));
        l.num_coletor = qint32(r.integer("num_coletor"));
        const db::Rows eq = c.query("SELECT descricao FROM " + TabelaRequerimento(c, "EQUIPE") +
                                        " WHERE cod_equipe = ? ORDER BY cod_membro LIMIT 1",
                                    {l.num_coletor});
        if (eq.isEmpty()) {
            if (semEquipe)
                *semEquipe = l.num_coletor;
            break;
        }
        l.descricaoEquipe = eq.front().text("descricao");
        out << l;
    }
    return out;
}

ContadoresLote ContadoresDoLote(const db::Row &r)
{
    ContadoresLote k;
    k.executadas = qint32(r.integer("os_exec"));
    k.canceladas = qint32(r.integer("os_indeferida"));
    k.emExecucao = qint32(r.integer("os_emexec"));
    k.naoBaixadas = qint32(r.integer("os_qtde")) - k.executadas - k.canceladas - k.emExecucao;
    return k;
}

QString NomeArquivoRetorno(const QString &dataprocarq, qint32 numarq)
{
    return dataprocarq.mid(2, 2) + dataprocarq.mid(4, 2) + zeros(numarq, 4) + ".SOS";
}

QString NomeCopiaAntiga(const QString &nome, const QDateTime &quando)
{
    return nome.left(8) + "_" + quando.toString("ddMMyy") + "_" + quando.toString("HH") + "h" + quando.toString("mm") +
           "m" + quando.toString("ss") + "s.SOS";
}

bool GuardaCopiaAntiga(const QString &pasta, const QString &nome, const QDateTime &quando)
{
    const QDir d(pasta);
    if (!QFileInfo::exists(d.filePath(nome)))
        return false;
    return QFile::rename(d.filePath(nome), d.filePath(NomeCopiaAntiga(nome, quando)));
}

QStringList ArgumentosRecepcao(const QString &nomeArquivo, qint32 equipe, bool cabo)
{
    return {"I", nomeArquivo, QString::number(equipe), cabo ? "L" : "O"};
}

void AtualizaSituacaoArqPalm(const QString &pastaContas, const QString &vvNumPalm, const QString &vvNomeArquivo)
{
    QFile f(QDir(pastaContas).filePath("OS_" + vvNomeArquivo.left(4) + vvNumPalm.trimmed() + ".txt"));
    if (!f.exists() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write("ARQUIVO DE OS RECEBIDO\r\n");
}

} // namespace rq::retorno
