#pragma once
// The grid load of the monitoring panel, free of widgets: the requests of a
// period (or, incrementally, the newest of the current month) with their
// work orders, each turned into one grid row with its texts and its state.
//
// The load reads in sets, a handful of queries per load whatever the
// number of requests: the requests, then everything the rows need about
// them (work orders, schedules, open payments, streets, collector items),
// each by the same period, and matches them in memory. Requests are walked
// in a fixed order (reference, number) and work orders by year and number,
// so both backends give one grid before it is sorted.

#include "orders/panel/estado_linha.h"
#include "platform/db/banco.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

namespace rq::painel {

constexpr int kColunas = 24;
constexpr int kPrimeiraLinha = 2; // 0 heading, 1 filter row

// What the window read when it opened (and, for controle8 and prazoPorOS,
// at each load).
struct ConfigPainel {
    QString vDataRefAtual;            // yyyymm
    QString vOS_divide_natureza = "N";
    bool vGrupoPorOperador = false;   // requests CONTROLE 35
    bool vVistoriaPorGrupo = false;   // requests CONTROLE 55
    bool vCorArquivoForaPrazo = false; // requests CONTROLE 31
    bool vDescricaoVistoria = false;  // CONTROLE_MONITORAMENTO 1
    bool vColetorAtivo = false;       // accounts CONTROLE 138
    bool vUsaMapa = false;            // accounts CONTROLE 196
    bool controle8 = false;           // accounts CONTROLE 8 "SIM"
    bool coletorOnLine = false;       // accounts CONTROLE 167 neither empty nor "NÃO"
    bool prazoPorOS = false;          // requests CONTROLE 25 "O.S"
    QString operador;                 // trimmed operator identifier
    bool restringeMunicipio = false;
    QList<qint64> municipios;
    Legenda legenda = LegendaPadrao();
    // Reads the settings a load needs once it has requests to show
    // (controle8, prazoPorOS), so a refresh with nothing new costs one query.
    std::function<void(ConfigPainel &)> leAjustesCarga;
};

// The filter controls as the load reads them.
struct FiltroPainel {
    QDate inicial, final;
    QList<int> grupos, subgrupos; // print groups and sub-groups chosen
    int grupoBairro = -1;         // district group (box ticked and a group chosen)
    int equipe = -1;              // team filter
    int tipoReq = -1;             // request-type filter
    bool somenteMonitoradas = true;
    bool agendadas = false, prorrogadas = false, emExecucao = false, vistorias = false;
    bool ocultaIndeferidas = false, ocultaApenasReq = false;
};

struct LinhaPainel {
    std::array<QString, kColunas> celulas;
    EstadoLinha estado = EstadoLinha::AguardandoPagto;
    bool retornoColetor = false;  // returned by the on-line collector (icon 2)
};

// The eight legend counters, in legend order.
struct Contadores {
    std::array<int, kEstados> qtd{};
    int total() const;
    void soma(EstadoLinha e) { ++qtd[int(e)]; }
};

struct ResultadoCarga {
    QVector<LinhaPainel> linhas;
    qint32 vUltNumRequerimento = 0;
    int requerimentosLidos = 0;
    bool interrompida = false;
};

// Called after each request with the rows made so far; false stops the
// walk (the stop button).
using ProgressoCarga = std::function<bool(const ResultadoCarga &parcial)>;

// Loads the rows of the panel on the requests connection. `completa`:
// every request of the period; otherwise only those of vDataRefAtual above
// `ultNum`. `agora` is the clock the deadlines and schedules are read by.
ResultadoCarga Preenche_Grid(db::Connection &c, ConfigPainel cfg, const FiltroPainel &f, bool completa,
                             qint32 ultNum, const QDateTime &agora, const ProgressoCarga &progresso = {});

// One of the full load's reads of the period, with its values: what the
// server's plan is asked of.
struct ConsultaCarga {
    QString sql;
    db::Binds binds;
};
enum class LeituraCarga { Ordens, Agendamentos, ItensColetor };
ConsultaCarga LeituraDaCarga(const db::Connection &c, const ConfigPainel &cfg, const FiltroPainel &f, LeituraCarga l);

// Deadline texts of a request: empty prazo when not overdue.
struct Prazo {
    bool vForaPrazo = false;
    QString vPrazoTexto = "-", vAtrasoTexto = "-";
};
// `tempo` is TempoExecucao ("H048": hours, other letter: days, "000": none).
Prazo CalculaPrazo(const QDateTime &base, const QString &tempo, const QDateTime &agora);

// Texts of the panel numbers.
QString TextoNumOS(qint64 num, qint64 ano, qint64 dv);
QString TextoNumRequerimento(qint64 num, const QString &dataRef, qint64 dv);

// The order key column of each ordering option, by its index (data, endereço,
// natureza, situação, num. OS, bairro).
int ColunaOrdem(int opcao);
// Sorts the rows ascending by the text of one column, case-sensitive by
// character code; rows with equal keys keep their order.
void OrdenaLinhas(QVector<LinhaPainel> &linhas, int coluna);

} // namespace rq::painel
