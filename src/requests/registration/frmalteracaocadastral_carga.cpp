// A stored request in the simple registration-change window: the request
// search, the loading with the row held until it is saved or let go, the
// update, the consultation and its idle time-out, the cancellation and the
// listing.
#include "requests/registration/frmalteracaocadastral.h"
#include "requests/registration/frmalteracaocadastral_modificacao.h"
#include "requests/registration/altcad_leitura.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/cancelamento.h"
#include "common/consultas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "search/frmlocalizar_requerente.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

namespace rq {

namespace {

const char *const kTituloCargaSimples = "Controle de Dados";
// Used both to register the hand-back and to open the search. The two must carry the same key, or
// a chosen request would not find its way back to this window.
const char *const kChaveSimples = "FrmAlteracaoCadastral";

// An invalid or missing date gives an empty string, so the field stays blank; 5 March 2024 shows
// as "05/03/2024".
QString dataCargaSimples(const QVariant &v)
{
    const QDateTime d = ParaDataHora(v);
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

// Clears the loading flag on every way out of the load.
struct FimCargaSimples {
    // A reference, not a copy: the destructor clears the window's own carregando_.
    bool &flag;
    ~FimCargaSimples() { flag = false; }
};

} // namespace

void FrmAlteracaoCadastral::RegistraRetornos()
{
    // The lambdas capture nothing and ask aberta() at the time of the call, so the registration
    // does not depend on a window that may since have closed. With no window open the hand-back
    // does nothing.
    registraRetornoPorNumero(kChaveSimples, {[] { return static_cast<QWidget *>(aberta()); }, "Txtnum_Requerimento",
                                             "TxtNome_requerente", [](QWidget *) {
                                                 if (FrmAlteracaoCadastral *j = aberta())
                                                     j->Ve_se_existe();
                                             }});
}

// Having a hold object is not enough: one that is no longer active also answers false.
bool FrmAlteracaoCadastral::seguraRequerimento() const { return reservaReq_ && reservaReq_->ativa(); }

void FrmAlteracaoCadastral::Fecha_Tab()
{
    // With the row let go there is nothing left to time out: the timer
    // must not end the editing of the next request on screen.
    Liga_Desliga_Relogio(false, true);
    relogioArmado_ = false;
    // The loaded request's row is let go; what was not saved is not kept.
    if (!reservaReq_)
        return;
    // A failed release is swallowed so that closing goes on. The reset below runs either way, and
    // afterwards seguraRequerimento() answers false.
    try {
        reservaReq_->libera();
    } catch (...) {
    }
    reservaReq_.reset();
}

void FrmAlteracaoCadastral::Busca_Logradouro(qint64 vCod_logradouro)
{
    // A zero or negative code means no street to look for; the current selection is left alone.
    if (vCod_logradouro <= 0)
        return;
    // The list holds the operator's streets only: another municipality's
    // street is not shown.
    const int i = CmbEnd_requerente->findData(vCod_logradouro);
    // findData gives -1 when the code is absent, and setting index -1 would wipe the selection
    // instead of leaving it.
    if (i >= 0)
        CmbEnd_requerente->setCurrentIndex(i);
}

void FrmAlteracaoCadastral::Liga_Desliga_Relogio(bool vLiga, bool vDesliga)
{
    // Off is handled before on, so a call with both flags true restarts the timer. An interval of
    // zero or less means no time-out, and the timer is then not started.
    if (vDesliga)
        TimeOut->desliga();
    if (vLiga && TimeOut->intervalo() > 0)
        TimeOut->liga();
}

void FrmAlteracaoCadastral::TimeOut_Timer()
{
    if (TimeOut->intervalo() < 1)
        return;
    caixa::Beep();
    // The time-out takes the same path as the consultation button: the row is let go and the
    // editing buttons go off, while the fields are not cleared here.
    cmdconsulta_Click();
}

void FrmAlteracaoCadastral::cmdconsulta_Click()
{
    Fecha_Tab();
    for (QWidget *w : std::initializer_list<QWidget *>{CmdDiversos, CmdAdicionar_Orcamento, CmdRemover_orcamento})
        w->setEnabled(false);
    Liga_Desliga_Relogio(false, true);
    relogioArmado_ = false;
}

// Only opens the search. The chosen number comes back through the functions given in
// RegistraRetornos, which end in Ve_se_existe.
void FrmAlteracaoCadastral::CmdLocalizar_Click()
{
    Limpar_Variaveis(1);
    // The search keeps its criteria for this caller after the first use.
    frmlocalizar_Requerente::Abre(kChaveSimples, tipoRota_);
}

void FrmAlteracaoCadastral::cmdListagem_Click()
{
    Limpar_Variaveis(1);
    if (!executaAcao("FrmImpRequerimentos"))
        mostraStatus(u("Esta opção ainda não está disponível: ") + CmdListagem->objectName());
}

void FrmAlteracaoCadastral::cmdCancelar_Click()
{
    if (Txtnum_Requerimento->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("Requerimento não informado...!"), caixa::Critico, "Controle de dados");
        return;
    }
    qint32 numero = 0;
    QString ref;
    // The cancellation reads the request again under a hold of its own.
    Fecha_Tab();
    // Fecha_Tab has to come first, since this window's own hold on the row would otherwise still
    // stand when the cancellation takes its hold. A number that cannot be read skips the
    // cancellation, but the screen is still reset below.
    if (ligacao::LeNumeroMostrado(Txtnum_Requerimento->text(), numero, ref))
        Cancela_Requerimento(numero, ref, false, {}, false);
    Limpar_Variaveis(0);
    // Back to insert mode; mostraCarga is what changes this caption to "A&tualizar".
    CmdDiversos->setText("I&nserir");
    Txtnum_Requerimento->clear();
}

// Loads in stages: hold the row, check that its type exists and is of family 0, hand the hold to
// the window, then fill the screen. Each refusal returns before the window owns the hold.
void FrmAlteracaoCadastral::Ve_se_existe()
{
    // Copied before the reset, so the number typed is still at hand whatever the reset does to the
    // field.
    const QString texto = Txtnum_Requerimento->text();
    Limpar_Variaveis(0);
    carregando_ = true;
    FimCargaSimples fim{carregando_};
    Protecao p;
    bool falhou = false;
    altcad::RequerimentoSeguro seguro = altcad::SeguraMostrado(p, texto, falhou);
    // No hold means nothing to show. The second reset is done only when the attempt failed, as
    // falhou tells.
    if (!seguro.reserva) {
        if (falhou)
            Limpar_Variaveis(1);
        return;
    }
    // Owned locally until the checks pass: an early return destroys it, so a request of another
    // family never stays in reservaReq_. The references to req and tipo remain good because seguro
    // lives to the end of the method.
    std::unique_ptr<db::Reserva> reserva = std::move(seguro.reserva);
    const db::Row &req = seguro.req;
    const db::Rows &tipo = seguro.tipo;
    const qint32 numero = seguro.numero;
    const QString ref = seguro.ref;
    const qint64 codTipo = req.integer("Tipo_requerimento");
    if (tipo.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(u("Tipo de requerimento ") + zeros(codTipo, 3) + u(" não encontrado. Processo interrompido...!"),
                      caixa::Critico, kTituloCargaSimples);
        return;
    }
    const int familia = int(tipo.front().integer("tipo"));
    // Families 1 and 2 get a message naming where the request belongs; any other non-zero family
    // is turned away without one.
    if (familia != 0) {
        if (familia == 1)
            caixa::MsgBox(u("Este número de requerimento não faz parte da 'Alteração Cadastral', pois é referente à "
                            "'Pedido de Ligação'...!"),
                          caixa::Critico, kTituloCargaSimples);
        else if (familia == 2)
            caixa::MsgBox(u("Este número de requerimento não faz parte da 'Alteração Cadastral', pois é referente à "
                            "'Requerimentos Diversos'...!"),
                          caixa::Critico, kTituloCargaSimples);
        Limpar_Variaveis(1);
        return;
    }
    // A hold lost: the request is shown again as stored now.
    reserva->aoPerder([this](const QString &motivo) {
        AvisaReservaPerdida(motivo, [this] { Ve_se_existe(); }, kTituloCargaSimples);
    });
    // The hold, number and reference are set before mostraCarga, which builds its queries from
    // numeroCarga_ and refCarga_; Botao_Atualizar later saves with the same three.
    reservaReq_ = std::move(reserva);
    numeroCarga_ = numero;
    refCarga_ = ref;
    if (!p([&] { mostraCarga(req, tipo.front()); }))
        Limpar_Variaveis(1);
}

void FrmAlteracaoCadastral::mostraCarga(const db::Row &req, const db::Row &tipo)
{
    db::Connection &rc = ConexaoRequerimento();
    // Bound in the order of the placeholders in both queries below: number first, then reference.
    const db::Binds chave{numeroCarga_, refCarga_};
    const int situacao = int(req.integer("Situacao"));
    Liga_Desliga_Relogio(true, false);
    relogioArmado_ = true;

    const QString descricao = tipo.text("Descricao").trimmed();
    // The type is matched by its trimmed description, and the first match wins.
    int i = -1;
    for (int k = 0; k < CmbTipo_Alteracao->count() && i < 0; ++k)
        if (CmbTipo_Alteracao->itemText(k).trimmed() == descricao)
            i = k;
    // A type no longer active is still shown.
    if (i < 0) {
        CmbTipo_Alteracao->addItem(descricao);
        i = CmbTipo_Alteracao->count() - 1;
    }
    CmbTipo_Alteracao->setCurrentIndex(i);

    TxtNome_requerente->setText(req.text("nome_requerente").trimmed());
    Busca_Logradouro(req.integer("end_requerente"));
    if (req.integer("end_num_requerente") > 0)
        MskEnd_num_requerente->setText(QString::number(req.integer("end_num_requerente")));
    Txtend_compl_requerente->setText(req.text("end_compl_requerente").trimmed());
    TxtTelefone->setText(req.text("telefone").trimmed());
    TxtDoc_RG->setText(req.text("doc_Rg").trimmed());
    TxtDoc_CIC->setText(req.text("Doc_CIC").trimmed());
    TxtDoc_CNPJ->setText(req.text("Doc_CNPJ").trimmed());
    Txtdocumentos_apresentados->setText(req.text("documentos_apresentados").trimmed());
    Txtobservacao->setPlainText(req.text("Observacao"));
    const QString os = req.text("OSconfirmada").trimmed();
    const QString osTexto = os == "S" ? "SIM" : os == "N" ? u("NÃO") : os == "Y" ? "SIM - VISTORIA" : QString();
    // An unknown code, or a text the list lacks, leaves the selection as it was.
    if (!osTexto.isEmpty() && CmbOSConfirmada->findText(osTexto) >= 0)
        CmbOSConfirmada->setCurrentIndex(CmbOSConfirmada->findText(osTexto));
    MskData_Requerimento->setText(dataCargaSimples(req.value("data_requerimento")));
    // Padded to six digits: 123 shows as "000123". Zero means no protocol and writes nothing.
    if (req.integer("Num_Protocolo") > 0)
        MskNum_Protocolo->setText(zeros(req.integer("Num_Protocolo"), 6));
    const QString def = req.text("deferimento").trimmed();
    CmbDeferimento->setCurrentIndex(def == "S" ? CmbDeferimento->findText("SIM")
                                    : def == "N" ? CmbDeferimento->findText(u("NÃO"))
                                                 : -1);
    const QDateTime deferido = ParaDataHora(req.value("deferimento_data"));
    // A date up to 01/01/1900 counts as not filled in and is not shown.
    if (deferido.isValid() && deferido.date() > QDate(1900, 1, 1))
        Mskdeferimento_data->setText(deferido.toString("dd/MM/yyyy"));

    // The type's settings come first and the stored charge, discount and instalments after them,
    // so that what the request recorded has the last word over the type.
    tomaTipo(diversos::LeTipo(tipo));
    Define_TipoCobranca(2);
    const qint64 cobranca = req.integer("Tipo_Cobranca");
    // A code outside 0 to 3 leaves the charge as Define_TipoCobranca set it.
    if (cobranca >= 0 && cobranca <= 3) {
        const QString texto = altcadsimples::TextoCodigoCobranca(int(cobranca));
        // A charge type the type no longer offers is still shown.
        if (CmbTipo_cobranca->findText(texto) < 0)
            CmbTipo_cobranca->addItem(texto);
        CmbTipo_cobranca->setCurrentIndex(CmbTipo_cobranca->findText(texto));
    }
    const db::Dinheiro desconto = db::Dinheiro::deVariant(req.value("desconto"));
    if (desconto > db::Dinheiro())
        Txtdesconto->setText(FormataNumero(desconto, 2, false));
    TxtParcelas->setText(zeros(req.integer("parcelas"), 2));

    const db::Rows orc = rc.query("SELECT cod_servico_e_outros, qtde, valor FROM Orcamento WHERE num_requerimento = ? "
                                  "AND data_ref_requerimento = ? AND origem = 1 ORDER BY cod_servico_e_outros",
                                  chave);
    // The list is emptied only when stored lines will replace its contents; with none, it stays as
    // it stands.
    if (!orc.isEmpty())
        LstServicos_e_Materiais->clear();
    for (const db::Row &o : orc) {
        // A named variable is needed because Atualiza_Orcamento takes the quantity by non-const
        // reference.
        db::Dinheiro q = db::Dinheiro::deVariant(o.value("qtde"));
        Atualiza_Orcamento(u("Exibição"), o.integer("cod_servico_e_outros"), q, db::Dinheiro::deVariant(o.value("valor")),
                           true, {});
    }

    CmdDiversos->setText("A&tualizar");
    // The type of a stored request cannot be changed from here on.
    CmbTipo_Alteracao->setEnabled(false);
    if (situacao == 6 || situacao == 7) {
        CmdDiversos->setEnabled(false);
        editavel_ = orcamentoAlteravel_ = false;
    } else {
        CmdDiversos->setEnabled(true);
        editavel_ = true;
        // A slip already paid or in the bank freezes the budget.
        const db::Rows guia = rc.query("SELECT situacao FROM Espelho_Conta WHERE num_requerimento = ? AND "
                                       "data_ref_requerimento = ? ORDER BY indice LIMIT 1",
                                       chave);
        // Only the slip with the lowest indice is looked at. With no slip the text is empty, which
        // is neither "D" nor "B", so the budget stays changeable.
        const QString sit = guia.isEmpty() ? QString() : guia.front().text("situacao").trimmed();
        orcamentoAlteravel_ = sit != "D" && sit != "B";
        if (CmbOSConfirmada->isEnabled() && situacao >= 3)
            CmbOSConfirmada->setEnabled(false);
    }
    // Called after both branches have set editavel_ and orcamentoAlteravel_.
    habilitaOrcamento();
    if (situacao == 7) {
        caixa::MsgBox(u("Requerimento cancelado. Não será permitido alterações!"), caixa::Informacao,
                      kTituloCargaSimples);
        CmdDiversos->setEnabled(false);
        cmdCancelar->setEnabled(false);
    }
}

bool FrmAlteracaoCadastral::Botao_Atualizar()
{
    // Stopped before anything else, so the time-out cannot let the row go while the save or one of
    // its messages is under way.
    Liga_Desliga_Relogio(false, true);
    const altcadsimples::TelaSimples t = tela();
    if (recusada(t))
        return false;
    // Serves two cases, no hold on the window and a row the update did not find. It returns false
    // so that callers can return its result directly.
    const auto naoEncontrado = [this] {
        caixa::MsgBox(u("Num. requerimento não encontrado, verifique...!"), caixa::Critico, "Controle de Cadastro");
        Limpar_Variaveis(1);
        return false;
    };
    if (!reservaReq_)
        return naoEncontrado();
    altcadsimples::AtualizadoSimples r;
    Protecao p;
    bool feito = false, recarregada = false;
    {
        Ampulheta a;
        // Written through the hold's connection, re-read through the hold.
        feito = ProtegeCarga(
            p,
            [&] {
                r = altcadsimples::AtualizaRequerimentoSimples(reservaReq_->conexao(), t, numeroCarga_, refCarga_,
                                                               orcamentoAlteravel_, reservaReq_.get());
                // Confirmed only when the row was found; otherwise the method leaves through
                // naoEncontrado with nothing confirmed.
                if (r.encontrado)
                    reservaReq_->confirma();
            },
            [&] {
                // Remembers that the request was loaded again, so the failure branch below does
                // not wipe the screen just refilled.
                recarregada = true;
                Ve_se_existe();
            });
    }
    if (!feito) {
        if (!recarregada)
            Limpar_Variaveis(1);
        return false;
    }
    if (!r.encontrado)
        return naoEncontrado();
    // Emptied first so nothing from an earlier insert remains, then filled from the loaded request
    // before the printout and the final reset.
    inserido_ = {};
    inserido_.numero = numeroCarga_;
    inserido_.referencia = refCarga_;
    inserido_.cobrado = r.cobrado;
    // The rows are committed: a failed printout is only reported.
    Imprime_Req_Conta();
    Limpar_Variaveis(1);
    return true;
}

} // namespace rq
