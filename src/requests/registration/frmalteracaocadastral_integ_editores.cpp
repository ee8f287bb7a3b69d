// The identity and contact editors of FrmAlteracaoCadastral_Integ: what a
// box does with its text when the clerk leaves it (normalise, refuse,
// question) and when the clerk enters it (phone layouts).
#include "requests/registration/frmalteracaocadastral_integ.h"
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
#include <QLocale>
#include <QRadioButton>
#include <QKeyEvent>
#include <QLabel>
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

QString ajudaHidrometroAC(bool doze)
{
    QStringList l;
    l << (doze ? u("A Marca/Série deverá conter 12 dígitos, ou seja: ")
               : u("A Marca/Série deverá conter 10 dígitos, ou seja: "))
      << ""
      << u(" - 1o. dígito deverá conter a letra correspondente à designação do hidrômetro quanto à diâmetro e vazão, "
           "conforme tabela abaixo:")
      << u("   X - 1/2'' e vazão máx. 1,20 m3/h") << u("   Y - 1/2'' e vazão máx. 1,50 m3/h")
      << u("   A - 1/2'' e vazão máx. 3,00 m3/h") << u("   B - 3/4'' e vazão máx. 5,00 m3/h")
      << u("   C - 3/4'' e vazão máx. 7,00 m3/h") << u("   D - 1'' e vazão máx. 10,00 m3/h")
      << u("   E - 1 1/2'' e vazão máx. 20,00 m3/h") << u("   F - 2'' e vazão máx. 30,00 m3/h") << ""
      << u(" - 2o. e 3o. dígitos o ano de fabricação;") << ""
      << (doze ? u(" - 4o. e 5o. Dígitos a marca do fabricante;")
               : u(" - 4o. Dígito a marca do fabricante (Informe & para definir virada com 999.999);"))
      << ""
      << (doze ? u(" - 5o. dígito em diante (7 digitos) o no. de série do hidrômetro.")
               : u(" - 5o. dígito em diante (6 digitos) o no. de série do hidrômetro."));
    return l.join("\r\n");
}

QDate dataDigitadaAC(const QString &texto)
{
    const QString d = Somente_Numeros(texto);
    return d.size() == 8 ? QDate::fromString(d, "ddMMyyyy") : QDate();
}

} // namespace

