// The whole-window check of FrmAlteracaoCadastral_Integ before a save: the
// request's own fields, then every ticked item against the customer's
// current register. It leaves the window tidied for the writer: unchanged
// items unticked, blank numbers filled with zeros, unchanged additional-data
// rows unmarked.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/estado/estado.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/registration/altcad.h"

#include <QCheckBox>
#include <array>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

const char *kTituloVerif = "Controle de Dados";
const char *kTituloVerifMin = "Controle de dados";

// A masked box left untouched still holds its separators.
bool vazioVerif(const QLineEdit *t)
{
    return t->inputMask().isEmpty() ? t->text().trimmed().isEmpty() : Somente_Numeros(t->text()).isEmpty();
}
bool vazioVerif(const QComboBox *c) { return c->currentText().trimmed().isEmpty(); }
// A street box's text that is none of its lines: the save would store the
// street as code 0.
bool ruaDesconhecida(const QComboBox *c)
{
    const QString t = c->currentText().trimmed();
    return !t.isEmpty() && c->findText(t, Qt::MatchFixedString) < 0;
}

// Texts compare trimmed and case-sensitively; a null stored value reads as
// empty text (the row reader gives "" for it).
bool difereTextoVerif(const QString &novo, const db::Row &r, const char *coluna)
{
    return novo.trimmed() != r.text(coluna).trimmed();
}

// Numbers compare by value; a blank or null reads as 0.
bool difereNumeroVerif(const QString &novo, qint64 atual)
{
    return novo.trimmed().toLongLong() != atual;
}

// Two stored characteristics: as numbers when both are numbers, else as
// trimmed texts.
bool difereCaracteristica(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    const qint64 na = a.trimmed().toLongLong(&okA), nb = b.trimmed().toLongLong(&okB);
    if (okA && okB)
        return na != nb;
    return a.trimmed() != b.trimmed();
}

db::Dinheiro areaVerif(const QString &t)
{
    return db::Dinheiro::deTexto(t.trimmed().isEmpty() ? QString("0") : t);
}

} // namespace

bool FrmAlteracaoCadastral_Integ::Verifica_ServicoAux()
{
    QString vistos;
    for (int i = 0; i < lstservico_aux->count(); ++i) {
        const QListWidgetItem *it = lstservico_aux->item(i);
        if (!it->isSelected())
            continue;
        const QString codigo = it->text().right(5).left(3).trimmed();
        if (vistos.contains(codigo)) {
            caixa::MsgBox(u("Atenção...! O serviço auxiliar está cadastrado em duplicidade. Verifique...!"),
                          caixa::Critico, kTituloVerifMin);
            return false;
        }
        vistos += codigo + "-";
    }
    return true;
}

