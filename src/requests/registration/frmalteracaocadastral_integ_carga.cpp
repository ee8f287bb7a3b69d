// Reopening a saved registration-change request: the request row held from
// the load until the save, the consultation, the time-out, the reset or
// another load; every change row shown in its item's controls.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/avisos.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/camposfixos.h"
#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/convenio.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/carga.h"
#include "requests/misc/diversos.h"
#include "requests/registration/altcad_leitura.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>

namespace rq {

namespace {

const char *kTituloCargaAC = "Controle de Dados";

QString dataMostradaAC(const QVariant &v)
{
    const QDateTime d = ParaDataHora(v);
    return d.isValid() && d.date() > QDate(1900, 1, 1) ? d.toString("dd/MM/yyyy") : QString();
}

void escolheTextoAC(QComboBox *c, const QString &texto)
{
    int i = -1;
    for (int k = 0; k < c->count() && i < 0; ++k)
        if (c->itemText(k).trimmed() == texto)
            i = k;
    if (i < 0) {
        c->addItem(texto);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

} // namespace

bool FrmAlteracaoCadastral_Integ::seguraRequerimento() const
{
    return reservaReq_ && reservaReq_->ativa();
}

db::Connection &FrmAlteracaoCadastral_Integ::conexaoDaCarga()
{
    return reservaReq_ ? reservaReq_->conexao() : ConexaoRequerimento();
}

void FrmAlteracaoCadastral_Integ::confirmaCarga()
{
    if (!reservaReq_)
        return;
    reservaReq_->confirma();
    reservaReq_.reset();
}

void FrmAlteracaoCadastral_Integ::Ve_se_existe()
{
    const QString texto = Txtnum_Requerimento->text();
    Limpar_Variaveis(0);
    Frame_1->setTitle({});
    vValorPago = {};
    Estado &e = estado();
    // The hand-over lists of another request must not reach this one.
    e.vArrayPrazoCorte.clear();
    e.vArrayInscricaoAltCad.clear();
    e.vArrayConsumoFixo = {};

    Protecao p;
    bool falhou = false;
    altcad::RequerimentoSeguro seguro = altcad::SeguraMostrado(p, texto, falhou);
    if (!seguro.reserva) {
        if (falhou)
            Limpar_Variaveis(1);
        return;
    }
    std::unique_ptr<db::Reserva> reserva = std::move(seguro.reserva);
    const db::Row &req = seguro.req;
    const db::Rows &tipo = seguro.tipo;
    const qint32 numero = seguro.numero;
    const QString ref = seguro.ref;
    const qint64 codTipo = req.integer("Tipo_requerimento");
    if (tipo.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("Tipo de requerimento ") + zeros(codTipo, 3) +
                          u(" não encontrado. Verifique...! Processo interrompido."),
                      caixa::Critico, kTituloCargaAC);
        return;
    }
    const int familia = int(tipo.front().integer("tipo"));
    if (familia != 0) {
        if (familia == 1)
            caixa::MsgBox(u("Este número de requerimento não faz parte da Alteração Cadastral, pois é referente a "
                            "Pedido de Ligação."),
                          caixa::Critico, kTituloCargaAC);
        else if (familia == 2)
            caixa::MsgBox(u("Este número de requerimento não faz parte da Alteração Cadastral, pois é referente à "
                            "Requerimentos Diversos"),
                          caixa::Critico, kTituloCargaAC);
        Limpar_Variaveis(1);
        return;
    }
    // A hold found lost is told at once, with the request shown as stored
    // now (taken again when free).
    reserva->aoPerder([this, texto](const QString &motivo) {
        AvisaReservaPerdida(motivo, [this, texto] {
            Txtnum_Requerimento->setText(texto);
            Ve_se_existe();
        }, kTituloCargaAC);
    });
    reservaReq_ = std::move(reserva);
    vNumRequerimento = numero;
    vRefRequerimento = ref;
    vSituacaoAberta = int(req.integer("Situacao"));
    mostrandoSalvo_ = true;
    bool mostrado = false;
    {
        const auto fim = qScopeGuard([this] { mostrandoSalvo_ = false; });
        mostrado = p([&] { mostraRequerimento(req, tipo.front()); });
    }
    if (!mostrado) {
        Limpar_Variaveis(1);
        return;
    }
}

void FrmAlteracaoCadastral_Integ::mostraRequerimento(const db::Row &req, const db::Row &tipo)
{
    db::Connection &rc = ConexaoRequerimento();
    db::Connection &cc = ConexaoContas();
    const qint32 n = vNumRequerimento;
    const QString r = vRefRequerimento;
    const db::Binds chave{n, r};
    const int situacao = vSituacaoAberta;
    const qint64 cod = req.integer("Cod_ligacao");

    Liga_Desliga_Relogio(true, false);
    vRelogioArmado = true;
    TxtCod_Ligacao->setText(zeros(cod, 5));

    const int abertas = int(rc.scalar("SELECT COUNT(*) FROM Espelho_Conta WHERE num_requerimento = ? AND "
                                      "data_ref_requerimento = ? AND valor > 0 AND situacao = '0'",
                                      chave)
                                .toLongLong());
    const bool divida = abertas == 0 && Verifica_InscricaoDividaAtiva(1, false, n, r);
    TxtSituacao->setText(diversos::TextoSituacao(situacao, abertas, divida).value_or(QString()));
    escolheTextoAC(CmbTipo_Alteracao, tipo.text("Descricao").trimmed());

    TxtNome_requerente->setText(req.text("nome_requerente").trimmed());
    Busca_Logradouro(req.integer("end_requerente"), 1);
    if (req.integer("end_num_requerente") > 0)
        MskEnd_num_requerente->setText(QString::number(req.integer("end_num_requerente")));
    Txtend_compl_requerente->setText(req.text("end_compl_requerente").trimmed());
    const QString livre = diversos::EnderecoLivreGravado(cc, n, r, 2);
    const bool temLivre = !livre.isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, MskEnd_num_requerente, Txtend_compl_requerente})
        w->setVisible(!temLivre);
    lstEndRequerente_Personalizado->clear();
    lstEndRequerente_Personalizado->setVisible(temLivre);
    txtArray_EndRequerente->setText(livre);
    if (temLivre)
        lstEndRequerente_Personalizado->addItems(LinhasEnderecoPersonalizado(Le_EnderecoPersonalizado(livre)));

