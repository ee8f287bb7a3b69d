// The identity and contact editors of FrmAlteracaoCadastral_Integ: what a
// box does with its text when the clerk leaves it (normalise, refuse,
// question) and when the clerk enters it (phone layouts).
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/altcad_saidas.h"
#include "requests/registration/consultas_altcad.h"

#include "common/caixa.h"
#include "common/consultas.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "requests/connection/pedidoligacao.h"
#include "common/mensagens.h"
#include "common/utf8.h"
#include "common/validacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QRadioButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>

namespace rq {

namespace {

const char *kTituloEd = "Controle de Dados";

} // namespace

// Handlers are kept per widget: saidas_ holds what runs when a box is left, entradas_ what runs
// when it is entered. The table's boxes are filled in first and the special ones after, so a later
// assignment replaces a table handler for the same box. This method ends by calling
// instalaEditoresImovel, which ends by calling instalaEditoresLigacao, so one call installs the
// whole set. The controls must exist by then, since they serve as keys.
void FrmAlteracaoCadastral_Integ::instalaEditores()
{
    // The boxes that only tidy or refuse their text follow the routine's table.
    for (const altcad::RegraCampo &r : altcad::RegrasDeSaida()) {
        // The table knows a box only by its object name, so renaming a control breaks the link. A
        // debug build stops at the assertion; a release build drops the assertion and skips the
        // rule.
        auto *t = findChild<QLineEdit *>(r.campo);
        Q_ASSERT(t);
        if (!t)
            continue;
        const bool telefone = r.regra == altcad::Regra::Telefone || r.regra == altcad::Regra::Celular;
        saidas_[t] = [this, t, r] {
            // The settings, the connection type and today's date are read on each exit, not when
            // the handler is installed, so a rule follows what the form shows at that moment.
            const altcad::Saida s = altcad::AplicaRegra(
                r, t->text(), {config.vencDiaUtil, CmbLigacao->currentText() == "NORMAL", QDate::currentDate()});
            // The tidied text is written before any refusal is handled, so a refused box already
            // shows it. Equal text is not set again, which would move the cursor for nothing.
            if (s.texto && *s.texto != t->text())
                t->setText(*s.texto);
            if (!s.recusa)
                return;
            // The requester's page comes forward before the message, so the clerk reads the
            // refusal with the box in view.
            if (r.paginaRequerente)
                tabela->setCurrentIndex(0);
            if (s.recusa->beep)
                caixa::Beep();
            caixa::MsgBox(s.recusa->texto, s.recusa->estilo, s.recusa->titulo);
            if (s.limpa)
                t->clear();
            // Not every refusal holds the clerk in the box; only a rule that asks for focus brings
            // it back.
            if (s.foco)
                mostraCampo(t);
        };
        if (telefone)
            entradas_[t] = [t, celular = r.regra == altcad::Regra::Celular] {
                // Only a cell phone has its text rewritten on entry; both kinds are then fully
                // selected, so the first key typed replaces the number.
                if (celular)
                    t->setText(altcad::TelefoneNaEntrada(t->text(), true));
                t->setCursorPosition(0);
                t->selectAll();
            };
    }
    // Unlike the street and the number, the complement overwrites the service one without a
    // question, and an empty one blanks it.
    saidas_[Txtend_compl_requerente] = [this] {
        Txtend_compl_requerente->setText(Txtend_compl_requerente->text().replace('\'', ' ').toUpper());
        // Kept as designed: copied whatever the service-address setting says.
        Txtend_compl_servico->setText(Txtend_compl_requerente->text());
    };
    saidas_[txtEmailRequerente] = [this] { SaiEmail(txtEmailRequerente); };
    saidas_[txtEmail] = [this] { SaiEmail(txtEmail); };
    saidas_[txtEmail_prop] = [this] { SaiEmail(txtEmail_prop); };
    saidas_[CmbEnd_requerente] = [this] { copiaEnderecoServico(); };
    saidas_[MskEnd_num_requerente] = [this] { copiaNumeroServico(); };
    for (QLineEdit *d : {MskDoc_CIC, MskDoc_CIC_Alt, MskDoc_CIC_Alt_prop})
        saidas_[d] = [d] { Valida_CPF(d); };
    for (QLineEdit *d : {MskDoc_CNPJ, MskDoc_CNPJ_alt, MskDoc_CNPJ_alt_prop})
        saidas_[d] = [d] { Valida_CNPJ(d); };
    instalaEditoresImovel();
}

void FrmAlteracaoCadastral_Integ::instalaEditoresImovel()
{
    // The letters are the ones shown beside these boxes on the form, and they are passed to
    // ChecaAnexo as the category.
    const std::pair<QLineEdit *, const char *> categorias[] = {
        {msktipo_dom, "A"}, {msktipo_com, "B"}, {msktipo_ind, "C"}, {msktipo_pub, "D"}, {msktipo_out, "O"}};
    for (const auto &[caixa, letra] : categorias) {
        // A C++17 lambda may not capture a structured binding, hence the plain copies of the box
        // and its letter.
        QLineEdit *t = caixa;
        const QString categoria = letra;
        saidas_[t] = [this, t, categoria] {
            QString sub = t->text();
            if (sub.trimmed().isEmpty())
                return;
            // Starting from false means the subcategory is accepted only if the check was reached
            // and said yes; otherwise the box is cleared and shown again.
            bool ok = false;
            Protecao p;
            p([&] { ok = ligacao::ChecaAnexo(categoria, sub); });
            if (ok) {
                t->setText(zeros(sub.trimmed().toLongLong(), 3));
            } else {
                t->clear();
                mostraCampo(t);
            }
        };
    }
    saidas_[TxtHidrometro] = [this] { SaiHidrometro(); };
    saidas_[TxtDiametro_Hidr] = [this] {
        // A diameter may not stand without a meter number. Either an empty diameter or a filled
        // number lets the clerk go.
        if (TxtDiametro_Hidr->text().trimmed().isEmpty() || !TxtHidrometro->text().trimmed().isEmpty())
            return;
        caixa::MsgBox(u("É necessário informar o número do hidrômetro...!"), caixa::Critico, kTituloEd);
        // A single blank trims to nothing, so leaving the diameter again ends at the first test
        // and the message is not repeated.
        TxtDiametro_Hidr->setText(" ");
        mostraCampo(TxtHidrometro);
    };
    // The clicked signal comes from the clerk's click and not from setChecked in code, so ticks
    // set by the program do not pull the economies along. Unticking the meter leaves the economies
    // as they are.
    connect(ChkAlt_Hidrometro, &QCheckBox::clicked, this, [this](bool marcado) {
        if (config.hidrEconomias && marcado)
            ChkAlt_Economias->setChecked(true);
    });
    instalaEditoresLigacao();
}

// The cut-off term, the connection type, the direct debit, the scheduling
// date and the correspondence address.
void FrmAlteracaoCadastral_Integ::instalaEditoresLigacao()
{
    saidas_[MskAlt_PrazoCorte] = [this] { SaiPrazoCorte(); };
    // A NORMAL connection has no expiry date, so the date is emptied as well as disabled and an
    // old one cannot linger. Any other type opens the date and moves the clerk there; both
    // controls are on the same page, so a plain setFocus is enough.
    saidas_[CmbLigacao] = [this] {
        const bool normal = CmbLigacao->currentText() == "NORMAL";
        if (normal) {
            MskDataExpiracao->clear();
            MskDataExpiracao->setEnabled(false);
        } else {
            MskDataExpiracao->setEnabled(true);
            MskDataExpiracao->setFocus();
        }
    };
    saidas_[cmbBanco_Agencia] = [this] {
        const QString t = cmbBanco_Agencia->currentText().trimmed();
        if (t.isEmpty())
            return;
        Protecao p;
        // The first three characters of the line are the bank number: a line starting with "012"
        // gives 12. The length found here is what the account box pads to when it is left.
        p([&] { vTamanhoContaCorrente = qint16(Busca_MascaraConta(t.left(3).toInt())); });
    };
    connect(cmbBanco_Agencia, &QComboBox::activated, this, [this] { cmbBanco_Agencia_Click(); });
    saidas_[txtContaCorrente] = [this] {
        const int l = vTamanhoContaCorrente;
        const QString conta = txtContaCorrente->text().trimmed();
        // With a length of 10, the account "12345" has 5 characters, fewer than 9, and becomes
        // "000012345". An account of 9 or more is left alone, as is any account while the length
        // is 0.
        if (l > 0 && !conta.isEmpty() && conta.size() < l - 1) {
            // The limit is set before the text, because QLineEdit cuts a text longer than its
            // current limit.
            txtContaCorrente->setMaxLength(l - 1);
            txtContaCorrente->setText(conta.rightJustified(l - 1, '0'));
        }
    };
    connect(ChkCad_DCO, &QRadioButton::clicked, this, [this] { HabilitaCamposDCO(1); });
    connect(ChkCancela_DCO, &QRadioButton::clicked, this, [this] { HabilitaCamposDCO(2); });
    entradas_[MskDataAgendamentoOS] = [this] {
        MskDataAgendamentoOS->setCursorPosition(0);
        MskDataAgendamentoOS->selectAll();
    };
    saidas_[MskDataAgendamentoOS] = [this] {
        QString t = MskDataAgendamentoOS->text().trimmed();
        if (t.isEmpty())
            return;
        const QString d = Somente_Numeros(t);
        // Eight digits are put into day, month and year form, so "05032024" is checked as
        // "05/03/2024". Any other count goes to the validation as typed.
        t = d.size() == 8 ? d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4) : t;
        if (!Valida_Data(t, true, false, true)) {
            MskDataAgendamentoOS->clear();
            mostraCampo(MskDataAgendamentoOS);
        }
    };
    // The street and its tick box share one handler, so the delivery type is reconsidered
    // whichever of the two the clerk completes last. It acts only with a street chosen and the
    // change ticked, and not when the bill is already held on another route.
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_corr, ChkAlt_EndCorr})
        saidas_[w] = [this] {
            if (CmbEnd_corr->currentIndex() >= 0 && ChkAlt_EndCorr->isChecked() &&
                CmbTipoEntregaConta->currentText().trimmed() != u("Retida (em outra rota)"))
                AlteraTipoEntregaConta();
        };
}