bool FrmAlteracaoCadastral_Integ::Verificacao_inicial()
{
    const QString titulo = kTituloVerif;
    auto recusa = [&](const char *texto, QWidget *pagina = nullptr, QWidget *foco = nullptr,
                      int estilo = caixa::Critico, const QString &tit = QString()) {
        caixa::MsgBox(u(texto), estilo, tit.isEmpty() ? titulo : tit);
        if (pagina)
            tabela->setCurrentWidget(pagina);
        // A box is focused on its own page, so the clerk sees it.
        if (foco)
            mostraCampo(foco);
        return false;
    };
    QWidget *pgRequerente = tabela->widget(0), *pgAltCad1 = tabela->widget(1), *pgAltCad2 = tabela->widget(2),
            *pgLocal = tabela->widget(5), *pgPagto = tabela->widget(7);
    // A number loaded or pasted past its column is refused before anything.
    if (!caixasGravaveis({TxtCod_Ligacao, TxtParcelas, Txtdesconto, TxtValorEntrada}, titulo))
        return false;

    // 1. Direct-debit bank data.
    if (ChkAlt_DCO->isChecked() || ChkCad_DCO->isChecked() || ChkCancela_DCO->isChecked()) {
        if (ChkCad_DCO->isChecked()) {
            if (vazioVerif(cmbBanco_Agencia) && vazioVerif(txtContaCorrente) && vazioVerif(txtDvContaCorrente)) {
                ChkCad_DCO->setAutoExclusive(false);
                ChkCad_DCO->setChecked(false);
                ChkCad_DCO->setAutoExclusive(true);
            } else {
                ChkCancela_DCO->setAutoExclusive(false);
                ChkCancela_DCO->setChecked(false);
                ChkCancela_DCO->setAutoExclusive(true);
                if (vazioVerif(cmbBanco_Agencia) || vazioVerif(txtContaCorrente) || vazioVerif(txtDvContaCorrente))
                    return recusa("Banco/conta corrente/dígito verificador não informado(s).", nullptr,
                                  txtContaCorrente);
                if (!soDigitos(txtContaCorrente->text().trimmed()) || !soDigitos(txtDvContaCorrente->text().trimmed())) {
                    caixa::Beep();
                    return recusa("Conta corrente e/ou dígito verificador inválido(s). Verifique...!", nullptr,
                                  txtContaCorrente);
                }
                const QString conta = txtContaCorrente->text().trimmed() + txtDvContaCorrente->text().trimmed();
                if (conta.size() > vTamanhoContaCorrente) {
                    caixa::Beep();
                    caixa::MsgBox(u("A conta corrente informada não pode ser maior que ") +
                                      QString::number(vTamanhoContaCorrente) + u(" dígitos configurado para o banco ") +
                                      cmbBanco_Agencia->currentText().left(3) + u(" no cadastro de bancos!"),
                                  caixa::Critico, titulo);
                    mostraCampo(txtContaCorrente);
                    return false;
                }
            }
        } else if (ChkCancela_DCO->isChecked() && vazioVerif(cmbMotivoCancelamentoDCO)) {
            return recusa("É necessário informar o motivo do cancelamento do DCO.", nullptr, cmbMotivoCancelamentoDCO,
                          caixa::Informacao);
        }
    }
    // 2 to 12. The request's own fields.
    if (vCodRequerimento == 0)
        return recusa("Código do requerimento '0' (zero). Verifique...!", pgRequerente, CmbTipo_Alteracao);
    if (vazioVerif(TxtCod_Ligacao))
        return recusa("É necessário informar o cód. da ligação. Verifique...!");
    if (vMesReferencia.isEmpty()) {
        recusa("É necessário possuir a última data de fechamento. Verifique...!");
        Limpar_Variaveis(1);
        return false;
    }
    if (vazioVerif(CmbTipo_Alteracao))
        return recusa("É necessário informar o tipo de Alteração Cadastral. Verifique...!", pgRequerente,
                      CmbTipo_Alteracao);
    if (vazioVerif(TxtNome_requerente))
        return recusa("É necessário informar o nome do requerente. Verifique...!", pgRequerente, TxtNome_requerente);
    if (vazioVerif(CmbEnd_requerente) && vazioVerif(txtArray_EndRequerente))
        return recusa("É necessário informar o endereço do requerente. Verifique...!", pgRequerente,
                      CmbEnd_requerente);
    if (vazioVerif(txtArray_EndRequerente) && ruaDesconhecida(CmbEnd_requerente))
        return recusa("O endereço do requerente informado não está cadastrado. Verifique...!", pgRequerente,
                      CmbEnd_requerente);
    if (vazioVerif(MskEnd_num_requerente))
        MskEnd_num_requerente->setText("0");
    if (vUsoObrigDocRequerido.contains('S')) {
        const std::pair<QLineEdit *, const char *> documentos[] = {
            {Txtdocumentos_apresentados, "É necessário o documento requerido. Verifique...!"},
            {MskDoc_CIC, "É necessário o CPF. Verifique...!"},
            {TxtDoc_RG, "É necessário o RG. Verifique...!"},
            {MskDoc_CNPJ, "É necessário o CNPJ. Verifique...!"},
            {txtEmailRequerente, "É necessário informar o Email. Verifique...!"},
            {mskTelefone, "É necessário informar o telefone. Verifique...!"}};
        for (int i = 0; i < 6; ++i)
            if (vUsoObrigDocRequerido.mid(i, 1) == "S" && vazioVerif(documentos[i].first))
                return recusa(documentos[i].second, pgRequerente, documentos[i].first);
    }
    if (vEmiteOS == "S") {
        if (vazioVerif(Cmbend_servico))
            return recusa("É necessário informar o endereço do serviço. Verifique...!", pgLocal, Cmbend_servico);
        if (vazioVerif(Mskend_num_servico))
            Mskend_num_servico->setText("0");
    }
    if (ruaDesconhecida(Cmbend_servico))
        return recusa("O endereço do serviço informado não está cadastrado. Verifique...!", pgLocal, Cmbend_servico);
    if (vazioVerif(CmbTipo_Cobranca))
        return recusa("É necessário informar a forma de pagto. Verifique...!", pgPagto);
    if (CmbDeferimento->currentIndex() >= 0 && vazioVerif(Mskdeferimento_data))
        return recusa("É necessário informar a data do deferimento. Verifique...!", pgLocal);

    // 13. Items, unless a saved request is already past the clerk's stage.
    if (CmdDiversos->text() == "A&tualizar" && vSituacaoAberta >= 5)
        return true;
    db::Connection &k = ConexaoContas();
    const qint64 codTela = TxtCod_Ligacao->text().trimmed().toLongLong();
    const db::Rows usuarios = k.query("SELECT * FROM usuario WHERE cod_ligacao = ? LIMIT 1", {codTela});
    if (usuarios.isEmpty())
        return recusa("Usuário não encontrado. Verifique...!", pgAltCad1);
    const db::Row &usr = usuarios.front();
    const qint64 cod = usr.integer("cod_ligacao");
    bool alterado = false;
    // A ticked item is kept when it changes, unticked otherwise.
    auto compara = [&](QCheckBox *item, bool difere) {
        if (difere)
            alterado = true;
        else
            item->setChecked(false);
    };
    auto texto = [&](QCheckBox *item, const QString &novo, const char *coluna) {
        if (item->isChecked())
            compara(item, difereTextoVerif(novo, usr, coluna));
    };

    // 14. Customer name.
    if (ChkAlt_Nome->isChecked()) {
        if (vazioVerif(TxtAlt_Nome))
            return recusa("Para alterar o nome do usuário é necessário informar o nome. Verifique...!", pgAltCad1);
        compara(ChkAlt_Nome, difereTextoVerif(TxtAlt_Nome->text(), usr, "nome"));
    }
    // 15. Property address.
    if (ChkAlt_EndImo->isChecked()) {
        if (CmbEnd_imo->currentIndex() < 0 || vazioVerif(CmbEnd_imo))
            return recusa("Para alterar o end. do imóvel é necessário informar o endereço. Verifique...!", pgAltCad1,
                          CmbEnd_imo);
        if (vazioVerif(MskNum_imo))
            MskNum_imo->setText("00000");
        const qint64 rua = CodigoTextoLogradouro(CmbEnd_imo->currentText().trimmed()).value_or(0);
        compara(ChkAlt_EndImo, difereNumeroVerif(MskNum_imo->text(), usr.text("num_imo").trimmed().toLongLong()) ||
                                   rua != usr.integer("end_imo") ||
                                   difereTextoVerif(TxtCompl_imo->text(), usr, "compl_imo"));
    }
    // 16. Correspondence address, street or personalised.
    if (ChkAlt_EndCorr->isChecked()) {
        const qint64 rua = CmbEnd_corr->currentIndex() < 0
                               ? 0
                               : CodigoTextoLogradouro(CmbEnd_corr->currentText().trimmed()).value_or(0);
        if (vazioVerif(MskNum_Corr))
            MskNum_Corr->setText("00000");
        compara(ChkAlt_EndCorr, difereNumeroVerif(MskNum_Corr->text(), usr.text("num_corr").trimmed().toLongLong()) ||
                                    rua != usr.integer("end_corr") ||
                                    difereTextoVerif(TxtCompl_Corr->text(), usr, "compl_corr"));
        const db::Rows livres =
            k.query("SELECT * FROM dadosadicionaisusuario11 WHERE cod_ligacao = ? AND tipo_reg = 0 LIMIT 1", {cod});
        const QString a = txtArray_EndCorresp->text();
        const bool naTela = !a.trimmed().isEmpty();
        if (naTela != !livres.isEmpty()) {
            alterado = true;
        } else if (!naTela) {
            ChkAlt_EndCorr->setChecked(false);
        } else {
            const db::Row &l = livres.front();
            const bool difere = a.mid(21, 34).trimmed() != l.text("Logradouro").trimmed() ||
                                a.mid(16, 5).trimmed() != l.text("Tipo").trimmed() ||
                                a.mid(55, 5).trimmed().toLongLong() != l.integer("Numero") ||
                                a.mid(60, 20).trimmed() != l.text("Bairro").trimmed() ||
                                a.mid(80, 20).trimmed() != l.text("Municipio").trimmed() ||
                                a.mid(100, 2).trimmed() != l.text("UF").trimmed() ||
                                a.mid(102, 50).trimmed() != l.text("complemento").trimmed() ||
                                a.mid(152, 8) != l.text("Cep").trimmed();
            compara(ChkAlt_EndCorr, difere);
        }
        if (alterado)
            ChkAlt_EndCorr->setChecked(true);
    }
    // 17, 18. Observations.
    texto(ChkAlt_ObsConta, TxtObs_Conta->text(), "obs_conta");
    texto(ChkAlt_ObsLeitura, TxtObs_Leitura->text(), "obs_leitura");
    // 19. Built area: a value that is no amount is refused here rather than
    // failing inside the save.
    if (ChkAlt_AreaConstruida->isChecked()) {
        bool ok = false;
        const db::Dinheiro area = db::Dinheiro::deTexto(TxtAreaConstruida->text(), &ok);
        if (!ok)
            return recusa("Valor inválido...!", pgAltCad2, TxtAreaConstruida);
        compara(ChkAlt_AreaConstruida, area != db::Dinheiro::deVariant(usr.value("area_construida")));
    }
    // 20. Waste fee.
    if (vTabelaLixo == 2 && ChkCobrarResiduo->isChecked()) {
        const db::Rows r = k.query("SELECT Lixo FROM DadosAdicionaisUsuario06b WHERE cod_ligacao = ?", {cod});
        if (!r.isEmpty())
            compara(ChkCobrarResiduo, CmbCobrarResiduo->currentText().left(1) != r.front().text("Lixo").trimmed());
    }
    // 21. Economies.
    if (ChkAlt_Economias->isChecked()) {
        const std::array<std::pair<QLineEdit *, QLineEdit *>, 5> eco = {{{MskEconomia_dom, msktipo_dom},
                                                                         {MskEconomia_Com, msktipo_com},
                                                                         {MskEconomia_Ind, msktipo_ind},
                                                                         {MskEconomia_Pub, msktipo_pub},
                                                                         {MskEconomia_Out, msktipo_out}}};
        bool algum = false;
        for (const auto &[n, t] : eco) {
            if (vazioVerif(n))
                n->setText("000");
            if (vazioVerif(t))
                t->setText("000");
            if (n->text().trimmed() == "000")
                t->setText("000");
            algum = algum || n->text().trimmed().toLongLong() != 0;
        }
        if (!algum)
            return recusa("Para alterar as economias é necessário informar alguma economia. Verifique...!", pgAltCad2,
                          MskEconomia_dom);
        const char *cols[5][2] = {{"economia_dom", "tipo_dom"},
                                  {"economia_com", "tipo_com"},
                                  {"economia_ind", "tipo_ind"},
                                  {"economia_pub", "tipo_pub"},
                                  {"economia_out", "tipo_out"}};
        bool difere = false;
        for (int i = 0; i < 5; ++i)
            difere = difere || difereNumeroVerif(eco[i].first->text(), usr.integer(cols[i][0])) ||
                     difereNumeroVerif(eco[i].second->text(), usr.integer(cols[i][1]));
        compara(ChkAlt_Economias, difere);
    }
    // 22. Due day.
    if (ChkAlt_Vencimento->isChecked()) {
        QString novo;
        if (vazioVerif(MskVencimento_Dia)) {
            novo = "   ";
            CmbVencimento_Ref->setCurrentIndex(-1);
        } else {
            if (CmbVencimento_Ref->currentIndex() < 0)
                return recusa("Para alterar o vencimento é necessário informar a ref. do vencimento. Verifique...!",
                              pgAltCad2, CmbVencimento_Ref);
            novo = altcad::Vencimento(MskVencimento_Dia->text().trimmed(), CmbVencimento_Ref->currentText());
        }
        compara(ChkAlt_Vencimento, difereTextoVerif(novo, usr, "vencimento"));
    }
    // 23 to 27. Customer's phones, e-mail and parents.
    auto telefone = [&](QCheckBox *item, QLineEdit *caixaTel, const char *mensagem, const char *coluna) {
        if (!item->isChecked())
            return true;
        const qsizetype n = Somente_Numeros(caixaTel->text()).size();
        if (n >= 1 && n <= 9) {
            caixa::MsgBox(u(mensagem), caixa::Exclamacao, kTituloVerifMin);
            mostraCampo(caixaTel);
            return false;
        }
        compara(item, difereTextoVerif(caixaTel->text(), usr, coluna));
        return true;
    };
    if (!telefone(ChkAlt_Telefone, MskTelefone_Alt,
                  "Número de telefone residencial do usuário inválido. Verifique...!", "telefone"))
        return false;
    texto(ChkAlt_Telefone_Celular, MskTelefoneCelular_Alt->text(), "telefone_celular");
    if (!telefone(ChkAlt_Telefone_Comercial, MskTelefoneComercial_Alt,
                  "Número de telefone comercial do usuário inválido. Verifique...!", "Telefone_Comercial"))
        return false;
    texto(ChkAlt_Email, txtEmail->text(), "Email");
    texto(chkNomeMae, txtNomeMae->text(), "nome_mae");
    texto(chkNomePai, txtNomePai->text(), "nome_pai");
    texto(chkNomeMaeProp, txtNomeMaeProp->text(), "nome_mae_prop");
    texto(chkNomePaiProp, txtNomePaiProp->text(), "nome_pai_prop");
    // 28 to 30. Customer's documents.
    texto(ChkAlt_Doc_RG, TxtDoc_RG_Alt->text(), "doc_Rg");
    texto(ChkAlt_Doc_CIC, altcad::Cpf(MskDoc_CIC_Alt->text()), "Doc_CIC");
    texto(ChkAlt_Doc_CNPJ, Somente_LetrasDigitos(MskDoc_CNPJ_alt->text()), "Doc_CNPJ");
    // 31 to 35. Owner.
    if (ChkAlt_Nome_Proprietario->isChecked()) {
        if (vazioVerif(TxtAlt_Nome_Proprietario))
            return recusa("Para alterar o nome do proprietario é necessário informar o nome. Verifique...!",
                          pgAltCad1);
        compara(ChkAlt_Nome_Proprietario, difereTextoVerif(TxtAlt_Nome_Proprietario->text(), usr, "nome_proprietario"));
    }
    if (!telefone(ChkAlt_Telefone_prop, MskTelefone_Alt_prop,
                  "Número de telefone residencial do proprietário inválido. Verifique...!", "telefone_prop"))
        return false;
    texto(ChkAlt_Telefone_Celular_prop, MskTelefoneCelular_Alt_prop->text(), "telefone_celular_prop");
    if (!telefone(ChkAlt_Telefone_Comercial_prop, MskTelefoneComercial_Alt_prop,
                  "Número de telefone comercial do proprietário inválido. Verifique...!", "Telefone_Comercial_prop"))
        return false;
    texto(ChkAlt_Email_prop, txtEmail_prop->text(), "Email_Prop");
    texto(ChkAlt_Doc_RG_prop, TxtDoc_RG_Alt_prop->text(), "doc_rg_prop");
    texto(ChkAlt_Doc_CIC_prop, altcad::Cpf(MskDoc_CIC_Alt_prop->text()), "doc_cic_prop");
    texto(ChkAlt_Doc_CNPJ_prop, MskDoc_CNPJ_alt_prop->text(), "doc_cnpj_prop");
    // 36. A meter change is a change by itself.
    if (ChkAlt_Hidrometro->isChecked())
        alterado = true;
    // 37 to 39. Bill delivery, service, charge type.
    if (ChkAlt_TipoEntregaConta->isChecked()) {
        if (CmbTipoEntregaConta->currentIndex() < 0)
            return recusa("Para alterar o local de entrega da conta é necessário informar o local. Verifique...!",
                          pgAltCad2, CmbTipoEntregaConta);
        compara(ChkAlt_TipoEntregaConta, difereNumeroVerif(altcad::TipoEntregaConta(CmbTipoEntregaConta->currentText()),
                                                           usr.integer("TipoEntregaConta")));
    }
    if (ChkAlt_Servico->isChecked()) {
        if (CmbServico->currentIndex() < 0)
            return recusa("Para alterar o serviço é necessário informar o serviço. Verifique...!", pgAltCad2,
                          CmbServico);
        compara(ChkAlt_Servico, difereNumeroVerif(altcad::Servico(CmbServico->currentText()), usr.integer("Servico")));
    }
    if (ChkAlt_TipoCobranca->isChecked())
        compara(ChkAlt_TipoCobranca, altcad::TipoCobranca(Cmb_AltTipo_Cobranca->currentText()) !=
                                         zeros(usr.integer("Tipo_Cobranca"), 2));
    // 40. New economies may need another charge type.
    if (ChkAlt_Economias->isChecked() && !ChkAlt_TipoCobranca->isChecked() && ChkAlt_TipoCobranca->isEnabled()) {
        if (caixa::MsgBox(u("ATENÇÃO...! A 'Economia' da ligação está sendo modificada e pode ser necessário alterar "
                            "o tipo de cobrança.") +
                              "\r\n" + u("Deseja alterar o tipo de cobrança?"),
                          caixa::SimNao, titulo) == caixa::Yes) {
            tabela->setCurrentWidget(pgAltCad2);
            ChkAlt_TipoCobranca->setChecked(true);
            mostraCampo(Cmb_AltTipo_Cobranca);
            return false;
        }
    }
    // 41. A due day the customer's bank fixes.
    const qint64 banco = usr.integer("Cod_banco");
    if (ChkAlt_Vencimento->isChecked() && banco != 0 && banco != 999) {
        db::Rows b = k.query("SELECT * FROM Banco WHERE cod_banco = ? AND cod_agencia = 0", {banco});
        if (b.isEmpty())
            b = k.query("SELECT * FROM Banco WHERE cod_banco = ? AND cod_agencia = ?", {banco, usr.integer("Cod_agencia")});
        if (!b.isEmpty() && (b.front().text("dia_venc1").trimmed().toInt() > 0 ||
                             b.front().text("dia_venc2").trimmed().toInt() > 0 ||
                             b.front().text("dia_venc3").trimmed().toInt() > 0)) {
            caixa::Beep();
            caixa::MsgBox(u("Este usuário não poderá possuir dia de vencimento diferenciado.") + "\r\n" +
                              u("Seu vencimento está relacionado ao vencimento do Banco. Verifique...!"),
                          caixa::Critico, titulo);
            ChkAlt_Vencimento->setChecked(false);
            return false;
        }
    }
    // 42. Connection type.
    if (ChkAlt_Ligacao->isChecked()) {
        const db::Rows r = k.query("SELECT * FROM DadosAdicionaisUsuario17 WHERE cod_ligacao = ? AND situacao IN "
                                   "('A', 'E') LIMIT 1",
                                   {cod});
        if (!r.isEmpty())
            compara(ChkAlt_Ligacao,
                    CmbLigacao->currentText().trimmed().left(1) != r.front().text("Ligacao").trimmed() ||
                        r.front().dateTime("dt_termino").toString("dd/MM/yyyy") !=
                            altcad::PrazoCorte(MskDataExpiracao->text()));
    }
    // 43. Auxiliary services.
    if (ChkAlt_ServicoAux->isChecked()) {
        QStringList escolhidos;
        for (int i = 0; i < lstservico_aux->count(); ++i)
            if (lstservico_aux->item(i)->isSelected())
                escolhidos << lstservico_aux->item(i)->text();
        QString novo;
        for (const QString &l : escolhidos)
            novo += l.right(5).trimmed();
        compara(ChkAlt_ServicoAux, difereTextoVerif(novo, usr, "cod_servico_aux"));
        if (!Verifica_ServicoAux())
            return false;
    }
    // 44. Agreements.
    if (ChkAlt_Convenio->isChecked()) {
        const db::Rows ativos = k.query("SELECT CodConvenio, Data_final FROM DadosAdicionaisUsuario03 WHERE "
                                        "cod_ligacao = ? AND tipo = 1 AND situacao = 'A'",
                                        {cod});
        QMap<qint64, QString> lista;
        QVector<std::pair<qint64, QString>> entradas;
        for (int i = 0; i < CmbAlt_Convenio->count(); ++i) {
            const QString l = CmbAlt_Convenio->itemText(i);
            entradas.push_back({CodigoEntradaConvenio(l).value_or(0), l.left(8)});
            lista.insert(entradas.back().first, entradas.back().second);
        }
        bool difere = !ativos.isEmpty() && entradas.isEmpty();
        for (const db::Row &a : ativos) {
            if (difere)
                break;
            const qint64 c = a.integer("CodConvenio");
            difere = !lista.contains(c) || lista.value(c) != a.dateTime("Data_final").toString("dd/MM/yy");
        }
        for (const auto &[c, data] : entradas) {
            if (difere)
                break;
            const db::Rows r = k.query("SELECT Data_final FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? AND "
                                       "tipo = 1 AND situacao = 'A' AND CodConvenio = ?",
                                       {cod, c});
            difere = r.isEmpty() || r.front().dateTime("Data_final").toString("dd/MM/yy") != data;
        }
        compara(ChkAlt_Convenio, difere);
    }
    // 45. Cut-off term.
    if (ChkAlt_PrazoCorte->isChecked()) {
        if (estado().ParamControle148) {
            const QVector<PrazoCorte> &p = estado().vArrayPrazoCorte;
            compara(ChkAlt_PrazoCorte, !p.isEmpty() && !p.front().codLigacao.isEmpty());
        } else {
            const db::Rows r = k.query("SELECT Data_final FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? AND "
                                       "tipo = 2 AND situacao = 'A' LIMIT 1",
                                       {cod});
            compara(ChkAlt_PrazoCorte, r.isEmpty() || r.front().dateTime("Data_final").toString("dd/MM/yyyy") !=
                                                          altcad::PrazoCorte(MskAlt_PrazoCorte->text()));
        }
    }
    // 46. Inscriptions.
    if (ChkAlt_InscricaoCad->isChecked())
        compara(ChkAlt_InscricaoCad, inscricoesMudaram(cod));
    // 47. Direct debit. An option chosen without its tick, or a cancellation
    // with nothing to cancel, drops this item alone: the changes found
    // before stay.
    if (ChkCad_DCO->isChecked() || ChkCancela_DCO->isChecked()) {
        if (ChkAlt_DCO->isChecked()) {
            const db::Rows r = k.query("SELECT * FROM DadosAdicionaisUsuario08 WHERE cod_ligacao = ? LIMIT 1", {cod});
            if (ChkCad_DCO->isChecked()) {
                if (r.isEmpty()) {
                    alterado = true;
                } else if (r.front().integer("Situacao") != 1) {
                    const QString linha = cmbBanco_Agencia->currentText();
                    const QString conta = txtContaCorrente->text().trimmed() + txtDvContaCorrente->text().trimmed();
                    if (r.front().integer("Cod_banco") != linha.left(3).toLongLong() ||
                        r.front().integer("Cod_agencia") != linha.mid(6, 4).toLongLong() ||
                        r.front().text("contacorrente").trimmed() != conta)
                        alterado = true;
                } else if (caixa::MsgBox(u("O código de ligação ") + TxtCod_Ligacao->text().trimmed() +
                                             u(" já está em processo de cadastro de DCO no banco ") +
                                             QString::number(r.front().integer("Cod_banco")) + u(", agência : ") +
                                             QString::number(r.front().integer("Cod_agencia")) +
                                             u(". Deseja prosseguir ?"),
                                         caixa::SimNao, titulo) != caixa::Yes) {
                    caixa::MsgBox(u("Processo interrompido!"), caixa::Informacao, titulo);
                    cmbBanco_Agencia->setCurrentIndex(-1);
                    return false;
                }
            } else if (r.isEmpty()) {
                caixa::MsgBox(u("O usuário informado (") + TxtCod_Ligacao->text().trimmed() +
                                  u(") não possui solicitação ou cadastro de DCO, por isso não será possível realizar "
                                    "o cancelamento de DCO."),
                              caixa::Informacao, kTituloVerifMin);
                ChkAlt_DCO->setChecked(false);
            } else if (r.front().integer("Situacao") == 3) {
                return recusa("O cadastro de DCO desse usuário já se encontra cancelado. Verifique...!", nullptr,
                              nullptr, caixa::Informacao);
            } else {
                alterado = true;
            }
        }
    }
    // 48. Changes without a comparison.
    if ((ChkConsumoFixo->isChecked() && !estado().vArrayConsumoFixo.vazio()) || chk_doc->isChecked() ||
        chkImg->isChecked() || vRecadAlterado)
        alterado = true;
    // 49. Additional data.
    if (vUsaDadosAdicionais) {
        QTableWidget *g = gradeDadosAdicionais;
        auto celula = [g](int l, int c) { return g->item(l, c) ? g->item(l, c)->text() : QString(); };
        for (int i = 0; i < g->rowCount(); ++i) {
            if (celula(i, 2) != "x")
                continue;
            if (celula(i, 5).trimmed().toUpper() != celula(i, 3).trimmed().toUpper()) {
                if (!ValidaDadoAdicional(i))
                    return false;
                alterado = true;
            } else {
                g->item(i, 2)->setText(QString());
            }
        }
    }
    // 50. A new meter with the same domestic economies.
    if (vHidrEconomias && TxtHidrometro->text().trimmed() != usr.text("Hidrometro").trimmed() &&
        MskEconomia_dom->text() == zeros(usr.integer("economia_dom"), 3) &&
        msktipo_dom->text() == zeros(usr.integer("tipo_dom"), 3)) {
        if (caixa::MsgBox(u("Atenção...!") + "\r\r" + u("Número do hidrômetro modificado.") + "\r\n" +
                              u("Verifique o tipo de economia!") + "\r\r" + u("Deseja continuar sem alteração?") +
                              "\r\n",
                          caixa::SimNao, titulo) != caixa::Yes) {
            mostraCampo(MskEconomia_dom);
            return false;
        }
        if (!Grava_Auditoria(TxtCod_Ligacao->text(), "530", {}, {}, {},
                             QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                             "Economia Dom: " + MskEconomia_dom->text() + " e Tipo Dom: " + msktipo_dom->text(), "0",
                             "N"))
            return false;
        alterado = true;
    }
    // The built area was checked as a number above; its range is the column's.
    if (!caixasGravaveis({TxtAreaConstruida}, titulo))
        return false;
    // 51.
    if (!alterado)
        return recusa("Nenhum alteração cadastral informada. Verifique...!", pgAltCad1, CmdFinalizar,
                      caixa::Informacao);
    return true;
}