    mskTelefone->setText(req.text("telefone").trimmed());
    mskCelRequerente->setText(req.text("telefone_celular_requerente").trimmed());
    TxtDoc_RG->setText(req.text("doc_Rg").trimmed());
    MskDoc_CIC->setText(req.text("Doc_CIC").trimmed());
    MskDoc_CNPJ->setText(req.text("Doc_CNPJ").trimmed());
    txtEmailRequerente->setText(req.text("EmailRequerente").trimmed());
    Txtdocumentos_apresentados->setText(req.text("documentos_apresentados").trimmed());

    Busca_DadosUsuario();
    if (!TxtCod_Ligacao->text().isEmpty() && tabela->isTabVisible(4)) {
        MontaGrid_Recad();
        PreencheGrid_Recad();
    }

    for (const db::Row &l : rc.query("SELECT tipo_altCad, alteracao FROM Requerimento_AltCad WHERE "
                                     "num_Requerimento = ? AND data_ref_Requerimento = ?",
                                     {n, r.trimmed()}))
        mostraAlteracao(int(l.integer("tipo_altCad")), l.value("alteracao"), cod);

    CmbOSConfirmada->setCurrentIndex(CmbOSConfirmada->findText(req.text("OSconfirmada") == "S" ? "SIM" : u("NÃO")));
    const QString mapa = req.text("mapa_cadastral");
    if (!mapa.left(2).trimmed().isEmpty()) {
        ChkMapaCadastral->setChecked(true);
        Txtquadrante_zona->setText(mapa.left(2).trimmed());
        if (fixo::ValorNumerico(mapa.mid(2, 2)) > 0)
            Msksub_quadrante_rota->setText(mapa.mid(2, 2));
        if (vTipoRotaLeit.trimmed() == "1") {
            if (fixo::ValorNumerico(mapa.mid(12, 4)) > 0)
                MskSequencia->setText(mapa.mid(12, 4));
        } else {
            Msksetor->setText(mapa.mid(4, 2));
            Mskquadra->setText(mapa.mid(6, 2));
            Msklote->setText(mapa.mid(9, 2));
            MskUnidade->setText(mapa.mid(12, 4));
            if (!mapa.mid(8, 1).trimmed().isEmpty())
                Txtsub_quadra->setText(mapa.mid(8, 1));
            if (!mapa.mid(11, 1).trimmed().isEmpty())
                Txtsub_lote->setText(mapa.mid(11, 1));
        }
    }
    Busca_Logradouro(req.integer("end_servico"), 4);
    if (req.integer("end_num_servico") > 0)
        Mskend_num_servico->setText(QString::number(req.integer("end_num_servico")));
    Txtend_compl_servico->setText(req.text("end_compl_servico").trimmed());
    Txtobservacao->setText(req.text("Observacao").trimmed());

