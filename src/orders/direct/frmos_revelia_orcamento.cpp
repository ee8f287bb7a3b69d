// FrmOs_Revelia: the request type, the budget tab, the payment tab and the
// screen record its saves write.

#include "orders/direct/frmos_revelia.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/erros.h"
#include "common/mascaras.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/direct/gravacao_revelia.h"
#include "orders/direct/orcamento_revelia.h"
#include "requests/common/entrada.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/precos.h"
#include "requests/common/valores.h"
#include "requests/misc/diversos.h"
#include "schema/esquema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace rq {

namespace {

const char *kDadosOrc = "Controle de Dados";
// The key that ties the callbacks registered in ligaOrcamento() to the window opened by
// CmdAdicionar_Orcamento_Click(). Both must use the same number.
constexpr int kValoresOrc = 7;

// Empty or unreadable text counts as zero, so callers need no check of their own.
db::Dinheiro valorDaCaixaOrc(const QLineEdit *c)
{
    return requests::LeValor(c->text()).value_or(db::Dinheiro());
}

} // namespace

void FrmOs_Revelia::ligaOrcamento()
{
    connect(CmbTipo_Cobranca, &QComboBox::currentIndexChanged, this, [this] { CmbTipo_Cobranca_Click(); });
    connect(CmdAdicionar_Orcamento, &QPushButton::clicked, this, &FrmOs_Revelia::CmdAdicionar_Orcamento_Click);
    connect(CmdRemover_orcamento, &QPushButton::clicked, this, &FrmOs_Revelia::CmdRemover_orcamento_Click);
    connect(LstServicos_e_Materiais, &QListWidget::itemDoubleClicked, this,
            &FrmOs_Revelia::CmdRemover_orcamento_Click);
    connect(cmdPercentualEntrada, &QPushButton::clicked, this, &FrmOs_Revelia::cmdPercentualEntrada_Click);
    // The quote key types nothing in these boxes.
    for (QLineEdit *c : {Txtdesconto, TxtCopias})
        c->setProperty("semApostrofo", true);
    TxtParcelas->setMaxLength(4);

    requests::ChamadorValores chamador;
    chamador.recebe = [this](const requests::ItemValores &i) {
        // Atualiza_Orcamento() takes the quantity by non-const reference and the item is const,
        // hence the copy.
        db::Dinheiro qtde = i.qtde;
        Atualiza_Orcamento(i.mudanca, i.codigo, qtde, {}, i.adicionar, i.valor);
    };
    chamador.focaBotao = [this] { CmdAdicionar_Orcamento->setFocus(); };
    requests::registraChamadorValores(kValoresOrc, std::move(chamador));
}

// ---- the request type ----

void FrmOs_Revelia::CmbTipo_OS_LostFocus()
{
    // With a request number on screen the type belongs to that request, so leaving the combo does
    // not reset its budget and charge.
    if (TxtNum_requerimento->text().trimmed().isEmpty())
        Define_TipoCobranca(3);
}