void FrmAlteracaoCadastral_Integ::instalaEditores()
{
    instalaEditoresImovel();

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

void FrmAlteracaoCadastral_Integ::instalaEditoresImovel()
{
    auto formata = [](QLineEdit *t, int n, bool vazioZera) {
        return [t, n, vazioZera] {
            const QString s = t->text().trimmed();
            if (!s.isEmpty() || vazioZera)
                t->setText(zeros(s.toLongLong(), n));
        };
    };
    for (QLineEdit *t : {MskEconomia_dom, MskEconomia_Com, MskEconomia_Ind, MskEconomia_Pub, MskEconomia_Out})
        saidas_[t] = formata(t, 3, false);
    for (QLineEdit *t : {MskNum_imo, MskNum_Corr})
        saidas_[t] = formata(t, 5, true);
    for (QLineEdit *t : {Msksub_quadrante_rota, Msksetor, Mskquadra, Msklote})
        saidas_[t] = formata(t, 2, false);
    for (QLineEdit *t : {MskSequencia, MskUnidade})
        saidas_[t] = formata(t, 4, false);
    const std::pair<QLineEdit *, const char *> categorias[] = {
        {msktipo_dom, "A"}, {msktipo_com, "B"}, {msktipo_ind, "C"}, {msktipo_pub, "D"}, {msktipo_out, "O"}};
    for (const auto &[caixa, letra] : categorias) {
        QLineEdit *t = caixa;
        const QString categoria = letra;
        saidas_[t] = [this, t, categoria] {
            QString sub = t->text();
            if (sub.trimmed().isEmpty())
                return;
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
    for (QLineEdit *t : {TxtCompl_imo, TxtCompl_Corr, TxtObs_Conta, TxtObs_Leitura, Txtobservacao})
        saidas_[t] = [t] { t->setText(t->text().toUpper().replace('\'', ' ')); };
    for (QLineEdit *t : {Txtquadrante_zona, Txtsub_quadra, Txtsub_lote})
        saidas_[t] = [t] { t->setText(t->text().toUpper().trimmed().replace('\'', ' ')); };
    saidas_[TxtObservacaoReq] = [this] { TxtObservacaoReq->setText(TxtObservacaoReq->text().replace('\'', ' ')); };
    saidas_[TxtAreaConstruida] = [this] {
        bool ok = false;
        const double v = QString(TxtAreaConstruida->text().trimmed()).replace(',', '.').toDouble(&ok);
        if (ok) {
            TxtAreaConstruida->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2));
            return;
        }
        caixa::MsgBox(u("Valor inválido...!"), caixa::Critico, kTituloEd);
        TxtAreaConstruida->clear();
    };
    saidas_[MskVencimento_Dia] = [this] {
        const QString t = MskVencimento_Dia->text().trimmed();
        if (t.isEmpty())
            return;
        const int limite = vVencDiaUtil ? 20 : 31;
        bool ok = false;
        const int dia = t.toInt(&ok);
        if (ok && dia >= 1 && dia <= limite) {
            MskVencimento_Dia->setText(zeros(dia, 2));
            return;
        }
        caixa::Beep();
        caixa::MsgBox((vVencDiaUtil ? u("Dia útil inválido (intervalo 1-") : u("Dia inválido (intervalo 1-")) +
                          QString::number(limite) + u("). Verifique...!"),
                      caixa::Critico, kTituloEd);
        MskVencimento_Dia->clear();
        mostraCampo(MskVencimento_Dia);
    };
    saidas_[TxtHidrometro] = [this] { SaiHidrometro(); };
    saidas_[TxtDiametro_Hidr] = [this] {
        if (TxtDiametro_Hidr->text().trimmed().isEmpty() || !TxtHidrometro->text().trimmed().isEmpty())
            return;
        caixa::MsgBox(u("É necessário informar o número do hidrômetro...!"), caixa::Critico, kTituloEd);
        TxtDiametro_Hidr->setText(" ");
        mostraCampo(TxtHidrometro);
    };
    connect(ChkAlt_Hidrometro, &QCheckBox::clicked, this, [this](bool marcado) {
        if (vHidrEconomias && marcado)
            ChkAlt_Economias->setChecked(true);
    });
    instalaEditoresLigacao();
}

// The cut-off term, the connection type, the direct debit, the scheduling
// date and the correspondence address.
void FrmAlteracaoCadastral_Integ::instalaEditoresLigacao()
{
    saidas_[MskAlt_PrazoCorte] = [this] { SaiPrazoCorte(); };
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
    saidas_[MskDataExpiracao] = [this] {
        const QString t = MskDataExpiracao->text().trimmed();
        if (t.isEmpty())
            return;
        const QDate d = dataDigitadaAC(t);
        if (!d.isValid()) {
            caixa::Beep();
            caixa::MsgBox(u("Data inválida...!"), caixa::Critico, kTituloEd);
            mostraCampo(MskDataExpiracao);
        } else if (CmbLigacao->currentText() != "NORMAL" && d <= QDate::currentDate()) {
            caixa::Beep();
            caixa::MsgBox(u("Atenção...!") + "\r" + u("A data de expiração deve ser maior que a data atual...!"),
                          caixa::Critico, kTituloEd);
        }
    };
    saidas_[cmbBanco_Agencia] = [this] {
        const QString t = cmbBanco_Agencia->currentText().trimmed();
        if (t.isEmpty())
            return;
        Protecao p;
        p([&] { vTamanhoContaCorrente = qint16(Busca_MascaraConta(t.left(3).toInt())); });
    };
    connect(cmbBanco_Agencia, &QComboBox::activated, this, [this] { cmbBanco_Agencia_Click(); });
    saidas_[txtContaCorrente] = [this] {
        const int l = vTamanhoContaCorrente;
        const QString conta = txtContaCorrente->text().trimmed();
        if (l > 0 && !conta.isEmpty() && conta.size() < l - 1) {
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
        t = d.size() == 8 ? d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4) : t;
        if (!Valida_Data(t, true, false, true)) {
            MskDataAgendamentoOS->clear();
            mostraCampo(MskDataAgendamentoOS);
        }
    };
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_corr, ChkAlt_EndCorr})
        saidas_[w] = [this] {
            if (CmbEnd_corr->currentIndex() >= 0 && ChkAlt_EndCorr->isChecked() &&
                CmbTipoEntregaConta->currentText().trimmed() != u("Retida (em outra rota)"))
                AlteraTipoEntregaConta();
        };
}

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

