/*
 * Collects a report's settings, runs the engine over them and hands the result to the preview, the
 * printer or a PDF. Slot and selection settings go through parte and parteC, which pick the main
 * report or the sub-report sub_ names, so SubreportToChange must be set before the settings meant
 * for it. PrintReport renders through gera and keeps the document and its warnings for later
 * reading.
 */
#include "platform/report/relatorio.h"
#include "platform/report/previa.h"

#include <QApplication>
#include <QPrinter>

namespace rpt {

Ajustes &Relatorio::parte()
{
    if (sub_.isEmpty())
        return principal_;
    // The lower-case key makes "Itens" and "ITENS" one sub-report, while the spelling last written
    // is kept for the engine.
    nomesSubs_.insert(sub_.toLower(), sub_);
    return subs_[sub_.toLower()];
}

const Ajustes &Relatorio::parteC() const
{
    // Reading a sub-report that was never set must not create it, so a shared empty value is
    // returned.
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
    // If gera throws, ultimo_ still holds the previous run's document.
    ultimo_ = gera(&avisos_);
    switch (destino_) {
    case Impressora: {
        QPrinter impressora(QPrinter::HighResolution);
        preparaImpressora(impressora, impressora_);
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
        (new Previa(ultimo_, QApplication::activeWindow(), impressora_))->show();
        break;
    }
}

void Relatorio::Reset()
{
    // The assignment below also clears the destination, the copies and the chosen sub-report, so
    // what must survive is copied out first.
    const Conexoes c = conexoes_;
    const rpt::Impressora i = impressora_;
    *this = Relatorio();
    conexoes_ = c;
    impressora_ = i;
}

} // namespace rpt
