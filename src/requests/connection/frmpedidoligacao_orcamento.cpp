// The budget and payment tabs of FrmPedidoLigacao: the budget list, its
// totals and instalments, and the boxes of the payment tab.

#include "requests/connection/frmpedidoligacao.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "requests/common/entrada.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/valores.h"
#include "requests/connection/frmpedidoligacao_ligacao.h"
#include "requests/connection/orcamento.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace rq {

namespace {

// Runs the budget of a connection request, whose state is the text of the lines in
// LstServicos_e_Materiais. Changes go through AjustaExibe_Orcamento, which has the rules work on a
// copy of the lines, writes them back and calls Calcula_Parcelas to renew the totals.
// montaOrcamento connects the buttons, files the field checks in regrasSaida_ and registers the
// window with the values pop-up; fechaOrcamento undoes that registration. The flag vTotaisEscritos
// is false while totals are being written, so that the checks do not answer to the program's own
// writing.
const char *kDadosOrc = "Controle de Dados";

void poeLinhasOrcamento(QListWidget *l, const QStringList &linhas)
{
    // Lines keep their places, so a scan by position sees each line once.
    while (l->count() > linhas.size())
        delete l->takeItem(l->count() - 1);
    for (int i = 0; i < linhas.size(); ++i) {
        if (i < l->count())
            l->item(i)->setText(linhas[i]);
        else
            l->addItem(linhas[i]);
    }
}

QString moedaOrcamento(db::Dinheiro v) { return FormataNumero(v, 2, true); }

bool ehImediataEOS(const QString &t) { return t.trimmed() == u("Cobrança imediata e OS parcelada"); }

} // namespace

