#pragma once
// The 44-digit bar code a debt notice carries: the utility's collection code
// (setting CONTROLE 27 "N" or empty) or a bank slip of the cedente (banks 001,
// 033 and 104), built from the notice's ContaArraste row.

#include "common/cedente.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>

namespace rq::coletor {

// The notice row fields the codes are made of.
struct NotaReaviso {
    db::Dinheiro vr_contaarraste;
    QDate Dt_venc;
    int Tipo = 0;
    int Indice = 0;
    qint32 Cod_ligacao = 0;
    QString data_proc;     // "yyyymm"
    QString GuiaCodBarras; // the registered-slip number the accounts trigger gave the row
};

// The notice row (connection code, month, type, index) as stored, read back
// through `c` so the trigger's slip number is seen; false when it is missing.
bool LeNotaReaviso(db::Connection &c, qint32 codLigacao, const QString &dataProc, int tipo, int indice,
                   NotaReaviso &nota);

// Collection code. Empty, with `motivo`, when CONTROLE 17 (`controle17`) is
// neither 1 nor 2 or a field does not fit its width.
QString Gera_CodBarrasReaviso(const NotaReaviso &nota, const QString &tipo_autarquia, const QString &ident_empresa,
                              int controle17, QString &motivo);

// Bank slip due on `vencimento` for `cedente` (Busca_Cedente of bank 0).
// Empty, with `motivo`, when no code can be built: another bank, a total of
// 100,000,000.00 or more, bank 001 without the row's GuiaCodBarras.
QString Gera_CodBarrasFichaReaviso(const NotaReaviso &nota, const QDate &vencimento, const DadosCedente &cedente,
                                   QString &motivo);

} // namespace rq::coletor
