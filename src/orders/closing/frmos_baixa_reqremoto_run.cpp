// The closing window's remote run (cmdReqRemoto): each finished row of the
// remote work-order database is loaded into the window as a clerk would
// load its order, its results are put into the tabs, and the window's own
// closing decides. A row leaves the remote table only after its closing
// committed; every other row waits for the next run, its problem in the
// critique printed at the end.

#include "orders/closing/baixa_entrada.h"
#include "orders/closing/frmos_baixa.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "platform/db/erro.h"
#include "common/fila_remota.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/returns/critica.h"
#include "orders/returns/relatorio_critica.h"
#include "orders/returns/retorno_remoto.h"
#include "platform/report/relatorio.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

const char *kTituloReqRemoto = "Controle de Dados";

// Item 1 of a list, the choice the run makes for a blank material.
void rrSegundoItem(QComboBox *lista)
{
    if (lista->count() > 1)
        lista->setCurrentIndex(1);
}

} // namespace

void FrmOS_Baixa::ligaReqRemoto()
{
    connect(cmdReqRemoto, &QPushButton::clicked, this, &FrmOS_Baixa::cmdReqRemoto_Click);
    // Any closing of an order whose request was sent to the remote system
    // finishes the request's queue row.
    ganchosCommit.ExisteFilaReqRemoto = [](qint32 num, const QString &ref) {
        bool existe = false;
        Protecao p;
        p([&] { existe = reqremoto::ExisteFilaReqRemoto(ConexaoRequerimento(), 2, num, ref); });
        return existe;
    };
    ganchosCommit.FinalizaFilaReqRemoto = [](qint32 num, const QString &ref) {
        reqremoto::FinalizaFilaReqRemoto(ConexaoRequerimento(), num, ref);
    };
}

void FrmOS_Baixa::HabilitaBotoesBaixa(bool habilita)
{
    // Paints and the like, not the clerk's clicks: nothing may start while a run goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (QPushButton *b : {CmdAtualizar, cmdReqRemoto, cmdfinalizar, cmdManual_1})
        b->setEnabled(habilita);
}

rpt::Relatorio &FrmOS_Baixa::RptReqRemoto()
{
    if (!vRptReqRemoto)
        vRptReqRemoto = std::make_shared<rpt::Relatorio>();
    return *vRptReqRemoto;
}

bool FrmOS_Baixa::VerificaMaterialRedeRamal(int tipo, const QString &descricao)
{
    const retorno::MaterialRemoto m = retorno::VerificaMaterialRemoto(tipo, descricao);
    EncheCombo_MaterialRedeRamal(tipo, m.descricao);
    return m.encontrado;
}

void FrmOS_Baixa::AdicionaDimensaoPavimento(const QString &tipo, const QString &tipoPiso, db::Dinheiro comprimento,
                                            db::Dinheiro largura)
{
    if (!(comprimento > db::Dinheiro()) || !(largura > db::Dinheiro()) || tipo.trimmed().isEmpty() ||
        tipoPiso.trimmed().isEmpty())
        return;
    const bool rua = tipo.trimmed().toUpper() == "RUA";
    const baixa::LinhaPavimento p{rua, tipoPiso.trimmed(), comprimento, largura};
    bool cabe = true;
    const QString linha = baixa::EscreveLinhaPavimento(p, &cabe);
    if (!cabe) {
        // The list keeps its columns: a line it cannot hold would be read back wrong.
        if (modoRemoto())
            inserirRelatorioCritica(vOSRemota, u("Dimensão maior do que a lista de pavimentos comporta."), 99, " ");
        return;
    }
    LstDimensoes->addItem(linha);
    QLineEdit *total = rua ? TxtTotalRua : TxtTotalCalcada;
    total->setText(baixa::NumeroBr(baixa::LeNumeroBr(total->text()) + baixa::AreaPavimento(p), 2));
}