// Needs the widgets to exist already. It sets the starting values, connects the signals, files the
// field checks and registers this window for the values pop-up.
void FrmPedidoLigacao::montaOrcamento()
{
    TxtParcelas->setText("1");
    // The spin button only says up or down: it rests in the middle.
    SpbParcelas->setRange(0, 2);
    SpbParcelas->setValue(1);
    // A step gives 2 or 0, which becomes +1 or -1 for SpbParcelas_Mudou. The button goes back to 1
    // with its signals blocked, so the way back is not taken for a step and the next click can go
    // either way.
    connect(SpbParcelas, &QSpinBox::valueChanged, this, [this](int v) {
        if (v == 1)
            return;
        SpbParcelas->blockSignals(true);
        SpbParcelas->setValue(1);
        SpbParcelas->blockSignals(false);
        SpbParcelas_Mudou(v > 1 ? 1 : -1);
    });
    connect(CmdAdicionar_Orcamento, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdAdicionar_Orcamento_Click);
    connect(CmdRemover_orcamento, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdRemover_orcamento_Click);
    connect(LstServicos_e_Materiais, &QListWidget::itemDoubleClicked, this,
            &FrmPedidoLigacao::CmdRemover_orcamento_Click);
    // activated comes only from the clerk's choice, so the setCurrentIndex inside
    // CmbTipo_cobranca_Click does not call it again.
    connect(CmbTipo_cobranca, &QComboBox::activated, this, &FrmPedidoLigacao::CmbTipo_cobranca_Click);
    connect(cmdPercentualEntrada, &QPushButton::clicked, this, &FrmPedidoLigacao::cmdPercentualEntrada_Click);
    connect(CmdAdicionar_Ligacao, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdAdicionar_Ligacao_Click);
    connect(CmdRemover_ligacao, &QPushButton::clicked, this, &FrmPedidoLigacao::CmdRemover_ligacao_Click);
    connect(LstTipo_de_ligacao, &QListWidget::itemDoubleClicked, this, &FrmPedidoLigacao::CmdRemover_ligacao_Click);
    // The tooltip leaves out the last five characters, which include the service code. The limit
    // is needed because chopped may not be asked for more characters than the text has.
    connect(lstservico_aux, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *i) { lstservico_aux->setToolTip(i->text().chopped(qMin(5, int(i->text().size())))); });

    // Files one check per widget. A check that refuses a value gives the focus back through
    // devolveFoco.
    auto regra = [this](QWidget *w, std::function<void()> f) { regrasSaida_.insert(w, std::move(f)); };
    regra(TxtExtensao_Ramal_Agua, [this] { regraExtensaoRamal(TxtExtensao_Ramal_Agua); });
    regra(TxtExtensao_Ramal_Esgoto, [this] { regraExtensaoRamal(TxtExtensao_Ramal_Esgoto); });
    // The remark belongs to two kinds of charge only; under the others it is cleared and locked.
    regra(CmbTipo_cobranca, [this] {
        const QString t = CmbTipo_cobranca->currentText().trimmed();
        const bool obs = ehImediataEOS(t) || t == u("Cobrança imediata/parcelada");
        if (!obs)
            TxtObsConta->clear();
        TxtObsConta->setEnabled(obs);
    });
    regra(Txtdesconto, [this] { regraDesconto(); });
    regra(TxtValorEntrada, [this] { regraEntrada(); });
    regra(TxtParcelas, [this] { Valida_Parcelas(); });
    // An empty due date gets the default term: with diasVenc at 10, 25/03/2030 gives 04/04/2030.
    // An invalid one is cleared and the focus returns to the field.
    regra(MskDt_venc, [this] {
        const QString d = Digitado(MskDt_venc);
        if (d.isEmpty()) {
            MskDt_venc->setText(QDate::currentDate().addDays(controle.diasVenc).toString("ddMMyyyy"));
        } else if (!ligacao::DataDigitada(d).isValid()) {
            caixa::MsgBox(u("Data inválida...!"), caixa::Critico, kDadosOrc);
            MskDt_venc->clear();
            devolveFoco(MskDt_venc, -1);
        }
    });
    regra(MskVencimento, [this] { regraVencimento(); });
    // The reference means nothing without a due day, so it is undone and the focus goes to the
    // day.
    regra(CmbVencimento_Ref, [this] {
        if (CmbVencimento_Ref->currentIndex() >= 0 && Digitado(MskVencimento).isEmpty()) {
            caixa::MsgBox(u("A referência do vencimento está diretamente relacionada com o dia de vencimento. Sendo "
                            "assim, é necessário primeiramente informá-lo. Verifique...!"),
                          caixa::Informacao, kDadosOrc);
            CmbVencimento_Ref->setCurrentIndex(-1);
            devolveFoco(MskVencimento, -1);
        }
    });
    // Six are accepted and a seventh brings the message. The selection is left as it is for the
    // clerk to correct.
    regra(lstservico_aux, [this] {
        if (lstservico_aux->selectedItems().size() > 6) {
            caixa::MsgBox(u("É permitido no máximo 6 serviços auxiliares. Verifique...!"), caixa::Informacao,
                          "Controle de Cadastro");
            devolveFoco(lstservico_aux, -1);
        }
    });

    // These functions hold a pointer to this window, so fechaOrcamento has to take them out of the
    // registry before the window goes away.
    requests::ChamadorValores chamador;
    chamador.recebe = [this](const requests::ItemValores &i) {
        AjustaExibe_Orcamento(i.mudanca, i.codigo, i.qtde, {}, i.adicionar, false, i.valor, i.tipoLigacao);
    };
    chamador.focaBotao = [this] { CmdAdicionar_Orcamento->setFocus(); };
    // Built on each call, so the pop-up gets the lists and flags as they are at that moment.
    chamador.contexto = [this] {
        requests::ContextoLigacaoValores c;
        c.tiposLigacao = textosDaLista(LstTipo_de_ligacao);
        c.orcamento = textosDaLista(LstServicos_e_Materiais);
        c.agua = OrcTipoLigAgua;
        c.esgoto = OrcTipoLigEsgoto;
        c.aguaEsgoto = vTipoLigacaoAguaEsgoto;
        return c;
    };
    chamador.relacionaLigacao = [this](const requests::ItemValores &i, const QString &servico) {
        FrmPedidoLigacao_RelacionaServicoLigacao::Abre(this, servico, i.codigo, i.qtde, i.valor);
    };
    requests::registraChamadorValores(2, std::move(chamador));
}

