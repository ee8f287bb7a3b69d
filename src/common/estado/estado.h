#pragma once
// Process-wide state of a run: the connections, the names of the suite's
// systems and the shared parameters. One instance; tests reset it.

#include "common/estado/dados_adicionais.h"
#include "common/estado/envio_coletor.h"
#include "common/estado/refis.h"
#include "platform/db/banco.h"

#include <QDate>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QWidget;

namespace rq {

struct Estado {
    // Connections, open for the whole run.
    std::unique_ptr<db::Connection> Conexao_Contas;
    std::unique_ptr<db::Connection> Conexao_Requerimento;
    db::Params parametrosBanco; // where the suite databases live

    // Operator.
    QString DadosOperador;
    QString Identificador_Operador;
    int OperadorCAB = 0;

    // Database names.
    QString NomeBancodeDados_Contas = "CONTAS";
    QString NomeBancodeDados_Requerimento = "REQUERIM";
    QString NomePadrao_Contas = "CONTAS";
    QString NomePadrao_Requerimento = "REQUERIM";

    // Server settings from the local settings file.
    QString NomeServidor, UsuarioBD, SenhaBD, ConexaoConfiavel, UsuarioRelatorio, SenhaRelatorio;
    QString BDUtilizado = "0";
    int TimeoutComando = 30;

    // Folders and files.
    QString DirExe_Vandrel, DirExe_Contas, DirExe_Requerimento;
    QString DirExe_Contas2; // developer start only
    // Folders of the suite's systems by system code (901 suite, 903 accounts,
    // 908 customer service, 910 protocol, 911 bill receipt, 914 requests,
    // 916 active debt), from the workstation settings.
    QMap<int, QString> Diretorios_BD, Diretorios_Exe;
    QString Diretorios_Rpt; // accounts reports (903)
    QString ArquivoBD_Vandrel = "VANDREL.mdb";
    QString NomeExecutavel = "requerimento"; // program name written into audit rows
    QString NomeMaquina;                      // host name of this workstation

    // Cursor and lock choice of the workstation ("3" client/optimistic,
    // "2" server/pessimistic); kept for windows that distinguish them.
    QString TipoCursor = "3", TipoCursor2 = "2", TipoBloqueio = "3", TipoBloqueio2 = "2";

    // Switches of the run.
    bool RestringeMunicipio = false;
    QString MunicipiosOperador;
    QString NomeViewRequerimento;
    bool ParamControle211 = false;
    bool ParamControle257 = false;
    bool ModoDesenvolvimento = false;
    bool ConfigMDITrabalho = false;
    bool RefazTrabalho = false;
    QString NomeBancodeDados_ContasTrabalho, NomeBancodeDados_RequerimentoTrabalho; // developer start
    int TimeOut_Telas = 0;
    QString JanelaAtiva; // name of the active window, for audit rows
    // The printer chosen in "Configurar impressora" (a name, or the PDF file
    // of printing to a file); both empty: the system's default printer.
    QString ImpressoraNome, ImpressoraArquivo;

    // The request windows open now: each sets its own on opening and clears
    // it on closing (a destroyed window clears itself). The street register
    // hands new streets to their street boxes, found by name, and the
    // free-address dialog writes into them.
    QPointer<QWidget> TelaAbertaPedidoLigacao, TelaAbertaReqDiversos, TelaAbertaAlteracaoCadastral,
        TelaAbertaOsRevelia;
    // The street box (a QComboBox) of a request window that asked for a new
    // street; empty otherwise.
    QPointer<QWidget> ComboLogradouroDestino;
    // The connection-request window is open (from its load to its unload).
    bool TelaPedidoLigacaoAberta = false;
    // Cadastral inscriptions of the connection request on screen: rows 0 to
    // 999 of 11 texts each, filled by the loading and the customer search,
    // edited by the inscription dialog, erased by the clearing.
    QVector<QStringList> vArrayInscricao = QVector<QStringList>(kLinhasInscricao, QStringList(kColunasInscricao));
    static constexpr int kLinhasInscricao = 1000, kColunasInscricao = 11;
    // The same table for the registration-change window.
    QVector<QStringList> vArrayInscricaoAltCad =
        QVector<QStringList>(kLinhasInscricao, QStringList(kColunasInscricao));
    // Cut-off terms and fixed consumption handed back to the registration-change window.
    QVector<PrazoCorte> vArrayPrazoCorte;
    ConsumoFixo vArrayConsumoFixo;
    // Set while another window opens a work order in the closing window, so
    // entering its number box does not clear what is being handed over.
    bool vvBaixaChamadaExterna = false;

    // Names of the suite's systems (Define_NomesSistema).
    int vSis = 0;
    QString VersaoSistema, BuildSistema;
    QString CaptionRequerimento;
    QString NomeSistemaContas, NomeSistemaRequerimento;
    QString Sistema_Contas, Sistema_Requerimento;
    QString IdentificadorSuporte;
    QString ChaveRegistro;
    QString BaseArquivoLocal;
    QString SenhaBD_Local;

    // Shared parameters (Carrega_Parametros).
    int ParamControle003 = 0;
    bool ParamControle006 = false;
    bool ParamControle007 = false;
    int ParamControle010 = 0;
    QString ParamControle019;
    QString TriggerSeqConta = "N";
    QString ParamControle062 = "000";
    QString ParamControle063 = "000";
    QString ParamControle048;
    int ParamControle107 = 0;
    QString ParamControle113 = "N";
    bool ParamControle148 = false;
    bool ParamControle163 = false;
    QString ModuloDVGuia = "MODULO 10";
    bool ParamControle197 = false;
    QDate ParamControle197_Data;
    qint64 ParamControle197_Valor = 0; // ten-thousandths

    // The tariff bands' calculation memo: lines joined by CR LF, grown by the
    // pricing routines until the caller clears it.
    QString vMemoriaCalculo;

    // The monitoring panel's send to a field collector.
    EnvioColetor Coletor;

    // The debt-renegotiation programme loaded last.
    ControleRefis Refis;

    // The connection the last committed transfer created ("1234-5"); the
    // work-order closing tells the clerk and empties it.
    QString vCod_LigacaoCriado;
};

Estado &estado();
// Closes the connections and gives back a fresh state (tests, consultation switch).
void resetEstado();

// Erases every text of the inscription table, keeping its size.
void ApagaArrayInscricao();

// The operator as written into audit rows: the first ten characters of the hand-off.
QString operadorAuditoria();

// Characters of the operator's name at the head of the hand-off text (the
// identifier follows).
inline constexpr int kNomeEntregaOperador = 34;
// The operator's name in a hand-off text, trimmed.
QString nomeOperador(const QString &dadosOperador);

} // namespace rq
