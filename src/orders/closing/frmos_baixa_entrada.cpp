// The closing window's entry: execution data, the services list, the map
// and property boxes, the paving pieces and the nature change. The rules
// live in baixa_entrada; this file gathers the boxes and shows the answers.

#include "orders/closing/frmos_baixa.h"
#include "orders/closing/baixa_listas.h"
#include "orders/closing/baixa_navegacao.h"
#include "orders/closing/baixa_recusas.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "common/utf8.h"
#include "requests/common/valores.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <span>

namespace rq {

namespace {

// Hands out the requests connection by dereferencing the shared state's pointer, so that
// connection must already be open before a list is filled or a service line changed.
db::Connection &reqEntrada() { return *estado().Conexao_Requerimento; }

void enNormal()
{
    // Qt stacks override cursors, so one restore undoes only the latest one. After two pushes, a
    // single restore would still leave the wait cursor on screen; the loop runs until the stack is
    // empty.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace

// A child not yet shown, such as a box on a tab never opened, is also isHidden(). The second flag
// is set once show() or hide() was called on the box itself, so together they mean hidden on
// purpose.
bool FrmOS_Baixa::oculto(const QWidget *w)
{
    return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// ---- wiring ----

void FrmOS_Baixa::ligaEntrada()
{
    // toggled fires on the button that loses the mark as well as on the one that gains it. Testing
    // `on` makes one switch load the list once, for the new choice.
    connect(OptPorEquipe, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptPorEquipe_Click();
    });
    connect(OptPorEquipeMembro, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptPorEquipeMembro_Click();
    });
    connect(CmdAdicionar, &QPushButton::clicked, this, &FrmOS_Baixa::CmdAdicionar_Click);
    connect(CmdRemover, &QPushButton::clicked, this, &FrmOS_Baixa::CmdRemover_Click);
    connect(LstServicos_e_Materiais, &QListWidget::itemDoubleClicked, this, &FrmOS_Baixa::CmdRemover_Click);
    // activated answers the clerk's own pick and not a setCurrentIndex from code. Code that sets
    // this combo must set the state of Cmbimpedimentos itself.
    connect(CmbDeferimento, &QComboBox::activated, this, &FrmOS_Baixa::CmbDeferimento_Click);
    connect(CmdAdicionarDim, &QPushButton::clicked, this, &FrmOS_Baixa::CmdAdicionarDim_Click);
    connect(CmdRemoverDim, &QPushButton::clicked, this, &FrmOS_Baixa::CmdRemoverDim_Click);
    connect(LstDimensoes, &QListWidget::itemDoubleClicked, this, &FrmOS_Baixa::CmdRemoverDim_Click);
    connect(CmdAlteraNat, &QPushButton::clicked, this, &FrmOS_Baixa::CmdAlteraNat_Click);
    connect(cmdConfAlteraNat, &QPushButton::clicked, this, &FrmOS_Baixa::cmdConfAlteraNat_Click);
    connect(CmdFecharPainelAltNat, &QPushButton::clicked, this, &FrmOS_Baixa::CmdFecharPainelAltNat_Click);
    connect(CmdAlt_convenioADD, &QPushButton::clicked, this, &FrmOS_Baixa::CmdAlt_convenioADD_Click);

    // entradaEvento recognises boxes by pointer, so a box given a step or rule there must also be
    // in this list. The boxes must already be built, since each pointer is used here.
    for (QWidget *w : std::initializer_list<QWidget *>{
             MskData_OS_Executado, MskData_OS_Termino, mskHoraInicio, mskHoraTermino, LstEquipeExec, TxtLacreHD,
             Mskreservatorio, TxtDuracao, CmbVeiculo, MskVeiculoKm, TxtObservacao, txtObservacao_OS, LstOS_Classif,
             CmbDeferimento, Cmbimpedimentos, CmbSolicitante, TxtArea_construida, Txtquadrante_zona,
             Msksub_quadrante_rota, Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote, MskSequencia,
             MskEconomia_domiciliar, MskTipo_Domiciliar, MskEconomia_Comercial, MskTipo_Comercial,
             MskEconomia_Industria, MskTipo_Industria, MskEconomia_Publica, MskTipo_Publica, MskEconomia_Outros,
             MskTipo_Outros, MskEconomia_dom, MskEconomia_Com, MskEconomia_Ind, MskEconomia_Pub, MskEconomia_Out,
             MskNumPessoas, MskEconomia_dom2, MskEconomia_com2, MskEconomia_ind2, MskEconomia_pub2, MskEconomia_out2,
             msktipo_dom, msktipo_com, msktipo_ind, msktipo_pub, msktipo_out, MskEconomia_dom3, MskEconomia_com3,
             MskEconomia_ind3, MskEconomia_pub3, MskEconomia_out3, MskTipo_dom3, MskTipo_com3, MskTipo_ind3,
             MskTipo_pub3, MskTipo_out3, TxtTestada, TxtTestada2, CmbLocal, TxtTipoPiso, TxtDimensao01,
             TxtDimensao02})
        w->installEventFilter(this);
}

// The boxes of each entry rule.
namespace {

// Compares addresses, not names, so it works for any mix of box types and a null entry is
// harmless.
bool enEntre(QObject *o, std::initializer_list<QObject *> lista)
{
    for (QObject *x : lista)
        if (x == o)
            return true;
    return false;
}

} // namespace

// Every path returns false, so the box still handles the event itself after its step has run. A
// focus event is matched with the box's own step first; only a focus-out without one goes on to
// the shared rules by kind of box.
bool FrmOS_Baixa::entradaEvento(QObject *obj, QEvent *ev)
{
    const QEvent::Type t = ev->type();
    if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
        // Focus moved by a box or another window is not the clerk's.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(ev)->reason();
        // Without this test, closing the drop-down of CmbLocal would count as entering it, and
        // CmbLocal_GotFocus would wipe the place just picked. A message box that takes the focus
        // would likewise run the leaving check again.
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            return false;
        // The box's own step when the clerk enters or leaves it.
        using F = FrmOS_Baixa;
        using Passo = std::pair<QObject *, void (F::*)()>;
        const Passo aoEntrar[] = {{mskHoraInicio, &F::mskHoraInicio_GotFocus},
                                  {mskHoraTermino, &F::mskHoraTermino_GotFocus},
                                  {CmbLocal, &F::CmbLocal_GotFocus},
                                  {TxtTipoPiso, &F::TxtTipoPiso_GotFocus}};
        const Passo aoSair[] = {{MskData_OS_Executado, &F::MskData_OS_Executado_LostFocus},
                                {MskData_OS_Termino, &F::MskData_OS_Termino_LostFocus},
                                {mskHoraInicio, &F::mskHoraInicio_LostFocus},
                                {mskHoraTermino, &F::mskHoraTermino_LostFocus},
                                {TxtObservacao, &F::txtObservacao_LostFocus},
                                {txtObservacao_OS, &F::txtObservacao_OS_LostFocus},
                                {Mskreservatorio, &F::Mskreservatorio_LostFocus},
                                {TxtArea_construida, &F::TxtArea_construida_LostFocus},
                                {TxtTipoPiso, &F::TxtTipoPiso_LostFocus}};
        // The tables have four and nine entries, so both are viewed as spans to share one loop.
        // The first match ends the event, which keeps a box listed here out of the shared rules
        // below.
        for (const Passo &p : t == QEvent::FocusIn ? std::span<const Passo>(aoEntrar) : std::span<const Passo>(aoSair))
            if (p.first == obj) {
                (this->*p.second)();
                return false;
            }
    }
    if (t == QEvent::FocusOut) {
        // Null when the box left is a list or a combo, hence the test before the property is read.
        // A line edit without "digitos" gives 0 and is left alone.
        auto *caixa = qobject_cast<QLineEdit *>(obj);
        if (obj == TxtTestada || obj == TxtTestada2)
            TxtTestada_LostFocus(caixa);
        else if (enEntre(obj, {Txtquadrante_zona, Txtsub_quadra, Txtsub_lote}))
            caixaTexto_LostFocus(caixa);
        else if (obj == TxtDimensao01 || obj == TxtDimensao02)
            TxtDimensao_LostFocus(caixa);
        else if (caixa && caixa->property("digitos").toInt() > 0)
            caixaDigitos_LostFocus(caixa);
        return false;
    }
    if (t == QEvent::KeyRelease) {
        // Acts on the release of the key. Return is the main key and Enter the keypad's, and both
        // advance only while vEnterAvanca is on.
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        // Index -1 means nothing chosen. The drop-down has no row for it, so Delete is the clerk's
        // way to empty these three.
        if (tecla == Qt::Key_Delete && enEntre(obj, {CmbDeferimento, Cmbimpedimentos, CmbSolicitante}))
            static_cast<QComboBox *>(obj)->setCurrentIndex(-1);
        else if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && vEnterAvanca)
            teclaEnter(static_cast<QWidget *>(obj));
    }
    return false;
}