// Loads the type's keys and then rebuilds what depends on them. Mode 3 looks the type up by the
// combo's text and starts from default values; other modes look it up by the stored code. False
// comes back just when a stored code gives no type; in mode 3 an unknown text warns, keeps the
// defaults and still returns true.
bool FrmOs_Revelia::Define_TipoCobranca(int vModo, qint64 codigoArmazenado)
{
    std::optional<revelia::TipoRevelia> tipo;
    Protecao p;
    if (vModo == 3) {
        // 1. The values of no type.
        Cod_requerimento = 0;
        emite_protocolo = emite_requerimento = emite_Conta = "N";
        emite_os = "S";
        Informa_Contas_e_Consumo = corte_relig = UsoObrigCodLig = "N";
        emite_vistoria = "00N00";
        TipoCobrPadrao = 1;
        // s25 is carried over the reset. It changes later if a type is found, since that type
        // brings its own full set of sections.
        const bool s25 = vSecoes.s25;
        vSecoes = SecoesOS();
        vSecoes.s25 = s25;
        // 2.
        const QString texto = CmbTipo_OS->currentText().trimmed();
        if (!texto.isEmpty()) {
            p([&] { tipo = revelia::TipoPorDescricao(ConexaoRequerimento(), texto); });
            if (!tipo) {
                caixa::Beep();
                caixa::MsgBox(u("Erro na procura...!"), caixa::Critico, kDadosOrc);
            }
        }
    } else {
        p([&] { tipo = revelia::TipoPorCodigo(ConexaoRequerimento(), codigoArmazenado); });
        if (!tipo) {
            caixa::Beep();
            caixa::MsgBox(u("Tipo de requerimento ") + zeros(codigoArmazenado, 3) +
                              u(" não encontrado. Processo interrompido...!"),
                          caixa::Critico, kDadosOrc);
            // The load stops here, but the screen state is refreshed as after any type.
            Habilita_Opcoes(1);
            return false;
        }
    }
    if (tipo) {
        const ChavesTipo &c = tipo->chaves;
        Cod_requerimento = c.Cod_Requerimento;
        emite_protocolo = c.Emite_Protocolo.trimmed();
        emite_requerimento = c.Emite_Requerimento.trimmed();
        emite_Conta = c.Emite_Conta.trimmed();
        emite_os = tipo->emiteOS.trimmed();
        Informa_Contas_e_Consumo = c.Informa_Contas_e_Consumo.trimmed();
        corte_relig = tipo->corteRelig.trimmed();
        emite_vistoria = tipo->emiteVistoria.trimmed();
        UsoObrigCodLig = c.UsoObrigCodLig.trimmed();
        verificaReqLograd = c.VerificaReqLograd;
        // A loaded request keeps the present default charge, because encheCobranca(false) selects
        // nothing and does not use it.
        if (vModo == 3)
            TipoCobrPadrao = c.TipoCobrPadrao;
        TxtTempoExecucao->setText(tipo->textoTempo);
        vSecoes = tipo->secoes;
    }
    if (vModo == 3) {
        // 3.-4. The budget follows the type, unless the clerk keeps it.
        const bool insercao = CmdDiversos->text() == "I&nserir";
        if (insercao || caixa::MsgBox(u("A alteração do tipo de requerimento poderá interferir no orçamento já "
                                        "cadastrado.") +
                                          "\r\n\r\n" + u("Deseja permanecer com o orçamento já cadastrado?"),
                                      caixa::SimNao, kDadosOrc) == caixa::No) {
            LstServicos_e_Materiais->clear();
            for (QLineEdit *c : {TxtValor, TxtValor_a_pagar, TxtVr_parcelas})
                c->clear();
            // Needs the code set above, and runs before the charge list is filled, so the charge
            // rule already sees the new budget lines.
            Atualiza_PreOrcamento(Cod_requerimento);
        }
        // 5.
        encheCobranca(true);
    } else {
        // Fills the list with no entry chosen, which also means no recalculation over a loaded
        // request's amounts.
        encheCobranca(false);
    }
    Habilita_Opcoes(1);
    return true;
}

void FrmOs_Revelia::encheCobranca(bool seleciona)
{
    {
        // The blocker lives just for this inner block: clearing and filling must not run the
        // charge rule, while the selection further down must.
        const QSignalBlocker b(CmbTipo_Cobranca);
        CmbTipo_Cobranca->clear();
        CmbTipo_Cobranca->addItems(diversos::ItensCobrancaCarregado(emite_Conta, Informa_Contas_e_Consumo));
        CmbTipo_Cobranca->setCurrentIndex(seleciona ? 0 : -1);
    }
    if (!seleciona)
        return;
    // Index 0 is already current, so setting it again would send no signal. For that case, and
    // when the default is not in the list (-1), the rule is called directly on the first entry.
    const int padrao = CmbTipo_Cobranca->findText(diversos::TextoCobranca(TipoCobrPadrao));
    if (padrao > 0)
        CmbTipo_Cobranca->setCurrentIndex(padrao); // runs the choice's rule
    else
        CmbTipo_Cobranca_Click();
}

