#include "finance/registra.h"
#include "finance/writeoff/frmcontabaixaatualizar.h"
#include "finance/writeoff/frmcontalcmanual.h"

#include "common/janelas.h"

namespace rq::financeiro {

void Registra()
{
    registraJanela("mnulancamentoConta", [] { return new baixa::FrmContaLcManual; });
    registraJanela("mnuatualizacaoConta", [] { return new baixa::FrmContaBaixaAtualizar; });
}

} // namespace rq::financeiro
