// The customer pick of FrmAlteracaoCadastral_Integ: the search's hand-back,
// the load of the connection's current values and the dialogs that edit
// some of them (reached through the window registry).
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "search/frmlocalizar_requerente.h"

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/consultas.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/janelas.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/misc/diversos.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_leitura.h"
#include "requests/registration/carga_altcad.h"
#include "requests/registration/dadosadicionais.h"
#include "requests/retornousuario.h"
#include "search/frmlocalizar_usuario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

const char *kTituloUsu = "Controle de Dados";
const char *kJanelaAltCad = "FrmAlteracaoCadastral_Integ";
const QString kRetida = "Retida (em outra rota)";

QString tresDigitosUsu(qint64 n)
{
    return zeros(n, 3);
}

} // namespace

void FrmAlteracaoCadastral_Integ::RegistraRetornos()
{
    requests::InterfaceRetorno i;
    i.Busca_Logradouro = [](qint64 cod, int modo) {
        if (FrmAlteracaoCadastral_Integ *j = aberta())
            j->Busca_Logradouro(cod, modo);
        return QString();
    };
    i.Limpar_Variaveis = [](int vTipo, int) {
        if (FrmAlteracaoCadastral_Integ *j = aberta())
            j->Limpar_Variaveis(vTipo);
    };
    i.Busca_DadosUsuario = [] {
        if (FrmAlteracaoCadastral_Integ *j = aberta())
            j->Busca_DadosUsuario();
    };
    i.MontaGrid_Recad = [] {
        if (FrmAlteracaoCadastral_Integ *j = aberta())
            j->MontaGrid_Recad();
    };
    i.PreencheGrid_Recad = [] {
        if (FrmAlteracaoCadastral_Integ *j = aberta())
            j->PreencheGrid_Recad();
    };
    i.PreencheEndCorr = [](qint32 cod) {
        if (FrmAlteracaoCadastral_Integ *j = aberta())
            j->PreencheEndCorr(cod);
    };
    i.vLocEndCorr = [] {
        FrmAlteracaoCadastral_Integ *j = aberta();
        return j && j->vLocEndCorr;
    };
    i.abaRecadastroAtiva = [] {
        FrmAlteracaoCadastral_Integ *j = aberta();
        return j && j->tabela->isTabVisible(4);
    };
    i.ApagaPrazosCorte = [] { estado().vArrayPrazoCorte.clear(); };
    requests::RegistraRetornoUsuario(requests::Destino::AlteracaoCadastral,
                                     [] { return static_cast<QWidget *>(aberta()); }, i);
    // The request search hands a chosen request back by its number.
    registraRetornoPorNumero("FrmAlteracaoCadastral_Integ",
                             {[] { return static_cast<QWidget *>(aberta()); }, "Txtnum_Requerimento",
                              "CmdFinalizar", [](QWidget *) {
                                  if (FrmAlteracaoCadastral_Integ *j = aberta())
                                      j->Ve_se_existe();
                              }});
}

void FrmAlteracaoCadastral_Integ::ligaUsuario()
{
    connect(CmdLocalizarUsuario, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdLocalizarUsuario_Click);
    connect(cmdLocEndCorr, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdLocEndCorr_Click);
    connect(cmdCadastraLogradouro_imo_0, &QPushButton::clicked, this,
            &FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_imo_Click);
    connect(cmdCadastraLogradouro_corr_1, &QPushButton::clicked, this,
            &FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_corr_Click);
    connect(cmdCadastraLogradouro, &QPushButton::clicked, this,
            &FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_Click);
    connect(cmdCadastraLogradouro_servico, &QPushButton::clicked, this,
            &FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_servico_Click);
    connect(CmdAlt_convenioADD, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdAlt_convenioADD_Click);
    connect(CmdAlt_InscricaoCadADD, &QPushButton::clicked, this,
            &FrmAlteracaoCadastral_Integ::CmdAlt_InscricaoCadADD_Click);
    connect(CmdConsumoFixo, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdConsumoFixo_Click);
    connect(CmdAltPrazoCorte, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::CmdAltPrazoCorte_Click);
}

void FrmAlteracaoCadastral_Integ::CmdLocalizarUsuario_Click()
{
    Limpar_Variaveis(0);
    vLocEndCorr = false;
    vCodLigacaoDv.clear();
    vNomeAnterior.clear();
    vHidrometroAnterior.clear();
    frmlocalizar_Usuario::instancia()->Abre(kJanelaAltCad);
}

