// FrmOs_Revelia: finding and showing a stored work order, its change and
// audit, its cancellation, the remote-request queue's lock and the orders
// raised by the web self-service link.

#include "orders/direct/frmos_revelia.h"

#include "common/ampulheta.h"
#include "common/autorizacao.h"
#include "common/avisos.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/carga_tela.h"
#include "common/cancelamento.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/direct/consulta_revelia.h"
#include "orders/direct/gravacao_revelia.h"
#include "platform/db/dinheiro.h"
#include "platform/db/reserva.h"
#include "requests/misc/diversos.h"
#include "search/frmlocalizar_requerente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <utility>

namespace rq {

namespace {

const char *kDadosCR = "Controle de Dados";

// "000123.052024-7": request 123 of reference 202405.
void leNumeroCR(const QString &texto, qint32 &numero, QString &ref)
{
    // Works by fixed places: characters 0 to 5 are the number, 7 and 8 the month, 9 to 12 the
    // year, with a separator at 6. The digit after the hyphen is neither read nor checked. A text
    // that is too short gives an empty or partial reference, which then finds no row.
    numero = qint32(fixo::ValorNumerico(texto.left(6)));
    ref = texto.mid(9, 4) + texto.mid(7, 2);
}

// Puts a lookup's switch back on every way out.
struct FimExibicaoCR {
    // Refers to the window's own member, so the destructor resets the real flag on the early
    // returns as well as at the normal end.
    bool &exibindo;
    ~FimExibicaoCR() { exibindo = false; }
};

} // namespace

// Builds the display in stages: hold the request, read what belongs to it, check the family, hold
// the order, count the orders, and only then change the window's state. Both holds stay in local
// pointers until everything has succeeded, so a return on the way destroys them and leaves no
// half-taken lookup in the members.
void FrmOs_Revelia::Ve_se_existe()
{
    // Emptied first, so that a lookup that stops early cannot leave the previous request's order
    // count for CancelarReq to use.
    ordensLidas_ = {};
    vExibindoOS = true;
    FimExibicaoCR fim{vExibindoOS};
    // Mode 0 has to leave TxtNum_requerimento alone, because the number is read from that box just
    // below.
    Limpar_Variaveis(0);
    qint32 numero = 0;
    QString ref;
    leNumeroCR(TxtNum_requerimento->text(), numero, ref);

    auto reserva = std::make_unique<db::Reserva>(ConexaoRequerimento());
    bool achou = false;
    Protecao p;
    // Two different results: the protected call is false when the database work failed, while
    // achou stays false when the work succeeded but no row has that number and reference.
    if (!p([&] {
            achou = reserva->segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", {numero, ref});
        })) {
        Limpar_Variaveis(1);
        return;
    }
    if (!achou) {
        caixa::Beep();
        caixa::MsgBox(u("Requerimento não encontrado. Verifique...!"), caixa::Critico, kDadosCR);
        return;
    }
    // front() is valid here because achou guarantees a row. This copy, read under the hold, later
    // becomes lido_, which Botao_Atualizar takes its keys from and passes to the writer.
    const db::Row linha = reserva->linhas().front();
    revelia::CargaOSRevelia carga;
    if (!p([&] { carga = revelia::LeCargaOSRevelia(ConexaoRequerimento(), linha); })) {
        Limpar_Variaveis(1);
        return;
    }
    if (!carga.temOS) {
        caixa::Beep();
        caixa::MsgBox(u("Ordem de serviço não encontrada. Verifique...!"), caixa::Critico, kDadosCR);
        return;
    }
    if (!carga.familia) {
        caixa::Beep();
        caixa::MsgBox(u("Tipo de OS ") + zeros(linha.integer("Tipo_requerimento"), 3) +
                          u(" não encontrada. Processo interrompido...!"),
                      caixa::Critico, kDadosCR);
        return;
    }
    // Only family 3 belongs to this window. The refusal text may be empty for some families; the
    // window is then cleared without a message.
    if (*carga.familia != 3) {
        const QString recusa = revelia::RecusaFamiliaRevelia(*carga.familia);
        if (!recusa.isEmpty())
            caixa::MsgBox(recusa, caixa::Critico, kDadosCR);
        Limpar_Variaveis(1);
        return;
    }
    auto reservaOS = std::make_unique<db::Reserva>(ConexaoRequerimento());
    // -1 means not counted. The count is taken in the same protected step as the order's hold and
    // while the request is held, so it describes the request as the clerk is about to see it.
    int ordens = -1;
    if (!p([&] {
            reservaOS->segura("OS", "num_os = ? AND ano_os = ? AND num_requerimento = ? AND data_ref_requerimento = ?",
                              {carga.numOS, carga.anoOS, numero, ref});
            db::Connection &c = ConexaoRequerimento();
            ordens = c.scalar("SELECT COUNT(*) FROM " + tabReq(c, "OS") +
                                  " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                              {numero, ref})
                         .toInt();
        })) {
        Limpar_Variaveis(1);
        return;
    }
    ordensLidas_ = {numero, ref, ordens};
    // A hold lost: the request is shown again as stored now.
    const auto perdida = [this](const QString &motivo) {
        // Runs the whole lookup again from the number still in the box, which also replaces both
        // holds with new ones.
        AvisaReservaPerdida(motivo, [this] { Ve_se_existe(); }, kDadosCR);
    };
    reserva->aoPerder(perdida);
    reservaOS->aoPerder(perdida);
    // Moving the pointers leaves the hold objects where they are, so the callbacks set above stay
    // in force. The members must be filled before mostraOS runs, because it tests reservaReq_ to
    // learn whether the debt check cleared the window.
    reservaReq_ = std::move(reserva);
    reservaOS_ = std::move(reservaOS);
    lido_ = linha;
    vNumRequerimento = numero;
    vDataRefRequerimento = ref;
    vNumOS = carga.numOS;
    vAnoOS = carga.anoOS;
    Liga_Desliga_Relogio(true, false);
    vRelogioAtivo = true;
    mostraOS(linha, carga);
}

// Fills the window from the request row and the loaded extras. The order matters: the type code
// goes in before the connection code, the type's rules before the stored charge and budget, and
// the locking of controls comes last. It can return part way, when the debt check refuses the
// customer or the type cannot be applied.
void FrmOs_Revelia::mostraOS(const db::Row &r, const revelia::CargaOSRevelia &c)
{
    // 9. A type no longer listed is added.
    int escolhido = -1;
    // The list text is trimmed before comparing but letter case counts, and the loop ends at the
    // first match.
    for (int i = 0; i < CmbTipo_OS->count() && escolhido < 0; ++i)
        if (CmbTipo_OS->itemText(i).trimmed() == c.descricaoTipo)
            escolhido = i;
    if (escolhido < 0) {
        CmbTipo_OS->addItem(c.descricaoTipo);
        escolhido = CmbTipo_OS->count() - 1;
    }
    CmbTipo_OS->setCurrentIndex(escolhido);
    // 10.-11.
    TxtNatureza->setText(c.natureza);
    TxtNome_requerente->setText(r.text("nome_requerente").trimmed());
    // Mode 1 targets the requester's street box; modes 2, 3 and 4 further down target the service,
    // right and left streets. A house number of zero means none and its box is left blank.
    Busca_Logradouro(r.integer("end_requerente"), 1);
    if (r.integer("end_num_requerente") > 0)
        MskEnd_num_requerente->setText(QString::number(r.integer("end_num_requerente")));
    Txtend_compl_requerente->setText(r.text("end_compl_requerente").trimmed());
    PoeDigitado(mskTelefone, r.text("telefone").trimmed());
    TxtDoc_RG->setText(r.text("doc_Rg").trimmed());
    PoeDigitado(MskDoc_CIC, r.text("Doc_CIC").trimmed());
    PoeDigitado(MskDoc_CNPJ, r.text("Doc_CNPJ").trimmed());
    // 12.
    if (c.endRequerente) {
        // A free-form address takes the place of the street, number and complement boxes. The list
        // shows its lines to the clerk, while the txtArray box carries the same address as one
        // text.
        for (QWidget *w :
             std::initializer_list<QWidget *>{CmbEnd_requerente, MskEnd_num_requerente, Txtend_compl_requerente, Label_7})
            w->hide();
        lstEndRequerente_Personalizado->clear();
        lstEndRequerente_Personalizado->addItems(LinhasEnderecoPersonalizado(*c.endRequerente));
        lstEndRequerente_Personalizado->show();
        txtArray_EndRequerente->setText(Monta_EnderecoPersonalizado(*c.endRequerente));
    }
    // 13.-14.
    mskCelRequerente->setText(r.text("telefone_celular_requerente").trimmed());
    txtEmailRequerente->setText(r.text("EmailRequerente").trimmed());
    txtObs_conta_usuario->setText(r.text("Obs_conta_usuario").trimmed());
    Busca_Logradouro(r.integer("end_servico"), 2);
    if (r.integer("end_num_servico") > 0)
        Mskend_num_servico->setText(QString::number(r.integer("end_num_servico")));
    Txtend_compl_servico->setText(r.text("end_compl_servico").trimmed());
    Busca_Logradouro(r.integer("end_servico_lado_direito"), 3);
    Busca_Logradouro(r.integer("end_servico_lado_esquerdo"), 4);
    // 15.
    if (c.endServico) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{Cmbend_servico, Mskend_num_servico, Txtend_compl_servico, Label_9})
            w->hide();
        // The side streets and their buttons stay visible but cannot be used while the service
        // address is free-form.
        for (QWidget *w : std::initializer_list<QWidget *>{Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo,
                                                           cmdCadastraLogradouro_esquerdo_1,
                                                           cmdCadastraLogradouro_direito_0})
            w->setEnabled(false);
        lstEndServico_Personalizado->clear();
        lstEndServico_Personalizado->addItems(LinhasEnderecoPersonalizado(*c.endServico));
        lstEndServico_Personalizado->show();
        txtArray_EndServico->setText(Monta_EnderecoPersonalizado(*c.endServico));
    }
    // 16. The map position by character places, only with a zone.
    const QString mapa = r.text("mapa_cadastral");
    // Places: 0-1 zone, 2-3 sub-quadrant, 4-5 sector, 6-7 block, 8 sub-block, 9-10 lot, 11
    // sub-lot, 12-15 sequence or unit. For example "01020304A05B0012" gives zone 01, sub-quadrant
    // 02, sector 03, block 04 with sub-block A, lot 05 with sub-lot B and unit 0012.
    if (!mapa.left(2).trimmed().isEmpty()) {
        ChkMapaCadastral->setChecked(true);
        Txtquadrante_zona->setText(mapa.left(2).trimmed());
        if (fixo::ValorNumerico(mapa.mid(2, 2)) > 0)
            Msksub_quadrante_rota->setText(mapa.mid(2, 2));
        // With route type 1 the last four places are the reading sequence and the places in
        // between are not shown; with other types the same four places are the unit.
        if (Tipo_Rota_Leit.trimmed() == "1") {
            MskSequencia->setText(mapa.mid(12, 4));
        } else {
            const std::pair<QLineEdit *, int> partes[] = {{Msksetor, 4}, {Mskquadra, 6}, {MskLote, 9}};
            // Zero counts as a value here, so "00" is shown, whereas the sub-quadrant above stays
            // empty at zero.
            for (const auto &[caixaMapa, inicio] : partes)
                if (fixo::ValorNumerico(mapa.mid(inicio, 2)) >= 0)
                    caixaMapa->setText(mapa.mid(inicio, 2));
            if (fixo::ValorNumerico(mapa.mid(12, 4)) >= 0)
                MskUnidade->setText(mapa.mid(12, 4));
            if (!mapa.mid(8, 1).trimmed().isEmpty())
                Txtsub_quadra->setText(mapa.mid(8, 1));
            if (!mapa.mid(11, 1).trimmed().isEmpty())
                Txtsub_lote->setText(mapa.mid(11, 1));
        }
    }
    // 17.
    txtObservacao->setText(r.text("Observacao").trimmed());
    TxtobservacaoReq->setText(r.text("observacaoReq").trimmed());
    if (r.integer("Num_Protocolo") > 0)
        MskNum_Protocolo->setText(zeros(r.integer("Num_Protocolo"), 6));
    MskData_Requerimento->setText(ParaDataHora(r.value("data_requerimento")).toString("dd/MM/yyyy"));
    // 18. The debt check runs with the stored request's type.
    Cod_requerimento = int(r.integer("Tipo_requerimento"));
    const qint64 cod = r.integer("Cod_ligacao");
    if (cod > 0) {
        // Setting this text sets off TxtCod_Ligacao_Change, and with it the debt check, before the
        // next line runs. A refusal clears the window and drops the hold, which is what the test
        // below looks for; going on would fill a cleared screen.
        TxtCod_Ligacao->setText(zeros(cod, 5));
        if (!reservaReq_)
            return; // refused for debts: the screen was cleared
        vCodLigRpt = c.codLigRpt;
    }
    // 19.
    const qint64 situacao = r.integer("Situacao");
    // A situation without a text leaves the box as the clearing left it.
    if (const auto texto = revelia::TextoSituacaoRevelia(situacao))
        TxtSituacao->setText(*texto);
    // 20.-21.
    if (!Define_TipoCobranca(2, r.integer("Tipo_requerimento")))
        return;
    const qint64 cobranca = r.integer("Tipo_Cobranca");
    // Codes outside 0 to 3 leave the charge box as it is. A text missing from the list is added,
    // since the stored charge need not be one the type offers now.
    if (cobranca >= 0 && cobranca <= 3) {
        const QString texto = diversos::TextoCobranca(int(cobranca));
        int i = CmbTipo_Cobranca->findText(texto);
        if (i < 0) {
            CmbTipo_Cobranca->addItem(texto);
            i = CmbTipo_Cobranca->count() - 1;
        }
        // Keeps the selection from setting off the charge box's click rule, which is meant for a
        // choice by the clerk. The blocker ends with this block.
        const QSignalBlocker b(CmbTipo_Cobranca);
        CmbTipo_Cobranca->setCurrentIndex(i);
    }
    // 22.-23.
    const db::Dinheiro desconto = db::Dinheiro::deVariant(r.value("desconto"));
    if (desconto > db::Dinheiro())
        Txtdesconto->setText(FormataNumero(desconto, 2, false));
    // Padded to three digits, so 3 instalments show as "003".
    TxtParcelas->setText(zeros(r.integer("parcelas"), 3));
    // The first-instalment and instalment totals are sums over the budget rows: first instalments
    // of 10.00 and 5.50 leave 15.50 in the entry box. The running totals are written before each
    // Atualiza_Orcamento call, so the boxes are already up to date for that row. An order without
    // budget rows keeps what the type set up.
    if (!c.orcamento.isEmpty()) {
        LstServicos_e_Materiais->clear();
        db::Dinheiro entrada, parcelas;
        for (const db::Row &l : c.orcamento) {
            entrada = entrada + db::Dinheiro::deVariant(l.value("Valor_PrimeiraParc"));
            parcelas = parcelas + db::Dinheiro::deVariant(l.value("valor_parcelado"));
            TxtValorEntrada->setText(FormataNumero(entrada, 2, true));
            TxtVr_parcelas->setText(FormataNumero(parcelas, 2, true));
            db::Dinheiro qtde = db::Dinheiro::deVariant(l.value("qtde"));
            Atualiza_Orcamento(u("Exibição"), l.integer("cod_servico_e_outros"), qtde,
                               db::Dinheiro::deVariant(l.value("valor")), true, db::Dinheiro());
        }
    }
    // 24.-26.
    cmdCancelar->setEnabled(true);
    // The caption is what puts the main button in update mode. The type is locked along with it,
    // so a stored order keeps the type it was raised with.
    CmdDiversos->setText("A&tualizar");
    CmbTipo_OS->setEnabled(false);
    // Situations 6, 7 and 8 are closed outright; 5 is closed only once its consumption bill file
    // is marked "S". A request in situation 5 with "N" can still be changed.
    const bool fechado =
        situacao == 8 || situacao == 7 || situacao == 6 || (situacao == 5 && r.text("ArqGeradoContasConsumo").trimmed() == "S");
    CmdDiversos->setEnabled(true);
    // Request and budget open or close together. The main button stays enabled for closed orders
    // other than cancelled ones; these two flags carry the restriction.
    vPodeAlterarReq = vPodeAlterarOrcamento = !fechado;
    if (nivel_integ_sist > 0)
        CmdLocalizarUsuario->setEnabled(!fechado);
    Habilita_Opcoes(0);
    // 27.
    TxtNatureza->setEnabled(!TxtNatureza->text().startsWith("VISTORIA"));
    // 28.
    if (situacao == 7) {
        // Has to come after the general enabling above, since it takes back the two buttons that
        // were switched on there.
        caixa::MsgBox(u("Requerimento cancelado. Não será permitido alterações!"), caixa::Informacao, kDadosCR);
        CmdDiversos->setEnabled(false);
        cmdCancelar->setEnabled(false);
    }
    // 29.
    if (vUsaMapa && vvExibirPelvora) {
        if (mapaDeOutraJanela())
            Exibe_Mapa();
        // With a service street the map is centred on that address, passing "0" when the number
        // box gives no number; without a street the map is just redrawn.
        if (!Cmbend_servico->currentText().trimmed().isEmpty())
            centraMapa(QString::number(fixo::ValorNumerico(Mskend_num_servico->text())), 1);
        else
            executaAcao("FrmExibePelvora.recompose");
    }
}

