#pragma once
// The transfer report: the requests handed over to the accounts database,
// one line per request and accounting code in the work table
// TemporarioReq2, printed through the DadosParaContaseConsumo template; and
// the problem list of a screen run (TemporarioReq, listatransfprobl).
//
// Printing the requests not yet printed is also a hand-over: each request it
// prints is marked as sent. The marks are written after the clerk chose
// where the report goes, in one transaction, so Cancel leaves nothing marked
// and no box waits while a transaction is open. A request the transfer
// still has to write into the accounts database keeps its mark, so a later
// run still takes it.
//
// TemporarioReq2 is shared by the workstations: it is emptied and filled
// only while this print holds ctrl_temporarioreq2.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/report/relatorio.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

namespace db { class Reserva; }

namespace rq::transf {

// One line of TemporarioReq2.
struct LinhaTransf {
    QString Indice, Campo01, Campo02, campo03, Campo04, campo05, Campo06, Campo07, campo08, campo09, campo10;
    db::Dinheiro valor01;
    qint32 valor06 = 0;
    int valor11 = 0;
};

// The readable description of a registration change's items (tipo_altCad,
// alteracao), in the order given; streets and services are read from the
// accounts database.
QString DescricaoAlteracao(const QVector<QPair<int, QString>> &itens);

class ImpressaoTransf {
public:
    ImpressaoTransf();
    ~ImpressaoTransf();
    ImpressaoTransf(const ImpressaoTransf &) = delete;
    ImpressaoTransf &operator=(const ImpressaoTransf &) = delete;

    // The screen's choices: the request kinds printed and its settings.
    bool ChkPedLigacao = true, ChkReqDiversos = true, ChkAltCadastral = true, ChkOSRevelia = true;
    QString vTipo_Rota_Leit = "1";
    int vNivel_Integ_Sist = 0;
    QString vOS_Divide_Natureza = "N";

    // The last print: something was selected for the report, a line was
    // written, it stopped on missing data or a failure, the clerk cancelled.
    bool vImprimiu = false, vArquivoPreparado = false, vInterrompido = false, vCancelado = false;
    QString vTituloImpressao;
    // The print a transfer run starts: only the requests it handed over
    // (number, reference); empty, every request the choice takes.
    QVector<QPair<qint32, QString>> somente;

    rpt::Relatorio RptPrint;

    void limpaEstado();
    // The hold of ctrl_temporarioreq2 (under the error translator).
    bool BloqTemporario(bool bloqueia);
    bool bloqueado() const { return bool(bloqueio_); }

    void NaoImpressos();
    void ReimpressaoGeral();
    void ReimpressaoPorData(const QDate &data);
    // anoMes: "yyyymm".
    void ReimpressaoPorDataRef(const QString &anoMes);

    // The lines of the requests given (as rows of Requerimento); empty and
    // vInterrompido set when a type or a service is missing.
    QVector<LinhaTransf> Imprimir_PreparaArquivo(const db::Rows &requerimentos);
    // Both need the hold; they throw without it.
    void Limpar_TemporarioReq2();
    void Grava_TemporarioReq2(const QVector<LinhaTransf> &linhas);

    // True when the request is due to be marked as sent (its bill paid,
    // its work done).
    bool Devido(const db::Row &requerimento, const db::Row &tipo);
    // Marks a due request as sent, through `c` (inside its transaction).
    void Atualiza_Requerimento(db::Connection &c, const db::Row &requerimento, const db::Row &tipo);

    // The problem list of a screen run, from TemporarioReq.
    void setImpTransfProbl();

private:
    struct Preparo; // the lines of one print as they are built
    void Define_Variaveis_01(Preparo &p, const db::Row &requerimento);
    bool Define_Variaveis_02(Preparo &p, const db::Row *item);
    bool Atualiza_TemporarioReq2(Preparo &p, const db::Row *item, db::Dinheiro valor);
    bool tomado(qint64 tipo) const;
    void Imprimir_Cadastramento(const db::Rows &selecao, const std::function<void()> &marca = {});
    void reimprime(const QString &filtro, const db::Binds &binds);
    void imprime(int destino);
    db::Rows le(const QString &sql, const db::Binds &binds);

    std::unique_ptr<db::Reserva> bloqueio_;
};

} // namespace rq::transf
