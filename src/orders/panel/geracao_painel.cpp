// Generation, printing and sending of the panel's marked rows.

#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/numeracao_painel.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/consultas.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"

#include <QComboBox>
#include <QScopeGuard>

#include <optional>

namespace rq::painel {

namespace {

// Works through the rows marked in the panel's grid and generates, prints or sends their work
// orders to a collector. The two button handlers set the mode flags on the window and call
// GeraeImpOS, which sorts the marked rows by whether they already have an order, asks for
// confirmation, picks the output and then treats the rows one by one. Answers given in the
// confirmation step can still change the mode, so later steps read the flags again. In collector
// mode the rows are only gathered during the walk; the file is written once, after it, and audits
// and row states follow only if that succeeded.
const char *const kTituloGera = "Controle de Dados";
const char *const kTituloGeraMin = "Controle de dados";

// The marked rows by whether their order cell (column 5) is filled. Mista arises only in print
// mode; otherwise a single row with an order makes the whole selection ComOS.
enum class MisturaGera { Nenhuma, ComOS, SemOS, Mista };

bool simGera(const QString &texto) { return caixa::MsgBox(texto, caixa::SimNao, kTituloGera) == caixa::Yes; }

// textoOS goes to the audit as the grid shows it. The time is the machine's clock, not the
// window's relogio.
void auditaGera(const QString &operacao, const QString &textoOS)
{
    Grava_Auditoria("0", operacao, " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                    textoOS);
}

} // namespace

// What the run does depends on vModoImpressao, vModoColetor, vModoOnline and vGeracaoProgramacao,
// which the caller sets beforehand; gera only decides whether pending inspections are looked for.
// Every exit after the setup goes through sai, which restores the window title.
void FrmTelaMonitoramento::GeraeImpOS(bool gera)
{
    Estado &e = estado();
    db::Connection &cr = *e.Conexao_Requerimento;
    Protecao p;
    // Results and answers of an earlier run are dropped here, before any row is looked at, so that
    // a question already answered or a number remembered then does not carry over.
    vImprimeAposGerar = false;
    vEnviaOSExistentes = false;
    vQtdeOSArquivo = 0;
    vOSGeradas.clear();
    vPerguntouOSIndeferida = vImprimeOSIndeferida = false;
    vConfirmaOS.clear();
    memoriaNumeracao_ = {};
    LidosLiberacao lidos;
    lidosLote_ = &lidos;
    // lidosLote_ points at a local variable. The guard clears it on every return, early ones
    // included, so the pointer never outlives the run.
    const auto fimLote = qScopeGuard([this] { lidosLote_ = nullptr; });
    bool vLiberaVistoria = false;
    // Held in an optional so it can be dropped before a message box and created again when work
    // resumes.
    std::optional<Ampulheta> ampulheta(std::in_place);
    auto sai = [&] {
        ampulheta.reset();
        setWindowTitle(u("Painel de monitoramento das ordens de serviço"));
    };
    const bool notaVistoria = gera && Existe_TipoVistoria();
    // With no data rows the last row falls just before the first, so each loop below runs zero
    // times and the run ends with the "nothing selected" message.
    const int ultima = modeloGrade->linhasDados() == 0 ? kPrimeiraLinha - 1 : modeloGrade->rowCount() - 1;
    auto marcada = [&](int r) { return modeloGrade->celula(r, 0) == "x"; };
    // A failed read leaves the answer at false: the row then counts as having no pending
    // inspection and the run goes on.
    auto pendente = [&](int r) {
        const ChaveRequerimento k = ChaveRequerimento::deColuna(modeloGrade->celula(r, 11));
        bool sim = false;
        p([&] { sim = Existe_VistoriaPendente(cr, cfg.vOS_divide_natureza, k.num, k.ref); });
        return sim;
    };

    // The mix of the marked rows.
    MisturaGera mistura = MisturaGera::Nenhuma;
    int marcadas = 0;
    bool algumaPendente = false;
    QString primeiraMarcada;
    for (int r = kPrimeiraLinha; r <= ultima; ++r) {
        if (!marcada(r))
            continue;
        ++marcadas;
        const bool comOS = !modeloGrade->celula(r, 5).trimmed().isEmpty();
        // Only the first marked row chooses the word, and it is shown only when every marked row
        // has an order and no sending was on offer.
        if (primeiraMarcada.isEmpty())
            primeiraMarcada = modeloGrade->linhaDados(r).estado == EstadoLinha::AguardandoGeracaoOS ? "impressão"
                                                                                                    : "reimpressão";
        // A row with an order followed by one without goes Nenhuma, ComOS, Mista. The loop must
        // stop at Mista: a further row would set it back to ComOS or SemOS.
        if (vModoImpressao) {
            if (comOS)
                mistura = mistura == MisturaGera::SemOS ? MisturaGera::Mista : MisturaGera::ComOS;
            else
                mistura = mistura == MisturaGera::ComOS ? MisturaGera::Mista : MisturaGera::SemOS;
        } else if (comOS) {
            // Outside print mode one row with an order settles the mix, since a generation asked
            // for by the user is then refused as a whole.
            mistura = MisturaGera::ComOS;
        } else if (mistura != MisturaGera::ComOS) {
            mistura = MisturaGera::SemOS;
        }
        // The pending check reads the database, so it stands last and runs only when the cheaper
        // conditions hold.
        if (!comOS && mistura != MisturaGera::ComOS && notaVistoria && pendente(r))
            algumaPendente = true;
        // Leaving early makes marcadas a partial count, which is enough because it is only
        // compared with zero.
        if (mistura == MisturaGera::Mista)
            break;
    }
    if (marcadas == 0) {
        ampulheta.reset();
        caixa::MsgBox("Nenhum registro selecionado!", caixa::Informacao, kTituloGera);
        return sai();
    }

    // Confirmations.
    auto escolheEnvio = [&](bool existentes, bool online) {
        vModoImpressao = false;
        vEnviaOSExistentes = existentes;
        Limpa_TabelaTemporaria();
        if (online)
            vModoColetor = true;
        vTipoEnvioColetor = online ? 3 : 0;
    };
    // A scheduling run asks nothing here, so vLiberaVistoria stays false throughout it.
    if (!vGeracaoProgramacao) {
        ampulheta.reset();
        const QString liberada = u("Atenção...! OS já liberada.\rDeseja fazer a ");
        if (vModoImpressao) {
            const bool envia = vModoColetor || vModoOnline;
            if (mistura == MisturaGera::ComOS) {
                if (envia && simGera(vModoOnline ? u("Confirma o ENVIO da OS selecionada para coletor em modo ON-LINE?")
                                                 : u("Confirma o ENVIO da(s) OS selecionada(s) para coletor?"))) {
                    escolheEnvio(true, vModoOnline);
                } else {
                    // Refusing the send does not end the run. It falls back to printing, with a
                    // question of its own, and only a second refusal leaves.
                    vModoColetor = false;
                    if (!simGera(liberada + (envia ? u("reimpressão?") : primeiraMarcada + "?")))
                        return sai();
                }
            } else if (mistura == MisturaGera::SemOS) {
                if (envia && simGera(vModoOnline ? u("Confirma o ENVIO da OS selecionada para COLETOR em modo On-line?")
                                                 : u("Confirma o ENVIO da(s) OS selecionada(s) para coletor?"))) {
                    escolheEnvio(false, vModoOnline);
                } else {
                    vModoColetor = false;
                    if (!simGera(u("Confirma a IMPRESSÃO da OS?")))
                        return sai();
                }
            } else {
                if (envia && simGera(u("Confirma o ENVIO/REENVIO das OS selecionadas para coletor?"))) {
                    escolheEnvio(true, false);
                } else {
                    vModoColetor = false;
                    if (!simGera(u("Confirma a IMPRESSÃO e a REIMPRESSÃO da OS?")))
                        return sai();
                }
            }
        } else if (mistura == MisturaGera::ComOS) {
            caixa::MsgBox(u("OS já liberada...!"), caixa::Informacao, kTituloGera);
            return sai();
        } else {
            const bool confirma = simGera(u("Confirma a GERAÇÃO da OS?"));
            // The answer is used later, row by row: it decides whether an unconfirmed request with
            // a pending inspection is liberated or passed over.
            if (notaVistoria && algumaPendente)
                vLiberaVistoria = simGera(u("Existe(m) requerimento(s) para impressão de VISTORIA!\r\nDeseja que seja "
                                            "liberada a(s) ordem(ns) de serviço de VISTORIA?"));
            if (!confirma)
                return sai();
        }
        ampulheta.emplace();
    }

    // Output.
    if (vModoImpressao) {
        ampulheta.reset();
        const int r = caixa::MsgBox(u("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                    caixa::Pergunta + 3, u("Controle de Impressão"));
        if (r == caixa::Cancel)
            return sai();
        // A destination already set to file is kept whatever the answer; otherwise Yes prints
        // directly and No opens the window. Cancel has already ended the run.
        if (RptPrint.Destination() != rpt::Relatorio::Arquivo)
            RptPrint.setDestination(r == caixa::Yes ? rpt::Relatorio::Impressora : rpt::Relatorio::Janela);
        ampulheta.emplace();
    } else if (vModoColetor) {
        // The team's code is the first three characters, without leading zeros: "005 -
        // DESCRIPTION" gives "5".
        e.Coletor.EquipeColetor = QString::number(cmbEquipe->currentText().left(3).toInt());
        bool aberto = false;
        if (!p([&] {
                aberto = cr.scalar("SELECT 1 FROM " + tabReq(cr, "OS_COLETOR") +
                                       " WHERE num_coletor = ? AND situacao = 0 LIMIT 1",
                                   {e.Coletor.EquipeColetor.toInt()})
                             .isValid();
            }))
            return sai();
        // The two kinds of send need opposite conditions. A file is refused while the team has an
        // open entry in OS_COLETOR, whereas an on-line send needs one to add to.
        if (vTipoEnvioColetor == 0 && aberto) {
            caixa::Beep();
            ampulheta.reset();
            caixa::MsgBox(u("A equipe selecionada possui O.S's que estão em execução! Para utilizar essa equipe, "
                            "primeiro é necessário desgarregar as O.S's dessa equipe."),
                          caixa::Informacao, kTituloGeraMin);
            vInterrompeEnvio = true;
            return sai();
        }
        if (vTipoEnvioColetor == 3 && !aberto) {
            caixa::Beep();
            ampulheta.reset();
            caixa::MsgBox(u("A equipe selecionada não possui O.S's a serem executadas. Para enviar ON-LINE é "
                            "necessário que a equipe já esteja em campo."),
                          caixa::Exclamacao, kTituloGeraMin);
            vInterrompeEnvio = true;
            return sai();
        }
    }

    // The rows. Send audits wait for the file: only rows on the work list,
    // and only once the writer reports it written.
    QStringList auditoriasEnvio;
    for (int r = kPrimeiraLinha; r <= ultima; ++r) {
        if (!marcada(r))
            continue;
        // Libera_NumeraOS takes no row argument and works on the grid's current row, so the row
        // must be made current before it is called.
        defineAtual(r, 5);
        const QString textoOS = modeloGrade->celula(r, 5).trimmed();
        const bool comOS = !textoOS.isEmpty();
        bool tratada = false, reimpressao = false, naLista = false;
        // A scheduling run skips the confirmations that would refuse rows with an order, so they
        // are passed over here instead.
        if (vGeracaoProgramacao && comOS)
            continue;
        if (comOS) {
            vImprimeAposGerar = true;
            reimpressao = true;
            if (vEnviaOSExistentes) {
                db::Rows arq, sup;
                if (!p([&] {
                        // The send names the order by number: of one issued
                        // twice, the order it will write is the one checked.
                        const QString os = tabReq(cr, "OS");
                        const coletor::OrdemDoNumero ordem =
                            coletor::ordemDoNumero(cr, textoOS.left(6).toInt(), textoOS.mid(7, 4).toInt());
                        arq = cr.query("SELECT numarq, dataprocarq FROM " + os + " WHERE " + ordem.onde +
                                           " AND numarq > 0 LIMIT 1",
                                       ordem.chave);
                        sup = cr.query("SELECT 1 FROM " + os + " WHERE " + ordem.onde +
                                           " AND supervisao = 'S' LIMIT 1",
                                       ordem.chave);
                    }))
                    return sai();
                // One order already in a file stops the whole run, not just its row. Rows gathered
                // earlier are not sent either, because the writer is called only after the loop.
                if (!arq.isEmpty()) {
                    const QString mes = arq.front().text("dataprocarq").trimmed();
                    ampulheta.reset();
                    // The file name is built from characters 3 and 4 and the last two of
                    // dataprocarq, then the number in four digits: "15032024" with numarq 12 gives
                    // 03240012.EOS.
                    caixa::MsgBox("A O.S " + textoOS + u(" já foi enviada para o coletor de dados no arquivo ") +
                                      mes.mid(2, 2) + mes.right(2) + zeros(arq.front().integer("numarq"), 4) +
                                      u(".EOS e não poderá ser enviada novamente se estiver em execução."),
                                  caixa::Exclamacao, kTituloGeraMin);
                    vFalhaProcesso = true;
                    return sai();
                }
                if (!sup.isEmpty()) {
                    ampulheta.reset();
                    caixa::MsgBox("A O.S " + textoOS +
                                      u(" já foi executada/visitada e está em supervisão e não poderá ser enviada "
                                        "novamente."),
                                  caixa::Exclamacao, kTituloGeraMin);
                    vFalhaProcesso = true;
                    return sai();
                }
                if (!p([&] { PreencheTemporario(); }))
                    return sai();
                naLista = true;
            } else {
                tratada = true;
                // Number and year are cut by position: the first six characters, one separator
                // skipped, then four. "000123.2024" gives 123 and 2024.
                Imprime_UmaOS(modeloGrade->celula(r, 11), true, textoOS.left(6).toInt(),
                              qint16(textoOS.mid(7, 4).toInt()));
            }
        } else if (modeloGrade->linhaDados(r).estado == EstadoLinha::AguardandoPagto) {
            const QString aguardando = u("O.S aguardando pagamento/liberação.Verifique!");
            if (vModoImpressao) {
                caixa::MsgBox(aguardando, caixa::Informacao, kTituloGeraMin);
            } else {
                const ChaveRequerimento k = ChaveRequerimento::deColuna(modeloGrade->celula(r, 11));
                db::Rows lido;
                if (!p([&] {
                        lido = cr.query("SELECT r.OSconfirmada, t.emite_os FROM " + tabReq(cr, "Requerimento") +
                                            " r JOIN " + tabReq(cr, "Tipo_requerimento") +
                                            " t ON t.cod_requerimento = r.tipo_requerimento WHERE "
                                            "r.num_requerimento = ? AND r.data_ref_requerimento = ? LIMIT 1",
                                        {k.num, k.ref});
                    }))
                    return sai();
                // A request not found gives an empty value and ends in the message, which is why
                // the row can be read without a further check in the other branch.
                const QString emite = lido.isEmpty() ? QString() : lido.front().text("emite_os").trimmed();
                if (emite != "S" && emite != "C") {
                    caixa::MsgBox(aguardando, caixa::Informacao, kTituloGeraMin);
                } else {
                    vConfirmaOS.clear();
                    // Only a request still marked "N" gets a new mark: "Y" for a pending
                    // inspection the user agreed to release, "S" otherwise. Without that agreement
                    // the row is skipped silently.
                    if (lido.front().text("OSconfirmada").trimmed() == "N") {
                        if (notaVistoria && pendente(r)) {
                            if (!vLiberaVistoria)
                                continue;
                            vConfirmaOS = "Y";
                        } else {
                            vConfirmaOS = "S";
                        }
                    }
                    // Print mode was dealt with above, so this always sets the flag to false.
                    vImprimeAposGerar = vModoImpressao;
                    Libera_NumeraOS();
                    // Cleared at once, so the mark cannot be written with the next row's
                    // liberation.
                    vConfirmaOS.clear();
                    if (vFalhaProcesso)
                        vModoImpressao = false;
                    // The order cell was empty when the row was reached, so finding it filled now
                    // shows that the liberation numbered the order.
                    naLista = vModoColetor && !vFalhaProcesso && !modeloGrade->celula(r, 5).trimmed().isEmpty();
                }
            }
        } else {
            vImprimeAposGerar = vModoImpressao;
            tratada = true;
            Libera_NumeraOS();
            // After a failure print mode stays off for the rest of the run: later liberations do
            // not ask for printing, no print audit is written and the end-of-printing message is
            // not shown.
            if (vFalhaProcesso)
                vModoImpressao = false;
            naLista = vModoColetor && !vFalhaProcesso && !modeloGrade->celula(r, 5).trimmed().isEmpty();
        }
        // The cell is read again because textoOS was taken before the liberation and is blank for
        // a newly numbered order.
        if (vModoImpressao && tratada)
            auditaGera(reimpressao ? "460" : "459", modeloGrade->celula(r, 5));
        else if (vModoColetor && naLista)
            auditoriasEnvio << modeloGrade->celula(r, 5);
    }

    if (vModoColetor) {
        e.Coletor.SituacaoEnvioOnLine = qint16(vTipoEnvioColetor);
        e.Coletor.EnvioOnLine = vTipoEnvioColetor == 3;
        e.Coletor.TabelaTrabalhoPainel = vTabelaTemporaria;
        // Reset before the call, so that only a success reported by this very run counts as a
        // written file.
        e.Coletor.EnvioColetorOK = false;
        executaAcaoValores("Gera_ArquivoOSColetor", {}, this);
        vArquivoGerado = e.Coletor.EnvioColetorOK;
        if (!vArquivoGerado)
            return sai();
        for (const QString &os : auditoriasEnvio)
            auditaGera(vTipoEnvioColetor == 3 ? "462" : "461", os);
        for (int r = kPrimeiraLinha; r <= ultima; ++r)
            if (marcada(r) && vTipoEnvioColetor == 0) {
                // The state is written straight into the row's data, so avisaLinha has to follow
                // to announce the change. An on-line send leaves these states alone and uses
                // Marca_OSOnline instead.
                modeloGrade->linhaDados(r).estado = EstadoLinha::EmArquivo;
                modeloGrade->avisaLinha(r);
            }
        if (vTipoEnvioColetor == 3)
            Marca_OSOnline();
        Carrega_CombosFiltro();
        return sai();
    }
    ampulheta.reset();
    if (vModoImpressao) {
        // False when, for instance, all the marked rows were awaiting payment and nothing was
        // printed; the run then ends without a message.
        if (vImprimeAposGerar) {
            caixa::Beep();
            caixa::MsgBox(u("Término da impressão."), caixa::Informacao, kTituloGeraMin);
        }
    } else if (!vOSGeradas.trimmed().isEmpty() && !vGeracaoProgramacao) {
        caixa::Beep();
        caixa::MsgBox("O.S GERADA COM SUCESSO: \r\r" + vOSGeradas, caixa::Informacao, kTituloGeraMin);
    }
    sai();
}

// With all three modes off, GeraeImpOS generates. The snapshot is copied again afterwards so that
// it holds the numbers and states the run wrote into the grid.
void FrmTelaMonitoramento::CmdGeraOS_Click()
{
    AtivarObjetos(false);
    vModoImpressao = vModoColetor = vModoOnline = false;
    GeraeImpOS(true);
    ClonaGrid(*modeloGrade, *GradeMonitOS_Clone);
    AtivarObjetos(true);
}

// Rows without an order are liberated and printed, the others reprinted. The grid is reloaded at
// the end, so the snapshot needs no separate copy here.
void FrmTelaMonitoramento::CmdImprimeOS_Click()
{
    AtivarObjetos(false);
    if (cfg.vUsaMapa && caixa::MsgBox(u("Deseja exibir localização geográfica na impressão da(s) Ordem(ns) de "
                                        "serviço(s)?"),
                                      caixa::SimNao, "Controle de Dados (Pelvora)") == caixa::Yes)
        vImprimeLocalizacao = true;
    impressao.vIndice = 0;
    vModoImpressao = true;
    vModoColetor = vModoOnline = false;
    // The caller's destination for tests and PDF output survives the reset.
    const int destino = RptPrint.Destination();
    const QString arquivo = RptPrint.PrintFileName();
    RptPrint.Reset();
    RptPrint.setDestination(destino);
    RptPrint.setPrintFileName(arquivo);
    GeraeImpOS(false);
    CmdAtualizar_Click();
    AtivarObjetos(true);
    // The map answer holds for this run only; the next print asks again.
    if (cfg.vUsaMapa)
        vImprimeLocalizacao = false;
}

} // namespace rq::painel
