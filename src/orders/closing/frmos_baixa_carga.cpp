// The closing window's load: the checks come from baixa_carga, this file
// puts what the order's rows hold into the tabs.

#include "orders/closing/frmos_baixa.h"
#include "orders/closing/baixa_fechamento_carga.h"
#include "orders/closing/baixa_hidrometro.h"
#include "orders/closing/baixa_textos.h"

#include "common/caixa.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/convenio.h"
#include "common/digitos.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/utf8.h"
#include "platform/db/sqlitefold.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

// The match is exact and case-sensitive. A text the list lacks gives -1, which leaves nothing
// chosen rather than the former choice.
void cgEscolheTexto(QComboBox *c, const QString &texto) { c->setCurrentIndex(c->findText(texto)); }


// A box the load names; a name no box has is a fault of the program.
template <class W> W *cgCaixa(const QObject *janela, const QString &nome)
{
    // Both name and class must match: a combo box listed among the line edits ends in the
    // exception too. During a load Ve_se_existe catches it.
    W *w = janela->findChild<W *>(nome);
    if (!w)
        throw std::logic_error("no box " + nome.toStdString());
    return w;
}

} // namespace

// Runs the load until it succeeds or the answer to a failure ends it. After Trata_Erro, answer 4
// counts the failure and loads again, 1 or 2 clears the window and returns to the order number,
// and anything else keeps what was filled so far.
void FrmOS_Baixa::Ve_se_existe()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    vRespostaErro = 0;
    vContaErro = 0;
    for (;;) {
        try {
            carrega();
            break;
        } catch (const std::exception &ex) {
            vvRetornoBaixaOSErro = true;
            Trata_Erro(vRespostaErro, vContaErro, DescricaoFalha(ex));
            if (vRespostaErro == 4) {
                ++vContaErro;
                continue;
            }
            if (vRespostaErro == 1 || vRespostaErro == 2) {
                limpaComoEntrada();
                MskNum_OS->setFocus();
            }
            break;
        }
    }
    // Override cursors stack, so they are popped until none is left. A failed load and an empty
    // order number come here with the wait cursor still on, since neither passes through fimCarga.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The arguments stand in the order of ativoAntes_[0] to [3], which aplicaPermissao hands back
// here.
void FrmOS_Baixa::habilitaBotoes(bool atualizar, bool adicionar, bool remover, bool deferimento)
{
    CmdAtualizar->setEnabled(atualizar);
    CmdAdicionar->setEnabled(adicionar);
    CmdRemover->setEnabled(remover);
    CmbDeferimento->setEnabled(deferimento);
}

