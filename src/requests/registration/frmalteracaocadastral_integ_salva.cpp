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

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

const char *kTituloSalva = "Controle de Dados";

QString agoraSalva() { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"); }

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
    const QString cobranca = CmbTipo_Cobranca->currentText().trimmed();
    return !TxtValor_a_pagar->text().trimmed().isEmpty() &&
           (cobranca == diversos::TextoCobranca(1) || cobranca == diversos::TextoCobranca(2)) &&
           diversos::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro()) > db::Dinheiro();
}

void FrmAlteracaoCadastral_Integ::CmdDiversos_Click()
{
    vEstadoSMS = vEstadoEmail = 2;
    vEnviaSMS = vEnviaEmail = false;
    auditaRecad_ = false;
    if (CmbTipo_Cobranca->currentText().trimmed().toUpper() == u("SEM COBRANÇA") &&
        LstServicos_e_Materiais->count() > 0) {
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
    pa.codRequerimento = vCodRequerimento;
    pa.smsAtivo = vSMSAtivo;
    pa.emailAtivo = vEmailAtivo;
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

void FrmAlteracaoCadastral_Integ::auditaRecadastro(db::Connection &c)
{
    if (!auditaRecad_)
        return;
    const QString ref = vRefRequerimento.trimmed();
    Grava_AuditoriaEm(c, TxtCod_Ligacao->text(), "500", "recadastramento", QString(), QString(), agoraSalva(),
                      u("Recadastramento realizado pela tela de Alteração Cadastral. Cod_Ligacao: ") +
                          TxtCod_Ligacao->text().trimmed() + ", Requerimento: " + QString::number(vNumRequerimento) +
                          "." + ref.mid(4, 2) + ref.left(4),
                      "0", "N");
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
    if (vVerificaReqLograd && txtArray_EndRequerente->text().trimmed().isEmpty()) {
        db::Rows anterior;
        if (!p([&] {
                anterior = c.query("SELECT nome_requerente, data_requerimento FROM Requerimento WHERE end_requerente = ? "
                                   "AND end_num_requerente = ? AND tipo_Requerimento = ? ORDER BY data_Requerimento DESC NULLS LAST "
                                   "LIMIT 1",
                                   {CodigoTextoLogradouro(CmbEnd_requerente->currentText().trimmed()).value_or(0),
                                    fixo::ValorNumerico(MskEnd_num_requerente->text()), vCodRequerimento});
            }))
            return;
        if (!anterior.isEmpty() &&
            caixa::MsgBox(u("Atenção...! Existe um mesmo requerimento efetuado no dia ") +
                              ParaDataHora(anterior.front().value("data_requerimento")).toString("dd/MM/yyyy") +
                              u(". Deseja prosseguir ?"),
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
    const QString auditoriaCPF = auditoriaCPF_;
    const bool gravou = requests::GravaSemCaixa(falhas_, [&] {
        vErroGravacao = false;
        auditoriaCPF_ = auditoriaCPF;
        const bool ok = gravaInsercao(c);
        transacao.reset();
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

bool FrmAlteracaoCadastral_Integ::gravaInsercao(db::Connection &c)
{
    requests::FalhasAdiadas &p = falhas_;
    const Estado &e = estado();
    const bool callCenter = vCallCenter == "S";
    const bool protocolo = vEmiteProtocolo.trimmed() == "S";
    transacao = std::make_unique<db::Transaction>(c);
    if (callCenter) {
        qint32 n = 0;
        QString ref;
        if (ligacao::LeNumeroMostrado(Txtnum_Requerimento->text(), n, ref)) {
            vNumRequerimento = n;
            vRefRequerimento = ref;
        }
    } else {
        qint32 n = 0;
        if (!p([&] { n = ligacao::Busca_Ultimo_Codigo(c, 1); }))
            return false;
        if (n == 0) {
            falhas_.aviso(u(ligacao::kErroUltimoRequerimento), caixa::Critico, kTituloSalva, true);
            return false;
        }
        vNumRequerimento = n;
        vRefRequerimento = vMesReferencia;
    }
    const QString ref = vRefRequerimento.trimmed();
    vDvRequerimento = qint16(Calcula_DVGuia(zeros(vNumRequerimento, 5) + ref.mid(4, 2) + ref.left(4)));
    const QString mostrado = ligacao::NumeroMostrado(vNumRequerimento, ref);
    if (protocolo) {
        bool existe = false;
        if (!p([&] { existe = c.scalar("SELECT 1 FROM UltNum_Protocolo WHERE indice = 1").isValid(); }))
            return false;
        if (!existe) {
            falhas_.aviso(u("Atenção...! Erro na busca do último número do protocolo. Verifique...!"), caixa::Critico,
                          kTituloSalva, true);
            return false;
        }
        if (!p([&] { vNumProtocolo = qint32(c.drawCounter("UltNum_Protocolo", "Num_Protocolo", "indice = 1")); }))
            return false;
    }
    if (!p([&] {
            Grava_AuditoriaEm(c, "0", "5", " ", " ", " ", agoraSalva(),
                              mostrado + ": " + CmbTipo_Alteracao->currentText().trimmed(), "0", "N");
            auditaRecadastro(c);
        }))
        return false;
    if (!p([&] { GravaAuditoriaCPF(c); }))
        return false;
    bool usado = false;
    if (!p([&] {
            usado = c.scalar("SELECT 1 FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                             {vNumRequerimento, ref})
                        .isValid();
        }))
        return false;
    if (usado) {
        falhas_.aviso(u("Número de requerimento já cadastrado. Verifique...!"), caixa::Critico, kTituloSalva, true);
        return false;
    }
    if (!callCenter)
        setWindowTitle(u("Alteração cadastral    (último gerado: ") + zeros(vNumRequerimento, 5) + "." + ref.mid(4, 2) +
                       ref.left(4) + "-" + QString::number(vDvRequerimento) + ")");
    if (!p([&] {
            c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, num_requerimento_orig, "
                   "data_ref_requerimento_orig, dv_requerimento, Data_CadContasConsumo, end_servico_lado_direito, "
                   "end_servico_lado_esquerdo, possui_ligacao, id_operador, ArqGeradoContasConsumo, Situacao) "
                   "VALUES (?, ?, 0, '0', ?, ?, 0, 0, 'S', ?, 'N', ?)",
                   {vNumRequerimento, ref, vDvRequerimento, kDataZeroServidor, OperadorRequerimento(e.DadosOperador),
                    situacaoCobrada() ? 1 : 0});
        }))
        return false;
    if (protocolo)
        MskNum_Protocolo->setText(zeros(vNumProtocolo, 6));
    else
        vNumProtocolo = qint32(fixo::ValorNumerico(MskNum_Protocolo->text()));
    vIndiceGuia = 0;
    vGuiasGravadas.clear();
    Atualiza_campos(c, 1, 0, QString());
    if (vErroGravacao)
        return false;
    Atualiza_campos(c, 2, 0, QString());
    if (vErroGravacao)
        return false;
    if (protocolo) {
        Atualiza_campos(c, 3, 0, QString());
        if (vErroGravacao)
            return false;
    }
    if (situacaoCobrada()) {
        Atualiza_campos(c, 4, 0, QString());
        if (vErroGravacao)
            return false;
    }
    Atualiza_campos(c, 5, 0, QString());
    if (vErroGravacao)
        return false;
    if (tabela->isTabEnabled(4) && gridRecad->rowCount() > 1 && vRecadAlterado) {
        bool pendente = false;
        if (!p([&] {
                pendente = c.scalar("SELECT 1 FROM " + tabContas(c, "RECAD_DADOS") +
                                        " WHERE tipo_reg = 3 AND ciclo = ? AND num_arq = 0 AND ano_arq = 0 AND "
                                        "cod_ligacao = ? LIMIT 1",
                                    {vCicloRecad, fixo::ValorNumerico(TxtCod_Ligacao->text())})
                               .isValid();
            }))
            return false;
        if (pendente) {
            Atualiza_campos(c, 6, vNumRequerimento, ref);
            if (vErroGravacao)
                return false;
        }
    }
    if (vSMSAtivo || vEmailAtivo) {
        vEnviaSMS = vEstadoSMS == 2 && vSMSAtivo;
        vEnviaEmail = vEstadoEmail == 2 && vEmailAtivo;
        if (vEnviaSMS || vEnviaEmail)
            Gera_MensagemSMSEmail(3, qint32(fixo::ValorNumerico(TxtCod_Ligacao->text().trimmed().left(5))),
                                  vCodRequerimento, vNumRequerimento, ref, vEnviaSMS, vEnviaEmail);
    }
    return p([&] {
        diversos::LiberaVezReq5NaGravacao(bloqueioReq5_, c, vEmiteRequerimento);
        transacao->commit();
    });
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
    if (!seguraRequerimento()) {
        caixa::MsgBox(u("Num. requerimento não encontrado, Verifique...!"), caixa::Critico, "Controle de Cadastro");
        return desiste();
    }
    const db::Row carregado = reservaReq_->linhas().front();
    vNumRequerimento = qint32(carregado.integer("Num_requerimento"));
    vRefRequerimento = carregado.text("Data_ref_requerimento").trimmed();
    const QString ref = vRefRequerimento;
    db::Connection &c = conexaoDaCarga();
    falhas_ = {};
    requests::FalhasAdiadas &p = falhas_;
    const QString auditoriaCPF = auditoriaCPF_;
    // The writes of the update, in a transaction on the hold's connection;
    // false when it must be given up (rolled back, what failed kept for
    // after the rollback).
    auto grava = [&] {
        vErroGravacao = false;
        vGuiasGravadas.clear();
        auditoriaCPF_ = auditoriaCPF;
        db::Transaction t(c);
        // The request first, in the program's order, and the update decides
        // from what is stored now: a request cancelled or concluded since
        // the window loaded it is refused with nothing written.
        db::Rows agora;
        QString recusa;
        if (!p([&] {
                try {
                    agora = requests::ReleRequerimentoParaAlterar(c, vNumRequerimento, ref, reservaReq_.get(),
                                                                  vSituacaoAberta);
                } catch (const requests::RequerimentoRecusado &e) {
                    recusa = e.texto;
                }
            }))
            return false;
        if (!recusa.isEmpty()) {
            falhas_.aviso(recusa, caixa::Critico, kTituloSalva, true);
            return false;
        }
        if (agora.isEmpty()) {
            falhas_.aviso(u("Num. requerimento não encontrado, Verifique...!"), caixa::Critico,
                          "Controle de Cadastro");
            return false;
        }
        const db::Row &lido = agora.front();
        // Only messages still queued take the requester's current contact.
        if (!p([&] {
                c.exec("UPDATE " + tabContas(c, "MensagemLog") +
                           " SET email = ?, celular = ? WHERE num_requerimento = ? AND Data_ref_requerimento = ? AND "
                           "situacao = 0",
                       {NaoNulo(txtEmailRequerente->text().trimmed()), NaoNulo(mskCelRequerente->text().trimmed()), vNumRequerimento,
                        ref});
            }))
            return false;
        if (!p([&] { GravaAuditoriaCPF(c); }))
            return false;
        if (vAlteraOrcamento ||
            (vAlteraParcelas && diversos::LeParcelas(TxtParcelas->text()) != lido.integer("parcelas"))) {
            Atualiza_Orcamento(c);
            if (vErroGravacao)
                return false;
        }
        Atualiza_campos(c, 1, 0, QString());
        if (vErroGravacao)
            return false;
        if (lido.integer("Situacao") < 2 && vAlteraOrcamento &&
            !p([&] {
                estados::moveRequerimentoLido(c, lido, estados::AcaoReq::Cobrar, situacaoCobrada() ? 1 : 0);
            }))
            return false;
        if (!p([&] {
                Checa_Modificacoes(c);
                auditaRecadastro(c);
            }))
            return false;
        Atualiza_campos(c, 5, vNumRequerimento, ref);
        if (!vErroGravacao && tabela->isTabEnabled(4) && gridRecad->rowCount() > 1 && vRecadAlterado)
            Atualiza_campos(c, 6, vNumRequerimento, ref);
        return !vErroGravacao && p([&] {
            diversos::LiberaVezReq5NaGravacao(bloqueioReq5_, c, vEmiteRequerimento);
            t.commit();
        });
    };
    // Retry does the update again whole.
    if (!requests::GravaSemCaixa(falhas_, grava))
        return desiste();
    confirmaCarga();
    EntregaEImprime(*this);
    desiste();
}

} // namespace rq