void FrmOS_Baixa::cmdReqRemoto_Click()
{
    if (vBaixaReqRemoto)
        return;
    vBaixaReqRemoto = true;
    // Whatever way the run ends, the window is usable again.
    struct FimReqRemoto {
        FrmOS_Baixa *j;
        ~FimReqRemoto()
        {
            j->HabilitaBotoesBaixa(true);
            j->vBaixaReqRemoto = false;
            j->vOSRemota.clear();
        }
    } fim{this};
    vRespostaErro = 0;
    vContaErro = 0;
    auto passo = [this](auto &&f) { return Protege(vRespostaErro, vContaErro, f); };

    reqremoto::ParametrosReqRemoto prm;
    if (!passo([&] { prm = reqremoto::LeParametrosReqRemoto(); }))
        return;
    if (prm.vServidor_reqRemoto.isEmpty() && prm.vUID_reqRemoto.isEmpty() && prm.vPWD_ReqRemoto.isEmpty() &&
        prm.vNomeBase_ReqRemoto.isEmpty()) {
        caixa::MsgBox(u("Conexão com servidor do requerimento remoto está inativa.") + "\n" +
                          u("Verifique os parâmetros da conexão.") + "\n" + u("Operação cancelada."),
                      caixa::Critico, kTituloReqRemoto);
        return;
    }
    std::unique_ptr<db::Connection> remoto;
    if (!passo([&] { remoto = reqremoto::ConectaBancoReqRemoto(prm); }))
        return;
    criaTabelaCritica();
    if (!passo([&] { retorno::Prepara_TabelaCritica(*this, 0); }))
        return;
    struct FechaCritica {
        FrmOS_Baixa *j;
        ~FechaCritica() { retorno::Prepara_TabelaCritica(*j, 1); }
    } fechaCritica{this};

    db::Rows linhas;
    if (!passo([&] { linhas = retorno::LinhasRemotas(*remoto); }))
        return;
    bool tomou = false;
    for (const db::Row &linha : linhas) {
        bool concluida = false;
        try {
            concluida = retorno::LinhaRemotaConcluida(linha);
        } catch (const db::Error &e) {
            // A column the table lacks is lacking in every row: the run stops, nothing taken.
            const QString critica = retorno::CriticaRemota(e, {});
            if (critica.isEmpty())
                throw;
            caixa::MsgBox(critica + "\n" + u("Operação cancelada."), caixa::Critico, kTituloReqRemoto);
            return;
        }
        if (!concluida)
            continue;
        tomou = true;
        if (!baixaLinhaRemota(*remoto, linha))
            return;
    }
    if (!tomou) {
        caixa::MsgBox(u("Nenhum registro encontrado."), caixa::Informacao, kTituloReqRemoto);
        return;
    }
    if (!passo([&] { retorno::Imprime_RelatorioCritica(*this, RptReqRemoto()); }))
        return;
    if (!vTabelaTemporaria.isEmpty() && !passo([&] { retorno::EsvaziaTabelaCritica(*this); }))
        return;
    caixa::MsgBox(u("OS de requerimento remoto atualizadas!"), caixa::Informacao, kTituloReqRemoto);
}

// One remote row; false when the clerk gave up on a failure (the run ends).
bool FrmOS_Baixa::baixaLinhaRemota(db::Connection &remoto, const db::Row &linha)
{
    auto passo = [this](auto &&f) { return Protege(vRespostaErro, vContaErro, f); };
    vErroBaixaRemota = vBaixaRemotaOK = false;
    const QString cod = linha.text("Cod_requerimento");
    const retorno::ChaveRemota k = retorno::ChaveCodRequerimento(cod);
    if (!k.valida) {
        inserirRelatorioCritica("-", u("Código de requerimento remoto inválido: ") + cod.trimmed(), 99, " ");
        return true;
    }
    db::Row os;
    if (!passo([&] { os = retorno::OSDoRequerimento(ConexaoRequerimento(), k.numRequerimento, k.dataRef); }))
        return false;
    // Without its order the row closes nothing (the window may still hold
    // another order): it waits in the remote table.
    if (!temLinha(os)) {
        inserirRelatorioCritica("-",
                                u("OS não encontrada para o requerimento ") + zeros(k.numRequerimento, 6) + "." +
                                    k.dataRef.mid(4, 2) + k.dataRef.left(4) + ".",
                                99, " ");
        return true;
    }

    // The order, loaded as a clerk loads it by its number.
    vOSRemota.clear();
    MskNum_OS->clear();
    vNumOS.clear();
    TxtTipo_Requerimento->clear();
    Limpar_Variaveis();
    HabilitaBotoesBaixa(false);
    OptPorOS_Click();
    OptPorReq->setChecked(false);
    vOSRemota = retorno::ChaveOSRemota(os);
    MskNum_OS->setText(vOSRemota);
    // The load leaves the closing button enabled only for an order the
    // window lets be closed; a refused or locked order is not closed.
    CmdAtualizar->setEnabled(true);
    MskNum_OS_LostFocus();
    const bool liberada = CmdAtualizar->isEnabled() && !vNumOS.isEmpty() && temLinha(rsOS);
    HabilitaBotoesBaixa(false);
    if (!liberada) {
        inserirRelatorioCritica(vOSRemota, u("OS não liberada para baixa."), 99, " ");
        return true;
    }
    // A value the row cannot give leaves the order unclosed, its row waiting.
    bool copiou = false;
    try {
        copiou = copiaResultadosRemotos(linha);
    } catch (const std::exception &e) {
        const QString critica = retorno::CriticaRemota(e, cod);
        if (critica.isEmpty())
            throw;
        inserirRelatorioCritica(vOSRemota, critica, 99, " ");
        return true;
    }
    if (!copiou)
        return false;

    cmdAtualizar_Click();
    if (!vBaixaRemotaOK || vErroBaixaRemota)
        return true;
    // The two databases share no transaction: the row goes only once the
    // closing committed. A row left by a failed delete is taken again by
    // the next run, which closes the order again with the same results.
    if (!passo([&] { retorno::ApagaLinhaRemota(remoto, cod); }))
        return false;
    bool enviado = false;
    if (!passo([&] { enviado = reqremoto::ExisteFilaReqRemoto(ConexaoRequerimento(), 2, k.numRequerimento, k.dataRef); }))
        return false;
    if (enviado)
        reqremoto::FinalizaFilaReqRemoto(ConexaoRequerimento(), k.numRequerimento, k.dataRef);
    return true;
}

