#pragma once
// The transfer engine: one run takes requests of the request database and,
// for each one ready, writes its results into the accounts database and
// marks it as sent.
//
// Each request is a transaction of its own on one connection reaching both
// databases, committed before the next begins, so another workstation
// waits at most one request; inside a caller's transaction each request is
// a savepoint of it. On SQLite, where a commit over the two files costs a
// dozen disk syncs, requests commit in small groups instead (each request
// a savepoint of its group, the group committed once it has run
// kGrupoMs, and before any box): another workstation waits at most one
// group. The request row is read again under lock when its
// transaction begins and the run decides from that row, never from the
// selection read earlier: a request another workstation sent meanwhile is
// passed over, one it holds is listed as locked. A request whose writing
// fails is undone whole and the others go on, so a request ends marked or
// unwritten; its trace rows survive the undo. No box waits while a
// request's transaction is open: boxes that only inform wait for the end
// of the run, a failure is reported once the request is rolled back (Retry
// does it again), and a question (pergunta) rolls the request back, is
// asked, and the request is done again with the answer.
//
// The writers of each request kind are seams (Escritores) that the customer
// register, connection and registration-change transfers fill; a seam not
// yet filled fails its request plainly and writes nothing.

#include "common/convenio.h"
#include "platform/db/banco.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPair>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db { class Reserva; }

namespace rq::transf {

class MotorTransf;

// The writers called by the dispatch. Each returns false on failure after
// setting vErroTransf (Atualiza_CC_LeituraeOutros reports through it only).
struct Escritores {
    std::function<bool(MotorTransf &)> Atualiza_CC_NovaLigacao;
    std::function<bool(MotorTransf &)> Atualiza_CC_OS;
    // One registration-change item applied to the open rsUsuario (unsaved).
    std::function<bool(MotorTransf &, int tipoAltCad)> AtualizaDadosUsuarioCC;
    std::function<void(MotorTransf &)> Atualiza_CC_LeituraeOutros;
};
// The program's writers; the areas that build them fill them in at start.
Escritores &escritoresTransf();

// A read sent with others (MotorTransf::leituras): its text and values.
using Leitura = db::Read;

// Rows of the request's work orders kept by the order writer, read for all
// the request's orders at once (each row names its order).
struct LidosOS {
    db::Rows classificacoes; // num_os, ano_os, cod_servicoCC
    db::Rows residuos;       // the connections' rows of additional data 13, locked
    db::Rows adicionais;     // additional data 07 of the orders
};

// What a caller sets before a run starts.
struct InicioTransf {
    // A SELECT on Requerimento (values bound through SQLBinds); used unless
    // vOrigemForm is 2.
    QString SQLString;
    db::Binds SQLBinds;
    // 0 transfer screen, 1 one request, 2 a list of keys, 3 support tool.
    qint16 vOrigemForm = 0;
    // Keys of 12 characters: number in 6 digits, reference (year, month).
    QStringList vArrayRequerimento;
    qint16 vArrayIndice = 0;
    bool vDesconsiderarCritica = false;
    bool vDesconsideraTransaction = false;
    QString vInfoLacreOS;
    QString vNumOSBaixa;
    bool vOrigemFrmBaixaOS = false;
    // The highest request state the selection took (the screen's
    // "Situacao <= 5"): a request found above it under its hold is left out.
    std::optional<int> situacaoMaxima;