// Closes what depends on this window. The pop-up goes first, while its functions are still
// registered. An emptied registration has no contexto, so a second call skips that part.
void FrmPedidoLigacao::fechaOrcamento()
{
    if (const requests::ChamadorValores *c = requests::chamadorValores(2); c && c->contexto) {
        FrmAdicionar_Valores::fechaDoChamador(2);
        requests::registraChamadorValores(2, {});
    }
    FrmPedidoLigacao_AdicionarLigacao::fecha();
    FrmPedidoLigacao_RelacionaServicoLigacao::fecha();
}

// Applies one change to the budget list and renews the totals. A failed or refused change leaves
// the list as it was, and callers such as AtualizaTipo_Ligacao notice that by an unchanged count.
void FrmPedidoLigacao::AjustaExibe_Orcamento(const QString &vTipo, qint64 vCod_servico, db::Dinheiro vQtde,
                                             db::Dinheiro vOrcamento_Valor, bool vAdicionar, bool vAdicionarExt,
                                             db::Dinheiro vValor_Alterado, qint64 vcod_tipo_ligacao)
{
    ligacao::AjusteOrcamento a;
    a.mudanca = vTipo;
    a.codigo = vCod_servico;
    a.qtde = vQtde;
    a.valorOrcamento = vOrcamento_Valor;
    a.adicionar = vAdicionar;
    a.adicionarExt = vAdicionarExt;
    a.valorAlterado = vValor_Alterado;
    a.tipoLigacao = vcod_tipo_ligacao;
    ligacao::ContextoOrcamento ctx;
    // An empty or unreadable length counts as zero.
    ctx.ramalAgua = requests::LeValor(TxtExtensao_Ramal_Agua->text()).value_or(db::Dinheiro());
    ctx.ramalEsgoto = requests::LeValor(TxtExtensao_Ramal_Esgoto->text()).value_or(db::Dinheiro());
    // Without a number on the screen, ctx keeps its initial number and reference.
    if (!TxtNum_Requerimento->text().trimmed().isEmpty())
        ligacao::LeNumeroMostrado(TxtNum_Requerimento->text(), ctx.numero, ctx.dataRef);
    // A copy of the texts: AjustaOrcamento changes this one, and the screen is touched only after
    // it has succeeded.
    QStringList linhas = textosDaLista(LstServicos_e_Materiais);
    ligacao::ResultadoAjuste r = ligacao::ResultadoAjuste::Feito;
    Protecao p;
    if (!p([&] { r = ligacao::AjustaOrcamento(ConexaoRequerimento(), linhas, a, ctx); }))
        return;
    if (r == ligacao::ResultadoAjuste::Cobrado) {
        caixa::MsgBox(u("Este serviço já foi calculado para cobrança e não poderá ser excluído ou ter seu valor "
                        "alterado!"),
                      caixa::Exclamacao, kDadosOrc);
        return;
    }
    poeLinhasOrcamento(LstServicos_e_Materiais, linhas);
    // Nothing stays selected, since the items may now hold other lines; a further removal needs a
    // new pick.
    LstServicos_e_Materiais->clearSelection();
    LstServicos_e_Materiais->setCurrentRow(-1);
    Calcula_Parcelas(false);
}

// Works out the totals from the listed lines and the fields, and writes the results back over
// those same fields. mantemEntrada is true only when coming from regraEntrada, to keep the down
// payment just accepted.
void FrmPedidoLigacao::Calcula_Parcelas(bool mantemEntrada)
{
    ligacao::EntradaParcelas e;
    e.tipoCobranca = CmbTipo_cobranca->currentText();
    // The total is summed from the lines each time, so it cannot drift from what the list shows.
    for (const QString &l : textosDaLista(LstServicos_e_Materiais))
        e.total += ligacao::LeLinhaOrcamento(l).valor;
    e.desconto = Txtdesconto->text();
    e.parcelas = TxtParcelas->text();
    e.entrada = TxtValorEntrada->text();
    e.mantemEntrada = mantemEntrada;
    e.valorPago = db::Dinheiro::deDecimos4(vValorPago);
    const ligacao::Parcelas r = ligacao::CalculaParcelas(e);
    // While this is false, Valida_Parcelas and regraDesconto return at once; without it the
    // writing below could start another calculation.
    vTotaisEscritos = false;
    TxtValor->setText(moedaOrcamento(r.total));
    TxtValor_a_pagar->setText(moedaOrcamento(r.aPagar));
    TxtVr_parcelas->setText(moedaOrcamento(r.parcela));
    TxtValorEntrada->setText(moedaOrcamento(r.entrada));
    Txtdesconto->setText(moedaOrcamento(r.desconto));
    TxtParcelas->setText(r.textoParcelas);
    vTotaisEscritos = true;
}

