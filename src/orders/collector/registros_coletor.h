#pragma once
// The records of the outgoing work-order file (.EOS) that carry reference
// tables and the short per-order lists. Each writer reads its rows through
// the connection holding the send's transaction and appends its lines to
// the context; the driver decides where they go in the file and when they
// are written. Layouts are field tables of common/camposfixos.

#include "common/estado/envio_coletor.h"
#include "platform/db/banco.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace rq::coletor {

// One order of the send, as the panel put it in its work table.
struct LinhaTrabalho {
    QString indice;
    qint32 numOS = 0;  // valor06
    QString anoOS;     // valor11
    QString dvOS;      // valor12
};

// What a record writer sees: the connection of the send's transaction,
// the send state, the orders, the order being written by the per-order
// slot, and the lines it produces.
struct ContextoArquivo {
    db::Connection &c;
    EnvioColetor &envio;
    QVector<LinhaTrabalho> ordens;
    const LinhaTrabalho *ordemAtual = nullptr;
    QStringList linhas;
    std::function<void(const QString &)> status; // the sending panel's status label
    // What the writers read once for the whole send (see CacheDoEnvio).
    std::shared_ptr<void> cacheOrdens;
    // Notices for the clerk, shown once the send's transaction has ended
    // (shown at once when null).
    QStringList *avisos = nullptr;
    void mostra(const QString &texto) const { if (status) status(texto); }
};

// Runs `sql` with "%1" standing for a subquery giving the values
// (duplicates dropped) for an IN, bound as one list, so a batch costs one
// statement instead of some per order. Order the rows in memory.
db::Rows LinhasEmLotes(db::Connection &c, const QString &sql, QVector<qint64> valores);
// The same with further values bound after the list: "%1" stands before
// every other '?' of the text.
db::Rows LinhasEmLotes(db::Connection &c, const QString &sql, QVector<qint64> valores, const db::Binds &depois);

// What the writers of a send read once and share.
struct CacheEnvio {
    // The send's orders with their requests and request types, by
    // ChaveNumAnoColetor: o.num_os, ano_os, dv_os, natureza, data_os_emissao,
    // observacao; r.data_requerimento, tipo_requerimento, end_servico,
    // end_num_servico, end_compl_servico, end_requerente, end_num_requerente,
    // nome_requerente, telefone, cod_ligacao; t.descricao, tipo_os,
    // servico_triagem and tipo_cadastrado (NULL when the request's type is not
    // in the register).
    std::optional<QHash<QString, db::Row>> ordens;
    std::shared_ptr<void> registrosOS; // the work-order writer's own reads
};
CacheEnvio &CacheDoEnvio(ContextoArquivo &ctx);
const QHash<QString, db::Row> &OrdensDoEnvio(ContextoArquivo &ctx);
QString ChaveNumAnoColetor(qint64 num, qint64 ano); // "num/ano"

// The A05 flags of a request type from its sections (tipo_os) and collector
// checks (validacampos_coletor): meter-test mode, then "S"/"N" for
// technical data, building exam, metering inspection, new meter, new
// meter's reading, old meter's reading and vehicle data.
struct FlagsTipoColetor {
    QString modoAfericao;
    QString dadosTecnicos, examePredial, inspecaoMedicao, hidrometroNovo, leituraNovo, leituraAntigo, veiculo;
};
FlagsTipoColetor FlagsTipoRequerimento(const QString &tipoOS, const QString &validaCampos);

// The value of A12: two decimals, a decimal comma, eight zeros before it and
// its last twelve characters kept ("000000012,50").
QString ValorServicoColetor(const QVariant &valor);
// Work-order key of the records: number (6), year (4), check digit (1) and
// four blanks.
QString ChaveOSColetor(qint64 num, qint64 ano, qint64 dv);

void Grava_TiposRequerimentoColetor(ContextoArquivo &ctx); // A05
void Grava_ImpedimentosColetor(ContextoArquivo &ctx);      // A06
void DadosMembrosEquipe(ContextoArquivo &ctx);             // A07
void DadosEquipe(ContextoArquivo &ctx);                    // A08
void DadosMembroPorEquipe(ContextoArquivo &ctx);           // A09
void Grava_ServicosColetor(ContextoArquivo &ctx);          // A12
void Grava_TiposCorteColetor(ContextoArquivo &ctx);        // A20
void Grava_MateriaisRedeRamalColetor(ContextoArquivo &ctx); // A25
void Grava_MateriaisServicosColetor(ContextoArquivo &ctx); // A40
void Grava_MateriaisPorOSColetor(ContextoArquivo &ctx);    // A50
void Grava_VeiculosColetor(ContextoArquivo &ctx);          // A70
void Grava_ClassificacaoOSColetor(ContextoArquivo &ctx);   // A80
void Grava_RelacionamentoOSColetor(ContextoArquivo &ctx);  // A90

} // namespace rq::coletor