// Leaves any shown order before opening the search. The key passed must keep this exact spelling,
// with a capital S: the customer is handed back under it, and it differs from the window
// registry's "FrmOs_Revelia".
void FrmOs_Revelia::CmdLocalizar_Click()
{
    vCodLigRpt.clear();
    Limpar_Variaveis(1);
    frmlocalizar_Requerente::Abre("FrmOS_Revelia", Tipo_Rota_Leit);
}

// The window is cleared whether or not the listing can be opened; when its action cannot be run,
// the status line says so.
void FrmOs_Revelia::cmdListagem_Click()
{
    Limpar_Variaveis(1);
    if (!executaAcao("FrmImpRequerimentos"))
        mostraStatus(u("Esta opção ainda não está disponível: ") + CmdListagem->objectName());
}

void FrmOs_Revelia::TxtCod_Ligacao_Change()
{
    // "00000" is the code zero padded to five digits, that is, no connection, so there is nobody
    // to check for debts.
    if (TxtCod_Ligacao->text() != "00000")
        VerificaBloqDebUsuario();
}

// Saves changes to the order shown by Ve_se_existe. The screen is copied into a plain record, both
// rows are written and confirmed, and only after that come the map, the remote queue and printing,
// so a failure in those cannot undo the save.
void FrmOs_Revelia::Botao_Atualizar()
{
    Ampulheta ampulheta;
    // Stopped first, so the edit time-out cannot clear the window and drop the holds in the middle
    // of the save.
    Liga_Desliga_Relogio(false, true);
    if (Verificacao_inicial() == 0)
        return;
    if (!reservaReq_ || !reservaOS_) {
        caixa::MsgBox(u("Número de OS não encontrado, verifique...!"), caixa::Critico, "Controle de Cadastro");
        Limpar_Variaveis(1);
        return;
    }
    // The keys come from the row read under the hold and not from the number box, whose text may
    // have changed since the order was shown.
    vNumRequerimento = qint32(lido_.integer("num_requerimento"));
    vDataRefRequerimento = lido_.text("data_ref_requerimento").trimmed();
    const revelia::DadosOSRevelia d = DadosTela();
    revelia::AtualizacaoOSRevelia ctx;
    ctx.podeOrcamento = vPodeAlterarOrcamento;
    ctx.email = txtEmailRequerente->text();
    ctx.celular = mskCelRequerente->text();
    ctx.auditoria.tipoTexto = CmbTipo_OS->currentText();
    ctx.auditoria.operador = estado().DadosOperador.left(10);
    // The program's file name without its folder and last extension, for the audit record.
    ctx.auditoria.programa = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    ctx.auditoria.janela = objectName();
    // Both rows are written in the request hold's transaction, each
    // re-read through its own hold there.
    ctx.reservas = {reservaReq_.get(), reservaOS_.get()};
    db::Row gravado;
    Protecao p;
    bool recarregada = false;
    // recarregada tells the two failures apart. If ProtegeCarga showed the request again, the
    // fresh data must stay on the screen; otherwise the window is cleared below.
    const bool feito = ProtegeCarga(
        p,
        [&] {
            gravado = revelia::AtualizaOSRevelia(reservaReq_->conexao(), d, lido_, ctx);
            // The request's hold owns the transaction with both writes, so it is confirmed last,
            // after the order's hold has gone through.
            reservaOS_->confirma();
            reservaReq_->confirma();
        },
        [&] {
            recarregada = true;
            Ve_se_existe();
        },
        kDadosCR);
    if (!feito) {
        if (!recarregada)
            Limpar_Variaveis(1);
        return;
    }
    // After the commit: the map window stores its view on a connection of
    // its own.
    if (vUsaMapa && vvExibirPelvora) {
        if (mapaDeOutraJanela())
            Exibe_Mapa();
        executaAcaoValores("FrmExibePelvora.atualizarPosicaoReq",
                           {QString::number(vNumRequerimento), vDataRefRequerimento}, this);
    }
    // Runs after the commit, so the queue refers to a change already stored. The result is not
    // needed here: a lock held elsewhere is logged and shown by the call itself.
    EnfileiraReqRemoto(vNumRequerimento, vDataRefRequerimento, true);
    // Printing is offered only below situation 4, judged by the row as written and not as first
    // read. Yes prints directly, No opens the preview and Cancel skips printing.
    if (gravado.integer("Situacao") < 4) {
        const int r = caixa::MsgBox(u("Deseja enviar o arquivo de impressão da OS direto para a impressora?"),
                                    caixa::Pergunta + 3, u("Controle de Impressão"));
        if (r != caixa::Cancel) {
            db::Rows os;
            // Takes the newest order by year, then number, so 12 of 2024 comes before 900 of 2023.
            // If the query fails or finds nothing, printing is skipped and the save stands.
            if (p([&] {
                    os = ConexaoRequerimento().query(
                        "SELECT num_os, ano_os FROM " + tabReq(ConexaoRequerimento(), "OS") +
                            " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                            "ORDER BY ano_os DESC, num_os DESC LIMIT 1",
                        {vNumRequerimento, vDataRefRequerimento});
                }) &&
                !os.isEmpty()) {
                vNumOS = qint32(os.front().integer("num_os"));
                vAnoOS = qint16(os.front().integer("ano_os"));
                Imprime_OS(r == caixa::Yes);
            }
        }
    }
    // Left until last because the map, the queue and the printing above use the request and order
    // numbers held by the window.
    Limpar_Variaveis(1);
}