// Splits a value by the charge kind, discount and instalments on the screen. primeira is written
// only when the kind charges a first instalment, so the caller must give it a value beforehand.
void FrmPedidoLigacao::Define_Valor(db::Dinheiro valor, db::Dinheiro &parcelado, db::Dinheiro &primeira,
                                    db::Dinheiro porcentagem)
{
    const ligacao::ValorDividido r = ligacao::DefineValor(
        CmbTipo_cobranca->currentText(), valor, porcentagem,
        requests::LeValor(Txtdesconto->text()).value_or(db::Dinheiro()), int(fixo::ValorNumerico(TxtParcelas->text())));
    parcelado = r.parcelado;
    if (ligacao::CobraPrimeiraParcela(CmbTipo_cobranca->currentText()))
        primeira = r.primeira;
}

// Brings the number of instalments to three digits: "3" becomes "003" and text that is not a
// number becomes "001". Zero cancels the existing bills, so it stands only if the clerk confirms;
// otherwise it also becomes "001".
void FrmPedidoLigacao::Valida_Parcelas()
{
    if (!vTotaisEscritos || vCarregando)
        return;
    const QString t = TxtParcelas->text().trimmed();
    if (!fixo::Numerico(t))
        TxtParcelas->setText("001");
    else if (fixo::ValorNumerico(t) != 0)
        TxtParcelas->setText(fixo::Zeros(fixo::ValorNumerico(t), 3));
    else
        TxtParcelas->setText(caixa::MsgBox(u("Atenção...! A parcela 0 (zero) fará com que as contas existentes sejam "
                                             "canceladas. Deseja prosseguir?"),
                                           caixa::SimNao, kDadosOrc) == caixa::Yes
                                 ? "000"
                                 : "001");
    Calcula_Parcelas(false);
}

// Returns false at the first code selected twice. The code is the first three of the last five
// characters: a text ending in "017 X" gives "017".
bool FrmPedidoLigacao::Verifica_ServicoAux()
{
    QStringList vistos;
    for (const QListWidgetItem *i : lstservico_aux->selectedItems()) {
        const QString codigo = i->text().right(5).left(3).trimmed();
        if (vistos.contains(codigo)) {
            caixa::MsgBox(u("Atenção...! O serviço auxiliar está cadastrado em duplicidade. Verifique...!"),
                          caixa::Critico, "Controle de dados");
            return false;
        }
        vistos << codigo;
    }
    return true;
}

// Opens the values pop-up, but only when there is a type for the service to belong to.
void FrmPedidoLigacao::CmdAdicionar_Orcamento_Click()
{
    if (LstTipo_de_ligacao->count() == 0)
        return;
    // Has to be settled before the pop-up opens, because contexto hands it over. It can be true
    // only with exactly one type listed, and stays false if the read fails.
    vTipoLigacaoAguaEsgoto = false;
    Protecao p;
    if (LstTipo_de_ligacao->count() == 1)
        p([&] {
            vTipoLigacaoAguaEsgoto = ligacao::AguaEsgotoAtivo(
                ConexaoRequerimento(), ligacao::LeLinhaTipoLigacao(LstTipo_de_ligacao->item(0)->text()).codigo);
        });
    FrmAdicionar_Valores::Abre(2);
}

