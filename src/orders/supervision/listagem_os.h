#pragma once
// The work-order listing without its window: the filters a clerk chose, the
// heading that names them, the selection (one query per model, its own
// aliases, every value bound), the tests on each row, and the rows of the
// per-workstation work table the templates print.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace rpt { class Relatorio; }

namespace rq::supervisao {

enum class TipoListagemOS { Executadas, AExecutar, Controle, ResumoMateriais, MatDetOS, OutrosRequerentes };
enum class OrdemListagemOS { NumOS, DataEmissao, DataExecucao, NumReq, DataReq, Logradouro, Bairro };

// One chosen line of a list: its code and its label.
struct EscolhaOS {
    qint64 codigo = 0;
    QString rotulo;
};

struct FiltrosListagemOS {
    // Blank (null) dates: the period starts on 01/01/1900 / the filter is
    // refused before it gets here.
    bool porDataEmissao = false, porDataExecucao = false;
    QDate emissaoInicial, emissaoFinal, execucaoInicial, execucaoFinal;
    bool porSituacao = false;
    QString situacao; // "DEFERIDO/EXECUTADO", "EM EXECUÇÃO", "INDEFERIDO"
    bool porOrigem = false;
    EscolhaOS origem; // the request kind
    bool porNatureza = false; // connection requests only
    int natureza = 0; // 0 water, 1 sewer, 2 both, 3 inspections
    bool porGrupo = false, porSubGrupo = false, porGrupoBairro = false;
    EscolhaOS grupo, subGrupo, grupoBairro; // rotulo: the whole line
    bool porMunicipio = false, porBairro = false, porLogradouro = false;
    EscolhaOS municipio;
    QList<EscolhaOS> bairros, logradouros;
    bool porTipo = false, porClassif = false;
    QList<EscolhaOS> tipos, classifs;
    bool porEquipe = false, porMembro = false;
    EscolhaOS equipe, membro;
    bool porMacro = false, porArquivo = false;
    QString macro, arquivo; // "000"
    bool somenteForaPrazo = false, quebrarMes = false, apenasSupervisionadas = false, exibirSupervisoes = false,
         exibirEquipe = false, exibirTipoReq = false, baseTempReq = false, adicionaVistorias = false;
    TipoListagemOS tipo = TipoListagemOS::Executadas;
    OrdemListagemOS ordem = OrdemListagemOS::NumOS;
    bool quantitativo = false;
    bool restringeMunicipio = false;
    QList<qint64> municipiosOperador;
};

// The one-line heading naming every filter with its value.
QString DescricaoFiltroOS(const FiltrosListagemOS &f);

struct ConsultaListagemOS {
    QString sql;
    db::Binds binds;
};
// The base query the options choose, with the ticked filters' conditions.
ConsultaListagemOS SelecaoListagemOS(db::Connection &req, const FiltrosListagemOS &f);

// A request type's deadline from a reference moment: "H" hours or days in
// the last three characters of TempoExecucao; none when they are "000".
struct PrazoOS {
    bool tem = false, horas = false;
    QDateTime referencia, limite;
    QString texto() const; // "-" without one
};
PrazoOS CalculaPrazoOS(const QString &tempoExecucao, const QDateTime &referencia);
// "1d e 05:30:00h" / "3d"; "-" when not late.
QString AtrasoOS(const PrazoOS &p, int situacaoRequerimento, const QDateTime &agora);
// Minutes between two moments, each the date of one value and the time of
// another; 0 when either is missing or the end comes first.
int DuracaoOS(const QDateTime &dataInicio, const QDateTime &horaInicio, const QDateTime &dataFim,
              const QDateTime &horaFim);
// "hh:mm:00", hours in at least two digits.
QString HorasMinutosOS(qint64 minutos);

// The meter-test verdict: empty unless all three errors are non-zero.
QString Testar_AfericaoHidr2(const db::Dinheiro &minimo, const db::Dinheiro &transicao, const db::Dinheiro &nominal);

// Fills the work table (one transaction on `req`) and answers how many
// rows it holds; progress(done, total) after each row read.
int PreencheListagemOS(db::Connection &req, const QString &tabela, const FiltrosListagemOS &f, const QDateTime &agora,
                       const std::function<void(int, int)> &progresso = {});

// The materials, services and fees of the listed orders (the standard rows
// already in the work table): one row per service, or one per budget line
// of each order whose service street has a name. Each answers how many rows
// it wrote; the detail leaves the table as it was when it finds none.
int ResumoMateriaisOS(db::Connection &req, const QString &tabela, const QString &descricao);
int DetalheMateriaisOS(db::Connection &req, const QString &tabela, const QString &descricao);

// The template's file name for the listing type and model.
QString ModeloListagemOS(const FiltrosListagemOS &f);
// Sets up the template of the listing (file, data files, subreport, sort
// fields, formulas).
void ConfiguraRelatorioListagemOS(rpt::Relatorio &r, const QString &tabela, const FiltrosListagemOS &f);

} // namespace rq::supervisao