// The route runs on object names, which can differ from the members: TxtLacreHD is named
// "txtLacreHD". ProximoDoEnter picks the next name, asking through the callback which boxes are
// hidden and being told whether the impediment can be used.
void FrmOS_Baixa::teclaEnter(QWidget *de)
{
    const QString para = baixa::ProximoDoEnter(
        de->objectName(),
        [this](const QString &nome) {
            // A name without a box counts as not hidden here; the lookup below then finds nothing
            // and the focus stays where it is.
            const QWidget *w = caixasPorNome_(nome);
            return w && oculto(w);
        },
        Cmbimpedimentos->isEnabled());
    // An empty name also means no move. With the Tab reason a line edit selects its text on entry,
    // as it would after a real Tab, and the event passes the filter in entradaEvento.
    if (QWidget *w = para.isEmpty() ? nullptr : caixasPorNome_(para))
        w->setFocus(Qt::TabFocusReason);
}

// The focus is set last, after the notice has been shown, so it ends on the refused box. The box
// is emptied before that, so leaving it again checks a blank and not the same bad text.
void FrmOS_Baixa::recusaCampo(const baixa::Aviso &a, QLineEdit *caixa)
{
    mostra(a);
    caixa->clear();
    caixa->setFocus(Qt::OtherFocusReason);
}

