// Printing a saved registration change from the integrated window: the
// request form (AlteracaoCadastral, with the text of the ticked changes) and
// its slip (Conta, or the bank-slip variant).
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/consultas_altcad.h"
#include "requests/registration/descricao_altcad.h"

#include "common/caixa.h"
#include "common/cedente.h"
#include "common/consultas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/misc/impressao_janela.h"
#include "requests/misc/diversos.h"
#include "requests/misc/impressao.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_impressao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace rq {

// The base of the text is the request as given by pedidoGravado(); x adds what is held by the
// window itself: the correspondence address lines, the cut-off terms and the re-registration
// lists.
QString FrmAlteracaoCadastral_Integ::DescricaoAlteracao() const
{
    altcadinteg::ExtrasDescricao x;
    for (int i = 0; i < lstEndCorresp_Personalizado->count(); ++i)
        x.linhasEndCorresp << lstEndCorresp_Personalizado->item(i)->text();
    x.prazosCorte = TxtPrazoCorte->text();
    x.recadCampos = vRecadCampos;
    x.recadTitulos = vRecadTitulos;
    x.recadValores = vRecadValores;
    x.recadTextos = vRecadTextos;
    return altcadinteg::DescricaoAlteracao(pedidoGravado(), x);
}

// Prints the form first and the slip second, each behind its own conditions. A database or report
// error in the form part ends the method, so the slip is not offered after a failed form.
void FrmAlteracaoCadastral_Integ::Imprime_Req_Conta()
{
    const Estado &e = estado();
    const bool inserindo = CmdDiversos->text() == "I&nserir";
    const qint32 numero = vNumRequerimento;
    const QString ref = vRefRequerimento.trimmed();
    // Cleared on each call so that a destination chosen for an earlier print is not taken as an
    // answer to this one.
    vDestinoImpressaoDefinido = false;
    Protecao p;
    // A negative answer means declined: the previous destination is then left as it is and false
    // is returned.
    auto pergunta = [this](const QString &texto) {
        caixa::Beep();
        const int d = Pergunta_DestinoImpressao(texto);
        if (d >= 0) {
            vDestinoImpressao = d;
            vDestinoImpressaoDefinido = true;
        }
        return d >= 0;
    };
    const QString emite = tipoReq.emiteRequerimento.trimmed();
    // Types that do not meet this test get no form and go straight to the slip.
    if (diversos::UsaTemporarioReq5(emite)) {
        if (!p([&] { altcadinteg::PreparaFormulario(ConexaoRequerimento(), numero, ref); }))
            return;
        bool imprime = true;
        // Declining the form during an insertion ends everything, the slip included. Outside an
        // insertion only the form is skipped and the slip is still considered.
        if (!pergunta(u("Deseja enviar o REQUERIMENTO direto para a impressora?"))) {
            if (inserindo)
                return;
            vDestinoImpressaoDefinido = true;
            imprime = false;
        }
        if (imprime && !p([&] {
                altcad::FormularioInteg f;
                f.numero = numero;
                f.referencia = ref;
                f.valorAPagar = TxtValor_a_pagar->text();
                f.emiteRequerimento = emite;
                f.pasta = e.DirExe_Requerimento;
                f.descricao = DescricaoAlteracao();
                f.codLigacaoDv = vCodLigacaoDv;
                f.nomeAnterior = vNomeAnterior;
                f.hidrometroAnterior = vHidrometroAnterior;
                // The city is looked up only under this setting; otherwise the field keeps its
                // initial value.
                if (e.RestringeMunicipio)
                    f.cidade = diversos::CidadeServico(ConexaoRequerimento(), numero, ref);
                altcad::ConfiguraFormularioInteg(RptPrint, f);
                RptPrint.setDestination(vDestinoImpressao);
                RptPrint.PrintReport();
            }))
            return;
    }

    // A slip prints only for a charge on the request with something to pay.
    if (!situacaoCobrada())
        return;
    // Starts as false, so a failed query and a request without an open slip both end the printing
    // here.
    bool aberta = false;
    if (!p([&] { aberta = diversos::TemGuiaAberta(ConexaoRequerimento(), numero, ref); }) || !aberta)
        return;
    // An insertion that has just printed its form reuses that destination without asking again.
    // Any other case asks, and declining prints no slip.
    if ((!inserindo || !vDestinoImpressaoDefinido) && !pergunta(u("Deseja enviar a CONTA direto para a impressora?")))
        return;
    diversos::ContaImpressa conta;
    conta.numero = numero;
    conta.dataRef = ref;
    conta.natureza = CmbTipo_Alteracao->currentText().trimmed();
    conta.codLigacao = TxtCod_Ligacao->text();
    conta.destino = vDestinoImpressao;
    p([&] { diversos::ImprimeContaRequerimento(RptPrint, ConexaoRequerimento(), conta); });
}

} // namespace rq
