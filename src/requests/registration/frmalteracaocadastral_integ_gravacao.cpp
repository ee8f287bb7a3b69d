// The window's side of the record writer: what the clerk entered gathered
// into the writer's value; the groups themselves are the writer's.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/estado/estado.h"
#include "requests/registration/gravacao_altcad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

altcadinteg::PedidoIntegrado FrmAlteracaoCadastral_Integ::pedidoGravado() const
{
    altcadinteg::PedidoIntegrado p;
    p.numero = vNumRequerimento;
    p.referencia = vRefRequerimento;
    p.codRequerimento = vCodRequerimento;
    p.atualizacao = CmdDiversos->text() == "A&tualizar";
    p.codLigacao = TxtCod_Ligacao->text();
    p.nomeRequerente = TxtNome_requerente->text();
    p.endRequerente = CmbEnd_requerente->currentText();
    p.numRequerente = MskEnd_num_requerente->text();
    p.complRequerente = Txtend_compl_requerente->text();
    p.celRequerente = mskCelRequerente->text();
    p.emailRequerente = txtEmailRequerente->text();
    p.telefone = mskTelefone->text();
    p.docRG = TxtDoc_RG->text();
    p.docCIC = MskDoc_CIC->text();
    p.docCNPJ = MskDoc_CNPJ->text();
    p.documentos = Txtdocumentos_apresentados->text();
    p.osConfirmada = CmbOSConfirmada->currentText();
    p.endServico = Cmbend_servico->currentText();
    p.numServico = Mskend_num_servico->text();
    p.complServico = Txtend_compl_servico->text();
    p.observacao = Txtobservacao->text();
    p.deferimento = CmbDeferimento->currentText();
    p.deferimentoData = Mskdeferimento_data->text();
    p.dataRequerimento = MskData_Requerimento->text();
    p.numProtocoloTexto = MskNum_Protocolo->text();
    p.observacaoReq = TxtObservacaoReq->text();
    p.obsConta = TxtObsConta->text();
    p.agendamentoOS = MskDataAgendamentoOS->text();
    p.tipoCobranca = CmbTipo_Cobranca->currentText();
    p.desconto = Txtdesconto->text();
    p.parcelas = TxtParcelas->text();
    p.arrayEndRequerente = txtArray_EndRequerente->text();
    diversos::DadosRequerimento &m = p.mapa;
    m.mapaMarcado = ChkMapaCadastral->isChecked();
    m.tipoRotaLeit = vTipoRotaLeit;
    m.zona = Txtquadrante_zona->text();
    m.rota = Msksub_quadrante_rota->text();
    m.setor = Msksetor->text();
    m.quadra = Mskquadra->text();
    m.subQuadra = Txtsub_quadra->text();
    m.lote = Msklote->text();
    m.subLote = Txtsub_lote->text();
    m.unidade = MskUnidade->text();
    m.sequencia = MskSequencia->text();

    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        p.linhasOrcamento << LstServicos_e_Materiais->item(i)->text();
    p.valorAPagar = TxtValor_a_pagar->text();
    p.valorEntrada = TxtValorEntrada->text();
    p.vencimento = MskDt_venc->text();
    p.emiteConta = vEmiteConta;
    p.valorPago = vValorPago;
    p.numProtocolo = vNumProtocolo;
    p.tipoAlteracao = CmbTipo_Alteracao->currentText();

    p.itens = telaVerif();
    p.diametroHidrometro = TxtDiametro_Hidr->text();
    p.consumoFixoDigitado = txtConsumoFixo->text();
    p.anteriores = vDadosAnteriores;
    const Estado &e = estado();
    for (const PrazoCorte &c : e.vArrayPrazoCorte)
        p.prazosCorte << QStringList{c.codLigacao, c.mes, c.dv, c.valor, c.data};
    const ConsumoFixo &f = e.vArrayConsumoFixo;
    p.consumoFixo = {f.codLigacao, f.dtCadastro, f.dtTermino, f.consumo, f.situacao, f.ocorrencia};
    if (tabela->isTabVisible(4) && gridRecad->rowCount() > 1 && vRecadAlterado)
        p.textoRecadastro = TextoRecadastro();
    p.textoDadosAdicionais = TextoDadosAdicionais();
    p.cicloRecad = vCicloRecad;
    return p;
}

void FrmAlteracaoCadastral_Integ::Atualiza_campos(db::Connection &c, int vTipo, qint32 numero,
                                                  const QString &referencia)
{
    altcadinteg::GuiasDaGravacao guias{vIndiceGuia, vGuiasGravadas};
    if (!altcadinteg::GravaGrupo(c, vTipo, pedidoGravado(), guias, falhas_, numero, referencia))
        vErroGravacao = true;
    vIndiceGuia = guias.indice;
    vGuiasGravadas = guias.gravadas;
    if (vTipo == 2)
        LstServicos_e_Materiais->clearSelection();
}

} // namespace rq