// True only when a valid date was written back. A blank box gives neither a refusal nor a date and
// returns false, so callers skip their follow-up questions. A refusal returns the focus only when
// focaRecusa asks for it.
bool FrmOS_Baixa::mostraData(QLineEdit *caixa, const baixa::DataConferida &r)
{
    if (r.focaRecusa && !r.recusa.vazio()) {
        recusaCampo(r.recusa, caixa);
    } else if (!r.recusa.vazio()) {
        mostra(r.recusa);
        caixa->clear();
    } else if (r.data.isValid()) {
        // Rewrites what was typed in the full form: 5 March 2024 becomes 05/03/2024.
        caixa->setText(r.data.toString("dd/MM/yyyy"));
        return true;
    }
    return false;
}

// A blank hour that is not refused also returns true and leaves the box untouched, so a caller
// that needs an hour must test for blank itself.
bool FrmOS_Baixa::mostraHora(QLineEdit *caixa)
{
    const baixa::HoraConferida h = baixa::ConfereHora(caixa->text());
    if (!h.recusa.vazio()) {
        recusaCampo(h.recusa, caixa);
        return false;
    }
    if (!h.texto.isEmpty())
        caixa->setText(h.texto);
    return true;
}

// ---- execution data ----

void FrmOS_Baixa::MskData_OS_Executado_LostFocus()
{
    const baixa::DataConferida r =
        baixa::ConfereDataExecucao(MskData_OS_Executado->text(), TxtData_OS_Emissao->text(), QDate::currentDate());
    // Both questions concern an accepted date, so a refused or blank one stops here.
    if (!mostraData(MskData_OS_Executado, r))
        return;
    if (!r.perguntaDias.isEmpty()) {
        // "No" sends the clerk back to the date but keeps it for correction. "Yes" moves on to the
        // start hour and still lets the second question be asked.
        if (caixa::MsgBox(r.perguntaDias, caixa::SimNao, "Controle de Dados") == caixa::No) {
            caixa::Beep();
            MskData_OS_Executado->setFocus(Qt::OtherFocusReason);
            return;
        }
        mskHoraInicio->setFocus(Qt::OtherFocusReason);
    }
    // Here "No" also empties the date, and its focus call overrides the move to the start hour
    // made above.
    if (!r.perguntaAntes.isEmpty() && caixa::MsgBox(r.perguntaAntes, caixa::SimNao, "Controle de Dados") == caixa::No) {
        MskData_OS_Executado->clear();
        MskData_OS_Executado->setFocus(Qt::OtherFocusReason);
    }
}

