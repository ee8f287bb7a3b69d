// Saving a registration change from the integrated window: the save
// button's questions, the insert of a new request and the update of a
// reopened one. Each save writes in one transaction on a connection that
// reaches both databases, so counters, rows, audits and notices commit or
// roll back together; no box is shown while it is open.
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "common/estados.h"
#include "common/limites.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/camposfixos.h"
#include "common/codigobarras.h"
#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "requests/common/botoes_requerimento.h"
#include "requests/common/releitura.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/impressao_janela.h"
#include "requests/misc/impressao.h"
#include "requests/registration/frmalteracaocadastral_gravacao.h"
#include "requests/registration/altcad_orcamento.h"
#include "requests/registration/salva_altcad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

const char *kTituloSalva = "Controle de Dados";

// After a kept save: the integration database is not in the transaction, so
// the last slip goes there now; then the request prints and the accounts
// side takes the change.
void EntregaEImprime(FrmAlteracaoCadastral_Integ &j)
{
    requests::EntregaUltimaGuia(qint32(fixo::ValorNumerico(j.TxtCod_Ligacao->text().left(5))),
                                j.TxtNome_requerente->text(), j.vGuiasGravadas);
    j.Imprime_Req_Conta();
    j.AtualizaContaseConsumo(j.vNumRequerimento, j.vRefRequerimento);
}

} // namespace

bool FrmAlteracaoCadastral_Integ::situacaoCobrada() const
{
    return altcadinteg::SituacaoCobrada(CmbTipo_Cobranca->currentText(), TxtValor_a_pagar->text());
}

altcadinteg::ContextoInsercao FrmAlteracaoCadastral_Integ::contextoInsercao()
{
    altcadinteg::ContextoInsercao x;
    x.callCenter = vCallCenter == "S";
    x.numeroMostrado = Txtnum_Requerimento->text();
    x.mesReferencia = vMesReferencia;
    x.emiteProtocolo = tipoReq.emiteProtocolo.trimmed() == "S";
    x.emiteRequerimento = tipoReq.emiteRequerimento;
    x.auditoriaCPF = auditoriaCPF_;
    x.cpfAnterior = MskDoc_CIC->text();
    x.cpfNovo = MskDoc_CIC_Alt->text();
    x.auditaRecadastro = auditaRecad_;
    x.recadastro = tabela->isTabEnabled(4) && gridRecad->rowCount() > 1 && vRecadAlterado;
    x.smsAtivo = config.smsAtivo;
    x.emailAtivo = config.emailAtivo;
    x.estadoSMS = vEstadoSMS;
    x.estadoEmail = vEstadoEmail;
    x.vezReq5 = &bloqueioReq5_;
    return x;
}

void FrmAlteracaoCadastral_Integ::CmdDiversos_Click()
{
    salvando_ = true;
    const auto fim = qScopeGuard([this] {
        salvando_ = false;
        if (reservaReq_ && !reservaReq_->perdida().isEmpty())
            avisaPerda(reservaReq_->perdida());
    });
    vEstadoSMS = vEstadoEmail = 2;
    vEnviaSMS = vEnviaEmail = false;
    auditaRecad_ = false;
    if (altcadinteg::SemCobrancaComServicos(CmbTipo_Cobranca->currentText(), LstServicos_e_Materiais->count())) {
        caixa::MsgBox(u("Atenção! Existem serviços com cobrança lançados para este requerimento e a forma de cobrança "
                        "esta definida como 'SEM COBRANÇA'.\r\nPara não emitir cobrança, remova os serviços listados "
                        "na aba Orçamento ou altere a forma de cobrança."),
                      caixa::Exclamacao, kTituloSalva);
        tabela->setCurrentIndex(6);
        return;
    }
    requests::PerguntaAvisos pa;
    pa.tabela = tabela;
    pa.celular = mskCelRequerente;
    pa.email = txtEmailRequerente;
    pa.familia = 0;
    pa.codRequerimento = tipoReq.codigo;
    pa.smsAtivo = config.smsAtivo;
    pa.emailAtivo = config.emailAtivo;
    pa.assunto = u("uma alteração cadastral");
    pa.titulo = kTituloSalva;
    const requests::Avisos avisos = requests::PerguntaAvisosRequerimento(pa);
    if (!avisos.segue)
        return;
    vEstadoSMS = qint16(avisos.sms);
    vEstadoEmail = qint16(avisos.email);
    if (!cmbBanco_Agencia->currentText().isEmpty()) {
        Protecao p;
        p([&] { vTamanhoContaCorrente = qint16(Busca_MascaraConta(cmbBanco_Agencia->currentText().left(3).toInt())); });
    }
    if (ChkAlt_EndCorr->isChecked() && ChkAlt_TipoEntregaConta->isEnabled() && !ChkAlt_TipoEntregaConta->isChecked()) {
        caixa::Beep();
        if (caixa::MsgBox(u("Atenção...!\rA opção de modificar o endereço de correspondência esta marcada.\r\rDeseja "
                            "modificar também o tipo de entrega de conta?"),
                          caixa::SimNao, kTituloSalva) == caixa::Yes) {
            tabela->setCurrentIndex(2);
            return;
        }
    }
    if (tabela->isTabVisible(4) && gridRecad->rowCount() > 1 && Checa_AlteracaoRecad())
        auditaRecad_ = true;
    const QString legenda = CmdDiversos->text().trimmed();
    if (legenda == "I&nserir")
        Botao_Inserir();
    else if (legenda == "A&tualizar")
        Botao_Atualizar();
    if (vCallCenter == "S" && vCallcenter_Concluido) {
        caixa::MsgBox(u("Número do requerimento: ") + vNumeroCallCenter, caixa::Informacao,
                      "CallCenter - Controle de dados");
        close();
    }
}