// Applies the chosen charge: refuses the one without charge while the budget has lines, locks the
// entry boxes for charge 2, and recalculates.
void FrmOs_Revelia::CmbTipo_Cobranca_Click()
{
    const QString texto = CmbTipo_Cobranca->currentText().trimmed();
    if (texto.toUpper() == u("SEM COBRANÇA") && LstServicos_e_Materiais->count() > 0 && !avisandoCobranca_) {
        caixa::MsgBox(u("Atenção! Existem serviços com cobrança lançados para este requerimento.") + "\r\n" +
                          u("Para não emitir cobrança, remova os serviços listados na aba Orçamento e marque "
                            "novamente esta opção."),
                      caixa::Exclamacao, kDadosOrc);
        // Back to the first entry; when that is this one, warned once.
        avisandoCobranca_ = true;
        // If the index really changes, setCurrentIndex(0) runs this method again inside the call
        // and that inner run does the recalculation, so the outer one returns. If it was already 0
        // no signal comes, and the outer run has to finish the work.
        const bool mesma = CmbTipo_Cobranca->currentIndex() == 0;
        CmbTipo_Cobranca->setCurrentIndex(0);
        avisandoCobranca_ = false;
        if (!mesma)
            return;
    }
    const bool osParcelada = CmbTipo_Cobranca->currentText().trimmed() == diversos::TextoCobranca(2);
    // Zeroed before Calcula_Parcelas() below, which reads the entry box as its input.
    if (osParcelada) {
        TxtValorEntrada->setText("0,00");
        TxtVr_parcelas->setText("0,00");
    }
    TxtValorEntrada->setEnabled(!osParcelada);
    cmdPercentualEntrada->setEnabled(!osParcelada);
    Calcula_Parcelas(false);
}

// ---- the budget list ----

QStringList FrmOs_Revelia::linhasOrcamento() const
{
    // The list's texts are the budget itself: totals, changes and the save read the amounts back
    // from them, so a line's layout must stay one that revelia::LeLinha() can read.
    QStringList out;
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        out << LstServicos_e_Materiais->item(i)->text();
    return out;
}

void FrmOs_Revelia::poeLinhasOrcamento(const QStringList &linhas)
{
    LstServicos_e_Materiais->clear();
    LstServicos_e_Materiais->addItems(linhas);
}

void FrmOs_Revelia::Atualiza_PreOrcamento(qint64 codRequerimento)
{
    QVector<revelia::ItemPreOrcamentoRevelia> itens;
    Protecao p;
    if (!p([&] { itens = revelia::PreOrcamento(ConexaoRequerimento(), codRequerimento); }))
        return;
    // Goes item by item through the same path as a clerk's addition, so the fit check and the
    // recalculation apply here too. On a failed read the list stays as it is.
    for (revelia::ItemPreOrcamentoRevelia &i : itens)
        Atualiza_Orcamento(u("Inclusão"), i.codigo, i.qtde, {}, true, {});
}

// Changes one service in the budget. The adjustment works on a copy of the lines, which goes back
// to the list just when it is done, so a database failure or a line that does not fit leaves the
// old budget standing. An operation text that is not recognised is ignored.
void FrmOs_Revelia::Atualiza_Orcamento(const QString &vOperacao, qint64 vCod_servico, db::Dinheiro &vQtde,
                                       db::Dinheiro vValorArmazenado, bool vAdicionar, db::Dinheiro vValorDigitado)
{
    const std::optional<revelia::Operacao> op = revelia::OperacaoDe(vOperacao);
    if (!op)
        return;
    QStringList linhas = linhasOrcamento();
    revelia::Ajuste r = revelia::Ajuste::Feito;
    Protecao p;
    if (!p([&] {
            r = revelia::AjustaOrcamento(ConexaoRequerimento(), linhas, *op, vCod_servico, vQtde, vValorArmazenado,
                                         vAdicionar, vValorDigitado);
        }))
        return;
    if (r == revelia::Ajuste::NaoCabe) {
        caixa::Beep();
        caixa::MsgBox(u("O nome, a quantidade, as horas ou o valor do serviço não cabem na linha do orçamento. "
                        "Verifique...!"),
                      caixa::Critico, kDadosOrc);
    } else {
        poeLinhasOrcamento(linhas);
    }
    // The selection is dropped so that the next removal needs a fresh choice and cannot fall on a
    // line that took the old one's place.
    LstServicos_e_Materiais->clearSelection();
    LstServicos_e_Materiais->setCurrentRow(-1);
    Calcula_Parcelas(false);
}