// Works in stages: the checks, the closing's value built from what they found, and then the tabs.
// A failure in a step leaves as an exception and skips the rest.
void FrmOS_Baixa::carrega()
{
    Limpar_Variaveis();
    if (vNumOS.isEmpty())
        return;
    // Read before CmdAtualizar is switched off below, because aplicaPermissao may put these four
    // states back.
    ativoAntes_[0] = CmdAtualizar->isEnabled();
    ativoAntes_[1] = CmdAdicionar->isEnabled();
    ativoAntes_[2] = CmdRemover->isEnabled();
    ativoAntes_[3] = CmbDeferimento->isEnabled();
    // Until the load reaches its end no commit: a refused order keeps what
    // was filled before the refusal and must not be closed from it.
    CmdAtualizar->setEnabled(false);
    // From here the save writes only what the clerk changes of what is loaded.
    vCargaFeita = true;

    const baixa::CargaOS k = baixa::CarregaOS(*estado().Conexao_Requerimento, *estado().Conexao_Contas, *this);
    const baixa::Checagem &ch = k.checagem;
    // passo tells how far the checks got, and a part is filled only once they have passed it. A
    // refusal at passo 11 still fills the connection request (11 > 9) and the economias (11 > 10),
    // but not the type (11 is not above 13).
    if (ch.passo > 9)
        preenchePedidoLigacao(k);
    if (ch.passo > 10)
        preencheEconomias(k);
    if (ch.passo > 13)
        preencheTipo();
    // Shown after the parts above, so the clerk sees which order was refused. With fim the load
    // still ends on its first tab. Either way aplicaPermissao is not reached, so it cannot switch
    // the commit on.
    if (!ch.recusa.vazio()) {
        recusa(ch.recusa);
        if (ch.fim)
            fimCarga();
        return;
    }
    // The boxes the closing's value holds are filled from it, as the remote
    // run builds it without the window.
    const baixa::FechamentoCarregado v = baixa::FechamentoDaCarga(
        *estado().Conexao_Requerimento, *estado().Conexao_Contas, k, *this, mantidoNaJanela(),
        ganchos.VerificaDesmembramentoNatureza);
    // From here on the lists that mantidoNaJanela() has just read are changed, so v has to be
    // built before this point.
    mostraCaixas(k.execucao);
    preencheEquipes(v);
    preencheExecucao();
    preencheRequerimentosOS(k);
    preencheHidrometro(k, v);
    preencheVeiculoResultado(k, v);
    preencheMapa(v);
    preencheClassificacoes(v);
    mostraServicos(v.servicos);
    for (const baixa::Aviso &a : v.avisos)
        mostra(a);
    mostraAba(2, k.aba2);
    // mostraAba answers whether the order has this tab, so the tab's own test runs only when it is
    // shown. Tab 7 also needs its hook to be set.
    if (mostraAba(3, k.aba3))
        Testar_AfericaoHidr1();
    if (mostraAba(7, k.aba7) && ganchos.Testar_AfericaoHidr2)
        ganchos.Testar_AfericaoHidr2();
    preencheAba6(k, v.f);
    preencheAba4(k.pavimentos);
    mostraAba(8, k.aba8);
    preencheAba9(k);
    preencheAba10(k.vistoria);
    preencheDadosTecnicos();
    // An exception in a step above jumps past this line, so CmdAtualizar stays off for a window
    // that is only half filled.
    aplicaPermissao();
    preencheAdicionaisHidrometro();
    fimCarga();
}

void FrmOS_Baixa::fimCarga()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Tab 1 then tab 0: only the last one visible stays, so the page in
    // between is never laid out; its switch reaction still runs.
    vCarregandoOS = true;
    const int aba = Tabela->isTabVisible(0) ? 0 : Tabela->isTabVisible(1) ? 1 : -1;
    // setCurrentIndex() emits nothing when the tab is already current, so its reaction is called
    // directly. With tabs 0 and 1 both hidden, aba is -1 and the current tab stays.
    if (aba >= 0 && Tabela->currentIndex() == aba)
        Tabela_Click(aba);
    else if (aba >= 0)
        Tabela->setCurrentIndex(aba);
    vCarregandoOS = false;
}

// Only ever shows a tab: when c.mostra is false the tab stays as it is and is not hidden, so tabs
// of an earlier order must be hidden before the load.
bool FrmOS_Baixa::mostraAba(int aba, const baixa::CaixasAba &c)
{
    if (!c.mostra)
        return false;
    Tabela->setTabVisible(aba, true);
    mostraCaixas(c);
    return true;
}

// Texts go to line edits, choices are looked up in combo boxes by their text, and indexes are set
// directly. The indexes come last, so they win for a combo box named in both lists.
void FrmOS_Baixa::mostraCaixas(const baixa::CaixasAba &c)
{
    for (const auto &[nome, texto] : c.textos)
        cgCaixa<QLineEdit>(this, nome)->setText(texto);
    for (const auto &[nome, texto] : c.escolhas)
        cgEscolheTexto(cgCaixa<QComboBox>(this, nome), texto);
    for (const auto &[nome, indice] : c.indices)
        cgCaixa<QComboBox>(this, nome)->setCurrentIndex(indice);
}

namespace {

void cgMostraTodos(std::initializer_list<QWidget *> ws, bool v)
{
    for (QWidget *w : ws)
        w->setVisible(v);
}

} // namespace