    // Hooks of the windows around a run (empty: nothing to do).
    std::function<QString()> textoAuditoriaTela; // "GERAL" or the typed request
    std::function<void()> imprimeProblemas;      // the screen prints TemporarioReq
    // The screen prints for entry by hand the requests (number, reference)
    // the run accepted without a connection code.
    std::function<void(const QVector<QPair<qint32, QString>> &)> imprimeCadastramento;
    std::function<void()> naoTransferido;        // the closing window's request did not go
    // Progress of a run, and a moment to let pending events run.
    std::function<void(int valor, int maximo, const QString &painel)> progresso;
    std::function<void()> eventos;
};

// The one-request selection the request windows use.
InicioTransf UmRequerimento(qint32 num, const QString &dataRef, qint16 origem = 1);

// Draws a new connection code inside the caller's transaction on `c`: one
// statement that also raises a counter lagging behind the highest code.
qint32 SorteiaCodigoLigacao(db::Connection &c);
// The same, with reads that name the new code as CodigoSorteado(c): they go
// with the draw (one round trip on PostgreSQL); their rows come in `lidas`.
qint32 SorteiaCodigoLigacao(db::Connection &c, const std::vector<Leitura> &depois, std::vector<db::Rows> &lidas);
// The code drawn last in this transaction, as an SQL subquery.
QString CodigoSorteado(db::Connection &c);

// The open connection row of a registration change: items change it in
// memory, and it is saved once.
class LinhaUsuario {
public:
    bool aberta() const { return !original_.names().isEmpty(); }
    QVariant valor(const QString &coluna) const;
    void define(const QString &coluna, const QVariant &v);
    const db::Row &original() const { return original_; }
    const QMap<QString, QVariant> &mudancas() const { return mudancas_; }
    // A row read for update becomes the open row; pending changes are dropped.
    void abre(db::Row linha) { original_ = std::move(linha); mudancas_.clear(); }
    void descarta() { mudancas_.clear(); }
private:
    friend class MotorTransf;
    db::Row original_;
    QMap<QString, QVariant> mudancas_;
};

// Settings of the screens' control table (LeControle) read once a run and
// held for it; shared with the work a run does after its commits.
class ControlesDaExecucao {
public:
    QString le(const QString &tela, int indice);
private:
    QMap<QPair<QString, int>, QString> lidos_;
};

class MotorTransf {
public:
    explicit MotorTransf(InicioTransf inicio);
    ~MotorTransf();
    MotorTransf(const MotorTransf &) = delete;
    MotorTransf &operator=(const MotorTransf &) = delete;

    // Loading: for a screen run, the work-table lock first, then the table
    // emptied; then the settings. False: the lock was refused, no run.
    bool Carrega();
    // The run; a second call does nothing.
    void InicioAtualizacao();
    // Gives up what the run holds (lock, open transaction).
    void Fecha_Tab();
    bool emExecucao() const { return executando_; }
    bool iniciada() const { return iniciada_; }
    // The installation works without integration (level 0): the run wrote
    // nothing and nothing failed.
    bool semIntegracao() const { return semIntegracao_; }
    // Requests of the run written into the accounts database and kept, and
    // the requests that failed, each with its reason.
    int transferidos() const { return transferidos_; }
    const QStringList &falhas() const { return falhas_; }

    void defineEscritores(const Escritores &e) { escritores_ = e; }
    const InicioTransf &inicio() const { return in_; }

    // --- Run state, read and set by the writers.
    bool vErroTransf = false;       // this request failed
    bool vHouveErro = false;        // some request of the run failed
    bool vHouveTransf = false;
    bool vHouveProblema = false;
    bool vImprimeCadastramento = false;
    QVector<QPair<qint32, QString>> paraCadastrar; // the requests of vImprimeCadastramento
    bool vTransfParcialVistoria = false;
    bool vLigacaoOSExecutada = false;
    QString vDescrProblema;
    QString vNum_Ligacao;
    QString vCod_LigacaoCriado;
    QStringList vArrayTemp{QString()}; // element 0 holds no problem
    int vCod_ServicoCC = 0, vCod_ServicoCCTipoLigacao = 0, vCod_ServicoCCAux = 0;
    QString vCodTiposLigacao;
    // Work results of the request's orders, shared by the writers.
    QDate vDataExecucao;
    QString vHoraTermino;
    QString vHidrometroNovo = " ", vDiametroHidrNovo = " ";
    qint32 vLeituraInstalacao = 0;
    int vParcelasCobrar = 0;

    // The property-address question of a registration change: asked once a
    // run, its answer serves every later request of the run.
    bool vPerguntouEndCorresp = false;
    int vRespostaEndCorresp = 0;
    QString vTextoAuditoriaEnd, vPerguntaEndCorresp;

    // Settings of the Controle row.
    QString vTipo_Rota_Leit = "1";
    int vNivel_Integ_Sist = 0, vUtilizaTabAdicional = 0, vLeituraComImpConta = 0, vTabela_Lixo = 0;
    QString vData_Ref;
    int vCod_Violacao = 0, vCod_Religacao = 0, vCod_Religacao_APedido = 0;
    QString vOS_Divide_Natureza, vOS_Divide_Natureza2 = "N";
    bool vParamControle016 = false;

    // The current request and its type; rsUsuario of a registration change.
    db::Row rsRequerimento;
    db::Row rsTipoRequerimento;
    LinhaUsuario rsUsuario;

