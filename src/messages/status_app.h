#pragma once
// The app notifications the queue sent (MensagemLog TipoMensagem 3,
// situacao 1) with what the app reported for each, as the support program
// left it in tbConsultaStatusAPP (one row per connection and day).

#include "platform/db/banco.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::mensagens {

// Status codes as the hidden grid column holds them; the "z" sorts the
// last two after the answers.
inline constexpr const char *kStatusEnviado = "ENVIADO";
inline constexpr const char *kStatusLido = "LIDO";
inline constexpr const char *kStatusSemRetorno = "zSEMRETORNO";
inline constexpr const char *kStatusNaoCadastrado = "zNAOCADASTRADO";

// The day's status (any case) and whether the connection has any status row.
QString ClassificaStatus(const QString &statusDoDia, bool ligacaoNoApp);

struct LinhaApp {
    QDateTime envio;
    qint32 ligacao = 0;
    QString dv, nome, endereco, bairro, rota, assunto, mensagem, status;
    // Grid columns 1 to 8 as shown.
    QString coluna(int c) const;
};

struct FiltroApp {
    QDate inicio, fim; // both or none
    std::optional<qint32> ligacao;
    std::optional<QString> assunto;
};

// One row per message and matching status row, in sending order.
QVector<LinhaApp> PesquisaNotificacoes(db::Connection &contas, const FiltroApp &f);
// The subjects of app notifications, sorted.
QStringList AssuntosApp(db::Connection &contas);
// The support program's last argument of a status refresh.
QString ParametroConsultaApp();
// Empties TEMPORARIO and writes the grid's rows into it (caller holds
// ctrl_temporario).
void GravaTemporarioApp(db::Connection &contas, const QVector<LinhaApp> &linhas);

} // namespace rq::mensagens