// Shows the request's fields and tab 5 when the order has a connection request. Otherwise it hides
// the economia fields and remembers nothing, so vCargaPedidoLigacao is not set here.
void FrmOS_Baixa::preenchePedidoLigacao(const baixa::CargaOS &k)
{
    const std::initializer_list<QWidget *> economia = {
        Label_36, Mskreservatorio, MskEconomia_domiciliar, MskTipo_Domiciliar, MskEconomia_Comercial, MskTipo_Comercial,
        MskEconomia_Industria, MskTipo_Industria, MskEconomia_Publica, MskTipo_Publica, MskEconomia_Outros,
        MskTipo_Outros, Label_29, Label_30, Label_31, Label_32, Label_34, Label_35};
    const bool rel = ChkHabilitarOSrelacionada->isChecked();
    if (!vPedidoLigacao) {
        LstOS_Classif->setMaximumHeight(bxPx(rel ? 1260 : 2940));
        cgMostraTodos(economia, false);
        return;
    }
    const db::Row &p = rsPedidoLigacao;
    Tabela->setTabVisible(5, true);
    // The list gets a lower ceiling while the economia fields are shown: 2460 instead of 2940, or
    // 1020 instead of 1260 with ChkHabilitarOSrelacionada checked.
    LstOS_Classif->setMaximumHeight(bxPx(rel ? 1020 : 2460));
    cgMostraTodos(economia, true);
    if (temLinha(rsDadosAdicionais02) && ganchos.BuscaDadosAdicionaisUsuario02)
        ganchos.BuscaDadosAdicionaisUsuario02();
    // Here the key is the request's number and year, with true; preencheDadosTecnicos uses the
    // connection code, with false.
    lembraDadosTecnicos({p.integer("num_pedido"), p.integer("ano_pedido")}, true);
    if (p.integer("Condominio") == 3)
        cgMostraTodos({mskCodLigacao_HidromMestre, CmdAddHidrom_Mestre, Label1_50}, true);
    mostraCaixas(k.pedido);
    // Taken after mostraCaixas, so the row is remembered together with the values of the filled
    // boxes. Taken earlier, a box the clerk never touched could pass for a changed one.
    vCargaPedidoLigacao = baixa::LembraPedidoLigacao(p, valoresPedidoLigacao());
}

// Has to follow preenchePedidoLigacao, which hides these fields when there is no connection
// request. Label_36 and Mskreservatorio are not in this list and stay as that method left them.
void FrmOS_Baixa::preencheEconomias(const baixa::CargaOS &k)
{
    if (!k.economias.mostra)
        return;
    LstOS_Classif->setMaximumHeight(bxPx(ChkHabilitarOSrelacionada->isChecked() ? 1020 : 2460));
    cgMostraTodos({MskEconomia_domiciliar, MskTipo_Domiciliar, MskEconomia_Comercial, MskTipo_Comercial,
                   MskEconomia_Industria, MskTipo_Industria, MskEconomia_Publica, MskTipo_Publica, MskEconomia_Outros,
                   MskTipo_Outros, Label_29, Label_30, Label_31, Label_32, Label_34, Label_35},
                  true);
    mostraCaixas(k.economias);
}

// For an order opened through OptPorOS_Antiga the type is text in the order's own row; otherwise
// it comes from the row of the request type.
void FrmOS_Baixa::preencheTipo()
{
    TxtTipo_Requerimento->setText(OptPorOS_Antiga->isChecked() ? rsOS.text("natureza")
                                                                : rsTipoRequerimento.text("Descricao"));
}

