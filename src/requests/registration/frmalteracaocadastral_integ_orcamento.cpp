// The charge type, budget and instalments of FrmAlteracaoCadastral_Integ.
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/altcad_orcamento.h"
#include "requests/registration/carga_altcad.h"
#include "requests/registration/consultas_altcad.h"

#include "common/caixa.h"
#include "requests/common/entrada.h"
#include "common/chavestipo.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/tiporequerimento.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/precos.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/valores.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/gravacao.h"
#include "requests/registration/orcamento_altcad.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace rq {

namespace {

const char *kTituloOrc = "Controle de Dados";

QString cobrancaOrc(int codigo)
{
    return ligacao::TextoTipoCobranca(codigo);
}

} // namespace

// Connects the budget controls and fills saidas_, which maps a field to the handler to run for it.
// It also registers this window as a receiver for the values window.
void FrmAlteracaoCadastral_Integ::ligaOrcamento()
{
    using J = FrmAlteracaoCadastral_Integ;
    ligaBotoes({{CmdAdicionar_Orcamento, &J::CmdAdicionar_Orcamento_Click},
                {CmdRemover_orcamento, &J::CmdRemover_orcamento_Click},
                {cmdPercentualEntrada, &J::cmdPercentualEntrada_Click}});
    connect(LstServicos_e_Materiais, &QListWidget::itemDoubleClicked, this,
            &FrmAlteracaoCadastral_Integ::CmdRemover_orcamento_Click);
    connect(CmbTipo_Cobranca, &QComboBox::activated, this, &FrmAlteracaoCadastral_Integ::CmbTipo_Cobranca_Click);
    // The charge type and budget are rebuilt only for a request without a number yet, or when
    // vCallCenter is "S"; otherwise a saved request is left alone here.
    saidas_[CmbTipo_Alteracao] = [this] {
        if (vCallCenter == "S" || Txtnum_Requerimento->text().trimmed().isEmpty())
            Define_TipoCobranca(3);
    };
    saidas_[CmbTipo_Cobranca] = [this] { regraObsConta(); };
    saidas_[TxtParcelas] = [this] { TxtParcelas_LostFocus(); };
    saidas_[Txtdesconto] = [this] { Txtdesconto_LostFocus(); };
    saidas_[TxtValorEntrada] = [this] { TxtValorEntrada_LostFocus(); };
    saidas_[MskDt_venc] = [this] { MskDt_venc_LostFocus(); };
    if (auto *spb = qobject_cast<QSpinBox *>(SpbParcelas)) {
        // The range leaves one step to each side of 0, so each press of an arrow arrives as +1 or
        // -1.
        spb->setRange(-1, 1);
        spb->setValue(0);
        // The arrows step the instalments box; the spin box itself stays at 0.
        connect(spb, &QSpinBox::valueChanged, this, [this, spb](int v) {
            if (v == 0)
                return;
            // Without going back to 0 the box would stay at its limit and a second press in the
            // same direction would do nothing. The signal is blocked so that the reset does not
            // call this handler again.
            const QSignalBlocker b(spb);
            spb->setValue(0);
            if (v > 0)
                SpbParcelas_UpClick();
            else
                SpbParcelas_DownClick();
        });
    }
    // The number 8 used to register has to be the one CmdAdicionar_Orcamento_Click opens the
    // values window with, since that is what links the chosen items to this budget.
    requests::ChamadorValores chamador;
    chamador.recebe = [this](const requests::ItemValores &i) {
        // AjustaExibe_Orcamento takes the quantity by non-const reference, and the item received
        // is const, so a copy is passed.
        db::Dinheiro q = i.qtde;
        AjustaExibe_Orcamento(i.mudanca, qint16(i.codigo), q, {}, i.adicionar, i.valor);
    };
    chamador.focaBotao = [this] { CmdAdicionar_Orcamento->setFocus(); };
    requests::registraChamadorValores(8, chamador);
}

// Replaces tipoReq as a whole, so the rules that read it afterwards, such as the one for
// CmbOSConfirmada, follow the new type. The scheduling date is shown unless emiteOS is "N".
void FrmAlteracaoCadastral_Integ::aplicaTipo(const db::Row &r)
{
    tipoReq = diversos::LeTipo(r);
    TxtTempoExecucao->setText(TextoTempoExecucao(tiporeq::leTempo(tipoReq.tempoExecucao)));
    MskDataAgendamentoOS->setVisible(tipoReq.emiteOS != "N");
    lblDataAgendamentoOS->setVisible(tipoReq.emiteOS != "N");
}