void FrmPedidoLigacao::CmdRemover_orcamento_Click()
{
    QListWidgetItem *item = LstServicos_e_Materiais->currentItem();
    if (!item || !item->isSelected()) {
        caixa::MsgBox(u("Nenhum serviço ou material selecionado. Verifique...!"), caixa::Informacao, kDadosOrc);
        return;
    }
    // The line is read into a value first, since the adjustment rewrites the items.
    const ligacao::LinhaOrcamento l = ligacao::LeLinhaOrcamento(item->text());
    AjustaExibe_Orcamento(u("Exclusão"), l.codigo, l.qtde, {}, true, false, {}, 0);
}

// Normalizes a branch length, blanking one that cannot be read, and then has the material lines
// worked out again with it.
void FrmPedidoLigacao::regraExtensaoRamal(QLineEdit *caixa)
{
    if (!caixa->text().trimmed().isEmpty()) {
        const auto m = ligacao::Medida(caixa->text());
        caixa->setText(m ? *m : QString());
    }
    // With the flag off only the field is tidied and the budget stays as it is.
    if (!vAlteraOrcamento)
        return;
    // Loops over a copy because each adjustment rewrites the list. Only lines of type "M" are
    // entered again, with their own quantity and type and vAdicionarExt on; AjustaExibe_Orcamento
    // reads the new length from the field.
    for (const QString &texto : textosDaLista(LstServicos_e_Materiais)) {
        const ligacao::LinhaOrcamento l = ligacao::LeLinhaOrcamento(texto);
        if (l.tipo == "M")
            AjustaExibe_Orcamento(u("Inclusão"), l.codigo, l.qtde, {}, true, true, {}, l.tipoLigacao);
    }
}

void FrmPedidoLigacao::CmbTipo_cobranca_Click()
{
    const QString t = CmbTipo_cobranca->currentText().trimmed();
    // No charge cannot go together with listed services, so the choice falls back to the first
    // option.
    if (t.toUpper() == u("SEM COBRANÇA") && LstServicos_e_Materiais->count() > 0) {
        caixa::MsgBox(u("Atenção! Existem serviços com cobrança lançados para este requerimento.") + "\n" +
                          u("Para não emitir cobrança, remova os serviços listados na aba Orçamento e marque "
                            "novamente esta opção."),
                      caixa::Exclamacao, kDadosOrc);
        CmbTipo_cobranca->setCurrentIndex(0);
    }
    // Read again because the choice may just have been changed back. From here on the option
    // actually in force counts.
    const QString tipo = CmbTipo_cobranca->currentText().trimmed();
    if (ehImediataEOS(tipo) || tipo == u("Cobrança imediata/parcelada"))
        TxtObsConta->setEnabled(true);
    const bool imediataEOS = ehImediataEOS(tipo);
    // This kind takes no down payment: the values are zeroed and the field and its percentage
    // button locked. Any other kind unlocks them.
    if (imediataEOS) {
        TxtValorEntrada->setText("0,00");
        TxtVr_parcelas->setText("0,00");
    }
    TxtValorEntrada->setEnabled(!imediataEOS);
    cmdPercentualEntrada->setEnabled(!imediataEOS);
    Calcula_Parcelas(false);
}

// Accepts a discount from 0 to 95 percent, both included, so 95,01 is refused. A refused or empty
// value becomes 0,00, and the totals are worked out again in each of these cases.
void FrmPedidoLigacao::regraDesconto()
{
    if (!vTotaisEscritos || vCarregando)
        return;
    const QString t = Txtdesconto->text().trimmed();
    if (!t.isEmpty()) {
        const auto d = requests::LeValor(t);
        if (!d) {
            Txtdesconto->setText("0,00");
            devolveFoco(Txtdesconto, -1);
        } else if (*d < db::Dinheiro() || *d > db::Dinheiro::deInteiro(95)) {
            caixa::MsgBox(u("Percentual inválido!"), caixa::Informacao, "Controle de dados");
            Txtdesconto->setText("0,00");
            devolveFoco(Txtdesconto, -1);
        }
    } else {
        Txtdesconto->setText("0,00");
    }
    Calcula_Parcelas(false);
}

