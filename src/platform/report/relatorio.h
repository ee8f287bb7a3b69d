#pragma once
// In place of the report control each printing window carries (RptPrint):
// the window names a template, its data files, formula values, sort fields
// and a selection formula, for the main report or for a sub-report chosen by
// SubreportToChange, and prints to a preview window, the printer or a PDF.
//
//   rpt::Relatorio RptPrint;
//   RptPrint.setReportFileName(DirExe_Contas + "/listagem.rpt");
//   RptPrint.setDataFile(0, Monta_NomeTabela(NomeBancodeDados_Contas, "TEMPORARIO2"));
//   Conecta_Relatorio(RptPrint);            // connections and log-on (common/)
//   RptPrint.setFormula(0, "Periodo = 'Janeiro'");
//   RptPrint.setSortField(0, "+{TEMPORARIO2.valor06}");
//   RptPrint.setSelectionFormula("{TEMPORARIO2.valor02} = 1");
//   RptPrint.setDestination(rpt::Relatorio::Janela);
//   RptPrint.PrintReport();                 // throws rpt::Erro or db::Error

#include "platform/report/documento.h"
#include "platform/report/motor.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rpt {

// The log-on a data file received: never a password.
struct LogOn {
    QString driver, servidor, banco, usuario;
};

class Relatorio {
public:
    enum Destino { Janela = 0, Impressora = 1, Arquivo = 2 };

    void setReportFileName(const QString &arquivo) { arquivo_ = arquivo; }
    const QString &ReportFileName() const { return arquivo_; }
    void setDestination(int d) { destino_ = d; }
    int Destination() const { return destino_; }
    void setCopiesToPrinter(int n) { copias_ = n; }
    int CopiesToPrinter() const { return copias_; }
    void setPrintFileName(const QString &pdf) { pdf_ = pdf; }
    const QString &PrintFileName() const { return pdf_; }
    void setWindowTitle(const QString &t) { titulo_ = t; }

    // The databases the data files are read from.
    void setConexoes(const Conexoes &c) { conexoes_ = c; }
    const Conexoes &conexoes() const { return conexoes_; }
    // The printer the workstation chose; empty: the system's default.
    void setImpressora(const rpt::Impressora &i) { impressora_ = i; }
    const rpt::Impressora &impressora() const { return impressora_; }

    // Which part the settings below address: a sub-report's name, or empty
    // for the main report.
    void setSubreportToChange(const QString &nome) { sub_ = nome.trimmed(); }
    const QString &SubreportToChange() const { return sub_; }

    // Slots 0 to 50 of the part being changed; throws Erro out of range.
    void setDataFile(int i, const QString &texto) { slot(parte().dataFiles, i) = texto; }
    QString DataFiles(int i) const { return slotC(parteC().dataFiles, i); }
    void setFormula(int i, const QString &texto) { slot(parte().formulas, i) = texto; }
    QString Formulas(int i) const { return slotC(parteC().formulas, i); }
    void setSortField(int i, const QString &texto) { slot(parte().sortFields, i) = texto; }
    QString SortFields(int i) const { return slotC(parteC().sortFields, i); }
    void setLogonInfo(int i, const QString &texto) { slot(parte().logonInfo, i) = texto; }
    QString LogonInfo(int i) const { return slotC(parteC().logonInfo, i); }
    // Setting a selection, even an empty one, replaces the template's own.
    void setSelectionFormula(const QString &f)
    {
        parte().selecaoDefinida = true;
        parte().selecao = f;
    }
    QString SelectionFormula() const { return parteC().selecao; }
    bool selecaoDefinida() const { return parteC().selecaoDefinida; }

    // Records a server log-on (the engine reads through the program's own
    // connections; the log-on says which database each data file reads).
    void LogOnServer(const QString &driver, const QString &servidor, const QString &banco, const QString &usuario);
    const QVector<LogOn> &logOns() const { return logOns_; }

    // Renders without printing (tests, the preview).
    Documento gera(QStringList *avisos = nullptr) const;
    // Renders and sends the report to its destination.
    void PrintReport();
    // What the last run produced and what it could not use.
    const Documento &ultimoDocumento() const { return ultimo_; }
    const QStringList &avisos() const { return avisos_; }

    // Back to an empty control (it keeps its connections and printer).
    void Reset();

private:
    Ajustes &parte();
    const Ajustes &parteC() const;
    static QString &slot(QVector<QString> &v, int i);
    static QString slotC(const QVector<QString> &v, int i);

    QString arquivo_, pdf_, titulo_, sub_;
    int destino_ = Janela;
    int copias_ = 1;
    Conexoes conexoes_;
    rpt::Impressora impressora_;
    Ajustes principal_;
    QHash<QString, Ajustes> subs_; // by lower-case name
    QHash<QString, QString> nomesSubs_;
    QVector<LogOn> logOns_;
    Documento ultimo_;
    QStringList avisos_;
};

} // namespace rpt