void FrmOS_Baixa::MskData_OS_Termino_LostFocus()
{
    // The end date is checked against the execution date as it stands now. Nothing is asked
    // afterwards, so the result is dropped.
    mostraData(MskData_OS_Termino, baixa::ConfereDataTermino(MskData_OS_Termino->text(), MskData_OS_Executado->text(),
                                                             QDate::currentDate()));
}

void FrmOS_Baixa::mskHoraInicio_GotFocus() { mskHoraInicio->selectAll(); }
void FrmOS_Baixa::mskHoraTermino_GotFocus() { mskHoraTermino->selectAll(); }
void FrmOS_Baixa::mskHoraInicio_LostFocus() { mostraHora(mskHoraInicio); }

void FrmOS_Baixa::mskHoraTermino_LostFocus()
{
    // The order matters: the hour is checked and rewritten first, whatever the switch says, and
    // the two moments are compared only with the switch at "SIM" and an end hour present.
    if (!mostraHora(mskHoraTermino) || baixa::Controle30() != "SIM" || mskHoraTermino->text().trimmed().isEmpty())
        return;
    const baixa::Aviso a = baixa::ConfereMomentos(MskData_OS_Executado->text(), mskHoraInicio->text(),
                                                  MskData_OS_Termino->text(), mskHoraTermino->text());
    if (a.vazio())
        return;
    mostra(a);
    mskHoraInicio->setFocus(Qt::OtherFocusReason);
    enNormal();
}

bool FrmOS_Baixa::Verifica_HorasOS()
{
    // Reads the switch itself; the overload below serves a caller that already holds its value.
    return Verifica_HorasOS(baixa::Controle30());
}

bool FrmOS_Baixa::Verifica_HorasOS(const QString &controle30)
{
    const baixa::ChecagemHoras c =
        baixa::Verifica_HorasOS(MskData_OS_Executado->text(), mskHoraInicio->text(), MskData_OS_Termino->text(),
                                mskHoraTermino->text(), controle30);
    // The zeros are written before the verdict is looked at, so they appear in both boxes whether
    // the hours pass or not.
    if (c.preencheZeros) {
        mskHoraInicio->setText("00:00");
        mskHoraTermino->setText("00:00");
    }
    if (c.ok)
        return true;
    mostra(c.recusa);
    (c.focoInicio ? mskHoraInicio : mskHoraTermino)->setFocus(Qt::OtherFocusReason);
    enNormal();
    return false;
}

int FrmOS_Baixa::Checa_Modificacoes(db::Connection &c, const QMap<QString, QVariant> &novos)
{
    // Works on the caller's connection, not on reqEntrada(), so its work belongs to any
    // transaction the caller has open there.
    return baixa::Checa_Modificacoes(c, rsOS, novos, rsRequerimento.integer("Cod_ligacao"), vNumOS, objectName());
}

void FrmOS_Baixa::OptPorEquipe_Click() { encheEquipeExec(u("Equipe:"), baixa::Equipes(reqEntrada())); }
void FrmOS_Baixa::OptPorEquipeMembro_Click()
{
    encheEquipeExec(u("Membro/equipe:"), baixa::MembrosExecutores(reqEntrada()));
}

// Teams and members share one list. Clearing it drops the selection too, so marks made in one mode
// do not carry over to the other.
void FrmOS_Baixa::encheEquipeExec(const QString &rotulo, const baixa::Lista &itens)
{
    Label1_3->setText(rotulo);
    LstEquipeExec->clear();
    baixa::enche(LstEquipeExec, itens, 100);
}

void FrmOS_Baixa::txtObservacao_LostFocus() { TxtObservacao->setText(TxtObservacao->text().toUpper()); }
void FrmOS_Baixa::txtObservacao_OS_LostFocus() { txtObservacao_OS->setText(txtObservacao_OS->text().toUpper()); }