// Copies the lists' codes and the current choices into plain values, so the closing's value can be
// built without touching a widget. The codes keep the order of the lists, and equipeMantida is the
// selected part of equipesDaLista.
baixa::MantidoNaJanela FrmOS_Baixa::mantidoNaJanela() const
{
    baixa::MantidoNaJanela m;
    m.textoOS = MskNum_OS->text();
    m.porEquipe = OptPorEquipe->isChecked();
    for (int i = 0; i < LstEquipeExec->count(); ++i) {
        m.equipesDaLista << codigoItem(LstEquipeExec->item(i));
        if (LstEquipeExec->item(i)->isSelected())
            m.equipeMantida << m.equipesDaLista.back();
    }
    for (int i = 0; i < CmbVeiculo->count(); ++i)
        m.veiculos << codigoItem(CmbVeiculo, i);
    // preencheVeiculoResultado reads the codes with the same last argument, 4; the two must agree,
    // or the impediment is not found again.
    for (int i = 0; i < Cmbimpedimentos->count(); ++i)
        m.impedimentos << codigoItem(Cmbimpedimentos, i, 4);
    for (int i = 0; i < Cmb_AltTipo_Cobranca->count(); ++i)
        m.tiposCobranca << Cmb_AltTipo_Cobranca->itemText(i);
    return m;
}

void FrmOS_Baixa::preencheEquipes(const baixa::FechamentoCarregado &v)
{
    // A closed order says how it was executed; the other choice fills the list again.
    if (rsOS.text("situacao").trimmed() != "0") {
        LstEquipeExec->clearSelection();
        (v.f.porEquipe ? OptPorEquipe : OptPorEquipeMembro)->setChecked(true);
    }
    // Added after the choice above, which fills the list again and would drop them, and before the
    // loop below, which can select only teams that are in the list.
    for (const baixa::LinhaCarga &l : v.equipesInativas) {
        auto *it = new QListWidgetItem(l.texto);
        it->setData(Qt::UserRole, l.codigo);
        LstEquipeExec->addItem(it);
    }
    for (int i = 0; i < LstEquipeExec->count(); ++i) {
        QListWidgetItem *it = LstEquipeExec->item(i);
        if (!it->isSelected() && v.f.equipe.contains(codigoItem(it))) {
            it->setSelected(true);
            // The Select flag adds to the selection. Without it, making this item current could
            // drop the teams selected in earlier turns.
            LstEquipeExec->setCurrentItem(it, QItemSelectionModel::Select);
        }
    }
}

void FrmOS_Baixa::preencheExecucao()
{
    if (vPedidoLigacao && rsPedidoLigacao.integer("Condominio") == 3) {
        mskCodLigacao_HidromMestre->show();
        CmdAddHidrom_Mestre->show();
    }
}

// Without following requests the list and its buttons stay untouched. With seguintesFeitos the
// list can only be read, as adding and removing are switched off.
void FrmOS_Baixa::preencheRequerimentosOS(const baixa::CargaOS &k)
{
    if (k.seguintes.isEmpty())
        return;
    lstTipo_RequerimentoOS->clear();
    if (k.seguintesFeitos) {
        cmdAdicionarRequerimento->setEnabled(false);
        cmdExcluirRequerimento->setEnabled(false);
    }
    for (const baixa::LinhaCarga &l : k.seguintes) {
        auto *it = new QListWidgetItem(l.texto);
        it->setData(Qt::UserRole, l.codigo);
        lstTipo_RequerimentoOS->addItem(it);
    }
}

void FrmOS_Baixa::preencheHidrometro(const baixa::CargaOS &k, const baixa::FechamentoCarregado &v)
{
    TxtNum_hidrometro->setText(v.f.hidrometro);
    txtdiametro_hidr->setEditText(v.f.diametroHidr);
    // Setting an equal text would still move the cursor and empty the undo history.
    if (MskLeitura_hidrometro->text() != v.f.leitura.texto)
        MskLeitura_hidrometro->setText(v.f.leitura.texto);
    txtdiametro_hidr->setEnabled(v.diametroAberto);

    // First the layout without the button, since an earlier order may have left the other one.
    // With trocaPorBotao the box then shrinks from 1400 to 1140, which leaves 260 for the button.
    TxtNum_hidrometro->setFixedWidth(bxPx(1400));
    CmdLiberaAlteracaoHD->hide();
    const bool troca = rsTipoRequerimento.text("PermiteTrocaHD").trimmed() == "S";
    // The box opens at once only when the type allows the change and no button guards it; with the
    // button it starts disabled.
    const bool aberto = troca && !k.trocaPorBotao;
    TxtNum_hidrometro->setEnabled(aberto);
    TxtNum_hidrometro->setBackgroundRole(aberto ? QPalette::Base : QPalette::Button);
    if (k.trocaPorBotao) {
        TxtNum_hidrometro->setFixedWidth(bxPx(1140));
        CmdLiberaAlteracaoHD->show();
    }
    // Three cases: no value leaves the previous reading's box and text alone, true makes it
    // read-only and takes it out of the tab order, false opens it for typing.
    if (!v.leituraAnteriorFixa)
        return;
    const bool fixa = *v.leituraAnteriorFixa;
    MskLeitura_hidrometroAnt->setReadOnly(fixa);
    MskLeitura_hidrometroAnt->setBackgroundRole(fixa ? QPalette::Button : QPalette::Base);
    MskLeitura_hidrometroAnt->setFocusPolicy(fixa ? Qt::NoFocus : Qt::StrongFocus);
    MskLeitura_hidrometroAnt->setText(v.f.leituraAnterior.texto);
}

