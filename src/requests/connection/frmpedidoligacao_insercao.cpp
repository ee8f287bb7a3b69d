// Saving a new connection request from the window: the checks on what the
// screen holds, the questions asked before anything is written, then the
// save itself (insercao_pedido) and what follows its commit.

#include "requests/connection/frmpedidoligacao.h"
#include "common/faltas.h"

#include "common/ampulheta.h"
#include "common/avisos.h"
#include "common/caixa.h"
#include "common/consultas.h"
#include "common/consultas_os.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/pix.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/erro.h"
#include "requests/connection/insercao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao_cliente.h"
#include "requests/misc/diversos.h"
#include "requests/misc/insercao.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace rq {

namespace {

// Takes a new request from the filled window to the database and on to the steps that depend on
// the saved number. The checks come first and also complete blank fields, so the data for the save
// is gathered after them. The save's results are copied to window fields, which the printing then
// reads. Database reads go through a Protecao, whose false result makes the caller stop. The
// screen is cleared last, because the later steps still read its fields.
const char *kTituloInsPl = "Controle de Dados";

bool vazioInsPl(const QLineEdit *c) { return c->text().trimmed().isEmpty(); }

// The typed value of a masked number box (0 when blank).
qint64 valorInsPl(const QLineEdit *c) { return fixo::ValorNumerico(FrmPedidoLigacao::Digitado(c).trimmed()); }

void criticoInsPl(const QString &texto)
{
    caixa::MsgBox(texto, caixa::Critico, kTituloInsPl);
}

// Closing the box or giving an answer other than Yes counts as a no.
bool perguntaInsPl(const QString &texto)
{
    return caixa::MsgBox(texto, caixa::SimNao, kTituloInsPl) == caixa::Yes;
}

} // namespace