// Checks the down payment against the amount due and the number of instalments, and recalculates
// only if it is accepted.
void FrmPedidoLigacao::regraEntrada()
{
    const int parcelas = int(fixo::ValorNumerico(TxtParcelas->text()));
    if (TxtValorEntrada->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("Atenção!") + "\n\n" + u("O valor de entrada não pode ser vazio. Verifique...!"),
                      caixa::Exclamacao, "Controle de dados");
        // With several instalments the clerk must type a value. With one, the down payment is
        // simply the value of that instalment.
        if (parcelas > 1)
            devolveFoco(TxtValorEntrada, -1);
        else
            TxtValorEntrada->setText(TxtVr_parcelas->text());
        return;
    }
    if (!vTotaisEscritos || vCarregando)
        return;
    const db::Dinheiro aPagar = requests::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    // Nothing is due, so there is nothing to pay down.
    if (aPagar <= db::Dinheiro()) {
        TxtValorEntrada->setText("0,00");
        return;
    }
    const std::optional<db::Dinheiro> entrada = requests::LeValor(TxtValorEntrada->text());
    // An empty text means the value was accepted; otherwise it is the message to show. An
    // unreadable entry is passed on as having no value.
    const QString erro = requests::RecusaEntrada(entrada, aPagar, parcelas);
    if (!erro.isEmpty()) {
        caixa::MsgBox(erro, caixa::Critico, kDadosOrc);
        TxtValorEntrada->clear();
        devolveFoco(TxtValorEntrada, -1);
        return;
    }
    Calcula_Parcelas(true);
}

void FrmPedidoLigacao::cmdPercentualEntrada_Click()
{
    // No result leaves the field as it was. A result goes through regraEntrada and meets the same
    // checks as a typed value.
    const auto entrada =
        requests::PedePercentualEntrada(fixo::ValorNumerico(TxtParcelas->text()), TxtValor_a_pagar->text(), kDadosOrc);
    if (!entrada)
        return;
    TxtValorEntrada->setText(moedaOrcamento(*entrada));
    regraEntrada();
}

// A single instalment leaves nothing to divide, so the down payment is locked and takes the colour
// of a button.
void FrmPedidoLigacao::habilitaEntrada()
{
    const bool uma = fixo::ValorNumerico(TxtParcelas->text()) == 1;
    TxtValorEntrada->setEnabled(!uma);
    TxtValorEntrada->setBackgroundRole(uma ? QPalette::Button : QPalette::Base);
}

// Moves the count by one: from "003" down gives "002" and up gives "004". Going down stops at 1.
// From 0, which is reached only by typing, down zeroes the instalment value and leaves before the
// recalculation.
void FrmPedidoLigacao::SpbParcelas_Mudou(int passo)
{
    const qint64 n = fixo::ValorNumerico(TxtParcelas->text());
    if (passo < 0) {
        if (n <= 0) {
            TxtVr_parcelas->setText("0,00");
            return;
        }
        if (n > 1)
            TxtParcelas->setText(fixo::Zeros(n - 1, 3));
    } else {
        TxtParcelas->setText(fixo::Zeros(n + 1, 3));
    }
    habilitaEntrada();
    Calcula_Parcelas(false);
}

// Accepts a due day from 1 to 31, or 1 to 20 when working days are counted, and writes it with two
// digits: "5" becomes "05", while 25 is refused as a working day.
void FrmPedidoLigacao::regraVencimento()
{
    const QString d = Digitado(MskVencimento);
    if (d.isEmpty()) {
        // The reference depends on the day, so clearing the day clears it as well.
        CmbVencimento_Ref->setCurrentIndex(-1);
        return;
    }
    const int maior = vDiaUtil ? 20 : 31;
    const qint64 dia = fixo::ValorNumerico(d);
    if (fixo::Numerico(d) && dia >= 1 && dia <= maior) {
        MskVencimento->setText(fixo::Zeros(dia, 2));
        return;
    }
    caixa::MsgBox((vDiaUtil ? u("Dia útil inválido (intervalo 1-") : u("Dia inválido (intervalo 1-")) +
                      QString::number(maior) + u("). Verifique...!"),
                  caixa::Critico, kDadosOrc);
    MskVencimento->clear();
    devolveFoco(MskVencimento, -1);
}

} // namespace rq