    if (req.text("deferimento") == "N")
        CmbDeferimento->setCurrentIndex(CmbDeferimento->findText(u("NÃO")));
    else
        CmbDeferimento->setCurrentIndex(CmbDeferimento->findText("SIM"));
    const QString deferido = dataMostradaAC(req.value("deferimento_data"));
    if (!deferido.isEmpty())
        Mskdeferimento_data->setText(deferido);
    MskData_Requerimento->setText(ParaDataHora(req.value("data_requerimento")).toString("dd/MM/yyyy"));
    if (req.integer("Num_Protocolo") > 0)
        MskNum_Protocolo->setText(zeros(req.integer("Num_Protocolo"), 6));
    TxtObservacaoReq->setText(req.text("observacaoReq").trimmed());
    TxtObsConta->setText(req.text("observacaoConta").trimmed());
    MskDataAgendamentoOS->setText(dataMostradaAC(req.value("data_agendamentoOS")));

    vTipoRequerimentoAberto = req.integer("Tipo_requerimento");
    Define_TipoCobranca(2);
    const qint64 tipoCobranca = req.integer("Tipo_Cobranca");
    if (tipoCobranca >= 0 && tipoCobranca <= 3)
        escolheTextoAC(CmbTipo_Cobranca, diversos::TextoCobranca(int(tipoCobranca)));

    const db::Dinheiro desconto = db::Dinheiro::deVariant(req.value("desconto"));
    if (desconto > db::Dinheiro())
        Txtdesconto->setText(diversos::FormataValor(desconto));
    TxtParcelas->setText(zeros(req.integer("parcelas"), 3));
    db::Dinheiro entrada, parcelada;
    const db::Rows orc = rc.query("SELECT * FROM Orcamento WHERE num_Requerimento = ? AND data_ref_Requerimento = ? "
                                  "AND origem = 1 ORDER BY cod_servico_e_outros",
                                  {n, r.trimmed()});
    if (!orc.isEmpty())
        LstServicos_e_Materiais->clear();
    for (const db::Row &o : orc) {
        entrada += db::Dinheiro::deVariant(o.value("Valor_PrimeiraParc"));
        parcelada += db::Dinheiro::deVariant(o.value("valor_parcelado"));
        TxtValorEntrada->setText(diversos::FormataValor(entrada));
        TxtVr_parcelas->setText(diversos::FormataValor(parcelada));
        db::Dinheiro qtde = db::Dinheiro::deVariant(o.value("qtde"));
        AjustaExibe_Orcamento(u("Exibição"), qint16(o.integer("cod_servico_e_outros")), qtde,
                              db::Dinheiro::deVariant(o.value("valor")), true, db::Dinheiro());
    }

    CmdDiversos->setEnabled(true);
    CmdDiversos->setText("A&tualizar");
    CmbTipo_Alteracao->setEnabled(false);
    // The first slip with a value gives the due date shown.
    const db::Rows venc = rc.query("SELECT Dt_venc FROM Espelho_conta WHERE num_requerimento = ? AND "
                                   "data_ref_requerimento = ? AND valor > 0 ORDER BY indice LIMIT 1",
                                   chave);
    if (!venc.isEmpty())
        MskDt_venc->setText(ParaDataHora(venc.front().value("Dt_venc")).toString("dd/MM/yyyy"));

