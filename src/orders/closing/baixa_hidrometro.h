#pragma once
// The meter of a closing without a window: the number rule and its
// messages, the proposed diameter, the meter on another connection, the
// meter register row, the exchanged-meter record, and the two accuracy
// tests' formats and verdict. Every write goes through the connection the
// caller gives (the commit's, so it commits or rolls back with the closing).

#include "orders/closing/baixa_estado.h"
#include "orders/closing/baixa_listas.h"
#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

namespace rq::baixa {

// ---- the number rule ----
struct FormatoHidrometro {
    QString numero; // upper-cased as typed
    QString aviso;  // the length message, "" when none (it informs, it does not stop)
    QString recusa; // the first character test that failed, "" when none (it stops)
};
// `controle163` as read from the settings ("2": 12 characters, 10 still
// accepted); `livre` (the program-wide "S") skips every test.
FormatoHidrometro ChecaFormatoHidrometro(const QString &texto, const QString &controle163, bool livre);
QString MensagemFormatoHidrometro(bool doze);
QString MensagemPrimeiraLetraHidrometro();
// The diameter the first letter stands for, "" for X or an unknown letter.
QString DiametroProposto(const QString &numero);

// "ccccc-d" of a connection other than `excluir` (none when 0 or below)
// that already carries the meter; "" when none does or the serial is all zeros.
QString LigacaoComHidrometro(db::Connection &c, const QString &numero, qint64 excluir);

// Whether the accounts register (`contas`) knows the meter.
bool HidrometroRegistrado(db::Connection &contas, const QString &numero);

// ---- the meter panel (tab 13) ----
// What the panel shows of a meter: its four lists, and the register's row
// when it has one (the maker by the number's fourth character).
struct PainelHidrometro {
    QVector<ItemLista> notas, modelos, instalacoes, situacoes;
    bool registrado = false;
    qint64 notaFiscal = 0, modelo = 0, tipoInstalacao = 0, situacao = 0;
    QString vazao, diametro;
    std::optional<qint64> digitos;
    std::optional<ItemLista> fabricante; // none: no maker of its letter
};
PainelHidrometro CarregaPainelHidrometro(db::Connection &contas, const QString &numero);

// ---- the meter register ----
struct DadosHidrometro {
    QString numero;
    qint64 fabricante = 0, notaFiscal = 0;
    QString vazao, diametro;
    qint64 digitos = 0;
    qint64 modelo = 0, tipoInstalacao = 0, situacao = 0;
};
enum class HidrometroGravado { Nada, Inserido, Alterado, SemMudanca };
// Registers a new meter, or brings a registered one's model, installation
// type and situation up to date with a history row; only for request types
// that handle meters (TrataHD_Dif "S"; `trataHD`: that setting when the
// caller has read it already).
HidrometroGravado GravaDadosHidrometro(db::Connection &c, qint64 tipoRequerimento, const DadosHidrometro &d,
                                       qint32 numReq, const QString &dataRef, qint64 codLigacao,
                                       const std::optional<QString> &trataHD = std::nullopt);

// The save's step: the closing's meter for its request as the save re-read
// it (e.rsRequerimento, its type's settings e.vAjustesTipo).
HidrometroGravado GravaDadosHidrometro(db::Connection &c, const EstadoBaixa &e, const DadosHidrometro &d);

// ---- the exchanged meter ----
struct TrocaHidrometro {
    qint32 numReq = 0;
    QString dataRef;
    qint32 numOS = 0;
    int anoOS = 0;
    QDate execucao;
    QString novo;          // the number typed
    qint64 leituraFinal = 0; // the removed meter's last reading, typed
    QString controle118, dataRefProc;
};
struct LeituraTroca {
    bool aplica = false; // there is something to judge
    qint64 codLigacao = 0;
    QString hidrometroAnt;
    qint64 ultima = 0;
};
// What the record rests on, read inside the caller's transaction.
LeituraTroca LeTrocaHidrometro(db::Connection &c, const TrocaHidrometro &t);
// The meter on the register differs from the new one and the final reading
// is below the last: the clerk is asked before going on.
bool TrocaPedeConfirmacao(const TrocaHidrometro &t, const LeituraTroca &l);
// Writes the record and the two history rows when the final reading is
// above the last; true when it wrote.
bool GravaTrocaHidrometro(db::Connection &c, const TrocaHidrometro &t, const LeituraTroca &l);

// The save's step for the closing's exchanged meter (typed: the execution
// date, the new number and the removed meter's last reading), keyed by the
// order and its request as the save holds them. A final reading below the
// last asks the clerk: thrown as PerguntaTrocaMenor while
// e.vProssegueTrocaMenor has no answer; answered No, false and nothing written.
struct PerguntaTrocaMenor {};
bool GravaTrocaDaBaixa(db::Connection &c, const EstadoBaixa &e, const QDate &execucao, const QString &novo,
                       qint64 leituraFinal);

// ---- the accuracy tests ----
QString FormataLeituraAfericao(const QString &texto); // "0,000,000.0"
QString FormataPercentualAfericao(const QString &texto); // "#,##0.00"
QString FormataSegundosAfericao(const QString &texto);   // "00"
enum class CorAfericao { Nenhuma, Normal, Falha };
struct VeredictoAfericao2 {
    QString texto; // "NORMAL", "REPROVADO" or "-"
    CorAfericao cor = CorAfericao::Nenhuma;
    CorAfericao caixas[3] = {CorAfericao::Nenhuma, CorAfericao::Nenhuma, CorAfericao::Nenhuma};
};
VeredictoAfericao2 VeredictoAfericao2Calc(const QString &minimo, const QString &transicao, const QString &nominal);

} // namespace rq::baixa