void FrmOS_Baixa::Mskreservatorio_LostFocus()
{
    // A blank reservoir is accepted without a query. Otherwise the box ends up either emptied by
    // the refusal or rewritten with the text the check returns.
    if (Mskreservatorio->text().trimmed().isEmpty())
        return;
    const baixa::Reservatorio r =
        baixa::ConfereReservatorio(*estado().Conexao_Contas, vTemReservatorios, Mskreservatorio->text());
    if (!r.aviso.vazio())
        recusaCampo(r.aviso, Mskreservatorio);
    else
        Mskreservatorio->setText(r.texto);
}

// ---- services and materials ----

baixa::ListaServicos FrmOS_Baixa::listaServicos() const
{
    // The widgets are the store: the lines are read back from their text and the total from its
    // panel. Whatever writes there must keep the format that LeLinhaServico and LeNumeroBr read.
    baixa::ListaServicos l;
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        l.linhas << LstServicos_e_Materiais->item(i)->text();
    l.painel = baixa::LeNumeroBr(PnlValorTotal->text());
    return l;
}

void FrmOS_Baixa::mostraServicos(const baixa::ListaServicos &l)
{
    LstServicos_e_Materiais->clear();
    for (const QString &linha : l.linhas) {
        auto *it = new QListWidgetItem(linha);
        it->setData(Qt::UserRole, baixa::LeLinhaServico(linha).codigo);
        LstServicos_e_Materiais->addItem(it);
    }
    // With no line selected, CmdRemover_Click refuses until the clerk picks a line again, so a
    // second click cannot remove a neighbour.
    LstServicos_e_Materiais->clearSelection();
    PnlValorTotal->setText(baixa::NumeroBr(l.painel, 2));
}

bool FrmOS_Baixa::Atualiza_Valores(const QString &tipo, qint64 cod_servico, db::Dinheiro qtde, db::Dinheiro valor,
                                   db::Dinheiro valor_parcelado, db::Dinheiro valor_alterado)
{
    // The change is made on a copy. When it is refused the copy is dropped, and list and total
    // stay as they were.
    baixa::ListaServicos l = listaServicos();
    const baixa::Aviso a = baixa::Atualiza_Valores(reqEntrada(), *this, l, tipo, cod_servico, qtde, valor,
                                                   valor_parcelado, valor_alterado);
    if (!a.vazio()) {
        mostra(a);
        return false;
    }
    mostraServicos(l);
    return true;
}

void FrmOS_Baixa::CmdAdicionar_Click()
{
    // The second test catches a box that holds only punctuation, with no digit in it.
    if (MskNum_OS->text().trimmed().isEmpty() || baixa::Digitos(MskNum_OS->text()).isEmpty())
        return mostra(baixa::AvisoSemEscolha(baixa::SemEscolha::NumeroOS));
    // Each item the clerk adds in the pop-up comes back here while this window lives.
    QPointer<FrmOS_Baixa> eu(this);
    requests::ChamadorValores chamador;
    // The pop-up's value goes in as valor_alterado, the last argument; the two before it are left
    // at their empty value.
    chamador.recebe = [eu](const requests::ItemValores &i) {
        if (eu)
            eu->Atualiza_Valores(i.mudanca, i.codigo, i.qtde, {}, {}, i.valor);
    };
    chamador.focaBotao = [eu] {
        if (eu)
            eu->CmdAdicionar->setFocus();
    };
    // Registered before the pop-up opens, under the same key the pop-up receives as text, so the
    // key already leads back to this window.
    requests::registraChamadorValores(kValoresBaixa, std::move(chamador));
    executaAcaoValor("FrmAdicionar_Valores", QString::number(kValoresBaixa));
}

void FrmOS_Baixa::CmdRemover_Click()
{
    // An item can stay current after its selection was cleared, so both are tested before anything
    // is removed.
    QListWidgetItem *it = LstServicos_e_Materiais->currentItem();
    if (!it || !it->isSelected())
        return mostra(baixa::AvisoSemEscolha(baixa::SemEscolha::Servico));
    const baixa::LinhaServico l = baixa::LeLinhaServico(it->text());
    Atualiza_Valores(u("Exclusão"), l.codigo, l.qtde);
}