bool FrmAlteracaoCadastral_Integ::BloqTemporarioReq5(bool vvBloquear)
{
    Protecao p;
    if (!vvBloquear) {
        p([&] { diversos::LiberaVezReq5(bloqueioReq5_); });
        return true;
    }
    return p([&] { diversos::SeguraVezReq5(bloqueioReq5_, ConexaoRequerimento()); });
}

void FrmAlteracaoCadastral_Integ::Botao_Inserir()
{
    Ampulheta ampulheta;
    vErroGravacao = false;
    Liga_Desliga_Relogio(false, true);
    if (!Verificacao_inicial())
        return;
    if (VerificaBloqDebUsuario()) {
        Limpar_Variaveis(1);
        return;
    }
    Protecao p;
    db::Connection &c = ConexaoRequerimento();
    if (tipoReq.verificaReqLograd && txtArray_EndRequerente->text().trimmed().isEmpty()) {
        // The same look-up as the simple window's, by street, number and type.
        altcadsimples::TelaSimples t;
        t.linhaRua = CmbEnd_requerente->currentText();
        t.numero = QString::number(fixo::ValorNumerico(MskEnd_num_requerente->text()));
        t.tipo.codigo = tipoReq.codigo;
        std::optional<QDateTime> anterior;
        if (!p([&] { anterior = altcadsimples::MesmoRequerimento(c, t); }))
            return;
        if (anterior && caixa::MsgBox(u("Atenção...! Existe um mesmo requerimento efetuado no dia ") +
                                          anterior->toString("dd/MM/yyyy") + u(". Deseja prosseguir ?"),
                                      caixa::SimNao, kTituloSalva) != caixa::Yes)
            return;
    }
    // The CPF question comes before anything is held; its audit goes in
    // the transaction.
    VerificaDebitosCPF();
    // The transaction is rolled back before the lock is let go: its lease
    // is given up through the same connection, in a transaction of its own.
    auto desiste = [this] {
        Limpar_Variaveis(1);
        BloqTemporarioReq5(false);
    };
    if (vErroGravacao) {
        Limpar_Variaveis(1);
        return;
    }
    if (!BloqTemporarioReq5(true))
        return;

    // Whatever fails inside the transaction is shown once it is rolled
    // back; Retry does the insert again whole (a new number drawn).
    falhas_ = {};
    const altcadinteg::PedidoIntegrado pedido = pedidoGravado();
    const altcadinteg::ContextoInsercao ctx = contextoInsercao();
    const bool gravou = requests::GravaSemCaixa(falhas_, [&] {
        altcadinteg::Inserido feito;
        const bool ok = altcadinteg::InsereRequerimento(c, pedido, ctx, feito, falhas_);
        vErroGravacao = !ok;
        mostraInserido(feito);
        return ok;
    });
    if (!gravou)
        return desiste();
    const bool callCenter = vCallCenter == "S";
    const QString ref = vRefRequerimento.trimmed();
    if (!callCenter)
        Txtnum_Requerimento->setText(ligacao::NumeroMostrado(vNumRequerimento, ref));

    EntregaEImprime(*this);
    if (callCenter) {
        vCallcenter_Concluido = true;
        vNumeroCallCenter = Txtnum_Requerimento->text();
    }
    desiste();
}