    // --- Services for the writers.
    db::Connection &conexao();
    // A read of the run's parameters (request types, services): read once
    // a run and held for it, so a change made by another workstation during
    // a run counts from the next run. Never for rows the run writes or
    // locks, nor for a value the run itself changes.
    const db::Rows &parametroDaExecucao(const QString &sql, const db::Binds &binds = {});
    // Reads that nothing between them changes, sent together (one round
    // trip on a server); their rows in the same order.
    std::vector<db::Rows> leituras(const std::vector<Leitura> &lidas) { return conexao().reads(lidas); }
    // The Controle row (cod_controle 1) as the run loaded it; empty when none.
    const db::Row &controle();
    const std::shared_ptr<ControlesDaExecucao> &controles() const { return controles_; }
    QString tabContas(const QString &t);
    QString tabReq(const QString &t);
    void log(int posicao, qint32 numOS = 0, qint16 anoOS = 0);
    void Gravar_ArrayTemp();
    // A new connection code (kept in vNum_Ligacao).
    qint32 NovoCodigoLigacao();
    qint32 NovoCodigoLigacao(const std::vector<Leitura> &depois, std::vector<db::Rows> &lidas);
    // "Req. 00123.052024-7"
    QString ReferenciaReq() const;
    // A box shown once the run's transaction has ended.
    void aviso(const QString &texto, int estilo, const QString &titulo);
    // A box whose answer decides a write of this request. Inside the
    // request's own transaction the request is rolled back, the box shown,
    // and the request done again, this box then answered at once with the
    // answer given; elsewhere it is shown in place.
    int pergunta(const QString &texto, int estilo, const QString &titulo);
    // Reads the current request again (a writer changed it).
    void releRequerimento();
    // Puts a writer's own change of the request row (locked by the run)
    // into the row held, in place of reading it again.
    void defineRequerimento(const QList<QPair<QString, QVariant>> &colunas);
    // Set by a writer whose held request row is the stored one (it left
    // the row as it found it, or kept its own changes in the row held): the
    // run then goes on with the row it holds instead of reading it again.
    bool vRequerimentoIntacto = false;
    // The current request's type (no row when the type is unknown).
    const db::Rows &tipoRequerimento();
    // The request's work orders as ordensRequerimento reads them.
    Leitura leituraOrdensReq();
    // The request's work orders, year then number, read once a request:
    // the checks and the order writer decide from the same rows (nothing of
    // the run writes them in between).
    const db::Rows &ordensRequerimento();
    // The connection row the checks read for update, taken by the writer
    // that opens it (once: a step done again reads it again).
    std::optional<db::Rows> tomaUsuarioLido(qint64 codLigacao);
    // The order writer's rows, read with the request's orders (once).
    std::optional<LidosOS> tomaLidosOS() { return std::exchange(lidosOS_, std::nullopt); }
    // Work outside the databases (files) done once the run has committed;
    // dropped with a request that fails. With vDesconsideraTransaction the
    // caller commits, so it takes them (tomaAposGravar) and runs them after.
    void aposGravar(std::function<void()> f) { aposReq_.push_back(std::move(f)); }
    std::vector<std::function<void()>> tomaAposGravar() { return std::exchange(aposGravar_, {}); }

    bool Atualiza_Requerimento();
    bool Atualiza_CC();
    bool Atualiza_CC_AltCadastral();
    // Writes the changes of the open rsUsuario (nothing when none).
    void saveRsUsuario();

    // Work table, lock, holds and look-ups.
    void Gravar_TemporarioReq();
    void Limpar_TemporarioReq();
    bool BloqTemporario(bool bloqueia);
    void AtualizaReqParaAtualizarBk(const QString &texto, bool retem);
    bool VerificaBaixa_ArqGeradoContaConsumo();
    // A free reading timestamp of Leituras from the date and time given;
    // `primeira`: the answer of registroTomado() for that moment, read
    // already with other reads.
    QDateTime VerificaRegistro(qint32 codLigacao, const QString &dataRef, qint16 tipo, const QDate &data,
                               const QTime &hora, const db::Rows *primeira = nullptr);
    // The moment VerificaRegistro starts from.
    static QDateTime momentoRegistro(const QDate &data, const QTime &hora)
    {
        return QDateTime(data, QTime(hora.hour(), hora.minute()));
    }
    // Whether a reading holds that moment: a row when it does.
    Leitura registroTomado(qint32 codLigacao, const QString &dataRef, qint16 tipo, const QDateTime &momento);
    // The same for a connection named by an SQL expression (CodigoSorteado).
    Leitura registroTomado(const QString &codLigacao, const QString &dataRef, qint16 tipo, const QDateTime &momento);
    // The end of the request's work order; invalid when it has none (the
    // server's current time then).
    QDateTime DefineDataFimOS(qint32 numRequerimento, const QString &dataRef);
    static QDateTime fimDaOS(const db::Row &os);
    bool Verifica_TransfParcialVistoria();
    bool Verifica_GradeRota(const db::Row &requerimento);
    void Verifica_DivergenciaTransf();