void FrmAlteracaoCadastral_Integ::cmdLocEndCorr_Click()
{
    vLocEndCorr = true;
    frmlocalizar_Usuario::instancia()->Abre(kJanelaAltCad);
}

void FrmAlteracaoCadastral_Integ::abreCadastroLogradouro(QComboBox *destino)
{
    estado().ComboLogradouroDestino = destino;
    if (!executaAcao("mnucadlogradouro")) {
        estado().ComboLogradouroDestino.clear();
        mostraStatus(u("O cadastro de logradouros ainda não está disponível."));
    }
}

void FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_imo_Click()
{
    abreCadastroLogradouro(CmbEnd_imo);
}

void FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_servico_Click()
{
    abreCadastroLogradouro(Cmbend_servico);
}

void FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_Click()
{
    if (lstEndRequerente_Personalizado->isHidden() &&
        caixa::MsgBox(u("O endereço de correspondência pertence ao município?"), caixa::SimNao,
                      u("Controle de dados")) == caixa::Yes) {
        abreCadastroLogradouro(CmbEnd_requerente);
        return;
    }
    if (!executaAcaoValores("frmCadEnderecoCorresp", {"frmAlteracaoCadastral_Integ", "2"}, this))
        mostraStatus(u("O cadastro de endereços de correspondência ainda não está disponível."));
}

void FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_corr_Click()
{
    if (lstEndCorresp_Personalizado->isHidden()) {
        if (!ChkAlt_EndCorr->isChecked()) {
            caixa::MsgBox(u("Selecione a opção de alterção de endereço de correspondência."), caixa::Critico,
                          kTituloUsu);
            return;
        }
        if (caixa::MsgBox(u("O endereço de correspondência pertence ao município?"), caixa::SimNao,
                          u("Controle de Impressão")) == caixa::Yes) {
            abreCadastroLogradouro(CmbEnd_corr);
            return;
        }
    }
    if (!executaAcaoValores("frmCadEnderecoCorresp", {"frmAlteracaoCadastral_Integ", "0"}, this))
        mostraStatus(u("O cadastro de endereços de correspondência ainda não está disponível."));
}

void FrmAlteracaoCadastral_Integ::CmdAlt_convenioADD_Click()
{
    if (!executaAcaoValores("FrmcadusDadosAdicionais03", {"0"}, this))
        mostraStatus(u("O cadastro de convênios ainda não está disponível."));
}

void FrmAlteracaoCadastral_Integ::CmdAlt_InscricaoCadADD_Click()
{
    if (!executaAcaoValores("FrmcadusDadosAdicionais06", {"1"}, this))
        mostraStatus(u("O cadastro de inscrições ainda não está disponível."));
}

void FrmAlteracaoCadastral_Integ::CmdConsumoFixo_Click()
{
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (lig.isEmpty() || !ChkConsumoFixo->isChecked())
        return;
    const QString dv = vCodLigacaoDv.section('-', 1).trimmed();
    if (!executaAcaoValores("FrmCadUsuario_FatFixo", {lig, dv.isEmpty() ? QString("0") : dv, vNomeAnterior}, this))
        mostraStatus(u("O cadastro de consumo fixo ainda não está disponível."));
}

void FrmAlteracaoCadastral_Integ::CmdAltPrazoCorte_Click()
{
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (lig.isEmpty()) {
        caixa::MsgBox(u("Usuário não localizado. Verifique...!"), caixa::Exclamacao, "Controle de dados");
        return;
    }
    if (!ChkAlt_PrazoCorte->isChecked())
        return;
    const qint32 cod = qint32(lig.left(5).toLongLong());
    Protecao p;
    bool debitos = false;
    if (!p([&] { debitos = VerificaDebitos(cod); }))
        return;
    if (!debitos) {
        caixa::MsgBox(u("O usuário não possui nenhum débito. Solicitação cancelada...!"), caixa::Informacao,
                      "Controle de dados");
        return;
    }
    if (!executaAcaoValores("FrmCadPrazoCorte", {QString::number(cod)}, this))
        mostraStatus(u("O cadastro de prazos de corte ainda não está disponível."));
}

