// The record writer of FrmAlteracaoCadastral_Integ: each group of rows of a
// registration-change request, written through the connection that holds
// the save's transaction.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/caixa.h"
#include "common/convenio.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/registration/altcad.h"

#include <QDateTime>
#include <QSet>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

// An accounts table named through the connection that holds the save.
QString contasGrav(db::Connection &c, const char *tabela)
{
    const Estado &e = estado();
    return c.tableName(e.Conexao_Contas ? e.Conexao_Contas->ownDb() : e.NomeBancodeDados_Contas, tabela);
}

} // namespace

void FrmAlteracaoCadastral_Integ::Atualiza_campos(db::Connection &c, int vTipo, qint32 numero,
                                                  const QString &referencia)
{
    if (vTipo < 1 || vTipo > 6)
        return;
    requests::FalhasAdiadas &p = falhas_;
    // The slip-number triggers stay off for this transaction's writes only:
    // those of the slips' group, the only one writing their table.
    const bool gatilhos = estado().TriggerSeqConta == "S" && vTipo == 4;
    if (gatilhos && !p([&] { DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, true); })) {
        vErroGravacao = true;
        return;
    }
    // Each group reads what it wrote before writing, so a retry writes it
    // again whole.
    bool feito = true;
    switch (vTipo) {
    case 1: feito = p([&] { gravaRequerimento(c); }); break;
    case 2: feito = p([&] { gravaOrcamento(c); }); break;
    case 3: feito = p([&] { gravaProtocolo(c); }); break;
    case 4: feito = p([&] { gravaGuias(c); }); break;
    case 5: feito = p([&] { gravaAlteracoes(c, numero, referencia); }); break;
    default: feito = p([&] { marcaRecadastramento(c, numero, referencia); }); break;
    }
    if (!feito)
        vErroGravacao = true;
    if (gatilhos && !p([&] { DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, false); }))
        vErroGravacao = true;
}

