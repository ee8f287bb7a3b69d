#pragma once
// What the closing window knows of the work order it holds: the key, the
// rows it was loaded from and the fields the load derives from them, plus
// the parameters read once when the window opens. The commit, the tabs and
// the batch returns read these fields directly, so the window exposes them
// as its own public members (FrmOS_Baixa derives from this record), and the
// load's routines fill them without a window.

#include "orders/returns/estado_retorno.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace rq {

inline bool temLinha(const db::Row &r) { return r.size() > 0; }

// The seal saved in the seal pop-up for the order being closed, kept field
// by field: a "*" typed in the note stays in the note.
struct InfoLacre {
    QString descricao; // the type's description, upper-cased
    qint64 idLacre = 0;
    QString numLacre;
    QString obsViolacao; // as typed, "-" when blank
    QDate dataInstalacao, dataViolacao; // no violation date: 1900-01-01
    bool vazio() const { return numLacre.trimmed().isEmpty(); }
    void clear() { *this = InfoLacre(); }
    // The six fields joined by "*" (the description padded with 100 blanks).
    QString texto() const
    {
        if (vazio())
            return {};
        return descricao + QString(100, ' ') + "*" + QString::number(idLacre) + "*" + numLacre + "*" + obsViolacao +
               "*" + dataInstalacao.toString("yyyy-MM-dd") + "*" + dataViolacao.toString("yyyy-MM-dd");
    }
};

struct EstadoBaixa {
    // Key of the loaded order: number (6), year (4), check digit (1); "" when none.
    QString vNumOS;

    // Public fields other windows read or write.
    qint32 vCod_Ligacao = 0;
    bool vBaixaOsEletronica = false;
    bool vBaixaArq = false;
    bool vBaixaArqManual = false;
    bool vvRetornoBaixaOSErro = false;
    bool vvVerificaTransfDadosCC = false;
    InfoLacre vInfoLacre;

    // Current rows (empty Row: none). Read only: the load holds no row.
    db::Row rsOS, rsRequerimento, rsTipoRequerimento, rsUsuario, rsPedidoLigacao, rsDadosAdicionais13;
    // Technical data of the connection request (tab 5 is filled from it).
    db::Row rsDadosAdicionais02;
    // The request type's settings the commit reads with its request.
    db::Row vAjustesTipo;
    // The returns' decoded text of each audited technical column (by
    // column), and whether their audit found a change (setting 186 "N"
    // clears it); the dispatcher clears it before each order.
    QMap<QString, QString> vTextoDadosTecnicos;
    bool vAlterouDadosTecnicos = false;

    // Set by the load.
    qint32 vNum_Requerimento = 0;
    QString vData_Ref_Requerimento;
    bool vPedidoLigacao = false;
    bool vDesmembramento = false; // the request splits an existing connection
    bool vOSVistoria = false;
    bool vTemDadosTecnicos = false;
    bool vTemDadosAdicionais = false;
    QString vInformaContasConsumo = "N";
    QString vEmiteVistoria = "00N00";
    int vTipoCobranca = 0;
    db::Dinheiro vDesconto;
    int vParcelas = 0;
    QString vPossuiLigacao = "N";
    bool vSemCobranca = false;
    QString vHidrometroUsuario;
    db::Dinheiro vExtensaoRamalAgua, vExtensaoRamalEsgoto;
    bool vTipoAlteraEconomia = false;
    int vNumUltimaVistoria = 0;
    bool vRequerimentoConcluido = false;
    bool vCarregandoOS = false;
    int vRespostaErro = 0, vContaErro = 0;

    // Read when the window opens.
    QString vTipoRotaLeit = "1";
    int vNivelIntegSist = 0;
    QString vSugereMapaCad = "N";
    QString vOSDivideNatureza = "N";
    QString vData_RefProc;
    int vTipoReqOSTipo1 = 0, vTipoReqOSTipo2 = 0;
    bool vAlteraEconomiaBaixa = false;
    bool vEnterAvanca = false;
    bool vEnterNoHidrometro = false;
    bool vAvisaSMSEmail = false, vAvisaSMSEmail9 = false;
    QString vControle043, vControle118;
    bool vBaixaReqRemoto = false;
    bool vTemReservatorios = false;
    bool vExisteHidrometro = false;
    bool vReqControle016 = false, vReqControle050 = false;
    bool vUsaReqRemoto = false;
    bool vCarregandoTela = false;
    QString vTabelaTemporaria;
    bool vEmTransacao = false;
    // The map position last proposed from the neighbours.
    QString vMapaZona, vMapaSubQuadra, vMapaSubLote;
    int vMapaRota = 0, vMapaSetor = 0, vMapaQuadra = 0, vMapaLote = 0, vMapaSequencia = 0;
    // Totals of the services list (filled by the services tab).
    db::Dinheiro vTotalServicos, vTotalMateriais;
    // The return running on this window, if any.
    retorno::EstadoRetorno vRetorno;

    // State of one closing's save (the batch returns read it afterwards);
    // the reset leaves it.
    bool vErroBaixaRemota = false, vBaixaRemotaOK = false, vTransferirAposBaixa = false;
    qint32 vNumReqNovo = 0;
    QString vDataRefNovo;
    int vNumVistoriaOrc = 0;
    qint32 vNumRequerimentoOS = 0;
    QString vDataRefRequerimentoOS;
    // Reads the save sent with its re-read of the request, each taken once.
    std::vector<std::pair<db::Read, db::Rows>> vLidosComOS;
    // The clerk's answer to the exchanged meter's lower reading, asked with
    // the save rolled back (baixa::PerguntaTrocaMenor), for the save done again.
    std::optional<bool> vProssegueTrocaMenor;

    // The order's number, year and check digit out of vNumOS.
    qint32 numOS() const { return vNumOS.left(6).toInt(); }
    qint32 anoOS() const { return vNumOS.mid(6, 4).toInt(); }
    int dvOS() const { return vNumOS.right(1).toInt(); }

    // The fields the reset gives back (the opening's parameters and the key
    // being loaded stay).
    void limpaCarga();
};

} // namespace rq