// Two routes lead to CancelarReq: directly, or through the authorisation window when the control
// setting is "S".
void FrmOs_Revelia::cmdCancelar_Click()
{
    if (TxtNum_requerimento->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("Requerimento não informado...!"), caixa::Critico, "Controle de dados");
        return;
    }
    if (LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 11).trimmed() != "S") {
        CancelarReq();
        return;
    }
    // The authorisation window calls CancelarReq once an administrator is
    // accepted; the number stays on the screen for it.
    pedeAutorizacao(objectName());
    // Unlike CancelarReq, this leaves TxtNum_requerimento out of the boxes it empties, since the
    // cancellation reads its number from there.
    Limpar_Variaveis(0);
    CmdDiversos->setText("I&nserir");
    for (QLineEdit *c : {TxtTempoExecucao, TxtCod_Ligacao, TxtSituacao})
        c->clear();
}

// Called straight from the cancel button or later by the authorisation window, so it relies on
// nothing but the number box and the count kept in ordensLidas_. The window goes back to insert
// mode whether or not a cancellation took place.
void FrmOs_Revelia::CancelarReq()
{
    qint32 numero = 0;
    QString ref;
    // Must be read before the clearing at the end, which empties the box.
    leNumeroCR(TxtNum_requerimento->text(), numero, ref);
    // The cancellation locks the request itself: this window's hold goes
    // first.
    Fecha_Tab();
    // A request given another order since it was shown is not cancelled.
    const OrdensLidas lidas = std::exchange(ordensLidas_, {});
    // The count is passed on only if it belongs to this very number and reference; otherwise -1
    // says that none is known. If the clerk saw 1 order and there are now 2, the counts differ and
    // the cancellation is refused. The exchange above also empties the member, so a count serves
    // one attempt.
    if (numero > 0)
        Cancela_Requerimento(numero, ref, false, {}, false,
                             lidas.num == numero && lidas.ref == ref ? lidas.ordens : -1);
    Limpar_Variaveis(0);
    CmdDiversos->setText("I&nserir");
    for (QLineEdit *c : {TxtNum_requerimento, TxtTempoExecucao, TxtCod_Ligacao, TxtSituacao})
        c->clear();
}

