// Printing a saved registration change from the integrated window: the
// request form (AlteracaoCadastral, with the text of the ticked changes) and
// its slip (Conta, or the bank-slip variant).
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/consultas_altcad.h"

#include "common/caixa.h"
#include "common/cedente.h"
#include "common/consultas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/misc/impressao_janela.h"
#include "requests/misc/diversos.h"
#include "requests/misc/impressao.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_impressao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace rq {

namespace {

// "RUA DAS FLORES, 12 FUNDOS" from a street line of the lists.
QString enderecoImp(const QComboBox *rua, const QString &numero, const QString &complemento, bool formata)
{
    const QString linha = rua->currentText();
    const QString n = formata ? QString::number(numero.trimmed().toLongLong()) : numero;
    return linha.mid(23, 5).trimmed() + " " + linha.left(20).trimmed() + ", " + n + " " + complemento;
}

} // namespace

QString FrmAlteracaoCadastral_Integ::DescricaoAlteracao() const
{
    QString d;
    auto primeira = [&d] { return d.trimmed().isEmpty(); };
    auto entrada = [&](const QString &rotulo, const QString &valor) {
        d += (primeira() ? rotulo : " - " + rotulo) + valor;
    };
    auto marcado = [&](const QCheckBox *c, const char *rotulo, const QString &valor) {
        if (c->isChecked())
            entrada(u(rotulo), valor);
    };
    marcado(ChkAlt_Nome, "USUÁRIO: ", TxtAlt_Nome->text());
    if (ChkAlt_Nome_Proprietario->isChecked())
        d += (primeira() ? u("PROPRIETÁRIO: ") : QString(" - PROPRIETARIO: ")) + TxtAlt_Nome_Proprietario->text();
    marcado(ChkAlt_EndImo, "END. DO IMÓVEL: ", enderecoImp(CmbEnd_imo, MskNum_imo->text(), TxtCompl_imo->text(), true));
    if (ChkAlt_EndCorr->isChecked()) {
        const bool existe = CmbEnd_corr->currentIndex() >= 0 || lstEndCorresp_Personalizado->count() > 0;
        QString texto = "END. DA CORRESP.: ";
        if (txtArray_EndCorresp->text().trimmed().isEmpty()) {
            texto += enderecoImp(CmbEnd_corr, MskNum_Corr->text(), TxtCompl_Corr->text(), false);
        } else {
            for (int i = 0; i < lstEndCorresp_Personalizado->count(); ++i)
                texto += lstEndCorresp_Personalizado->item(i)->text() + " ";
        }
        if (primeira())
            d = existe ? texto : QString("END. DA CORRESP.: -");
        else
            d += existe ? " - " + texto : QString(" - END. DA CORRESP.: ");
    }
    marcado(ChkAlt_ObsConta, "OBS. CONTA: ", TxtObs_Conta->text().trimmed());
    marcado(ChkAlt_ObsLeitura, "OBS. LEITURA: ", TxtObs_Leitura->text().trimmed());
    marcado(ChkAlt_Economias, "ECONOMIA: DOM. ",
            MskEconomia_dom->text().trimmed() + "-" + msktipo_dom->text().trimmed() + " COM. " +
                MskEconomia_Com->text().trimmed() + "-" + msktipo_com->text().trimmed() + " IND. " +
                MskEconomia_Ind->text().trimmed() + "-" + msktipo_ind->text().trimmed() + u(" PÚB. ") +
                MskEconomia_Pub->text().trimmed() + "-" + msktipo_pub->text().trimmed() + " OUT. " +
                MskEconomia_Out->text().trimmed() + "-" + msktipo_out->text().trimmed());
    marcado(ChkAlt_Vencimento, "VENC.: DIA ",
            MskVencimento_Dia->text().trimmed() + " " + CmbVencimento_Ref->currentText().trimmed());
    marcado(ChkAlt_Telefone, "TELEFONE RESIDÊNCIAL: ", MskTelefone_Alt->text().trimmed());
    marcado(ChkAlt_Telefone_Celular, "TELEFONE CELULAR: ", MskTelefoneCelular_Alt->text().trimmed());
    marcado(ChkAlt_Telefone_Comercial, "TELEFONE COMERCIAL: ", MskTelefoneComercial_Alt->text().trimmed());
    marcado(ChkAlt_Telefone_prop, "TELEFONE RESIDÊNCIAL (PROPRIETÁRIO): ", MskTelefone_Alt_prop->text().trimmed());
    marcado(ChkAlt_Telefone_Celular_prop, "TELEFONE CELULAR (PROPRIETÁRIO): ",
            MskTelefoneCelular_Alt_prop->text().trimmed());
    marcado(ChkAlt_Telefone_Comercial_prop, "TELEFONE COMERCIAL (PROPRIETÁRIO): ",
            MskTelefoneComercial_Alt_prop->text().trimmed());
    marcado(ChkAlt_Email, "E-MAIL: ", txtEmail->text().trimmed());
    marcado(chkNomeMae, "NOME MÃE: ", txtNomeMae->text().trimmed().toUpper());
    marcado(chkNomeMaeProp, "NOME MÃE PROPRIETÁRIO: ", txtNomeMaeProp->text().trimmed().toUpper());
    marcado(chkNomePai, "NOME PAI: ", txtNomePai->text().trimmed().toUpper());
    marcado(chkNomePaiProp, "NOME PAI PROPRIETÁRIO: ", txtNomePaiProp->text().trimmed().toUpper());
    marcado(ChkAlt_Email_prop, "E-MAIL (PROPRIETÁRIO): ", txtEmail_prop->text().trimmed());
    marcado(ChkAlt_Doc_RG, "RG: ", TxtDoc_RG_Alt->text().trimmed());
    marcado(ChkAlt_Doc_CIC, "CPF: ", altcad::Cpf(MskDoc_CIC_Alt->text()));
    marcado(ChkAlt_Doc_CNPJ, "CNPJ: ", MskDoc_CNPJ_alt->text().trimmed());
    marcado(ChkAlt_Doc_RG_prop, "RG (PROPRIETÁRIO): ", TxtDoc_RG_Alt_prop->text().trimmed());
    marcado(ChkAlt_Doc_CIC_prop, "CPF (PROPRIETÁRIO): ", altcad::Cpf(MskDoc_CIC_Alt_prop->text()));
    marcado(ChkAlt_Doc_CNPJ_prop, "CNPJ (PROPRIETÁRIO): ", MskDoc_CNPJ_alt_prop->text().trimmed());
    marcado(ChkAlt_Hidrometro, "HIDR.: ", TxtHidrometro->text().trimmed() + " Diam.: " + TxtDiametro_Hidr->text().trimmed());
    marcado(ChkAlt_TipoEntregaConta, "ENTREGA DA CONTA: ", CmbTipoEntregaConta->currentText().trimmed());
    if (ChkAlt_Convenio->isChecked()) {
        QStringList l;
        for (int i = 0; i < CmbAlt_Convenio->count(); ++i)
            l << CmbAlt_Convenio->itemText(i).left(29).trimmed();
        const QString t = l.join(", ");
        entrada(u("CONVÊNIO: "), t.trimmed().isEmpty() ? QString("CANCELADO") : t);
    }
    if (ChkAlt_InscricaoCad->isChecked()) {
        QString t;
        const QVector<QStringList> &insc = estado().vArrayInscricaoAltCad;
        for (int i = 0; i < insc.size() && i < 1000; ++i) {
            const QStringList &r = insc[i];
            const QString seq = r.value(0).trimmed();
            if (seq.isEmpty() || seq == "999999")
                continue;
            t += (i == 0 ? QString() : QString(" - ")) + r.value(1).trimmed() + " CATEG: " + r.value(2).trimmed() +
                 u(" ÁREA: ") + r.value(3).trimmed();
        }
        entrada(u("INSCRIÇÃO: "), t.trimmed().isEmpty() ? QString("CANCELADO") : t);
    }
    marcado(ChkAlt_PrazoCorte, "PRAZO CORTE: ",
            estado().ParamControle148 ? TxtPrazoCorte->text() : altcad::PrazoCorte(MskAlt_PrazoCorte->text()));
    marcado(ChkAlt_Servico, "SERVIÇO: ", CmbServico->currentText().trimmed());
    marcado(ChkAlt_TipoCobranca, "TIPO COBRANÇA: ", Cmb_AltTipo_Cobranca->currentText().trimmed());
    if (ChkAlt_ServicoAux->isChecked()) {
        QStringList l;
        for (int i = 0; i < lstservico_aux->count(); ++i)
            if (lstservico_aux->item(i)->isSelected()) {
                const QString t = lstservico_aux->item(i)->text();
                l << t.left(t.size() - 5).trimmed();
            }
        entrada(u("SERVIÇO ADICIONAL: "), l.join(", "));
    }
    if (ChkAlt_DCO->isChecked()) {
        if (ChkCad_DCO->isChecked())
            entrada("CADASTRO DCO: ", cmbBanco_Agencia->currentText().trimmed() + "  Cc: " +
                                          txtContaCorrente->text().trimmed() + "-" + txtDvContaCorrente->text().trimmed());
        else if (ChkCancela_DCO->isChecked())
            entrada("CANCELAMENTO DCO - MOTIVO: ", cmbMotivoCancelamentoDCO->currentText());
    }
    if (ChkConsumoFixo->isChecked())
        d += " - CONSUMO FIXO: " + txtConsumoFixo->text();
    marcado(ChkAlt_AreaConstruida, "ÁREA CONSTRUÍDA: ", TxtAreaConstruida->text().trimmed());
    marcado(ChkCobrarResiduo, "COBRAR TAXA DE RESÍDIO: ", CmbCobrarResiduo->currentText());
    if (vRecadAlterado) {
        QStringList l;
        for (int i = 0; i < vRecadCampos.size(); ++i) {
            const QString campo = vRecadCampos.value(i).trimmed(), valor = vRecadValores.value(i).trimmed();
            if (campo.isEmpty() || valor.isEmpty())
                continue;
            const QString texto = vRecadTextos.value(i).trimmed();
            l << vRecadTitulos.value(i).trimmed() + " = " + (texto.size() > 1 ? texto : valor);
        }
        if (!l.isEmpty())
            entrada("RECADASTRAMENTO: ", l.join(" - "));
    }
    if (vUsaDadosAdicionais)
        for (int i = 0; i < gradeDadosAdicionais->rowCount(); ++i) {
            auto celula = [&](int col) {
                const QTableWidgetItem *it = gradeDadosAdicionais->item(i, col);
                return it ? it->text() : QString();
            };
            if (celula(2) != "x")
                continue;
            const QString valor = celula(6).trimmed().toUpper() == u("SIM/NÃO")
                                      ? (celula(3) == QString(altcad::kMarcado) ? QString("SIM") : u("NÃO"))
                                      : celula(3).trimmed();
            d += " - DADOS ADICIONAIS (" + celula(1).trimmed().toUpper() + "): " + valor;
        }
    if (ChkAlt_Ligacao->isChecked()) {
        const QString data = Somente_Numeros(MskDataExpiracao->text());
        entrada(u("DATA EXPIRAÇÃO LIGAÇÃO: "),
                CmbLigacao->currentText() + " " +
                    (data.size() == 8 ? data.left(2) + "/" + data.mid(2, 2) + "/" + data.mid(4) : QString()));
    }
    return d;
}

