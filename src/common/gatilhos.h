#pragma once
// Slip-number triggers: on an installation with registered bank slips
// (setting CONTROLE 27 "S"), a changed or new guide draws its registered
// number from sequencial_contas and is queued in GuiasComRegistro by the
// database itself. PostgreSQL runs them as PL/pgSQL triggers; SQLite as
// triggers that call the program's rule (a SQLite trigger cannot write into
// the other database's file).
//
// The switch (Habilita_TriggerSeqConta) acts on the calling connection's
// open transaction only: other workstations keep their triggers, and the
// switch ends with the transaction whatever happens to the caller.

#include "platform/db/banco.h"

#include <QString>

namespace rq {

// The guide tables whose triggers the switch knows.
enum TabelaSeqConta : short {
    SeqContaEspelhoConta = 0,    // Espelho_conta, accounts (bills)
    SeqContaDAEspelhoConta = 1,  // DA_Espelho_conta, accounts (active-debt guides)
    SeqContaContaArraste = 2,    // ContaArraste, accounts
    SeqContaEspelhoContaReq = 3, // Espelho_conta, requests (request slips)
};

// Switches the table's triggers off (desabilita true) or on again, for the
// caller's open transaction on the table's database (codes 0-2 on
// Conexao_Contas, 3 on Conexao_Requerimento; the other connection when only
// it holds an open transaction). Nothing unless TriggerSeqConta
// is "S", nor for another code. Switching off outside a transaction is
// refused (it would not last). Failures go to the error translator.
void Habilita_TriggerSeqConta(int tabela, bool desabilita);

// The same on a given connection; throws db::Error.
void DesligaTriggerSeqConta(db::Connection &c, int tabela, bool desliga);
bool TriggerSeqContaDesligado(db::Connection &c, int tabela);

// Keeps a table's triggers off for a scope (only when TriggerSeqConta is "S").
class SeqContaDesligadaNoEscopo {
public:
    explicit SeqContaDesligadaNoEscopo(int tabela) : tabela_(tabela) { Habilita_TriggerSeqConta(tabela_, true); }
    ~SeqContaDesligadaNoEscopo() { Habilita_TriggerSeqConta(tabela_, false); }
    SeqContaDesligadaNoEscopo(const SeqContaDesligadaNoEscopo &) = delete;
    SeqContaDesligadaNoEscopo &operator=(const SeqContaDesligadaNoEscopo &) = delete;
private:
    int tabela_;
};

// The trigger definitions. `contas` is open on the accounts database,
// `req` on the request database; `nomeContas` is the accounts database the
// request triggers write into (the name in force when they are created).
void CriaTriggersSeqContaContas(db::Connection &contas);   // the three update triggers, where missing
void RemoveTriggersSeqContaContas(db::Connection &contas); // every slip-number trigger of the accounts database
void CriaTriggersSeqContaReq(db::Connection &req, const QString &nomeContas); // insert and update triggers
void RemoveTriggersSeqContaReq(db::Connection &req);
bool ExistemTriggersSeqContaContas(db::Connection &contas);
bool ExistemTriggersSeqContaReq(db::Connection &req);

// What the upgrade does with them: with CONTROLE 27 "S" creates the missing
// ones (recriar: drops and creates the update triggers again), otherwise
// removes them (recriar: leaves them as they are). The request database's
// are handled only on the database of the default name. Throws db::Error.
void AjustaTriggersSeqConta(db::Connection &contas, db::Connection &req, bool recriar = false);

// Registers the SQLite functions the triggers call on a connection opened
// before this module was loaded (later ones get them by themselves).
void PreparaConexaoSeqConta(db::Connection &c);

} // namespace rq
