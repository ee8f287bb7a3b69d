// The connection-request window's printing after a save or an update: the
// questions and the order of the runs; the report set-up is in
// impressao_pedido.cpp.

#include "requests/connection/frmpedidoligacao.h"

#include "common/caixa.h"
#include "common/cedente.h"
#include "common/consultas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/utf8.h"
#include "requests/connection/impressao_pedido.h"
#include "requests/misc/impressao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace rq {

// Prints the request form, an optional contract and then the bill, all through the shared
// RptPrint, which is configured anew before each run. The chosen destination travels in
// vDestinoImpressao and vDestinoDefinido, from the question to the runs that follow. A guarded
// block that fails ends the method, so later reports are not tried. vNum_Requerimento and
// vData_ref_Requerimento must already name the saved request.
void FrmPedidoLigacao::Imprime_Req_Conta()
{
    const Estado &e = estado();
    // A choice left from an earlier print would otherwise suppress the bill's question when no
    // form is printed this time.
    if (!vViaLink)
        vDestinoDefinido = false;
    const QString botao = CmdDiversos->text().trimmed();
    const bool novo = botao == "I&nserir" || botao == u("&Orçamento");
    const QString emite = vEmite_Requerimento.trimmed();
    const QString ref = vData_ref_Requerimento.trimmed();
    Protecao p;
    auto pergunta = [this](const QString &texto) {
        caixa::Beep();
        const int d = Pergunta_DestinoImpressao(texto);
        // A negative answer is a dismissal: it leaves both destination fields untouched.
        if (d < 0)
            return false;
        vDestinoImpressao = d;
        vDestinoDefinido = true;
        return true;
    };
    auto roda = [this] {
        RptPrint.setDestination(vDestinoImpressao);
        RptPrint.PrintReport();
        emit relatorioImpresso(RptPrint.ReportFileName());
    };

    if (!emite.isEmpty() && emite != "N") {
        bool imprime = true;
        // The link launcher has chosen the destination already.
        if (!(vViaLink && vDestinoDefinido) && !pergunta(u("Deseja enviar o REQUERIMENTO direto para a impressora?"))) {
            // For a new request or a budget, dismissing the question gives up the bill too; in
            // other modes just the form is skipped.
            if (novo)
                return;
            vDestinoDefinido = true;
            imprime = false;
        }
        ligacao::FormularioPedido f;
        f.numero = vNum_Requerimento;
        f.dataRef = ref;
        f.emite = emite;
        f.codRequerimento = vCod_Requerimento;
        f.valor = TxtValor->text();
        f.valorAPagar = TxtValor_a_pagar->text();
        f.vrParcelas = TxtVr_parcelas->text();
        f.tipoCobranca = CmbTipo_cobranca->currentText();
        f.pasta = e.DirExe_Requerimento;
        f.sistema = e.Sistema_Requerimento;
        if (imprime && !p([&] {
                // The city must be in f before ConfiguraPedido receives it.
                if (e.RestringeMunicipio)
                    f.cidade = diversos::CidadeServico(ConexaoRequerimento(), f.numero, ref);
                ligacao::ConfiguraPedido(RptPrint, f);
                roda();
                if (ligacao::DuasPaginas(emite)) {
                    // Page two reuses RptPrint, so it is set up only after page one has run.
                    ligacao::ConfiguraPedidoPagina2(RptPrint, f);
                    roda();
                }
            }))
            return;
        if (!p([&] {
                if (ligacao::ImprimeContrato(ConexaoContas())) {
                    ligacao::ConfiguraContrato(RptPrint, f.numero, ref, f.pasta);
                    roda();
                }
            }))
            return;
    }

    if (!ligacao::CobraConta(TxtValor_a_pagar->text(), CmbTipo_cobranca->currentText()))
        return;
    bool aberta = false;
    // The guard runs the query first, so aberta is tested after it has been filled; a failed query
    // and a missing open guide both end here.
    if (!p([&] { aberta = diversos::TemGuiaAberta(ConexaoRequerimento(), vNum_Requerimento, ref); }) || !aberta)
        return;
    // An update asks again even if the form's question was answered. A new request that has just
    // printed its form reuses that destination.
    if ((botao == "A&tualizar" || !vDestinoDefinido) && !pergunta(u("Deseja enviar a CONTA direto para a impressora?")))
        return;
    p([&] {
        ligacao::ContaPedido c;
        c.numero = vNum_Requerimento;
        c.dataRef = ref;
        QStringList linhas;
        for (int i = 0; i < LstTipo_de_ligacao->count(); ++i)
            linhas << LstTipo_de_ligacao->item(i)->text();
        c.natureza = ligacao::NaturezaPedido(linhas);
        c.proprietario = TxtNome_Proprietario->text();
        c.inscricao = e.ParamControle006 ? ligacao::InscricoesPedido(e.vArrayInscricao) : QString("-");
        DadosRequerente d = Limpa_DadosRequerente();
        // The number and reference are the search key, so they go in after the clearing and before
        // the search; the name and documents are copied after it.
        d.NumRequerimento = vNum_Requerimento;
        d.DataRef = ref;
        c.usaDados = Busca_DadosRequerente(d);
        c.nome = d.Nome;
        c.rg = d.RG;
        c.cpf = d.CPF;
        c.cnpj = d.CNPJ;
        c.pasta = e.DirExe_Requerimento;
        if (e.TriggerSeqConta == "S") {
            c.fichaComp = true;
            c.modelo = Define_RelatorioFichaComp(12, &ConexaoRequerimento());
        }
        ligacao::ConfiguraContaPedido(RptPrint, c);
        roda();
    });
}

} // namespace rq