    auto existe = [&](const QString &condicao) {
        return rc.scalar("SELECT 1 FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " +
                             condicao,
                         chave)
            .isValid();
    };
    if (situacao == 8) {
        CmdLocalizarUsuario->setEnabled(false);
        vAlteraOrcamento = vAlteraParcelas = false;
    } else if (!existe("situacao IN ('0', 'B', 'D') AND valor > 0")) {
        vAlteraOrcamento = vAlteraParcelas = true;
    } else if (!existe("situacao IN ('B', 'D') AND valor > 0")) {
        vAlteraOrcamento = vAlteraParcelas = true;
    } else {
        vAlteraOrcamento = false;
        vAlteraParcelas = existe("situacao = '0' AND valor > 0");
    }
    if (situacao != 8) {
        vValorPago = db::Dinheiro::deVariant(rc.scalar("SELECT ROUND(SUM(valor), 4) FROM Espelho_conta WHERE num_requerimento = "
                                                       "? AND data_ref_requerimento = ? AND situacao IN ('B', 'D') AND "
                                                       "tipo = 5",
                                                       chave));
        if (vValorPago > db::Dinheiro()) {
            Frame_1->setTitle(u(" (Valor pago até a data: ") + diversos::FormataValor(vValorPago) + ") ");
            const db::Rows ultima = rc.query("SELECT valor FROM Espelho_conta WHERE num_requerimento = ? AND "
                                             "data_ref_requerimento = ? AND tipo = 5 ORDER BY indice DESC LIMIT 1",
                                             chave);
            if (!ultima.isEmpty())
                TxtVr_parcelas->setText(diversos::FormataValor(db::Dinheiro::deVariant(ultima.front().value("valor"))));
        }
    }
    const bool quitacao =
        cc.scalar("SELECT 1 FROM " + tabContas(cc, "contaarraste_guias") +
                      " g WHERE g.tipo = 1 AND g.data_ref = ? AND g.origem = 1 AND g.num_guia = ? AND g.situacao = "
                      "'0' AND g.cod_ligacao IN (SELECT a.cod_ligacao FROM " +
                      tabContas(cc, "contaarraste") +
                      " a WHERE a.cod_ligacao = g.cod_ligacao AND a.data_proc = g.data_proc AND a.indice = g.indice "
                      "AND a.tipo = g.tipo AND a.situacao = '0')",
                  {r, n})
            .isValid();
    if (quitacao) {
        caixa::MsgBox(u("Atenção...!\rEste requerimento está em processo de quitação de débitos.\rPara realizar "
                        "alterações nos valores é necessário cancelar a guia de quitação de débitos."),
                      caixa::Exclamacao, "Controle de dados");
        vAlteraOrcamento = vAlteraParcelas = false;
    }
    if (CmbOSConfirmada->isEnabled())
        CmbOSConfirmada->setEnabled(situacao < 3);
    Habilita_Opcoes(0);
    if (situacao > 4)
        Habilita_Opcoes(2);
    if (situacao == 7) {
        caixa::MsgBox(u("Requerimento cancelado. Não será permitido alterações!"), caixa::Informacao, kTituloCargaAC);
        CmdDiversos->setEnabled(false);
        cmdCancelar->setEnabled(false);
    }
}

