#pragma once
// Look-ups around the customer register of the accounts database: an empty
// customer row for a new code, a previous reading as its 19-character text,
// the memos of additional-data set 10, the code with its check digit, two
// yes/no marks and a window's street or district list.

#include "platform/db/banco.h"

class QWidget;

namespace suite {

inline const QString kLeituraVazia = "0000000000000000000";

// One row of defaults for a new code; false when the code already had one
// (left untouched) or the clerk gave up after a failure. Two workstations
// at once make one row.
bool Cria_UsuarioVazio(db::Connection &contas, qint32 cod_ligacao, int dv_ligacao);
// Reading, occurrence and date (9 + 2 + 8 characters) of the last reading
// before `data_ref` (from the readings table) or of column leitura`n` of the
// customer view; 19 zeros when there is none.
QString Busca_LeituraAnterior(db::Connection &contas, qint32 cod_ligacao, int n, bool daTabelaLeituras,
                              const QString &data_ref);
// Puts `texto` into memo01..memo03 (`campo` 1..3) of the connection's row of
// the month and type, making the row when missing.
bool Grava_MemoDadosAdicionais10(db::Connection &contas, qint32 cod_ligacao, const QString &data_ref, int tipo,
                                 int campo, const QString &texto);
// The code followed by its check digit, ten digits ("0000012345").
QString Formata_LigacaoComDV(db::Connection &contas, qint32 cod_ligacao);
bool Verifica_EnviaEmail(db::Connection &contas, qint32 cod_ligacao);
// The property's waste-collection mark; only type 2 is answered.
bool Verifica_Lixo(db::Connection &contas, qint32 cod_ligacao, int tipo);
// Fills the window's "lstLogradouro" (modo not 0) or "LstBairro" (modo 0):
// name, 100 blanks and the code as four digits, the code also as the item's
// data; within the operator's municipalities when he is restricted.
void Enche_ListaLogradouroBairro(db::Connection &contas, QWidget &janela, int modo);

} // namespace suite
