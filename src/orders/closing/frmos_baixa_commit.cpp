// The closing commit: the checks and questions first, then one transaction
// on the requests connection (which reaches the accounts database) that
// writes the order, its team, impediment, classifications and budget lines,
// moves the request on and writes what other tabs add; then the follow-ups
// (remote queue, transfer, printing) and the window's reset.
//
// Nothing is written before the transaction, so a refusal or an error leaves
// no row in either database. Questions that need nothing written (next
// inspection, each follow-up request) are asked before it begins; only the
// cancellation question is asked while it is open. Inside a caller's
// transaction (the batch returns) the commit's own is a savepoint and ends
// nothing of the caller's.

#include "orders/closing/baixa_commit.h"
#include "orders/closing/frmos_baixa.h"
#include "orders/returns/critica.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/ligacao_criada.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/mascaras.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/lote.h"
#include "platform/db/trava.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <optional>

namespace rq {

namespace {

const char *kTituloCommit = "Controle de Dados";

bool bcVazia(const QLineEdit *c) { return TextoDigitado(c).trimmed().isEmpty(); }
int bcValor(const QLineEdit *c) { return TextoDigitado(c).trimmed().toInt(); }

// A date box as stored: the server's zero date when empty.
QVariant bcData(const QLineEdit *c)
{
    if (bcVazia(c))
        return kDataZeroServidor;
    const QDate d = baixa::DataDaCaixa(c->text());
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

// An hour box as stored: the time on the server's zero date.
QVariant bcHora(const QLineEdit *c)
{
    const QTime t = baixa::HoraDaCaixa(c->text());
    return QDateTime(kDataZeroServidor.date(), t.isValid() ? t : QTime(0, 0));
}

const char *kCancelaPorVistoria = "Atenção...! Última ORDEM DE SERVIÇO para VISTORIA baixada como indeferido. O "
                                  "sistema irá cancelar o requerimento. Confirma?";

// The cancellation question came up inside the transaction: the closing is
// rolled back, the question asked with nothing held, and done again.
struct PerguntaCancelamento {};

} // namespace

struct FrmOS_Baixa::PassosCommit {
    bool executada = true;
    // Questions answered before the transaction.
    bool liberaVistoria = false;
    // The request's cancellation by its last inspection, once asked.
    std::optional<bool> cancelaPorVistoria;
    QString numeroVistoria;
    bool grava530 = false, gravaAdicional10 = false;
    struct Seguinte {
        int tipo = 0;
        QString descricao, solicitante, observacao;
    };
    QVector<Seguinte> seguintes;
    bool criouSeguinte = false;
};

void FrmOS_Baixa::inserirRelatorioCritica(const QString &os, const QString &texto, int grupo, const QString &tipoReq)
{
    Protecao p;
    p([&] { retorno::inserirRelatorioCritica(*this, os, texto, grupo, tipoReq); });
}

void FrmOS_Baixa::recusaCommit(const QString &critica, const QString &texto, int aba, QWidget *foco, bool beep,
                               const QString &osCritica)
{
    if (beep)
        caixa::Beep();
    if (!critica.isEmpty() && modoRemoto()) {
        inserirRelatorioCritica(osCritica.isNull() ? MskNum_OS->text() : osCritica, critica, 99, " ");
        vErroBaixaRemota = true;
    } else {
        caixa::MsgBox(texto, caixa::Critico, kTituloCommit);
    }
    if (aba >= 0)
        Tabela->setCurrentIndex(aba);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
}

void FrmOS_Baixa::cmdAtualizar_Click()
{
    vRespostaErro = 0;
    Ampulheta ampulheta;
    vBaixaRemotaOK = vErroBaixaRemota = vTransferirAposBaixa = false;
    vNumReqNovo = 0;
    vDataRefNovo.clear();
    vAvisoReligacao = false;
    PassosCommit p;
    vProssegueTrocaMenor.reset();
    const auto esquece = qScopeGuard([this] {
        vControle26Commit.reset();
        vInformaContasCommit.reset();
    });
    db::Connection &c = *estado().Conexao_Requerimento;
    // The checks and questions read too: a read that fails there is the
    // translator's, as a failure of the save is, and Retry runs them again
    // from the start; once they passed, a Retry of the save does not ask
    // them again.
    bool conferido = false;
    for (;;) {
        try {
            if (!conferido) {
                p = PassosCommit();
                if (!validaCommit(p) || !perguntasCommit(p))
                    return;
                conferido = true;
            }
            if (!gravaCommit(c, p)) {
                vTransacao.reset();
                return;
            }
            break;
        } catch (const db::Desatualizado &e) {
            // A box the clerk changed was changed elsewhere too: told, and
            // the order shown as stored now.
            vTransacao.reset();
            recusaCommit(e.texto(), e.texto(), -1, MskNum_OS);
            if (!modoRemoto())
                Ve_se_existe();
            return;
        } catch (const PerguntaCancelamento &) {
            vTransacao.reset();
            p.cancelaPorVistoria = caixa::MsgBox(u(kCancelaPorVistoria), caixa::SimNao, kTituloCommit) == caixa::Yes;
            continue;
        } catch (const PerguntaTrocaMenor &) {
            vTransacao.reset();
            if (!perguntaTrocaMenor())
                return;
            continue;
        } catch (const std::exception &e) {
            vTransacao.reset();
            Trata_Erro(vRespostaErro, vContaErro, DescricaoFalha(e));
            vvRetornoBaixaOSErro = true;
            if (vRespostaErro == 4) {
                ++vContaErro;
                continue;
            }
            if (vRespostaErro == 1 || vRespostaErro == 2) {
                if (modoRemoto()) {
                    inserirRelatorioCritica(MskNum_OS->text(), u("Erro na execução: ") + DescricaoFalha(e), 99, " ");
                    vErroBaixaRemota = true;
                } else {
                    caixa::MsgBox("Processo interrompido...!", caixa::Informacao, kTituloCommit);
                }
                MskNum_OS_GotFocus();
                MskNum_OS->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
    aposCommit(p);
}

// Steps 1 to 14: the checks; nothing is written.
bool FrmOS_Baixa::validaCommit(PassosCommit &p)
{
    if (vNumOS.trimmed().isEmpty()) {
        recusaCommit("Nenhuma OS informada.", "Nenhuma OS informada. Verifique...!", 0, MskNum_OS, true, "-");
        return false;
    }
    // The hours setting, and the dates' one when the reset after the closing
    // will look at it, in one round trip.
    const bool leDatas = !chkManterData->isChecked();
    const QStringList controles =
        LeControles(estado().Sistema_Requerimento, "CONTROLE", leDatas ? QList<int>{30, 26} : QList<int>{30});
    if (leDatas)
        vControle26Commit = controles.value(1);
    if (!Verifica_HorasOS(controles.value(0)))
        return false;
    // A typed value its column cannot hold is refused here, never by the database.
    QList<QLineEdit *> caixas{MskVeiculoKm, TxtLacreHD, TxtDuracao, MskLeitura_hidrometro, MskLeitura_hidrometroAnt,
                              TxtObservacao};
    for (QLineEdit *caixa : caixas + caixasNumericas_) {
        if (const QString recusa = recusaDaCaixa(caixa); !recusa.isEmpty()) {
            recusaCommit(recusa, recusa, 0, caixa, true);
            return false;
        }
    }
    if (bcVazia(MskData_OS_Termino)) {
        caixa::MsgBox(u("Informe uma data de término...!"), caixa::Informacao, kTituloCommit);
        MskData_OS_Termino->clear();
        MskData_OS_Termino->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (CmbDeferimento->currentIndex() < 0 && CmbDeferimento->count() > 0) {
        CmbDeferimento->setCurrentIndex(0);
        CmbDeferimento_Click();
    }
    p.executada = CmbDeferimento->currentText().trimmed() != u("NÃO");
    if (!p.executada) {
        if (bcVazia(TxtObservacao)) {
            recusaCommit(u("É necessário informar alguma observação quando a OS for indeferida."),
                         u("É necessário informar alguma observação quando a OS for indeferida. Verifique...!"), 0,
                         TxtObservacao);
            return false;
        }
        if (Cmbimpedimentos->currentIndex() < 0) {
            caixa::Beep();
            caixa::MsgBox(u("É necessário informar algum impedimento quando a OS for indeferida. Verifique...!"),
                          caixa::Critico, kTituloCommit);
            Tabela->setCurrentIndex(0);
            Cmbimpedimentos->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }

    // 6: the residue a meter exchange leaves.
    if (temLinha(rsUsuario) && TxtNum_hidrometro->text().trimmed() != rsUsuario.text("hidrometro").trimmed() &&
        !bcVazia(MskLeitura_hidrometroAnt)) {
        const qint64 final = MskLeitura_hidrometroAnt->text().trimmed().toLongLong();
        qint64 ultima = 0;
        if (final != 0) {
            ultima = rsUsuario.text("leitura14").left(9).trimmed().toLongLong();
            const db::Rows l = estado().Conexao_Contas->query(
                "SELECT leitura, data_leitura FROM leitura_e_outros WHERE cod_ligacao = ? AND data_ref = ? AND "
                "cod_servico = 1 AND situacao <> '0' LIMIT 1",
                {rsUsuario.integer("cod_ligacao"), vData_RefProc});
            const QDate exec = baixa::DataDaCaixa(MskData_OS_Executado->text());
            if (!l.isEmpty() && l.front().dateTime("data_leitura").date() < exec)
                ultima = l.front().integer("leitura");
        }
        const qint64 residuo = final - ultima;
        if (residuo > rsUsuario.integer("Cons_medio") &&
            caixa::MsgBox(u("Atenção...!\n\nO RESÍDUO gerado pelo lançamento da troca de hidrômetro foi \nMAIOR que a "
                            "MÉDIA (") +
                              QString::number(residuo) + u("m3)\n\nConfirma a leitura do hidrômetro ANTIGO: ") +
                              MskLeitura_hidrometroAnt->text() + "?",
                          caixa::SimNao, kTituloCommit) != caixa::Yes)
            return false;
    }

    // 7: the follow-up requests this closing raises.
    if (lstTipo_RequerimentoOS->count() > 0 && lstTipo_RequerimentoOS->isEnabled()) {
        QStringList linhas;
        for (int i = 0; i < lstTipo_RequerimentoOS->count(); ++i)
            linhas << " - " + lstTipo_RequerimentoOS->item(i)->text().left(34);
        if (caixa::MsgBox(u("ATENÇÃO!\rA baixa dessa O.S está solicitando a emissão de uma O.S para o(s) serviço(s) "
                            "abaixo.\r\r") +
                              linhas.join("\r") + u("\r\rConfirma a emissão?"),
                          caixa::SimNao, "Controle de emissão de O.S") != caixa::Yes) {
            caixa::MsgBox("Processo interrompido!", caixa::Informacao, "Controle de emissão de O.S");
            return false;
        }
    }

    // 8: a connection that depends on a master one.
    if (!oculto(CmdAddHidrom_Mestre)) {
        if (bcVazia(mskCodLigacao_HidromMestre)) {
            recusaCommit(u("Código de ligação mestre em branco."),
                         u("É necessário informar o código da ligação mestre. Verifique...!"), 0, CmdAddHidrom_Mestre);
            return false;
        }
        if (vControle043.trimmed() != "03" && bcVazia(TxtNum_hidrometro)) {
            const QString t = u("É necessário informar o número do hidrômetro por se tratar de uma ligação dependente de "
                                "uma ligação mestre.");
            caixa::Beep();
            if (modoRemoto()) {
                inserirRelatorioCritica(MskNum_OS->text(), t, 99, " ");
                vErroBaixaRemota = true;
            } else if (!vOSVistoria) {
                caixa::MsgBox(t + " Verifique...!", caixa::Critico, kTituloCommit);
            }
            if (!vOSVistoria) {
                Tabela->setCurrentIndex(0);
                TxtNum_hidrometro->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
    }

    // 9 and 10: who executed it, when, and the map position.
    if (p.executada) {
        if (bcVazia(MskData_OS_Executado) || LstEquipeExec->selectedItems().isEmpty()) {
            recusaCommit(u("É necessário informar a data da execução e quem a executou."),
                         u("É necessário informar a data da execução e quem a executou. Verifique...!"), 0,
                         MskData_OS_Executado);
            return false;
        }
        if (!oculto(Txtquadrante_zona)) {
            const bool exigido = vPossuiLigacao.trimmed() == "N" && vPedidoLigacao && vNivelIntegSist >= 1 &&
                                 (vInformaContasConsumo.trimmed() == "T" || vInformaContasConsumo.trimmed() == "A");
            const QString zona = Txtquadrante_zona->text().trimmed();
            const QString incompleto = u("Mapa cadastral incompleto.");
            const QString semMapa = u("É necessário informar o mapa cadastral.");
            if (vTipoRotaLeit.trimmed() == "1") {
                const bool algum = !zona.isEmpty() || bcValor(Msksub_quadrante_rota) > 0 || bcValor(MskSequencia) > 0;
                if (algum) {
                    if (zona.isEmpty() || bcValor(Msksub_quadrante_rota) == 0 || bcValor(MskSequencia) == 0) {
                        recusaCommit(incompleto, incompleto + " Verifique...!", 0, Txtquadrante_zona);
                        return false;
                    }
                } else if (exigido) {
                    caixa::Beep();
                    if (modoRemoto()) {
                        inserirRelatorioCritica(MskNum_OS->text(), semMapa, 99, " ");
                        vErroBaixaRemota = true;
                        Tabela->setCurrentIndex(0);
                        Txtquadrante_zona->setFocus(Qt::OtherFocusReason);
                        return false;
                    }
                    if (!vOSVistoria) {
                        caixa::MsgBox(semMapa + " Verifique...!", caixa::Critico, kTituloCommit);
                        return false;
                    }
                }
            } else {
                const bool algum = !zona.isEmpty() || !bcVazia(Mskquadra) || !bcVazia(Msklote) ||
                                   bcValor(Msksub_quadrante_rota) > 0 || bcValor(Msksetor) > 0;
                if (algum) {
                    if (zona.isEmpty() || bcVazia(Mskquadra) || bcVazia(Msklote) || bcVazia(Msksub_quadrante_rota) ||
                        bcVazia(Msksetor)) {
                        recusaCommit(incompleto, incompleto + " Verifique...!", 0, Txtquadrante_zona);
                        return false;
                    }
                } else if (exigido) {
                    recusaCommit(semMapa, semMapa + " Verifique...!", 0, Txtquadrante_zona);
                    return false;
                }
            }
            if (!zona.isEmpty() && !vRequerimentoConcluido && vPedidoLigacao && vNivelIntegSist > 0 &&
                (vInformaContasConsumo.trimmed() == "A" || vInformaContasConsumo.trimmed() == "T") &&
                vPossuiLigacao.trimmed() == "N") {
                const bool rota1 = vTipoRotaLeit.trimmed() == "1";
                const bool ok =
                    rota1 ? Existe_RotaLeitura(zona, bcValor(Msksub_quadrante_rota), 0, 0) &&
                                Busca_LigacaoMapa(zona, bcValor(Msksub_quadrante_rota), 0, 0, "0", 0, "0",
                                                  bcValor(MskSequencia))
                          : Existe_RotaLeitura(zona, bcValor(Msksub_quadrante_rota), bcValor(Msksetor), bcValor(Mskquadra)) &&
                                Busca_LigacaoMapa(zona, bcValor(Msksub_quadrante_rota), bcValor(Msksetor),
                                                  bcValor(Mskquadra), Txtsub_quadra->text().trimmed(), bcValor(Msklote),
                                                  Txtsub_lote->text().trimmed(), bcValor(MskSequencia));
                if (!ok) {
                    Tabela->setCurrentIndex(0);
                    Txtquadrante_zona->setFocus(Qt::OtherFocusReason);
                    return false;
                }
            }
        }
    }

    // 11: economies are stored as "000", never empty (read so by the
    // writers, see baixa::EconomiaDaCaixa).

    // 12: registration-change items.
    if (ChkAlt_Economias->isChecked()) {
        const std::pair<QLineEdit *, QLineEdit *> categorias[] = {{MskEconomia_dom2, msktipo_dom},
                                                                  {MskEconomia_com2, msktipo_com},
                                                                  {MskEconomia_ind2, msktipo_ind},
                                                                  {MskEconomia_pub2, msktipo_pub},
                                                                  {MskEconomia_out2, msktipo_out}};
        int soma = 0;
        for (const auto &[eco, tipo] : categorias) {
            for (QLineEdit *b : {eco, tipo})
                if (bcVazia(b))
                    b->setText("000");
            if (eco->text().trimmed() == "000")
                tipo->setText("000");
            soma += bcValor(eco);
        }
        if (soma == 0) {
            if (modoRemoto()) {
                inserirRelatorioCritica(MskNum_OS->text(), u("É necessário informar alguma econômia."), 99, " ");
                vErroBaixaRemota = true;
            } else {
                caixa::MsgBox(u("É necessário informar alguma economia. Verifique...!"), caixa::Critico, kTituloCommit);
            }
            Tabela->setCurrentIndex(6);
            MskEconomia_dom2->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    if (ChkAlt_Servico->isChecked() && CmbServico->currentIndex() < 0) {
        recusaCommit(u("É necessário informar o serviço."), u("É necessário informar o serviço. Verifique...!"), 6,
                     CmbServico, false);
        return false;
    }
    if (ChkAlt_TipoCobranca->isChecked() && Cmb_AltTipo_Cobranca->currentIndex() < 0) {
        recusaCommit(u("É necessário informar o tipo de cobrança."),
                     u("É necessário informar o tipo de cobrança. Verifique...!"), 6, Cmb_AltTipo_Cobranca, false);
        return false;
    }

    // 13: economies against a meter exchange (written in the transaction).
    const QString hidrometro = TxtNum_hidrometro->text();
    if (vAlteraEconomiaBaixa && vTipoAlteraEconomia && !hidrometro.trimmed().isEmpty() &&
        hidrometro != rsUsuario.text("Hidrometro")) {
        const auto tres = [](qint64 v) { return QString::number(v).rightJustified(3, '0'); };
        if (tres(rsUsuario.integer("economia_dom")) == baixa::EconomiaDaCaixa(MskEconomia_domiciliar->text()) &&
            tres(rsUsuario.integer("tipo_dom")) == baixa::EconomiaDaCaixa(MskTipo_Domiciliar->text())) {
            if (caixa::MsgBox(u("Atenção...!\r\rNúmero do hidrômetro modificado.\nVerifique o tipo de "
                                "economia/sub-categoria!\r\rDeseja continuar sem alteração?\n"),
                              caixa::SimNao, kTituloCommit) != caixa::Yes) {
                Tabela->setCurrentIndex(0);
                MskEconomia_domiciliar->setFocus(Qt::OtherFocusReason);
                return false;
            }
            p.grava530 = true;
        }
        p.gravaAdicional10 = true;
    }
    // 14: the additional fields checked (and their question asked) before any row is held.
    if (vTemDadosAdicionais && ganchosCommit.Valida_DadosAdicionais && !ganchosCommit.Valida_DadosAdicionais())
        return false;
    return true;
}

// Questions that need nothing written, asked before any row is locked.
bool FrmOS_Baixa::perguntasCommit(PassosCommit &p)
{
    if (p.executada && vReqControle050 &&
        caixa::MsgBox(u("Liberar próxima vistoria automáticamente caso exista?"), caixa::SimNao, kTituloCommit) ==
            caixa::Yes) {
        p.liberaVistoria = true;
        p.numeroVistoria = baixa::NumeroRequerimentoImpressao(qint32(rsRequerimento.integer("num_requerimento")),
                                                              rsRequerimento.text("data_ref_requerimento"));
    }
    if (lstTipo_RequerimentoOS->count() > 0 && lstTipo_RequerimentoOS->isEnabled())
        for (int i = 0; i < lstTipo_RequerimentoOS->count(); ++i) {
            const QString l = lstTipo_RequerimentoOS->item(i)->text();
            const qsizetype cerquilha = l.indexOf('#'), cifrao = l.indexOf('$'), arroba = l.indexOf('@');
            PassosCommit::Seguinte s;
            s.descricao = l.left(cerquilha).trimmed();
            s.solicitante = l.mid(cerquilha + 1, cifrao - cerquilha - 1).trimmed();
            s.observacao = l.mid(cifrao + 1, arroba - cifrao - 1).trimmed();
            s.tipo = l.right(3).trimmed().toInt();
            bool cria = caixa::MsgBox(u("Atenção...! A baixa desta OS gera a criação de uma nova OS\rDeseja prosseguir?"),
                                      caixa::SimNao, "Controle de OS") == caixa::Yes;
            if (!cria)
                cria = caixa::InputBox(u("Se Você realmente deseja NÂO criar uma nova OS na baixa desta, digite "
                                         "CONFIRMADO."))
                           .toUpper() != "CONFIRMADO";
            if (cria)
                p.seguintes.push_back(s);
        }
    return true;
}

QVariant FrmOS_Baixa::mapaDasCaixas() const
{
    return baixa::TextoMapaCadastral(vTipoRotaLeit, Txtquadrante_zona->text(), TextoDigitado(Msksub_quadrante_rota),
                                     TextoDigitado(Msksetor), TextoDigitado(Mskquadra), Txtsub_quadra->text(),
                                     TextoDigitado(Msklote), Txtsub_lote->text(), TextoDigitado(MskSequencia));
}

db::Rows FrmOS_Baixa::lidoComOS(db::Connection &c, const QString &sql, const db::Binds &binds)
{
    for (auto i = vLidosComOS.begin(); i != vLidosComOS.end(); ++i)
        if (i->first.sql == sql && i->first.binds == binds) {
            const db::Rows r = std::move(i->second);
            vLidosComOS.erase(i);
            return r;
        }
    return c.query(sql, binds);
}

// Steps 15 to 35 in one transaction; false when a step refused (the
// caller rolls back).
bool FrmOS_Baixa::gravaCommit(db::Connection &c, PassosCommit &p)
{
    // What the transaction read ahead goes with it, however it ends.
    vLidosComOS.clear();
    const auto esquece = qScopeGuard([this] { vLidosComOS.clear(); });
    vTransacao = std::make_unique<db::Transaction>(c);
    const db::Dialect &d = c.dialect();
    const qint32 nOS = numOS(), aOS = anoOS();
    const db::Binds chaveOS{nOS, aOS};
    const QString agora = textoDataHora(QDateTime::currentDateTime());
    const QString operador = estado().DadosOperador.left(10);

    // 16: the order's request and then the order as they are now, held
    // until the end (the request first, as every writer of both holds
    // them); a row another workstation holds (its lease on SQLite) refuses
    // as the translator's "registro bloqueado", told after the rollback.
    // The request is the one the window loaded the order of; of an order
    // number issued twice, without a load, the lowest (as the load takes it).
    const db::Rows dono =
        temLinha(rsOS) && rsOS.integer("num_os") == nOS && rsOS.integer("ano_os") == aOS
            ? db::Rows{rsOS}
            : c.query("SELECT num_requerimento, data_ref_requerimento FROM OS WHERE num_os = ? AND ano_os = ? ORDER BY "
                      "num_requerimento NULLS LAST, data_ref_requerimento NULLS LAST LIMIT 1",
                      chaveOS);
    // The request type's settings the steps below use, and the reads keyed
    // by the order (no step before them writes their tables), in the same
    // round trip.
    const QString critica = "SELECT Cod_critica FROM " + c.tableName("CONTAS", "Critica_leitura_OS") +
                            " WHERE Num_OS = ? AND Ano_OS = ? ORDER BY Cod_critica LIMIT 1";
    std::vector<db::Rows> ajustes;
    db::Rows rq;
    if (!dono.isEmpty()) {
        const db::Binds chaveDono{dono.front().value("num_requerimento"), dono.front().value("data_ref_requerimento")};
        const std::vector<db::Read> junto{
            {"SELECT resposta_vistoria, Resposta_Vistoria_ObsReq, cod_supervisor_os, supervisionar, TrataHD_Dif, "
             "Informa_Contas_e_Consumo FROM tipo_requerimento WHERE cod_requerimento = (SELECT tipo_requerimento FROM "
             "Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?)",
             chaveDono},
            {critica, chaveOS},
            {kExisteAdicional02, chaveOS},
            {kExisteAdicional07, chaveOS},
            {kRespostasVistoria, chaveOS},
            // Keyed as the satellites' step asks for it.
            {kPedidoLigacaoCommit,
             {qint32(dono.front().integer("num_requerimento")), dono.front().text("data_ref_requerimento")}}};
        try {
            rq = {estados::seguraRequerimento(
                c, {qint32(dono.front().integer("num_requerimento")), dono.front().text("data_ref_requerimento")},
                estados::AcaoReq::BaixaDaOS, {}, nullptr, junto, &ajustes)};
        } catch (const estados::EstadoMudou &) {
            // Gone: refused below as not found.
        }
        for (size_t i = 1; i < ajustes.size(); ++i)
            vLidosComOS.push_back({junto[i], ajustes[i]});
    }
    // Restricted to the request held above, so the order written is the one
    // whose request is held even where an order number was issued twice.
    db::Rows os;
    if (!dono.isEmpty()) {
        try {
            os = {estados::seguraOS(c,
                                    {nOS, aOS,
                                     estados::ChaveReq{qint32(dono.front().integer("num_requerimento")),
                                                       dono.front().text("data_ref_requerimento")}},
                                    estados::AcaoOS::Baixar)};
        } catch (const estados::EstadoMudou &) {
            // Gone: refused just below.
        }
    }
    if (os.isEmpty()) {
        vTransacao.reset();
        recusaCommit(u("Número de O.S. não encontrada."), u("Número de OS não encontrada. Verifique...!"), -1, MskNum_OS,
                     true, "");
        return false;
    }
    // Another workstation committed a closing of this order after it was
    // loaded here: refused, so this clerk sees it before replacing it.
    if (!rsOS.names().isEmpty() && baixa::AlteradaDesdeACarga(rsOS, os.front())) {
        vTransacao.reset();
        recusaCommit(u("O.S baixada ou alterada em outra estação depois de carregada."),
                     u("Esta OS foi baixada ou alterada em outra estação depois de carregada nesta tela. Carregue-a "
                       "novamente e confira antes de gravar. Verifique...!"),
                     -1, MskNum_OS);
        return false;
    }
    rsOS = os.front();
    vNumRequerimentoOS = qint32(rsOS.integer("num_requerimento"));
    vDataRefRequerimentoOS = rsOS.text("data_ref_requerimento");
    const db::Binds chaveReq{vNumRequerimentoOS, vDataRefRequerimentoOS};
    // The order's whole key: its number alone may name another request's.
    const db::Binds chaveOSReq = chaveOS + chaveReq;
    if (rq.isEmpty()) {
        vTransacao.reset();
        recusaCommit(u("Número de requerimento não encontrado."), u("Número de requerimento não encontrado. Verifique...!"),
                     -1, MskNum_OS);
        return false;
    }
    // Concluded, cancelled or transferred on another workstation since the
    // load: the clerk was never told that a correction would only be filed
    // with the request. Told now from the row held, nothing written.
    {
        const int sitAgora = int(rq.front().integer("Situacao"));
        const bool concluido = sitAgora == 7 || sitAgora == 6 ||
                               (sitAgora == 5 && rq.front().text("ArqGeradoContasConsumo").trimmed() == "S");
        if (concluido && !vRequerimentoConcluido) {
            vTransacao.reset();
            recusaCommit(u("Requerimento concluído em outra estação depois de carregada."),
                         u("ATENÇÃO...! O requerimento desta OS foi concluído, cancelado ou transferido em outra "
                           "estação depois de carregada nesta tela: qualquer modificação ficará apenas arquivada no "
                           "requerimento. Carregue-a novamente e confira antes de gravar."),
                         -1, MskNum_OS);
            return false;
        }
        // Moved on elsewhere since the load (another order of it closed,
        // its orders issued): the closing rules decided from a state that
        // is no longer there.
        if (temLinha(rsRequerimento) && rsRequerimento.integer("num_requerimento") == vNumRequerimentoOS &&
            rsRequerimento.text("data_ref_requerimento") == vDataRefRequerimentoOS &&
            int(rsRequerimento.integer("Situacao")) != sitAgora) {
            vTransacao.reset();
            const QString t = estados::EstadoMudou::doRequerimento({vNumRequerimentoOS, vDataRefRequerimentoOS},
                                                                    estados::descricaoRequerimento(sitAgora))
                                  .texto();
            recusaCommit(t, t, -1, MskNum_OS);
            return false;
        }
    }
    rsRequerimento = rq.front();
    vAjustesTipo = ajustes.empty() ? db::Row() : ajustes.front().value(0);
    const int tipoReq = int(rsRequerimento.integer("tipo_requerimento"));
    baixa::EstadoPedido req;
    req.situacao = int(rsRequerimento.integer("Situacao"));
    req.arqGerado = rsRequerimento.text("ArqGeradoContasConsumo").trimmed();
    req.deferimento = rsRequerimento.text("deferimento");
    req.observacao = rsRequerimento.text("Observacao");

    // 13 and 14, written with the rest.
    if (p.grava530)
        Grava_AuditoriaEm(c, QString::number(rsUsuario.integer("cod_ligacao")), "530", " ", "", "", agora,
                          "Economia Dom: " + baixa::EconomiaDaCaixa(MskEconomia_domiciliar->text()) +
                              " e Tipo Dom: " + baixa::EconomiaDaCaixa(MskTipo_Domiciliar->text()),
                          "0", "N", operador, estado().NomeExecutavel, objectName());
    if (p.gravaAdicional10)
        c.write("INSERT INTO OS_ADICIONAL10 (Num_os, Ano_os, Num_requerimento, Data_ref_requerimento, Cod_ligacao, "
               "Economia_dom, Tipo_dom, Economia_com, Tipo_com, Economia_ind, Tipo_ind, Economia_pub, Tipo_pub, "
               "Economia_out, Tipo_out) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {nOS, aOS, vNumRequerimentoOS, vDataRefRequerimentoOS.toInt(), rsUsuario.integer("cod_ligacao"),
                bcValor(MskEconomia_domiciliar), bcValor(MskTipo_Domiciliar), bcValor(MskEconomia_Comercial),
                bcValor(MskTipo_Comercial), bcValor(MskEconomia_Industria), bcValor(MskTipo_Industria),
                bcValor(MskEconomia_Publica), bcValor(MskTipo_Publica), bcValor(MskEconomia_Outros),
                bcValor(MskTipo_Outros)});
    if (vTemDadosAdicionais && ganchosCommit.Grava_DadosAdicionais && !ganchosCommit.Grava_DadosAdicionais(c))
        return false;

    // 17
    if (ganchosCommit.VerificaParametrizacaoRespVistoria)
        ganchosCommit.VerificaParametrizacaoRespVistoria(vAjustesTipo);
    // 18: a meter already on another connection.
    const QString hidrometro = TxtNum_hidrometro->text().trimmed();
    const QString informa = vInformaContasConsumo.trimmed();
    if (!hidrometro.isEmpty() && !vRequerimentoConcluido && vNivelIntegSist > 0 && (informa == "T" || informa == "A") &&
        ganchosCommit.ChecaHidrExistente) {
        const qint64 excluir = vPossuiLigacao.trimmed() == "N" ? 0 : rsRequerimento.integer("cod_ligacao");
        if (ganchosCommit.ChecaHidrExistente(c, hidrometro, excluir)) {
            vTransacao.reset();
            TxtNum_hidrometro->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }

    // 19: the executing team, rewritten (its rows in one statement).
    c.write("DELETE FROM OS_EQUIPE WHERE num_os = ? AND ano_os = ?", chaveOS);
    db::Binds escolhidos;
    for (int i = 0; i < LstEquipeExec->count(); ++i)
        if (LstEquipeExec->item(i)->isSelected())
            escolhidos << codigoItem(LstEquipeExec->item(i));
    // Held so a delete of the team or member waits for this order (the
    // holds go in the round trip of the first members' read).
    db::holdParentsAhead(c, c.tableName({}, "equipe"), OptPorEquipe->isChecked() ? "cod_equipe" : "cod_membro_exec",
                         escolhidos);
    QVector<db::Binds> equipe;
    for (const QVariant &escolhido : std::as_const(escolhidos)) {
        const qint64 codigo = escolhido.toLongLong();
        const db::Rows membros =
            OptPorEquipe->isChecked()
                ? c.query("SELECT cod_equipe, cod_membro, cod_membro_exec FROM equipe WHERE cod_equipe = ?", {codigo})
                : c.query("SELECT equipe.cod_equipe, equipe.cod_membro, equipe.cod_membro_exec FROM equipe_membro, "
                          "equipe WHERE equipe.cod_membro_exec = equipe_membro.cod_membro AND equipe.cod_membro_exec = ? "
                          "LIMIT 1",
                          {codigo});
        if (membros.isEmpty()) {
            vTransacao.reset();
            caixa::MsgBox(u("Erro ao identificar a equipe/membro. Verifique...!"), caixa::Critico, kTituloCommit);
            return false;
        }
        for (const db::Row &m : membros)
            equipe << db::Binds{nOS, aOS, m.integer("cod_equipe"), m.integer("cod_membro"), m.integer("cod_membro_exec")};
    }
    db::insertRows(c, "OS_EQUIPE", "num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec", {}, equipe);

    // 20: the order's fields.
    QString observacao = TxtObservacao->text().trimmed();
    if (observacao.isEmpty())
        observacao = " ";
    if (vOSDivideNatureza.trimmed() == "X" && vPedidoLigacao)
        observacao += " [&]";
    const auto ouBranco = [](const QString &t) { return t.trimmed().isEmpty() ? QString(" ") : t.trimmed(); };
    QMap<QString, QVariant> novos;
    novos["PorEquipeMembro"] = OptPorEquipe->isChecked() ? "E" : "M";
    novos["data_os_executado"] = bcData(MskData_OS_Executado);
    novos["data_os_termino"] = bcData(MskData_OS_Termino);
    novos["hora_inicio"] = bcHora(mskHoraInicio);
    novos["hora_termino"] = bcHora(mskHoraTermino);
    novos["num_hidrometro"] = ouBranco(TxtNum_hidrometro->text());
    novos["Diametro_Hidr"] = ouBranco(txtdiametro_hidr->currentText());
    novos["cod_veiculo"] = CmbVeiculo->currentIndex() >= 0 ? codigoItem(CmbVeiculo, CmbVeiculo->currentIndex()) : 0;
    novos["veiculoKM"] = bcVazia(MskVeiculoKm) ? 0 : MskVeiculoKm->text().trimmed().toLongLong();
    novos["lacreHD"] = TxtLacreHD->text().trimmed().isEmpty() ? QString("") : TxtLacreHD->text();
    novos["leitura_hidrometro"] = MskLeitura_hidrometro->text().trimmed().toLongLong();
    novos["duracao"] = ouBranco(TxtDuracao->text());
    novos["observacao"] = observacao;
    QString situacaoOS = rsOS.text("situacao").trimmed();
    QString supervisao = rsOS.text("supervisao").trimmed();
    // The states as stored at this point of the transaction: a state equal
    // to them is kept, not written again.
    QString situacaoOSGravada = situacaoOS;
    int situacaoReqGravada = req.situacao;
    const estados::ChaveReq chaveEstadoReq{vNumRequerimentoOS, vDataRefRequerimentoOS};
    const estados::ChaveOS chaveEstadoOS{nOS, aOS, chaveEstadoReq};

    // 21: collector lot and the request's team (the lot itself near the end).
    // The batch rows have no request: one of a batch the other order of a
    // number issued twice is in is that order's.
    c.write("UPDATE os_coletor_os SET situacao = 2 WHERE num_os = ? AND ano_os = ? AND NOT EXISTS (SELECT 1 FROM OS o "
           "WHERE o.num_os = os_coletor_os.num_os AND o.ano_os = os_coletor_os.ano_os AND o.numarq = "
           "os_coletor_os.numarq AND o.dataprocarq = os_coletor_os.dataprocarq AND (COALESCE(o.num_requerimento, 0) <> ? "
           "OR COALESCE(o.data_ref_requerimento, '') <> ?))",
           chaveOSReq);
    const std::optional<db::Binds> lote = rsOS.integer("numarq") > 0
                                              ? std::optional<db::Binds>({rsOS.integer("numarq"), rsOS.text("dataprocarq")})
                                              : std::nullopt;

    // 22: supervision gate, the order's situation, first request step.
    const int sit = req.situacao;
    const bool dividida = vOSDivideNatureza.trimmed() == "X" && vPedidoLigacao;
    if (!(sit == 7 || sit == 6 || (sit == 5 && req.arqGerado == "S"))) {
        bool supervisionada = false;
        if (supervisao == "N") {
            if (ganchosCommit.VerificaSupervisaoOS && ganchosCommit.VerificaSupervisaoOS(c, vAjustesTipo)) {
                supervisionada = true;
                const db::Row agoraOS = c.query("SELECT situacao, supervisao FROM OS WHERE num_os = ? AND ano_os = ? AND "
                                                "num_requerimento = ? AND data_ref_requerimento = ?",
                                                chaveOSReq).value(0);
                situacaoOS = situacaoOSGravada = agoraOS.text("situacao").trimmed();
                supervisao = agoraOS.text("supervisao").trimmed();
                req.situacao = situacaoReqGravada = int(c.scalar("SELECT Situacao FROM Requerimento WHERE "
                                                                 "num_requerimento = ? AND data_ref_requerimento = ?",
                                                                 chaveReq)
                                                            .toLongLong());
            }
        } else if (c.scalar("SELECT 1 FROM OS_SUPERVISAO WHERE situacao = 2 AND num_os = ? AND ano_os = ? LIMIT 1",
                            chaveOS)
                       .isValid()) {
            supervisao = "N";
        } else {
            vTransacao.reset();
            caixa::MsgBox(u("O.S EM PROCESSO DE SUPERVISÃO!\r\rEssa O.S não poderá ser baixada até que a sua supervisão "
                            "seja concluída, em caso de dúvidas procure o supervisor de ordens de serviço."),
                          caixa::Exclamacao, "Controle de dados");
            vErroBaixaRemota = true;
            Fecha_Tab();
            return false;
        }
        if (!supervisionada) {
            if (sit >= 90 && sit <= 94) {
                situacaoOS = p.executada ? "3" : "4";
            } else {
                if (p.executada) {
                    situacaoOS = "3";
                    if (dividida)
                        vTransferirAposBaixa = true;
                } else {
                    situacaoOS = "4";
                    if (ganchosCommit.VerificaIndefereReqOS &&
                        ganchosCommit.VerificaIndefereReqOS(tipoReq, vNumRequerimentoOS, vDataRefRequerimentoOS)) {
                        req.deferimento = "N";
                        if (baixa::NaturezaContem(rsOS.text("natureza"), "VISTORIA"))
                            req.situacao = 97;
                    }
                }
                if (req.situacao == 5 && req.arqGerado == "P") {
                    const bool feita = situacaoOS == "1" || situacaoOS == "3";
                    if (baixa::NaturezaContem(rsOS.text("natureza"), "VISTORIA")) {
                        if (feita)
                            req.situacao = 96;
                        else if (situacaoOS == "4")
                            req.situacao = 97;
                    } else if (feita) {
                        req.situacao = 4;
                    }
                }
            }
        }
    }
    novos["Situacao"] = situacaoOS;

    // 23: the customer's notice, queued with the rest.
    if (vAvisaSMSEmail || vAvisaSMSEmail9) {
        const int evento = situacaoOS == "4" ? 1 : (situacaoOS == "3" || situacaoOS == "1") ? 0 : -1;
        if (evento >= 0)
            Gera_MensagemSMSEmail(evento, qint32(rsRequerimento.integer("cod_ligacao")), tipoReq, vNumRequerimentoOS,
                                  vDataRefRequerimentoOS, vAvisaSMSEmail, vAvisaSMSEmail9);
    }
    // 24: the impediment; earlier ones stay.
    if (!p.executada) {
        const qint64 impedimento = codigoItem(Cmbimpedimentos, Cmbimpedimentos->currentIndex(), 4);
        // Held so a delete of the impediment waits for this order; one
        // deleted since the list was filled is no impediment chosen.
        if (!db::holdParent(c, c.tableName({}, "impedimento"), "codimpedimento = ?", {impedimento})) {
            vTransacao.reset();
            recusaCommit({}, u("É necessário informar algum impedimento quando a OS for indeferida. Verifique...!"), 0,
                         Cmbimpedimentos);
            return false;
        }
        if (!c.scalar("SELECT 1 FROM OS_IMPEDIMENTO WHERE num_os = ? AND ano_os = ? AND cod_impedimento = ? LIMIT 1",
                      {nOS, aOS, impedimento})
                 .isValid())
            c.write("INSERT INTO OS_IMPEDIMENTO (num_os, ano_os, cod_impedimento) VALUES (?, ?, ?)", {nOS, aOS, impedimento});
    }
    // 25
    Checa_Modificacoes(c, novos);
    // 26: schedules and the reading critique.
    baixa::FechaAgendamento(c, "OS_AGENDAMENTO", "OS", chaveOSReq);
    if (situacaoOS == "1" || situacaoOS == "3" || situacaoOS == "5") {
        const db::Rows l = lidoComOS(c, critica, chaveOS);
        if (!l.isEmpty())
            c.write("UPDATE " + c.tableName("CONTAS", "Critica_leitura") + " SET Situacao = 2 WHERE Cod_critica = ?",
                   {l.front().value("Cod_critica")});
    }
    // 27: the order saved; its vehicle held so a delete of it waits.
    if (novos["cod_veiculo"].toLongLong() > 0)
        db::holdParentAhead(c, c.tableName({}, "veiculo"), "cod_veiculo = ?", {novos["cod_veiculo"]});
    // Its state through the table of order states (held above), the batch
    // tag cleared with it.
    const QString para = situacaoOS == situacaoOSGravada ? QString() : situacaoOS;
    estados::moveOSPara(c, chaveEstadoOS, estados::AcaoOS::Baixar, para,
                        {{"PorEquipeMembro", novos["PorEquipeMembro"]},
                         {"data_os_executado", novos["data_os_executado"]},
                         {"data_os_termino", novos["data_os_termino"]},
                         {"hora_inicio", novos["hora_inicio"]},
                         {"hora_termino", novos["hora_termino"]},
                         {"num_hidrometro", novos["num_hidrometro"]},
                         {"Diametro_Hidr", novos["Diametro_Hidr"]},
                         {"Cod_veiculo", novos["cod_veiculo"]},
                         {"VeiculoKm", novos["veiculoKM"]},
                         {"LacreHD", novos["lacreHD"]},
                         {"leitura_hidrometro", novos["leitura_hidrometro"]},
                         {"duracao", novos["duracao"]},
                         {"observacao", novos["observacao"]},
                         {"supervisao", supervisao},
                         {"numarq", 0},
                         {"dataprocarq", QString("")}});

    // 28: classifications, one row a code.
    c.write("DELETE FROM OS_Classif WHERE num_os = ? AND ano_os = ?", chaveOS);
    QSet<qint64> classificacoes;
    for (int i = 0; i < LstOS_Classif->count(); ++i)
        if (LstOS_Classif->item(i)->isSelected())
            classificacoes.insert(codigoItem(LstOS_Classif->item(i), 2));
    QVector<db::Binds> linhasClassif;
    db::Binds codigosClassif;
    for (qint64 cod : classificacoes) {
        linhasClassif << db::Binds{nOS, aOS, cod};
        codigosClassif << cod;
    }
    // Held so a delete of a classification waits for this order.
    db::holdParentsAhead(c, c.tableName({}, "OS_CadClassif"), "cod_classif", codigosClassif);
    db::insertRows(c, "OS_Classif", "num_os, ano_os, cod_classif", {}, linhasClassif);

    // 29: the budget lines.
    c.write("DELETE FROM Orcamento WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
           "data_ref_requerimento = ? AND origem = 0",
           chaveOSReq);
    qint64 tipoLigacao = 0;
    const QString natureza = rsOS.text("natureza").trimmed();
    if (dividida && !baixa::NaturezaContem(natureza, "VISTORIA") && !vReqControle016) {
        const QVariant t = c.scalar("SELECT cod_tipo_ligacao FROM Tipo_ligacao WHERE Situacao = 'A' AND Tipo <> '2' AND " +
                                        d.ciEquals("descricao", "?") + " LIMIT 1",
                                    {natureza});
        if (t.isValid()) {
            tipoLigacao = t.toLongLong();
            c.write("UPDATE Orcamento SET origem = 1, num_os = ?, ano_os = ?, situacao = 2 WHERE num_requerimento = ? AND "
                   "data_ref_requerimento = ? AND cod_tipo_ligacao = ? AND (situacao = 0 OR (situacao = 1 AND "
                   "EXISTS (SELECT 1 FROM Requerimento r WHERE r.num_requerimento = Orcamento.num_requerimento AND "
                   "r.data_ref_requerimento = Orcamento.data_ref_requerimento AND r.parcelas > 1)))",
                   {nOS, aOS, vNumRequerimentoOS, vDataRefRequerimentoOS, tipoLigacao});
        }
    }
    const bool primeiraParcela = rsRequerimento.integer("Tipo_Cobranca") == 3;
    QSet<qint64> servicos;
    QVector<db::Binds> orcamento;
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i) {
        const baixa::LinhaServico l = baixa::LeLinhaServico(LstServicos_e_Materiais->item(i)->text());
        if (servicos.contains(l.codigo))
            continue;
        servicos.insert(l.codigo);
        orcamento << db::Binds{vNumRequerimentoOS, vDataRefRequerimentoOS, l.codigo, nOS, aOS, l.qtde.paraBanco(),
                               l.valor.paraBanco(), l.parcelado.paraBanco(),
                               (primeiraParcela ? l.parcelado : db::Dinheiro()).paraBanco(), tipoLigacao};
    }
    // Held so a delete of an item waits for this order; the lines in one
    // statement after it.
    db::holdParentsAhead(c, c.tableName({}, "Servico"), "cod_servico", db::Binds(servicos.cbegin(), servicos.cend()));
    db::insertRows(c, "Orcamento",
                   "num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, ano_os, qtde, valor, "
                   "valor_parcelado, Valor_PrimeiraParc, cod_tipo_ligacao, Situacao",
                   "(?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 2)", orcamento);
    LstServicos_e_Materiais->clearSelection();

    // 30: the request's state and map text.
    baixa::ContextoEstado x;
    x.numReq = vNumRequerimentoOS;
    x.refReq = vDataRefRequerimentoOS;
    x.tipoReq = tipoReq;
    x.osSituacao = situacaoOS;
    x.osSupervisao = supervisao;
    x.natureza = natureza;
    x.executada = p.executada;
    x.dividida = dividida;
    x.divideXouS = (vOSDivideNatureza.trimmed() == "X" || vOSDivideNatureza.trimmed() == "S") && vPedidoLigacao;
    x.informaContas = vInformaContasConsumo;
    x.emiteVistoria = vEmiteVistoria;
    x.numUltimaVistoria = vNumUltimaVistoria;
    x.remoto = modoRemoto();
    x.operador = operador;
    x.hoje = QDate::currentDate();
    baixa::ResultadoEstado r;
    const bool seguir = baixa::EstadoPrincipal(
        c, x, req, r,
        [&p] {
            if (!p.cancelaPorVistoria)
                throw PerguntaCancelamento{};
            return *p.cancelaPorVistoria;
        },
        [this](const QString &t) {
            inserirRelatorioCritica(MskNum_OS->text(), t, 99, " ");
            vErroBaixaRemota = true;
        });
    if (!seguir) {
        vTransacao.reset();
        CmbDeferimento->setFocus(Qt::OtherFocusReason);
        return false;
    }
    vNumVistoriaOrc = r.numVistoriaOrc;
    if (r.transferirMexido)
        vTransferirAposBaixa = r.transferir;
    // The map position: written only when its boxes changed since the
    // load (a proposal shown counts as typed); a position changed elsewhere
    // meanwhile, to another text, refuses the closing naming it. The text
    // is indexed, so one equal to the held value is left out (its index
    // entry is not rewritten).
    const QVariant mapaLido = rsRequerimento.value("mapa_cadastral");
    QVector<db::Alteracao> junto{
        {"cod_equipe", 0}, {"deferimento", req.deferimento}, {"Observacao", req.observacao}};
    if (!oculto(Txtquadrante_zona)) {
        const QVariant mapa = mapaDasCaixas();
        const bool mexido = !vCargaMapa || !vCargaMapa->second || !db::mesmoValor(mapa, *vCargaMapa->second);
        const bool igual = mapa.isNull() == mapaLido.isNull() && mapa.toString() == mapaLido.toString();
        if (mexido && !igual) {
            if (vCargaMapa && !db::mesmoValor(mapaLido, vCargaMapa->first) &&
                !db::mesmoValor(mapaLido, mapa))
                throw db::Desatualizado(db::Desatualizado::Motivo::Alterado, u("Mapa cadastral"));
            junto.push_back({"mapa_cadastral", mapa});
        }
    }
    // Its state through the table of request states (held above).
    estados::moveRequerimento(c, chaveEstadoReq, estados::AcaoReq::BaixaDaOS,
                              req.situacao == situacaoReqGravada ? -1 : req.situacao, junto);

    // 31 and 32: what the other tabs write.
    if (ganchosCommit.Satelites && !ganchosCommit.Satelites(c))
        return false;
    if (ganchosCommit.Gravar_DadosAdicionaisUsuario13 && !ganchosCommit.Gravar_DadosAdicionaisUsuario13(c)) {
        vTransacao.reset();
        Tabela->setCurrentIndex(0);
        return false;
    }
    // 34: the next request of an execution-order chain is released.
    if (rsRequerimento.text("executar_ordenado").trimmed() == "S") {
        const bool propria = rsRequerimento.integer("num_requerimento_orig") == 0;
        c.write("UPDATE Requerimento SET OSconfirmada = 'S' WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
               "num_requerimento_orig = ? AND data_ref_requerimento_orig = ?",
               {vNumRequerimentoOS + 1, vDataRefRequerimentoOS,
                propria ? qint64(vNumRequerimentoOS) : rsRequerimento.integer("num_requerimento_orig"),
                propria ? vDataRefRequerimentoOS : rsRequerimento.text("data_ref_requerimento_orig")});
    }
    // 21, the lot: held after the order's rows and the next request, as a
    // return file's order takes them before it, and before the look, so of
    // two workstations ending its last orders the later sees the earlier's.
    if (lote) {
        c.query("SELECT situacao FROM os_coletor WHERE numarq = ? AND dataprocarq = ?" + d.forUpdate(), *lote);
        if (!c.scalar("SELECT 1 FROM os_coletor_os WHERE situacao IN (0, 3, 4) AND numarq = ? AND dataprocarq = ? LIMIT 1",
                      *lote)
                 .isValid())
            c.write(u("UPDATE os_coletor SET situacao = 2, obs = 'O.S´s BAIXADAS MANUALMENTE' WHERE situacao = 0 AND "
                     "numarq = ? AND dataprocarq = ?"),
                   *lote);
    }
    // 33: the follow-up requests confirmed before (their numbers drawn last).
    for (const PassosCommit::Seguinte &s : p.seguintes) {
        p.criouSeguinte = true;
        if (ganchosCommit.CriaRequerimento_OS &&
            !ganchosCommit.CriaRequerimento_OS(c, s.tipo, s.descricao, s.solicitante, s.observacao)) {
            vTransacao.reset();
            Tabela->setCurrentIndex(0);
            MskNum_OS_GotFocus();
            MskNum_OS->setFocus(Qt::OtherFocusReason);
            p.criouSeguinte = false;
            return false;
        }
    }
    // 35
    vTransacao->commit();
    vTransacao.reset();
    if (!vAjustesTipo.names().isEmpty())
        vInformaContasCommit = vAjustesTipo.text("Informa_Contas_e_Consumo");
    return true;
}

// Steps 36 to 41, after the commit.
void FrmOS_Baixa::aposCommit(PassosCommit &p)
{
    const qint32 num = vNumRequerimentoOS;
    const QString ref = vDataRefRequerimentoOS;
    if (vUsaReqRemoto && ganchosCommit.ExisteFilaReqRemoto && ganchosCommit.ExisteFilaReqRemoto(num, ref) &&
        ganchosCommit.FinalizaFilaReqRemoto)
        ganchosCommit.FinalizaFilaReqRemoto(num, ref);
    avisaReligacao();
    if (vTransferirAposBaixa && ganchosCommit.AtualizaContaseConsumo)
        ganchosCommit.AtualizaContaseConsumo(num, ref);
    Protecao prot;
    prot([&] { InformaLigacaoCriada(*estado().Conexao_Contas, num, ref); });
    // Tab 0 and an empty window for the next order (the services tab is not
    // laid out on the way: nothing of it is shown).
    Tabela->setCurrentIndex(0);
    MskNum_OS_GotFocus();
    if (modoRemoto()) {
        inserirRelatorioCritica(vOSRemota, "O.S. baixada com sucesso.", 99, " ");
        vErroBaixaRemota = false;
        vBaixaRemotaOK = true;
    }
    if (p.liberaVistoria)
        executaAcaoValor("FrmOS_Impressao", p.numeroVistoria);
    if (p.criouSeguinte && !vDataRefNovo.isEmpty() && vNumReqNovo != 0)
        executaAcaoValor("FrmOS_Impressao", baixa::NumeroRequerimentoImpressao(vNumReqNovo, vDataRefNovo));
}

} // namespace rq