void FrmOS_Baixa::preencheVeiculoResultado(const baixa::CargaOS &k, const baixa::FechamentoCarregado &v)
{
    // Looked up by code; a code the list lacks leaves the current choice.
    if (v.f.veiculo)
        for (int i = 0; i < CmbVeiculo->count(); ++i)
            if (codigoItem(CmbVeiculo, i) == *v.f.veiculo)
                CmbVeiculo->setCurrentIndex(i);
    // A vehicle no longer active is offered, not chosen.
    if (v.veiculoInativo) {
        // An empty combo box selects the first item it is given. With no vehicle listed, atual is
        // -1, addItem() moves the index to 0, and the restore puts it back to -1.
        const int atual = CmbVeiculo->currentIndex();
        CmbVeiculo->addItem(v.veiculoInativo->texto, v.veiculoInativo->codigo);
        CmbVeiculo->setCurrentIndex(atual);
    }
    mostraCaixas(k.resultado);
    if (v.f.impedimento)
        for (int i = 0; i < Cmbimpedimentos->count(); ++i)
            if (codigoItem(Cmbimpedimentos, i, 4) == *v.f.impedimento)
                Cmbimpedimentos->setCurrentIndex(i);
}

void FrmOS_Baixa::preencheMapa(const baixa::FechamentoCarregado &v)
{
    if (!v.f.comMapa)
        return;
    cgMostraTodos({LblMapaCad, Txtquadrante_zona, Msksub_quadrante_rota, MskSequencia}, true);
    // Only a route type of "2" shows these five boxes, but the loop below fills all eight, hidden
    // or not.
    if (vTipoRotaLeit == "2")
        cgMostraTodos({Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote}, true);
    const baixa::Fechamento &f = v.f;
    for (const auto &[caixa, texto] :
         {std::pair{Txtquadrante_zona, f.zona}, {Msksub_quadrante_rota, f.subRota.texto}, {Msksetor, f.setor.texto},
          {Mskquadra, f.quadra.texto}, {Txtsub_quadra, f.subQuadra}, {Msklote, f.lote.texto},
          {Txtsub_lote, f.subLote}, {MskSequencia, f.sequencia.texto}})
        if (caixa->text() != texto)
            caixa->setText(texto);
    // A proposal shown is saved as though the clerk typed it.
    vCargaMapa = v.mapaCarregado;
}

void FrmOS_Baixa::preencheClassificacoes(const baixa::FechamentoCarregado &v)
{
    for (const baixa::LinhaCarga &l : v.classificacoes) {
        auto *it = new QListWidgetItem(l.texto);
        it->setData(Qt::UserRole, l.codigo);
        LstOS_Classif->addItem(it);
        // Comes after addItem() because an item outside a list cannot be selected.
        it->setSelected(v.f.classificacoes.contains(l.codigo));
    }
    if (LstOS_Classif->count() > 0)
        LstOS_Classif->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    PnlSituacao->setText(baixa::TextoSituacao(vDesconto, vParcelas));
}

