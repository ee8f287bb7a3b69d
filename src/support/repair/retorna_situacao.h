#pragma once
// Setting one request's situation by hand (support): back to "work order
// done" so its results can be transferred again, or any situation of the
// list; each change is audited in the same transaction. Also the request's
// transfer log, copied into a print work table.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db { class Connection; }

namespace rq::suporte {

// The situation lines, in the list's order; the first two characters are the code.
const QStringList &LinhasSituacao();
// The line of a code; empty for a code outside the list.
QString LinhaSituacao(int codigo);

struct ChaveRequerimento {
    qint32 num = 0;
    QString ref; // "yyyymm"
};
// Twelve digits "nnnnnnmmyyyy" (a shorter text padded in front with zeros,
// as every request box does); none when the text is not digits.
std::optional<ChaveRequerimento> ChaveDigitada(const QString &texto);

struct DadosRequerimento {
    QString requerente, data, tipo, endereco;
    int situacao = 0;
    int dv = 0;
    bool temLog = false;
};
// The request with its type and service address (from the accounts streets).
std::optional<DadosRequerimento> BuscaRequerimento(db::Connection &req, const ChaveRequerimento &k);

// The audit text of a change: the request as "nnnnnn.mmyyyy-d", the current
// and the new situation lines.
QString TextoAuditoria(const QString &prefixo, const ChaveRequerimento &k, int dv, const QString &atual,
                       const QString &nova);

// The situation stored now, read afresh; none when the request is gone.
std::optional<int> SituacaoAtual(db::Connection &req, const ChaveRequerimento &k);

enum class Reparo { Feito, MesmaSituacao, NaoEncontrado };

// Both writers override the request's state on purpose, but only the state
// its clerk saw: they re-read the request under lock in their own
// transaction and, when it is no longer in `vista` (the situation the
// look-up showed; another workstation changed it since), throw
// estados::EstadoMudou naming what it is now, with nothing written. The
// audit's current situation and check digit come from that row.
// Situation 4, the transfer mark 'N' and the zero date; audit 536.
Reparo RetornaParaReenvio(db::Connection &req, const ChaveRequerimento &k, int vista, const QString &janela);
// Situation `codigo`, refused when the request has it now; `enviado` (code 5
// only) also marks it sent now; audit 537.
Reparo AlteraSituacao(db::Connection &req, const ChaveRequerimento &k, int vista, int codigo, bool enviado,
                      const QString &janela);
// The refusal of a request no longer in `vista` (its situation now).
void ConfereVista(const ChaveRequerimento &k, int vista, int agora);

// Empties the work table and fills it with the request's transfer log in
// time order (Indice the ten-digit position); the number of rows.
int PreencheLogTransf(db::Connection &req, const QString &tabela, const ChaveRequerimento &k);

namespace teste {
// Tests: the clock of the "sent now" mark and of the audit rows.
void defineAgora(std::function<QDateTime()> agora);
}

} // namespace rq::suporte