// vTipo selects the job: 1 empties the charge type, 2 loads the type of an opened request by its
// code and keeps the budget, 3 takes the type chosen in the box and may rebuild the budget from
// its preset items. The last two lines run in all cases and rely on tipoReq being set by then.
void FrmAlteracaoCadastral_Integ::Define_TipoCobranca(int vTipo)
{
    // A type's switches all "N" (its documents "NNNN") until one is found.
    auto zera = [this] { tipoReq = {}; };
    Protecao p;
    if (vTipo == 1) {
        zera();
        CmbTipo_Cobranca->clear();
    } else if (vTipo == 2) {
        std::optional<db::Row> r;
        // r stays empty both when the query fails and when no type is found, so either way the
        // not-found message appears.
        p([&] { r = altcadinteg::TipoPorCodigo(ConexaoRequerimento(), vTipoRequerimentoAberto); });
        if (!r) {
            caixa::Beep();
            caixa::MsgBox(altcadinteg::TextoTipoNaoEncontrado(vTipoRequerimentoAberto), caixa::Critico, kTituloOrc);
        } else {
            aplicaTipo(*r);
            encheCobranca(false, -1);
            Habilita_Permissoes(0, r->text("AltCad_Permissao").trimmed());
        }
    } else if (vTipo == 3) {
        zera();
        // Remains 1 when no type is chosen, when the type is not found and when its TipoCobrPadrao
        // is null.
        int padrao = 1;
        const QString texto = CmbTipo_Alteracao->currentText().trimmed();
        if (!texto.isEmpty()) {
            std::optional<db::Row> r;
            p([&] { r = altcadinteg::TipoPorDescricao(ConexaoRequerimento(), texto); });
            if (!r) {
                caixa::Beep();
                caixa::MsgBox(u("Erro na procura...!"), caixa::Critico, kTituloOrc);
            } else {
                aplicaTipo(*r);
                padrao = int(r->isNull("TipoCobrPadrao") ? 1 : r->integer("TipoCobrPadrao"));
                Habilita_Permissoes(1, r->text("AltCad_Permissao").trimmed());
            }
        }
        // An insertion rebuilds without asking. Otherwise the question comes up only while the
        // type box is enabled, and only the answer No, meaning do not keep the present budget,
        // rebuilds it.
        bool refaz = CmdDiversos->text().trimmed() == "I&nserir";
        if (!refaz && CmbTipo_Alteracao->isEnabled())
            refaz = caixa::MsgBox(u("A alteração do tipo de requerimento, poderá interferir no orçamento já "
                                    "cadastrado.") +
                                      "\r\n\r\n" + u("Deseja permanecer com o orçamento já cadastrado?"),
                                  caixa::SimNao, kTituloOrc) == caixa::No;
        if (refaz) {
            // The subtotals have to be emptied together with the list, since each later adjustment
            // works on both; leftovers would end up in the new budget's figures.
            subtotais_ = {};
            TxtValor->clear();
            TxtValor_a_pagar->clear();
            TxtVr_parcelas->clear();
            LstServicos_e_Materiais->clear();
            QVector<diversos::ItemPreOrcamento> pre;
            // If the query fails, pre stays empty and the budget is left without items.
            p([&] { pre = diversos::PreOrcamento(ConexaoRequerimento(), tipoReq.codigo); });
            for (const diversos::ItemPreOrcamento &i : pre) {
                db::Dinheiro q = i.qtde;
                AjustaExibe_Orcamento(u("Inclusão"), qint16(i.codigo), q, {}, true, {});
            }
        }
        // Setting a combo box from code does not emit activated(), so the handler has to be called
        // directly afterwards.
        encheCobranca(true, 0, padrao);
        // Choosing the entry is a click on it: its rules and the figures follow.
        CmbTipo_Cobranca_Click();
    }
    CmbOSConfirmada->setEnabled(tipoReq.emiteOS != "N");
    Habilita_Opcoes(1);
}