void FrmAlteracaoCadastral_Integ::Busca_Logradouro(qint64 vCod_logradouro, int vTipo)
{
    QComboBox *caixas[] = {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico};
    if (vTipo < 1 || vTipo > 4 || vCod_logradouro <= 0)
        return;
    QComboBox *c = caixas[vTipo - 1];
    // A street of the lists is shown without reading it again.
    if (const int achada = logradouros_->linhaDoCodigo(vCod_logradouro); achada >= 0) {
        c->setCurrentIndex(achada);
        return;
    }
    std::optional<QString> linha;
    Protecao p;
    if (!p([&] { linha = diversos::LinhaLogradouroDe(ConexaoContas(), vCod_logradouro); }) || !linha)
        return;
    int i = c->findText(*linha);
    if (i < 0) {
        // A street outside the operator's list joins the lists so it shows.
        logradouros_->acrescenta({*linha, vCod_logradouro});
        i = c->findText(*linha);
    }
    c->setCurrentIndex(i);
}

namespace {

// "<bairro> <rua>, <número><complemento> - <município>" of a street box.
QString enderecoAnteriorUsu(QComboBox *rua, QLineEdit *numero, QLineEdit *complemento)
{
    const QString t = rua->currentIndex() < 0 ? QString() : rua->currentText();
    return t.mid(23, 5).trimmed() + " " + t.left(20).trimmed() + ", " + numero->text().trimmed() +
           complemento->text().trimmed() + " - " + t.mid(34, 20).trimmed();
}

// The property and correspondence addresses, a free one in its list.
void mostraEnderecosUsuario(FrmAlteracaoCadastral_Integ &j, const db::Row &usr)
{
    auto txt = [&](const char *col) { return usr.text(col).trimmed(); };
    QVector<QString> &ant = j.vDadosAnteriores;
    const qint64 cod = usr.integer("cod_ligacao");
    j.Busca_Logradouro(usr.integer("end_imo"), 2);
    if (txt("num_imo").toLongLong() > 0)
        j.MskNum_imo->setText(zeros(txt("num_imo").toLongLong(), 5));
    j.TxtCompl_imo->setText(txt("compl_imo"));
    ant[0] = enderecoAnteriorUsu(j.CmbEnd_imo, j.MskNum_imo, j.TxtCompl_imo);
    j.Busca_Logradouro(usr.integer("end_corr"), 3);
    if (!txt("num_corr").isEmpty())
        j.MskNum_Corr->setText(zeros(Somente_Numeros(txt("num_corr")).toLongLong(), 5));
    j.TxtCompl_Corr->setText(txt("compl_corr"));
    ant[1] = j.CmbEnd_corr->currentIndex() < 0 ? QString("SEM END. CORRESP.")
                                               : enderecoAnteriorUsu(j.CmbEnd_corr, j.MskNum_Corr, j.TxtCompl_Corr);
    j.TxtObs_Conta->setText(txt("obs_conta"));
    j.TxtObs_Leitura->setText(txt("obs_leitura"));

    std::optional<EnderecoPersonalizado> livre;
    Protecao p;
    p([&] { livre = altcadinteg::LeEnderecoLivreUsuario(ConexaoContas(), cod); });
    for (QWidget *w : std::initializer_list<QWidget *>{j.CmbEnd_corr, j.MskNum_Corr, j.TxtCompl_Corr, j.Label_9})
        w->setVisible(!livre);
    j.lstEndCorresp_Personalizado->clear();
    j.lstEndCorresp_Personalizado->setVisible(livre.has_value());
    j.txtArray_EndCorresp->clear();
    if (livre) {
        const QStringList linhas = LinhasEnderecoPersonalizado(*livre);
        j.lstEndCorresp_Personalizado->addItems(linhas);
        // Register values wider than the record's fields are cut to them.
        j.txtArray_EndCorresp->setText(Monta_EnderecoPersonalizado(*livre).replace(0, 5, zeros(cod, 5)));
        ant[1] = linhas.join(" - ");
    }
}

// Economies, due day, phones, documents, names, charge, service, meter,
// delivery and auxiliary services.
void mostraCadastroUsuario(FrmAlteracaoCadastral_Integ &j, const db::Row &usr)
{
    auto txt = [&](const char *col) { return usr.text(col).trimmed(); };
    QVector<QString> &ant = j.vDadosAnteriores;
    const struct {
        const char *eco, *tipo, *rotulo;
        QLineEdit *caixaEco, *caixaTipo;
    } cats[] = {{"economia_dom", "tipo_dom", "DOM: ", j.MskEconomia_dom, j.msktipo_dom},
                {"economia_com", "tipo_com", "COM: ", j.MskEconomia_Com, j.msktipo_com},
                {"economia_ind", "tipo_ind", "IND: ", j.MskEconomia_Ind, j.msktipo_ind},
                {"economia_pub", "tipo_pub", "PÚB: ", j.MskEconomia_Pub, j.msktipo_pub},
                {"economia_out", "tipo_out", "OUT: ", j.MskEconomia_Out, j.msktipo_out}};
    QStringList partes;
    for (const auto &cat : cats) {
        const qint64 n = usr.integer(cat.eco);
        if (n <= 0)
            continue;
        cat.caixaEco->setText(tresDigitosUsu(n));
        cat.caixaTipo->setText(tresDigitosUsu(usr.integer(cat.tipo)));
        partes << u(cat.rotulo) + tresDigitosUsu(n) + "-" + tresDigitosUsu(usr.integer(cat.tipo));
    }
    ant[2] = partes.join(", ");

    const QString venc = txt("vencimento");
    if (venc.isEmpty()) {
        ant[3] = "SEM VENCTO";
    } else {
        j.MskVencimento_Dia->setText(venc.left(2));
        const QChar fim = venc.back();
        j.CmbVencimento_Ref->setCurrentIndex(fim == '-' ? 0 : fim == '+' ? 2 : 1);
        ant[3] = j.MskVencimento_Dia->text() + "-" + j.CmbVencimento_Ref->currentText();
    }

    const std::pair<QLineEdit *, const char *> simples[] = {
        {j.MskTelefone_Alt, "telefone"},           {j.MskTelefoneCelular_Alt, "telefone_celular"},
        {j.MskTelefoneComercial_Alt, "telefone_comercial"}, {j.MskTelefone_Alt_prop, "telefone_prop"},
        {j.MskTelefoneCelular_Alt_prop, "telefone_celular_prop"},
        {j.MskTelefoneComercial_Alt_prop, "telefone_comercial_prop"},
        {j.TxtDoc_RG_Alt, "doc_rg"},               {j.MskDoc_CIC_Alt, "doc_cic"},
        {j.MskDoc_CNPJ_alt, "doc_cnpj"},           {j.TxtDoc_RG_Alt_prop, "doc_rg_prop"},
        {j.MskDoc_CIC_Alt_prop, "doc_cic_prop"},   {j.MskDoc_CNPJ_alt_prop, "doc_cnpj_prop"},
        {j.txtEmail, "email"},                     {j.txtEmail_prop, "email_prop"}};
    for (const auto &[caixa, col] : simples)
        caixa->setText(txt(col));
    j.TxtAreaConstruida->setText(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                     .toString(db::Dinheiro::deVariant(usr.value("area_construida")).texto(2).toDouble(),
                                               'f', 2));

    ant[11].clear();
    if (j.vTabelaLixo == 2) {
        Protecao p;
        p([&] {
            if (const std::optional<QString> t = altcadinteg::LeCobraResiduo(ConexaoContas(), usr.integer("cod_ligacao"))) {
                j.CmbCobrarResiduo->setCurrentIndex(j.CmbCobrarResiduo->findText(*t));
                ant[11] = *t;
            }
        });
    }
    j.txtNomeMae->setText(txt("nome_mae").toUpper());
    j.txtNomePai->setText(txt("nome_pai").toUpper());
    j.txtNomeMaeProp->setText(txt("nome_mae_prop").toUpper());
    j.txtNomePaiProp->setText(txt("nome_pai_prop").toUpper());

    const QString tipoCobr = zeros(usr.integer("tipo_cobranca"), 2);
    QComboBox *cobr = j.Cmb_AltTipo_Cobranca;
    cobr->setCurrentIndex(-1);
    for (int i = 0; i < qMin(100, cobr->count()); ++i)
        if (cobr->itemText(i).left(2) == tipoCobr) {
            cobr->setCurrentIndex(i);
            break;
        }
    ant[4] = cobr->currentIndex() < 0 ? QString() : cobr->currentText();

    const qint64 servico = usr.integer("servico");
    j.CmbServico->setCurrentIndex(servico == 1 ? 0 : servico == 2 ? 1 : 2);
    j.TxtHidrometro->setText(txt("hidrometro"));
    // Inches are written with an apostrophe: never carried into the box.
    j.TxtDiametro_Hidr->setText(j.TxtDiametro_Hidr->text() + usr.text("diametro_hidr").remove('\''));
    ant[5] = j.TxtDiametro_Hidr->text();
    const qint64 entrega = usr.integer("TipoEntregaConta");
    if (!usr.isNull("TipoEntregaConta") && entrega >= 0 && entrega <= 3)
        j.CmbTipoEntregaConta->setCurrentIndex(int(entrega));

    ant[7] = "SEM SERV. AUX.";
    j.lstservico_aux->clearSelection();
    QStringList codigos;
    if (!usr.isNull("cod_servico_aux"))
        for (const QString &c : altcad::LeServicosAux(txt("cod_servico_aux")))
            codigos << c.trimmed();
    if (const QStringList nomes = j.selecionaServicosAux(codigos); !nomes.isEmpty())
        ant[7] = nomes.join(", ");
}

// Agreements and inscriptions in their lists.
void mostraListasUsuario(FrmAlteracaoCadastral_Integ &j, qint64 cod)
{
    QVector<QString> &ant = j.vDadosAnteriores;
    Protecao p;
    j.CmbAlt_Convenio->clear();
    p([&] {
        for (const altcadinteg::ConvenioUsuario &c : altcadinteg::LeConveniosUsuario(ConexaoContas(), cod))
            j.CmbAlt_Convenio->addItem(EntradaConvenio(c.fim, ItemConvenio(c.descricao, c.codigo)), c.codigo);
    });
    j.CmbAlt_Convenio->setCurrentIndex(j.CmbAlt_Convenio->count() > 0 ? 0 : -1);
    ant[9] = j.CmbAlt_Convenio->count() > 0 ? j.CmbAlt_Convenio->itemText(0) : u("SEM CONVÊNIO");

    j.CmbAlt_InscricaoCad->clear();
    QVector<QStringList> &insc = estado().vArrayInscricaoAltCad;
    for (QStringList &linha : insc)
        for (QString &t : linha)
            t.clear();
    p([&] {
        const QVector<QStringList> lidas = altcadinteg::LeInscricoesUsuario(ConexaoContas(), cod, j.vTabelaLixo);
        for (int n = 0; n < lidas.size(); ++n) {
            j.CmbAlt_InscricaoCad->addItem(lidas[n][1]);
            // The hand-over list grows with the connection's inscriptions.
            if (n >= insc.size())
                insc.resize(n + 1, QStringList(Estado::kColunasInscricao));
            insc[n] = lidas[n];
        }
    });
    j.CmbAlt_InscricaoCad->setCurrentIndex(j.CmbAlt_InscricaoCad->count() > 0 ? 0 : -1);
    ant[10] = j.CmbAlt_InscricaoCad->count() > 0 ? j.CmbAlt_InscricaoCad->itemText(0) : u("SEM INSCRIÇÃO");
}

// The temporary connection and the direct debit.
void mostraLigacaoEDebito(FrmAlteracaoCadastral_Integ &j, qint64 cod)
{
    Protecao p;
    std::optional<db::Row> lig;
    p([&] { lig = altcadinteg::LeLigacaoTemporaria(ConexaoContas(), cod); });
    const std::initializer_list<QWidget *> ligacao{j.CmbLigacao, j.MskDataExpiracao, j.lblTipoLigacao,
                                                   j.lblDataExpiracao};
    if (!lig) {
        j.CmbLigacao->setCurrentIndex(0);
        j.MskDataExpiracao->clear();
        for (QWidget *w : ligacao)
            w->setEnabled(false);
    } else {
        for (QWidget *w : ligacao)
            w->setEnabled(j.ChkAlt_Ligacao->isEnabled());
        const QString l = lig->text("ligacao").trimmed();
        if (l == "P")
            j.CmbLigacao->setCurrentIndex(1);
        else if (l == "T")
            j.CmbLigacao->setCurrentIndex(2);
        j.MskDataExpiracao->setText(lig->dateTime("dt_termino").toString("dd/MM/yyyy"));
    }

    std::optional<db::Row> dco;
    p([&] { dco = altcadinteg::LeDebitoAutomatico(ConexaoContas(), cod); });
    if (!dco)
        return;
    const db::Row &d = *dco;
    QComboBox *motivos = j.cmbMotivoCancelamentoDCO, *bancos = j.cmbBanco_Agencia;
    const qint64 sit = d.integer("Situacao");
    if (sit == 3 || sit == 9) {
        const QString motivo = d.text("Motivo_CancelaDCO").trimmed();
        for (int i = 0; i < motivos->count(); ++i)
            if (motivos->itemText(i).trimmed() == motivo)
                motivos->setCurrentIndex(i);
        return;
    }
    // The bank list holds every agency but 0: a bank without another
    // agency is not in it, and nothing of its row is shown.
    const qint64 banco = d.integer("Cod_banco"), agencia = d.integer("Cod_agencia");
    bool bancoListado = false;
    for (int i = 0; i < bancos->count() && !bancoListado; ++i)
        bancoListado = bancos->itemText(i).left(3) == zeros(banco, 3);
    if (!bancoListado)
        return;
    for (int i = 0; i < bancos->count(); ++i) {
        const QString t = bancos->itemText(i);
        if (t.left(3) == zeros(banco, 3) && t.mid(6, 4) == zeros(agencia, 4)) {
            bancos->setCurrentIndex(i);
            break;
        }
    }
    const QString conta = d.text("contacorrente").trimmed();
    if (!conta.isEmpty()) {
        j.txtContaCorrente->setText(conta.left(conta.size() - 1));
        j.txtDvContaCorrente->setText(conta.right(1));
        motivos->setCurrentIndex(-1);
    }
}

} // namespace

