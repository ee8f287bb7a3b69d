/*
 * Ties the names of the finance menu entries, and of one listing button, to functions that build
 * the matching windows. Registra hands registraJanela a name and a factory for each window;
 * passing a factory constructs nothing, and the window's constructor runs only when that factory
 * is called.
 */
#include "finance/registra.h"
#include "finance/banks/frmcadbanco.h"
#include "finance/reports/frmcontasareceberreq.h"
#include "finance/reports/frmemissaobda.h"
#include "finance/reports/frmimprequerimentos.h"
#include "finance/reports/frmrelatoriocontabil.h"
#include "finance/reports/frmrelatoriotecnicoreq.h"
#include "finance/writeoff/frmcontabaixaatualizar.h"
#include "finance/writeoff/frmcontalcmanual.h"

#include "common/janelas.h"

namespace rq::financeiro {

void Registra()
{
    // Each factory returns a bare new, so whoever calls it receives the raw pointer.
    registraJanela("mnulancamentoConta", [] { return new baixa::FrmContaLcManual; });
    registraJanela("mnuatualizacaoConta", [] { return new baixa::FrmContaBaixaAtualizar; });
    registraJanela("mnucadbanco", [] { return new bancos::frmcadbanco; });
    registraJanela("mnuemissaoBDA", [] { return new bda::FrmEmissaoBDA; });
    registraJanela("mnuContasAreceber", [] { return new receber::FrmContasAreceberReq; });
    registraJanela("mnuRelatorioContabil", [] { return new mapas::FrmRelatorioContabil; });
    registraJanela("mnuRelatorioTecnico", [] { return new avaliacao::FrmRelatorioTecnicoReq; });
    // The request windows' listing button; nothing is handed over.
    registraJanela("FrmImpRequerimentos", [] { return new listagem::FrmImpRequerimentos; });
}

} // namespace rq::financeiro
