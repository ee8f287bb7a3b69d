#include "platform/report/relatorio.h"
#include "platform/report/previa.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace rpt {

namespace {
QString gImpressoraEmArquivo;
}

void Relatorio::impressoraEmArquivo(const QString &pdf) { gImpressoraEmArquivo = pdf; }

Ajustes &Relatorio::parte()
{
    if (sub_.isEmpty())
        return principal_;
    nomesSubs_.insert(sub_.toLower(), sub_);
    return subs_[sub_.toLower()];
}

const Ajustes &Relatorio::parteC() const
{
    static const Ajustes vazio;
    if (sub_.isEmpty())
        return principal_;
    auto i = subs_.find(sub_.toLower());
    return i == subs_.end() ? vazio : i.value();
}

QString &Relatorio::slot(QVector<QString> &v, int i)
{
    if (i < 0 || i >= v.size())
        throw Erro(QString::fromUtf8("Índice %1 fora do intervalo de 0 a %2 do relatório.").arg(i).arg(v.size() - 1));
    return v[i];
}

QString Relatorio::slotC(const QVector<QString> &v, int i)
{
    if (i < 0 || i >= v.size())
        throw Erro(QString::fromUtf8("Índice %1 fora do intervalo de 0 a %2 do relatório.").arg(i).arg(v.size() - 1));
    return v[i];
}

void Relatorio::LogOnServer(const QString &driver, const QString &servidor, const QString &banco, const QString &usuario)
{
    logOns_ << LogOn{driver, servidor, banco, usuario};
}

Documento Relatorio::gera(QStringList *avisos) const
{
    QHash<QString, Ajustes> subs;
    for (auto i = subs_.begin(); i != subs_.end(); ++i)
        subs.insert(nomesSubs_.value(i.key(), i.key()), i.value());
    Documento d = rpt::gera(arquivo_, principal_, subs, conexoes_, avisos);
    if (!titulo_.isEmpty())
        d.titulo = titulo_;
    return d;
}

void Relatorio::PrintReport()
{
    avisos_.clear();
    ultimo_ = gera(&avisos_);
    switch (destino_) {
    case Impressora: {
        QPrinter impressora(QPrinter::HighResolution);
        if (!gImpressoraEmArquivo.isEmpty()) {
            impressora.setOutputFormat(QPrinter::PdfFormat);
            impressora.setOutputFileName(gImpressoraEmArquivo);
        } else {
            const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
            if (padrao.isNull())
                throw Erro(QString::fromUtf8("Nenhuma impressora está disponível para imprimir o relatório."));
            impressora.setPrinterName(padrao.printerName());
        }
        impressora.setCopyCount(qMax(1, copias_));
        ultimo_.imprime(impressora);
        break;
    }
    case Arquivo:
        if (pdf_.trimmed().isEmpty())
            throw Erro(QString::fromUtf8("Nenhum arquivo foi indicado para gravar o relatório."));
        ultimo_.gravaPdf(pdf_);
        break;
    default:
        // Closes with the window that printed it.
        (new Previa(ultimo_, QApplication::activeWindow()))->show();
        break;
    }
}

void Relatorio::Reset()
{
    const Conexoes c = conexoes_;
    *this = Relatorio();
    conexoes_ = c;
}

} // namespace rpt