// The list's own text lines are the budget: they are copied out, changed by
// altcad::AjustaOrcamento and put back. vTipo is a word, "Inclusão" or "Exclusão" in the calls
// here, that OpOrcDe turns into the operation. The instalments are recalculated at the end, so the
// figures follow every change of the list.
void FrmAlteracaoCadastral_Integ::AjustaExibe_Orcamento(const QString &vTipo, qint16 vCod_servico, db::Dinheiro &vQtde,
                                                        db::Dinheiro vOrcamento_Valor, bool vAdicionar,
                                                        db::Dinheiro vValor_Alterado)
{
    QStringList linhas;
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        linhas << LstServicos_e_Materiais->item(i)->text();
    // Starts as Feito so that an error caught by p does not also bring up the message about a line
    // that does not fit.
    altcad::Ajuste r = altcad::Ajuste::Feito;
    Protecao p;
    p([&] {
        r = altcad::AjustaOrcamento(ConexaoRequerimento(), linhas, altcad::OpOrcDe(vTipo), vCod_servico, vQtde,
                                    vOrcamento_Valor, vAdicionar, vValor_Alterado, subtotais_,
                                    altcad::TaxasOrc::ComPercentual);
    });
    if (r == altcad::Ajuste::NaoCabe)
        caixa::MsgBox(u("O nome, a quantidade ou o valor do serviço não cabe na linha do orçamento. Verifique...!"),
                      caixa::Critico, kTituloOrc);
    // Runs whatever the outcome, so the list shows linhas as the adjustment left it.
    LstServicos_e_Materiais->clear();
    LstServicos_e_Materiais->addItems(linhas);
    LstServicos_e_Materiais->clearSelection();
    LstServicos_e_Materiais->setCurrentRow(-1);
    Calcula_Parcelas(false);
}

void FrmAlteracaoCadastral_Integ::CmdAdicionar_Orcamento_Click()
{
    FrmAdicionar_Valores::Abre(8);
}

void FrmAlteracaoCadastral_Integ::CmdRemover_orcamento_Click()
{
    QListWidgetItem *it = LstServicos_e_Materiais->currentItem();
    // The current item can outlive its selection, so both are tested; otherwise a line that is not
    // highlighted could be removed.
    if (!it || !it->isSelected()) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum serviço ou material selecionado. Verifique...!"), caixa::Informacao, kTituloOrc);
        return;
    }
    // Code and quantity are copied out first because AjustaExibe_Orcamento clears the list, which
    // deletes the item behind it. The line's full quantity is passed for removal.
    const altcad::LinhaOrc l = altcad::LeLinhaOrc(it->text());
    db::Dinheiro q = l.qtde;
    AjustaExibe_Orcamento(u("Exclusão"), qint16(l.codigo), q, {}, true, {});
}

// The note for the slip is open only under the charge types of codes 1 and 2. Under any other it
// is emptied as well as disabled, so switching back does not restore the text.
void FrmAlteracaoCadastral_Integ::regraObsConta()
{
    const QString t = CmbTipo_Cobranca->currentText();
    const bool cobra = t == cobrancaOrc(1) || t == cobrancaOrc(2);
    if (!cobra)
        TxtObsConta->clear();
    TxtObsConta->setEnabled(cobra);
}

// Applies the rules of the chosen charge type in a fixed order: first refuse a choice without
// charge while services are listed, then set the note and the entry, and last recalculate.
// Define_TipoCobranca calls it too after filling the box.
void FrmAlteracaoCadastral_Integ::CmbTipo_Cobranca_Click()
{
    if (altcadinteg::SemCobrancaComServicos(CmbTipo_Cobranca->currentText(), LstServicos_e_Materiais->count())) {
        caixa::MsgBox(u("Atenção! Existem serviços com cobrança lançados para este requerimento.") + "\r\n" +
                          u("Para não emitir cobrança, remova os serviços listados na aba Orçamento e marque "
                            "novamente esta opção."),
                      caixa::Exclamacao, kTituloOrc);
        // Goes back to the first entry. This does not emit activated(), so the method is not
        // entered again; the rules below read the text anew and so apply to the entry that
        // replaced the refused one.
        CmbTipo_Cobranca->setCurrentIndex(0);
    }
    regraObsConta();
    const altcadinteg::EntradaDaCobranca entrada = altcadinteg::EntradaPelaCobranca(CmbTipo_Cobranca->currentText());
    // Livre opens the entry fields and Zerada zeroes and locks them; with any other result they
    // keep their present state.
    if (entrada == altcadinteg::EntradaDaCobranca::Livre) {
        TxtValorEntrada->setEnabled(true);
        cmdPercentualEntrada->setEnabled(true);
    } else if (entrada == altcadinteg::EntradaDaCobranca::Zerada) {
        TxtValorEntrada->setText("0,00");
        TxtValorEntrada->setEnabled(false);
        cmdPercentualEntrada->setEnabled(false);
        TxtVr_parcelas->setText("0,00");
    }
    Calcula_Parcelas(false);
}