void FrmAlteracaoCadastral_Integ::gravaAlteracoes(db::Connection &c, qint32 numero, const QString &referencia)
{
    // A request the transfer has sent keeps the rows it was sent with.
    if (numero > 0 && !referencia.isEmpty()) {
        const QVariant sit = c.scalar("SELECT Situacao FROM Requerimento WHERE Num_requerimento = ? AND "
                                      "Data_ref_requerimento = ?",
                                      {numero, referencia});
        if (sit.isValid() && sit.toInt() == 5)
            return;
    }
    c.exec("DELETE FROM Requerimento_AltCad WHERE num_Requerimento = ? AND data_ref_Requerimento = ?",
           {vNumRequerimento, vRefRequerimento.trimmed()});
    const qint64 codTela = TxtCod_Ligacao->text().trimmed().toLongLong();
    const db::Rows usuarios =
        c.query("SELECT * FROM " + contasGrav(c, "usuario") + " WHERE cod_ligacao = ? LIMIT 1", {codTela});
    const db::Row usr = usuarios.isEmpty() ? db::Row() : usuarios.front();
    const qint64 cod = usr.integer("cod_ligacao");
    const QVector<QString> &ant = vDadosAnteriores;
    auto atual = [&usr](const char *coluna) { return usr.text(coluna).trimmed(); };
    // The rows go in one set once the walk is over (the request's rows were
    // deleted above: only an item met twice is there already, reported as
    // the row writer reports it; the walk goes on).
    QVector<altcad::LinhaAltCad> linhas;
    QSet<int> itens;
    auto grava = [&](int item, const QString &novo, const QString &anterior) {
        if (itens.contains(item)) {
            falhas_.aviso(altcad::kErroLinhaAltCad, caixa::Critico, "Controle de Dados");
            vErroGravacao = true;
            return;
        }
        itens.insert(item);
        linhas.push_back({item, novo, anterior});
    };
    auto escreve = [&] { altcad::InsereLinhasAltCad(c, vNumRequerimento, vRefRequerimento, linhas); };
    auto simples = [&](QCheckBox *caixa, int item, const QString &novo, const char *coluna) {
        if (caixa->isChecked())
            grava(item, novo.trimmed(), atual(coluna));
    };

    simples(ChkAlt_Nome, 1, TxtAlt_Nome->text(), "nome");
    if (ChkAlt_EndImo->isChecked())
        grava(2, altcad::Endereco(CmbEnd_imo->currentText(), MskNum_imo->text(), TxtCompl_imo->text()), ant[0]);
    if (ChkAlt_EndCorr->isChecked()) {
        if (!txtArray_EndCorresp->text().trimmed().isEmpty())
            grava(21, txtArray_EndCorresp->text(), ant[1]);
        else
            grava(3, altcad::Endereco(CmbEnd_corr->currentText(), MskNum_Corr->text(), TxtCompl_Corr->text()),
                  ant[1]);
    }
    simples(ChkAlt_ObsConta, 4, TxtObs_Conta->text(), "obs_conta");
    simples(ChkAlt_ObsLeitura, 12, TxtObs_Leitura->text(), "obs_leitura");
    if (ChkAlt_Economias->isChecked())
        grava(5,
              altcad::Economias({MskEconomia_dom->text(), msktipo_dom->text(), MskEconomia_Com->text(),
                                 msktipo_com->text(), MskEconomia_Ind->text(), msktipo_ind->text(),
                                 MskEconomia_Pub->text(), msktipo_pub->text(), MskEconomia_Out->text(),
                                 msktipo_out->text()}),
              ant[2]);
    if (ChkAlt_Vencimento->isChecked())
        grava(6, altcad::Vencimento(MskVencimento_Dia->text(), CmbVencimento_Ref->currentText()), ant[3]);
    simples(ChkAlt_Telefone, 7, MskTelefone_Alt->text(), "telefone");
    simples(ChkAlt_Doc_RG, 8, TxtDoc_RG_Alt->text(), "doc_Rg");
    if (ChkAlt_Hidrometro->isChecked())
        grava(9, altcad::Hidrometro(TxtHidrometro->text(), TxtDiametro_Hidr->text()),
              altcad::HidrometroAnterior(usr.text("Hidrometro"), ant[5]));
    if (ChkAlt_Servico->isChecked())
        grava(10, altcad::Servico(CmbServico->currentText()), atual("Servico"));
    if (ChkAlt_TipoCobranca->isChecked())
        grava(11, altcad::TipoCobranca(Cmb_AltTipo_Cobranca->currentText()), ant[4]);
    if (ChkAlt_ServicoAux->isChecked()) {
        QStringList escolhidos;
        for (int i = 0; i < lstservico_aux->count(); ++i)
            if (lstservico_aux->item(i)->isSelected())
                escolhidos << lstservico_aux->item(i)->text();
        grava(13, altcad::ServicosAux(escolhidos), ant[7]);
    }
    simples(ChkAlt_Nome_Proprietario, 14, TxtAlt_Nome_Proprietario->text(), "nome_proprietario");
    if (ChkAlt_Doc_CIC->isChecked())
        grava(15, altcad::Cpf(MskDoc_CIC_Alt->text()), atual("Doc_CIC"));
    simples(ChkAlt_Doc_CNPJ, 16, MskDoc_CNPJ_alt->text(), "Doc_CNPJ");
    if (ChkAlt_Convenio->isChecked()) {
        QStringList linhas;
        for (int i = 0; i < CmbAlt_Convenio->count(); ++i) {
            linhas << CmbAlt_Convenio->itemText(i);
            // Each agreement must still admit the connection.
            // Its refusal is kept with the save's own message, for after the rollback.
            QString recusa;
            if (cod != 0 &&
                !Verifica_Convenio(qint32(cod), qint32(CodigoEntradaConvenio(linhas.back()).value_or(0)), &recusa)) {
                if (!recusa.isEmpty())
                    falhas_.aviso(recusa, caixa::Critico, "Controle de dados");
                falhas_.aviso(u("Processo interrompido!"), caixa::Informacao, "Controle de dados");
                vErroGravacao = true;
                escreve();
                return;
            }
        }
        grava(17, altcad::Convenios(linhas), ant[9]);
    }
    if (ChkAlt_PrazoCorte->isChecked()) {
        if (estado().ParamControle148) {
            QVector<QStringList> linhas;
            for (const PrazoCorte &p : estado().vArrayPrazoCorte)
                linhas << QStringList{p.codLigacao, p.mes, p.dv, p.valor, p.data};
            grava(18, altcad::PrazosCorte(linhas), ant[8]);
        } else {
            grava(18, altcad::PrazoCorte(MskAlt_PrazoCorte->text()), ant[8]);
        }
    }
    if (ChkAlt_TipoEntregaConta->isChecked())
        grava(19, altcad::TipoEntregaConta(CmbTipoEntregaConta->currentText()), atual("TipoEntregaConta"));
    if (ChkAlt_InscricaoCad->isChecked())
        grava(20, altcad::Inscricoes(estado().vArrayInscricaoAltCad, vTabelaLixo), ant[10]);
    simples(ChkAlt_Telefone_Celular, 22, MskTelefoneCelular_Alt->text(), "telefone_celular");
    simples(ChkAlt_Telefone_Comercial, 23, MskTelefoneComercial_Alt->text(), "Telefone_Comercial");
    simples(ChkAlt_Email, 24, txtEmail->text(), "Email");
    simples(chkNomeMae, 35, txtNomeMae->text(), "nome_mae");
    simples(chkNomePai, 36, txtNomePai->text(), "nome_pai");
    simples(chkNomeMaeProp, 37, txtNomeMaeProp->text(), "nome_mae_prop");
    simples(chkNomePaiProp, 38, txtNomePaiProp->text(), "nome_pai_prop");
    simples(ChkAlt_Telefone_prop, 25, MskTelefone_Alt_prop->text(), "telefone_prop");
    simples(ChkAlt_Telefone_Celular_prop, 26, MskTelefoneCelular_Alt_prop->text(), "telefone_celular_prop");
    simples(ChkAlt_Telefone_Comercial_prop, 27, MskTelefoneComercial_Alt_prop->text(), "Telefone_Comercial_prop");
    simples(ChkAlt_Doc_RG_prop, 28, TxtDoc_RG_Alt_prop->text(), "doc_rg_prop");
    if (ChkAlt_Doc_CIC_prop->isChecked())
        grava(29, altcad::Cpf(MskDoc_CIC_Alt_prop->text()), atual("doc_cic_prop"));
    simples(ChkAlt_Doc_CNPJ_prop, 30, MskDoc_CNPJ_alt_prop->text(), "doc_cnpj_prop");
    simples(ChkAlt_Email_prop, 31, txtEmail_prop->text(), "Email_Prop");
    if (ChkAlt_DCO->isChecked() && ChkCad_DCO->isChecked()) {
        const db::Rows r = c.query("SELECT * FROM " + contasGrav(c, "dadosadicionaisusuario08") +
                                       " WHERE cod_ligacao = ? AND situacao = 2 LIMIT 1",
                                   {cod});
        grava(32, altcad::DcoCadastro(cmbBanco_Agencia->currentText(), txtContaCorrente->text(), txtDvContaCorrente->text()),
              r.isEmpty() ? QString()
                          : altcad::DcoAnterior(r.front().integer("Cod_banco"), r.front().integer("Cod_agencia"),
                                                r.front().text("contacorrente")));
    } else if (ChkAlt_DCO->isChecked() && ChkCancela_DCO->isChecked()) {
        const QVariant existe = c.scalar(
            "SELECT 1 FROM " + contasGrav(c, "dadosadicionaisusuario08") + " WHERE cod_ligacao = ? LIMIT 1", {cod});
        grava(32, altcad::DcoCancelamento(cmbMotivoCancelamentoDCO->currentText()),
              existe.isValid() ? cmbBanco_Agencia->currentText() : QString());
    }
    if (ChkConsumoFixo->isChecked() && !estado().vArrayConsumoFixo.vazio() &&
        !txtConsumoFixo->text().trimmed().isEmpty()) {
        const ConsumoFixo &f = estado().vArrayConsumoFixo;
        grava(33, altcad::ConsumoFixo({f.codLigacao, f.dtCadastro, f.dtTermino, f.consumo, f.situacao, f.ocorrencia}),
              QString());
    }
    if (ChkAlt_AreaConstruida->isChecked())
        grava(34, TxtAreaConstruida->text().trimmed(),
              altcad::AreaConstruidaAnterior(db::Dinheiro::deVariant(usr.value("Area_construida"))));
    if (ChkCobrarResiduo->isChecked())
        grava(39, CmbCobrarResiduo->currentText(), ant[11]);
    if (tabela->isTabVisible(4) && gridRecad->rowCount() > 1 && vRecadAlterado) {
        const QString t = TextoRecadastro();
        if (!t.isEmpty())
            grava(40, t, QString());
    }
    if (vUsaDadosAdicionais) {
        bool marcada = false;
        for (int i = 0; i < gradeDadosAdicionais->rowCount() && !marcada; ++i)
            marcada = gradeDadosAdicionais->item(i, 2) && gradeDadosAdicionais->item(i, 2)->text() == "x";
        if (marcada)
            grava(90, TextoDadosAdicionais(), QString());
    }
    if (ChkAlt_Ligacao->isChecked()) {
        // Without a current row the kind reads "N", with no date.
        const db::Rows r = c.query("SELECT * FROM " + contasGrav(c, "DadosAdicionaisUsuario17") +
                                       " WHERE cod_ligacao = ? AND situacao IN ('A', 'E') LIMIT 1",
                                   {cod});
        const QString letra = r.isEmpty() ? QString("N") : r.front().text("Ligacao").trimmed();
        const QDateTime termino = r.isEmpty() ? QDateTime() : r.front().dateTime("dt_termino");
        const QString data = Somente_Numeros(MskDataExpiracao->text()).isEmpty()
                                 ? QString()
                                 : altcad::PrazoCorte(MskDataExpiracao->text());
        grava(41,
              altcad::Ligacao(CmbLigacao->currentText(), letra, data,
                              termino.isValid() ? termino.toString("dd/MM/yyyy") : QString()),
              altcad::LigacaoAnterior(letra, termino));
    }
    escreve();
}

} // namespace rq