void FrmAlteracaoCadastral_Integ::cmbBanco_Agencia_Click()
{
    const QString t = cmbBanco_Agencia->currentText().trimmed();
    if (!vUsaDCO || t.isEmpty())
        return;
    Protecao p;
    bool falta = false;
    if (!p([&] { falta = altcadinteg::FaltaMascaraConta(ConexaoContas(), t.left(3).toInt()); }) || !falta)
        return;
    caixa::MsgBox(u("É necessário configurar o tamanho da máscara do número da conta corrente para este banco para "
                    "prosseguir com o cadastramento.") +
                      "\r" + u("Solicite ao administrador do sistema para realizar a configuração.") + "\r\r" +
                      u("CADASTRO -> BANCO"),
                  caixa::Critico, kTituloEd);
    cmbBanco_Agencia->setCurrentIndex(-1);
    txtContaCorrente->clear();
    txtDvContaCorrente->clear();
}

void FrmAlteracaoCadastral_Integ::SaiHidrometro()
{
    const QString configuracao =
        estado().ParamControle163 ? QString("S") : LeControle("CONTROLE", 163).trimmed().toUpper();
    const QString texto = TxtHidrometro->text().trimmed();
    if (texto.isEmpty()) {
        TxtDiametro_Hidr->clear();
        return;
    }
    TxtHidrometro->setText(TxtHidrometro->text().toUpper());
    const ligacao::ConferenciaHidrometro c = ligacao::ConfereHidrometro(texto, configuracao);
    switch (c.formato) {
    case ligacao::FormatoHidrometro::L10:
    case ligacao::FormatoHidrometro::L12:
        caixa::MsgBox(ajudaHidrometroAC(c.formato == ligacao::FormatoHidrometro::L12), caixa::Informacao,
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
    if (!c.consultaCadastro)
        return;
    if (vExisteHidrometro) {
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
        if (!diametro.trimmed().isEmpty()) {
            TxtDiametro_Hidr->setText(diametro);
            TxtDiametro_Hidr->setEnabled(false);
            return;
        }
    }
    TxtDiametro_Hidr->setEnabled(true);
}

void FrmAlteracaoCadastral_Integ::SaiPrazoCorte()
{
    const QString t = MskAlt_PrazoCorte->text().trimmed();
    if (t.isEmpty())
        return;
    const QDate d = dataDigitadaAC(t);
    auto recusa = [this] {
        MskAlt_PrazoCorte->clear();
        mostraCampo(MskAlt_PrazoCorte);
    };
    if (!d.isValid()) {
        caixa::Beep();
        caixa::MsgBox(u("Data inválida...!"), caixa::Critico, kTituloEd);
        recusa();
        return;
    }
    MskAlt_PrazoCorte->setText(d.toString("dd/MM/yyyy"));
    const QDate hoje = QDate::currentDate();
    if (d < hoje && caixa::MsgBox(u("Atenção...!") + "\r" + u("Data menor que a atual. Deseja prosseguir?"),
                                  caixa::SimNao, kTituloEd) != caixa::Yes) {
        recusa();
        return;
    }
    const qint64 dias = hoje.daysTo(d);
    if (dias > 60 && caixa::MsgBox(u("Atenção...!") + "\r" + u("Data muito distante da atual (") +
                                       QString::number(dias) + u(" dias). Deseja prosseguir?"),
                                   caixa::SimNao, kTituloEd) != caixa::Yes)
        recusa();
}

bool FrmAlteracaoCadastral_Integ::filtraEditores(QObject *obj, QEvent *ev)
{
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w)
        return false;
    if (ev->type() == QEvent::KeyPress) {
        static const QSet<QString> semApostrofo{
            "TxtNome_requerente", "Txtend_compl_requerente", "Txtdocumentos_apresentados", "txtEmailRequerente",
            "TxtAlt_Nome",        "TxtAlt_Nome_Proprietario", "txtEmail", "txtEmail_prop", "TxtCompl_imo",
            "TxtCompl_Corr",      "TxtObs_Conta", "TxtObs_Leitura", "Txtobservacao", "TxtObservacaoReq",
            "TxtAreaConstruida",  "TxtHidrometro", "txtContaCorrente", "Txtquadrante_zona", "Txtsub_quadra",
            "Txtsub_lote",        "TxtParcelas", "Txtdesconto", "TxtDiametro_Hidr"};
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