// Type 1 is the registration of a direct debit and any other value its cancellation. The bank and
// account controls and the reason controls are opposites: enabling one group disables the other.
void FrmAlteracaoCadastral_Integ::HabilitaCamposDCO(int vTipo)
{
    const bool cadastro = vTipo == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{cmbBanco_Agencia, lblBa, lblCc, txtContaCorrente,
                                                       txtDvContaCorrente})
        w->setEnabled(cadastro);
    if (cadastro)
        ChkCad_DCO->setEnabled(true);
    else
        ChkCancela_DCO->setEnabled(true);
    lblMotivo->setEnabled(!cadastro);
    cmbMotivoCancelamentoDCO->setEnabled(!cadastro);
}

// Refuses a bank whose account mask is not configured, since the account number could not be
// padded to a length. It does nothing when the direct debit setting is off.
void FrmAlteracaoCadastral_Integ::cmbBanco_Agencia_Click()
{
    const QString t = cmbBanco_Agencia->currentText().trimmed();
    if (!config.usaDCO || t.isEmpty())
        return;
    Protecao p;
    bool falta = false;
    // The answer is used only if the guarded query went through; a failed query leaves the chosen
    // bank in place.
    if (!p([&] { falta = altcadinteg::FaltaMascaraConta(ConexaoContas(), t.left(3).toInt()); }) || !falta)
        return;
    caixa::MsgBox(u("É necessário configurar o tamanho da máscara do número da conta corrente para este banco para "
                    "prosseguir com o cadastramento.") +
                      "\r" + u("Solicite ao administrador do sistema para realizar a configuração.") + "\r\r" +
                      u("CADASTRO -> BANCO"),
                  caixa::Critico, kTituloEd);
    // Changing the index in code does not emit activated, so this does not call the method again.
    // The account typed so far belonged to the refused bank and goes with it.
    cmbBanco_Agencia->setCurrentIndex(-1);
    txtContaCorrente->clear();
    txtDvContaCorrente->clear();
}