bool FrmOS_Baixa::copiaResultadosRemotos(const db::Row &l)
{
    // Only what the order's tabs show is read.
    retorno::PartesRemotas partes;
    partes.pavimento = Tabela->isTabVisible(4);
    partes.rede = Tabela->isTabVisible(5);
    if (Tabela->isTabVisible(10))
        for (int i = 0; i < GradeVistoria->rowCount(); ++i)
            if (const QTableWidgetItem *it = GradeVistoria->item(i, 0))
                partes.perguntas << it->text().trimmed();
    const retorno::ResultadosRemotos r = retorno::LeResultadosRemotos(l, partes);

    // General results: a null column clears its box.
    MskData_OS_Executado->setText(r.execucao.isValid() ? r.execucao.toString("dd/MM/yyyy") : QString());
    // The remote system records one date: it ends the execution as well.
    if (r.execucao.isValid() && MskData_OS_Termino->text().trimmed().isEmpty())
        MskData_OS_Termino->setText(MskData_OS_Executado->text());
    // Only the list's current entry goes: the team the load selected stays.
    LstEquipeExec->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    TxtNum_hidrometro->setText(r.hidrometro);
    MskLeitura_hidrometro->setText(r.leitura ? QString::number(*r.leitura) : QString());
    TxtDuracao->setText(r.duracao);
    TxtObservacao->setText(r.observacao);
    for (const retorno::PavimentoRemoto &p : r.pavimentos)
        AdicionaDimensaoPavimento(p.tipo, p.piso, p.comprimento, p.largura);
    for (int i = 0; i < GradeVistoria->rowCount() && !r.vistoria.isEmpty(); ++i) {
        const QTableWidgetItem *it = GradeVistoria->item(i, 0);
        const QString q = it ? it->text().trimmed() : QString();
        for (const retorno::RespostaRemota &v : r.vistoria)
            if (v.pergunta == q)
                GradeVistoria->setItem(i, v.coluna, new QTableWidgetItem(v.texto));
    }
    if (!partes.rede)
        return true;
    // Location kind (-1: the branch's reference list, chosen by its text)
    // and material kind of each block, as materialrederamal numbers them.
    struct Bloco {
        QComboBox *lado;
        int tipoLocal;
        QComboBox *local;
        QLineEdit *distancia, *profundidade, *diametro;
        int tipoMaterial;
        QComboBox *material;
    };
    const Bloco blocos[] = {
        {CmbLado_Rede_Agua, 4, CmbLoc_Rede_Agua, TxtExtensao_Rede_Agua, TxtProfundidade_Rede_Agua,
         TxtDiametro_Rede_Agua, 1, CmbCod_RedeMat_agua},
        {CmbLado_Ramal_Agua, -1, CmbRef_Ramal_Agua, TxtExtensao_Ramal_Agua, txtProfundidade_Ramal_Agua,
         TxtDiametro_Ramal_Agua, 0, CmbCod_RamalMat_agua},
        {CmbLado_Rede_Esgoto, 5, CmbLoc_Rede_Esgo, TxtExtensao_Rede_Esgoto, TxtProfundidade_Rede_Esgoto,
         TxtDiametro_Rede_Esgoto, 3, CmbCod_RedeMat_esgo},
        {CmbLado_Ramal_Esgoto, -1, CmbRef_Ramal_Esgoto, TxtExtensao_Ramal_Esgoto, TxtProfundidade_Ramal_Esgoto,
         TxtDiametro_Ramal_Esgoto, 2, CmbCod_RamalMat_esgo},
    };
    auto passo = [this](auto &&f) { return Protege(vRespostaErro, vContaErro, f); };
    auto material = [&](int tipo, const QString &descricao, QComboBox *lista) {
        bool achou = false;
        if (!passo([&] { achou = VerificaMaterialRedeRamal(tipo, descricao); }))
            return false;
        if (!achou)
            rrSegundoItem(lista);
        return true;
    };
    for (int n = 0; n < 4; ++n) {
        const Bloco &b = blocos[n];
        const retorno::BlocoRemoto &k = r.blocos[n];
        if (k.lado) {
            const int i = b.lado->findText(*k.lado);
            b.lado->setCurrentIndex(i >= 0 ? i : b.lado->findText("DESCONHECIDO"));
        }
        if (k.local) {
            if (b.tipoLocal >= 0) {
                if (!material(b.tipoLocal, *k.local, b.local))
                    return false;
            } else if (const int i = b.local->findText(*k.local, Qt::MatchExactly); i >= 0) {
                b.local->setCurrentIndex(i);
            }
        }
        const std::pair<const std::optional<QString> &, QLineEdit *> medidas[] = {
            {k.distancia, b.distancia}, {k.profundidade, b.profundidade}, {k.diametro, b.diametro}};
        for (const auto &[t, campo] : medidas)
            if (t)
                campo->setText(*t);
        if (k.material && !material(b.tipoMaterial, *k.material, b.material))
            return false;
    }
    return true;
}

} // namespace rq
