#pragma once
// The schema operations of the accounts blocks 5.0.00 to 5.0.06, block by
// block, as the chain's fold takes them.

#include "upgrade/linhabase.h"

namespace upgrade {

// The audit index as 5.0.04 makes it; our own last block adds the date.
inline const schema::Indice kIndiceAuditoria5004{"Idx_Index01", {"operacao"}};

Bloco blocoContas5000();
Bloco blocoContas5001();
Bloco blocoContas5002();
Bloco blocoContas5003();
Bloco blocoContas5004();
Bloco blocoContas5005();
Bloco blocoContas5006();
// The declared menu rows and settings the blocks 5.0.00 to 6.0.16 write, for
// the block of `versao` (with the request chain's switches of that version).
QVector<Op> linhasDoBloco50(const QString &versao);

} // namespace upgrade