void FrmAlteracaoCadastral_Integ::Busca_DadosUsuario()
{
    const qint64 c = TxtCod_Ligacao->text().trimmed().toLongLong();
    Protecao p;
    std::optional<db::Row> usu;
    if (!p([&] { usu = altcadinteg::LeUsuario(ConexaoContas(), c); }))
        return;
    // A code without a register row fills nothing.
    if (!usu)
        return;
    const db::Row &usr = *usu;
    auto txt = [&](const char *col) { return usr.text(col).trimmed(); };
    const qint64 cod = usr.integer("cod_ligacao");

    TxtAlt_Nome->setText(txt("nome"));
    TxtAlt_Nome_Proprietario->setText(txt("nome_proprietario"));
    mostraEnderecosUsuario(*this, usr);
    mostraCadastroUsuario(*this, usr);
    busca_dadosPrazoCorte();
    mostraListasUsuario(*this, cod);
    mostraLigacaoEDebito(*this, cod);

    vCodLigacaoDv = zeros(TxtCod_Ligacao->text().trimmed().toLongLong(), 5) + "-" + txt("dv_ligacao");
    vNomeAnterior = txt("nome");
    vEmailAnterior = txt("email");
    vEmailPropAnterior = txt("email_prop");
    vHidrometroAnterior = usr.text("hidrometro");

    if (vUsaDadosAdicionais)
        carregaDadosAdicionais(cod);
}