void FrmAlteracaoCadastral_Integ::mostraAlteracao(int codigo, const QVariant &bruto, qint64 codLigacao)
{
    const QString v = bruto.toString();
    auto simples = [&](QCheckBox *caixa, QLineEdit *campo) {
        campo->setText(v.trimmed());
        caixa->setChecked(true);
    };
    switch (codigo) {
    case 1: simples(ChkAlt_Nome, TxtAlt_Nome); break;
    case 2:
    case 3: {
        const altcad::EnderecoLido e = altcad::LeEndereco(v);
        Busca_Logradouro(e.rua, codigo == 2 ? 2 : 3);
        (codigo == 2 ? MskNum_imo : MskNum_Corr)->setText(e.numero);
        (codigo == 2 ? TxtCompl_imo : TxtCompl_Corr)->setText(e.complemento);
        (codigo == 2 ? ChkAlt_EndImo : ChkAlt_EndCorr)->setChecked(true);
        break;
    }
    case 4: simples(ChkAlt_ObsConta, TxtObs_Conta); break;
    case 5: {
        const QVector<QStringList> g = altcad::LeEconomias(v);
        const QList<QPair<QLineEdit *, QLineEdit *>> caixas{{MskEconomia_dom, msktipo_dom},
                                                            {MskEconomia_Com, msktipo_com},
                                                            {MskEconomia_Ind, msktipo_ind},
                                                            {MskEconomia_Pub, msktipo_pub},
                                                            {MskEconomia_Out, msktipo_out}};
        for (int k = 0; k < 5; ++k)
            if (!g[k].isEmpty()) {
                caixas[k].first->setText(g[k][0]);
                caixas[k].second->setText(g[k][1]);
            }
        ChkAlt_Economias->setChecked(true);
        break;
    }
    case 6: {
        const QStringList d = altcad::LeVencimento(v);
        MskVencimento_Dia->setText(d[0]);
        CmbVencimento_Ref->setCurrentIndex(CmbVencimento_Ref->findText(d[1]));
        ChkAlt_Vencimento->setChecked(true);
        break;
    }
    case 7: simples(ChkAlt_Telefone, MskTelefone_Alt); break;
    case 8: simples(ChkAlt_Doc_RG, TxtDoc_RG_Alt); break;
    case 9: {
        const QStringList h = altcad::LeHidrometro(v);
        TxtHidrometro->setText(h[0]);
        TxtDiametro_Hidr->setText(h[1]);
        ChkAlt_Hidrometro->setChecked(true);
        if (vExisteHidrometro) {
            if (ConexaoContas()
                    .scalar("SELECT 1 FROM " + tabContas(ConexaoContas(), "hidrometro") + " WHERE hidrometro = ?",
                            {TxtHidrometro->text()})
                    .isValid())
                TxtDiametro_Hidr->setEnabled(false);
        } else {
            TxtDiametro_Hidr->setEnabled(true);
        }
        if (vHidrEconomias)
            ChkAlt_Economias->setChecked(true);
        break;
    }
    case 10:
        CmbServico->setCurrentIndex(CmbServico->findText(altcad::LeServico(v)));
        ChkAlt_Servico->setChecked(true);
        break;
    case 11: {
        int i = -1;
        for (int k = 0; k < Cmb_AltTipo_Cobranca->count() && i < 0; ++k)
            if (fixo::ValorNumerico(Cmb_AltTipo_Cobranca->itemText(k).left(2)) == fixo::ValorNumerico(v))
                i = k;
        Cmb_AltTipo_Cobranca->setCurrentIndex(i);
        ChkAlt_TipoCobranca->setChecked(true);
        break;
    }
    case 12: simples(ChkAlt_ObsLeitura, TxtObs_Leitura); break;
    case 13: {
        if (bruto.isNull())
            break;
        for (const QString &chave : altcad::LeServicosAux(v))
            for (int k = 0; k < lstservico_aux->count(); ++k)
                if (lstservico_aux->item(k)->text().right(5).trimmed() == chave) {
                    lstservico_aux->item(k)->setSelected(true);
                    break;
                }
        lstservico_aux->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        ChkAlt_ServicoAux->setChecked(true);
        break;
    }
    case 14: simples(ChkAlt_Nome_Proprietario, TxtAlt_Nome_Proprietario); break;
    case 15: simples(ChkAlt_Doc_CIC, MskDoc_CIC_Alt); break;
    case 16: simples(ChkAlt_Doc_CNPJ, MskDoc_CNPJ_alt); break;
    case 17:
        CmbAlt_Convenio->clear();
        // The agreement dialog finds these entries: the same builder as its own.
        for (const QStringList &c : altcad::LeConvenios(v))
            CmbAlt_Convenio->addItem(
                EntradaConvenio(PrazoEntradaConvenio(c[0]), ItemConvenio(Busca_NomeConvenio(c[1]), c[1].toLongLong())),
                c[1].toLongLong());
        if (CmbAlt_Convenio->count() > 0)
            CmbAlt_Convenio->setCurrentIndex(0);
        ChkAlt_Convenio->setChecked(true);
        break;
    case 18:
        ChkAlt_PrazoCorte->setChecked(true);
        if (!estado().ParamControle148) {
            MskAlt_PrazoCorte->setText(v.trimmed());
        } else {
            QVector<PrazoCorte> &lista = estado().vArrayPrazoCorte;
            lista.clear();
            for (const QStringList &b : altcad::LePrazosCorte(v)) {
                lista.append({QString::number(codLigacao), b[0], QString(), QString(), b[1]});
                if (b[1].isEmpty())
                    continue;
                const QString antes = TxtPrazoCorte->text().trimmed();
                TxtPrazoCorte->setText((antes.isEmpty() ? QString() : antes + ", ") + b[0].right(2) + "/" +
                                       b[0].left(4) + ": " + b[1]);
            }
        }
        break;
    case 19: {
        const QString t = altcad::LeTipoEntregaConta(v);
        CmbTipoEntregaConta->setCurrentIndex(t.isEmpty() ? -1 : CmbTipoEntregaConta->findText(t));
        ChkAlt_TipoEntregaConta->setChecked(true);
        break;
    }
    case 20: {
        CmbAlt_InscricaoCad->clear();
        estado().vArrayInscricaoAltCad = altcad::LeInscricoes(v, vTabelaLixo);
        if (!v.contains('#'))
            CmbAlt_InscricaoCad->addItem(v.trimmed());
        else
            for (const QStringList &l : estado().vArrayInscricaoAltCad)
                CmbAlt_InscricaoCad->addItem(l[1]);
        if (CmbAlt_InscricaoCad->count() > 0)
            CmbAlt_InscricaoCad->setCurrentIndex(0);
        ChkAlt_InscricaoCad->setChecked(true);
        break;
    }
    case 21:
        for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_corr, MskNum_Corr, TxtCompl_Corr})
            w->hide();
        ChkAlt_EndCorr->setChecked(true);
        txtArray_EndCorresp->setText(v);
        lstEndCorresp_Personalizado->clear();
        lstEndCorresp_Personalizado->show();
        lstEndCorresp_Personalizado->addItems(LinhasEnderecoPersonalizado(Le_EnderecoPersonalizado(v)));
        break;
    case 22: simples(ChkAlt_Telefone_Celular, MskTelefoneCelular_Alt); break;
    case 23: simples(ChkAlt_Telefone_Comercial, MskTelefoneComercial_Alt); break;
    case 24: simples(ChkAlt_Email, txtEmail); break;
    case 25: simples(ChkAlt_Telefone_prop, MskTelefone_Alt_prop); break;
    case 26: simples(ChkAlt_Telefone_Celular_prop, MskTelefoneCelular_Alt_prop); break;
    case 27: simples(ChkAlt_Telefone_Comercial_prop, MskTelefoneComercial_Alt_prop); break;
    case 28: simples(ChkAlt_Doc_RG_prop, TxtDoc_RG_Alt_prop); break;
    case 29: simples(ChkAlt_Doc_CIC_prop, MskDoc_CIC_Alt_prop); break;
    case 30: simples(ChkAlt_Doc_CNPJ_prop, MskDoc_CNPJ_alt_prop); break;
    case 31: simples(ChkAlt_Email_prop, txtEmail_prop); break;
    case 32: {
        const int banco = int(fixo::ValorNumerico(v.left(3)));
        const int tamanho = v.startsWith('C') ? 0 : Busca_MascaraConta(banco);
        const altcad::DcoLido d = altcad::LeDco(v, tamanho > 0 ? tamanho : 14);
        ChkAlt_DCO->setChecked(true);
        if (d.cancelamento) {
            ChkCancela_DCO->setChecked(true);
            cmbMotivoCancelamentoDCO->setEditText(d.motivo);
            const int i = cmbMotivoCancelamentoDCO->findText(d.motivo);
            if (i >= 0)
                cmbMotivoCancelamentoDCO->setCurrentIndex(i);
            break;
        }
        int i = -1;
        for (int k = 0; k < cmbBanco_Agencia->count() && i < 0; ++k)
            if (cmbBanco_Agencia->itemText(k).left(3) == d.banco && cmbBanco_Agencia->itemText(k).mid(6, 4) == d.agencia)
                i = k;
        cmbBanco_Agencia->setCurrentIndex(i);
        vTamanhoContaCorrente = qint16(tamanho > 0 ? tamanho : 14);
        txtContaCorrente->setText(d.conta);
        txtDvContaCorrente->setText(d.dv);
        ChkCad_DCO->setChecked(true);
        break;
    }
    case 33: {
        const QStringList f = altcad::LeConsumoFixo(v);
        if (f.isEmpty()) {
            ChkConsumoFixo->setChecked(false);
            txtConsumoFixo->clear();
            break;
        }
        ChkConsumoFixo->setChecked(true);
        txtConsumoFixo->setText(
            altcad::TextoConsumoFixo(v, Busca_DescricaoOcorrencia(int(fixo::ValorNumerico(f[5])))));
        // An update that leaves the item alone writes it again as stored.
        estado().vArrayConsumoFixo = {f[0], f[1], f[2], f[3], f[4], f[5]};
        break;
    }
    case 34: simples(ChkAlt_AreaConstruida, TxtAreaConstruida); break;
    case 35: simples(chkNomeMae, txtNomeMae); break;
    case 36: simples(chkNomePai, txtNomePai); break;
    case 37: simples(chkNomeMaeProp, txtNomeMaeProp); break;
    case 38: simples(chkNomePaiProp, txtNomePaiProp); break;
    case 39:
        if (vTabelaLixo == 2) {
            CmbCobrarResiduo->setCurrentIndex(CmbCobrarResiduo->findText(v.trimmed()));
            ChkCobrarResiduo->setChecked(true);
        }
        break;
    case 40:
        if (v.size() <= 1 || !tabela->isTabVisible(4))
            break;
        for (const altcad::CampoRecad &c : altcad::LeRecadastro(v))
            for (int l = 1; l < gridRecad->rowCount(); ++l) {
                QTableWidgetItem *t = gridRecad->item(l, 0);
                if (!t || t->text().trimmed() != c.titulo)
                    continue;
                const QString mostrado = c.texto.size() > 1 ? c.valor + QString(100, ' ') + c.texto : c.valor;
                if (!gridRecad->item(l, 1))
                    gridRecad->setItem(l, 1, new QTableWidgetItem);
                gridRecad->item(l, 1)->setText(mostrado);
                break;
            }
        break;
    case 41: {
        const QStringList l = altcad::LeLigacao(v);
        if (!l[0].isEmpty())
            CmbLigacao->setCurrentIndex(CmbLigacao->findText(l[0]));
        if (!l[1].isEmpty())
            MskDataExpiracao->setText(l[1]);
        ChkAlt_Ligacao->setChecked(true);
        break;
    }
    case 90:
        if (v.size() <= 1)
            break;
        for (qsizetype inicio = 0, fim = v.indexOf('}'); fim >= 0; inicio = fim + 1, fim = v.indexOf('}', inicio))
            CarregaDadoAdicional(v.mid(inicio, fim - inicio + 1));
        break;
    default: break;
    }
}

