// The identity and contact editors of FrmAlteracaoCadastral_Integ: what a
// box does with its text when the clerk leaves it (normalise, refuse,
// question) and when the clerk enters it (phone layouts).
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/caixa.h"
#include "common/mensagens.h"
#include "common/utf8.h"
#include "common/validacao.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

namespace rq {

namespace {

const char *kTituloEd = "Controle de Dados";

// "(##)####-####" for ten digits, "(##)#####-####" for eleven.
QString telefoneMostrado(const QString &d)
{
    if (d.size() == 10)
        return "(" + d.left(2) + ")" + d.mid(2, 4) + "-" + d.mid(6);
    if (d.size() == 11)
        return "(" + d.left(2) + ")" + d.mid(2, 5) + "-" + d.mid(7);
    return d.isEmpty() ? QString() : "(" + d.left(2) + ")" + d.mid(2);
}

} // namespace

void FrmAlteracaoCadastral_Integ::instalaEditores()
{
    // Digits only: the layouts' literals are shown, never kept.
    const std::pair<QLineEdit *, int> documentos[] = {{MskDoc_CIC, 11},      {MskDoc_CIC_Alt, 11},
                                                      {MskDoc_CIC_Alt_prop, 11}, {MskDoc_CNPJ, 14},
                                                      {MskDoc_CNPJ_alt, 14}, {MskDoc_CNPJ_alt_prop, 14}};
    for (const auto &[caixa, n] : documentos)
        caixa->setValidator(new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(n)), caixa));
    for (QLineEdit *t : {mskTelefone, MskTelefone_Alt, MskTelefone_Alt_prop, MskTelefoneComercial_Alt,
                         MskTelefoneComercial_Alt_prop, mskCelRequerente, MskTelefoneCelular_Alt,
                         MskTelefoneCelular_Alt_prop})
        t->setValidator(new QRegularExpressionValidator(QRegularExpression("[\\d()\\- ]{0,16}"), t));

    auto maiusculas = [](QLineEdit *t, bool apara) {
        return [t, apara] {
            QString s = t->text().toUpper().replace('\'', ' ');
            t->setText(apara ? s.trimmed() : s);
        };
    };
    saidas_[TxtAlt_Nome] = maiusculas(TxtAlt_Nome, false);
    saidas_[TxtAlt_Nome_Proprietario] = maiusculas(TxtAlt_Nome_Proprietario, false);
    saidas_[Txtdocumentos_apresentados] = maiusculas(Txtdocumentos_apresentados, false);
    saidas_[TxtNome_requerente] = [this] {
        TxtNome_requerente->setText(TxtNome_requerente->text().toUpper().trimmed().replace('\'', ' '));
    };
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

    const struct {
        QLineEdit *caixa;
        bool celular;
        const char *mensagem;
    } fones[] = {
        {mskTelefone, false, "Número de telefone do requerente inválido. Verifique...!"},
        {mskCelRequerente, true, "Número de telefone celular do usuário inválido. Verifique...!"},
        {MskTelefone_Alt, false, "Número de telefone residencial do usuário inválido. Verifique...!"},
        {MskTelefoneCelular_Alt, true, "Número de telefone celular do usuário inválido. Verifique...!"},
        {MskTelefoneComercial_Alt, false, "Número de telefone comercial do usuário inválido. Verifique...!"},
        {MskTelefone_Alt_prop, false, "Número de telefone residencial do proprietário inválido. Verifique...!"},
        {MskTelefoneCelular_Alt_prop, true, "Número de telefone celular do proprietário inválido. Verifique...!"},
        {MskTelefoneComercial_Alt_prop, false, "Número de telefone comercial do proprietário inválido. Verifique...!"},
    };
    for (const auto &f : fones) {
        QLineEdit *t = f.caixa;
        const bool celular = f.celular;
        const QString mensagem = u(f.mensagem);
        entradas_[t] = [t, celular] {
            if (celular)
                t->setText(telefoneMostrado(Somente_Numeros(t->text())).remove('-'));
            t->setCursorPosition(0);
            t->selectAll();
        };
        saidas_[t] = [this, t, celular, mensagem] {
            const QString d = Somente_Numeros(t->text());
            const bool ok = d.isEmpty() || d.size() == 10 || (celular && d.size() == 11);
            if (ok) {
                t->setText(telefoneMostrado(d));
                return;
            }
            if (t == mskTelefone || t == mskCelRequerente)
                tabela->setCurrentIndex(0);
            caixa::MsgBox(mensagem, caixa::Exclamacao, "Controle de dados");
            mostraCampo(t);
        };
    }
}