void FrmAlteracaoCadastral_Integ::carregaDadosAdicionais(qint64 cod)
{
    PreencheGradeDadosAdicionais();
    QTableWidget *g = gradeDadosAdicionais;
    Protecao p;
    p([&] {
        db::Connection &k = ConexaoContas();
        // The grid was just built from the layout: its fields, each probed
        // in the catalogue once per window, name the columns read.
        QHash<QString, int> linhas;
        QStringList campos;
        for (int i = 0; i < g->rowCount(); ++i) {
            if (!g->item(i, 0))
                continue;
            const QString campo = g->item(i, 0)->text().trimmed();
            auto valida = colunasDA_.constFind(campo.toUpper());
            if (valida == colunasDA_.cend())
                valida = colunasDA_.insert(campo.toUpper(), dadosadic::ColunaValida(k, campo));
            if (*valida && !linhas.contains(campo.toUpper())) {
                linhas.insert(campo.toUpper(), i);
                campos << campo;
            }
        }
        for (const db::Row &r : altcadinteg::LeDadosAdicionaisUsuario(k, cod, campos)) {
            for (int c = 0; c < r.size(); ++c) {
                const QString nome = r.names().at(c).trimmed().toUpper();
                if (nome == "COD_LIGACAO")
                    continue;
                const int linha = linhas.value(nome, -1);
                if (linha < 0)
                    continue;
                const QString tipo = g->item(linha, 6) ? g->item(linha, 6)->text().trimmed().toUpper() : QString();
                const QVariant v = r.at(c);
                if (tipo == u("SIM/NÃO")) {
                    marcaSimNaoDA(linha, dadosadic::SimNaoVerdadeiro(v) ? QString(altcad::kMarcado) : QString("q"));
                } else {
                    QString t = dadosadic::TextoValor(r, r.names().at(c));
                    if (t == "00:00:00")
                        t.clear();
                    else if (t.isEmpty())
                        t = " ";
                    g->item(linha, 2)->setTextAlignment(Qt::AlignCenter);
                    g->item(linha, 3)->setText(t);
                    g->item(linha, 5)->setText(t);
                }
            }
        }
    });
}

