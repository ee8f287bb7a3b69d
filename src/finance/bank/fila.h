#pragma once
// The queue of registered bank slips (GuiasComRegistro) and its batches
// (ArqGuiasComRegistro). A slip waits pending (batch 0, TipoEnvio 0 or 1)
// until a remittance writer takes it into a batch; its row then keeps that
// batch for good, so the queue is also the record of what each file carried.
// States: 0/1 pending, 2 superseded, 3 closed, 4 withheld.
//
// Every routine takes the connection to write through (the accounts
// connection when null), so a caller's transaction covers it.

#include "common/codigobarras.h"
#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace rq::banco {

// The sending window's progress procedures. The writers and the preparation
// call them only when the caller's name is "FRMENVIOFICHACOMREGISTRO".
class ProgressoEnvio {
public:
    virtual ~ProgressoEnvio() = default;
    virtual void prgBar_SetMax(int maximo) = 0;
    virtual void prgBar_AtualizaQte(const QString &texto) = 0;
    virtual void prgBar_SetCaption(const QString &texto) = 0;
};
// The progress to report to, or null when the caller is not the sending window.
ProgressoEnvio *ProgressoDo(const QString &nomeFormulario, ProgressoEnvio *progresso);

// Installation switches (tela "INSTALACAO" of the accounts key, "S" on).
bool AjustaEmissaoVencimento();
bool RemessaAvisoNumerico();

// The extra condition of the pending selection (settings
// FrmEnvioFichaComRegistro 3 and 4): SQL text beginning with " AND ", or
// empty, with its values.
struct Filtro {
    QString sql;
    db::Binds binds;
};
Filtro Filtro_EnvioGuias();
// The month after the last closing, "yyyyMM"; the current month when no
// closing is recorded.
QString Busca_ReferenciaAtual(db::Connection *conexao = nullptr);

// Queues one slip: nothing when a pending copy exists (one another
// workstation queued at the same moment included), a copy in state 1
// when the slip was sent already, else a copy in state 0. With `ajusta`, an
// issue date later than the due date becomes the due date. False when the
// clerk gave up on a failure.
bool Enfileira_GuiaComRegistro(int tipo, int indice, int numGuia, const QString &dataRef, db::Dinheiro valor,
                               const QDate &emissao, const QDate &vencimento, const QString &guiaCodBarras,
                               bool ajusta, db::Connection *conexao = nullptr);
bool Insere_GuiaComRegistro(const DadosFichaComp &guia, db::Connection *conexao = nullptr);
// Queues the slip named by a typed guide number (kind, index 2, number 5,
// month 2, year 4). False when nothing was queued (blank number, a kind
// outside 0, 1 and 3 to 6, no source row). Failures reach the caller.
bool Enfileira_GuiaPorNumero(const QString &numero, bool ajusta = AjustaEmissaoVencimento(),
                             db::Connection *conexao = nullptr);
// Registers a connection's numbered slip of Sequencial_contas_grade
// (situation "I" → "R"), queues it in state 1 and writes its history row,
// in one transaction. The 10-digit number, or "" (none, or a failure).
QString Registra_GuiaSequencialGrade(int codLigacao, const QString &dataRef, const QDate &emissao,
                                     const QDate &vencimento, db::Dinheiro valor, db::Connection *conexao = nullptr);
// Every sent copy of the number takes `tipoEnvio`; a fresh pending copy
// (state 0) is added when the slip has none. One transaction.
void Altera_TipoEnvioGuia(const QString &guiaCodBarras, int tipoEnvio, db::Connection *conexao = nullptr);

// Where a queue row's slip comes from, one entry a kind of source (bills,
// carried-over bills, active-debt guides, request slips), for statements
// over the queue row named `q` and the source row named `s`.
struct FonteGuia {
    const char *rotulo; // as the preparation's progress names it
    QString tipos;      // the queue rows of this source
    QString tabela;
    QString chave;      // the source row of the queue row
    QString valor;      // the source's value column
};
QVector<FonteGuia> FontesGuia(db::Connection &c, const QString &q);

// Withholds (state 4) the pending copies the bank must not get: no number,
// the source bill missing, not open, zero or carrying another number.
// Each statement stands alone (what was withheld stays withheld). False
// when the clerk gave up on a failure.
bool Prepara_GuiasComRegistro(const QString &nomeFormulario, ProgressoEnvio *progresso = nullptr,
                              db::Connection *conexao = nullptr);

// The batch a writer forms inside its transaction on `c`: the day's next
// lot, drawn under a lock of ArqGuiasComRegistro, and the pending rows
// moved into it; count and sum (of ValorDoArquivo) are those of the rows moved.
struct Lote {
    int NumArq = 0;
    int SequencialLote = 0;
};
// A slip's value as the files carry it: centavos, rounded once. A batch's
// total is the sum of these, as the bank adds up the details.
inline db::Dinheiro ValorDoArquivo(db::Dinheiro valor) { return valor.arredondado(2); }
// `condicao` selects the pending rows (SQL over GuiasComRegistro columns);
// NumArq 0 when none is pending (nothing is written then). `momento` is the
// file's (its header's) moment, now when not given: the batch's date and
// its day for the lot count. `ajuste`, when given, are assignments (SQL,
// no binds) made on the rows in the same update that moves them.
Lote Forma_Lote(db::Connection &c, const QString &condicao, const db::Binds &binds, const QDateTime &momento = {},
                const QString &ajuste = {});
// The pending condition with the filter: batch 0, states 0 and 1.
QString CondicaoPendente(const Filtro &f);
// What the preparation lets through, over GuiasComRegistro's columns: a
// number, and an open source row with a value and that number. A file's
// batch takes only these, so a copy queued after the preparation waits for
// the next one.
QString CondicaoApta(db::Connection &c);

QDate Busca_DataRequerimento(int numRequerimento, const QString &dataRef, const QDate &padrao,
                             db::Connection *conexao = nullptr);
// FEBRABAN species code of an abbreviation; 4 ("DS") for any other.
int Codigo_EspecieTitulo(const QString &especie);

} // namespace rq::banco