// Runs the checks in a fixed order and stops at the first refusal, so the clerk corrects one thing
// at a time. It is more than a test: it writes "0" into blank house numbers and fills in names and
// the owner's contacts, so it has to run before the screen is read for saving.
bool FrmPedidoLigacao::Verificacao_inicial()
{
    const QString modo = CmdDiversos->text();
    const bool inserindo = modo == "I&nserir", orcando = modo == u("&Orçamento");
    // Returns false in every case, so a check can refuse and leave in one statement. Without a
    // field it just turns to the tab, and with tab -1 as well the screen stays where it is.
    auto recusa = [this](const QString &texto, QWidget *campo, int aba) {
        criticoInsPl(texto);
        if (campo)
            devolveFoco(campo, aba);
        else if (aba >= 0)
            tabela->setCurrentIndex(aba);
        return false;
    };
    Protecao p;

    // 1. Bank debit.
    const QString banco = cmbbanco_agencia->currentText();
    const QString conta = txtContaCorrente->text().trimmed(), dv = txtDvContaCorrente->text().trimmed();
    if (!banco.trimmed().isEmpty()) {
        if (conta.isEmpty() || dv.isEmpty()) {
            // A missing account or digit is a question and not a refusal; when both are present
            // they must be numeric.
            if (!perguntaInsPl(u("Conta corrente/dígito verificador não informado(s). Deseja prosseguir?"))) {
                devolveFoco(txtContaCorrente, 3);
                return false;
            }
        } else if (!fixo::Numerico(conta) || !fixo::Numerico(dv)) {
            caixa::Beep();
            return recusa(u("Conta corrente e/ou dígito verificador inválido(s). Verifique...!"), txtContaCorrente, 3);
        }
        // The bank and agency are cut from the combo text by position: "123 - 4567" gives bank 123
        // from the first three characters and agency 4567 from the four starting at index 6. A
        // change in the item format breaks both.
        const qint64 codBanco = fixo::ValorNumerico(banco.left(3)), agencia = fixo::ValorNumerico(banco.mid(6, 4));
        if (!conta.isEmpty()) {
            std::optional<QString> outra;
            if (!p([&] {
                    outra = ligacao::ContaJaCadastrada(ConexaoContas(), TxtCod_Ligacao->text(), conta + dv, codBanco,
                                                       agencia);
                }))
                return false;
            // A value here is the text of the refusal itself; an empty optional means that no
            // other use of the account was found.
            if (outra) {
                caixa::Beep();
                return recusa(*outra, txtContaCorrente, 3);
            }
        }
        // The account and its digit are measured together: "12345" with digit "6" has length 6,
        // which passes a vMascaraConta of 6 and is refused with 5.
        if ((conta + dv).size() > vMascaraConta) {
            caixa::Beep();
            return recusa(u("A conta corrente informada é maior que a máscara de conta corrente configurada para o "
                            "banco ") +
                              QString::number(codBanco) + u(" no cadastro de bancos. Verifique...!"),
                          txtContaCorrente, 3);
        }
    } else if (!conta.isEmpty() || !dv.isEmpty()) {
        // With no bank chosen, an account or digit left behind is refused, so account data does
        // not go on without its bank.
        return recusa(u("Banco/Agencia não informado. Verifique...!"), cmbbanco_agencia, 3);
    }

    // 2. Request type.
    if (inserindo && vCod_Requerimento == 0)
        return recusa(u("Código do requerimento '0' (zero). Verifique...!"), nullptr, 0);
    // 3. Closing date.
    if (vDataProc.trimmed().isEmpty()) {
        criticoInsPl(ComOndeFechamento(u("É necessário possuir a última data de fechamento. Verifique...!")));
        // This refusal closes the window instead of giving the focus back. The date checked here
        // is the one later handed to the save as ctx.dataProc.
        fecharTela();
        return false;
    }
    // 4. Order number.
    if ((inserindo || orcando) && !vazioInsPl(Txtnum_pedido))
        return recusa(u("Atenção...! Este requerimento não poderá ser incluído, pois já existe um requerimento "
                        "efetuado como o mesmo número. Verifique...!"),
                      TxtNome_requerente, 0);
    if (modo == "A&tualizar" && vazioInsPl(Txtnum_pedido))
        return recusa(u("É necessário informar o número do pedido. Verifique...!"), TxtNome_requerente, 0);
    // 5, 6. Requester.
    if (vazioInsPl(TxtNome_requerente))
        return recusa(u("É necessário informar nome do requerente. Verifique...!"), TxtNome_requerente, 0);
    // The address may come from the combo or from txtArray_EndRequerente; it is refused only when
    // both are blank.
    if (CmbEnd_requerente->currentText().trimmed().isEmpty() && vazioInsPl(txtArray_EndRequerente))
        return recusa(u("É necessário informar o endereço do requerente. Verifique...!"), CmbEnd_requerente, 0);
    // A blank house number is not refused: "0" is written into the box itself, so later reads see
    // the same value.
    if (Digitado(MskEnd_num_requerente).trimmed().isEmpty())
        MskEnd_num_requerente->setText("0");
    // 7. Mandatory documents.
    const struct {
        QLineEdit *campo;
        const char *mensagem;
        // True for boxes read through Digitado, so that what counts is what was typed and not the
        // characters of the mask.
        bool digitos;
    } documentos[] = {
        {Txtdocumentos_apresentados, "É necessário o documento requerido. Verifique...!", false},
        {MskDoc_CIC, "É necessário o CPF. Verifique...!", true},
        {TxtDoc_RG, "É necessário o RG. Verifique...!", false},
        {MskDoc_CNPJ, "É necessário o CNPJ. Verifique...!", true},
        {txtEmail, "É necessário informar o Email. Verifique...!", false},
        {MskTelefone, "É necessário informar o telefone. Verifique...!", true},
    };
    // Position i of vUsoObrigDocRequerido switches entry i of the table, so the two orders must
    // stay in step. "NSNNNN" demands the CPF alone; a string shorter than six demands nothing for
    // the missing positions, since mid() returns an empty text there.
    for (int i = 0; i < 6; ++i) {
        if (vUsoObrigDocRequerido.mid(i, 1) != "S")
            continue;
        const auto &doc = documentos[i];
        const QString texto = doc.digitos ? Digitado(doc.campo) : doc.campo->text();
        if (texto.trimmed().isEmpty())
            return recusa(u(doc.mensagem), doc.campo, 0);
    }
    // 8. Birth dates.
    for (QLineEdit *campo : {mskDataNascimento, mskDataNascimento_prop}) {
        const QDate nascimento = ligacao::DataDigitada(Digitado(campo));
        // A blank or unreadable date is passed over, not refused.
        if (!nascimento.isValid())
            continue;
        // The age is a difference of calendar years, with month and day left out: someone born in
        // 2008 counts as 18 throughout 2026. A negative result therefore means a birth year later
        // than the current one.
        const int idade = QDate::currentDate().year() - nascimento.year();
        if (idade < 0)
            return recusa(u("Data de nascimento maior que a atual. Verifique...!"), campo, -1);
        if (idade < 18 &&
            !perguntaInsPl(u("A data de nascimento indica uma pessoa menor do que 18 anos. Deseja prosseguir?"))) {
            devolveFoco(campo, -1);
            return false;
        }
    }
    // 9. Connection code.
    if (vUsoObrigCodLig.trimmed() == "S" && vazioInsPl(TxtCod_Ligacao))
        return recusa(u("É necessário informar o código da ligação. Verifique...!"), nullptr, -1);
    // 10. Service address.
    if (Cmbend_servico->currentText().trimmed().isEmpty())
        return recusa(u("É necessário informar o endereço da ligação. Verifique...!"), Cmbend_servico, 1);
    if (Digitado(Mskend_num_servico).trimmed().isEmpty())
        Mskend_num_servico->setText("0");
    // 11, 12. Economies, charging type.
    if (valorInsPl(Mskeconomia_dom) == 0 && valorInsPl(Mskeconomia_com) == 0 && valorInsPl(Mskeconomia_ind) == 0 &&
        valorInsPl(Mskeconomia_pub) == 0 && valorInsPl(Mskeconomia_out) == 0)
        return recusa(u("É necessário informar a economia da ligação. Verifique...!"), Mskeconomia_dom, 2);
    // An empty list is the accounts program's register left unfilled: say so.
    if (CmbTipo_cobrancaCad->currentText().trimmed().isEmpty())
        return recusa(CmbTipo_cobrancaCad->count() == 0 ? SemTiposCobranca()
                                                          : u("Tipo de cobrança não informado. Verifique...!"),
                      CmbTipo_cobrancaCad, 2);
    // 13, 14. Decision date, connection types.
    if (!CmbDeferimento->currentText().trimmed().isEmpty() && Digitado(Mskdeferimento_data).trimmed().isEmpty())
        return recusa(u("É necessário informar a data do deferimento. Verifique...!"), nullptr, 3);
    if (LstTipo_de_ligacao->count() == 0)
        return recusa(u("É necessário informar o tipo de ligação. Verifique...!"), LstTipo_de_ligacao, 6);
    // 15. Map cadastre: empty or complete.
    const bool zona = !vazioInsPl(Txtquadrante_zona);
    if (vTipoMapa.trimmed() == "2") {
        // Decides whether the clerk began the cadastre. Sector and sub-quadrant count from 1
        // upwards, so a lone "0" in the sector does not demand the rest, while a lone 3 does.
        const bool algum = !vazioInsPl(Msklote) || !Digitado(Mskquadra).trimmed().isEmpty() || zona ||
                           valorInsPl(Msksetor) > 0 || valorInsPl(Msksub_quadrante_rota) > 0;
        // Completeness tests for blanks and not for zero: once the cadastre is begun, a typed "0"
        // is accepted as sector or sub-quadrant.
        const bool falta = Digitado(Msklote).trimmed().isEmpty() || Digitado(Mskquadra).trimmed().isEmpty() || !zona ||
                           Digitado(Msksetor).trimmed().isEmpty() || Digitado(Msksub_quadrante_rota).trimmed().isEmpty();
        if (algum && falta)
            return recusa(u("Mapa cadastral incompleto. Verifique...!"), nullptr, 1);
    } else if (vTipoMapa.trimmed() == "1") {
        const bool algum = valorInsPl(MskSequencia) > 0 || valorInsPl(Msksub_quadrante_rota) > 0 || zona;
        // For this map type a zero sequence or sub-quadrant counts as missing, unlike the test for
        // type 2 above.
        if (algum && (valorInsPl(MskSequencia) <= 0 || valorInsPl(Msksub_quadrante_rota) <= 0 || !zona))
            return recusa(u("Mapa cadastral incompleto. Verifique...!"), nullptr, 1);
    }
    // 16. Integration with the accounts register.
    const bool possui = CmbPossuiLigacao->currentText().trimmed() == "SIM";
    if (controle.nivelInteg > 0) {
        const QString z = Txtquadrante_zona->text().trimmed();
        // Starts as true so that a cadastre left empty passes without a route lookup.
        bool existe = true;
        if (vTipoMapa.trimmed() == "2") {
            if (zona || !Digitado(Msksub_quadrante_rota).trimmed().isEmpty() || !Digitado(Msksetor).trimmed().isEmpty() ||
                !Digitado(Mskquadra).trimmed().isEmpty())
                existe = Existe_RotaLeitura(z, int(valorInsPl(Msksub_quadrante_rota)), int(valorInsPl(Msksetor)),
                                            int(valorInsPl(Mskquadra)));
        } else if (vTipoMapa.trimmed() == "1") {
            // Map type 1 has no sector or block in its check, so the route is looked up with 0 for
            // both.
            if (zona || !Digitado(Msksub_quadrante_rota).trimmed().isEmpty())
                existe = Existe_RotaLeitura(z, int(valorInsPl(Msksub_quadrante_rota)), 0, 0);
        }
        if (!existe) {
            tabela->setCurrentIndex(1);
            return false;
        }
        // Declaring an existing connection without a usable code is refused just when integration
        // is on, since this test sits inside the nivelInteg block.
        if (possui && fixo::ValorNumerico(TxtCod_Ligacao->text().trimmed()) == 0)
            return recusa(u("Quando 'Possui Ligação = SIM' precisa informar o código da ligação. Verifique...!"),
                          nullptr, 3);
    }
    // 17, 18. Connection types: redundancy, dismemberment.
    QString referencia;
    bool temReferencia = false;
    // The first row whose type is found in the register becomes the reference, and later rows are
    // compared with it. Type "2" tolerates no companion on either side. With reference "1", a "3"
    // passes, while another "1" or a "2" is refused. Codes not found in the register are skipped
    // and never become the reference.
    for (int i = 0; i < LstTipo_de_ligacao->count(); ++i) {
        const ligacao::LinhaTipoLigacao l = ligacao::LeLinhaTipoLigacao(LstTipo_de_ligacao->item(i)->text());
        std::optional<ligacao::TipoLigacao> t;
        if (!p([&] { t = ligacao::LeTipoLigacao(ConexaoRequerimento(), l.codigo); }))
            return false;
        if (!t)
            continue;
        const QString proprio = t->tipo.trimmed();
        if (!temReferencia) {
            referencia = proprio;
            temReferencia = true;
        } else if (referencia == "2" || proprio == "2" || referencia.contains(proprio)) {
            caixa::Beep();
            return recusa(u("Atenção...! Tipo de ligação em redundância. Verifique...!"), nullptr, 6);
        }
    }
    // A dismemberment starts from an existing connection, so it needs both a code and a combo that
    // does not say "NÃO".
    for (int i = 0; i < LstTipo_de_ligacao->count(); ++i)
        if (ligacao::LeLinhaTipoLigacao(LstTipo_de_ligacao->item(i)->text()).desmembramento &&
            (vazioInsPl(TxtCod_Ligacao) || CmbPossuiLigacao->currentText().trimmed() == u("NÃO")))
            return recusa(u("Esta ligação se refere a um desmembramento. Informe o código da ligação. Verifique...!"),
                          nullptr, -1);
    // 19. Condominium.
    if (possui) {
        // Stays empty when the connection has no condominium data; papel is then blank and neither
        // refusal below applies.
        std::optional<ligacao::PapelCondominio> cond;
        if (!p([&] {
                cond = ligacao::CondominioLigacao(ConexaoContas(),
                                                  qint32(fixo::ValorNumerico(TxtCod_Ligacao->text().left(5).trimmed())));
            }))
            return false;
        // Roles are compared by their last character alone: "1" for the master and "3" for the
        // dependent, as the messages below show. When the register holds one of these, the screen
        // must carry the same one.
        const QString marca = cmbCondominio->currentText().trimmed().right(1);
        const QString papel = cond ? cond->condominio.trimmed().right(1) : QString();
        if (papel == "1" && marca != "1")
            return recusa(u("Esta ligação se refere a um condomínio MESTRE. Não será possível modificar esta "
                            "informação. Verifique...!"),
                          nullptr, -1);
        if (papel == "3" && marca != "3")
            return recusa(u("Esta ligação se refere a um condomínio DEPENDENTE. Não será possível modificar esta "
                            "informação. Verifique...!"),
                          nullptr, -1);
    }
    // 20, 21. Lot register, auxiliary services.
    if (!MskCadLote->isHidden() && Digitado(MskCadLote).trimmed().size() < 11)
        return recusa(u("Cadastro de lote incompleto. Verifique...!"), MskCadLote, 3);
    if (!Verifica_ServicoAux())
        return false;
    // 22, 23. Names, and the owner's contacts from the user's.
    const QString usuario = TxtNome_Usuario->text().trimmed(), dono = TxtNome_Proprietario->text().trimmed();
    // With both names blank the requester stands in for both; with one blank the other is copied.
    // When both are given they are just trimmed, so that stray spaces do not spoil the comparison
    // that follows.
    if (usuario.isEmpty() && dono.isEmpty()) {
        TxtNome_Usuario->setText(TxtNome_requerente->text().trimmed());
        TxtNome_Proprietario->setText(TxtNome_requerente->text().trimmed());
    } else if (usuario.isEmpty()) {
        TxtNome_Usuario->setText(dono);
    } else if (dono.isEmpty()) {
        TxtNome_Proprietario->setText(usuario);
    } else {
        TxtNome_Usuario->setText(usuario);
        TxtNome_Proprietario->setText(dono);
    }
    // Equal names are taken to mean that owner and user are the same person. The comparison is
    // case-sensitive.
    if (TxtNome_Usuario->text() == TxtNome_Proprietario->text()) {
        const std::pair<QLineEdit *, QLineEdit *> pares[] = {
            {TxtDoc_RG_prop, TxtDoc_RG},
            {MskDoc_CIC_prop, MskDoc_CIC},
            {MskDoc_CNPJ_prop, MskDoc_CNPJ},
            {MskTelefone_prop, MskTelefone},
            {MskTelefoneCelular_prop, MskTelefoneCelular},
            {MskTelefoneComercial_prop, MskTelefoneComercial},
            {txtEmail_prop, txtEmail},
        };
        // A contact is copied only into a blank owner box and only from a filled one, so what was
        // typed for the owner is kept. The owner box's own "mascara" property gives the format of
        // the copied value.
        for (const auto &[dono2, origem] : pares)
            if (Digitado(dono2).trimmed().isEmpty() && !Digitado(origem).trimmed().isEmpty())
                PoeDigitado(dono2, dono2->property("mascara").toString(), Digitado(origem));
        // The test is for a valid date and not for a blank, so a half-typed owner date is replaced
        // too.
        if (!ligacao::DataDigitada(Digitado(mskDataNascimento_prop)).isValid())
            PoeDigitado(mskDataNascimento_prop, mskDataNascimento_prop->property("mascara").toString(),
                        Digitado(mskDataNascimento));
    }
    return true;
}