void FrmAlteracaoCadastral_Integ::busca_dadosPrazoCorte()
{
    const qint64 c = TxtCod_Ligacao->text().trimmed().toLongLong();
    const bool porConta = estado().ParamControle148;
    QString &slot = vDadosAnteriores[8];
    if (porConta) {
        slot.clear();
        TxtPrazoCorte->clear();
    }
    altcadinteg::PrazosCorteLidos lidos;
    Protecao p;
    if (!p([&] { lidos = altcadinteg::LePrazosCorte(ConexaoContas(), c, porConta); }))
        return;
    slot = lidos.anterior;
    if (!porConta) {
        if (!lidos.data.isEmpty())
            MskAlt_PrazoCorte->setText(lidos.data);
        slot = lidos.data.isEmpty() ? lidos.anterior : MskAlt_PrazoCorte->text();
        return;
    }
    TxtPrazoCorte->setText(lidos.resumo);
}

QString FrmAlteracaoCadastral_Integ::Busca_DescricaoOcorrencia(int codigo)
{
    QString d;
    Protecao p;
    p([&] { d = altcadinteg::DescricaoOcorrencia(ConexaoContas(), codigo); });
    return d;
}

void FrmAlteracaoCadastral_Integ::dadosConsumoFixo()
{
    const ConsumoFixo &f = estado().vArrayConsumoFixo;
    const QString s = f.situacao.trimmed();
    const QString situacao = s == "A" ? "ATIVO" : s == "C" ? "CANCELADO" : s == "F" ? "FINALIZADO" : QString();
    txtConsumoFixo->setText(situacao + " - " + "CAD:" + f.dtCadastro + " " + u("ATÉ ") + f.dtTermino + " " +
                            "CONSUMO: " + f.consumo + "m3 " + "OCORR: " + f.ocorrencia + " " +
                            Busca_DescricaoOcorrencia(f.ocorrencia.trimmed().toInt()));
}

