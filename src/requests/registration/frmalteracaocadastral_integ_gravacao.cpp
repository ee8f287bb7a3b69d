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

// Gathers the controls, the window's members and the shared Estado into one PedidoIntegrado, which
// Atualiza_campos passes to GravaGrupo to write one group. The value is built anew on each call,
// so every group sees the window as it is then. The re-registration data is only read here, so
// Checa_AlteracaoRecad must have run before. The guide counters live in window members and go
// through each call, which lets one group continue where the previous one stopped.
altcadinteg::PedidoIntegrado FrmAlteracaoCadastral_Integ::pedidoGravado() const
{
    altcadinteg::PedidoIntegrado p;
    p.numero = vNumRequerimento;
    p.referencia = vRefRequerimento;
    p.codRequerimento = tipoReq.codigo;
    // The button's caption doubles as the mode flag. The comparison includes the ampersand, so
    // changing the wording or the shortcut letter makes this false and an update is no longer
    // recognised.
    p.atualizacao = CmdDiversos->text() == "A&tualizar";
    using P = altcadinteg::PedidoIntegrado;
    // Each pair ties a field of the value to its box, and the loop below copies them. A new text
    // field needs just one more pair. Texts are copied untrimmed, and masked boxes keep their
    // separators.
    const std::pair<QString P::*, const QLineEdit *> caixas[] = {
        {&P::codLigacao, TxtCod_Ligacao}, {&P::nomeRequerente, TxtNome_requerente},
        {&P::numRequerente, MskEnd_num_requerente}, {&P::complRequerente, Txtend_compl_requerente},
        {&P::celRequerente, mskCelRequerente}, {&P::emailRequerente, txtEmailRequerente}, {&P::telefone, mskTelefone},
        {&P::docRG, TxtDoc_RG}, {&P::docCIC, MskDoc_CIC}, {&P::docCNPJ, MskDoc_CNPJ},
        {&P::documentos, Txtdocumentos_apresentados}, {&P::numServico, Mskend_num_servico},
        {&P::complServico, Txtend_compl_servico}, {&P::observacao, Txtobservacao},
        {&P::deferimentoData, Mskdeferimento_data}, {&P::dataRequerimento, MskData_Requerimento},
        {&P::numProtocoloTexto, MskNum_Protocolo}, {&P::observacaoReq, TxtObservacaoReq}, {&P::obsConta, TxtObsConta},
        {&P::agendamentoOS, MskDataAgendamentoOS}, {&P::desconto, Txtdesconto}, {&P::parcelas, TxtParcelas},
        {&P::arrayEndRequerente, txtArray_EndRequerente}, {&P::valorAPagar, TxtValor_a_pagar},
        {&P::valorEntrada, TxtValorEntrada}, {&P::vencimento, MskDt_venc}, {&P::diametroHidrometro, TxtDiametro_Hidr},
        {&P::consumoFixoDigitado, txtConsumoFixo}};
    for (const auto &[membro, caixa] : caixas)
        p.*membro = caixa->text();
    const std::pair<QString P::*, const QComboBox *> listas[] = {
        {&P::endRequerente, CmbEnd_requerente}, {&P::osConfirmada, CmbOSConfirmada}, {&P::endServico, Cmbend_servico},
        {&P::deferimento, CmbDeferimento}, {&P::tipoCobranca, CmbTipo_Cobranca},
        {&P::tipoAlteracao, CmbTipo_Alteracao}};
    // A list with nothing selected gives an empty string.
    for (const auto &[membro, lista] : listas)
        p.*membro = lista->currentText();
    diversos::DadosRequerimento &m = p.mapa;
    m.mapaMarcado = ChkMapaCadastral->isChecked();
    m.tipoRotaLeit = config.tipoRotaLeit;
    using D = diversos::DadosRequerimento;
    // A second table is needed because a member pointer is bound to its class, here
    // DadosRequerimento. m is a reference, so the loop writes straight into p.mapa.
    const std::pair<QString D::*, const QLineEdit *> mapa[] = {
        {&D::zona, Txtquadrante_zona}, {&D::rota, Msksub_quadrante_rota}, {&D::setor, Msksetor},
        {&D::quadra, Mskquadra},       {&D::subQuadra, Txtsub_quadra},    {&D::lote, Msklote},
        {&D::subLote, Txtsub_lote},    {&D::unidade, MskUnidade},         {&D::sequencia, MskSequencia}};
    for (const auto &[membro, caixa] : mapa)
        m.*membro = caixa->text();

    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        p.linhasOrcamento << LstServicos_e_Materiais->item(i)->text();
    p.emiteConta = tipoReq.emiteConta;
    p.valorPago = vValorPago;
    p.numProtocolo = vNumProtocolo;

    p.itens = telaVerif();
    p.anteriores = vDadosAnteriores;
    const Estado &e = estado();
    // Each term becomes a list read by position: connection code at 0, month at 1, then dv, value
    // and date at 4. Keep this order.
    for (const PrazoCorte &c : e.vArrayPrazoCorte)
        p.prazosCorte << QStringList{c.codLigacao, c.mes, c.dv, c.valor, c.data};
    const ConsumoFixo &f = e.vArrayConsumoFixo;
    p.consumoFixo = {f.codLigacao, f.dtCadastro, f.dtTermino, f.consumo, f.situacao, f.ocorrencia};
    // The text is set only if page 4 is visible, the grid has at least two rows and the last check
    // found a change. With rowCount() at 1 it is left unset.
    if (tabela->isTabVisible(4) && gridRecad->rowCount() > 1 && vRecadAlterado)
        p.textoRecadastro = TextoRecadastro();
    p.textoDadosAdicionais = TextoDadosAdicionais();
    p.cicloRecad = config.cicloRecad;
    return p;
}

void FrmAlteracaoCadastral_Integ::Atualiza_campos(db::Connection &c, int vTipo, qint32 numero,
                                                  const QString &referencia)
{
    // The writer works on this copy of the counters, which is stored back below even when the
    // group fails.
    altcadinteg::GuiasDaGravacao guias{vIndiceGuia, vGuiasGravadas};
    // The flag is only ever raised here, so a later successful group does not hide an earlier
    // failure. Whoever starts a new save has to clear it.
    if (!altcadinteg::GravaGrupo(c, vTipo, pedidoGravado(), guias, falhas_, numero, referencia))
        vErroGravacao = true;
    vIndiceGuia = guias.indice;
    vGuiasGravadas = guias.gravadas;
    // After group 2 only the selection is cleared; the budget lines stay for the groups that
    // follow.
    if (vTipo == 2)
        LstServicos_e_Materiais->clearSelection();
}

} // namespace rq
