// The closing window's remote run (cmdReqRemoto): the run is the returns'
// (retorno::ExecutaRetornoRemoto); the window gives it the closing of one
// order: loaded as a clerk loads it by its number, the row's results put
// into the tabs, and the window's own closing deciding.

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
#include "orders/returns/execucao_remota.h"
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
    // Whatever way the run ends, the window is usable again.
    struct FimReqRemoto {
        FrmOS_Baixa *j;
        ~FimReqRemoto()
        {
            j->HabilitaBotoesBaixa(true);
            j->vOSRemota.clear();
        }
    } fim{this};
    retorno::FechoRemoto f;
    f.carrega = [this](const QString &chave) -> std::optional<retorno::PartesRemotas> {
        retorno::PartesRemotas p;
        if (!carregaOSRemota(chave, p))
            return std::nullopt;
        return p;
    };
    f.fecha = [this](const retorno::ResultadosRemotos &r) { return fechaOSRemota(r); };
    retorno::ExecutaRetornoRemoto(*this, ConexaoRequerimento(), RptReqRemoto(), f);
}

// The order loaded as a clerk loads it by its number; false when the load
// left it refused or locked (the closing button disabled).
bool FrmOS_Baixa::carregaOSRemota(const QString &chave, retorno::PartesRemotas &partes)
{
    vErroBaixaRemota = vBaixaRemotaOK = false;
    vOSRemota.clear();
    MskNum_OS->clear();
    vNumOS.clear();
    TxtTipo_Requerimento->clear();
    Limpar_Variaveis();
    HabilitaBotoesBaixa(false);
    OptPorOS_Click();
    OptPorReq->setChecked(false);
    vOSRemota = chave;
    MskNum_OS->setText(vOSRemota);
    CmdAtualizar->setEnabled(true);
    MskNum_OS_LostFocus();
    const bool liberada = CmdAtualizar->isEnabled() && !vNumOS.isEmpty() && temLinha(rsOS);
    HabilitaBotoesBaixa(false);
    if (!liberada)
        return false;
    // Only what the order's tabs show is read.
    partes.pavimento = Tabela->isTabVisible(4);
    partes.rede = Tabela->isTabVisible(5);
    if (Tabela->isTabVisible(10))
        for (int i = 0; i < GradeVistoria->rowCount(); ++i)
            if (const QTableWidgetItem *it = GradeVistoria->item(i, 0))
                partes.perguntas << it->text().trimmed();
    return true;
}

// The results put into the tabs, then the window's own closing.
retorno::ResultadoFechoRemoto FrmOS_Baixa::fechaOSRemota(const retorno::ResultadosRemotos &r)
{
    if (!copiaResultadosRemotos(r))
        return retorno::ResultadoFechoRemoto::Desiste;
    cmdAtualizar_Click();
    return vBaixaRemotaOK && !vErroBaixaRemota ? retorno::ResultadoFechoRemoto::Fechada
                                               : retorno::ResultadoFechoRemoto::Pendente;
}

bool FrmOS_Baixa::copiaResultadosRemotos(const retorno::ResultadosRemotos &r)
{
    // General results, by the value's rule.
    baixa::Fechamento f;
    f.dataTermino = {MskData_OS_Termino->text(), MskData_OS_Termino->text()};
    retorno::PoeResultadosRemotos(f, r);
    MskData_OS_Executado->setText(f.dataExecutado.texto);
    if (MskData_OS_Termino->text() != f.dataTermino.texto)
        MskData_OS_Termino->setText(f.dataTermino.texto);
    // Only the list's current entry goes: the team the load selected stays.
    LstEquipeExec->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    TxtNum_hidrometro->setText(f.hidrometro);
    MskLeitura_hidrometro->setText(f.leitura.texto);
    TxtDuracao->setText(f.duracao.texto);
    TxtObservacao->setText(f.observacao.texto);
    for (const retorno::PavimentoRemoto &p : r.pavimentos)
        AdicionaDimensaoPavimento(p.tipo, p.piso, p.comprimento, p.largura);
    if (!r.vistoria.isEmpty())
        poeRespostasRemotas(r.vistoria);
    if (!Tabela->isTabVisible(5))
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
