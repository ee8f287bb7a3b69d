/*
 * Carries the customer picked in the search dialog into the request window that opened it, and
 * puts the focus back when the search is left without a pick. RegistraRetornoUsuario ties a
 * window's key to two callbacks: one leads to RetornaUsuario, which branches on Destino and writes
 * the row, the other to rtCancelado. Windows are not known by type: the rt helpers find controls
 * by object name and pass over missing ones, so a misspelt name fails silently. Order matters in
 * the two long branches, where the debt check precedes the first field written here and later
 * steps read back earlier writes.
 */
#include "requests/retornousuario.h"

#include "common/avisos.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/erros.h"
#include "common/mascaras.h"
#include "requests/connection/pedidoligacao_cliente.h"
#include "search/frmlocalizar_usuario.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace rq::requests {

namespace {

const char *chaveRetorno(Destino d)
{
    // There is no default branch, so a compiler can warn when a new Destino has no key here.
    switch (d) {
    case Destino::Diversos: return "FrmRequerimentosDiversos";
    case Destino::Revelia: return "FrmOS_Revelia";
    case Destino::AlteracaoCadastral: return "FrmAlteracaoCadastral_Integ";
    case Destino::ListagemCorresp: return "FrmLstMonitoraCorresp";
    case Destino::AddRequerente: return "FrmAddRequerente";
    case Destino::MonitoraApp: return "frmMonitoraCorrespondencia_APP";
    }
    return "";
}

// A window's control by its name, letter case aside (the old windows spell
// some names in several ways: mskTelefone, MskTelefone).
template <class T> T *rtControle(QWidget *janela, const QString &nome)
{
    // findChildren covers all descendants, so controls inside tabs and frames are found too. The
    // first match wins; nullptr means the window has no such control, and the callers then do
    // nothing.
    for (T *w : janela->findChildren<T *>())
        if (w->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// A missing control reads as empty text, just like a blank one, so a test for emptiness cannot
// tell the two apart.
QString rtTexto(QWidget *janela, const QString &nome)
{
    if (auto *c = rtControle<QLineEdit>(janela, nome))
        return TextoDigitado(c);
    if (auto *c = rtControle<QComboBox>(janela, nome))
        return c->currentText();
    return {};
}

// A combo box only moves to an entry it already holds, matched whole with letter case aside.
// Without such an entry findText gives -1, which clears the current choice.
void rtEscreve(QWidget *janela, const QString &nome, const QString &valor)
{
    if (auto *c = rtControle<QLineEdit>(janela, nome))
        PoeDigitado(c, valor);
    else if (auto *c = rtControle<QComboBox>(janela, nome))
        c->setCurrentIndex(c->findText(valor, Qt::MatchFixedString));
}

// Text already in the control stays; a control holding only blanks counts as empty and is
// overwritten.
void rtEscreveSeVazio(QWidget *janela, const QString &nome, const QString &valor)
{
    if (rtTexto(janela, nome).trimmed().isEmpty())
        rtEscreve(janela, nome, valor.trimmed());
}

void rtFoco(QWidget *janela, const QString &nome)
{
    if (auto *w = rtControle<QWidget>(janela, nome))
        w->setFocus();
}

void rtAtiva(QWidget *janela)
{
    // A window inside an MDI area sits in a QMdiSubWindow, and the area activates that parent, not
    // the window itself. A free window is activated directly.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(janela->parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        janela->activateWindow();
}

void rtFrente(QWidget *janela)
{
    janela->show();
    rtAtiva(janela);
    janela->raise();
}

// The focus back to the opening window after "Sair".
void rtCancelado(Destino destino, QWidget *j)
{
    switch (destino) {
    case Destino::Diversos:
    case Destino::Revelia:
    case Destino::AlteracaoCadastral:
        rtFoco(j, "CmdLocalizarUsuario");
        return;
    case Destino::ListagemCorresp:
        rtFoco(j, "cmdLocalizaUsuario");
        return;
    case Destino::MonitoraApp:
        rtFrente(j);
        return;
    case Destino::AddRequerente:
        return;
    }
}

// An empty control counts as different, and so does a filled one against an empty line. A window
// without Busca_Logradouro, for which rtDiversos passes an empty line, therefore gets its address
// numbers and complements handled as changed each time.
bool rtDiferente(QWidget *janela, const QString &lista, const QString &linha)
{
    const QString t = rtTexto(janela, lista).trimmed();
    return t.isEmpty() || t.toUpper() != linha.trimmed().toUpper();
}

// Route type "1" stops after the sequence; any other type goes on to sector, block and lot. The
// row's sequencia lands in MskSequencia in the first case and in MskUnidade in the second.
void rtPosicao(QWidget *janela, const db::Row &u, const QString &tipoRota)
{
    rtEscreve(janela, "Txtquadrante_zona", u.text("quadrante_zona").trimmed());
    rtEscreve(janela, "Msksub_quadrante_rota", fixo::Zeros(u.integer("sub_quadrante_rota"), 2));
    if (tipoRota == "1") {
        rtEscreve(janela, "MskSequencia", fixo::Zeros(u.integer("sequencia"), 4));
        return;
    }
    rtEscreve(janela, "Msksetor", fixo::Zeros(u.integer("setor"), 2));
    rtEscreve(janela, "Mskquadra", fixo::Zeros(u.integer("quadra"), 2));
    rtEscreve(janela, "Txtsub_quadra", u.text("sub_quadra").trimmed());
    rtEscreve(janela, "MskLote", fixo::Zeros(u.integer("lote"), 2));
    rtEscreve(janela, "Txtsub_lote", u.text("sub_lote").trimmed());
    rtEscreve(janela, "MskUnidade", fixo::Zeros(u.integer("sequencia"), 4));
}

void rtMarca(QWidget *janela, const QString &nome)
{
    if (auto *b = rtControle<QAbstractButton>(janela, nome))
        b->setChecked(true);
}

void rtNota(const db::Row &u)
{
    if (const auto aviso = ligacao::AvisoObsLigacao(u.text("obs_ligacao")))
        caixa::MsgBox(*aviso, caixa::Informacao, "Controle de Dados");
}

// The miscellaneous request and the work order without request; false when
// the connection was refused as a debt-titling record.
bool rtDiversos(QWidget *j, const db::Row &u, const InterfaceRetorno &i, bool revelia, const QString &tipoRota)
{
    rtAtiva(j);
    const qint32 cod = qint32(u.integer("cod_ligacao"));
    // Checked before any field is written, so a refusal leaves the window's contents alone. The
    // false makes RetornaUsuario keep the search open for another pick.
    if (Verifica_TitulacaoDebitos(cod, 0))
        return false;
    if (i.vSituacaoUsuario)
        i.vSituacaoUsuario(u.text("situacao"));
    rtEscreve(j, "TxtCod_Ligacao", fixo::Zeros(cod, 5));
    if (revelia && i.vCodLigRpt)
        i.vCodLigRpt(fixo::Zeros(cod, 5) + "-" + u.text("dv_ligacao").trimmed());
    if (!revelia)
        rtEscreve(j, "CmbPossuiLigacao", "SIM");
    const QString nome = u.text("nome").trimmed();
    // The name is replaced whenever it differs, letter case aside, while the phone and documents
    // below only fill blanks.
    if (rtTexto(j, "TxtNome_requerente").trimmed().isEmpty() || rtTexto(j, "TxtNome_requerente").trimmed().toUpper() != nome.toUpper())
        rtEscreve(j, "TxtNome_requerente", nome);
    const qint64 endImo = u.integer("end_imo"), numImo = u.integer("num_imo");
    // Mode 5 is called for the text it returns, the address line compared with the window's two
    // address boxes. The calls with modes 1 and 2 drop their result.
    const QString linha = i.Busca_Logradouro ? i.Busca_Logradouro(endImo, 5) : QString();
    const QString complImo = u.text("compl_imo").trimmed();
    if (rtDiferente(j, "CmbEnd_requerente", linha)) {
        if (i.Busca_Logradouro)
            i.Busca_Logradouro(endImo, 1);
        // A house number of zero or less is not written, so the controls keep what they held. A
        // changed requester address also rewrites the service number and complement, whatever the
        // later test of the service street says.
        if (numImo > 0) {
            rtEscreve(j, "MskEnd_num_requerente", QString::number(numImo));
            rtEscreve(j, "Mskend_num_servico", QString::number(numImo));
        }
        rtEscreve(j, "Txtend_compl_requerente", complImo);
        rtEscreve(j, "Txtend_compl_servico", complImo);
    }
    rtEscreveSeVazio(j, "mskTelefone", u.text("telefone"));
    rtEscreveSeVazio(j, "TxtDoc_RG", u.text("doc_rg"));
    rtEscreveSeVazio(j, "MskDoc_CIC", u.text("doc_cic"));
    rtEscreveSeVazio(j, "MskDoc_CNPJ", u.text("doc_cnpj"));
    if (rtDiferente(j, "Cmbend_servico", linha)) {
        if (i.Busca_Logradouro)
            i.Busca_Logradouro(endImo, 2);
        if (numImo > 0)
            rtEscreve(j, "Mskend_num_servico", QString::number(numImo));
        rtEscreve(j, "Txtend_compl_servico", complImo);
    }
    rtMarca(j, "ChkMapaCadastral");
    rtPosicao(j, u, tipoRota);
    rtEscreveSeVazio(j, "txtEmailRequerente", u.text("email"));
    rtEscreveSeVazio(j, "mskCelRequerente", u.text("telefone_celular"));
    // Read back from the window, not taken from cod: a window without this control gives false,
    // which skips the situation check and leads straight to Limpar_Variaveis.
    const bool comCodigo = !rtTexto(j, "TxtCod_Ligacao").trimmed().isEmpty();
    Protecao p;
    // Starts true, so that only an explicit false from the situation check clears the window.
    bool segue = true;
    if (comCodigo)
        p([&] { segue = Verifica_SituacaoLigacao(cod, u.text("situacao")); });
    if ((!comCodigo || !segue) && i.Limpar_Variaveis)
        i.Limpar_Variaveis(1, 0);
    if (!revelia && i.Preenche_RevisaoConta)
        i.Preenche_RevisaoConta();
    rtFoco(j, "CmdLocalizarUsuario");
    rtNota(u);
    if (i.verificarPosicionamentoGEO)
        i.verificarPosicionamentoGEO();
    // True even when the situation check led to Limpar_Variaveis: only the debt refusal keeps the
    // search open.
    return true;
}

void rtAlteracaoCadastral(QWidget *j, const db::Row &u, const InterfaceRetorno &i, const QString &tipoRota)
{
    rtAtiva(j);
    const qint32 cod = qint32(u.integer("cod_ligacao"));
    // While vLocEndCorr answers true the pick serves PreencheEndCorr alone; the debt check and all
    // the writes below are skipped.
    if (i.vLocEndCorr && i.vLocEndCorr()) {
        if (i.PreencheEndCorr)
            i.PreencheEndCorr(cod);
        return;
    }
    // Unlike in rtDiversos, the caller does not learn of this refusal: RetornaUsuario still calls
    // ApagaPrazosCorte and hides the search.
    if (Verifica_TitulacaoDebitos(cod, 0))
        return;
    rtEscreve(j, "TxtCod_Ligacao", fixo::Zeros(cod, 5));
    rtEscreveSeVazio(j, "TxtNome_requerente", u.text("nome"));
    const qint64 endImo = u.integer("end_imo"), numImo = u.integer("num_imo");
    // Only a blank address is filled here, where rtDiversos also replaces one that differs. The
    // service address below follows the same rule, with mode 4 instead of 2.
    if (rtTexto(j, "CmbEnd_requerente").trimmed().isEmpty()) {
        if (i.Busca_Logradouro)
            i.Busca_Logradouro(endImo, 1);
        if (numImo > 0)
            rtEscreve(j, "MskEnd_num_requerente", QString::number(numImo));
        rtEscreve(j, "Txtend_compl_requerente", u.text("compl_imo").trimmed());
    }
    rtEscreveSeVazio(j, "mskTelefone", u.text("telefone"));
    rtEscreveSeVazio(j, "TxtDoc_RG", u.text("doc_rg"));
    rtEscreveSeVazio(j, "MskDoc_CIC", u.text("doc_cic"));
    rtEscreveSeVazio(j, "MskDoc_CNPJ", u.text("doc_cnpj"));
    rtEscreveSeVazio(j, "txtEmailRequerente", u.text("email"));
    rtEscreveSeVazio(j, "mskCelRequerente", u.text("telefone_celular"));
    if (rtTexto(j, "Cmbend_servico").trimmed().isEmpty()) {
        if (i.Busca_Logradouro)
            i.Busca_Logradouro(endImo, 4);
        if (numImo > 0)
            rtEscreve(j, "Mskend_num_servico", QString::number(numImo));
        rtEscreve(j, "Txtend_compl_servico", u.text("compl_imo").trimmed());
    }
    rtFoco(j, "CmdLocalizarUsuario");
    const bool comCodigo = !rtTexto(j, "TxtCod_Ligacao").trimmed().isEmpty();
    // Called once the connection code is in the window, and before rtPosicao, so that the picked
    // row's position is written after whatever this call does.
    if (comCodigo && i.Busca_DadosUsuario)
        i.Busca_DadosUsuario();
    rtMarca(j, "ChkMapaCadastral");
    rtPosicao(j, u, tipoRota);
    Protecao p;
    bool segue = true;
    if (comCodigo)
        p([&] { segue = Verifica_SituacaoLigacao(cod, u.text("situacao")); });
    if (!comCodigo || !segue) {
        if (i.Limpar_Variaveis)
            i.Limpar_Variaveis(1, 0);
        rtFoco(j, "CmdLocalizarUsuario");
    }
    rtNota(u);
    if (comCodigo && i.abaRecadastroAtiva && i.abaRecadastroAtiva()) {
        if (i.MontaGrid_Recad)
            i.MontaGrid_Recad();
        if (i.PreencheGrid_Recad)
            i.PreencheGrid_Recad();
    }
}

} // namespace

void RetornaUsuario(Destino destino, QWidget *j, frmlocalizar_Usuario &d, const InterfaceRetorno &i)
{
    // The row is read only when the flag is set and a row is present. Otherwise u is an empty row,
    // and no branch below takes values from it.
    const bool achou = d.vSelecaoValida && d.rsUsuario.has_value();
    const db::Row u = achou ? *d.rsUsuario : db::Row();
    Protecao p;
    switch (destino) {
    case Destino::Diversos:
    case Destino::Revelia: {
        if (!achou) {
            rtFoco(j, "CmdLocalizarUsuario");
            d.Esconde();
            return;
        }
        // Stays true if the guarded call ends before giving an answer, so only a finished call
        // that returned false skips Esconde.
        bool escrito = true;
        // A refused debt-titling connection leaves the search open.
        if (p([&] { escrito = rtDiversos(j, u, i, destino == Destino::Revelia, d.vTipoRotaLeitura); }) && !escrito)
            return;
        d.Esconde();
        return;
    }
    case Destino::AlteracaoCadastral:
        if (achou)
            p([&] { rtAlteracaoCadastral(j, u, i, d.vTipoRotaLeitura); });
        else
            rtFoco(j, "CmdLocalizarUsuario");
        // Runs on each path of this branch, whether or not a customer was found.
        if (i.ApagaPrazosCorte)
            i.ApagaPrazosCorte();
        d.Esconde();
        return;
    case Destino::ListagemCorresp:
        if (achou)
            rtEscreve(j, "MskCodLigacao",
                      fixo::Zeros(u.integer("cod_ligacao"), 5) + "-" + u.text("dv_ligacao").trimmed());
        else
            rtFoco(j, "cmdLocalizaUsuario");
        d.Esconde();
        rtFoco(j, "OptPorMes");
        return;
    case Destino::AddRequerente:
        // Nothing found writes nothing.
        if (achou) {
            rtEscreve(j, "TxtCodLig", QString::number(u.integer("cod_ligacao")));
            rtEscreve(j, "TxtProp", u.text("nome_proprietario"));
        }
        d.Esconde();
        return;
    case Destino::MonitoraApp:
        if (achou) {
            // Connection 1234 with check digit 5 gives 00000012345, whose last six characters are
            // 012345. The leading zeros make sure that even a short code fills six places.
            const QString seis = "000000" + QString::number(u.integer("cod_ligacao")) + u.text("dv_ligacao").trimmed();
            rtEscreve(j, "MskCod_Ligacao", seis.right(6));
            rtFrente(j);
        }
        // The search is not hidden in this branch, found or not.
        return;
    }
}

void RegistraRetornoUsuario(Destino destino, std::function<QWidget *()> janela, InterfaceRetorno i)
{
    // The callbacks outlive this call, so they hold copies of janela and i. The window is asked
    // for at each use instead of being kept; when there is none, the hand-back does nothing, not
    // even hide the search.
    registraChamadorUsuario(chaveRetorno(destino), {[destino, janela, i](frmlocalizar_Usuario &d) {
                                                         if (QWidget *j = janela ? janela() : nullptr)
                                                             RetornaUsuario(destino, j, d, i);
                                                     },
                                                     [destino, janela] {
                                                         if (QWidget *j = janela ? janela() : nullptr)
                                                             rtCancelado(destino, j);
                                                     }});
}

} // namespace rq::requests