// Checks the meter number in two stages: its format first, then, where the format check asks for
// it, the registry. The outcome also decides whether the diameter can be typed.
void FrmAlteracaoCadastral_Integ::SaiHidrometro()
{
    const QString configuracao =
        estado().ParamControle163 ? QString("S") : LeControle("CONTROLE", 163).trimmed().toUpper();
    const QString texto = TxtHidrometro->text().trimmed();
    // An empty number takes the diameter with it, which keeps the rule that a diameter needs a
    // meter.
    if (texto.isEmpty()) {
        TxtDiametro_Hidr->clear();
        return;
    }
    TxtHidrometro->setText(TxtHidrometro->text().toUpper());
    const ligacao::ConferenciaHidrometro c = ligacao::ConfereHidrometro(texto, configuracao);
    switch (c.formato) {
    case ligacao::FormatoHidrometro::L10:
    case ligacao::FormatoHidrometro::L12:
        caixa::MsgBox(altcad::AjudaHidrometro(c.formato == ligacao::FormatoHidrometro::L12), caixa::Informacao,
                      "Controle de Cadastro");
        mostraCampo(TxtHidrometro);
        return;
    case ligacao::FormatoHidrometro::P1:
    case ligacao::FormatoHidrometro::Ano:
    case ligacao::FormatoHidrometro::Serie:
        caixa::MsgBox(ligacao::MensagemHidrometro(c.formato), caixa::Exclamacao, "Controle de Cadastro");
        mostraCampo(TxtHidrometro);
        return;
    default:
        break;
    }
    // Without a registry lookup the diameter box keeps whatever state it had.
    if (!c.consultaCadastro)
        return;
    if (config.existeHidrometro) {
        QString diametro;
        bool aceito = false;
        Protecao p;
        if (!p([&] {
                aceito = Verifica_Hidrometro(c.numero, diametro, qint32(TxtCod_Ligacao->text().trimmed().toLongLong()));
            }))
            return;
        if (!aceito) {
            mostraCampo(TxtHidrometro);
            return;
        }
        // A diameter known to the registry is filled in and locked. If none came back, or the
        // lookup is switched off, the box is opened for typing below.
        if (!diametro.trimmed().isEmpty()) {
            TxtDiametro_Hidr->setText(diametro);
            TxtDiametro_Hidr->setEnabled(false);
            return;
        }
    }
    TxtDiametro_Hidr->setEnabled(true);
}

