#pragma once
// Remittance files of registered slips. Each writer forms a batch of the
// queue (or writes an earlier batch again) and its file in one transaction
// on the accounts connection: the file is written to a temp file of the run's own, the
// transaction committed, then the file renamed, so a failed commit leaves
// no file that looks sent. No box is shown while the transaction is open:
// failures and messages are told after the rollback, and Retry writes again.
//
// Every file is ISO-8859-1 (a character it lacks becomes "?"), each record
// of exactly its layout's length followed by CR LF, the last one included.

#include "common/cedente.h"
#include "finance/bank/fila.h"

#include <QDateTime>
#include <QString>
#include <array>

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
// failure before the commit; a committed batch whose file could not take
// its name gives its number and the temp file's name, and false). True when
// the file was written under its name and the batch committed.
bool GeraRemessa_CNAB240(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                         const QString &NomeFormulario, int CodigoMovimento, const OpcoesRemessa &opcoes = {});

// Write-off file: pending copies rebuilt from the sent slips whose bills
// are still open (or from the saved copy GuiasComRegistro2), then one
// CNAB 240 file of those rows with "02" (or the code given) in segment P
// and "01" in Q. Pending copies of other slips stay pending, out of it.
bool GeraRemessaBaixa_CNAB240(const QString &Pasta, int &NumArq, QString &NomeArquivo, const QString &NomeFormulario,
                              bool RestauraCopia, int CodigoMovimento, const OpcoesRemessa &opcoes = {});
// The identities of the sent copies whose source row of their own kind is
// neither paid nor cancelled and has a value, with the copy's columns and
// that value (CodGuiasComRegistro, Tipo, Indice, Num_guia, Data_ref,
// DataEmissao, DataVencimento, GuiaCodBarras, vValorGuia): the statement the
// write-off's rebuild from the sent slips starts from.
QString EnviadasEmAberto(db::Connection &c);
// The rebuild's rows from the sent slips (EnviadasEmAberto), in the order
// of the queue's columns Tipo, Indice, Num_guia, Data_ref,
// NumArqGuiasComRegistro (0), TipoEnvio (`tipoEnvio`), DataEmissao,
// DataVencimento, GuiaCodBarras, ValorGuia.
QString ReconstrucaoDosEnviados(db::Connection &c, int tipoEnvio);

// Bank 756 (SICOOB): segments P, Q, R (fine) and S (instructions); file
// "CB" + ddmm + batch (at least two digits) + ".REM". With SolicitaBaixa,
// a slip whose bill is no longer open goes with movement "02" (only a
// batch written again can hold one: the preparation keeps such slips out
// of a new batch). Fine and interest under CONTROLE 88 "S" and the
// account's CobrMulta / CobrJuros.
bool GeraRemessa_CNAB240_756(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                             const QString &NomeFormulario, bool SolicitaBaixa, const OpcoesRemessa &opcoes = {});
QString NomeRemessaCB(const QDate &dia, int numArq);
// CNAB 400: header, one detail per slip, trailer, each numbered in 395-400;
// the batch and movement as in the bank-756 file, the same name. A
// document number over 10 characters refuses the run with a message.
bool GeraRemessa_CNAB400(const QString &Pasta, int NumArqRegerar, int &NumArq, QString &NomeArquivo,
                         const QString &NomeFormulario, bool SolicitaBaixa, const OpcoesRemessa &opcoes = {});

// Five lines of 40 characters of the account's instructions.
using MensagensBoleto = std::array<QString, 5>;
MensagensBoleto Limpa_MensagensBoleto();
// Lines end at a carriage return (its line feed dropped), a line feed or
// at 40 characters (the character there is dropped); the first 200
// characters.
MensagensBoleto Divide_InstrucoesBoleto(const QString &instrucoes);
// Opcao 0 interest code, 1 interest value, 2 fine code, 3 fine value (15
// digits, centavos); "" without the register row or for another Opcao.
// Interest given as a percentage is sent as a monthly rate
// (x 30 / period); a fine is a one-off percentage, sent as it is.
QString Busca_MultaJurosRemessa(const DadosFichaComp &guia, int opcao, db::Connection *conexao = nullptr);
// The slip is queued and its bill is settled, cancelled or gone. Reads only.
bool Verifica_GuiaBaixada(const DadosFichaComp &guia, db::Connection *conexao = nullptr);
QString Busca_ValorCedenteRegistro(const QString &registro, const DadosCedente &cedente);

// "001" + index 48 of CONTROLE when 48 begins with "S" and 47 is above 0.
QString Busca_MensagemBoleto();

} // namespace rq::banco
