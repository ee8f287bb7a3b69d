#pragma once
// The request search: one routine per criterion tab of
// frmlocalizar_Requerente, over the request database (streets over the
// accounts database). Only requests of the caller's family are listed.

#include "search/busca_usuario.h"
#include "search/padrao.h"

#include <QStringList>

namespace rq::search {

enum AbaRequerente {
    AbaReqNumero = 0, AbaReqPedido, AbaReqOS, AbaReqNome, AbaReqEndereco, AbaReqEnderecoServico, AbaReqMapa,
    AbaReqHidrometro
};

struct ContextoRequerente {
    db::Connection *contas = nullptr;
    db::Connection *requerim = nullptr;
    QString nomeBancoContas = "CONTAS"; // for the accounts tables named from the request database
    int tipoLoc = 0;                    // request family of the caller; 9 consultation
    bool concluidos = false;            // "Exibir req. concluídos/cancelados"
    int tipoReservado = 0;              // request type of the accounts side; 0 none
    bool restringe = false;
    QList<qint64> municipios;
    int limite = kLimiteLinhas; // the name and address lists hold at most this many lines

    // The family filter of one listed row.
    bool passa(qint64 tipo, qint64 situacao) const;
};

struct ResultadoRequerente {
    QString recusa;            // Valida_Criterio refused with this message
    QString aviso;             // information box before the nothing-found box
    bool nadaEncontrado = false;
    QStringList linhas;
    bool exibir = false;       // hand the single hit back at once
    bool cortado = false;      // more rows than the list holds
};

ResultadoRequerente BuscaRequerimento(const ContextoRequerente &c, const QString &texto);
ResultadoRequerente BuscaPedido(const ContextoRequerente &c, const QString &texto);
ResultadoRequerente BuscaOSRequerimento(const ContextoRequerente &c, const QString &texto);
ResultadoRequerente BuscaNomeRequerente(const ContextoRequerente &c, const QString &texto);
// Tab 4 (requester address) when `requerente`, else tab 5 (service address).
ResultadoRequerente BuscaEnderecoRequerimento(const ContextoRequerente &c, const QString &texto, bool requerente);
ResultadoRequerente BuscaMapa(const ContextoRequerente &c, const QString &chave);
ResultadoRequerente BuscaHidrometroRequerimento(const ContextoRequerente &c, const QString &texto);

// The 16-character cadastral-map key from the map fields, by route layout.
struct CamposMapa {
    QString zona, subQuadrante, setor, quadra, subQuadra, lote, subLote, unidade, sequencia;
};
QString ChaveMapa(const QString &tipoRotaLeit, const CamposMapa &m);

} // namespace rq::search