// Collects the list and the boxes, has diversos::Calcula_Parcelas work them out and writes the
// results back formatted, so what the user typed may be replaced. vEntradaDigitada is true only
// when the entry has just been typed and accepted; the other callers here pass false.
void FrmAlteracaoCadastral_Integ::Calcula_Parcelas(bool vEntradaDigitada)
{
    diversos::EntradaParcelas e;
    QStringList linhas;
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        linhas << LstServicos_e_Materiais->item(i)->text();
    // The total is added up from the list lines each time, not read from TxtValor, so the list
    // remains the one source of the budget.
    e.total = altcad::TotalOrcamento(linhas);
    e.tipoCobranca = CmbTipo_Cobranca->currentText();
    e.desconto = Txtdesconto->text();
    e.parcelas = TxtParcelas->text();
    e.entrada = TxtValorEntrada->text();
    e.valorPago = vValorPago;
    e.entradaDigitada = vEntradaDigitada;
    const diversos::Parcelas r = diversos::Calcula_Parcelas(e);
    TxtValor->setText(diversos::FormataValor(r.total));
    TxtValor_a_pagar->setText(diversos::FormataValor(r.aPagar));
    TxtVr_parcelas->setText(diversos::FormataValor(r.vrParcelas));
    TxtValorEntrada->setText(diversos::FormataValor(r.entrada));
    Txtdesconto->setText(diversos::FormataValor(r.desconto));
    TxtParcelas->setText(r.textoParcelas());
}

// Splits one budget line under the window's present charge type, discount and instalments. The
// results come back through the two references, the later instalment before the first one.
// gravaOrcamento calls it per line, so these fields must not change while it runs.
void FrmAlteracaoCadastral_Integ::Define_Valor(db::Dinheiro vValor, db::Dinheiro &vValor_Parcelado,
                                               db::Dinheiro &vValor_PrimeiraParc, db::Dinheiro vPorcentagem)
{
    altcadinteg::ParcelasDaLinha(CmbTipo_Cobranca->currentText(), Txtdesconto->text(), TxtParcelas->text(), vValor,
                                 vPorcentagem, vValor_Parcelado, vValor_PrimeiraParc);
}

void FrmAlteracaoCadastral_Integ::TxtParcelas_LostFocus()
{
    // An empty result stands for zero instalments, which needs the user's consent. Yes keeps
    // "000"; No puts back "001". The figures are recalculated in both cases.
    std::optional<QString> parcelas = altcadinteg::ParcelasDigitadas(TxtParcelas->text());
    if (!parcelas) {
        const bool mantem =
            caixa::MsgBox(u("Atenção...! A parcela 0 (zero) fará com que as contas existentes sejam canceladas. "
                            "Deseja prosseguir?"),
                          caixa::SimNao, kTituloOrc) == caixa::Yes;
        parcelas = mantem ? "000" : "001";
    }
    TxtParcelas->setText(*parcelas);
    Calcula_Parcelas(false);
}

void FrmAlteracaoCadastral_Integ::SpbParcelas_UpClick()
{
    depoisDaSeta(*altcadinteg::ParcelasDaSeta(TxtParcelas->text(), true));
}

void FrmAlteracaoCadastral_Integ::SpbParcelas_DownClick()
{
    // With no lower count to go to, the instalments box stays as it is and only the instalment
    // value is zeroed, without a recalculation.
    if (const std::optional<int> n = altcadinteg::ParcelasDaSeta(TxtParcelas->text(), false))
        depoisDaSeta(*n);
    else
        TxtVr_parcelas->setText("0,00");
}

// The count is shown with three digits, so 4 becomes "004". With a single instalment there is no
// separate entry to choose, so its box is disabled.
void FrmAlteracaoCadastral_Integ::depoisDaSeta(int n)
{
    TxtParcelas->setText(QString("%1").arg(n, 3, 10, QChar('0')));
    TxtValorEntrada->setEnabled(n != 1);
    Calcula_Parcelas(false);
}

