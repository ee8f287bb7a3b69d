#pragma once
// The due date a debt notice takes: the due date and extended due date the
// customer's next bill would have, from the reading route, the customer's own
// due day, the billing calendar (Vencimento) and the bank's debit days.
// The route and calendar rows last read are kept and reused while they match,
// so a run of bills of one customer reads them once.

#include "platform/db/banco.h"

#include <QDate>
#include <QString>

namespace rq::coletor {

// The customer row fields the due date depends on.
struct UsuarioReaviso {
    qint32 cod_ligacao = 0;
    int dv_ligacao = 0;
    QString quadrante_zona;
    qint32 sub_quadrante_rota = 0, setor = 0, quadra = 0;
    QString vencimento;      // "dd-", "dd0", "dd+" or blank
    qint32 cod_banco = 0, cod_agencia = 0;
};

// The results and the rows kept between calls.
struct VencimentoReaviso {
    QDate vDataVencimento, vDataProrrogacao;
    // Route row last read, with the customer fields it was read for.
    bool temRota = false;
    QString rotaZona;
    qint32 rotaSub = 0, rotaSetor = 0, rotaQuadra = 0;
    QString rotaVencimento;
    // Calendar row last read.
    QDate calendarioVenc, calendarioProrrog;
};

// Fixes the due dates of `u` with the reference month `mesRef` ("mm/yyyy").
// False when they cannot be fixed: `mensagem` holds the text to show (the
// caller shows it once its transaction is over) and `ErroArquivoColetor`
// is set. Reads through `c` (the connection of the caller's transaction).
bool DefineVencimentoReaviso(db::Connection &c, const UsuarioReaviso &u, const QString &mesRef, VencimentoReaviso &v,
                             bool &ErroArquivoColetor, QString &mensagem);

// The day itself when the month ("mm/yyyy") has it, else the month's last
// day; 31-day months give the day unchanged.
QString VerificaDiasDoMes(int dia, const QString &mesAno);
bool Bissexto(int ano);

} // namespace rq::coletor