void FrmOs_Revelia::CmdAdicionar_Orcamento_Click()
{
    FrmAdicionar_Valores::Abre(kValoresOrc);
}

void FrmOs_Revelia::CmdRemover_orcamento_Click()
{
    QListWidgetItem *it = LstServicos_e_Materiais->currentItem();
    // A list can keep a current item that is not selected, so both are tested. Without the second
    // test a line that is not highlighted could be removed.
    if (!it || !it->isSelected()) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum serviço ou material selecionado. Verifique...!"), caixa::Informacao, kDadosOrc);
        return;
    }
    const revelia::LinhaRevelia l = revelia::LeLinha(it->text());
    db::Dinheiro qtde = l.qtde;
    Atualiza_Orcamento(u("Exclusão"), l.codigo, qtde, {}, true, {});
}

// ---- instalments ----

void FrmOs_Revelia::Calcula_Parcelas(bool vEntradaDigitada)
{
    // Gathers the inputs from the screen, leaves the sums to revelia::Calcula_Parcelas() and
    // writes the results back, formatted, into the same boxes. Input boxes are overwritten too: a
    // discount, entry or instalment count may come back changed.
    revelia::EntradaCalculo e;
    e.total = revelia::SomaLinhas(linhasOrcamento());
    // With no charge chosen the calculation gets an empty text.
    e.tipoCobranca = CmbTipo_Cobranca->currentIndex() < 0 ? QString() : CmbTipo_Cobranca->currentText();
    e.desconto = Txtdesconto->text();
    e.parcelas = TxtParcelas->text();
    e.entrada = TxtValorEntrada->text();
    e.entradaDigitada = vEntradaDigitada;
    const revelia::Calculo c = revelia::Calcula_Parcelas(e);
    // While this is down, the checks of instalments, entry and discount return at once, so writing
    // the boxes cannot start another recalculation. It must go up again on every way out, or those
    // checks stay off.
    vRecalculoLiberado = false;
    TxtValor->setText(revelia::FormataValor(c.total));
    TxtValor_a_pagar->setText(revelia::FormataValor(c.aPagar));
    TxtVr_parcelas->setText(revelia::FormataValor(c.vrParcelas));
    TxtValorEntrada->setText(revelia::FormataValor(c.entrada));
    Txtdesconto->setText(revelia::FormataValor(c.desconto));
    TxtParcelas->setText(zeros(c.parcelas, 3));
    vRecalculoLiberado = true;
}

void FrmOs_Revelia::Valida_Parcelas()
{
    // While an order is being shown its stored values are left alone, so no question comes up and
    // nothing is recalculated.
    if (!vRecalculoLiberado || vExibindoOS)
        return;
    const QString t = TxtParcelas->text().trimmed();
    bool numero = false;
    const int n = t.toInt(&numero);
    // Text that is no whole number, or a negative one, becomes 001. A valid 5 becomes 005, and 0
    // stands just after the clerk confirms it.
    if (!numero || n < 0) {
        TxtParcelas->setText("001");
    } else if (n != 0) {
        TxtParcelas->setText(zeros(n, 3));
    } else {
        const bool sim = caixa::MsgBox(u("Atenção...! A parcela 0 (zero) fará com que as contas existentes sejam "
                                         "canceladas. Deseja prosseguir?"),
                                       caixa::SimNao, kDadosOrc) == caixa::Yes;
        TxtParcelas->setText(sim ? "000" : "001");
    }
    Calcula_Parcelas(false);
}

void FrmOs_Revelia::TxtParcelas_LostFocus()
{
    Valida_Parcelas();
}

void FrmOs_Revelia::SpbParcelas_UpClick()
{
    // A negative reading is raised to 0 first, so the result is at least 001; 002 becomes 003.
    TxtParcelas->setText(zeros(qMax(0, revelia::LeParcelas(TxtParcelas->text())) + 1, 3));
    depoisDasSetas();
}