// Acts as an operator would: fills the boxes from the register row, chooses the type, sets the
// instalments and presses the main button. The saved request comes back through salvoLink_, which
// stays empty when nothing was saved.
std::optional<FrmOs_Revelia::RequerimentoLink>
FrmOs_Revelia::dispararRequerimentoLink(const db::Row &u_, const QString &vvTipo_Requerimento, qint16 vvTipo_Ligacao,
                                        qint16 vvParcelas, const QString &vvObservacao, qint16 vDestination,
                                        bool vvUploadLinkArg, qint32 vvNumSolicitacaoArg)
{
    Q_UNUSED(vvTipo_Ligacao);
    // Link mode lives for this call only, however it ends.
    struct FimLink {
        bool &modo;
        ~FimLink() { modo = false; }
    } fim{vModoLink};
    vModoLink = true;
    vvNumSolicitacao = vvNumSolicitacaoArg;
    vvUploadLink = vvUploadLinkArg;
    // Emptied so that a save that stops early cannot return the request of an earlier call.
    salvoLink_.reset();
    const qint32 cod = qint32(u_.integer("Cod_ligacao"));
    // 2. A debt-titling record is not served (its message shown).
    bool titulacao = false;
    Protecao p;
    // A failed check counts as a refusal, and both leave before any box is filled.
    if (!p([&] { titulacao = Verifica_TitulacaoDebitos(cod, 0); }) || titulacao)
        return std::nullopt;
    // 3.
    vSituacaoUsuario = u_.text("Situacao").trimmed();
    TxtCod_Ligacao->setText(zeros(cod, 5));
    // Code and check digit as printed: connection 123 with digit 4 becomes "00123-4".
    vCodLigRpt = zeros(cod, 5) + "-" + u_.text("Dv_ligacao").trimmed();
    // 4.-7. Only what is empty takes the register's values.
    auto vazio = [](const QLineEdit *c) { return TextoDigitado(c).trimmed().isEmpty(); };
    if (vazio(TxtNome_requerente))
        TxtNome_requerente->setText(u_.text("Nome").trimmed());
    // The street decides for the whole address: if one is already there, its number and complement
    // are kept too, so two addresses are not mixed.
    if (CmbEnd_requerente->currentText().trimmed().isEmpty()) {
        Busca_Logradouro(u_.integer("end_imo"), 1);
        if (u_.integer("num_imo") > 0)
            MskEnd_num_requerente->setText(QString::number(u_.integer("num_imo")));
        Txtend_compl_requerente->setText(u_.text("compl_imo").trimmed());
    }
    const std::pair<QLineEdit *, const char *> documentos[] = {
        {mskTelefone, "telefone"}, {TxtDoc_RG, "doc_Rg"}, {MskDoc_CIC, "Doc_CIC"}, {MskDoc_CNPJ, "Doc_CNPJ"}};
    for (const auto &[caixaDoc, coluna] : documentos)
        if (vazio(caixaDoc))
            PoeDigitado(caixaDoc, u_.text(coluna).trimmed());
    if (Cmbend_servico->currentText().trimmed().isEmpty()) {
        // The service address defaults to the same property address as the requester's, but is
        // tested separately, so one may be kept while the other is filled.
        Busca_Logradouro(u_.integer("end_imo"), 2);
        if (u_.integer("num_imo") > 0)
            Mskend_num_servico->setText(QString::number(u_.integer("num_imo")));
        Txtend_compl_servico->setText(u_.text("compl_imo").trimmed());
    }
    // 8. The map position always comes from the register.
    ChkMapaCadastral->setChecked(true);
    Txtquadrante_zona->setText(u_.text("Quadrante_zona").trimmed());
    Msksub_quadrante_rota->setText(zeros(u_.integer("sub_quadrante_rota"), 2));
    // The same split as in mostraOS: the register's sequence goes to the sequence box for route
    // type 1 and to the unit box otherwise.
    if (Tipo_Rota_Leit.trimmed() == "1") {
        MskSequencia->setText(zeros(u_.integer("sequencia"), 4));
    } else {
        Msksetor->setText(zeros(u_.integer("setor"), 2));
        Mskquadra->setText(zeros(u_.integer("quadra"), 2));
        Txtsub_quadra->setText(u_.text("sub_quadra").trimmed());
        MskLote->setText(zeros(u_.integer("lote"), 2));
        Txtsub_lote->setText(u_.text("sub_lote").trimmed());
        MskUnidade->setText(zeros(u_.integer("sequencia"), 4));
    }
    // 9.
    if (vazio(txtEmailRequerente))
        txtEmailRequerente->setText(u_.text("Email").trimmed());
    if (vazio(mskCelRequerente))
        mskCelRequerente->setText(u_.text("telefone_celular").trimmed());
    // 10. A refused situation clears the window; the save then stops at
    // its own checks.
    bool segue = true;
    p([&] { segue = Verifica_SituacaoLigacao(cod, vSituacaoUsuario); });
    if (!segue)
        Limpar_Variaveis(1);
    // 11.
    const QString nota = u_.text("obs_ligacao").trimmed();
    // A leading asterisk marks a note to be shown. It is dropped and a full stop added, so "*Ligar
    // antes" appears as "Ligar antes."
    if (nota.startsWith('*'))
        caixa::MsgBox(u("Atenção...!") + "\r\n\r\n" + nota.right(nota.size() - 1) + ".", caixa::Informacao, kDadosCR);
    // 12.-14.
    // The link names the type in any case, as the old server compared.
    int i = CmbTipo_OS->findText(vvTipo_Requerimento.trimmed(), Qt::MatchFixedString);
    // A type not in the list is added under the name the link gave, so that there is an entry to
    // select.
    if (i < 0) {
        CmbTipo_OS->addItem(vvTipo_Requerimento);
        i = CmbTipo_OS->count() - 1;
    }
    CmbTipo_OS->setCurrentIndex(i);
    // Mode 3 applies the type just chosen, which suits a new request; with a request number on the
    // screen it is skipped.
    if (TxtNum_requerimento->text().trimmed().isEmpty())
        Define_TipoCobranca(3);
    // Comes after the type has been applied, so the link's number of instalments replaces the
    // type's own before Valida_Parcelas checks it.
    TxtParcelas->setText(QString::number(vvParcelas));
    Valida_Parcelas();
    // 15.
    QString obs = u("REQUERIDO VIA LINK DE AUTOATENDIMENTO");
    if (!vvObservacao.trimmed().isEmpty())
        obs += " | " + vvObservacao.trimmed();
    TxtobservacaoReq->setText(obs);
    // 16. A destination of a file set beforehand is kept.
    if (RptPrint.Destination() != rpt::Relatorio::Arquivo)
        RptPrint.setDestination(vDestination == 1 ? rpt::Relatorio::Impressora : rpt::Relatorio::Janela);
    // The click runs to its end before returning, so salvoLink_ already holds the outcome on the
    // next line.
    CmdDiversos_Click();
    return salvoLink_;
}

void FrmOs_Revelia::BloqTempReqRemoto(bool vvBloquear)
{
    Protecao p;
    if (vvBloquear) {
        // Lowered before the attempt, so an error while taking the lock leaves it false and the
        // caller does not believe it holds the queue.
        vTravaReqRemoto = false;
        p([&] { travaRemota_ = revelia::TravaFilaRemota(ConexaoRequerimento()); });
        // A null pointer means the lock was not obtained; otherwise travaRemota_ keeps it until it
        // is released through the other branch.
        vTravaReqRemoto = travaRemota_ != nullptr;
    } else {
        p([&] { revelia::LiberaFilaRemota(travaRemota_); });
    }
}

} // namespace rq
