#pragma once
// The work-order printing window's routines, free of widgets: what the
// window reads at load (Controle, the print-group lists, the saved list
// selections), the first issue of every eligible request (selection,
// numbering from UltNum_OrdemServico, one transaction, the request handed
// to Atualiza_Tabelas) and the report set-up of the printing.
//
// The first issue never runs statement by statement: it opens a
// transaction on the requests connection, which is a savepoint when a
// caller (the closing window) already holds one there. Numbers are drawn
// under the hold of the counter row, so two workstations never share one.
// No message box is shown while that transaction is open: messages wait in
// the run's `avisos`.

#include "orders/issue/emissao_os.h"
#include "platform/db/banco.h"
#include "platform/report/relatorio.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

namespace rq {

// The Controle values the window keeps; the defaults when the row is missing.
struct ControleImpressaoOS {
    QString os_form_grande = "N";
    QString OS_divide_natureza = "N";
    QString Tipo_Rota_Leit = "1";
    QString OpcAuto_OS = "N";
    int UtilizaTabAdicional = 0;
    QString vRefAtual;          // yyyymm; empty without a closing month
    bool semFechamento = false; // the row exists but has no closing month
};
ControleImpressaoOS LeControleImpressaoOS(db::Connection &contas);

// "Quantidade de OS em aberto: ..." as the window shows it.
QString TextoOSEmAberto(db::Connection &req);

// `cod_ocorrencia` of the first reading occurrence with the column set to
// 'S'; -1 when none.
int OcorrenciaMarcada(db::Connection &contas, const QString &coluna);

// ---- the four lists ----

struct ItemListaOS {
    QString texto;
    int codigo = 0;
};
struct ListasImpressaoOS {
    QVector<ItemListaOS> tipos, grupos, subgrupos, gruposBairro;
};
struct OperadorListasOS {
    bool cab = false;         // the 'CAB' role: group 90 only
    bool porOperador = false; // vGrupoPorOperador
    QString identificador;    // trimmed
};
ListasImpressaoOS EncheList(db::Connection &req, const OperadorListasOS &op);
// "DESCRIPTION padded to 30" + 20 blanks + "000".
QString ItemTipoOS(const QString &descricao, int codigo);
QString ItemGrupoOS(int codigo, const QString &descricao);

// ---- saved list selections (workstation values "004", "005") ----

// The first ten characters of DadosOperador, trimmed, upper case.
QString OperadorCurtoOS(const QString &dadosOperador);
// "00" + 10 blanks, then one 12-character entry per code.
QString MontaSelecaoSalvaOS(const QList<int> &codigos, const QString &operadorCurto);
// The codes of the entries of this operator, in order.
QList<int> LeSelecaoSalvaOS(const QString &valor, const QString &operadorCurto);

// Where the window keeps values "004" and "005": the workstation settings
// (Config), installed by the main window; nothing is kept without it.
struct RegistroOS {
    std::function<QString(const QString &nome)> le;
    std::function<void(const QString &nome, const QString &valor)> grava;
};
void defineRegistroOS(RegistroOS r);
const RegistroOS &registroOS();

// ---- the first issue ----

struct ExecucaoOS {
    ContextoEmissao ctx;    // the run's settings and state (numbers, print table, filters, flags)
    QDate agendamento;      // scheduled issue: requests scheduled for that day; invalid: due now
    bool primeiraEmissao = false;     // OptImpressao: the orders without request join the run
    qint32 somenteNum = 0;            // > 0: only this request (a reprint handing over)
    QString somenteRef;
    bool restringeMunicipio = false;
    QString municipiosOperador;
    QString vCampo04; // the value campo04 of the print rows takes before printing
    qint32 vOSEmitidaInicial = 0, vOSEmitidaFinal = 0;
    int selecionados = 0;   // requests the selection found
    // Called before each request (done, total); the window advances its bar
    // and lets events in.
    std::function<void(int, int)> progresso;
    // Not-executed orders of a reprint: asked in this run, and the answer.
    bool vPerguntouIndeferida = false, vImprimeIndeferida = false;
    // Inside the transaction that empties Temporario3 (shared by every
    // workstation): whether the caller's lock on it still stands; false
    // stops the run before it writes.
    std::function<bool(db::Connection &)> travaMantida;
};

// The print table's look-up by order (valor15, valor06, valor11): each
// order's connection row is found by it, so a long run does not scan the
// rows it has written.
void IndexaTabelaImpressaoOS(db::Connection &req, const QString &tabela);

// Empties the print table and Temporario3 (steps of one run).
void Limpar_TemporarioReq4(db::Connection &req, const QString &tabela);

// What one draw found under the counter's hold.
struct ReservaOS {
    qint32 contador = 0; // the counter as read
    qint32 numero = 0;   // the last number taken: the next order is numero + 1
    qint32 maior = 0;    // no order of the year is numbered above this
};

// The counter as a run of liberations left it at its last commit. Every
// path that numbers orders moves the counter under its hold, so while the
// counter still stands there nobody drew since, and the year's highest
// number is known without reading it again.
struct MemoriaNumeroOS {
    qint16 ano = 0;
    qint32 contador = -1;
    qint32 maior = 0;
    // After the commit of a draw: the counter as written and the last
    // number created (0: none).
    void gravado(qint16 anoOS, const ReservaOS &r, qint32 contadorGravado, qint32 ultimoCriado);
};

// Draws under the counter's hold, inside the open transaction: r.numero
// becomes the last number used (the year's highest plus one when the
// counter lags behind it; numbers taken already are skipped). The counter
// is left for the caller to write before its commit. False when the
// counter row is missing.
bool ReservaNumeroOS(db::Connection &req, qint16 ano, ReservaOS &r, const MemoriaNumeroOS *memoria = nullptr);
// The same for one run: vNumOS becomes the last number used before it.
bool ReservaNumeroOS(db::Connection &req, qint16 ano, qint32 &vNumOS);

// " IN (...)": the streets of the operator's municipalities, the codes bound.
QString CondicaoMunicipioOS(db::Connection &req, const QString &municipios, db::Binds &b);
// The requests the first issue considers, in request order.
// (`limite` > 0: at most that many; `trava`: locked for the caller's
// transaction.)
db::Rows SelecionaRequerimentosOS(db::Connection &req, const ExecucaoOS &e, int limite = 0, bool trava = false);
// True when the first issue hands the request to Atualiza_Tabelas.
bool ElegivelOS(db::Connection &req, const db::Row &requerimento, const QString &OS_divide_natureza);

// The whole first issue up to the commit (printing is the caller's): it
// empties the print table and Temporario3 first, so the caller holds
// Temporario3's control row from then to the end of the print. Sets
// ctx.vInterrompido on failure, leaving nothing of the run.
void OS_Impressao(db::Connection &req, ExecucaoOS &e);
// The printing rule after the run: something was written and, when remote
// orders are not printed, something beyond them.
bool DeveImprimirOS(const ExecucaoOS &e);
// After a run that was not interrupted and queued a request for the remote
// system: logs the waiting requests and has them sent. True when sent.
bool EnviaFilaRemotaOS(db::Connection &req, const ContextoEmissao &ctx);

// ---- printing ----

struct ModeloOS {
    QString os_form_grande = "N";
    bool vImprimeGeo = false;
    bool chkImprimirGeo = false;
    bool controle32 = false; // "CONTROLE" 32 = "SIM": stub template for inspections under layout 3
};
// The template file ("\osfolhagrande_2.rpt" ...) for an order with or
// without the customer stub, inspection or not.
QString EscolheModeloOS(const ModeloOS &m, bool canhoto, bool vistoria);

// One report job: a template and the orders of the run it prints.
struct TrabalhoOS {
    QString modelo;
    QString condicao; // selection added to the main report's ("" all)
};
// The jobs of a run: one per template its orders need, each order on the
// form of its own stub and nature.
QVector<TrabalhoOS> TrabalhosImpressaoOS(db::Connection &req, const QString &tabela, const ModeloOS &m);

struct ParametrosRelatorioOS {
    QString pasta; // the requests system's report folder
    QString tabela; // the window's print table
    ModeloOS modelo;
    QString Tipo_Rota_Leit = "1";
    int vOcorrenciaInvertido = -1, vOcorrenciaVirada = -1;
    bool dadosHD = true; // the meter sub-report of the readings form (the panel leaves it as the template has it)
};
// Sets the report control for one job: template, main report (selection,
// formulas, data files) and every sub-report, with their log-on.
void ConfiguraRelatorioOS(rpt::Relatorio &RptPrint, const ParametrosRelatorioOS &p, const TrabalhoOS &t);

} // namespace rq