void FrmOs_Revelia::SpbParcelas_DownClick()
{
    bool numero = false;
    const int n = TxtParcelas->text().trimmed().toInt(&numero);
    // The arrow takes 003 to 002 and stops at 001, so it does not lead to the zero that cancels
    // bills; that one has to be typed and confirmed.
    if (numero && n > 1)
        TxtParcelas->setText(zeros(n - 1, 3));
    else if (numero && n <= 0)
        TxtVr_parcelas->setText("0,00");
    depoisDasSetas();
}

// After an arrow: the entry is typed only when there are several
// instalments (or none).
void FrmOs_Revelia::depoisDasSetas()
{
    // Unreadable text converts to 0 and so leaves the entry box open, like a real 0.
    const bool livre = TxtParcelas->text().trimmed().toInt() != 1;
    TxtValorEntrada->setEnabled(livre);
    TxtValorEntrada->setBackgroundRole(livre ? QPalette::Base : QPalette::Button);
    Calcula_Parcelas(false);
}

void FrmOs_Revelia::TxtValorEntrada_LostFocus()
{
    const int n = TxtParcelas->text().trimmed().toInt();
    if (TxtValorEntrada->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("Atenção!") + "\r\r" + u("O valor de entrada não pode ser vazio. Verifique...!"),
                      caixa::Exclamacao, "Controle de dados");
        // With several instalments the clerk must type the entry, so the focus goes back.
        // Otherwise the entry is simply the instalment's value.
        if (n > 1)
            devolveFoco(TxtValorEntrada);
        else
            TxtValorEntrada->setText(TxtVr_parcelas->text());
        return;
    }
    if (!vRecalculoLiberado || vExibindoOS)
        return;
    const db::Dinheiro aPagar = valorDaCaixaOrc(TxtValor_a_pagar);
    // With nothing to pay there is no amount to check an entry against, so it becomes zero without
    // a message.
    if (aPagar <= db::Dinheiro()) {
        TxtValorEntrada->setText("0,00");
        return;
    }
    const std::optional<db::Dinheiro> entrada = requests::LeValor(TxtValorEntrada->text());
    // The optional is passed on whole, so text that is no amount is judged by the same rule as a
    // wrong amount. An empty answer means the entry is accepted.
    const QString recusa = requests::RecusaEntrada(entrada, aPagar, n);
    if (!recusa.isEmpty()) {
        caixa::MsgBox(recusa, caixa::Critico, kDadosOrc);
        TxtValorEntrada->clear();
        devolveFoco(TxtValorEntrada);
        return;
    }
    // True marks the entry as typed by the clerk; the other recalculations in this code pass
    // false.
    Calcula_Parcelas(true);
}

void FrmOs_Revelia::cmdPercentualEntrada_Click()
{
    const std::optional<db::Dinheiro> entrada = requests::PedePercentualEntrada(
        TxtParcelas->text().trimmed().toInt(), TxtValor_a_pagar->text(), kDadosOrc);
    if (!entrada)
        return;
    TxtValorEntrada->setText(revelia::FormataValor(*entrada));
    // The amount worked out from the percentage passes the same checks as a typed one. A cancelled
    // request returns earlier and leaves the box as it was.
    TxtValorEntrada_LostFocus();
}

void FrmOs_Revelia::Txtdesconto_LostFocus()
{
    if (!vRecalculoLiberado || vExibindoOS)
        return;
    const QString t = Txtdesconto->text().trimmed();
    // An empty box means no discount and is not an error; unreadable text goes back to 0,00 with
    // the focus.
    const std::optional<db::Dinheiro> d = t.isEmpty() ? std::optional<db::Dinheiro>(db::Dinheiro())
                                                      : requests::LeValor(t);
    if (!d) {
        Txtdesconto->setText("0,00");
        devolveFoco(Txtdesconto);
        return;
    }
    // Both ends are allowed: 0 and 95 pass, 95,01 is refused.
    if (*d < db::Dinheiro() || *d > db::Dinheiro::deInteiro(95)) {
        caixa::MsgBox(u("Percentual inválido!"), caixa::Informacao, "Controle de dados");
        Txtdesconto->setText("0,00");
        devolveFoco(Txtdesconto);
        return;
    }
    Txtdesconto->setText(revelia::FormataValor(*d));
    Calcula_Parcelas(false);
}