// Returns true when the operation must stop; by then the message has been shown and the screen
// cleared, so the caller just leaves. Without a connection code or a request type there is nothing
// to look up and the answer is false.
bool FrmPedidoLigacao::VerificaBloqDebUsuario()
{
    if (vazioInsPl(TxtCod_Ligacao) || vCod_Requerimento == 0)
        return false;
    bool bloqueia = false;
    Protecao p;
    if (!p([&] {
            // The first five characters of the code field are the number: "12345-6" is looked up
            // as 12345.
            const qint32 cod = qint32(fixo::ValorNumerico(TxtCod_Ligacao->text().left(5).trimmed()));
            const QString cpf = Busca_DocCIC(cod);
            // Three conditions must hold together: a CPF is found, it has debts, and this request
            // type is subject to blocking. They are evaluated left to right, so the debts are not
            // searched without a CPF, nor the type without debts.
            bloqueia = !cpf.trimmed().isEmpty() && Verifica_DebitosCPF(cod, cpf) &&
                       diversos::Verifica_bloqueio(ConexaoRequerimento(), vCod_Requerimento);
        }))
        return false;
    if (!bloqueia)
        return false;
    criticoInsPl(u("Não é possível realizar esta operacão, usuário com débitos. Verifique...!"));
    Limpar_Variaveis(1, 0);
    return true;
}

