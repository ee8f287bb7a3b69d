/*
 * Carries requests from the request database into the accounts database and tells the clerk the
 * outcome. InicioAtualizacao loads the settings, picks the connection and hands the selected rows
 * to umRequerimento, which repeats tentaRequerimento while a question or a Retry calls for it. An
 * attempt locks the row, decides in passosRequerimento and Atualiza_Requerimento whether it is
 * due, and sends it by type to a writer. Two signals travel between them: falha_ holds a caught
 * exception, vErroTransf marks a request to be undone. Boxes wait until no transaction is open, so
 * notices are queued and questions unwind the attempt.
 */
#include "transfer/transferencia.h"
#include "transfer/altcad.h"
#include "transfer/transf_cadastro.h"
#include "transfer/ligacao_nova.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/convenio.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/regras.h"
#include "platform/db/lote.h"
#include "platform/db/reserva.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <optional>
#include <utility>

namespace rq::transf {

namespace {

const QString kTituloTransf = QStringLiteral("Controle de Dados");
const QString kJanelaTransf = QStringLiteral("FrmDadosParaContaseConsumoTransf");

// Pads to five digits, 123 giving 00123; a longer number is not cut.
QString cincoDigitos(qint64 n) { return QString("%1").arg(n, 5, 10, QChar('0')); }

QString agoraAuditoria() { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"); }

// Unwinds a request's transaction to ask a question with nothing held; not
// a std::exception, so no error protocol on the way takes it for a failure.
struct PerguntaPendente {
    // Also the key under which umRequerimento keeps the answer, so the repeated attempt has to ask
    // with the very same text.
    QString texto;
    int estilo;
    QString titulo;
};

// Column names reach saveRsUsuario's UPDATE as SQL text, where a bind cannot stand, so only
// letters, digits and underscores pass, with no digit in front.
bool ehSimbolo(const QString &nome)
{
    static const QRegularExpression ok("^[A-Za-z_][A-Za-z0-9_]*$");
    return ok.match(nome).hasMatch();
}

} // namespace

// Built once, at the first call, by the three fillers. An entry they leave empty is noticed only
// when a request needs it, and falhaEscritor then reports it.
Escritores &escritoresTransf()
{
    static Escritores e = [] {
        Escritores x;
        preencheEscritoresOS(x);
        preencheEscritoresLigacao(x);
        preencheEscritoresAltCad(x);
        return x;
    }();
    return e;
}

// A run over a single request: vArrayIndice 1 makes the outer loop go round once. Origin 2 does
// not look at SQLString, since it takes its keys from vArrayRequerimento, so it cannot be used
// with this.
InicioTransf UmRequerimento(qint32 num, const QString &dataRef, qint16 origem)
{
    InicioTransf in;
    in.vOrigemForm = origem;
    in.vArrayIndice = 1;
    in.SQLString = "SELECT * FROM Requerimento WHERE num_Requerimento = ? AND data_ref_Requerimento = ?";
    in.SQLBinds = {num, dataRef};
    return in;
}

qint32 SorteiaCodigoLigacao(db::Connection &c)
{
    std::vector<db::Rows> nada;
    return SorteiaCodigoLigacao(c, {}, nada);
}

// Draws from the counter row with indice 1 and passes along the query for the highest code in use.
// The reads in `depois` go with the same call, and their rows come back through `lidas`.
qint32 SorteiaCodigoLigacao(db::Connection &c, const std::vector<Leitura> &depois, std::vector<db::Rows> &lidas)
{
    return qint32(c.drawCounter(TabelaContas(c, "UltNum_ligacao"), "num_ligacao", "indice = 1", {},
                                "SELECT MAX(cod_ligacao) FROM " + TabelaContas(c, "usuario"), depois, lidas));
}

// This is a piece of SQL, not a code. It is evaluated when the statement holding it runs, so it
// has to be used before another code is drawn on the same counter.
QString CodigoSorteado(db::Connection &c)
{
    return "(SELECT num_ligacao FROM " + TabelaContas(c, "UltNum_ligacao") + " WHERE indice = 1)";
}

// A pending change wins over the row as read, even when the change is a null. Names are compared
// without regard to case, because writers may spell a column differently from the map's key.
QVariant LinhaUsuario::valor(const QString &coluna) const
{
    for (auto it = mudancas_.begin(); it != mudancas_.end(); ++it)
        if (it.key().compare(coluna, Qt::CaseInsensitive) == 0)
            return it.value();
    return original_.value(coluna);
}

// Records a change in memory; nothing reaches the database before saveRsUsuario. A name that is no
// plain identifier throws, which fails the writer's step.
void LinhaUsuario::define(const QString &coluna, const QVariant &v)
{
    if (!ehSimbolo(coluna))
        throw db::Error(db::ErrorKind::Other, "Coluna inválida: " + coluna);
    for (auto it = mudancas_.begin(); it != mudancas_.end(); ++it)
        if (it.key().compare(coluna, Qt::CaseInsensitive) == 0) {
            // The first spelling stays as the key. Were "Hidrometro" and "hidrometro" two entries,
            // the UPDATE would set the same column twice.
            it.value() = v;
            return;
        }
    mudancas_.insert(coluna, v);
}

// Each pair of screen and index is read once and then answered from memory, empty values included,
// so a setting changed meanwhile is not seen by this object.
QString ControlesDaExecucao::le(const QString &tela, int indice)
{
    const auto chave = qMakePair(tela, indice);
    const auto it = lidos_.constFind(chave);
    if (it != lidos_.constEnd())
        return it.value();
    const QString v = LeControle(tela, indice);
    lidos_.insert(chave, v);
    return v;
}

MotorTransf::MotorTransf(InicioTransf inicio) : in_(std::move(inicio)), escritores_(escritoresTransf()) {}

// Passing through Fecha_Tab commits a group still open and gives the work-table lease back.
MotorTransf::~MotorTransf() { Fecha_Tab(); }

// Until InicioAtualizacao sets c_, the request connection serves. Table names are built for
// whichever connection this returns, so statement and names have to come from the same one.
db::Connection &MotorTransf::conexao() { return c_ ? *c_ : ConexaoRequerimento(); }
QString MotorTransf::tabContas(const QString &t) { return TabelaContas(conexao(), t); }
QString MotorTransf::tabReq(const QString &t) { return TabelaRequerimento(conexao(), t); }

// Answers repeated look-ups from memory, keyed by statement and binds. It suits only rows the run
// itself does not change, since an entry is never read again.
const db::Rows &MotorTransf::parametroDaExecucao(const QString &sql, const db::Binds &binds)
{
    QString chave = sql;
    // The type goes into the key beside the text, so the number 1 and the string "1" are separate
    // entries. The separator keeps neighbouring binds from running together.
    for (const QVariant &b : binds)
        chave += QChar(0x1f) + QString::number(b.typeId()) + u':' + b.toString();
    auto it = parametros_.find(chave);
    if (it == parametros_.end())
        it = parametros_.emplace(chave, conexao().query(sql, binds)).first;
    return it->second;
}

// Carrega normally fills this already. A missing control row is kept as an empty row, so it is not
// asked for again either.
const db::Row &MotorTransf::controle()
{
    if (!controle_) {
        const db::Rows r = conexao().query("SELECT * FROM " + tabContas("Controle") + " WHERE cod_controle = 1");
        controle_ = r.isEmpty() ? db::Row() : r.front();
    }
    return *controle_;
}

// Records a step twice: as a row for the trace table and in traco_. The row goes with the request
// if that is undone; the copy in memory survives, and gravaTraco writes it again.
void MotorTransf::log(int posicao, qint32 numOS, qint16 anoOS)
{
    static const QString kCod = QStringLiteral("Cod_ligacao"), kNum = QStringLiteral("Num_requerimento"),
                         kRef = QStringLiteral("Data_ref_requerimento");
    db::Connection &c = conexao();
    // A request writes some fifty: its table, row text and operator made once.
    if (formatoLogDe_ != &c) {
        formatoLog_ = FormatoLogTransfEm(c);
        operadorLog_ = Limpa_LogTransf().Operador;
        formatoLogDe_ = &c;
    }
    // The request row's own values now (a writer changes its connection code).
    const QStringList &nomes = rsRequerimento.names();
    // The column positions hold while the row shares the same list of names, which comparing the
    // data pointer and the size tells cheaply. A row from another query brings its own list and
    // has them looked up again.
    if (nomes.constData() != colunasLogDe_.constData() || nomes.size() != colunasLogDe_.size()) {
        colunasLogDe_ = nomes;
        colunaLog_[0] = rsRequerimento.index(kCod);
        colunaLog_[1] = rsRequerimento.index(kNum);
        colunaLog_[2] = rsRequerimento.index(kRef);
    }
    const auto [cod, num, ref] = colunaLog_;
    RegLogTransf r;
    // A position below 0 means the row lacks that column; the access by name then decides what is
    // returned.
    r.CodLigacao = qint32(cod < 0 ? rsRequerimento.integer(kCod) : rsRequerimento.integerAt(cod));
    r.NumRequerimento = qint32(num < 0 ? rsRequerimento.integer(kNum) : rsRequerimento.integerAt(num));
    r.DataRef = ref < 0 ? rsRequerimento.text(kRef) : rsRequerimento.textAt(ref);
    r.NumOS = numOS;
    r.AnoOS = anoOS;
    r.Operador = operadorLog_;
    r.Posicao = qint16(posicao);
    // When tentaRequerimento has opened the deferred list, the rows wait there and are written
    // together just before the commit.
    if (tracoAdiado_)
        tracoAdiado_->append(r);
    else
        Grava_LogTransf(c, formatoLog_, r);
    traco_.append({posicao, numOS, anoOS});
}

// Lists whatever vDescrProblema holds, so it must be set first. Only memory changes here;
// Gravar_TemporarioReq puts the list into the work table at the end.
void MotorTransf::Gravar_ArrayTemp()
{
    vArrayTemp.append(vDescrProblema);
    vHouveProblema = true;
}

qint32 MotorTransf::NovoCodigoLigacao()
{
    std::vector<db::Rows> nada;
    return NovoCodigoLigacao({}, nada);
}

// Keeps the drawn code in vNum_Ligacao too, as text, so both forms always speak of the same
// connection.
qint32 MotorTransf::NovoCodigoLigacao(const std::vector<Leitura> &depois, std::vector<db::Rows> &lidas)
{
    const qint32 cod = SorteiaCodigoLigacao(conexao(), depois, lidas);
    vNum_Ligacao = QString::number(cod);
    return cod;
}

// Number 123, month 202403 and check digit 4 give "Req. 00123.032024-4". tentaRequerimento cuts
// this very text off the front of a reason, so messages should start with it unchanged.
QString MotorTransf::ReferenciaReq() const
{
    const QString ref = rsRequerimento.text("Data_ref_requerimento").trimmed();
    return "Req. " + cincoDigitos(rsRequerimento.integer("Num_requerimento")) + "." + ref.right(2) + ref.left(4) +
           "-" + QString::number(rsRequerimento.integer("dv_requerimento"));
}

// During a run the notice is only queued, since a transaction may be open and a box would hold its
// locks until the clerk answers. mostraAvisos shows the queue later.
void MotorTransf::aviso(const QString &texto, int estilo, const QString &titulo)
{
    if (executando_)
        avisos_.append({texto, estilo, titulo});
    else
        caixa::MsgBox(texto, estilo, titulo);
}

// Outside a request's transaction the box comes up at once. Inside, a known answer is returned,
// and an unknown one throws so that umRequerimento can roll back, ask and start the request again.
// The text is the key: one that changes between attempts, by a time of day for example, would be
// asked again without end.
int MotorTransf::pergunta(const QString &texto, int estilo, const QString &titulo)
{
    if (!emTransacaoReq_)
        return caixa::MsgBox(texto, estilo, titulo);
    const auto r = respostas_.constFind(texto);
    if (r != respostas_.constEnd())
        return r.value();
    throw PerguntaPendente{texto, estilo, titulo};
}

void MotorTransf::mostraAvisos()
{
    // The queue is emptied before the first box, so a call made while a box is open does not show
    // the same notices again.
    const QVector<Aviso> fila = std::exchange(avisos_, {});
    for (const Aviso &a : fila)
        caixa::MsgBox(a.texto, a.estilo, a.titulo);
}

// Starts with a blank so it can follow a table name directly, and expects the number and then the
// month as its binds.
QString MotorTransf::chaveReq() const
{
    return " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
}

// When the row is no longer there the old copy stays in place, so the key used by later statements
// and messages is not lost.
void MotorTransf::releRequerimento()
{
    const db::Binds k{rsRequerimento.integer("Num_requerimento"), rsRequerimento.text("Data_ref_requerimento")};
    const db::Rows r = conexao().query("SELECT * FROM " + tabReq("Requerimento") + chaveReq(), k);
    if (!r.isEmpty())
        rsRequerimento = r.front();
}

// Brings the row in memory up to date with values the caller has already written, which saves a
// read. It must not be called before the write: a column the row lacks makes it read the whole row
// from the database instead.
void MotorTransf::defineRequerimento(const QList<QPair<QString, QVariant>> &colunas)
{
    QVector<QVariant> valores;
    for (int i = 0; i < rsRequerimento.size(); ++i)
        valores << rsRequerimento.at(i);
    for (const auto &[coluna, valor] : colunas) {
        const int i = rsRequerimento.index(coluna);
        if (i < 0) {
            releRequerimento();
            return;
        }
        valores[i] = valor;
    }
    rsRequerimento = db::Row(rsRequerimento.names(), valores);
}

// Requests of one type share the cached row. An empty result means the type code has no row, which
// passosRequerimento reports.
const db::Rows &MotorTransf::tipoRequerimento()
{
    return parametroDaExecucao("SELECT * FROM " + tabReq("Tipo_Requerimento") + " WHERE cod_requerimento = ?",
                               {rsRequerimento.integer("Tipo_requerimento")});
}

// The order by year and number is part of the contract: Atualiza_Requerimento takes the first row
// as the order that decides.
Leitura MotorTransf::leituraOrdensReq()
{
    return {"SELECT * FROM " + tabReq("OS") + chaveReq() + " ORDER BY ano_os, num_os",
            {rsRequerimento.integer("Num_requerimento"), rsRequerimento.text("Data_ref_requerimento")}};
}

// Read when first wanted and kept for the attempt; tentaRequerimento clears it, then fills it with
// the rows read under the lock.
const db::Rows &MotorTransf::ordensRequerimento()
{
    if (!ordensReq_) {
        const Leitura l = leituraOrdensReq();
        ordensReq_ = conexao().query(l.sql, l.binds);
    }
    return *ordensReq_;
}

// The row can be taken only once, and it is dropped even when the code does not match. A second
// caller therefore reads the connection anew and does not work on a row that a writer has since
// changed.
std::optional<db::Rows> MotorTransf::tomaUsuarioLido(qint64 codLigacao)
{
    auto lido = std::exchange(usuarioLido_, std::nullopt);
    if (!lido || lido->first != codLigacao)
        return std::nullopt;
    return std::move(lido->second);
}

// Runs one step and tells whether it went through. Inside a request's transaction a failure is
// stored in falha_; outside, the step gets a transaction of its own under Protege.
// PerguntaPendente passes through both catches here, being no std::exception.
bool MotorTransf::passo(const std::function<void()> &f)
{
    const int marca = int(traco_.size());
    if (emTransacaoReq_) {
        // No box while the request's transaction is open: the failure is
        // told once it is rolled back. No level of its own either: a failed
        // step fails the request, whose transaction is rolled back whole.
        try {
            f();
            return true;
        } catch (const std::exception &e) {
            // The trace goes back to where the step began, so it ends with the last step that
            // completed. Only the first failure is kept, as later ones may just follow from it.
            traco_.resize(marca);
            if (falha_.isEmpty())
                falha_ = DescricaoFalha(e);
            return false;
        }
    }
    // The trace is cut back at the start of the step, so a step run again does not leave its
    // entries twice.
    return Protege(resposta_, contador_, [&] {
        traco_.resize(marca);
        db::Transaction t(conexao());
        f();
        t.commit();
    });
}

// ---------------------------------------------------------------- loading

bool MotorTransf::Carrega()
{
    // A later call repeats the first answer without reading anything: refused stays refused.
    if (carregada_)
        return !recusada_;
    carregada_ = true;
    vHouveProblema = false;
    // Only a screen run uses the shared work table, so other origins neither take the lease nor
    // can be refused for it.
    if (in_.vOrigemForm == 0) {
        // The shared work table is emptied only under the lock, so a
        // refused run cannot wipe the list another workstation prints.
        if (!BloqTemporario(true)) {
            recusada_ = true;
            return false;
        }
        Protecao p;
        if (!p([&] { Limpar_TemporarioReq(); })) {
            Fecha_Tab();
            recusada_ = true;
            return false;
        }
        // The empty entry takes index 0, so real problems start at 1 and a size above 1 is the
        // test for having some.
        vArrayTemp = QStringList{QString()};
    }
    Protecao p;
    bool vazia = false;
    const bool ok = p([&] {
        const db::Rows r = ConexaoContas().query("SELECT * FROM Controle WHERE cod_controle = 1");
        // Fills the same cache controle() answers from, which spares the first request that read.
        controle_ = r.isEmpty() ? db::Row() : r.front();
        vazia = false;
        // Without a control row just these two settings are given values; the others keep what
        // they had.
        if (r.isEmpty()) {
            vTipo_Rota_Leit = "1";
            vOS_Divide_Natureza2 = "N";
            return;
        }
        const db::Row &k = r.front();
        vTipo_Rota_Leit = k.text("Tipo_Rota_Leit").trimmed();
        vNivel_Integ_Sist = k.text("nivel_integ_sist").trimmed().toInt();
        vUtilizaTabAdicional = int(k.integer("UtilizaTabAdicional"));
        vLeituraComImpConta = int(k.integer("LeituraComImpConta"));
        const QString fech = k.text("Data_ult_fech").trimmed();
        // The month the run writes under is the one after the last closing, so it and the service
        // codes beside it are loaded only when integration is on and a closing exists.
        if (vNivel_Integ_Sist > 0 && !fech.isEmpty()) {
            vData_Ref = MesSeguinte(fech, 35);
            vCod_Violacao = int(k.integer("cod_violacao"));
            vCod_Religacao = int(k.integer("cod_Religacao"));
            vCod_Religacao_APedido = int(k.integer("cod_religacao_apedido"));
        }
        // Integration on with no closing month is told apart from integration off, because the
        // first is an error and the second a normal way to work.
        vazia = vNivel_Integ_Sist > 0 && fech.isEmpty();
        vTabela_Lixo = int(k.integer("Tabela_lixo"));
        vOS_Divide_Natureza = k.text("OS_divide_natureza");
        vOS_Divide_Natureza2 = k.text("OS_divide_natureza");
        vParamControle016 =
            LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 16).trimmed().toUpper() == "SIM";
    });
    if (!ok) {
        // Without its settings a run would decide on defaults: none.
        Fecha_Tab();
        recusada_ = true;
        return false;
    }
    if (vazia) {
        // Shown after the protected read has ended. Level 0 then stops InicioAtualizacao, and
        // mesVazio_ lets it report a failure instead of a run without integration.
        caixa::MsgBox(QString::fromUtf8("Atenção...! A data do último fechamento no Ruvado v Eroriza está vazia. "
                                        "Verifique...!"),
                      caixa::Critico, kTituloTransf);
        vNivel_Integ_Sist = 0;
    }
    mesVazio_ = vazia;
    return true;
}

void MotorTransf::Fecha_Tab()
{
    // A group left open holds whole requests only (a request cut short was
    // undone to its savepoint): they are kept before the lease goes.
    fechaGrupo();
    // The destructor comes through here, and an exception leaving a destructor would end the
    // program.
    try {
        bloqueio_.reset();
    } catch (...) {
    }
    rsUsuario = {};
}

// ---------------------------------------------------------------- the run

void MotorTransf::InicioAtualizacao()
{
    // One object makes one run; a second call returns at once with the results of the first still
    // in place.
    if (iniciada_)
        return;
    iniciada_ = true;
    if (!Carrega())
        return;
    // Without integration there is no accounts month to write under: the
    // accounts side takes the requests from the printed list instead. A
    // blank month above level 0 was named to the clerk and fails the run.
    if (vNivel_Integ_Sist <= 0) {
        semIntegracao_ = !mesVazio_;
        vErroTransf = vHouveErro = mesVazio_;
        return;
    }
    // From here on aviso queues its texts, until executando_ is cleared again before mostraAvisos.
    executando_ = true;
    vImprimeCadastramento = vHouveTransf = vErroTransf = vHouveErro = false;
    paraCadastrar.clear();
    resposta_ = contador_ = 0;
    transferidos_ = percorridos_ = total_ = 0;
    interrompida_ = false;
    falhas_.clear();

    // True when each request is committed by this engine, alone or in a group. False means a
    // caller's transaction surrounds the run, and the caller decides what is kept.
    porRequerimento_ = !in_.vDesconsideraTransaction;
    if (in_.vDesconsideraTransaction) {
        db::Connection &req = ConexaoRequerimento();
        db::Connection &cc = ConexaoContas();
        // The writes have to join the caller's transaction, so the connection that has one open is
        // taken, the request connection first. With none open on either, the request connection
        // serves as usual.
        c_ = req.transactionDepth() > 0 ? &req : cc.transactionDepth() > 0 ? &cc : &req;
    } else {
        c_ = &ConexaoRequerimento();
    }

    bool contador = false;
    if (!passo([&] {
            contador = conexao().query("SELECT num_ligacao FROM " + tabContas("UltNum_ligacao") + " WHERE indice = 1")
                           .size() > 0;
            if (!contador)
                return;
            const QVariant alto = conexao().scalar("SELECT MAX(cod_ligacao) FROM " + tabContas("usuario"));
            const QString cont =
                conexao().scalar("SELECT num_ligacao FROM " + tabContas("UltNum_ligacao") + " WHERE indice = 1")
                    .toString()
                    .trimmed();
            // The highest code in use is preferred, and the counter serves only while there are no
            // connections: a highest code of 1500 beside a counter of 1498 gives 1500.
            vNum_Ligacao = alto.isNull() ? cont : alto.toString().trimmed();
        })) {
        para();
        return;
    }
    // Without a counter row no code could be drawn for a new connection, so the run ends before it
    // touches a request.
    if (!contador) {
        caixa::Beep();
        if (in_.vOrigemForm == 0) {
            vDescrProblema = QString::fromUtf8("Erro na busca do último número da ligação");
            Gravar_ArrayTemp();
        } else {
            aviso(QString::fromUtf8("Atenção...! Erro na busca do último número da ligação. Verifique...!"),
                  caixa::Critico, QString());
        }
        vErroTransf = true;
        para();
        return;
    }

    // Codes are drawn one by one; here only a counter left behind by codes
    // taken elsewhere is raised, and only when it lags, so a run that made
    // no connection holds no counter row.
    bool conferido = false;
    const auto confereContador = [&] {
        // Set before the work, so a check that failed is not started a second time after the loop.
        conferido = true;
        const auto confere = [&] {
            const QString alto = "(SELECT MAX(cod_ligacao) FROM " + tabContas("usuario") + ")";
            // With a highest code of 1500, a counter at 1498 or null is raised to 1500, while one
            // at 1502 is left alone and no row is touched. With no connections at all the maximum
            // is null, the comparison is not true, and the counter stays.
            conexao().exec("UPDATE " + tabContas("UltNum_ligacao") + " SET num_ligacao = " + alto +
                           " WHERE indice = 1 AND COALESCE(num_ligacao, 0) < " + alto);
            if (bloqueio_)
                bloqueio_->renovaPor(conexao());
        };
        // In the open group's commit (SQLite: one commit fewer, each syncing
        // both files). No box while the group is open: a failure is undone
        // to its savepoint and the step done again alone, after the commit.
        if (grupo_) {
            try {
                db::Transaction t(conexao());
                confere();
                t.commit();
                return true;
            } catch (const std::exception &) {
            }
            if (!fechaGrupo())
                return false;
        }
        return passo(confere);
    };
    for (int k = 0; k < in_.vArrayIndice; ++k) {
        db::Rows linhas;
        if (!passo([&] {
                // Origin 2 brings a list of keys, one request for each round; other origins run
                // the caller's own selection.
                if (in_.vOrigemForm == 2) {
                    const QString chave = in_.vArrayRequerimento.value(k);
                    // The first six characters are the number and the last six the month:
                    // "000123202403" asks for request 123 of 202403.
                    linhas = conexao().query("SELECT * FROM " + tabReq("Requerimento") + chaveReq(),
                                             {chave.left(6).toInt(), chave.right(6)});
                } else {
                    linhas = conexao().query(in_.SQLString, in_.SQLBinds);
                }
            })) {
            para();
            return;
        }
        const int total = int(linhas.size());
        total_ += total;
        if (total > 0 && in_.progresso)
            in_.progresso(0, total, QString::fromUtf8("Transferindo Dados...."));
        for (int i = 0; i < total; ++i) {
            // The program's events (timers, painting) run between groups.
            if (in_.eventos && !grupo_)
                in_.eventos();
            if (umRequerimento(linhas.at(i)) == Fim::Para) {
                ++percorridos_;
                // A stop counts as an interruption only when something was left undone, so a
                // failure in the last request of the last list does not.
                interrompida_ = i + 1 < total || k + 1 < in_.vArrayIndice;
                para();
                return;
            }
            ++percorridos_;
            if (in_.progresso) {
                const double pct = double(i + 1) * 100.0 / double(total);
                in_.progresso(i + 1, total, "Transferindo Dados... " + QLocale().toString(pct, 'f', 2) + "%");
            }
        }
        // After the last list, before its group's commit.
        if ((k + 1 == in_.vArrayIndice && !confereContador()) || !fechaGrupo()) {
            para();
            return;
        }
        if (in_.eventos)
            in_.eventos();
        if (in_.progresso)
            in_.progresso(0, 0, QString::fromUtf8("Transferindo Dados..."));
    }

    // Only a run with no lists at all gets here unchecked, as the loop makes the check in its last
    // round.
    if (!conferido && !confereContador()) {
        para();
        return;
    }
    // The divergences are listed first, because encerra saves and prints the list. Clearing
    // executando_ lets later notices appear directly, and the queued ones are shown before the
    // closing box.
    Verifica_DivergenciaTransf();
    executando_ = false;
    mostraAvisos();
    encerra();
}

// Opens one transaction around several requests where every commit costs a sync of the files, so
// that many requests share one. It reports true with nothing opened when a group is already open,
// a caller's transaction surrounds the run, or commits are cheap. The requests inside become
// savepoints.
bool MotorTransf::abreGrupo()
{
    if (grupo_ || !porRequerimento_ || !conexao().commitSyncsFiles())
        return true;
    Protecao p; // nothing is open yet
    if (!p([&] {
            grupo_.emplace(conexao());
            // If renewing the lease throws, the guard rolls the new group back; otherwise grupo_
            // would stay set after a reported failure.
            auto solta = qScopeGuard([&] { grupo_.reset(); });
            // A long run's work-table lease renewed in the group's commit,
            // outside its requests' savepoints: a request undone keeps it.
            if (bloqueio_)
                bloqueio_->renovaPor(conexao());
            solta.dismiss();
        }))
        return false;
    // tentaRequerimento measures the group's age from here to decide when it must be committed.
    grupoDesde_.start();
    return true;
}

// Commits the open group and then runs the work its requests left for afterwards. False means that
// all of them were rolled back, and the caller has to stop the run.
bool MotorTransf::fechaGrupo()
{
    if (!grupo_)
        return true;
    // Count and pending work are taken out before the commit, so a failed one leaves neither
    // behind for the next group.
    const int transferidos = std::exchange(transferidosGrupo_, 0);
    std::vector<std::function<void()>> apos = std::exchange(aposGrupo_, {});
    try {
        grupo_->commit();
        grupo_.reset();
    } catch (const std::exception &e) {
        // Rolled back: the group's requests were not kept.
        grupo_.reset();
        // These requests were counted when their savepoints were released. After five earlier ones
        // and three in the lost group, the total goes from 8 back to 5.
        transferidos_ -= transferidos;
        Trata_Erro(resposta_, contador_, DescricaoFalha(e));
        return false;
    }
    for (auto &f : apos)
        f();
    return true;
}

// Ends a run early. The group is committed first, which keeps the finished requests and leaves no
// transaction open behind the boxes shown further down.
void MotorTransf::para()
{
    fechaGrupo();
    vErroTransf = true;
    aposReq_.clear();
    // Requests committed one by one are kept whole, and so is their work
    // outside the databases; inside a caller's transaction nothing is kept.
    if (!porRequerimento_)
        aposGravar_.clear();
    executando_ = false;
    mostraAvisos();
    // The screen and the support tool say how far a stopped run got.
    if (interrompida_ && (in_.vOrigemForm == 0 || in_.vOrigemForm == 3) && porRequerimento_)
        caixa::MsgBox(resumo(), caixa::Critico, kTituloTransf);
}

// A run stopped at the third of ten requests says "3 de 10", as the request that stopped it is
// counted among those gone through. The failed ones follow, a line for each.
QString MotorTransf::resumo() const
{
    QString texto;
    if (interrompida_)
        texto = QString::fromUtf8("Transferência interrompida no requerimento %1 de %2.").arg(percorridos_).arg(total_) +
                "\r\n";
    texto += QString::fromUtf8("Requerimentos transferidos: %1.").arg(transferidos_);
    if (!falhas_.isEmpty())
        texto += QString::fromUtf8("\r\nNão transferidos (%1):\r\n").arg(falhas_.size()) + falhas_.join("\r\n");
    return texto;
}

// vHouveErro lasts for the whole run, whereas vErroTransf is cleared at the start of every attempt
// and speaks of one request only.
void MotorTransf::registraFalha(const QString &motivo)
{
    vHouveErro = true;
    falhas_ << ReferenciaReq() + ": " + motivo;
}

void MotorTransf::encerra()
{
    // Without a text from the screen the audit says GERAL. Where requests failed, the branches
    // below write it only if at least one was transferred.
    auto auditoria308 = [&] {
        const QString texto = in_.textoAuditoriaTela ? in_.textoAuditoriaTela() : QString("GERAL");
        Grava_Auditoria("0", "308", " ", " ", " ", agoraAuditoria(), texto, "0", "N", {}, {}, estado().JanelaAtiva);
    };
    const QString ok = QString::fromUtf8("Transferência realizada com sucesso.");
    // Only origins 0 and 3 end with a box here; the others get their result through the flags.
    if (in_.vOrigemForm == 0) {
        caixa::Beep();
        if (vArrayTemp.size() > 1) {
            // The list is saved before the print callback is called, since the print works from
            // the shared table.
            if (!vDescrProblema.trimmed().isEmpty()) {
                Gravar_TemporarioReq();
                if (in_.imprimeProblemas)
                    in_.imprimeProblemas();
            }
            if (!falhas_.isEmpty()) {
                // Some request failed: the run is no success, and says which.
                caixa::MsgBox(resumo(), caixa::Critico, kTituloTransf);
                // vHouveTransf is set before a writer runs and stays set when the request is
                // undone, so the count of kept requests decides here.
                if (transferidos_ > 0)
                    auditoria308();
            } else if (vHouveTransf) {
                caixa::MsgBox(ok, caixa::Informacao, kTituloTransf);
                auditoria308();
            } else {
                caixa::MsgBox(QString::fromUtf8("Nenhum registro transferido...!"), caixa::Informacao, kTituloTransf);
            }
        } else if (!falhas_.isEmpty()) {
            caixa::MsgBox(resumo(), caixa::Critico, kTituloTransf);
            if (transferidos_ > 0)
                auditoria308();
        } else {
            // Requests handed over for entry by hand were found: the print
            // that follows says what became of them.
            if (vHouveTransf || !vImprimeCadastramento)
                caixa::MsgBox(vHouveTransf ? ok : QString::fromUtf8("Nenhum registro encontrado."),
                              caixa::Informacao, kTituloTransf);
            auditoria308();
        }
        if (vImprimeCadastramento && in_.imprimeCadastramento)
            in_.imprimeCadastramento(paraCadastrar);
    } else if (in_.vOrigemForm == 3) {
        caixa::Beep();
        if (!falhas_.isEmpty())
            caixa::MsgBox(resumo(), caixa::Critico, kTituloTransf);
        else
            caixa::MsgBox(vHouveTransf ? QString::fromUtf8("Término da Transferência.")
                                       : QString::fromUtf8("Nenhum registro transferido...!"),
                          caixa::Informacao, kTituloTransf);
    }
}

// Where a failed request stopped stays readable in the trace, written
// again after its undo.
void MotorTransf::gravaTraco(const QVector<std::array<qint32, 3>> &traco)
{
    // Must run after the request's rollback, or the rows would go with it. Its result is not used:
    // a trace that cannot be written does not change the outcome.
    Protecao p;
    p([&] {
        db::Transaction t(conexao());
        // An entry holds position, order number and order year, in that sequence, which is why the
        // indexes look shuffled here.
        for (const auto &r : traco)
            Grava_LogTransf(conexao(), Monta_LogTransf(qint32(rsRequerimento.integer("Cod_ligacao")),
                                                       qint32(rsRequerimento.integer("Num_requerimento")),
                                                       rsRequerimento.text("Data_ref_requerimento"), r[1],
                                                       qint16(r[2]), r[0]));
        t.commit();
    });
}

// Repeats one request until it is settled. An attempt ends in a question, in an exception kept in
// falha_, or in a result, and the first two close the group before a box opens.
MotorTransf::Fim MotorTransf::umRequerimento(const db::Row &linha)
{
    resposta_ = contador_ = 0;
    // The answers are cleared here and not inside the loop, so a repeated attempt, a Retry
    // included, finds the ones already given.
    respostas_.clear();
    // The lengths before the first attempt; cutting back to them drops what an undone attempt
    // listed, queued or handed over, which would otherwise show up twice.
    const qsizetype problemas = vArrayTemp.size(), avisos = avisos_.size();
    const bool imprime = vImprimeCadastramento;
    const qsizetype cadastrar = paraCadastrar.size();
    for (;;) {
        // A request done again starts from what it found.
        vArrayTemp.resize(problemas);
        avisos_.resize(avisos);
        vImprimeCadastramento = imprime;
        paraCadastrar.resize(cadastrar);
        falha_.clear();
        Fim fim = Fim::Segue;
        try {
            fim = tentaRequerimento(linha);
        } catch (const PerguntaPendente &q) {
            // The request's transaction is rolled back (its group's earlier
            // requests kept): nothing waits on the clerk.
            if (!fechaGrupo())
                return Fim::Para;
            respostas_.insert(q.texto, caixa::MsgBox(q.texto, q.estilo, q.titulo));
            continue;
        }
        // Covers more than success: a request that a writer gave up, or a group that could not be
        // committed, has been dealt with already and needs no error box here.
        if (falha_.isEmpty())
            return fim;
        if (!fechaGrupo())
            return Fim::Para;
        Trata_Erro(resposta_, contador_, falha_);
        // Trata_Erro leaves the clerk's choice in resposta_. Anything but Retry records the
        // failure and ends the run.
        if (resposta_ == caixa::Retry) {
            ++contador_;
            continue;
        }
        gravaTraco(traco_);
        // The fixed heading of the message is cut off by its length, which relies on MensagemErro
        // starting with exactly this text.
        registraFalha(MensagemErro(falha_, 0).mid(QString::fromUtf8("ATENÇÃO...! \r\n\r\n").size()));
        return Fim::Para;
    }
}

// One attempt at a request. Fim says whether the run goes on, not whether the request was
// transferred: a request locked elsewhere or given up by a writer can return Segue. With Para, a
// text in falha_ asks umRequerimento for the error box.
MotorTransf::Fim MotorTransf::tentaRequerimento(const db::Row &linha)
{
    // Everything kept for one request is cleared, because a repeated attempt must not decide from
    // rows read before the rollback.
    rsRequerimento = linha;
    rsTipoRequerimento = {};
    rsUsuario = {};
    traco_.clear();
    // Makes log prepare its table, row format and operator again at the first step.
    formatoLogDe_ = nullptr;
    vErroTransf = false;
    transfReq_ = false;
    aposReq_.clear();
    // Below zero means that leituraPendente has not been asked yet.
    pendente_ = -1;
    ordensReq_.reset();
    ordensLidas_ = false;
    usuarioLido_.reset();
    lidosOS_.reset();
    const qsizetype problemas = vArrayTemp.size(), avisos = avisos_.size();

    // The request's own transaction (a savepoint inside a caller's): a
    // failed request leaves nothing of its own, whatever kind of run it is in.
    std::optional<db::Transaction> proprio;
    // Rows its writers add that the run never reads (the trace's on
    // PostgreSQL) go in sets with its commit (the batch ends with the
    // request's transaction).
    std::optional<db::RowBatch> lote;
    bool renovou = false;
    if (!abreGrupo())
        return Fim::Para;
    try {
        proprio.emplace(conexao());
        lote.emplace(conexao());
        // A long run's work-table lease renewed in the request's own commit
        // (in its group's, when it has one). Inside a caller's transaction
        // nothing commits before the caller does: renewed again only once
        // a request kept after the last renewal is kGrupoMs old.
        if (bloqueio_ && !grupo_ && (!renovadaDesde_.isValid() || renovadaDesde_.elapsed() >= kGrupoMs)) {
            bloqueio_->renovaPor(conexao());
            // The timer restarts only after the commit further down, since a rollback undoes the
            // renewal as well.
            renovou = true;
        }
    } catch (const std::exception &e) {
        proprio.reset();
        falha_ = DescricaoFalha(e);
        return Fim::Para;
    }
    // Decide from the row as it is now, locked: another workstation may have
    // sent, cancelled or held it since the selection was read.
    const db::Binds chave{rsRequerimento.integer("Num_requerimento"), rsRequerimento.text("Data_ref_requerimento")};
    db::Row atual;
    // Its orders, which every kind reads, come with it.
    std::vector<db::Rows> ordens;
    try {
        // The lock and the orders come from one call, so the orders belong to the locked state.
        // Its refusal and its lock error are told apart by the catches below.
        const estados::ChaveReq k{qint32(chave[0].toLongLong()), chave[1].toString()};
        atual = estados::seguraRequerimento(conexao(), k, estados::AcaoReq::Transferir, {}, nullptr,
                                            {leituraOrdensReq()}, &ordens);
        // The selection's own bound on the state, as it is now.
        const int sit = int(atual.integer("Situacao"));
        // With a bound of 4, a request that has moved to 5 since the selection is treated like any
        // other change of state and left out.
        if (in_.situacaoMaxima && sit > *in_.situacaoMaxima)
            throw estados::EstadoMudou::doRequerimento(k, estados::descricaoRequerimento(sit));
    } catch (const estados::EstadoMudou &e) {
        // Cancelled, concluded or removed since the selection was read: left
        // out, and counted with the requests not transferred.
        proprio.reset();
        vErroTransf = true;
        registraFalha(e.texto());
        if (in_.vOrigemForm == 0) {
            vDescrProblema = ReferenciaReq() + QString::fromUtf8(" não transferido: ") + e.texto();
            Gravar_ArrayTemp();
        }
        return Fim::Segue;
    } catch (const db::Error &e) {
        proprio.reset();
        // Only a lock held elsewhere lets the run pass over the request. Any other database error
        // becomes falha_ and goes through the error box.
        if (e.kind() != db::ErrorKind::Lock) {
            falha_ = e.description();
            return Fim::Para;
        }
        // SQLite names the holder's workstation; PostgreSQL does not.
        const QString maquina = NomeMaquinaErro(e.description());
        const QString motivo = maquina == "()" ? QString::fromUtf8("registro bloqueado em outra estação.")
                                               : QString::fromUtf8("registro bloqueado na máquina ") + maquina + ".";
        const QString texto = ReferenciaReq() + QString::fromUtf8(" não transferido: ") + motivo;
        vErroTransf = true;
        registraFalha(motivo);
        if (in_.vOrigemForm == 0) {
            vDescrProblema = texto;
            Gravar_ArrayTemp();
        } else {
            aviso(texto, caixa::Critico, kTituloTransf);
        }
        return Fim::Segue;
    }
    // From here on the locked row replaces the one from the selection, which may be out of date.
    rsRequerimento = atual;
    ordensReq_ = std::move(ordens.front());
    // Lets Atualiza_Requerimento use these orders once without reading them again.
    ordensLidas_ = true;

    Fim fim;
    // SQLite: the steps' trace rows, written together before the request's
    // commit (dropped with its rollback).
    QVector<RegLogTransf> adiados;
    {
        // Inside a caller's transaction too: the request's savepoint undoes
        // a failed step, as its transaction does, without one per step.
        emTransacaoReq_ = true;
        if (!conexao().serverRoundTrips())
            tracoAdiado_.emplace();
        // A guard and not plain statements, because a pending question unwinds through here. Were
        // emTransacaoReq_ left true, later steps would store their failures instead of running in
        // a transaction of their own.
        const auto fora = qScopeGuard([&] {
            emTransacaoReq_ = false;
            if (tracoAdiado_)
                adiados = std::move(*std::exchange(tracoAdiado_, std::nullopt));
        });
        fim = passosRequerimento();
        // For a request that went well, the closing step and the seal belong to its own
        // transaction, so they are kept or undone along with it.
        if (falha_.isEmpty() && !vErroTransf && fim == Fim::Segue &&
            !passo([&] {
                log(11);
                if (!in_.vInfoLacreOS.trimmed().isEmpty())
                    gravaLacre();
            }))
            vErroTransf = true;
    }
    if (!falha_.isEmpty()) {
        proprio.reset();
        return Fim::Para;
    }
    // No exception, but a writer or a check gave the request up. The rollback comes first and the
    // group is committed next, so that the trace goes out in a separate transaction.
    if (vErroTransf) {
        const QVector<std::array<qint32, 3>> traco = traco_;
        proprio.reset();
        if (!fechaGrupo())
            return Fim::Para;
        gravaTraco(traco);
        traco_ = traco;
        // Why it failed: what the request itself listed or told last.
        QString motivo = vArrayTemp.size() > problemas ? vArrayTemp.last()
                         : avisos_.size() > avisos     ? avisos_.last().texto
                                                       : QString::fromUtf8("a gravação não foi concluída.");
        // registraFalha puts the reference in front again, so "Req. 00123.032024-4: motivo" is cut
        // down to "motivo" to avoid showing it twice.
        if (motivo.startsWith(ReferenciaReq()))
            motivo = motivo.mid(ReferenciaReq().size()).remove(QRegularExpression("^[:\\s]+"));
        registraFalha(motivo);
    } else {
        // A failed commit is told once the request is rolled back.
        try {
            // The deferred trace has to go in before the commit; after it, the rows would be
            // outside the request's transaction.
            if (!adiados.isEmpty())
                Grava_LogTransf(conexao(), formatoLog_, adiados);
            proprio->commit();
        } catch (const std::exception &e) {
            proprio.reset();
            falha_ = DescricaoFalha(e);
            return Fim::Para;
        }
        if (renovou)
            renovadaDesde_.start();
        // Counted only now that the request is kept. A request passed over as not due has
        // transfReq_ false and does not count.
        if (transfReq_)
            ++transferidos_;
        // Work outside the databases must wait until nothing can undo the request. In a group it
        // waits for the group's commit, alone it runs at once, and inside a caller's transaction
        // it is handed on in aposGravar_.
        if (grupo_) {
            transferidosGrupo_ += transfReq_ ? 1 : 0;
            for (auto &f : aposReq_)
                aposGrupo_.push_back(std::move(f));
        } else if (porRequerimento_) {
            for (auto &f : aposReq_)
                f();
        } else {
            for (auto &f : aposReq_)
                aposGravar_.push_back(std::move(f));
        }
        aposReq_.clear();
        // The age is looked at only between requests, so a group can outlive kGrupoMs by the
        // length of its last one.
        if (grupo_ && grupoDesde_.elapsed() >= kGrupoMs && !fechaGrupo())
            return Fim::Para;
        return fim;
    }
    aposReq_.clear();
    if (fim == Fim::Para)
        return Fim::Para;

    // Only a failed request that lets the run go on reaches this point. Its transaction is gone,
    // so the step opens another one.
    if (!passo([&] {
            log(11);
            if (!in_.vInfoLacreOS.trimmed().isEmpty())
                gravaLacre();
        }))
        return Fim::Para;
    return Fim::Segue;
}

// Decides whether the request is due and applies it. Segue also covers requests left alone, and a
// true vErroTransf beside it makes tentaRequerimento undo the request while the run continues.
MotorTransf::Fim MotorTransf::passosRequerimento()
{
    const qint16 origem = in_.vOrigemForm;
    bool segue = true;
    if (!passo([&] {
            log(1);
            vTransfParcialVistoria = false;
            // A partial transfer is possible only in mode X and for requests of type 1. It is
            // settled first because it lifts the bound on the situation tested next.
            if (vOS_Divide_Natureza.trimmed().toUpper() == "X") {
                log(2);
                const db::Rows &t = tipoRequerimento();
                if (!t.isEmpty() && t.front().integer("Tipo") == 1)
                    vTransfParcialVistoria = Verifica_TransfParcialVistoria();
            }
            log(3);
            if (!vTransfParcialVistoria && rsRequerimento.integer("Situacao") >= 90) {
                segue = false;
                return;
            }
            log(4);
            const QString arq = rsRequerimento.text("ArqGeradoContasConsumo").trimmed().toUpper();
            // Marks N, X, Y and P let a request through. One already marked S is passed over,
            // except by origin 3, which takes it whatever its mark.
            bool vai = origem == 3 || arq == "N" || arq == "X" || arq == "Y";
            if (arq == "P") {
                log(10);
                vai = true;
            }
            if (!vai) {
                segue = false;
                return;
            }
            log(5);
            const db::Rows &t = tipoRequerimento();
            rsTipoRequerimento = t.isEmpty() ? db::Row() : t.front();
            if (t.isEmpty())
                log(6);
        })) {
        vErroTransf = true;
        return Fim::Para;
    }
    if (!segue)
        return Fim::Segue;

    // An empty list of names is the sign that the type was not found, as set in the step above.
    if (rsTipoRequerimento.names().isEmpty()) {
        const QString texto = QString::fromUtf8("Tipo de requerimento (") +
                              QString("%1").arg(rsRequerimento.integer("Tipo_requerimento"), 3, 10, QChar('0')) +
                              QString::fromUtf8(") não encontrado.");
        // A screen run lists the problem and goes on without failing the request. Elsewhere the
        // request fails; origin 2 continues with its next key, and the others stop.
        if (origem == 0) {
            vDescrProblema = texto;
            Gravar_ArrayTemp();
            return Fim::Segue;
        }
        aviso(texto + " Verifique...!", caixa::Critico, kTituloTransf);
        vErroTransf = true;
        return origem == 2 ? Fim::Segue : Fim::Para;
    }

    bool informa = false;
    if (!passo([&] {
            log(7);
            const QString inf = rsTipoRequerimento.text("Informa_Contas_e_Consumo").trimmed().toUpper();
            // Only types marked A or T concern the accounts database; others just pass through
            // with their trace.
            informa = inf == "A" || inf == "T";
        })) {
        vErroTransf = true;
        return Fim::Para;
    }
    if (informa) {
        if (Atualiza_Requerimento()) {
            if (vTransfParcialVistoria &&
                !passo([&] {
                    // The writers may have changed the remarks, so they are read again before the
                    // mark is appended. The mark is what stops Verifica_TransfParcialVistoria from
                    // answering yes next time.
                    releRequerimento();
                    conexao().write("UPDATE " + tabReq("Requerimento") + " SET observacaoReq = ?" + chaveReq(),
                                   {rsRequerimento.text("observacaoReq").trimmed() + " %TRANSF",
                                    rsRequerimento.integer("Num_requerimento"),
                                    rsRequerimento.text("Data_ref_requerimento")});
                })) {
                vErroTransf = true;
                return Fim::Para;
            }
        } else if ((origem == 1 || origem == 3) && in_.vOrigemFrmBaixaOS && in_.naoTransferido) {
            in_.naoTransferido();
        }
        // Origins 1 and 3 stop at the first failed request, whereas 0 and 2 leave it to be undone
        // and go on.
        if ((origem == 1 || origem == 3) && vErroTransf) {
            passo([&] { log(8); });
            return Fim::Para;
        }
    }
    if (!passo([&] { log(9); })) {
        vErroTransf = true;
        return Fim::Para;
    }
    return Fim::Segue;
}

// The seal arrives as one text split at '*': description, id, number, remark on the violation,
// installation date, violation date. Parts that are missing count as empty.
void MotorTransf::gravaLacre()
{
    // A writer may just have given the request its connection code, so the row is read again
    // before the code is tested.
    releRequerimento();
    const qint64 cod = rsRequerimento.integer("Cod_ligacao");
    // A seal belongs to a connection; a request without one has none to seal.
    if (cod <= 0)
        return;
    const QStringList f = in_.vInfoLacreOS.split('*');
    auto campo = [&](int i) { return f.value(i); };
    // Only yyyy-MM-dd is accepted; an empty or different text is stored as null.
    auto data = [&](int i) -> QVariant {
        const QDate d = QDate::fromString(campo(i).trimmed(), "yyyy-MM-dd");
        return d.isValid() ? QVariant(d.startOfDay()) : QVariant();
    };
    QString descricao = campo(0);
    // Only blanks at the end go; those in front are kept, which trimmed() would not do.
    while (descricao.endsWith(' '))
        descricao.chop(1);
    conexao().write("INSERT INTO " + tabContas("LACRE") +
                       " (cod_ligacao, cod_cliente, id_lacre, num_lacre, descricao, obs_violacao, data_instalacao, "
                       "data_violacao) VALUES (?, 0, ?, ?, ?, ?, ?, ?)",
                   {cod, campo(1).trimmed().toInt(), campo(2).trimmed(), descricao, campo(3), data(4), data(5)});
}

// ------------------------------------------------------ the request decision

bool MotorTransf::leituraPendente()
{
    // The connection waits for a reading when its own reference month is not the month the run
    // writes under, say 202404 against 202403. The answer is kept for the attempt, since several
    // checks ask for it.
    if (pendente_ < 0)
        pendente_ = Busca_MesReferencia(conexao(), controle(), QString(), qint32(rsRequerimento.integer("Cod_ligacao")),
                                        true) !=
                            vData_Ref.trimmed()
                        ? 1
                        : 0;
    return pendente_ == 1;
}

// False without vErroTransf means "not now": the request stays for a later run. False with it
// means failure. True covers both an applied request and one handed over for entry by hand.
bool MotorTransf::Atualiza_Requerimento()
{
    const qint64 tipo = rsTipoRequerimento.integer("Tipo");
    const qint64 num = rsRequerimento.integer("Num_requerimento");
    const QString ref = rsRequerimento.text("Data_ref_requerimento");
    const QString previsto = QString::fromUtf8(
        " não poderá ser atualizado pois já existe um lç de leitura previsto. Será atualizado assim que receber o ");
    enum class Saida { Segue, Falso, Verdadeiro };
    Saida saida = Saida::Segue;
    // Leaving through `return sai(...)` ends the step normally, so its trace entries stay.
    // Throwing would count as a failure.
    auto sai = [&](Saida s) { saida = s; };

    // Stages 1 to 3: paid, work done, nothing the accounts database waits for.
    if (!passo([&] {
            // Reset inside the step, so a decision from an earlier run of it cannot linger.
            saida = Saida::Segue;
            const qint64 sit = rsRequerimento.integer("Situacao");
            log(100);
            if (rsTipoRequerimento.text("emite_Conta").trimmed().toUpper() != "N") {
                log(101);
                // Below situation 2, a mirrored bill still at 0 with a value above zero holds the
                // request back. A bill of zero does not.
                if (sit < 2) {
                    log(102);
                    if (!conexao()
                             .query("SELECT 1 FROM " + tabReq("Espelho_Conta") + chaveReq() +
                                        " AND situacao = '0' AND valor > 0 LIMIT 1",
                                    {num, ref})
                             .isEmpty())
                        return sai(Saida::Falso);
                }
                log(103);
            }
            if (rsTipoRequerimento.text("emite_os").trimmed().toUpper() != "N") {
                log(104);
                // Below situation 4 the work is unfinished. Only a request of type 1 in mode X may
                // go on, and only when an order at 1 or 3 is neither a budget nor an inspection.
                if (sit < 4 || vTransfParcialVistoria) {
                    log(105);
                    if (tipo != 1) {
                        log(110);
                        return sai(Saida::Falso);
                    }
                    log(106);
                    if (vOS_Divide_Natureza.trimmed().toUpper() != "X") {
                        log(109);
                        return sai(Saida::Falso);
                    }
                    log(107);
                    const bool deferida =
                        !conexao()
                             .query("SELECT 1 FROM " + tabReq("OS") + chaveReq() +
                                        " AND situacao IN ('1', '3') AND " + QString("COALESCE(SUBSTR(natureza, 1, 10), '')") +
                                        " <> ? AND COALESCE(SUBSTR(natureza, 1, 8), '') <> 'VISTORIA' LIMIT 1",
                                    {num, ref, QString::fromUtf8("ORÇAMENTO:")})
                             .isEmpty();
                    if (!deferida) {
                        AtualizaReqParaAtualizarBk(ReferenciaReq() +
                                                       QString::fromUtf8(" - pedido de ligação com OS não deferida."),
                                                   false);
                        log(108);
                        return sai(Saida::Falso);
                    }
                }
            }
            log(111);
            // The caller can switch off the reading checks below; the tests on payment and orders
            // above have been made by then.
            if (in_.vDesconsiderarCritica) {
                log(112);
                return;
            }
            log(113);
            if (tipo == 0) {
                log(114);
                // These changes touch what a reading is billed by, so while one is pending the
                // request is held with a mark and a later run takes it up.
                if (vLeituraComImpConta != 0) {
                    static const std::pair<int, const char *> itens[] = {
                        {9, " (Alteração de hidrometro)"},     {5, " (Alteração da economia)"},
                        {10, " (Alteração do tipo de serviço)"}, {11, " (Alteração do tipo de cobranca)"},
                        {13, " (Alteração do servico auxiliar)"}};
                    for (const auto &[item, rotulo] : itens) {
                        const bool tem = !conexao()
                                              .query("SELECT 1 FROM " + tabReq("Requerimento_AltCad") + chaveReq() +
                                                         " AND tipo_altCad = ? LIMIT 1",
                                                     {num, ref, item})
                                              .isEmpty();
                        // The reading is asked about only when the item is present, and only one
                        // item needs to match.
                        if (tem && leituraPendente()) {
                            AtualizaReqParaAtualizarBk(ReferenciaReq() + QString::fromUtf8(rotulo) + previsto +
                                                           "arq. de leitura.",
                                                       true);
                            return sai(Saida::Falso);
                        }
                    }
                }
            }
            log(115);
            // The first work order in a fixed order, so the answer is the same on every server.
            // Read with the request the first time; a Retry reads them again.
            if (!std::exchange(ordensLidas_, false))
                ordensReq_.reset();
            const qint64 codReq = rsRequerimento.integer("Cod_ligacao");
            // Locked on servers that support it, so the meter compared here cannot change before
            // the writer works on the row.
            const QString usuarioSql = "SELECT * FROM " + tabContas("usuario") + " WHERE cod_ligacao = ? LIMIT 1" +
                                       conexao().dialect().forUpdate();
            // The month's reading line, asked below when the order's meter is new.
            const Leitura prevista{"SELECT data_leitura FROM " + tabContas("Leitura_e_Outros") +
                                       " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = 1 "
                                       "ORDER BY data_leitura NULLS LAST LIMIT 1",
                                   {codReq, vData_Ref.trimmed()}};
            std::optional<db::Rows> previstaLida;
            if ((tipo == 2 || tipo == 3) && codReq > 0) {
                // The order writer decides from the connection row (locked)
                // and the orders' own rows: read with the orders at once.
                const bool comOrdens = !ordensReq_;
                std::vector<Leitura> l{{usuarioSql, {codReq}}};
                if (comOrdens)
                    l.push_back(leituraOrdensReq());
                for (Leitura &o : LeiturasDasOrdens(*this))
                    l.push_back(std::move(o));
                // Where a set of reads is one round trip, the reading line rides along.
                const bool comPrevista = vLeituraComImpConta == 0 && conexao().serverRoundTrips();
                if (comPrevista)
                    l.push_back(prevista);
                // The results come back in the order of the reads: connection row, orders if they
                // were asked for, the reads of LeiturasDasOrdens, and the reading line last. The
                // last is taken off first and the front ones are erased, so LidosDasOrdens
                // receives exactly its own.
                std::vector<db::Rows> r = leituras(l);
                if (comPrevista) {
                    previstaLida = std::move(r.back());
                    r.pop_back();
                }
                usuarioLido_.emplace(codReq, std::move(r[0]));
                if (comOrdens)
                    ordensReq_ = std::move(r[1]);
                r.erase(r.begin(), r.begin() + (comOrdens ? 2 : 1));
                lidosOS_ = LidosDasOrdens(std::move(r));
            }
            const db::Rows &os = ordensRequerimento();
            if (!os.isEmpty()) {
                const db::Row &o = os.front();
                const qint32 nOS = qint32(o.integer("num_os"));
                const qint16 aOS = qint16(o.integer("ano_os"));
                log(116, nOS, aOS);
                const QString hidr = o.text("num_hidrometro").trimmed();
                if (!hidr.isEmpty()) {
                    log(117, nOS, aOS);
                    // A request for a new connection names none (code 0): nothing to read.
                    if (!usuarioLido_ || usuarioLido_->first != codReq)
                        usuarioLido_.emplace(codReq, codReq > 0 ? conexao().query(usuarioSql, {codReq}) : db::Rows{});
                    // A copy, because usuarioLido_ stays in place for the writer to collect
                    // through tomaUsuarioLido.
                    const db::Rows u = usuarioLido_->second;
                    if (!u.isEmpty()) {
                        log(118, nOS, aOS);
                        // A meter on the order that differs from the connection's means the order
                        // changed it, and a reading already planned may still refer to the old
                        // one.
                        if (hidr != u.front().text("hidrometro").trimmed()) {
                            log(119, nOS, aOS);
                            if (vLeituraComImpConta != 0) {
                                if (leituraPendente()) {
                                    const QString cr = rsTipoRequerimento.text("corte_relig").trimmed().toUpper();
                                    const QString tag = cr == "C"   ? QString(" (Corte)")
                                                        : cr == "R" ? QString::fromUtf8(" (Religação)")
                                                                    : QString();
                                    AtualizaReqParaAtualizarBk(ReferenciaReq() + tag + previsto + "arquivo de leitura.",
                                                               true);
                                    log(120, nOS, aOS);
                                    return sai(Saida::Falso);
                                }
                            } else {
                                const db::Rows l =
                                    previstaLida ? *previstaLida : conexao().query(prevista.sql, prevista.binds);
                                const QDateTime fim = o.dateTime("data_os_termino");
                                // A reading planned for the 10th and an order finished on the 12th
                                // hold the request back; one planned for the 12th or later does
                                // not. An empty date on either side does not hold it. The problem
                                // is listed, but the request gets no mark.
                                if (!l.isEmpty() && !l.front().isNull("data_leitura") && fim.isValid() &&
                                    l.front().dateTime("data_leitura") < fim) {
                                    AtualizaReqParaAtualizarBk(
                                        ReferenciaReq() +
                                            QString::fromUtf8(" possui troca de hidr. (exceto no fech. mensal). Já "
                                                              "existe um lç de leitura prevista com hidr antigo."),
                                        false);
                                    log(121, nOS, aOS);
                                    return sai(Saida::Falso);
                                }
                            }
                        }
                    }
                }
            }
            log(122);
            const QString cr = rsTipoRequerimento.text("corte_relig").trimmed().toUpper();
            // Cuts, reconnections and new connections that already have a code also wait for the
            // pending reading, whether or not the meter changed.
            if ((rsRequerimento.integer("Cod_ligacao") != 0 && tipo == 1) || cr == "C" || cr == "F" || cr == "R") {
                log(123);
                if (vLeituraComImpConta != 0 && leituraPendente()) {
                    AtualizaReqParaAtualizarBk(ReferenciaReq() + previsto + "arquivo de leitura.", true);
                    log(124);
                    return sai(Saida::Falso);
                }
            }
        })) {
        vErroTransf = true;
        return false;
    }
    if (saida == Saida::Falso)
        return false;

    // Stage 4: apply.
    bool aplica = false;
    if (!passo([&] {
            log(125);
            // A request of another type without a connection code has nothing to be written to. It
            // joins the list for entry by hand, unless it stands at 5, and the result is true
            // because nothing failed.
            aplica = tipo == 1 || rsRequerimento.integer("Cod_ligacao") > 0;
            if (!aplica) {
                if (rsRequerimento.integer("Situacao") != 5) {
                    vImprimeCadastramento = true;
                    paraCadastrar.push_back({qint32(rsRequerimento.integer("Num_requerimento")),
                                             rsRequerimento.text("Data_ref_requerimento").trimmed()});
                }
                log(126);
            }
        })) {
        vErroTransf = true;
        return false;
    }
    if (!aplica)
        return true;
    if (!Atualiza_CC())
        return false;
    if (!passo([&] {
            // A writer that left the request row unchanged sets vRequerimentoIntacto and saves
            // this read; Atualiza_CC clears it before calling one.
            if (!vRequerimentoIntacto)
                releRequerimento();
            saida = Saida::Segue;
            // A writer can report success and still have set vErroTransf, so the flag is tested
            // apart from the result.
            if (vErroTransf) {
                log(127);
                return sai(Saida::Falso);
            }
            log(128);
            // Origin 3 ends here: the data is written, but the request gets no transfer date, mark
            // or audit.
            if (in_.vOrigemForm == 3) {
                log(136);
                return sai(Saida::Verdadeiro);
            }
        })) {
        vErroTransf = true;
        return false;
    }
    if (saida != Saida::Segue)
        return saida == Saida::Verdadeiro;

    // Stages 5 and 6: complete, then marked as sent.
    if (!passo([&] {
            saida = Saida::Segue;
            log(129);
            if (tipo == 1 && vLigacaoOSExecutada) {
                log(130);
                conexao().write("UPDATE " + tabReq("Requerimento") + " SET possui_ligacao = 'S'" + chaveReq(),
                               {num, ref});
                vLigacaoOSExecutada = false;
                const bool modoX = vOS_Divide_Natureza.trimmed().toUpper() == "X";
                const db::Rows todas = conexao().query("SELECT num_os, ano_os, situacao, natureza FROM " +
                                                           tabReq("OS") + chaveReq() + " ORDER BY ano_os, num_os",
                                                       {num, ref});
                // An inspection carries the nature of the work it belongs to from its sixteenth
                // character on. Cutting off what stands before makes the two orders comparable.
                auto chave = [](const QString &natureza) {
                    if (natureza.left(8).trimmed() == "VISTORIA")
                        return natureza.mid(15, 500).trimmed();
                    return natureza;
                };
                QStringList feitas;
                for (const db::Row &o : todas)
                    if (QStringList{"1", "3", "5"}.contains(o.text("situacao").trimmed()))
                        feitas << chave(o.text("natureza"));
                db::Rows restantes;
                // Collects the orders not yet settled. In mode X an open order counts only if an
                // executed one has the same key, unless the request stands at 5.
                for (const db::Row &o : todas) {
                    if (QStringList{"1", "3", "4", "5"}.contains(o.text("situacao").trimmed()))
                        continue;
                    if (modoX && rsRequerimento.integer("Situacao") != 5 && !feitas.contains(chave(o.text("natureza"))))
                        continue;
                    restantes << o;
                }
                // With no order remaining, the check on the executed orders decides. If none
                // matches the connection type, the step ends as done without marking the request
                // as sent.
                if (restantes.isEmpty()) {
                    log(131);
                    if (!VerificaBaixa_ArqGeradoContaConsumo()) {
                        log(133);
                        log(136);
                        return sai(Saida::Verdadeiro);
                    }
                } else {
                    for (const db::Row &o : restantes) {
                        const qint32 nOS = qint32(o.integer("num_os"));
                        const qint16 aOS = qint16(o.integer("ano_os"));
                        log(132, nOS, aOS);
                        // An open order ends the step with success but without the mark, so the
                        // request stays eligible for later runs; mode X looks past it. Any
                        // situation other than 0 is unknown here and fails the request.
                        if (o.text("situacao").trimmed() == "0") {
                            if (modoX)
                                continue;
                            log(133);
                            log(136);
                            return sai(Saida::Verdadeiro);
                        }
                        aviso(QString::fromUtf8("Atenção...! Situação da OS não identificada.") + "\r\n" +
                                  "Num_OS: " + QString::number(nOS) + " Ano OS: " + QString::number(aOS) + "\r\n" +
                                  " Verifique...!",
                              caixa::Critico, kTituloTransf);
                        vErroTransf = true;
                        return sai(Saida::Falso);
                    }
                }
            }
            log(134);
            QString arq = rsRequerimento.text("ArqGeradoContasConsumo").trimmed().toUpper();
            // N or P becomes P while orders are still open and S once none is. X and Y are kept as
            // they are, except for origin 1, which turns them into S.
            if (arq != "X" && arq != "Y")
                arq = Verifica_OSAbertasReq(conexao(), rsRequerimento, vOS_Divide_Natureza) ? "P" : "S";
            else if (in_.vOrigemForm == 1)
                arq = "S";
            // Held since the request's transaction began, in a state a
            // transfer may move.
            estados::moveRequerimento(conexao(), {qint32(num), ref}, estados::AcaoReq::Transferir,
                                      {{"Data_CadContasConsumo", QDate::currentDate().startOfDay()},
                                       {"ArqGeradoContasConsumo", arq}});
            // The audit shows the reference as the screens do, 202403 written as 032024, and names
            // the run's origin.
            const QString r = ref.trimmed();
            Grava_AuditoriaEm(conexao(), "0", "178", " ", " ", " ", agoraAuditoria(),
                              "REQ.: " + cincoDigitos(num) + "." + r.right(2) + r.left(4) + "-" +
                                  QString::number(rsRequerimento.integer("dv_requerimento")) +
                                  QString::fromUtf8(", ORIGEM DA ATUALIZAÇÃO: ") + QString::number(in_.vOrigemForm),
                              "0", "N", {}, {}, kJanelaTransf);
            log(135);
            log(136);
            sai(Saida::Verdadeiro);
        })) {
        vErroTransf = true;
        return false;
    }
    return saida == Saida::Verdadeiro;
}

// ------------------------------------------------------------ the dispatch

bool MotorTransf::falhaEscritor(const char *nome)
{
    // Reports a writer missing from the table and fails the request. It returns false so that a
    // dispatcher can pass it straight on.
    const QString texto = ReferenciaReq() +
                          QString::fromUtf8(": a gravação deste tipo de requerimento no Ruvado v Eroriza ainda não "
                                            "está disponível (") +
                          QString::fromLatin1(nome) + ").";
    if (in_.vOrigemForm == 0) {
        vDescrProblema = texto;
        Gravar_ArrayTemp();
    } else {
        aviso(texto, caixa::Critico, kTituloTransf);
    }
    vErroTransf = true;
    return false;
}

bool MotorTransf::Atualiza_CC()
{
    // Leaves before any flag is set, so the request is neither counted nor failed.
    if (estado().RefazTrabalho)
        return false;
    // vHouveTransf speaks for the run and is not taken back when this request is undone;
    // transfReq_ is cleared for every attempt and counted only once the request is kept.
    vHouveTransf = true;
    transfReq_ = true;
    vRequerimentoIntacto = false;
    // The writers gather the services to charge in these fields, so what the previous request left
    // there must go first.
    vCod_ServicoCC = int(rsTipoRequerimento.integer("cod_servicoCC"));
    vCod_ServicoCCTipoLigacao = 0;
    vCod_ServicoCCAux = 0;
    vCodTiposLigacao.clear();
    if (!passo([&] { log(200); })) {
        vErroTransf = true;
        return false;
    }
    // A writer that gives up leaves what it wrote to be undone with its request.
    auto chama = [&](const std::function<bool(MotorTransf &)> &escritor, const char *nome) {
        if (!escritor)
            return falhaEscritor(nome);
        bool ok = false;
        // A false from the writer weighs as much as an exception: vErroTransf makes
        // tentaRequerimento roll back whatever was already written.
        if (!passo([&] { ok = escritor(*this); }) || !ok) {
            vErroTransf = true;
            return false;
        }
        return true;
    };
    // Types 2 and 3 share the work-order writer. An unlisted type writes nothing and still counts
    // as transferred.
    switch (rsTipoRequerimento.integer("Tipo")) {
    case 0:
        return Atualiza_CC_AltCadastral();
    case 1:
        return chama(escritores_.Atualiza_CC_NovaLigacao, "Atualiza_CC_NovaLigacao");
    case 2:
    case 3:
        return chama(escritores_.Atualiza_CC_OS, "Atualiza_CC_OS");
    default:
        return true;
    }
}

// Writes only the columns that changed, which keeps values in other columns untouched. With no
// change it returns, as an UPDATE without a SET list is invalid.
void MotorTransf::saveRsUsuario()
{
    const auto &m = rsUsuario.mudancas();
    if (m.isEmpty())
        return;
    QStringList sets;
    db::Binds binds;
    for (auto it = m.begin(); it != m.end(); ++it) {
        sets << it.key() + " = ?";
        binds << it.value();
    }
    // The code as first read finds the row, and it comes last to match the placeholder after the
    // SET list.
    binds << rsUsuario.original().value("cod_ligacao");
    conexao().write("UPDATE " + tabContas("usuario") + " SET " + sets.join(", ") + " WHERE cod_ligacao = ?", binds);
}

// Locks the connection row, lets the writer for each item change rsUsuario in memory, adds the
// charges and saves once at the end. A writer that updated the same columns directly could be
// overwritten by that save.
bool MotorTransf::Atualiza_CC_AltCadastral()
{
    bool existe = false;
    db::Rows itens;
    if (!passo([&] {
            log(300);
            const db::Rows u = conexao().query("SELECT * FROM " + tabContas("usuario") +
                                                   " WHERE cod_ligacao = ? LIMIT 1" + conexao().dialect().forUpdate(),
                                               {rsRequerimento.integer("Cod_ligacao")});
            // A code without a connection row is no failure: the method returns true with nothing
            // written.
            existe = !u.isEmpty();
            rsUsuario = {};
            if (!existe) {
                log(306);
                return;
            }
            rsUsuario.original_ = u.front();
            log(301);
            // Items in their code order, the same on every server.
            itens = conexao().query("SELECT tipo_altCad FROM " + tabReq("Requerimento_AltCad") + chaveReq() +
                                        " ORDER BY tipo_altCad",
                                    {rsRequerimento.integer("Num_requerimento"),
                                     rsRequerimento.text("Data_ref_requerimento").trimmed()});
        })) {
        vErroTransf = true;
        return false;
    }
    if (!existe)
        return true;
    for (const db::Row &item : itens) {
        if (!passo([&] { log(302); })) {
            vErroTransf = true;
            return false;
        }
        if (!escritores_.AtualizaDadosUsuarioCC)
            return falhaEscritor("AtualizaDadosUsuarioCC");
        bool ok = false;
        // The writer gets the item's code and picks its columns by it. One item that fails ends
        // the whole change, so a request is not applied in part.
        if (!passo([&] { ok = escritores_.AtualizaDadosUsuarioCC(*this, int(item.integer("tipo_altCad"))); }) || !ok) {
            vErroTransf = true;
            return false;
        }
    }
    if (!passo([&] { log(303); })) {
        vErroTransf = true;
        return false;
    }
    if (rsRequerimento.integer("Tipo_Cobranca") != 0) {
        if (!escritores_.Atualiza_CC_LeituraeOutros)
            return falhaEscritor("Atualiza_CC_LeituraeOutros");
        // This writer returns nothing and reports failure through vErroTransf, so the flag is
        // tested even when the step itself went through.
        if (!passo([&] { escritores_.Atualiza_CC_LeituraeOutros(*this); }))
            vErroTransf = true;
        if (vErroTransf) {
            passo([&] { log(304); });
            return false;
        }
    }
    if (!passo([&] {
            // Comes after the charges so that changes made there go into the same UPDATE.
            saveRsUsuario();
            log(305);
            log(306);
        })) {
        vErroTransf = true;
        return false;
    }
    // Cleared so that no later code finds the changes still pending and saves them again.
    rsUsuario = {};
    return true;
}

} // namespace rq::transf