void FrmAlteracaoCadastral_Integ::Imprime_Req_Conta()
{
    const Estado &e = estado();
    const bool inserindo = CmdDiversos->text() == "I&nserir";
    const qint32 numero = vNumRequerimento;
    const QString ref = vRefRequerimento.trimmed();
    vDestinoImpressaoDefinido = false;
    Protecao p;
    auto pergunta = [this](const QString &texto) {
        caixa::Beep();
        const int d = Pergunta_DestinoImpressao(texto);
        if (d >= 0) {
            vDestinoImpressao = d;
            vDestinoImpressaoDefinido = true;
        }
        return d >= 0;
    };
    const QString emite = vEmiteRequerimento.trimmed();
    if (diversos::UsaTemporarioReq5(emite)) {
        if (!p([&] { altcadinteg::PreparaFormulario(ConexaoRequerimento(), numero, ref); }))
            return;
        bool imprime = true;
        if (!pergunta(u("Deseja enviar o REQUERIMENTO direto para a impressora?"))) {
            if (inserindo)
                return;
            vDestinoImpressaoDefinido = true;
            imprime = false;
        }
        if (imprime && !p([&] {
                altcad::FormularioInteg f;
                f.numero = numero;
                f.referencia = ref;
                f.valorAPagar = TxtValor_a_pagar->text();
                f.emiteRequerimento = emite;
                f.pasta = e.DirExe_Requerimento;
                f.descricao = DescricaoAlteracao();
                f.codLigacaoDv = vCodLigacaoDv;
                f.nomeAnterior = vNomeAnterior;
                f.hidrometroAnterior = vHidrometroAnterior;
                if (e.RestringeMunicipio)
                    f.cidade = diversos::CidadeServico(ConexaoRequerimento(), numero, ref);
                altcad::ConfiguraFormularioInteg(RptPrint, f);
                RptPrint.setDestination(vDestinoImpressao);
                RptPrint.PrintReport();
            }))
            return;
    }

    const QString cobranca = CmbTipo_Cobranca->currentText().trimmed();
    const db::Dinheiro aPagar = diversos::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    if (TxtValor_a_pagar->text().trimmed().isEmpty() ||
        (cobranca != diversos::TextoCobranca(1) && cobranca != diversos::TextoCobranca(2)) || aPagar <= db::Dinheiro())
        return;
    bool aberta = false;
    if (!p([&] { aberta = diversos::TemGuiaAberta(ConexaoRequerimento(), numero, ref); }) || !aberta)
        return;
    if ((!inserindo || !vDestinoImpressaoDefinido) && !pergunta(u("Deseja enviar a CONTA direto para a impressora?")))
        return;
    diversos::ContaImpressa conta;
    conta.numero = numero;
    conta.dataRef = ref;
    conta.natureza = CmbTipo_Alteracao->currentText().trimmed();
    conta.codLigacao = TxtCod_Ligacao->text();
    conta.destino = vDestinoImpressao;
    p([&] { diversos::ImprimeContaRequerimento(RptPrint, ConexaoRequerimento(), conta); });
}

} // namespace rq