// Looks up the network nearest to the service street and number and copies its data to the screen.
// The twelve measures and four materials decide whether it runs; sides, locations, references,
// paving and conservation do not stop it and are overwritten. It has no guard of its own for
// database errors: InsereNovo calls it inside one.
void FrmPedidoLigacao::BuscaRedeProx()
{
    // Only when the clerk typed none of the network data.
    for (const QLineEdit *c :
         {TxtExtensao_Rede_Agua, TxtProfundidade_Rede_Agua, TxtDiametro_Rede_Agua, TxtExtensao_Ramal_Agua,
          txtProfundidade_Ramal_Agua, TxtDiametro_Ramal_Agua, TxtExtensao_Rede_Esgoto, TxtProfundidade_Rede_Esgoto,
          TxtDiametro_Rede_Esgoto, TxtExtensao_Ramal_Esgoto, TxtProfundidade_Ramal_Esgoto, TxtDiametro_Ramal_Esgoto})
        if (!vazioInsPl(c))
            return;
    for (const QComboBox *c : {CmbCod_RedeMat_agua, CmbCod_RamalMat_agua, CmbCod_RedeMat_esgo, CmbCod_RamalMat_esgo})
        if (c->currentIndex() >= 0)
            return;
    const std::optional<ligacao::RedeProxima> r =
        ligacao::BuscaRedeProxima(ConexaoContas(), CodigoRua(Cmbend_servico), Digitado(Mskend_num_servico));
    // With no network found nearby the fields stay as they are.
    if (!r)
        return;
    // Selects the item with this text; failing that, an editable combo takes it as typed text, and
    // a fixed one gets a new item, so the value is shown even when the list lacks it.
    auto texto = [](QComboBox *c, const QString &t) {
        const int i = c->findText(t);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(t);
        else {
            c->addItem(t);
            c->setCurrentIndex(c->count() - 1);
        }
    };
    // The code is the last two characters of the item text: "PVC 07" matches code 7. The first
    // match wins, and no match leaves -1, which clears the selection.
    auto porCodigo = [](QComboBox *c, qint64 codigo) {
        int escolhido = -1;
        for (int i = 0; i < c->count() && escolhido < 0; ++i)
            if (fixo::ValorNumerico(c->itemText(i).right(2).trimmed()) == codigo)
                escolhido = i;
        c->setCurrentIndex(escolhido);
    };
    // A measure of zero or less leaves the box blank instead of showing a zero.
    auto medida = [](QLineEdit *c, db::Dinheiro v) {
        c->setText(v > db::Dinheiro() ? FormataNumero(v, 2, true) : QString());
    };
    // This order is the pairing with r->medidas: box i receives measure i. Reordering one side
    // alone would put values in the wrong boxes without an error.
    QLineEdit *medidas[] = {TxtExtensao_Rede_Agua,   TxtProfundidade_Rede_Agua,   TxtDiametro_Rede_Agua,
                            TxtExtensao_Ramal_Agua,  txtProfundidade_Ramal_Agua,  TxtDiametro_Ramal_Agua,
                            TxtExtensao_Rede_Esgoto, TxtProfundidade_Rede_Esgoto, TxtDiametro_Rede_Esgoto,
                            TxtExtensao_Ramal_Esgoto, TxtProfundidade_Ramal_Esgoto, TxtDiametro_Ramal_Esgoto};
    texto(CmbLado_Rede_Agua, ligacao::TextoLadoRede(r->ladoRedeAgua));
    porCodigo(CmbLoc_Rede_Agua, r->locRedeAgua);
    porCodigo(CmbCod_RedeMat_agua, r->matRedeAgua);
    texto(CmbLado_Ramal_Agua, ligacao::TextoLadoRamal(r->ladoRamalAgua));
    texto(CmbRef_Ramal_Agua, ligacao::TextoReferenciaRamal(r->refRamalAgua));
    porCodigo(CmbCod_RamalMat_agua, r->matRamalAgua);
    texto(CmbLado_Rede_Esgoto, ligacao::TextoLadoRede(r->ladoRedeEsgoto));
    porCodigo(CmbLoc_Rede_Esgo, r->locRedeEsgoto);
    porCodigo(CmbCod_RedeMat_esgo, r->matRedeEsgoto);
    texto(CmbLado_Ramal_Esgoto, ligacao::TextoLadoRamal(r->ladoRamalEsgoto));
    texto(CmbRef_Ramal_Esgoto, ligacao::TextoReferenciaRamal(r->refRamalEsgoto));
    porCodigo(CmbCod_RamalMat_esgo, r->matRamalEsgoto);
    for (int i = 0; i < 12; ++i)
        medida(medidas[i], r->medidas[i]);
    // Both combo arrays share one order with r->pavimentacao and r->conservacao: water main, water
    // branch, sewer main, sewer branch.
    QComboBox *pav[] = {CmbPavimentacao_rede_agua, CmbPavimentacao_ramal_agua, CmbPavimentacao_rede_esgoto,
                        CmbPavimentacao_ramal_esgoto};
    QComboBox *cons[] = {CmbConservacao_rede_agua, CmbConservacao_ramal_agua, CmbConservacao_rede_esgoto,
                         CmbConservacao_ramal_esgoto};
    for (int i = 0; i < 4; ++i) {
        texto(pav[i], ligacao::TextoPavimentacao(r->pavimentacao[i]));
        texto(cons[i], ligacao::TextoConservacao(r->conservacao[i]));
    }
}

