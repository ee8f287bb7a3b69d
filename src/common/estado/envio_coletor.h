#pragma once
// What the monitoring panel holds while it sends work orders to a field
// team's collector: the panel fills it before it calls the outgoing-file
// driver, the driver and every record writer read and update it, and the
// panel reads the outcome back.

#include "common/estado/opcoes_reaviso.h"

#include <QHash>
#include <QString>

namespace rq {

struct EnvioColetor {
    QString EquipeColetor;          // team code, no leading zeros
    QString DataProcArqColetor;     // batch month, yyyymm
    qint16 NumArqColetor = 0;       // batch number
    QString NomeArquivoColetor;     // file name without folder
    qint16 QtdeOSArquivo = 0;       // work orders in the batch
    bool EnvioOnLine = false;
    qint16 SituacaoEnvioOnLine = 0; // OS_COLETOR_OS.situacao of an on-line order
    qint16 TipoReqCorte = 0;        // request type of cut orders (0: none)
    bool EnvioColetorOK = false;    // the service manager reported success
    bool ErroArquivoColetor = false;
    QString TabelaTrabalhoPainel;   // the panel's work table (request database)
    // The panel's processing month (yyyymm); empty: the driver works it out
    // from the last closed month of the requests.
    QString MesProcessamento;
    bool EnvioCabo = false;         // chkEnvioCabo ("Cabo (USB)")
    bool ReavisoDebitos = false;    // chkReavisoDebitos (debt re-notice)
    // The debt flag of the last order written, and of every order of the
    // send ("num_os/ano_os"), for the debt records.
    bool EnviaDebitos = false;
    QHash<QString, bool> DebitosOrdem;
    OpcoesReaviso Reaviso;          // the debt-notice options of the send
    ReavisosDoEnvio ReavisosEnvio;  // the notices and fees the send wrote
};

} // namespace rq