// Each row opens the boxes of its kind of change and ticks that kind's check box. Kind 5 takes its
// values from the closing's value f and not from the row's text.
void FrmOS_Baixa::preencheAba6(const baixa::CargaOS &k, const baixa::Fechamento &f)
{
    const db::Rows &itens = k.altCad;
    if (itens.isEmpty())
        return;
    Tabela->setTabVisible(6, true);
    for (const db::Row &l : itens) {
        const QString alt = l.text("alteracao");
        switch (l.integer("Tipo_AltCad")) {
        case 5: {
            const baixa::Economias &e = f.economiasAlt;
            for (const auto &[caixa, valor] : {std::pair{MskEconomia_dom2, &e.dom}, {msktipo_dom, &e.tipoDom},
                                               {MskEconomia_com2, &e.com}, {msktipo_com, &e.tipoCom},
                                               {MskEconomia_ind2, &e.ind}, {msktipo_ind, &e.tipoInd},
                                               {MskEconomia_pub2, &e.pub}, {msktipo_pub, &e.tipoPub},
                                               {MskEconomia_out2, &e.out}, {msktipo_out, &e.tipoOut}}) {
                caixa->setEnabled(true);
                if (caixa->text() != valor->texto)
                    caixa->setText(valor->texto);
            }
            ChkAlt_Economias->setChecked(true);
            break;
        }
        case 10: {
            CmbServico->setEnabled(true);
            cgEscolheTexto(CmbServico, baixa::TextoServicoAltCad(alt));
            ChkAlt_Servico->setChecked(true);
            break;
        }
        case 11:
            Cmb_AltTipo_Cobranca->setEnabled(true);
            // Trimmed because the lookup is exact: a trailing space in the row would leave nothing
            // chosen.
            cgEscolheTexto(Cmb_AltTipo_Cobranca, alt.trimmed());
            ChkAlt_TipoCobranca->setChecked(true);
            break;
        case 17: {
            CmbConvenio->clear();
            for (const baixa::LinhaCarga &c : k.convenios)
                CmbConvenio->addItem(c.texto, c.codigo);
            ChkAlt_Convenio->setChecked(true);
            // Offers the first agreement, or nothing when the list came back empty; the row's own
            // text is not used to choose.
            CmbConvenio->setCurrentIndex(CmbConvenio->count() > 0 ? 0 : -1);
            break;
        }
        default: break;
        }
    }
    // A second pass, so that valorAltCad is called only after the first has set the boxes of every
    // row.
    for (const db::Row &l : itens)
        if (const int tipo = int(l.integer("Tipo_AltCad")); baixa::AltCadLembrado(tipo))
            vCargaAltCad.insert(tipo, baixa::LembraAltCad({vNum_Requerimento, vData_Ref_Requerimento}, l, valorAltCad(tipo)));
}

// Lists the paving rows and adds up their areas, Local 1 as street and the rest as pavement. Areas
// of 6 and 4 with Local 1 and one of 3 with another Local give 10 in TxtTotalRua and 3 in
// TxtTotalCalcada.
void FrmOS_Baixa::preencheAba4(const db::Rows &linhas)
{
    if (linhas.isEmpty())
        return;
    Tabela->setTabVisible(4, true);
    db::Dinheiro rua, calcada;
    // These tell a total of zero from no rows at all: with none, the total's box is left as it is.
    bool temRua = false, temCalcada = false;
    for (const db::Row &l : linhas) {
        const baixa::LinhaPavimento p{l.integer("Local") == 1, l.text("TipoPiso"), db::Dinheiro::deVariant(l.value("Dimensao01")),
                                      db::Dinheiro::deVariant(l.value("Dimensao02"))};
        LstDimensoes->addItem(baixa::EscreveLinhaPavimento(p));
        (p.rua ? rua : calcada) += baixa::AreaPavimento(p);
        (p.rua ? temRua : temCalcada) = true;
    }
    if (temRua)
        TxtTotalRua->setText(baixa::NumeroBr(rua, 2));
    if (temCalcada)
        TxtTotalCalcada->setText(baixa::NumeroBr(calcada, 2));
}