// Refusals before the save leave the typed data in place for correction, except for the debt
// block, which clears it. A failed save that is not repeated sets vErroOrcamento and clears the
// screen; an account already in use returns to its field. Everything after the loop relies on a
// committed request.
void FrmPedidoLigacao::InsereNovo()
{
    Ampulheta ampulheta;
    // Both failure marks are reset before the checks, so that they do not carry over from an
    // earlier attempt.
    vErroOrcamento = false;
    vFalhaGravacao.clear();
    Liga_Desliga_Relogio(false, true);
    // Read once, so the kind of save stays the same for the whole run.
    const QString modo = CmdDiversos->text();
    const bool orcamento = modo == u("&Orçamento");
    if (!Verificacao_inicial())
        return;
    if (VerificaBloqDebUsuario())
        return;
    Protecao p;
    const qint64 rua = CodigoRua(Cmbend_servico);
    if (vVerificaReqLograd) {
        std::optional<QString> pergunta;
        if (!p([&] {
                pergunta = ligacao::MesmoRequerimentoEndereco(ConexaoRequerimento(), rua, Digitado(Mskend_num_servico),
                                                              Txtend_compl_servico->text(), vCod_Requerimento);
            }))
            return;
        // An optional text here is a ready question about a matching request at the same address;
        // without a Yes the insertion stops.
        if (pergunta && !perguntaInsPl(*pergunta))
            return;
    }
    // Makes sense only for a request that does not declare a connection: for one that does,
    // finding its address in the register is expected.
    if (CmbPossuiLigacao->currentText().trimmed() != "SIM" && controle.nivelInteg > 0) {
        bool endereco = false, lote = false;
        if (!p([&] {
                endereco = ligacao::EnderecoCadastrado(ConexaoContas(), rua, Digitado(Mskend_num_servico),
                                                       Txtend_compl_servico->text());
                // The lot is looked up only if the address was not found, because a known address
                // already refuses. A known lot merely asks, so the clerk may go on.
                if (!endereco && !MskCadLote->isHidden())
                    lote = ligacao::LoteCadastrado(ConexaoContas(), PosicoesDigitadas(MskCadLote));
            }))
            return;
        if (endereco) {
            caixa::Beep();
            criticoInsPl(u("Atenção...! O endereço de serviço indicado já está cadastrado no Ruvado v Eroriza. "
                           "Confirmar 'END. DA LIGAÇÃO' ou campo que indica que este requerimento já 'POSSUI "
                           "LIGAÇÃO'."));
            devolveFoco(Cmbend_servico, 1);
            return;
        }
        if (lote) {
            caixa::Beep();
            if (!perguntaInsPl(u("Atenção...! Setor/quadra/sub-quadra/lote/sub-lote já está cadastrado no Ruvado v "
                                 "Eroriza.") +
                               "\r\n" + u("Deseja prosseguir?"))) {
                devolveFoco(MskCadLote, 3);
                return;
            }
        }
    }
    // Has to come before DadosGravacao(), so that the network data it puts on the screen is there
    // when the save data is gathered.
    if (controle.buscaRedeProx.trimmed() == "S" && !p([&] { BuscaRedeProx(); }))
        return;

    ligacao::ContextoPedido ctx;
    ctx.dataProc = vDataProc;
    // The save receives the operator twice: cut to ten characters here, and in full as the
    // attendant.
    ctx.operador = estado().DadosOperador.left(10);
    ctx.atendente = estado().DadosOperador;
    ctx.programa = QCoreApplication::applicationName();
    // When opened through the link launcher a fixed window name is passed on; otherwise the
    // widget's own object name is.
    ctx.janela = vViaLink ? QString("FrmPedidoLigacao") : objectName();
    ctx.orcamento = orcamento;
    ctx.emiteProtocolo = vEmite_Protocolo.trimmed() == "S";
    ctx.conta.emiteConta = vEmite_Conta;
    ctx.conta.vencimento = Digitado(MskDt_venc);
    ctx.enviaSMS = vEnviaSMS;
    ctx.enviaEmail = vEnviaEmail;
    ctx.decisaoSMS = vDecisaoSMS;
    ctx.decisaoEmail = vDecisaoEmail;
    if (vCallCenter == "S") {
        qint32 n = 0;
        QString ref;
        // The number shown is passed on only if it can be read; otherwise numeroCallCenter keeps
        // its initial value.
        if (ligacao::LeNumeroMostrado(TxtNum_Requerimento->text(), n, ref))
            ctx.numeroCallCenter = n;
    }
    // Gathered once, outside the loop, so a repeated save uses the same data even after message
    // boxes have been shown.
    const ligacao::DadosPedido dados = DadosGravacao();

    // The save holds the counters only while it writes: a failure is rolled
    // back before the clerk reads about it, and Retry saves again.
    ligacao::PedidoInserido r;
    // Leaves by break on success and by return on a refusal or a final failure; it goes round
    // again only on answer 4 to a database error.
    for (;;) {
        try {
            r = ligacao::InserePedido(ConexaoRequerimento(), dados, ctx);
            break;
        } catch (const ligacao::ContaJaUsada &e) {
            // Refused as the window's own check refuses: the screen stays.
            caixa::Beep();
            // Handlers are tried in order, so this one must stay ahead of the general one below,
            // which would clear the screen.
            criticoInsPl(QString::fromUtf8(e.what()));
            devolveFoco(txtContaCorrente, 3);
            return;
        } catch (const db::Error &e) {
            Trata_Erro(p.resposta, p.contador, DescricaoFalha(e));
            if (p.resposta == 4) {
                // The count lives in p across repeats, so Trata_Erro receives the updated number
                // at the next failure.
                ++p.contador;
                continue;
            }
        } catch (const std::exception &e) {
            caixa::Beep();
            criticoInsPl(DescricaoFalha(e));
        }
        // Reached by a database error that is not repeated and by other standard exceptions;
        // nothing below may run, since there is no saved request.
        vErroOrcamento = true;
        Limpar_Variaveis(1, 0);
        return;
    }

    // Imprime_Req_Conta takes the number and reference from these fields and not from r, so they
    // are set before it is called.
    vNum_Requerimento = r.numero;
    vData_ref_Requerimento = r.dataRef;
    vNum_Pedido = r.numPedido;
    vGuiasGravadas = r.guias;
    // back() is not valid on an empty list, so a request without guides gets 0.
    vUltimaParcela = r.guias.isEmpty() ? 0 : r.guias.back().indice;
    vSituacaoCarregada = r.situacao;
    if (ctx.emiteProtocolo)
        MskNum_Protocolo->setText(fixo::Zeros(r.numProtocolo, 6));
    if (vCallCenter == "N")
        setWindowTitle(u("Pedido de ligação    (último gerado: ") + fixo::Zeros(r.numero, 5) + "." +
                       r.dataRef.right(2) + r.dataRef.left(4) + "-" + QString::number(r.dv) + ")");

    // After the commit: the other databases and programs.
    requests::EntregaUltimaGuia(qint32(fixo::ValorNumerico(TxtCod_Ligacao->text().trimmed())),
                                TxtNome_requerente->text(), r.guias);
    // The map stores its view on a connection of its own: only once the
    // save has committed.
    if (vUsaPelvora && vvExibirPelvora) {
        // The map is opened only if it is not already serving this window; the position is then
        // sent to it with the new number and reference.
        if (!mapaServeEsta())
            Exibe_Mapa();
        executaAcaoValores("FrmExibePelvora.atualizarPosicaoReq", {QString::number(r.numero), r.dataRef}, this);
    }
    {
        int indice = 0;
        // The guard's result is not used: a failure here does not hold back printing or the steps
        // after it.
        p([&] { Atualiza_PIXGuia(r.numero, r.dataRef, 5, indice); });
    }
    // A budget prints nothing at this point. The printing reads the button's caption again for
    // itself, so the window must not be cleared before it.
    if (modo == "I&nserir")
        Imprime_Req_Conta();
    AtualizaContaseConsumo(r.numero, r.dataRef);
    if (vCallCenter == "S")
        vCallcenter_Concluido = true;
    // Attachments are filed under the displayed number, which is known only after the save.
    MoveAnexosSalvos(ligacao::NumeroMostrado(r.numero, r.dataRef));
    // Comes last because the steps above still read the screen and the window fields; vManterDados
    // is passed on here, where the failure paths pass 0.
    Limpar_Variaveis(1, vManterDados);
}

// Hands the saved request over to accounts and consumption. The guarded call fills r, and the rest
// just acts on it: a message takes precedence and ends the hand-over, even if r.repassa is set.
void FrmPedidoLigacao::AtualizaContaseConsumo(qint32 vNum_requerimento, const QString &vData_ref_requerimento)
{
    diversos::Repasse r;
    Protecao p;
    if (!p([&] {
            r = diversos::AtualizaContaseConsumo(ConexaoRequerimento(), vNum_requerimento, vData_ref_requerimento);
        }))
        return;
    if (!r.mensagem.isEmpty()) {
        caixa::Beep();
        criticoInsPl(r.mensagem);
        return;
    }
    // The window action is tried only when r.repassa is set; the status text appears when that
    // action reports failure, and stays away when there was nothing to pass on.
    if (r.repassa && !executaAcaoValores("frmDadosParaContaseConsumoTransf",
                                         {"1", QString::number(vNum_requerimento), vData_ref_requerimento.trimmed()},
                                         this))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "frmDadosParaContaseConsumoTransf");
}

} // namespace rq
