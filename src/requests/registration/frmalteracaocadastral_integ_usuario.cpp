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
#include "requests/registration/altcad_usuario.h"
#include "requests/registration/carga_altcad.h"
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
// Both search buttons hand this name to the search window, and RegistraRetornos registers the
// return by number under the same text, so the spellings have to stay alike.
const char *kJanelaAltCad = "FrmAlteracaoCadastral_Integ";
// PreencheEndCorr compares this with the trimmed text of the delivery combo, so it must match the
// item letter for letter. AlteraTipoEntregaConta picks the same choice by row 1, not by text; a
// reordered list would break that pairing.
const QString kRetida = "Retida (em outra rota)";

} // namespace

// The callbacks capture nothing and ask aberta() for the window on every call, so they hold no
// pointer that could outlive it. With no window open, those that act on it do nothing and the two
// questions answer false.
void FrmAlteracaoCadastral_Integ::RegistraRetornos()
{
    requests::InterfaceRetorno i;
    // The empty string is returned in either case: the street found goes into one of the window's
    // combos, chosen by modo from 1 to 4.
    i.Busca_Logradouro = [](qint64 cod, int modo) {
        if (FrmAlteracaoCadastral_Integ *j = aberta())
            j->Busca_Logradouro(cod, modo);
        return QString();
    };
    // The second argument belongs to the shared interface and is ignored here.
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
    // Works on the shared state alone, so it clears the list even with no window open.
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
    using J = FrmAlteracaoCadastral_Integ;
    ligaBotoes({{CmdLocalizarUsuario, &J::CmdLocalizarUsuario_Click}, {cmdLocEndCorr, &J::cmdLocEndCorr_Click},
                {cmdCadastraLogradouro_imo_0, &J::cmdCadastraLogradouro_imo_Click},
                {cmdCadastraLogradouro_corr_1, &J::cmdCadastraLogradouro_corr_Click},
                {cmdCadastraLogradouro, &J::cmdCadastraLogradouro_Click},
                {cmdCadastraLogradouro_servico, &J::cmdCadastraLogradouro_servico_Click},
                {CmdAlt_convenioADD, &J::CmdAlt_convenioADD_Click},
                {CmdAlt_InscricaoCadADD, &J::CmdAlt_InscricaoCadADD_Click},
                {CmdConsumoFixo, &J::CmdConsumoFixo_Click}, {CmdAltPrazoCorte, &J::CmdAltPrazoCorte_Click}});
}

// The window is emptied before the search opens, so nothing of the connection shown before can mix
// with the one picked next. If the search is left without a pick, the window stays empty.
void FrmAlteracaoCadastral_Integ::CmdLocalizarUsuario_Click()
{
    Limpar_Variaveis(0);
    // cmdLocEndCorr_Click leaves this flag true, so it has to be reset here; callers read it
    // through the registered vLocEndCorr callback.
    vLocEndCorr = false;
    vCodLigacaoDv.clear();
    vNomeAnterior.clear();
    vHidrometroAnterior.clear();
    frmlocalizar_Usuario::instancia()->Abre(kJanelaAltCad);
}

// Unlike CmdLocalizarUsuario_Click this clears nothing: the connection being changed stays loaded,
// and the raised flag marks the search as one for the correspondence address.
void FrmAlteracaoCadastral_Integ::cmdLocEndCorr_Click()
{
    vLocEndCorr = true;
    frmlocalizar_Usuario::instancia()->Abre(kJanelaAltCad);
}

// The target combo is left in the shared state before the action runs, because the action itself
// receives no argument. If the action is not available the target is dropped again, so that a
// later use does not find a stale one.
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
    // isHidden tells whether the list itself was hidden; isVisible would also be false when its
    // tab is not the current one. When a free address is already shown the question is skipped and
    // the free address form opens directly, as it does after a No.
    if (lstEndRequerente_Personalizado->isHidden() &&
        caixa::MsgBox(u("O endereço de correspondência pertence ao município?"), caixa::SimNao,
                      u("Controle de dados")) == caixa::Yes) {
        abreCadastroLogradouro(CmbEnd_requerente);
        return;
    }
    // The second value tells the two callers of this form apart: "2" here for the requester, "0"
    // from cmdCadastraLogradouro_corr_Click.
    if (!executaAcaoValores("frmCadEnderecoCorresp", {"frmAlteracaoCadastral_Integ", "2"}, this))
        mostraStatus(u("O cadastro de endereços de correspondência ainda não está disponível."));
}