// Any choice other than "NÃO", a blank one included, disables the impediment. teclaEnter passes
// this state on when it looks for the next box.
void FrmOS_Baixa::CmbDeferimento_Click() { Cmbimpedimentos->setEnabled(CmbDeferimento->currentText() == u("NÃO")); }

void FrmOS_Baixa::TxtArea_construida_LostFocus() { TxtTestada_LostFocus(TxtArea_construida); }

// ---- map and property boxes ----

void FrmOS_Baixa::caixaDigitos_LostFocus(QLineEdit *caixa)
{
    // Blank stays blank and does not turn into zeros. With "digitos" at 3, "7" becomes "007".
    const QString t = TextoDigitado(caixa).trimmed();
    if (t.isEmpty())
        return;
    // What the box holds is digits only; a longer number stays whole.
    caixa->setText(t.rightJustified(caixa->property("digitos").toInt(), '0'));
}

void FrmOS_Baixa::caixaTexto_LostFocus(QLineEdit *caixa)
{
    if (!caixa->text().trimmed().isEmpty())
        caixa->setText(caixa->text().toUpper());
}

void FrmOS_Baixa::TxtTestada_LostFocus(QLineEdit *caixa)
{
    // Three outcomes: no value means the text is not a measure, an empty one means the box was
    // blank, and anything else is the measure to show.
    const std::optional<QString> m = baixa::MedidaDigitada(caixa->text());
    if (!m)
        recusaCampo({u("Valor inválido...!"), caixa::Critico, "Controle de Dados"}, caixa);
    else if (!m->isEmpty())
        caixa->setText(*m);
}

void FrmOS_Baixa::BuscaPrevMapaCad()
{
    const baixa::PropostaMapa p =
        baixa::PropoeMapa(*estado().Conexao_Contas, rsRequerimento.integer("end_servico"),
                          rsRequerimento.text("end_num_servico"));
    // The whole proposal is kept before anything is shown, including the parts whose boxes are not
    // filled below.
    baixa::LembraMapa(*this, p);
    const baixa::CaixasMapa m = baixa::CaixasDoMapa(p, vTipoRotaLeit == "2");
    if (!m.aviso.vazio())
        mostra(m.aviso);
    const std::pair<QLineEdit *, QString> caixas[] = {
        {Txtquadrante_zona, m.zona}, {Msksub_quadrante_rota, m.rota}, {MskSequencia, m.sequencia},
        {Msksetor, m.setor},         {Mskquadra, m.quadra},           {Txtsub_quadra, m.subQuadra},
        {Msklote, m.lote},           {Txtsub_lote, m.subLote}};
    // An empty part leaves what the box already holds, so a partial proposal does not erase typed
    // positions.
    for (const auto &[caixa, texto] : caixas)
        if (!texto.isEmpty())
            caixa->setText(texto);
}

void FrmOS_Baixa::CmdAlt_convenioADD_Click()
{
    // vTelaReq 2: the picker writes into this window's agreement list.
    executaAcaoValores("FrmcadusDadosAdicionais03", {"2"}, this);
}

// ---- paving ----

void FrmOS_Baixa::CmdAdicionarDim_Click()
{
    const baixa::PavimentoNovo n = baixa::NovoPavimento(CmbLocal->currentText(), TxtTipoPiso->text(),
                                                        TxtDimensao01->text(), TxtDimensao02->text());
    // Notice and line are tested apart, because a notice can come with a line that is still added;
    // only an empty line stops the step.
    if (!n.recusa.vazio())
        mostra(n.recusa);
    if (n.linha.isEmpty())
        return;
    LstDimensoes->addItem(n.linha);
    QLineEdit *total = n.p.rua ? TxtTotalRua : TxtTotalCalcada;
    total->setText(baixa::TotalPavimento(total->text(), n.p, true));
    // Only the two dimensions are emptied. Focus goes to the first of them and not to CmbLocal,
    // whose entry step would also clear the place and the floor type.
    TxtDimensao01->clear();
    TxtDimensao02->clear();
    TxtDimensao01->setFocus(Qt::OtherFocusReason);
}

