#pragma once
// Remote work-order returns: the rows of ORDEM_SERVICO in the remote
// work-order database that the remote request system has completed, the
// request each one names, the work order it closes, and the network
// materials its results bring. The run itself is ExecutaRetornoRemoto
// (execucao_remota.h); these are its reads and writes.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>
#include <stdexcept>

namespace rq::retorno {

// The request a remote row names: `Cod_requerimento` is the request number,
// the month and year ("mmyyyy") and one check character that is not used.
struct ChaveRemota {
    qint32 numRequerimento = 0;
    QString dataRef; // "yyyymm"
    bool valida = false;
};
ChaveRemota ChaveCodRequerimento(const QString &codigo);

// A row the remote system has finished: exported and concluded (both dates
// set) and not yet read back (dt_leitura_velq still the server's zero date).
bool LinhaRemotaConcluida(const db::Row &r);

// Every row of ORDEM_SERVICO, in key order.
db::Rows LinhasRemotas(db::Connection &remoto);

// The request's work order that a remote row closes: its first order not
// cancelled, by year and number. An empty row when there is none.
db::Row OSDoRequerimento(db::Connection &req, qint32 numRequerimento, const QString &dataRef);

// The key the closing window takes for an order: number (6), year (4) and
// check digit (1).
QString ChaveOSRemota(const db::Row &os);

// Deletes the remote row once its order is closed; false when no row of
// that key was there any more.
bool ApagaLinhaRemota(db::Connection &remoto, const QString &codRequerimento);

// A network or branch material (or location) of kind 0 to 5 as the remote
// system wrote it: the description to choose in the window's list, and
// whether it names one. A description met for the first time is stored,
// in capitals and cut to 20 characters, with the next free code.
struct MaterialRemoto {
    bool encontrado = false;
    QString descricao;
};
MaterialRemoto VerificaMaterialRemoto(int tipo, const QString &descricao);

// A distance, depth or diameter the remote system wrote, as the window's
// boxes take it ("2,5"); nothing when it is not a number.
std::optional<QString> TextoNumericoRemoto(const QVariant &valor);

// A value of a remote row that is not of its column's kind (the remote
// system or a hand in its database wrote it): the column, what was
// expected there and what came.
struct ValorRemotoInvalido : std::runtime_error {
    ValorRemotoInvalido(QString coluna, QString esperado, QString veio);
    QString coluna, esperado, veio;
};

// Checked reads of a remote row: NULL is nothing (an invalid date); a value
// of another kind throws ValorRemotoInvalido, never a silent zero.
std::optional<qint64> InteiroRemoto(const db::Row &l, const QString &coluna);
std::optional<db::Dinheiro> MedidaRemota(const db::Row &l, const QString &coluna);
QDateTime DataRemota(const db::Row &l, const QString &coluna);

// What the critique says of a remote row that could not be read: a value
// of the wrong kind or a column the remote table lacks (`cod` the row's
// request code, empty for the table as a whole). Empty for any other
// failure.
QString CriticaRemota(const std::exception &e, const QString &cod);

// The side a network or branch list shows: "LADO PAR", "LADO IMPAR" or
// "DESCONHECIDO" as written, "DESCONHECIDO" for anything else.
QString LadoRemoto(const QString &valor);

// What a finished remote row brings for its order's closing, read without
// widgets. Only the parts the order's tabs show are read (`PartesRemotas`):
// a column of a part not shown is never looked at. A value that cannot be
// read throws as the readers above do.
struct PartesRemotas {
    bool pavimento = false; // tab 4
    QStringList perguntas;  // the inspection questions tab 10 shows
    bool rede = false;      // tab 5
};
struct PavimentoRemoto {
    QString tipo, piso; // "RUA" or "CALÇADA"
    db::Dinheiro comprimento, largura;
};
// An answer for the inspection grid: the question's row, column 2 or 4.
struct RespostaRemota {
    QString pergunta;
    int coluna = 2;
    QString texto;
};
// A network or branch block of the technical tab; nothing where the row
// holds nothing.
struct BlocoRemoto {
    std::optional<QString> lado, local, material;
    std::optional<QString> distancia, profundidade, diametro;
};
struct ResultadosRemotos {
    QDateTime execucao; // invalid: none
    QString hidrometro;
    std::optional<qint64> leitura;
    QString duracao, observacao;
    QVector<PavimentoRemoto> pavimentos;
    QVector<RespostaRemota> vistoria;
    // Water network, water branch, sewer network, sewer branch.
    std::array<BlocoRemoto, 4> blocos;
};
ResultadosRemotos LeResultadosRemotos(const db::Row &l, const PartesRemotas &partes);

} // namespace rq::retorno