void FrmAlteracaoCadastral_Integ::cmdCadastraLogradouro_corr_Click()
{
    // The check box and the question matter just while no free address is shown. With one on
    // screen, the click goes straight to the free address form.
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

// Does nothing, without a message, unless a connection is loaded and the fixed consumption box is
// marked. The digit and the name come from what Busca_DadosUsuario kept, not from the editable
// boxes.
void FrmAlteracaoCadastral_Integ::CmdConsumoFixo_Click()
{
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (lig.isEmpty() || !ChkConsumoFixo->isChecked())
        return;
    // Takes what follows the first hyphen: "123-4" gives "4". Text without a hyphen gives an empty
    // string, which is sent as "0" below.
    const QString dv = vCodLigacaoDv.section('-', 1).trimmed();
    if (!executaAcaoValores("FrmCadUsuario_FatFixo", {lig, dv.isEmpty() ? QString("0") : dv, vNomeAnterior}, this))
        mostraStatus(u("O cadastro de consumo fixo ainda não está disponível."));
}

// The checks run from cheap to costly: a missing connection is told, an unmarked box ends
// silently, and the database is asked about debts last. The dialog opens just for a connection
// that has some.
void FrmAlteracaoCadastral_Integ::CmdAltPrazoCorte_Click()
{
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (lig.isEmpty()) {
        caixa::MsgBox(u("Usuário não localizado. Verifique...!"), caixa::Exclamacao, "Controle de dados");
        return;
    }
    if (!ChkAlt_PrazoCorte->isChecked())
        return;
    // Takes the first five characters as the code, so "00123" becomes 123.
    const qint32 cod = qint32(lig.left(5).toLongLong());
    Protecao p;
    bool debitos = false;
    // A failed read ends here, so that it is not mistaken for a connection without debts and
    // answered with the wrong message.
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

// Shows a street, given by its code, in one of the four address combos. A vTipo outside 1 to 4 or
// a code of zero or less leaves the combos as they are, so an address without a street keeps the
// previous selection.
void FrmAlteracaoCadastral_Integ::Busca_Logradouro(qint64 vCod_logradouro, int vTipo)
{
    QComboBox *caixas[] = {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico};
    if (vTipo < 1 || vTipo > 4 || vCod_logradouro <= 0)
        return;
    // vTipo counts from 1 and the array from 0: vTipo 3 gives caixas[2], the correspondence
    // street.
    QComboBox *c = caixas[vTipo - 1];
    // A street of the lists is shown without reading it again.
    if (const int achada = logradouros_->linhaDoCodigo(vCod_logradouro); achada >= 0) {
        // The row in logradouros_ is used directly as the combo's index, so the combos must show
        // the rows of that list in the same order.
        c->setCurrentIndex(achada);
        return;
    }
    std::optional<QString> linha;
    Protecao p;
    // Both a failed read and a code without a street leave the combo untouched.
    if (!p([&] { linha = diversos::LinhaLogradouroDe(ConexaoContas(), vCod_logradouro); }) || !linha)
        return;
    int i = c->findText(*linha);
    if (i < 0) {
        // A street outside the operator's list joins the lists so it shows.
        logradouros_->acrescenta({*linha, vCod_logradouro});
        // The search is repeated because the index exists only once the list has grown. If the
        // text were still not found, the -1 would clear the selection.
        i = c->findText(*linha);
    }
    c->setCurrentIndex(i);
}

namespace {

// The property and correspondence addresses, a free one in its list.
void mostraEnderecosUsuario(FrmAlteracaoCadastral_Integ &j, const altcadinteg::UsuarioNaTela &t, qint64 cod)
{
    // The slots of vDadosAnteriores are fixed by position: 0 and 1 are the addresses here, and the
    // functions below fill others up to 11. Indexing does not grow a QVector, so it must already
    // have at least 12 entries.
    QVector<QString> &ant = j.vDadosAnteriores;
    // Reads the widgets, not the loaded record, so it must run after they are filled. The index is
    // tested because an editable combo can hold text with no row selected; that counts as no
    // street.
    auto anterior = [](QComboBox *rua, QLineEdit *numero, QLineEdit *complemento) {
        return altcadinteg::EnderecoAnterior(rua->currentIndex() < 0 ? QString() : rua->currentText(), numero->text(),
                                             complemento->text());
    };
    j.Busca_Logradouro(t.endImo, 2);
    if (!t.numImo.isEmpty())
        j.MskNum_imo->setText(t.numImo);
    j.TxtCompl_imo->setText(t.complImo);
    ant[0] = anterior(j.CmbEnd_imo, j.MskNum_imo, j.TxtCompl_imo);
    j.Busca_Logradouro(t.endCorr, 3);
    if (!t.numCorr.isEmpty())
        j.MskNum_Corr->setText(t.numCorr);
    j.TxtCompl_Corr->setText(t.complCorr);
    // Tests the combo after the street was placed, so a connection with no correspondence street
    // gets the marker. A free address, if there is one, replaces this value further down.
    ant[1] = j.CmbEnd_corr->currentIndex() < 0 ? QString("SEM END. CORRESP.")
                                               : anterior(j.CmbEnd_corr, j.MskNum_Corr, j.TxtCompl_Corr);
    j.TxtObs_Conta->setText(t.obsConta);
    j.TxtObs_Leitura->setText(t.obsLeitura);

    std::optional<EnderecoPersonalizado> livre;
    Protecao p;
    p([&] { livre = altcadinteg::LeEnderecoLivreUsuario(ConexaoContas(), cod); });
    // The street boxes and the free address list take turns: one is shown and the other hidden. If
    // the read fails, livre stays empty and the street boxes are shown.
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
        // Overrides the value taken from the street boxes, since those are now hidden. Lines "Rua
        // A" and "Centro" are kept as "Rua A - Centro".
        ant[1] = linhas.join(" - ");
    }
}

// Economies, due day, phones, documents, names, charge, service, meter,
// delivery and auxiliary services.
void mostraCadastroUsuario(FrmAlteracaoCadastral_Integ &j, const altcadinteg::UsuarioNaTela &t, qint64 cod)
{
    QVector<QString> &ant = j.vDadosAnteriores;
    using U = altcadinteg::UsuarioNaTela;
    // Rows follow the order of t.economias and t.tiposEconomia, with the count box first and its
    // type second; moving a row would put values under another category.
    QLineEdit *const economias[][2] = {{j.MskEconomia_dom, j.msktipo_dom},
                                       {j.MskEconomia_Com, j.msktipo_com},
                                       {j.MskEconomia_Ind, j.msktipo_ind},
                                       {j.MskEconomia_Pub, j.msktipo_pub},
                                       {j.MskEconomia_Out, j.msktipo_out}};
    for (int i = 0; i < 5; ++i)
        if (!t.economias[i].isEmpty()) {
            economias[i][0]->setText(t.economias[i]);
            economias[i][1]->setText(t.tiposEconomia[i]);
        }
    ant[2] = t.economiasAnteriores;

    if (t.vencimentoDia.isEmpty()) {
        ant[3] = "SEM VENCTO";
    } else {
        j.MskVencimento_Dia->setText(t.vencimentoDia);
        j.CmbVencimento_Ref->setCurrentIndex(t.vencimentoRef);
        // Built from the boxes after they are set, so it holds the day and the month choice as the
        // operator sees them, joined by a hyphen.
        ant[3] = j.MskVencimento_Dia->text() + "-" + j.CmbVencimento_Ref->currentText();
    }

    // Pairs each box with the record member it shows, so a new plain text field needs just one
    // more row. Empty values are written too, which removes what a previous connection left.
    const std::pair<QLineEdit *, QString U::*> caixas[] = {
        {j.MskTelefone_Alt, &U::telefone},           {j.MskTelefoneCelular_Alt, &U::celular},
        {j.MskTelefoneComercial_Alt, &U::comercial}, {j.MskTelefone_Alt_prop, &U::telefoneProp},
        {j.MskTelefoneCelular_Alt_prop, &U::celularProp}, {j.MskTelefoneComercial_Alt_prop, &U::comercialProp},
        {j.TxtDoc_RG_Alt, &U::docRG},                {j.MskDoc_CIC_Alt, &U::docCIC},
        {j.MskDoc_CNPJ_alt, &U::docCNPJ},            {j.TxtDoc_RG_Alt_prop, &U::docRGProp},
        {j.MskDoc_CIC_Alt_prop, &U::docCICProp},     {j.MskDoc_CNPJ_alt_prop, &U::docCNPJProp},
        {j.txtEmail, &U::email},                     {j.txtEmail_prop, &U::emailProp},
        {j.TxtAreaConstruida, &U::areaConstruida},   {j.txtNomeMae, &U::nomeMae},
        {j.txtNomePai, &U::nomePai},                 {j.txtNomeMaeProp, &U::nomeMaeProp},
        {j.txtNomePaiProp, &U::nomePaiProp}};
    for (const auto &[caixa, membro] : caixas)
        caixa->setText(t.*membro);

    // Cleared before the read, so that a connection without a value, a failed read or another
    // tabelaLixo setting does not keep the earlier text.
    ant[11].clear();
    if (j.config.tabelaLixo == 2) {
        Protecao p;
        p([&] {
            if (const std::optional<QString> r = altcadinteg::LeCobraResiduo(ConexaoContas(), cod)) {
                // A value missing from the combo's list gives -1 and shows no selection, while
                // ant[11] still keeps the text that was read.
                j.CmbCobrarResiduo->setCurrentIndex(j.CmbCobrarResiduo->findText(*r));
                ant[11] = *r;
            }
        });
    }

    QComboBox *cobr = j.Cmb_AltTipo_Cobranca;
    // The selection is dropped first, so a charge type matching no item leaves the combo empty and
    // ant[4] blank. Items are matched by their first two characters, within the first 100 rows.
    cobr->setCurrentIndex(-1);
    for (int i = 0; i < qMin(100, cobr->count()); ++i)
        if (cobr->itemText(i).left(2) == t.tipoCobranca) {
            cobr->setCurrentIndex(i);
            break;
        }
    ant[4] = cobr->currentIndex() < 0 ? QString() : cobr->currentText();

    j.CmbServico->setCurrentIndex(t.servico);
    j.TxtHidrometro->setText(t.hidrometro);
    j.TxtDiametro_Hidr->setText(j.TxtDiametro_Hidr->text() + t.diametroHidr);
    ant[5] = j.TxtDiametro_Hidr->text();
    // A negative value means there is no row to show, and the combo keeps its selection.
    if (t.tipoEntrega >= 0)
        j.CmbTipoEntregaConta->setCurrentIndex(t.tipoEntrega);

    // The marker goes in first and is replaced if the selection returns names. The list is cleared
    // beforehand so that services of the previous connection do not stay marked.
    ant[7] = "SEM SERV. AUX.";
    j.lstservico_aux->clearSelection();
    if (const QStringList nomes = j.selecionaServicosAux(t.servicosAux); !nomes.isEmpty())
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
    // The first agreement is selected and its text alone becomes the previous value in ant[9],
    // however many were read.
    j.CmbAlt_Convenio->setCurrentIndex(j.CmbAlt_Convenio->count() > 0 ? 0 : -1);
    ant[9] = j.CmbAlt_Convenio->count() > 0 ? j.CmbAlt_Convenio->itemText(0) : u("SEM CONVÊNIO");

    j.CmbAlt_InscricaoCad->clear();
    QVector<QStringList> &insc = estado().vArrayInscricaoAltCad;
    // The rows are blanked, not removed, so the shared list keeps its size and columns. Entries
    // beyond those read below then stay empty instead of showing another connection's
    // inscriptions.
    for (QStringList &linha : insc)
        for (QString &t : linha)
            t.clear();
    p([&] {
        const QVector<QStringList> lidas = altcadinteg::LeInscricoesUsuario(ConexaoContas(), cod, j.config.tabelaLixo);
        for (int n = 0; n < lidas.size(); ++n) {
            // Combo row n and insc[n] describe the same inscription, column 1 being the text
            // shown; the two must be filled together.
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
    // With no temporary connection, or after a failed read, the first type is shown, the date is
    // emptied and the four widgets are disabled.
    if (!lig) {
        j.CmbLigacao->setCurrentIndex(0);
        j.MskDataExpiracao->clear();
        for (QWidget *w : ligacao)
            w->setEnabled(false);
    } else {
        // Follows whether the ChkAlt_Ligacao box is enabled, not whether it is checked.
        for (QWidget *w : ligacao)
            w->setEnabled(j.ChkAlt_Ligacao->isEnabled());
        if (const int linha = altcadinteg::LinhaLigacaoTemporaria(lig->text("ligacao")); linha >= 0)
            j.CmbLigacao->setCurrentIndex(linha);
        j.MskDataExpiracao->setText(lig->dateTime("dt_termino").toString("dd/MM/yyyy"));
    }

    std::optional<db::Row> dco;
    p([&] { dco = altcadinteg::LeDebitoAutomatico(ConexaoContas(), cod); });
    // Without a direct debit row the bank, account and cancellation widgets are left as they
    // stand.
    if (!dco)
        return;
    auto linhas = [](const QComboBox *c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    };
    // Works on copies of the combo texts and answers with row numbers, so the combos must not be
    // refilled between this call and the selections below; a negative row selects nothing.
    const altcadinteg::DebitoNaTela d =
        altcadinteg::MontaDebitoNaTela(*dco, linhas(j.cmbBanco_Agencia), linhas(j.cmbMotivoCancelamentoDCO));
    if (d.motivo >= 0)
        j.cmbMotivoCancelamentoDCO->setCurrentIndex(d.motivo);
    if (d.banco >= 0)
        j.cmbBanco_Agencia->setCurrentIndex(d.banco);
    // An account on record takes precedence over a cancellation reason, so the reason set just
    // above is removed again. This test has to stay after that selection.
    if (!d.conta.isEmpty() || !d.dvConta.isEmpty()) {
        j.txtContaCorrente->setText(d.conta);
        j.txtDvContaCorrente->setText(d.dvConta);
        j.cmbMotivoCancelamentoDCO->setCurrentIndex(-1);
    }
}

} // namespace

// Reads the register row once, turns it into display values and passes them to the helpers, which
// fill the boxes and note in vDadosAnteriores what was there before any change. A failed read
// returns before a box is touched.
void FrmAlteracaoCadastral_Integ::Busca_DadosUsuario()
{
    // Text that is not a whole number converts to 0.
    const qint64 c = TxtCod_Ligacao->text().trimmed().toLongLong();
    Protecao p;
    std::optional<db::Row> usu;
    if (!p([&] { usu = altcadinteg::LeUsuario(ConexaoContas(), c); }))
        return;
    // A code without a register row fills nothing.
    if (!usu)
        return;
    const altcadinteg::UsuarioNaTela t = altcadinteg::MontaUsuarioNaTela(*usu);
    const qint64 cod = usu->integer("cod_ligacao");

    TxtAlt_Nome->setText(t.nome);
    TxtAlt_Nome_Proprietario->setText(t.nomeProprietario);
    mostraEnderecosUsuario(*this, t, cod);
    mostraCadastroUsuario(*this, t, cod);
    // Takes the connection from TxtCod_Ligacao by itself instead of receiving cod, so that box
    // must still hold the code at this point.
    busca_dadosPrazoCorte();
    mostraListasUsuario(*this, cod);
    mostraLigacaoEDebito(*this, cod);

    // Kept apart from the boxes, which the operator may edit. CmdConsumoFixo_Click later reads the
    // digit and the name from here.
    vCodLigacaoDv = t.codLigacaoDv;
    vNomeAnterior = t.nome;
    vEmailAnterior = t.email;
    vEmailPropAnterior = t.emailProp;
    vHidrometroAnterior = t.hidrometroAnterior;

    if (config.usaDadosAdicionais)
        carregaDadosAdicionais(cod);
}

// Rebuilds the grid, collects the field name of each row, reads those columns for the connection
// and writes the values back by row number.
void FrmAlteracaoCadastral_Integ::carregaDadosAdicionais(qint64 cod)
{
    PreencheGradeDadosAdicionais();
    QTableWidget *g = gradeDadosAdicionais;
    // The grid was just built from the layout: its fields name the columns read.
    QVector<altcadinteg::CampoDaGrade> campos;
    // Rows without an item in the first column are skipped, so positions in campos can differ from
    // grid rows; that is why i travels with each entry.
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->item(i, 0))
            campos.push_back({i, g->item(i, 0)->text().trimmed(), g->item(i, 6) ? g->item(i, 6)->text() : QString()});
    QVector<altcadinteg::CelulaDaGrade> lidas;
    Protecao p;
    p([&] { lidas = altcadinteg::LeDadosAdicionaisDaGrade(ConexaoContas(), cod, campos, colunasDA_); });
    for (const auto &[linha, v] : lidas) {
        if (v.simNao) {
            marcaSimNaoDA(linha, v.texto);
        } else {
            // QTableWidget::item returns null for a cell that was not created, so
            // PreencheGradeDadosAdicionais must have made columns 2, 3 and 5 of this row.
            g->item(linha, 2)->setTextAlignment(Qt::AlignCenter);
            // Columns 3 and 5 start with the same text; yes/no fields go through marcaSimNaoDA
            // instead.
            g->item(linha, 3)->setText(v.texto);
            g->item(linha, 5)->setText(v.texto);
        }
    }
}

// Works in two modes set by ParamControle148: a summary for separate accounts in TxtPrazoCorte, or
// a single date in MskAlt_PrazoCorte. Slot 8 of vDadosAnteriores receives the previous value in
// both.
void FrmAlteracaoCadastral_Integ::busca_dadosPrazoCorte()
{
    const qint64 c = TxtCod_Ligacao->text().trimmed().toLongLong();
    const bool porConta = estado().ParamControle148;
    QString &slot = vDadosAnteriores[8];
    // Emptied before the read, so a failure in this mode does not leave the deadlines of another
    // connection on screen.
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
        // When there is a date, it is read back from the box, so the slot holds it exactly as the
        // box shows it.
        slot = lidos.data.isEmpty() ? lidos.anterior : MskAlt_PrazoCorte->text();
        return;
    }
    TxtPrazoCorte->setText(lidos.resumo);
}

// Returns an empty string when the read fails.
QString FrmAlteracaoCadastral_Integ::Busca_DescricaoOcorrencia(int codigo)
{
    QString d;
    Protecao p;
    p([&] { d = altcadinteg::DescricaoOcorrencia(ConexaoContas(), codigo); });
    return d;
}

// Rewrites the text from the fixed consumption data in the shared state. The occurrence is stored
// as text: " 12 " is looked up as 12, and text that is not a number as 0.
void FrmAlteracaoCadastral_Integ::dadosConsumoFixo()
{
    const ConsumoFixo &f = estado().vArrayConsumoFixo;
    txtConsumoFixo->setText(
        altcadinteg::TextoConsumoFixo(f, Busca_DescricaoOcorrencia(f.ocorrencia.trimmed().toInt())));
}

// Copies the property address of connection vCod_Lig into the correspondence boxes of the request
// on screen. A failed read, an unknown code or a property without a street changes nothing.
void FrmAlteracaoCadastral_Integ::PreencheEndCorr(qint32 vCod_Lig)
{
    Protecao p;
    std::optional<db::Row> usu;
    p([&] { usu = altcadinteg::LeUsuario(ConexaoContas(), vCod_Lig); });
    if (!usu || usu->integer("end_imo") <= 0)
        return;
    const qint64 rua = usu->integer("end_imo");
    // Compares the street code contained in each item's text. An item without a code counts as -1,
    // which cannot match because rua is above zero here.
    for (int i = 0; i < CmbEnd_corr->count(); ++i)
        if (CodigoTextoLogradouro(CmbEnd_corr->itemText(i)).value_or(-1) == rua) {
            CmbEnd_corr->setCurrentIndex(i);
            break;
        }
    // The number is padded to five digits, so 42 is shown as 00042.
    MskNum_Corr->setText(zeros(usu->integer("num_imo"), 5).trimmed());
    TxtCompl_Corr->setText(usu->text("compl_imo").trimmed());
    // The delivery question is asked when the correspondence address is marked for change and the
    // delivery type is not already the retained one.
    if (ChkAlt_EndCorr->isChecked() && CmbTipoEntregaConta->currentText().trimmed() != kRetida)
        AlteraTipoEntregaConta();
}

void FrmAlteracaoCadastral_Integ::AlteraTipoEntregaConta()
{
    const int r = caixa::MsgBox(u("Atenção") + "\n" +
                                    u("Deseja alterar o tipo de entrega da conta para \"Retida (em outra rota)\" ?"),
                                caixa::SimNao, kTituloUsu);
    // The question comes first, so a Yes has no effect while the delivery check box is disabled.
    if (r != caixa::Yes || !ChkAlt_TipoEntregaConta->isEnabled())
        return;
    ChkAlt_TipoEntregaConta->setChecked(true);
    // Row 1 must be the item whose text is kRetida, the choice named in the question above.
    CmbTipoEntregaConta->setCurrentIndex(1);
}

} // namespace rq