// An invalid date is refused outright, while a past or distant one is only questioned. Each
// question needs a Yes; any other answer empties the box and returns the clerk to it.
void FrmAlteracaoCadastral_Integ::SaiPrazoCorte()
{
    if (MskAlt_PrazoCorte->text().trimmed().isEmpty())
        return;
    const altcad::PrazoDigitado d = altcad::PrazoCorte(MskAlt_PrazoCorte->text(), QDate::currentDate());
    auto recusa = [this] {
        MskAlt_PrazoCorte->clear();
        mostraCampo(MskAlt_PrazoCorte);
    };
    if (d.invalida) {
        caixa::Beep();
        caixa::MsgBox(u("Data inválida...!"), caixa::Critico, kTituloEd);
        recusa();
        return;
    }
    // The normalised date goes into the box before the questions, so the clerk confirms the date
    // as it was understood.
    MskAlt_PrazoCorte->setText(d.texto);
    auto prossegue = [](const QString &motivo) {
        return caixa::MsgBox(u("Atenção...!") + "\r" + motivo, caixa::SimNao, kTituloEd) == caixa::Yes;
    };
    if (d.passado && !prossegue(u("Data menor que a atual. Deseja prosseguir?"))) {
        recusa();
        return;
    }
    if (d.distante() &&
        !prossegue(u("Data muito distante da atual (") + QString::number(d.dias) + u(" dias). Deseja prosseguir?")))
        recusa();
}

bool FrmAlteracaoCadastral_Integ::filtraEditores(QObject *obj, QEvent *ev)
{
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w)
        return false;
    if (ev->type() == QEvent::KeyPress) {
        // The apostrophe is dropped as typed; one pasted in becomes a blank
        // when the box is left.
        return static_cast<QKeyEvent *>(ev)->text() == "'" && altcad::SemApostrofoAoDigitar(w->objectName());
    }
    // The entry handler waits for the event loop. Run at once, its selection would be undone by
    // the mouse press that gave the box its focus.
    if (ev->type() == QEvent::FocusIn && entradas_.contains(w)) {
        // The box may be destroyed before the timer fires; the QPointer then turns null and the
        // handler is skipped.
        QPointer<QWidget> alvo = w;
        QTimer::singleShot(0, this, [this, alvo] {
            if (alvo)
                entradas_.value(alvo)();
        });
    }
    return false;
}