void FrmOS_Baixa::preencheAba9(const baixa::CargaOS &k)
{
    if (!mostraAba(9, k.aba9))
        return;
    // As with the connection request, remembered only once mostraAba has filled the boxes.
    vCargaAdic07 = baixa::LembraAdic07({vNum_Requerimento, vData_Ref_Requerimento}, k.pedidoAdic07, valoresAdic07());
}

void FrmOS_Baixa::preencheAba10(const QVector<baixa::PerguntaCarga> &linhas)
{
    if (linhas.isEmpty())
        return;
    Tabela->setTabVisible(10, true);
    // Row 0 is left as it is and the questions begin below it. The lambda holds linha by
    // reference, so it writes to the current row.
    int linha = 1;
    auto cel = [&](int col, const QString &t) { GradeVistoria->setItem(linha, col, new QTableWidgetItem(t)); };
    for (const baixa::PerguntaCarga &l : linhas) {
        // setItem() cannot place a cell beyond the last row. With 5 rows, the first four questions
        // take rows 1 to 4; the fifth finds linha at 5 and the grid grows to 10.
        if (linha >= GradeVistoria->rowCount())
            GradeVistoria->setRowCount(GradeVistoria->rowCount() + 5);
        cel(0, l.pergunta);
        // Options and answers alternate after the question in column 0: k = 0 takes columns 1 and
        // 2, k = 9 takes 19 and 20, so the grid needs 21 columns.
        for (int k = 0; k < 10; ++k) {
            cel(2 * k + 1, l.opcoes[k]);
            cel(2 * k + 2, l.respostas[k]);
        }
        ++linha;
    }
}

// Fills tab 5 for an existing connection. With a connection request preenchePedidoLigacao has
// already done so, and a second run would replace the key remembered there.
void FrmOS_Baixa::preencheDadosTecnicos()
{
    if (rsRequerimento.integer("Cod_ligacao") <= 0 || vPedidoLigacao || !vTemDadosTecnicos)
        return;
    Tabela->setTabVisible(5, true);
    if (temLinha(rsDadosAdicionais02) && ganchos.BuscaDadosAdicionaisUsuario02)
        ganchos.BuscaDadosAdicionaisUsuario02();
    lembraDadosTecnicos({rsRequerimento.integer("Cod_ligacao")}, false);
}

// Mantem restores the states read before the load, while the other answers set all four controls
// outright. SoResultado leaves just the commit and CmbDeferimento usable. The notice comes after
// the controls are set.
void FrmOS_Baixa::aplicaPermissao()
{
    baixa::Aviso aviso;
    switch (baixa::PermissaoBaixa(*this, aviso)) {
    case baixa::Permissao::Mantem:
        habilitaBotoes(ativoAntes_[0], ativoAntes_[1], ativoAntes_[2], ativoAntes_[3]);
        break;
    case baixa::Permissao::Todos: habilitaBotoes(true, true, true, true); break;
    case baixa::Permissao::Nenhum: habilitaBotoes(false, false, false, false); break;
    case baixa::Permissao::SoResultado: habilitaBotoes(true, false, false, true); break;
    }
    if (!aviso.vazio())
        mostra(aviso);
}

void FrmOS_Baixa::preencheAdicionaisHidrometro()
{
    if (vNum_Requerimento > 0 && vTemDadosAdicionais) {
        if (ganchos.Ve_se_existe_DadosAdic)
            ganchos.Ve_se_existe_DadosAdic();
        Tabela->setTabVisible(11, true);
    }
    const bool medidor = rsTipoRequerimento.text("TrataHD_Dif").trimmed() == "S";
    if (medidor && ganchos.CarregaHidrometro)
        ganchos.CarregaHidrometro(vHidrometroUsuario);
    // Set both ways, so unlike the tabs shown through mostraAba this one is also hidden when the
    // type does not ask for it.
    Tabela->setTabVisible(13, medidor);
}

} // namespace rq
