#pragma once
// The results record of a returned work order (D10) and the request-state
// rules a return applies with it. A return file starts with one D10 line per
// returned order; the first line of any other type ends them. The lines are
// loaded into memory for the run (the rows of the TempBaixaOS layout), so two
// workstations importing never share a work table.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

namespace rq::retorno {

// One D10 line as the run applies it (the TempBaixaOS columns).
struct LinhaD10 {
    QString num_os;       // the 11-character key, trimmed
    int situacaoexec = 0; // execution code 00 to 04 (any other: applied like 01/02)
    QString NumArquivo;   // the batch number as four digits (from the file name)
    QString Obsexecucao;  // trimmed, "'" as "´"
    qint64 codimpedimento = 0;
    QString dataosexecutado, dataostermino; // "dd/mm/yyyy"
    QString horainicio, horatermino;        // "hh:mm:ss"
    QString numhidrometro;
    QString leiturahidrometroanterior;
    QString lacrehidrometro;
    qint64 codigoveiculo = 0, kmveiculo = 0;
    QString leituraatualhidrnovo;
    QString supervisao, retorno; // "S" when the agent asks for it
    QString servexec;            // the executed service's request type, 5 characters
    QString tipo_corte;          // "00012#00034#": each kind-of-cut code above 0
    QString troca_hd = "N";      // "S": a meter change is recorded
    QString statusSupervisao, parecer;
};

struct CargaD10 {
    QVector<LinhaD10> linhas;
    // A line with service code 999: the file returns cut orders and is refused.
    bool ordemDeCorte = false;
};

// Loads the leading D10 lines of a return file (all its lines, in order);
// `nomeArquivo` is the file name ("24070012.SOS"), whose characters 5 to 8
// are the batch number. A field that must be a number and is not fails
// ("Type mismatch").
CargaD10 CarregaD10(const QStringList &linhas, const QString &nomeArquivo);

// One D10 line. On the web the impediment, vehicle, kilometre, seal, kinds
// of cut and meter fields are left to the web's own reading
// (LeCamposD10Web), and the supervisor's fields are not taken.
LinhaD10 LeLinhaD10(const QString &linha, const QString &numArquivo, bool web = false);

// The line's service code is 999: it returns a cut order.
bool ServicoCorte(const QString &linha);

// The kind-of-cut codes of a D10 row, in order.
QVector<qint64> CodigosCorte(const QString &tipo_corte);

// A returned date ("dd/MM/yyyy") and time ("hh:mm:ss"), blanks around
// them ignored; invalid when not one.
QDate DataRetorno(const QString &texto);
QTime HoraRetorno(const QString &texto);

// Whole hours from the start to the end time ("hh:mm:ss"); 0 when either is
// not a time.
int DuracaoHoras(const QString &inicio, const QString &termino);

// The request-state rules of an applied order.
struct EntradaRegras {
    int situacaoReq = 0;           // the request's Situacao (S)
    QString arqGerado;             // its ArqGeradoContasConsumo (F)
    QString situacaoOS = "0";      // the order's situacao as the execution code left it
    QString supervisaoOS = "N";    // the order's supervisao after the supervision step
    QString natureza;              // the order's Natureza
    bool divideNatureza = false;   // Controle os_divide_natureza is "X"
    bool temPedidoLigacao = false; // the request has a Pedido_Ligacao row
    int deferimento = -1;          // the inspection-approval choice: -1 none, 1 "SIM", 0 other
    QString emiteVistoria;         // the request type's emite_vistoria
    int numUltimaVistoria = 0;     // the inspection count the checks left for this order
    // The web-API run's differences.
    bool web = false;
    bool outraOSAberta = false;   // another order of the request is still open (0)
    bool ultimaVistoria = true;   // the order is the request's last inspection
};
struct SaidaRegras {
    int situacaoReq = 0;
    QString situacaoOS;
    bool transfereContas = false; // the request goes to the accounts database
    bool verificarCancelamento = false; // critique "Verificar se OS será cancelada."
    bool deferimentoNao = false;        // web: the inspection-approval choice becomes "NÃO"
};
SaidaRegras RegrasSituacaoRequerimento(const EntradaRegras &e);

} // namespace rq::retorno