void FrmAlteracaoCadastral_Integ::PreencheEndCorr(qint32 vCod_Lig)
{
    Protecao p;
    std::optional<db::Row> usu;
    p([&] { usu = altcadinteg::LeUsuario(ConexaoContas(), vCod_Lig); });
    if (!usu || usu->integer("end_imo") <= 0)
        return;
    const qint64 rua = usu->integer("end_imo");
    for (int i = 0; i < CmbEnd_corr->count(); ++i)
        if (CodigoTextoLogradouro(CmbEnd_corr->itemText(i)).value_or(-1) == rua) {
            CmbEnd_corr->setCurrentIndex(i);
            break;
        }
    MskNum_Corr->setText(zeros(usu->integer("num_imo"), 5).trimmed());
    TxtCompl_Corr->setText(usu->text("compl_imo").trimmed());
    if (ChkAlt_EndCorr->isChecked() && CmbTipoEntregaConta->currentText().trimmed() != kRetida)
        AlteraTipoEntregaConta();
}

void FrmAlteracaoCadastral_Integ::AlteraTipoEntregaConta()
{
    const int r = caixa::MsgBox(u("Atenção") + "\n" +
                                    u("Deseja alterar o tipo de entrega da conta para \"Retida (em outra rota)\" ?"),
                                caixa::SimNao, kTituloUsu);
    if (r != caixa::Yes || !ChkAlt_TipoEntregaConta->isEnabled())
        return;
    ChkAlt_TipoEntregaConta->setChecked(true);
    CmbTipoEntregaConta->setCurrentIndex(1);
}

} // namespace rq