void FrmAlteracaoCadastral_Integ::mostraInserido(const altcadinteg::Inserido &feito)
{
    if (feito.numero == 0)
        return;
    vNumRequerimento = feito.numero;
    vRefRequerimento = feito.referencia;
    vDvRequerimento = feito.dv;
    vNumProtocolo = feito.protocolo;
    vIndiceGuia = feito.guias.indice;
    vGuiasGravadas = feito.guias.gravadas;
    vEnviaSMS = feito.enviaSMS;
    vEnviaEmail = feito.enviaEmail;
    const QString ref = vRefRequerimento.trimmed();
    if (feito.numerado)
        setWindowTitle(u("Alteração cadastral    (último gerado: ") + zeros(vNumRequerimento, 5) + "." + ref.mid(4, 2) +
                       ref.left(4) + "-" + QString::number(vDvRequerimento) + ")");
    if (tipoReq.emiteProtocolo.trimmed() == "S" && vNumProtocolo > 0)
        MskNum_Protocolo->setText(zeros(vNumProtocolo, 6));
    LstServicos_e_Materiais->clearSelection();
}

void FrmAlteracaoCadastral_Integ::Botao_Atualizar()
{
    Liga_Desliga_Relogio(false, true);
    if (!Verificacao_inicial())
        return;
    vErroGravacao = false;
    VerificaDebitosCPF();
    if (vErroGravacao) {
        Limpar_Variaveis(1);
        return;
    }
    if (!BloqTemporarioReq5(true))
        return;
    Ampulheta ampulheta;
    vErroGravacao = false;
    vGuiasGravadas.clear();
    auto desiste = [this] {
        Limpar_Variaveis(1);
        BloqTemporarioReq5(false);
    };
    // A hold lost since the load still saves: the update's re-read decides
    // from the request as loaded.
    if (!reservaReq_) {
        caixa::MsgBox(u("Num. requerimento não encontrado, Verifique...!"), caixa::Critico, "Controle de Cadastro");
        return desiste();
    }
    const db::Row carregado = reservaReq_->linhas().front();
    vNumRequerimento = qint32(carregado.integer("Num_requerimento"));
    vRefRequerimento = carregado.text("Data_ref_requerimento").trimmed();
    const QString ref = vRefRequerimento;
    db::Connection &c = conexaoDaCarga();
    falhas_ = {};
    const altcadinteg::PedidoIntegrado pedido = pedidoGravado();
    const altcadinteg::ContextoInsercao ctx = contextoInsercao();
    altcadinteg::ContextoAtualizacao ca;
    ca.reserva = reservaReq_.get();
    ca.situacaoAberta = vSituacaoAberta;
    ca.alteraOrcamento = vAlteraOrcamento;
    ca.alteraParcelas = vAlteraParcelas;
    // The writes of the update, in a transaction on the hold's connection;
    // false when it must be given up (rolled back, what failed kept for
    // after the rollback).
    std::optional<db::Desatualizado> desatualizado;
    auto grava = [&] {
        altcadinteg::Atualizado feito;
        const bool ok = altcadinteg::AtualizaRequerimento(c, pedido, ctx, ca, feito, falhas_);
        vErroGravacao = !ok;
        vIndiceGuia = feito.guias.indice;
        vGuiasGravadas = feito.guias.gravadas;
        vGrupoEstorno = feito.grupos.estorno;
        vGrupoInclusao = feito.grupos.inclusao;
        desatualizado = feito.desatualizado;
        return ok;
    };
    // Retry does the update again whole.
    if (!requests::GravaSemCaixa(falhas_, grava)) {
        desiste();
        // Changed elsewhere while the hold was gone: told, with the request
        // shown as stored now.
        if (desatualizado)
            AvisaDesatualizado(*desatualizado, [this, numero = ligacao::NumeroMostrado(vNumRequerimento, ref)] {
                Txtnum_Requerimento->setText(numero);
                Ve_se_existe();
            }, kTituloSalva);
        return;
    }
    confirmaCarga();
    EntregaEImprime(*this);
    desiste();
}

} // namespace rq