// The text is written back whether or not it was accepted, and a message may come in either case.
// After a refusal the user is sent back to the field and nothing is recalculated, so the figures
// still show the earlier discount.
void FrmAlteracaoCadastral_Integ::Txtdesconto_LostFocus()
{
    const altcadinteg::Digitado d = altcadinteg::DescontoDigitado(Txtdesconto->text());
    if (!d.mensagem.isEmpty())
        caixa::MsgBox(d.mensagem, caixa::Informacao, "Controle de dados");
    Txtdesconto->setText(d.texto);
    if (!d.aceito)
        return mostraCampo(Txtdesconto);
    Calcula_Parcelas(false);
}

// Asks again until the answer is a number; a blank answer leaves everything unchanged. The
// percentage is applied to the amount to pay.
void FrmAlteracaoCadastral_Integ::cmdPercentualEntrada_Click()
{
    std::optional<db::Dinheiro> perc;
    for (;;) {
        const QString t = caixa::InputBox(u("Informe o percentual de entrada:"), u("Valor da 1ª parcela"), {}).trimmed();
        if (t.isEmpty())
            return;
        perc = diversos::LeValor(t);
        if (perc)
            break;
    }
    const std::optional<QString> entrada = altcadinteg::EntradaDoPercentual(TxtValor_a_pagar->text(), *perc);
    if (!entrada) {
        caixa::MsgBox(u("Percentual inválido!"), caixa::Informacao, "Controle de dados");
        return;
    }
    TxtValorEntrada->setText(*entrada);
    // Goes through the same checks as a typed entry, which also recalculate the instalments.
    TxtValorEntrada_LostFocus();
}

// Checks in order: a blank entry, nothing to pay, and an entry refused by the rule. Only one that
// passes all three is formatted and recalculated, so a refused entry leaves the other figures as
// they were.
void FrmAlteracaoCadastral_Integ::TxtValorEntrada_LostFocus()
{
    const QString t = TxtValorEntrada->text().trimmed();
    const int parcelas = diversos::LeParcelas(TxtParcelas->text());
    if (t.isEmpty()) {
        caixa::MsgBox(u("Atenção!") + "\r\r" + u("O valor de entrada não pode ser vazio. Verifique...!"),
                      caixa::Exclamacao, "Controle de dados");
        // With several instalments the user has to supply the entry. With one or none it is simply
        // filled with the instalment value.
        if (parcelas > 1)
            mostraCampo(TxtValorEntrada);
        else
            TxtValorEntrada->setText(TxtVr_parcelas->text());
        return;
    }
    const db::Dinheiro aPagar = diversos::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    // With nothing to pay, no entry makes sense: it is zeroed before being parsed, so even
    // unreadable text causes no message.
    if (aPagar <= db::Dinheiro()) {
        TxtValorEntrada->setText("0,00");
        return;
    }
    // Empty when the text is not a number. It is passed to RecusaEntrada as it is, and *v is read
    // only after that raised no objection.
    const std::optional<db::Dinheiro> v = diversos::LeValor(t);
    const QString erro = requests::RecusaEntrada(v, aPagar, parcelas);
    if (!erro.isEmpty()) {
        caixa::MsgBox(erro, caixa::Critico, kTituloOrc);
        TxtValorEntrada->clear();
        mostraCampo(TxtValorEntrada);
        return;
    }
    TxtValorEntrada->setText(diversos::FormataValor(*v));
    // The only call with true: it marks the entry as the user's own value for the calculation.
    Calcula_Parcelas(true);
}

// The typed text is judged against today and config.diasVenc and replaced by the text returned,
// even when refused. Nothing is recalculated because the due date plays no part in the amounts;
// gravaGuias later reads it as the start of the slips' due dates.
void FrmAlteracaoCadastral_Integ::MskDt_venc_LostFocus()
{
    const altcadinteg::Digitado d =
        altcadinteg::VencimentoDigitado(MskDt_venc->text(), QDate::currentDate(), config.diasVenc);
    if (!d.mensagem.isEmpty())
        caixa::MsgBox(d.mensagem, caixa::Critico, kTituloOrc);
    MskDt_venc->setText(d.texto);
    if (!d.aceito)
        mostraCampo(MskDt_venc);
}

} // namespace rq