// A box on a hidden page cannot be seen even with focus, so the pages are switched first. For
// txtEmail_prop that means the second page of tabela, then the second of TabUsuarioProp.
void FrmAlteracaoCadastral_Integ::mostraCampo(QWidget *campo)
{
    // The page (and owner sub-page) that holds the box, then the box.
    for (int i = 0; i < tabela->count(); ++i)
        if (tabela->widget(i)->isAncestorOf(campo))
            tabela->setCurrentIndex(i);
    for (int i = 0; i < TabUsuarioProp->count(); ++i)
        if (TabUsuarioProp->widget(i)->isAncestorOf(campo))
            TabUsuarioProp->setCurrentIndex(i);
    campo->setFocus();
}

// The parameter shares its name with the namespace caixa. Lookup before :: ignores variables, so
// caixa::MsgBox still reaches the namespace.
void FrmAlteracaoCadastral_Integ::SaiEmail(QLineEdit *caixa)
{
    caixa->setText(caixa->text().replace('\'', ' '));
    const QString email = caixa->text().trimmed();
    if (email.isEmpty())
        return;
    // The validation works on a copy, so the comparisons below use the address as typed whatever
    // it does to its argument.
    QString copia = email;
    if (!Valida_Email(copia)) {
        if (caixa == txtEmailRequerente) {
            caixa::MsgBox(u("Email inválido! Verifique..."), caixa::Critico, kTituloEd);
        } else {
            caixa::Beep();
            caixa::MsgBox(u("Email inválido!"), caixa::Critico, kTituloEd);
        }
        mostraCampo(caixa);
        return;
    }
    const QString anterior = caixa == txtEmail ? vEmailAnterior : caixa == txtEmail_prop ? vEmailPropAnterior : QString();
    // The loop ends in three ways: an unchanged address or a matching second typing lets the clerk
    // leave, and a blank answer breaks out and returns to the box. A mismatch reports it and asks
    // again.
    for (;;) {
        // An unchanged address needs no confirmation (not the requester's).
        if (caixa != txtEmailRequerente && caixa->text().trimmed() == anterior)
            return;
        caixa::Beep();
        const QString outra = caixa::InputBox(u("Digite o email novamente: "), u("Confirmação de email"), {}).trimmed();
        if (outra.isEmpty())
            break;
        // The comparison is case-sensitive, so the second typing must repeat the capitals too.
        if (outra == email)
            return;
        caixa::Beep();
        caixa::MsgBox(u("Atenção!") + "\r" + u("Confirmação de email não confere. Verifique!"), caixa::Critico,
                      kTituloEd);
    }
    mostraCampo(caixa);
}

namespace {

// Whether the requester's street or number goes to the service place: the
// setting asks for it, and a different one already there is replaced only
// on a Yes.
bool copiaParaServico(bool copia, const QString &servico, bool igual, const QString &pergunta)
{
    if (!copia)
        return false;
    if (servico.isEmpty())
        return true;
    // An equal value is neither questioned nor copied, because the test on igual comes before the
    // message box.
    return !igual && caixa::MsgBox(pergunta, caixa::SimNao, kTituloEd) == caixa::Yes;
}

} // namespace

// Streets are compared without regard to case. The index is copied rather than the text, so both
// lists must hold the same streets in the same order.
void FrmAlteracaoCadastral_Integ::copiaEnderecoServico()
{
    const QString servico = Cmbend_servico->currentText().trimmed();
    if (copiaParaServico(config.copiaEndServico, servico,
                         servico.toUpper() == CmbEnd_requerente->currentText().trimmed().toUpper(),
                         u("Endereço de serviço já preenchido.") + "\r\n" + u("Deseja alterá-lo para a nova seleção?")))
        Cmbend_servico->setCurrentIndex(CmbEnd_requerente->currentIndex());
}

// An emptied requester number also counts as different: with "12" at the service place the clerk
// is asked, and a Yes blanks it.
void FrmAlteracaoCadastral_Integ::copiaNumeroServico()
{
    const QString numero = MskEnd_num_requerente->text().trimmed();
    const QString servico = Mskend_num_servico->text().trimmed();
    if (copiaParaServico(config.copiaEndServico, servico, servico == numero,
                         u("Número do endereço de serviço já preenchido.") + "\r\n" +
                             u("Deseja alterá-lo para a novo número digitado?")))
        Mskend_num_servico->setText(numero);
}

} // namespace rq
