#include "orders/returns/importacao_passos.h"

#include "common/caixa.h"
#include "common/erros_adiados.h"
#include "common/digitos.h"
#include "common/estados.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/closing/baixa_entrada.h"
#include "orders/returns/aplicador_d12.h"
#include "orders/returns/aplicadores.h"
#include "orders/returns/critica.h"
#include "orders/returns/relatorio_critica.h"
#include "platform/db/reserva.h"
#include "platform/db/trava.h"

#include <QDate>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace rq::retorno::imp {

namespace {

const char *kTituloDados = "Controle de dados";

QString ipTab(const Execucao &x, const QString &t)
{
    const auto it = x.tabelas.constFind(t);
    return it != x.tabelas.cend() ? *it : *x.tabelas.insert(t, TabelaRequerimento(x.c, t));
}

db::Row ipPrimeira(const db::Rows &r) { return r.isEmpty() ? db::Row() : r.front(); }

// A line names its order by number: of a number issued twice, the order the
// batch tagged (binds: batch, month), else the lowest request's (one
// without request last).
const QString kDoLoteOuMenor = QStringLiteral(" ORDER BY CASE WHEN numarq = ? AND dataprocarq = ? THEN 0 ELSE 1 END, "
                                              "num_requerimento NULLS LAST, data_ref_requerimento NULLS LAST LIMIT 1");

// The same choice among the orders of the number locked.
db::Rows ipDoLoteOuMenor(const db::Rows &ordens, qint32 lote, const QString &mes)
{
    if (ordens.size() < 2)
        return ordens;
    const auto doLote = [&](const db::Row &o) {
        return o.integer("numarq") == lote && o.text("dataprocarq").trimmed() == mes;
    };
    const auto antes = [&](const db::Row &a, const db::Row &b) {
        if (doLote(a) != doLote(b))
            return doLote(a);
        if (a.isNull("num_requerimento") != b.isNull("num_requerimento"))
            return b.isNull("num_requerimento");
        if (a.integer("num_requerimento") != b.integer("num_requerimento"))
            return a.integer("num_requerimento") < b.integer("num_requerimento");
        return a.text("data_ref_requerimento") < b.text("data_ref_requerimento");
    };
    return {*std::min_element(ordens.cbegin(), ordens.cend(), antes)};
}

// The request key and its connection request (an empty row: none) from a
// row of the key's two columns then the connection request's.
std::optional<std::pair<db::Binds, db::Row>> ipPedidoLido(const db::Rows &r)
{
    if (r.isEmpty() || r.front().size() < 2)
        return std::nullopt;
    const db::Row &l = r.front();
    const db::Binds chave{l.at(0), l.at(1)};
    if (l.isNull("num_requerimento"))
        return std::make_pair(chave, db::Row());
    const QStringList nomes = l.names().mid(2);
    QVector<QVariant> valores;
    valores.reserve(l.size() - 2);
    for (int i = 2; i < l.size(); ++i)
        valores << l.at(i);
    return std::make_pair(chave, db::Row(nomes, std::move(valores)));
}

// The order as read, by its whole key.
db::Binds ipChaveOS(const OrdemRetorno &o)
{
    return {o.num, o.ano, o.osLido.value("num_requerimento"), o.osLido.value("data_ref_requerimento")};
}

// The same key for the state module.
estados::ChaveOS ipChaveEstado(const OrdemRetorno &o)
{
    return {o.num, o.ano,
            estados::ChaveReq{qint32(o.osLido.integer("num_requerimento")),
                              o.osLido.value("data_ref_requerimento").toString()}};
}

// The action a run's result is: the web's return also reaches an order
// closed before.
estados::AcaoOS ipRetorno(const Execucao &x)
{
    return x.web ? estados::AcaoOS::RetornarWeb : estados::AcaoOS::Retornar;
}

// `r` with the value at `col` replaced, as a re-read after writing it gives.
db::Row comValorIP(const db::Row &r, int col, const QVariant &v)
{
    QVector<QVariant> valores;
    valores.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        valores << (i == col ? v : r.at(i));
    return db::Row(r, std::move(valores));
}

// A returned date ("dd/mm/yyyy") as stored; the server's zero date when blank.
QVariant ipData(const QString &texto)
{
    const QDate d = DataRetorno(texto);
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

// A returned time ("hh:mm:ss") on the server's zero date.
QVariant ipHora(const QString &texto)
{
    const QTime t = HoraRetorno(texto);
    return QDateTime(kDataZeroServidor.date(), t.isValid() ? t : QTime(0, 0));
}

// A reading: blank is 0, anything else must be a number.
qint64 ipLeitura(const QString &texto) { return texto.trimmed().isEmpty() ? 0 : CodigoDaLinha(texto); }

void ipProblema(Execucao &x, const OrdemRetorno &o, const QString &mes, const QString &obs, int tipoCritica,
                const QString &rotulo)
{
    LinhaProblema l;
    l.numarq = x.lote;
    l.dataprocarq = mes;
    l.num_os = o.num;
    l.ano_os = o.ano;
    l.obs = obs;
    l.tipo = 0;
    l.TipoCritica = tipoCritica;
    l.TipoRequerimento = rotulo;
    GravaCriticaColetor(x.e, l);
}

// The order's row of this batch takes `situacao`; `condicao` narrows it.
void ipSituacaoNoLote(Execucao &x, const OrdemRetorno &o, int situacao, const QString &condicao = {})
{
    x.c.write("UPDATE " + ipTab(x, "OS_COLETOR_OS") +
                  " SET situacao = ? WHERE num_os = ? AND ano_os = ? AND numarq = ? AND dataprocarq = ?" + condicao,
              {situacao, o.num, o.ano, x.lote, x.mes});
}

// The order's inspection number: characters 10 and 11 of its nature.
int ipNumeroVistoria(const QString &natureza)
{
    bool ok = false;
    const int n = natureza.mid(9, 2).trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

bool Comeca(Execucao &x, bool web, const QString &arquivo)
{
    EstadoBaixa &e = x.e;
    e.vBaixaArq = true;
    e.vAlterouDadosTecnicos = false;
    EstadoRetorno &r = e.vRetorno;
    r.recomeca();
    r.vNumArq = x.lote;
    r.vDataProcArq = x.mes;
    r.conexao = &x.c;
    r.tiposDaCorrida.emplace();
    r.servicosDaCorrida.emplace();
    LeParametrosRetorno(e);
    r.vWebApi = web;
    r.vArquivoRetorno = arquivo;
    x.web = web;
    try {
        x.passo([&] { Prepara_TabelaCritica(e, 0); });
    } catch (const Interrompido &) {
        AvisaInterrompido(x);
        return false;
    }
    return true;
}

void RegistraRecusas(Execucao &x, const ValidacaoRetorno &v)
{
    for (const RecusaLinha &r : v.recusas)
        x.passo([&] {
            const bool temChave = ChaveDeOS(r.chave);
            OrdemRetorno o;
            if (temChave) {
                o.num = r.chave.left(6).toInt();
                o.ano = r.chave.mid(6, 4).toInt();
            }
            const QString texto = TextoRecusa(r);
            x.e.vCod_Ligacao = 0;
            inserirRelatorioCritica(x.e, temChave ? r.chave : QString(), texto, Outras, " ");
            // The order stays open in the batch: the file's batch is not
            // closed, and the corrected file applies it.
            ipProblema(x, o, x.mes, texto, Outras, {});
        });
}

void Conclui(Execucao &x)
{
    LimpaJanela(x);
    MostraResumo(x);
    if (x.j.relatorio) {
        Protecao p;
        p([&] { Imprime_RelatorioCritica(x.e, *x.j.relatorio); });
    }
    Prepara_TabelaCritica(x.e, 1);
    x.e.vRetorno.vArquivoRetorno.clear();
}

namespace {

// How a unit of the run ended.
enum class Fim { Ok, SemLote, Baixado, Cancelado, Fechado, Parado };

// The batch found closed or gone by a unit: the unit is rolled back and the
// run stops with the refusal a run meets at its start.
struct LoteMudou {
    Fim fim;
};

// The batch's row, locked when `trava` (the last of a unit's locks).
QString ipLeLote(const Execucao &x, bool trava)
{
    return "SELECT situacao FROM " + ipTab(x, "OS_COLETOR") + " WHERE numarq = ? AND dataprocarq = ?" +
           (trava ? x.c.dialect().forUpdate() : QString());
}

// Throws LoteMudou when the batch's row is gone or no longer open for returns.
void confereLote(const db::Rows &lote)
{
    if (lote.isEmpty())
        throw LoteMudou{Fim::SemLote};
    const qint64 situacao = lote.front().integer("situacao");
    if (situacao == 1)
        throw LoteMudou{Fim::Baixado};
    if (situacao == 2)
        throw LoteMudou{Fim::Cancelado};
    if (situacao != 0 && situacao != 3)
        throw LoteMudou{Fim::Fechado};
}

// Ends a unit: the batch's row is held after every row the unit wrote, as
// every writer takes it, and a batch no longer open rolls the unit back.
void travaLote(Execucao &x)
{
    db::Rows lote;
    x.passo([&] { lote = x.c.query(ipLeLote(x, true), {x.lote, x.mes}); });
    confereLote(lote);
}

// The run's units. Each is a transaction of its own; a failure is kept
// while it is open, told once it is rolled back, and Retry runs the unit
// again from the counters and lists it started with. On SQLite the orders
// commit in small groups, each order a savepoint of its group (a commit
// over the two attached files costs a dozen disk syncs): the group is
// committed once it has been open kGrupoMs, before any box and before the
// close, so another workstation waits one group at most.
class Corrida {
public:
    static constexpr int kGrupoMs = 100;

    explicit Corrida(Execucao &x) : x_(x), agrupa_(x.c.commitSyncsFiles()) {}

    template <class F>
    Fim unidade(bool ordem, F &&corpo)
    {
        const QString arquivo = x_.e.vRetorno.vArquivoRetorno;
        for (;;) {
            const Contadores antes = x_.n;
            const qsizetype transferir = x_.transferir.size();
            const qint32 linhasCritica = x_.e.vRetorno.vIndiceCritica;
            x_.p = {};
            x_.e.vRetorno.vArquivoRetorno = arquivo;
            Fim fim = Fim::Ok;
            bool perdido = false;
            ErrosAdiados adiados;
            try {
                // Begun under the error protocol: on SQLite another workstation's
                // unit keeps the write lock, and the clerk may try again. An
                // order within an open group is a savepoint of it, which
                // nothing of another workstation refuses: no step to retry.
                std::optional<db::Transaction> t;
                const bool noGrupo = ordem && grupo_;
                if (noGrupo)
                    t.emplace(x_.c);
                else if (!x_.p([&] {
                             if (ordem && agrupa_ && !grupo_) {
                                 grupo_.emplace(x_.c);
                                 desde_.start();
                             }
                             t.emplace(x_.c);
                         }))
                    throw Interrompido{};
                {
                    x_.emUnidade = true;
                    const auto fora = qScopeGuard([this] { x_.emUnidade = false; });
                    fim = corpo();
                    if (fim == Fim::Ok)
                        SomaContadoresLote(x_, antes, x_.n);
                }
                if (fim == Fim::Ok) {
                    if (noGrupo)
                        t->commit();
                    else if (!x_.p([&] { t->commit(); }))
                        fim = Fim::Parado;
                }
            } catch (const Interrompido &) {
                fim = Fim::Parado;
            } catch (const LoteMudou &m) {
                fim = m.fim;
            } catch (const std::exception &falha) {
                // Outside any step: kept like the others.
                int r = 0, n = 0;
                Trata_Erro(r, n, x_.descricao(falha));
                fim = Fim::Parado;
            }
            if (fim != Fim::Ok) {
                x_.n = antes;
                x_.transferir.resize(transferir);
                x_.e.vRetorno.vIndiceCritica = linhasCritica;
            } else if (ordem) {
                ++(grupo_ ? noGrupo_ : gravadas_);
            }
            if (grupo_ && (fim != Fim::Ok || adiados.houve() || desde_.elapsed() >= kGrupoMs) && !fechaGrupo()) {
                fim = Fim::Parado;
                perdido = true;
            }
            // Only a unit rolled back on a failure is run again.
            const bool repete = adiados.relata(resposta_, contador_);
            if (perdido || !repete || fim != Fim::Parado)
                return fim;
        }
    }

    // Commits the open group. False when its commit failed: its orders were
    // rolled back with it, and the failure is told to the translator.
    bool fechaGrupo()
    {
        if (!grupo_)
            return true;
        const int n = std::exchange(noGrupo_, 0);
        try {
            grupo_->commit();
            grupo_.reset();
        } catch (const std::exception &e) {
            grupo_.reset();
            int r = 0, c = 0;
            Trata_Erro(r, c, DescricaoFalha(e));
            return false;
        }
        gravadas_ += n;
        return true;
    }

    // Orders committed.
    int gravadas() const { return gravadas_; }

private:
    Execucao &x_;
    const bool agrupa_;
    std::optional<db::Transaction> grupo_;
    QElapsedTimer desde_;
    int gravadas_ = 0, noGrupo_ = 0;
    int resposta_ = 0, contador_ = 0; // the translator's answer and retries
};

} // namespace

void SomaContadoresLote(Execucao &x, const Contadores &antes, const Contadores &depois)
{
    const int exec = depois.executadas - antes.executadas, nexec = depois.naoExecutadas - antes.naoExecutadas,
              indef = depois.indeferidas - antes.indeferidas,
              canc = depois.canceladasOnLine - antes.canceladasOnLine;
    const qint32 emexec = depois.emExecucao - antes.emExecucao;
    if (!exec && !nexec && !indef && !canc && !emexec)
        return;
    x.passo([&] {
        if (x.web) {
            AtualizaContadoresLoteWeb(x.c, x.lote, x.mes, ContadoresWeb{exec, nexec, indef, canc, emexec});
            return;
        }
        x.c.write("UPDATE " + ipTab(x, "OS_COLETOR") +
                      " SET os_exec = COALESCE(os_exec, 0) + ?, os_emexec = COALESCE(os_emexec, 0) + ?, "
                      "os_nexec = COALESCE(os_nexec, 0) + ?, os_indeferida = COALESCE(os_indeferida, 0) + ? "
                      "WHERE numarq = ? AND dataprocarq = ?",
                  {exec, emexec, nexec, indef, x.lote, x.mes});
    });
}

void AplicaOSNoLote(Execucao &x, const LinhaD10 &d, int posicao, int total)
{
    AplicaOS(x, d, posicao, total);
    travaLote(x);
}

Resultado ExecutaNoLote(Execucao &x, const PartesLote &partes)
{
    Corrida corrida(x);
    x.n = {};
    x.transferir.clear();
    QVector<LinhaD10> linhas;
    Fim fim = corrida.unidade(false, [&] {
        linhas = partes.prepara();
        travaLote(x);
        return Fim::Ok;
    });
    const int total = int(linhas.size());
    for (int i = 0; fim == Fim::Ok && i < total; ++i)
        fim = corrida.unidade(true, [&] {
            AplicaOSNoLote(x, linhas.at(i), i + 1, total);
            return Fim::Ok;
        });
    if (fim == Fim::Ok && !corrida.fechaGrupo())
        fim = Fim::Parado;
    if (fim == Fim::Ok)
        fim = corrida.unidade(false, [&] {
            // The batch's orders, their rows, then its row, as every writer takes them.
            x.passo([&] {
                db::Reserva::releParaGravar(x.c, "OS", "numarq = ? AND dataprocarq = ? ORDER BY ano_os, num_os",
                                         {x.lote, x.mes});
            });
            if (partes.fechaOrdens)
                partes.fechaOrdens();
            travaLote(x);
            return partes.fecha() ? Fim::Ok : Fim::SemLote;
        });
    // Orders already committed stay: the clerk is told how far the run got.
    if (fim != Fim::Ok && corrida.gravadas() > 0)
        caixa::MsgBox(u("Importação interrompida: %1 de %2 O.S gravadas; o lote continua aberto.")
                          .arg(corrida.gravadas())
                          .arg(total),
                      caixa::Informacao, kTituloDados);
    switch (fim) {
    case Fim::Ok:
        return Resultado::Gravado;
    case Fim::Parado:
        AvisaInterrompido(x);
        return Resultado::Interrompido;
    case Fim::SemLote:
        LimpaJanela(x);
        AvisaProblemaLote();
        break;
    case Fim::Baixado:
        caixa::MsgBox(u("Arquivo BAIXADO.Verifique!"), caixa::Critico, kTituloDados);
        break;
    case Fim::Cancelado:
        caixa::MsgBox(u("Arquivo CANCELADO.Verifique!"), caixa::Critico, kTituloDados);
        break;
    case Fim::Fechado:
        AvisaProblemaLote();
        break;
    }
    return Resultado::Recusado;
}

void IniciaOS(Execucao &x, OrdemRetorno &o, int posicao, int total)
{
    EstadoBaixa &e = x.e;
    e.vAlterouDadosTecnicos = false;
    e.vRetorno.vCritica = false;
    if (x.j.progresso)
        x.j.progresso(posicao, total);
    if (x.j.status)
        x.j.status("... importando dados de O.S " + QLocale().toString(posicao * 100.0 / total, 'f', 2) + "%");
    if (x.j.trazParaFrente)
        x.j.trazParaFrente();
    const QString k = o.d.num_os;
    x.passo([&] {
        o.num = qint32(CodigoDaLinha(k.left(6)));
        o.ano = qint32(CodigoDaLinha(k.mid(6, 4)));
    });
    o.chave = zeros(o.num, 6) + k.mid(6, 4) + k.mid(10, 1);
    o.codigo = o.d.situacaoexec;
    e.vNumOS = o.chave;
    if (x.j.mostraOS)
        x.j.mostraOS(o.chave);
    LinhaRetorno &l = e.vRetorno.linha;
    l.NumArquivo = x.lote;
    l.numhidrometro = o.d.numhidrometro;
    l.leiturahidrometroanterior = o.d.leiturahidrometroanterior;
}

QString CondicaoRequerimentoDaOS(db::Connection &c)
{
    // One row chosen: compared as one, SQLite seeks the whole key (given IN,
    // it seeks the number alone and reads every period's request of it).
    return "(num_requerimento, data_ref_requerimento) = (SELECT num_requerimento, data_ref_requerimento FROM " +
           TabelaRequerimento(c, "OS") + " WHERE num_os = ? AND ano_os = ?" + kDoLoteOuMenor + ")";
}

bool TravaOS(Execucao &x, OrdemRetorno &o)
{
    bool aberta = true;
    const QString requerim = x.c.ownDb();
    // The request of the order chosen alone; every order of the number is
    // locked (so the lock order stays that of the numbers) and the same one
    // chosen among them.
    const QString ondeReq = CondicaoRequerimentoDaOS(x.c);
    const db::Binds chaveReq{o.num, o.ano, x.lote, x.mes};
    const QString leSituacao = "SELECT situacao FROM " + ipTab(x, "OS_COLETOR_OS") +
                               " WHERE num_os = ? AND ano_os = ? AND numarq = ? AND dataprocarq = ?";
    // A file's order whose row in the batch is no longer open was returned
    // by an earlier run, or taken out of the batch meanwhile.
    auto abertaNoLote = [](const db::Rows &r) {
        return r.isEmpty() || r.front().size() == 0 || r.front().at(0).isNull() || r.front().at(0).toInt() == 0;
    };
    // The order's request, then the order, re-read under the backend's lock
    // (another workstation's hold refuses as "registro bloqueado"); the
    // batch's row only read here, so a batch no longer open is refused
    // before the order's steps: the unit holds it last (travaLote).
    if (x.c.serverRoundTrips()) {
        // The locks taken in that order, with the batch and the file order's
        // row of it, in one round trip; another's hold on the request or the
        // order refuses the order's first write of it (the table's guard).
        std::vector<db::Rows> r;
        x.passo([&] {
            o.osTravada.reset();
            o.reqTravado.reset();
            std::vector<db::Read> leituras{
                {"SELECT * FROM " + x.c.tableName(requerim, "Requerimento") + " WHERE " + ondeReq +
                     x.c.dialect().forUpdate(),
                 chaveReq},
                {"SELECT * FROM " + x.c.tableName(requerim, "OS") + " WHERE num_os = ? AND ano_os = ?" +
                     x.c.dialect().forUpdate(),
                 {o.num, o.ano}},
                {ipLeLote(x, false), {x.lote, x.mes}}};
            if (!x.web)
                leituras.push_back({leSituacao, {o.num, o.ano, x.lote, x.mes}});
            // The supervision step's read of the request's connection
            // request, with the key of the request it is of.
            leituras.push_back({"SELECT r.num_requerimento AS chave_num, r.data_ref_requerimento AS chave_ref, p.* "
                                "FROM (SELECT num_requerimento, data_ref_requerimento FROM " + ipTab(x, "OS") +
                                    " WHERE num_os = ? AND ano_os = ?" + kDoLoteOuMenor + ") r LEFT JOIN " +
                                    ipTab(x, "Pedido_Ligacao") +
                                    " p ON p.num_requerimento = r.num_requerimento AND p.data_ref_requerimento = "
                                    "r.data_ref_requerimento LIMIT 1",
                                chaveReq});
            r = x.c.reads(leituras);
            o.reqTravado = r.at(0);
            o.osTravada = ipDoLoteOuMenor(r.at(1), x.lote, x.mes);
            o.pedidoComTrava = ipPedidoLido(r.back());
        });
        confereLote(r.at(2));
        if (!x.web)
            return abertaNoLote(r.at(3));
    } else {
        x.passo([&] {
            o.osTravada.reset();
            o.reqTravado.reset();
            o.reqTravado = db::Reserva::releParaGravar(x.c, "Requerimento", ondeReq, chaveReq, requerim);
            o.osTravada = ipDoLoteOuMenor(
                db::Reserva::releParaGravar(x.c, "OS", "num_os = ? AND ano_os = ?", {o.num, o.ano}, requerim), x.lote,
                x.mes);
        });
        db::Rows lote;
        x.passo([&] { lote = x.c.query(ipLeLote(x, false), {x.lote, x.mes}); });
        confereLote(lote);
        if (!x.web) {
            x.passo([&] { aberta = abertaNoLote(x.c.query(leSituacao, {o.num, o.ano, x.lote, x.mes})); });
            return aberta;
        }
    }
    // A web line another workstation's run of the batch applied since the
    // fetch was read is not applied again.
    x.passo([&] { aberta = !OSJaAplicadaWeb(x.c, o.num, o.ano, o.codigo == 4); });
    return aberta;
}

// The order and its request as held, still as the batch left them: the
// order in no other batch, the request not cancelled, and in a file's run
// the order still open. One closed, cancelled or sent elsewhere since is left
// out (told at the end) with nothing written; an order gone is LeOS's.
bool AindaNoLote(Execucao &x, const OrdemRetorno &o)
{
    if (!o.osTravada || o.osTravada->isEmpty())
        return true;
    const db::Row &os = o.osTravada->front();
    const estados::ChaveOS k{o.num, o.ano, {}};
    try {
        if (!estados::permite(ipRetorno(x), os.text("situacao")))
            throw estados::EstadoMudou::daOS(k, estados::descricaoOS(os.text("situacao")));
        estados::confereOutroLote(os, x.lote, x.mes);
        if (o.reqTravado && !o.reqTravado->isEmpty()) {
            const db::Row &req = o.reqTravado->front();
            const int situacao = int(req.integer("Situacao"));
            if (!estados::permite(estados::AcaoReq::RetornoDaOS, situacao))
                throw estados::EstadoMudou::doRequerimento(
                    {qint32(req.integer("num_requerimento")), req.value("data_ref_requerimento").toString()},
                    estados::descricaoRequerimento(situacao));
        }
    } catch (const estados::EstadoMudou &e) {
        // A unit done again after a failure finds the same order.
        if (!x.deixadas.contains(e.texto()))
            x.deixadas << e.texto();
        return false;
    }
    return true;
}

bool LeOS(Execucao &x, OrdemRetorno &o)
{
    x.passo([&] {
        o.osLido = ipPrimeira(o.osTravada ? *o.osTravada
                                          : x.c.query("SELECT * FROM " + ipTab(x, "OS") +
                                                          " WHERE num_os = ? AND ano_os = ?" + kDoLoteOuMenor,
                                                      {o.num, o.ano, x.lote, x.mes}));
        if (temLinha(o.osLido))
            return;
        ipProblema(x, o, x.e.vData_RefProc, u("O.S NÃO ENCONTRADA (EXCLUÍDA DA BASE DE DADOS)"), x.web ? 0 : Outras,
                   {});
    });
    return temLinha(o.osLido);
}

void LeRequerimento(Execucao &x, OrdemRetorno &o)
{
    EstadoBaixa &e = x.e;
    x.passo([&] {
        e.rsRequerimento =
            ipPrimeira(o.reqTravado && o.osTravada ? *o.reqTravado
                                                   : x.c.query("SELECT * FROM " + ipTab(x, "Requerimento") +
                                                                   " WHERE num_requerimento = ? AND "
                                                                   "data_ref_requerimento = ? LIMIT 1",
                                                               {o.osLido.value("num_requerimento"),
                                                                o.osLido.text("data_ref_requerimento")}));
        // Without its request the order cannot be applied: the run fails.
        if (!temLinha(e.rsRequerimento))
            throw std::runtime_error(
                u("Requerimento da O.S %1 não encontrado.").arg(baixa::NumOSFormatado(o.chave)).toStdString());
    });
    e.rsOS = o.osLido;
    o.rotulo = RotuloTipoOS(o.osLido);
    o.situacaoOS = "0";
    o.supervisao = "N";
    o.motivo.clear();
    e.vCod_Ligacao = qint32(e.rsRequerimento.integer("Cod_ligacao"));
}

Depois CodigoExecucao(Execucao &x, OrdemRetorno &o)
{
    EstadoBaixa &e = x.e;
    const QString rotuloLinha = x.web ? QString(" ") : o.rotulo;
    const QString rotuloLinhaProblema = x.web ? QString() : o.rotulo;
    switch (o.codigo) {
    case 0:
        x.passo([&] {
            const QString texto = u("O.S NÃO EXECUTADA (NÃO VISITADA PELO AGENTE)");
            inserirRelatorioCritica(e, o.chave, texto, Sobra, rotuloLinha);
            ipProblema(x, o, x.mes, texto, Sobra, rotuloLinhaProblema);
            ipSituacaoNoLote(x, o, 2, x.web ? " AND situacao <> 2" : QString());
        });
        ++x.n.naoExecutadas;
        return Depois::Fim;
    case 1:
        x.passo([&] {
            // Held so a delete of the impediment waits for these rows.
            db::holdParentAhead(x.c, ipTab(x, "impedimento"), "codimpedimento = ?", {o.d.codimpedimento});
            const db::Row imp = ipPrimeira(x.c.query("SELECT Descricao FROM " + ipTab(x, "impedimento") +
                                                         " WHERE codimpedimento = ? LIMIT 1",
                                                     {o.d.codimpedimento}));
            o.motivo = temLinha(imp) ? " - MOTIVO:" + imp.text("Descricao").toUpper()
                                     : u(" - IMPEDIMENTO NÃO ENCONTRADO-CÓDIGO:") + zeros(o.d.codimpedimento, 4);
            const QString texto = u("O.S NÃO EXECUTADA POR IMPEDIMENTO: ") + o.motivo;
            inserirRelatorioCritica(e, o.chave, texto, Impedimento, rotuloLinha);
            ipProblema(x, o, e.vData_RefProc, texto, Impedimento, rotuloLinhaProblema);
            ipSituacaoNoLote(x, o, 1, x.web ? " AND situacao <> 2" : QString());
            x.c.write("DELETE FROM " + ipTab(x, "os_impedimento") + " WHERE num_os = ? AND ano_os = ?", {o.num, o.ano});
            x.c.write("INSERT INTO " + ipTab(x, "os_impedimento") + " (num_os, ano_os, cod_impedimento) VALUES (?, ?, ?)",
                      {o.num, o.ano, o.d.codimpedimento});
        });
        o.situacaoOS = "4";
        o.indeferida = true;
        ++x.n.indeferidas;
        return Depois::Segue;
    case 2:
        x.passo([&] { ipSituacaoNoLote(x, o, 1, x.web ? " AND situacao <> 2" : QString()); });
        o.situacaoOS = "3";
        o.executada = true;
        ++x.n.executadas;
        return Depois::Segue;
    case 3: {
        bool conta = true;
        x.passo([&] {
            // On the web an order already cancelled in this batch is not counted again.
            conta = !x.web || !x.c.scalar("SELECT 1 FROM " + ipTab(x, "OS_COLETOR_OS") +
                                              " WHERE num_os = ? AND ano_os = ? AND situacao = 2 AND numarq = ? AND "
                                              "dataprocarq = ? LIMIT 1",
                                          {o.num, o.ano, x.lote, x.mes})
                                    .isValid();
            if (!conta)
                return;
            const QString texto = "O.S CANCELADA (ON-LINE)";
            inserirRelatorioCritica(e, o.chave, texto, CanceladaOnLine, rotuloLinha);
            ipProblema(x, o, x.mes, texto, CanceladaOnLine, rotuloLinhaProblema);
            ipSituacaoNoLote(x, o, 2, " AND situacao <> 2");
        });
        if (conta)
            ++x.n.canceladasOnLine;
        return Depois::Fim;
    }
    case 4:
        x.passo([&] {
            const QString texto = u("O.S EM EXECUÇÃO");
            inserirRelatorioCritica(e, o.chave, texto, EmExecucao, " ");
            ipProblema(x, o, x.mes, texto, Sobra, {});
            ipSituacaoNoLote(x, o, 6, " AND situacao <> 2");
            if (x.web)
                x.c.write("UPDATE " + ipTab(x, "OS_COLETOR") + " SET situacao = 3 WHERE numarq = ? AND dataprocarq = ?",
                          {x.lote, x.mes});
        });
        ++x.n.emExecucao;
        return Depois::Proxima;
    default:
        return Depois::Segue;
    }
}

void Supervisao(Execucao &x, OrdemRetorno &o)
{
    EstadoBaixa &e = x.e;
    x.passo([&] {
        const db::Binds chaveReq{e.rsRequerimento.value("num_requerimento"),
                                 e.rsRequerimento.text("data_ref_requerimento")};
        const bool lido = o.pedidoComTrava &&
                          o.pedidoComTrava->first.at(0).toLongLong() == e.rsRequerimento.integer("num_requerimento") &&
                          o.pedidoComTrava->first.at(1).toString().trimmed() ==
                              e.rsRequerimento.text("data_ref_requerimento").trimmed();
        o.pedidoLigacao = lido ? o.pedidoComTrava->second
                              : ipPrimeira(x.c.query("SELECT * FROM " + ipTab(x, "Pedido_Ligacao") +
                                                         " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                                         "LIMIT 1",
                                                     chaveReq));
        o.temPedidoLigacao = temLinha(*o.pedidoLigacao);
        // The executed service's type: its supervisor takes the order's
        // supervision step (and the technical data's).
        e.rsTipoRequerimento = TipoRequerimento(e, x.c, CodigoDaLinha(o.d.servexec));
        if (x.web) {
            // An order whose supervision is under way keeps it.
            const db::Row sup = ipPrimeira(x.c.query("SELECT situacao FROM " + ipTab(x, "OS_SUPERVISAO") +
                                                         " WHERE num_os = ? AND ano_os = ? LIMIT 1",
                                                     {o.num, o.ano}));
            const QString sit = o.osLido.text("situacao").trimmed();
            o.permiteSupervisao =
                sit == "3" || sit == "4" || sit == "5" || !temLinha(sup) || sup.integer("situacao") != 2;
            if (!o.permiteSupervisao)
                return;
        }
        x.c.write("DELETE FROM " + ipTab(x, "OS_SUPERVISAO") + " WHERE num_os = ? AND ano_os = ?", {o.num, o.ano});
        bool supervisiona = o.d.retorno == "S" || AtualizaD90(e, x.c, x.fonte);
        if (!supervisiona && o.d.supervisao == "S") {
            supervisiona = true;
            o.transfereContas = false;
        }
        supervisiona = supervisiona || e.rsTipoRequerimento.text("supervisionar").trimmed() == "S" ||
                       o.temPedidoLigacao;
        if (!supervisiona)
            return;
        // A type without supervisor cannot take the step: the return fails.
        const qint64 supervisor = e.rsTipoRequerimento.integer("cod_supervisor_os");
        if (supervisor <= 0)
            throw std::runtime_error("Invalid use of Null");
        x.c.write("INSERT INTO " + ipTab(x, "OS_SUPERVISAO") +
                      " (indice, num_os, ano_os, cod_supervisor, observacoes, data, cod_supervisor_encaminhado, "
                      "situacao) VALUES (0, ?, ?, ?, '', ?, 0, 0)",
                  {o.num, o.ano, QString::number(supervisor), QDate::currentDate().startOfDay()});
        o.supervisao = "S";
    });
}

void GravaResultados(Execucao &x, OrdemRetorno &o)
{
    const LinhaD10 &d = o.d;
    x.passo([&] {
        QString observacao = d.retorno == "S" ? u("(AGENTE SOLICITOU RETORNO) - ") : QString();
        QString resto = d.Obsexecucao.trimmed();
        if (!o.motivo.isEmpty())
            resto += u(" - O.S NÃO EXECUTADA POR IMPEDIMENTO: ") + o.motivo + " ";
        observacao += resto.toUpper();
        QVariant leitura, antiga = o.osLido.value("leitura_hidrometro_antigo");
        if (d.troca_hd == "S") {
            leitura = ipLeitura(d.leituraatualhidrnovo);
            antiga = ipLeitura(d.leiturahidrometroanterior);
        } else {
            leitura = ipLeitura(d.leiturahidrometroanterior);
        }
        // The vehicle held so a delete of it waits for the order naming it.
        if (d.codigoveiculo > 0)
            db::holdParentAhead(x.c, ipTab(x, "veiculo"), "cod_veiculo = ?", {d.codigoveiculo});
        // The names as literals: no text made of them per order.
        estados::moveOSPara(x.c, ipChaveEstado(o), ipRetorno(x), o.situacaoOS,
                            {{QStringLiteral("supervisao"), o.supervisao},
                             {QStringLiteral("data_os_executado"), ipData(d.dataosexecutado)},
                             {QStringLiteral("data_os_termino"), ipData(d.dataostermino)},
                             {QStringLiteral("hora_inicio"), ipHora(d.horainicio)},
                             {QStringLiteral("hora_termino"), ipHora(d.horatermino)},
                             {QStringLiteral("num_hidrometro"), d.numhidrometro.trimmed().left(15)},
                             {QStringLiteral("Diametro_Hidr"), QString("")},
                             {QStringLiteral("Cod_veiculo"), d.codigoveiculo},
                             {QStringLiteral("VeiculoKm"), d.kmveiculo},
                             {QStringLiteral("LacreHD"), d.lacrehidrometro.left(15)},
                             {QStringLiteral("leitura_hidrometro"), leitura},
                             {QStringLiteral("leitura_hidrometro_antigo"), antiga},
                             {QStringLiteral("duracao"), QString::number(DuracaoHoras(d.horainicio, d.horatermino))},
                             {QStringLiteral("observacao"), observacao}});
        // The technical data reads and writes the order's own rows; when it
        // wrote nothing the order keeps the supervision just written.
        if (AtualizaD70(x.e, x.c, x.fonte, OpcoesD70{o.permiteSupervisao, d.Obsexecucao}))
            o.supervisao = x.c.scalar("SELECT supervisao FROM " + ipTab(x, "OS") + " WHERE " + kOndeOS, ipChaveOS(o))
                               .toString()
                               .trimmed();
    });
}

void Criticas(Execucao &x, OrdemRetorno &o)
{
    if (o.supervisao != "N")
        return;
    // The checks keep their own retry protocol and say so when given up.
    // The request as locked: nothing of the order's steps writes it.
    const LidosDaOS lidos{ipPrimeira(o.reqTravado.value_or(db::Rows())), o.pedidoLigacao};
    if (!Ve_Se_ExisteCriticaColetor(x.e, &lidos))
        throw Interrompido{};
    if (temLinha(x.e.rsOS))
        o.osCriticado = x.e.rsOS;
    x.passo([&] { Gravar_DadosAdicionaisUsuario13_coletor(x.e); });
}

void RegrasEGrava(Execucao &x, OrdemRetorno &o)
{
    EstadoBaixa &e = x.e;
    x.passo([&] {
        // The request as locked (nothing of the order's steps writes it).
        const db::Row req =
            o.reqTravado && o.osTravada
                ? ipPrimeira(*o.reqTravado)
                : ipPrimeira(x.c.query("SELECT * FROM " + ipTab(x, "Requerimento") +
                                           " WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                                       {o.osLido.value("num_requerimento"), o.osLido.text("data_ref_requerimento")}));
        const db::Row tipo = TipoRequerimento(e, x.c, req.value("tipo_requerimento"));
        EntradaRegras en;
        en.situacaoReq = int(req.integer("Situacao"));
        en.arqGerado = req.text("ArqGeradoContasConsumo");
        en.situacaoOS = o.situacaoOS;
        en.supervisaoOS = o.supervisao;
        en.natureza = o.osLido.text("natureza");
        en.divideNatureza = e.vOSDivideNatureza.trimmed() == "X";
        en.temPedidoLigacao = o.temPedidoLigacao;
        en.deferimento = x.deferimento;
        en.emiteVistoria = tipo.text("emite_vistoria");
        en.numUltimaVistoria = ipNumeroVistoria(en.natureza);
        en.web = x.web;
        if (x.web) {
            // Another order of the request still open: this one alone is left out.
            en.outraOSAberta = x.c.scalar("SELECT 1 FROM " + ipTab(x, "OS") +
                                              " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                                              "situacao = '0' AND NOT (num_os = ? AND ano_os = ?) LIMIT 1",
                                          {req.value("num_requerimento"), req.text("data_ref_requerimento"), o.num,
                                           o.ano})
                                   .isValid();
            en.ultimaVistoria = en.natureza.mid(9, 2) == en.natureza.mid(12, 2);
        }
        const SaidaRegras s = RegrasSituacaoRequerimento(en);
        if (s.deferimentoNao) {
            x.deferimento = 0;
            if (x.j.defineDeferimento)
                x.j.defineDeferimento(u("NÃO"));
        }
        o.situacaoOS = s.situacaoOS;
        o.transfereContas = s.transfereContas;
        if (s.verificarCancelamento) {
            inserirRelatorioCritica(e, o.chave, u("Verificar se OS será cancelada."), Outras, " ");
            ipProblema(x, o, e.vData_RefProc, u("VERIFICAR SE O.S SERÁ CANCELADA"), Outras, {});
            e.vRetorno.vCritica = true;
        }
        if (x.j.trazParaFrente)
            x.j.trazParaFrente();

        // The order as it stands now, audited against the order as read:
        // as the checks read it, when they did (nothing writes it since).
        const db::Row atual =
            o.osCriticado ? *o.osCriticado
                          : ipPrimeira(x.c.query("SELECT * FROM " + ipTab(x, "OS") + " WHERE " + kOndeOS,
                                                 ipChaveOS(o)));
        QMap<QString, QVariant> novos;
        for (const char *col : {"data_os_executado", "data_os_termino", "num_hidrometro", "Diametro_Hidr",
                                "leitura_hidrometro", "duracao", "observacao", "cod_veiculo", "veiculoKM", "lacreHD"})
            novos[col] = atual.value(col);
        novos["Situacao"] = o.situacaoOS;
        baixa::Checa_Modificacoes(x.c, o.osLido, novos, e.vCod_Ligacao, o.chave, "FrmOS_Baixa");

        baixa::FechaAgendamento(x.c, ipTab(x, "OS_AGENDAMENTO"), ipTab(x, "OS"), ipChaveOS(o));
        x.c.write("DELETE FROM " + ipTab(x, "OS_TIPO_CORTE") + " WHERE num_os = ? AND ano_os = ?", {o.num, o.ano});
        QVector<db::Binds> cortes;
        for (const qint64 corte : CodigosCorte(o.d.tipo_corte))
            cortes << db::Binds{o.num, o.ano, corte};
        InsereLinhas(x.c, ipTab(x, "OS_TIPO_CORTE"), "num_os, ano_os, tipo_corte", cortes);
        estados::moveOSPara(x.c, ipChaveEstado(o), ipRetorno(x), o.situacaoOS);
        if (s.situacaoReq != en.situacaoReq)
            estados::moveRequerimento(
                x.c, {qint32(req.integer("num_requerimento")), req.text("data_ref_requerimento")},
                estados::AcaoReq::RetornoDaOS, s.situacaoReq);
        // The order and the request as read above with their new situacao.
        const int col = atual.index("situacao");
        e.rsOS = col >= 0 && !o.situacaoOS.isNull()
                     ? comValorIP(atual, col, o.situacaoOS)
                     : ipPrimeira(x.c.query("SELECT * FROM " + ipTab(x, "OS") + " WHERE " + kOndeOS, ipChaveOS(o)));
        const int colReq = req.index("Situacao");
        e.rsRequerimento =
            s.situacaoReq == en.situacaoReq ? req
            : colReq >= 0
                ? comValorIP(req, colReq, s.situacaoReq)
                : ipPrimeira(x.c.query("SELECT * FROM " + ipTab(x, "Requerimento") +
                                           " WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                                       {req.value("num_requerimento"), req.text("data_ref_requerimento")}));
    });
}

void Aplicadores(Execucao &x, OrdemRetorno &o)
{
    EstadoBaixa &e = x.e;
    x.passo([&] {
        AtualizaD15(e, x.c, x.fonte);
        AtualizaD30(e, x.c, x.fonte);
        AtualizaD50(e, x.c, x.fonte);
        if (x.web)
            AtualizaD12_WebAPI(e, x.c, x.fonte);
        AtualizaD61(x.c, x.fonte);
        AtualizaD80(e, x.c, x.fonte, x.origem);

        // Ordered execution: the next request of the chain may go.
        const db::Row &q = e.rsRequerimento;
        if (q.text("executar_ordenado").trimmed() == "S") {
            const bool origem = q.integer("num_requerimento_orig") == 0;
            x.c.write("UPDATE " + ipTab(x, "Requerimento") +
                          " SET OSConfirmada = 'S' WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                          "num_requerimento_orig = ? AND data_ref_requerimento_orig = ?",
                      {q.integer("num_requerimento") + 1, q.text("data_ref_requerimento"),
                       origem ? q.value("num_requerimento") : q.value("num_requerimento_orig"),
                       origem ? q.text("data_ref_requerimento") : q.text("data_ref_requerimento_orig")});
        }
    });
    e.vNum_Requerimento = qint32(e.rsRequerimento.integer("num_requerimento"));
    e.vData_Ref_Requerimento = e.rsRequerimento.text("data_ref_requerimento");
    if (e.vRetorno.vCritica) {
        // A criticised order is counted as refused, once.
        if (o.executada) {
            --x.n.executadas;
            ++x.n.indeferidas;
        }
        return;
    }
    if (o.codigo == 2)
        x.passo([&] {
            QString rotulo = o.rotulo;
            if (x.web) {
                const db::Row t = TipoRequerimento(e, x.c, e.rsRequerimento.value("tipo_requerimento"));
                rotulo = t.text("descricao").trimmed().toUpper().left(50);
            }
            inserirRelatorioCritica(e, o.chave, u("O.S EXECUTADA (BAIXADA VIA ARQUIVO ELETRÔNICO)"), Outras,
                                    rotulo.isEmpty() ? QString(" ") : rotulo);
            ipProblema(x, o, e.vData_RefProc, u("O.S BAIXADA VIA ARQUIVO ELETRÔNICO"), Outras, rotulo);
        });
    if (o.supervisao != "N" || !o.transfereContas)
        return;
    const qint32 num = qint32(e.rsRequerimento.integer("num_requerimento"));
    const QString ref = e.rsRequerimento.text("data_ref_requerimento");
    if (x.web) {
        x.transferir << RequerimentoEnvio{num, ref};
        return;
    }
    if (!x.j.AtualizaContaseConsumo)
        return;
    // The window's transfer writes inside this run's transaction.
    x.passo([&] {
        e.vEmTransacao = true;
        struct Fim {
            EstadoBaixa &e;
            ~Fim() { e.vEmTransacao = false; }
        } fim{e};
        x.j.AtualizaContaseConsumo(num, ref);
    });
    if (x.j.trazParaFrente)
        x.j.trazParaFrente();
}

void FimOS(Execucao &x, OrdemRetorno &o)
{
    x.passo([&] {
        x.c.write("UPDATE " + ipTab(x, "Requerimento") +
                      " SET cod_equipe = 0 WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                  {o.osLido.value("num_requerimento"), o.osLido.text("data_ref_requerimento")});
        if (!x.web)
            return;
        if (o.codigo != 0 && o.codigo != 3)
            MarcaLinhasAplicadasWeb(x.c, x.fonte.codBusca, o.chave, x.lote);
        RetiraOSDoLote(x.c, o.num, o.ano, x.lote, x.mes);
        AvisaClienteOSWeb(x.e, x.c);
    });
}

void AplicaOS(Execucao &x, const LinhaD10 &d, int posicao, int total)
{
    OrdemRetorno o;
    o.d = d;
    IniciaOS(x, o, posicao, total);
    if (!TravaOS(x, o) || !AindaNoLote(x, o))
        return;
    if (!LeOS(x, o)) {
        // On the web a missing order leaves the batch all the same.
        if (x.web)
            x.passo([&] { RetiraOSDoLote(x.c, o.num, o.ano, x.lote, x.mes); });
        return;
    }
    LeRequerimento(x, o);
    switch (CodigoExecucao(x, o)) {
    case Depois::Proxima:
        return;
    case Depois::Fim:
        FimOS(x, o);
        return;
    case Depois::Segue:
        break;
    }
    Supervisao(x, o);
    GravaResultados(x, o);
    Criticas(x, o);
    RegrasEGrava(x, o);
    Aplicadores(x, o);
    FimOS(x, o);
}

void MostraResumo(const Execucao &x)
{
    const Contadores &n = x.n;
    QString deixadas;
    if (!x.deixadas.isEmpty())
        deixadas = "\n\n" + u("O.S's alteradas em outra estação depois do envio, deixadas fora do retorno: %1.\n")
                                   .arg(x.deixadas.size()) +
                   x.deixadas.join("\n");
    if (!n.algumaBaixada()) {
        caixa::MsgBox(u("Nenhuma OS atualizada. Verifique o relatório de crítica!") + deixadas, caixa::Informacao,
                      "Controle de Dados");
        return;
    }
    const QString fim = x.web ? QString() : QString(" ");
    QStringList linhas{u("Resumo do trabalho (ORDEM DE SERVIÇO ELETRÔNICA)"), QString(),
                       zeros(n.executadas, 2) + " - EXECUTADA(S)"};
    if (!x.web)
        linhas << zeros(n.naoExecutadas, 2) + u(" - NÃO EXECUTADA(S)");
    linhas << zeros(n.indeferidas, 2) + " - COM IMPEDIMENTO (INDEFERIDA(S))"
           << zeros(n.canceladasOnLine, 2) + " - CANCELADA(S) ON-LINE" + fim
           << zeros(n.emExecucao, 2) + u(" - EM EXECUÇÃO") + fim;
    caixa::MsgBox(linhas.join("\n") + deixadas, caixa::Informacao, "Controle de Dados");
}

void AvisaProblemaLote()
{
    caixa::MsgBox(u("ATENÇÃO!\nProblema na atualização do arquivo!\nEntre em contato com o suporte técnico."),
                  caixa::Critico, kTituloDados);
}

void LimpaJanela(Execucao &x)
{
    if (x.j.Limpar_Variaveis)
        x.j.Limpar_Variaveis();
    else
        x.e.limpaCarga();
    if (x.j.mostraOS)
        x.j.mostraOS({});
    if (x.j.progresso)
        x.j.progresso(0, 0);
}

void AvisaInterrompido(Execucao &x)
{
    x.e.vvRetornoBaixaOSErro = true;
    LimpaJanela(x);
    caixa::MsgBox("Processo interrompido!", caixa::Informacao, "Controle de Dados");
}

} // namespace rq::retorno::imp
