#pragma once
// Remittance files of registered slips. Each writer forms a batch of the
// queue (or writes an earlier batch again) and its file in one transaction
// on the accounts connection: the file is written as "<name>.tmp", the
// transaction committed, then the file renamed, so a failed commit leaves
// no file that looks sent. No box is shown while the transaction is open:
// failures and messages are told after the rollback, and Retry writes again.
//
// Every file is ISO-8859-1 (a character it lacks becomes "?"), each record
// of exactly its layout's length followed by CR LF, the last one included.

#include "finance/bank/fila.h"

#include <QDateTime>
#include <QString>

namespace rq::banco {

struct OpcoesRemessa {
    // Agreement suffix of the CNAB 240 files; empty by default.
    QString SufixoConvenio;
    // Segment Y (payer's mobile phone); never for bank 001.
    bool EnviaSegmentoY = false;
    ProgressoEnvio *progresso = nullptr;
    db::Connection *conexao = nullptr; // the accounts connection when null
    QDateTime momento;                 // of the file's header and name; now when invalid
};

// CNAB 240: a new batch (NumArqRegerar 0) or the batch given again, with
// movement "01" (CodigoMovimento 0) or the code given, in segments P and Q.
// NumArq and NomeArquivo get the batch and the file's name (0 and "" on a
// failure). True when the file was written and the batch committed.
bool GeraRemessa_CNAB240(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                         const QString &NomeFormulario, int CodigoMovimento, const OpcoesRemessa &opcoes = {});

// Write-off file: pending copies rebuilt from the sent slips whose bills
// are still open (or from the saved copy GuiasComRegistro2), then one
// CNAB 240 file of those rows with "02" (or the code given) in segment P
// and "01" in Q. Pending copies of other slips stay pending, out of it.
bool GeraRemessaBaixa_CNAB240(const QString &Pasta, int &NumArq, QString &NomeArquivo, const QString &NomeFormulario,
                              bool RestauraCopia, int CodigoMovimento, const OpcoesRemessa &opcoes = {});

// "001" + index 48 of CONTROLE when 48 begins with "S" and 47 is above 0.
QString Busca_MensagemBoleto();

} // namespace rq::banco
