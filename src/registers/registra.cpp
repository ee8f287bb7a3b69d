/*
 * Ties text keys to the code that opens the register windows. Registra is one straight run of
 * registration calls, and the windows are named inside lambdas, so a window is built when its
 * lambda runs, not by the statement that registers it. Plain actions take nothing, the address
 * window's action takes a list of texts, and the last group returns a new window for the caller to
 * show. In the address action a missing list entry becomes an empty string, because value() is
 * used instead of indexing.
 */
#include "registers/registra.h"
#include "registers/frmcadbairro.h"
#include "registers/frmcadcontrole.h"
#include "registers/frmcadenderecocorresp.h"
#include "registers/frmcadcodcontabil.h"
#include "registers/frmcadpre_orcamento.h"
#include "registers/frmcadservtaxmat.h"
#include "registers/frmcadlogradouro.h"
#include "registers/frmcadlocalidade.h"
#include "registers/frmcadmunicipio.h"
#include "registers/frmcados_classific.h"
#include "registers/frmcados_vistoria.h"
#include "registers/frmcadtipoligacao.h"
#include "registers/frmcadtiporequerimento.h"
#include "registers/frmcadtiporequerimentogrupoimpos.h"
#include "registers/frmcadgrupoporop.h"
#include "registers/frmimpbairro.h"
#include "registers/frmimplogradouro.h"
#include "registers/janelas_adicionais.h"
#include "registers/janelas_campo.h"

#include "common/janelas.h"

namespace rq::registers {

void Registra()
{
    // The class is a template argument and its name is repeated as text, so the two must be kept
    // in step when a window is renamed.
    registraAcao("mnucadmunicipio", [] { abreUnica<frmcadmunicipio>("frmcadmunicipio"); });
    registraAcao("mnucadlocalidade", [] { abreUnica<frmcadlocalidade>("frmcadlocalidade"); });
    registraAcao("mnucadbairro", [] { abreUnica<frmcadbairro>("frmcadbairro"); });
    registraAcao("mnucadlogradouro", [] { FrmCadLogradouro::Abre(); });
    registraAcao("FrmImpBairro", [] { FrmImpBairro::Abre(); });
    registraAcao("FrmImpLogradouro", [] { FrmImpLogradouro::Abre(); });
    // The request windows' new-street buttons hand over vNomeForm and vTipo.
    registraAcaoValores("frmCadEnderecoCorresp",
                        [](const QStringList &v, QWidget *) { frmCadEnderecoCorresp::Abre(v.value(0), v.value(1)); });
    registraAcao("mnutipodeligacao", [] { abreUnica<FrmCadTipoLigacao>("FrmCadTipoLigacao"); });
    registraAcao("mnutipodeRequerimento", [] { abreUnica<FrmCadTipoRequerimento>("FrmCadTipoRequerimento"); });
    registraAcao("FrmcadTipoRequerimentoGrupoImpOS",
                 [] { abreUnica<FrmcadTipoRequerimentoGrupoImpOS>("FrmcadTipoRequerimentoGrupoImpOS"); });
    registraAcao("mnuCadGrupoPorOp", [] { FrmCadGrupoPorOp::Abre(); });
    registraAcao("mnuClassificacaoDaOS", [] { abreUnica<FrmCadOS_Classific>("FrmCadOS_Classific"); });
    registraAcao("mnuVistoriaDaOS", [] { abreUnica<FrmCadOS_Vistoria>("FrmCadOS_Vistoria"); });
    registraAcao("mnucontrole", [] { FrmCadControle::Abre(); });
    registraJanelasCampo();
    registraJanelasAdicionais();
    // Services, pre-budgets and accounting codes.
    registraJanela("MnuCadServTaxMat", [] { return new frmCadServTaxMat; });
    registraJanela("mnupreorcamento", [] { return new FrmCadPre_orcamento; });
    registraJanela("mnuCodcontabil", [] { return new FrmCadCodContabil; });
}

} // namespace rq::registers