    // How long a group of requests stays open at most (SQLite).
    static constexpr int kGrupoMs = 100;

private:
    enum class Fim { Segue, Para };
    // The SQLite group: opened before a request when none is, committed
    // (then the work outside the databases of its requests done) when it
    // has run kGrupoMs, before a box, at a stop and at the end. False when
    // it could not be opened or committed (its requests then not kept).
    bool abreGrupo();
    bool fechaGrupo();
    // One step under the error translator, inside a savepoint, so a retry
    // starts it clean; false when the operator gave up.
    bool passo(const std::function<void()> &f);
    Fim umRequerimento(const db::Row &linha);
    Fim tentaRequerimento(const db::Row &linha);
    void registraFalha(const QString &motivo);
    void gravaTraco(const QVector<std::array<qint32, 3>> &traco);
    QString resumo() const;
    Fim passosRequerimento();
    bool leituraPendente();
    bool falhaEscritor(const char *nome);
    void gravaLacre();
    void encerra();
    void mostraAvisos();
    void para();
    QString chaveReq() const;

    InicioTransf in_;
    Escritores escritores_;
    std::unique_ptr<db::Reserva> bloqueio_;
    db::Connection *c_ = nullptr;
    // Requests commit one by one (not inside a caller's transaction); one
    // of them has its transaction (its savepoint in a caller's) open now.
    bool porRequerimento_ = false, emTransacaoReq_ = false;
    QString falha_; // a step's failure inside the request's transaction
    QMap<QString, int> respostas_; // this request's questions answered
    int transferidos_ = 0, percorridos_ = 0, total_ = 0;
    bool transfReq_ = false, interrompida_ = false;
    QStringList falhas_;
    QVector<std::array<qint32, 3>> traco_; // this request's trace rows
    // How log() writes them on formatoLogDe_ (made again for each request).
    db::Connection *formatoLogDe_ = nullptr;
    FormatoLogTransf formatoLog_;
    // While engaged, log() queues the rows here instead of writing them.
    std::optional<QVector<RegLogTransf>> tracoAdiado_;
    QString operadorLog_;
    // Where log() found the request's code, number and month among the
    // columns of rsRequerimento (a request row has a hundred), found again
    // for other columns (kept here, so they are known by their data).
    QStringList colunasLogDe_;
    int colunaLog_[3] = {-1, -1, -1};
    struct Aviso { QString texto; int estilo; QString titulo; };
    QVector<Aviso> avisos_;
    std::vector<std::function<void()>> aposReq_, aposGravar_, aposGrupo_;
    std::optional<db::Transaction> grupo_;
    QElapsedTimer grupoDesde_;
    // Since the lease was last renewed in a request kept (a caller's
    // transaction); invalid before.
    QElapsedTimer renovadaDesde_;
    int transferidosGrupo_ = 0;
    int pendente_ = -1; // reading pending for the current request: -1 not asked yet
    std::optional<db::Rows> ordensReq_;
    bool ordensLidas_ = false; // ordensReq_ read with the request, not yet taken by its check
    std::optional<std::pair<qint64, db::Rows>> usuarioLido_;
    std::optional<LidosOS> lidosOS_;
    std::unordered_map<QString, db::Rows> parametros_;
    std::optional<db::Row> controle_;
    std::shared_ptr<ControlesDaExecucao> controles_ = std::make_shared<ControlesDaExecucao>();
    int resposta_ = 0, contador_ = 0; // the translator's answer and retries
    bool carregada_ = false, recusada_ = false, iniciada_ = false, executando_ = false;
    bool mesVazio_ = false, semIntegracao_ = false;
};

} // namespace rq::transf