// The hand-over rows keep the inscription dialog's layout: 0 the used
// mark, 1 inscription, 2 category, 3 built area, 4..10 characteristics.
bool FrmAlteracaoCadastral_Integ::inscricoesMudaram(qint64 cod)
{
    db::Connection &k = ConexaoContas();
    const QVector<QStringList> &insc = estado().vArrayInscricaoAltCad;
    QVector<const QStringList *> usadas;
    for (const QStringList &l : insc) {
        if (l.value(0).isEmpty())
            break;
        usadas << &l;
    }
    const char *carac[] = {"Ocupacao", "Tipo_pavimentacao", "Lixo", "Residuo_Saude", "Iluminacao_publ",
                           "pavimentacao", "Cobranca"};
    auto caracteristicasDiferem = [&](const QStringList &l) {
        const db::Rows r =
            k.query("SELECT * FROM DadosAdicionaisUsuario06b WHERE Cod_ligacao = ? AND InscricaoCad = ?",
                    {cod, l.value(1).trimmed()});
        if (r.isEmpty())
            return true;
        for (int c = 0; c < 7; ++c)
            if (difereCaracteristica(l.value(4 + c), r.front().text(carac[c])))
                return true;
        return false;
    };
    auto difereDe = [&](const QStringList &l, const db::Row &r) {
        return areaVerif(l.value(3)) != db::Dinheiro::deVariant(r.value("Area_construida")) ||
               l.value(2).trimmed() != r.text("Categoria").trimmed();
    };
    // The register's rows against the window's.
    for (const db::Row &r : k.query("SELECT * FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = ?", {cod})) {
        if (CmbAlt_InscricaoCad->count() == 0)
            return true;
        bool achada = false;
        for (const QStringList *l : usadas) {
            if (l->value(1).trimmed() != r.text("InscricaoCad").trimmed())
                continue;
            achada = true;
            if (!difereDe(*l, r))
                continue;
            if (vTabelaLixo == 2) {
                const db::Rows b = k.query("SELECT Lixo FROM DadosAdicionaisUsuario06b WHERE Cod_ligacao = ?", {cod});
                if (b.isEmpty() || CmbCobrarResiduo->currentText().left(1) != b.front().text("Lixo").trimmed())
                    return true;
            } else if (vTabelaLixo == 7) {
                if (caracteristicasDiferem(*l))
                    return true;
            } else {
                return true;
            }
        }
        if (!achada)
            return true;
    }
    // The window's rows against the register's.
    for (const QStringList *l : usadas) {
        const db::Rows r = k.query("SELECT * FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = ? AND InscricaoCad = ?",
                                   {cod, l->value(1).trimmed()});
        if (r.isEmpty())
            return true;
        if (difereDe(*l, r.front()) && (vTabelaLixo != 7 || caracteristicasDiferem(*l)))
            return true;
    }
    return false;
}

} // namespace rq