void FrmOS_Baixa::CmdRemoverDim_Click()
{
    QListWidgetItem *it = LstDimensoes->currentItem();
    if (!it || !it->isSelected() || it->text().trimmed().isEmpty())
        return mostra(baixa::AvisoSemEscolha(baixa::SemEscolha::Dimensao));
    const baixa::LinhaPavimento p = baixa::LeLinhaPavimento(it->text());
    QLineEdit *total = p.rua ? TxtTotalRua : TxtTotalCalcada;
    // The last argument tells adding (true) from taking away (false). takeItem hands the item over
    // to the caller, hence the delete.
    total->setText(baixa::TotalPavimento(total->text(), p, false));
    delete LstDimensoes->takeItem(LstDimensoes->row(it));
}

void FrmOS_Baixa::CmbLocal_GotFocus()
{
    // Entering the place starts a new piece: choice, floor type and both dimensions are dropped.
    // Entering the floor type keeps the place and drops the rest.
    CmbLocal->setCurrentIndex(-1);
    TxtTipoPiso_GotFocus();
}

void FrmOS_Baixa::TxtTipoPiso_GotFocus()
{
    TxtTipoPiso->clear();
    TxtDimensao01->clear();
    TxtDimensao02->clear();
}

void FrmOS_Baixa::TxtTipoPiso_LostFocus() { TxtTipoPiso->setText(TxtTipoPiso->text().toUpper()); }

void FrmOS_Baixa::TxtDimensao_LostFocus(QLineEdit *caixa)
{
    // Unlike TxtTestada_LostFocus, text that is no measure is emptied without a notice and without
    // returning the focus.
    if (const std::optional<QString> m = baixa::MedidaDigitada(caixa->text()); !m || !m->isEmpty())
        caixa->setText(m.value_or(QString()));
}

// ---- nature change ----

void FrmOS_Baixa::CmdAlteraNat_Click()
{
    // An empty type box is taken as no request on screen.
    if (TxtTipo_Requerimento->text().isEmpty())
        return;
    if (naturezaDividida())
        return;
    CmbNaturezas->clear();
    CmbNaturezas->addItems(baixa::NaturezasAtivas(reqEntrada()));
    // Filling the combo makes its first nature current. Index -1 undoes that, and
    // cmdConfAlteraNat_Click refuses until one is picked.
    CmbNaturezas->setCurrentIndex(-1);
    Painel_AlteraNatReq->show();
    Painel_AlteraNatReq->raise();
}

void FrmOS_Baixa::cmdConfAlteraNat_Click()
{
    const QString numOS = baixa::FormataArroba(baixa::Digitos(MskNum_OS->text()), "@@@@@@.@@@@@@-@");
    const QString escolhida = CmbNaturezas->currentText();
    if (CmbNaturezas->currentIndex() < 0 || escolhida.isEmpty())
        return;
    // Asked again because the panel does not block the window, so the order on screen may have
    // changed since it was opened.
    if (naturezaDividida())
        return;
    if (!baixa::ProssegueNatureza(caixa::InputBox(baixa::PerguntaNatureza(), u("Alterar natureza do Requerimento"), {})))
        return;
    // Declared outside the guarded call so that the result outlives it. If the guard reports
    // failure or the result is not Alterada, the panel stays open and the type box keeps the old
    // nature.
    baixa::AlteracaoNatureza r;
    Protecao p;
    if (!p([&] {
            r = baixa::AlteraNatureza(escolhida, vNum_Requerimento, vData_Ref_Requerimento,
                                      TxtTipo_Requerimento->text(), numOS, objectName());
        }))
        return;
    if (r.resultado != baixa::AlteracaoNatureza::Alterada)
        return;
    TxtTipo_Requerimento->setText(escolhida);
    Painel_AlteraNatReq->hide();
}

// True means refused, with the notice already shown, so callers only have to return.
bool FrmOS_Baixa::naturezaDividida()
{
    const baixa::Aviso a = baixa::RecusaNatureza(vOSDivideNatureza);
    if (!a.vazio())
        mostra(a);
    return !a.vazio();
}

void FrmOS_Baixa::CmdFecharPainelAltNat_Click() { Painel_AlteraNatReq->hide(); }

} // namespace rq