bool FrmAlteracaoCadastral_Integ::filtraEditores(QObject *obj, QEvent *ev)
{
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w)
        return false;
    if (ev->type() == QEvent::KeyPress) {
        static const QSet<QString> semApostrofo{"TxtNome_requerente", "Txtend_compl_requerente",
                                                "Txtdocumentos_apresentados", "txtEmailRequerente", "TxtAlt_Nome",
                                                "TxtAlt_Nome_Proprietario", "txtEmail", "txtEmail_prop"};
        // The apostrophe is dropped as typed; one pasted in becomes a blank
        // when the box is left.
        return static_cast<QKeyEvent *>(ev)->text() == "'" && semApostrofo.contains(w->objectName());
    }
    if (ev->type() == QEvent::FocusIn && entradas_.contains(w)) {
        QPointer<QWidget> alvo = w;
        QTimer::singleShot(0, this, [this, alvo] {
            if (alvo)
                entradas_.value(alvo)();
        });
    }
    return false;
}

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

void FrmAlteracaoCadastral_Integ::SaiEmail(QLineEdit *caixa)
{
    caixa->setText(caixa->text().replace('\'', ' '));
    const QString email = caixa->text().trimmed();
    if (email.isEmpty())
        return;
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
    for (;;) {
        // An unchanged address needs no confirmation (not the requester's).
        if (caixa != txtEmailRequerente && caixa->text().trimmed() == anterior)
            return;
        caixa::Beep();
        const QString outra = caixa::InputBox(u("Digite o email novamente: "), u("Confirmação de email"), {}).trimmed();
        if (outra.isEmpty())
            break;
        if (outra == email)
            return;
        caixa::Beep();
        caixa::MsgBox(u("Atenção!") + "\r" + u("Confirmação de email não confere. Verifique!"), caixa::Critico,
                      kTituloEd);
    }
    mostraCampo(caixa);
}

void FrmAlteracaoCadastral_Integ::copiaEnderecoServico()
{
    if (!vCopiaEndServico)
        return;
    const QString servico = Cmbend_servico->currentText().trimmed();
    if (!servico.isEmpty()) {
        if (servico.toUpper() == CmbEnd_requerente->currentText().trimmed().toUpper())
            return;
        if (caixa::MsgBox(u("Endereço de serviço já preenchido.") + "\r\n" + u("Deseja alterá-lo para a nova seleção?"),
                          caixa::SimNao, kTituloEd) != caixa::Yes)
            return;
    }
    Cmbend_servico->setCurrentIndex(CmbEnd_requerente->currentIndex());
}

void FrmAlteracaoCadastral_Integ::copiaNumeroServico()
{
    if (!vCopiaEndServico)
        return;
    const QString numero = MskEnd_num_requerente->text().trimmed();
    const QString servico = Mskend_num_servico->text().trimmed();
    if (!servico.isEmpty()) {
        if (servico == numero)
            return;
        if (caixa::MsgBox(u("Número do endereço de serviço já preenchido.") + "\r\n" +
                              u("Deseja alterá-lo para a novo número digitado?"),
                          caixa::SimNao, kTituloEd) != caixa::Yes)
            return;
    }
    Mskend_num_servico->setText(numero);
}

} // namespace rq