void FrmAlteracaoCadastral_Integ::CarregaDadoAdicional(const QString &entrada)
{
    const QVector<altcad::DadoAdicional> d = altcad::LeDadosAdicionais(entrada);
    if (d.isEmpty())
        return;
    const altcad::DadoAdicional &a = d.front();
    QTableWidget *g = gradeDadosAdicionais;
    auto poe = [g](int linha, int coluna, const QString &texto) {
        if (!g->item(linha, coluna))
            g->setItem(linha, coluna, new QTableWidgetItem);
        g->item(linha, coluna)->setText(texto);
    };
    for (int l = 0; l < g->rowCount(); ++l) {
        if (!g->item(l, 0) || g->item(l, 0)->text().trimmed().toUpper() != a.campo.toUpper())
            continue;
        poe(l, 2, "x");
        const bool simNao = g->item(l, 6) && g->item(l, 6)->text().trimmed() == u("SIM/NÃO");
        poe(l, 3, simNao ? (a.novo.toUpper() == "SIM" ? QString(altcad::kMarcado) : QString("q")) : a.novo);
        poe(l, 5, simNao ? (a.anterior.toUpper() == "SIM" ? QString(altcad::kMarcado) : QString("q")) : a.anterior);
    }
}

void FrmAlteracaoCadastral_Integ::Checa_Modificacoes(db::Connection &c)
{
    if (reservaReq_)
        altcadinteg::AuditaModificacoes(c, reservaReq_->linhas().front(), vNumRequerimento, vRefRequerimento,
                                        CmbTipo_Alteracao->currentText());
}

} // namespace rq