// ---- the rows of a save ----

revelia::DadosOSRevelia FrmOs_Revelia::DadosTela() const
{
    // Takes a copy of the screen so that the save routines need no widgets. Texts go over mostly
    // as shown; trimming, conversion and defaults are left to the routines that write them.
    revelia::DadosOSRevelia d;
    // The keys come from the window's members and not from its boxes, so text edited on screen
    // cannot point the save at another request or order.
    d.numRequerimento = vNumRequerimento;
    d.dataRef = vDataRefRequerimento;
    d.numOS = vNumOS;
    d.anoOS = vAnoOS;
    d.codRequerimento = Cod_requerimento;
    d.tipoOSTexto = CmbTipo_OS->currentText();
    d.codLigacao = TxtCod_Ligacao->text();
    d.nomeRequerente = TxtNome_requerente->text();
    // Streets travel as the code read from the combo's text, not as the text.
    d.endRequerente = CodigoLogradouro(CmbEnd_requerente);
    d.endNumRequerente = TextoDigitado(MskEnd_num_requerente);
    d.endComplRequerente = Txtend_compl_requerente->text();
    d.celular = mskCelRequerente->text();
    d.email = txtEmailRequerente->text();
    d.telefone = TextoDigitado(mskTelefone);
    d.rg = TxtDoc_RG->text();
    d.cpf = TextoDigitado(MskDoc_CIC);
    d.cnpj = TextoDigitado(MskDoc_CNPJ);
    d.natureza = TxtNatureza->text();
    d.arrayEndRequerente = txtArray_EndRequerente->text();
    d.arrayEndServico = txtArray_EndServico->text();
    d.endServico = CodigoLogradouro(Cmbend_servico);
    d.ladoDireito = CodigoLogradouro(Cmbend_servico_lado_direito);
    d.ladoEsquerdo = CodigoLogradouro(Cmbend_servico_lado_esquerdo);
    d.endNumServico = TextoDigitado(Mskend_num_servico);
    d.endComplServico = Txtend_compl_servico->text();
    d.mapaMarcado = ChkMapaCadastral->isChecked();
    d.tipoRotaLeit = Tipo_Rota_Leit;
    d.zona = Txtquadrante_zona->text();
    d.rota = TextoDigitado(Msksub_quadrante_rota);
    d.setor = TextoDigitado(Msksetor);
    d.quadra = TextoDigitado(Mskquadra);
    d.subQuadra = Txtsub_quadra->text();
    d.lote = TextoDigitado(MskLote);
    d.subLote = Txtsub_lote->text();
    d.unidade = TextoDigitado(MskUnidade);
    d.sequencia = TextoDigitado(MskSequencia);
    d.observacao = txtObservacao->text();
    d.observacaoReq = TxtobservacaoReq->text();
    d.obsContaUsuario = txtObs_conta_usuario->text();
    d.numProtocolo = TextoDigitado(MskNum_Protocolo);
    d.dataRequerimento = TextoDigitado(MskData_Requerimento);
    d.linhasOrcamento = linhasOrcamento();
    d.tipoCobrancaTexto = CmbTipo_Cobranca->currentText();
    d.descontoTexto = Txtdesconto->text();
    d.parcelasTexto = TxtParcelas->text();
    d.valorAPagarTexto = TxtValor_a_pagar->text();
    d.valorEntradaTexto = TxtValorEntrada->text();
    return d;
}

// Writes one group of the save. True means failure, with its text in vFalhaGravacao; exceptions
// derived from std::exception stop here. The caller must test the result after each group and
// settle the transaction on its own connection, since nothing here commits or rolls back. The
// screen is read anew at each call.
bool FrmOs_Revelia::Atualiza_campos(db::Connection &c, int vTipo, bool vExcluiReg)
{
    vFalhaGravacao.clear();
    try {
        revelia::Atualiza_campos(c, vTipo, DadosTela(), vExcluiReg);
    } catch (const std::exception &e) {
        vFalhaGravacao = DescricaoFalha(e);
        return true;
    }
    if (vTipo == 2)
        LstServicos_e_Materiais->clearSelection();
    return false;
}

} // namespace rq
