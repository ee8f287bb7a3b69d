#pragma once
// The supervisor screen's search: one supervisor's supervision steps
// (OS_SUPERVISAO) with their orders, by default the pending and concluded
// steps of orders still under supervision, or the steps recorded in a
// supervision period. Each row carries its state; the screen derives its
// colour from it, and other code tests the state.

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Connection; }

namespace rq::supervisao {

enum class EstadoSupervisao {
    ASupervisionar,            // step 0, first of the order
    Encaminhado,               // step 0 forwarded by another supervisor
    SupervisionadoEncaminhado, // step 1 of an order under supervision
    AguardandoBaixa,           // concluded, the order waits for its closing
    Baixada,                   // the order is out of supervision
};

struct LinhaSupervisao {
    qint32 numOS = 0;
    int anoOS = 0;
    int dvOS = 0;
    QString numero; // "000123.2024-5"
    QString endereco;
    QString servico;
    QDate execucao;
    int situacao = 0; // of the step
    QString codSupervisor;
    int codEncaminhado = 0;
    QString supervisaoOS;
    int indice = 0;
    EstadoSupervisao estado = EstadoSupervisao::ASupervisionar;
    bool deOutroSupervisor = false;
};

EstadoSupervisao EstadoLinhaSupervisao(int situacao, int indice, const QString &supervisaoOS);

struct FiltroSupervisao {
    QDate execInicio, execFim;       // execution (end) dates; fim required
    QDate periodoInicio, periodoFim; // supervision period, used when fim is valid
    QList<int> tipos;                // request types; empty: all
    QString supervisor;              // member code
    bool ocultaIndeferidas = false;
    qint32 numOS = 0;                // 0: any order
    int anoOS = 0, dvOS = 0;
    // Quick filters: parts of the order number, street name, service; the zone.
    QString buscaOS, buscaEndereco, buscaServico, buscaSetor;
    bool divideNaturezaX = false;    // Controle.OS_divide_natureza is "X"
};

// Rows in execution order. Final days are taken whole.
QList<LinhaSupervisao> BuscaSupervisao(db::Connection &c, const FiltroSupervisao &f);

} // namespace rq::supervisao
