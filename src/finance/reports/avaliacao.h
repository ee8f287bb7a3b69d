#pragma once
// The service-evaluation window's routines apart from its widgets: the
// months it starts with, its lists (codes kept apart from the texts), the
// extra audit operations the attendance report counts, and the technical
// report's filters as bound conditions with the caption naming them.

#include "finance/reports/tecnico.h"
#include "platform/db/banco.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace rq::avaliacao {

// A list entry and the code it stands for.
struct Entrada {
    QString texto;
    QVariant codigo;
};

// The months of the window's opening.
struct Inicio {
    QString refAtual;      // the current processing month "MMYYYY", or ""
    QString mes;           // "MM/YYYY" of the month boxes, or ""
    bool semFechamento = false; // the live database has no closing month
    QDateTime implantacao;
};
// `nomeReq` is the request database open (a closing copy is "REQmmyyyy").
Inicio LeInicio(db::Connection &contas, db::Connection &req, const QString &nomeReq, const QString &nomePadrao);
// The month after a closing month "yyyymm", as "MMYYYY"; "" when blank.
QString MesSeguinte(const QString &ultimoFechamento);

QVector<Entrada> Equipes(db::Connection &req);
QVector<Entrada> Membros(db::Connection &req);
// Restricted to the operator's municipalities when the run says so.
QVector<Entrada> Logradouros(db::Connection &contas);
QVector<Entrada> Bairros(db::Connection &contas);
QVector<Entrada> Municipios(db::Connection &contas);
// `cab`: only work-order group 90.
QVector<Entrada> GruposOS(db::Connection &req, bool cab);
QVector<Entrada> SubgruposOS(db::Connection &req);
QVector<Entrada> OrigensReq();
QVector<Entrada> TiposRequerimento(db::Connection &req, bool cab);
QVector<Entrada> GruposRelatorio(db::Connection &req);
QVector<Entrada> Atendentes(db::Connection &contas);

// ", 28, 382" ... for each accounts setting (72, 66, 23, 18, 21) holding a
// value other than "" and "00".
QString OperacoesExtras();

// The technical report's filters as the window hands them over.
struct FiltroTecnico {
    std::optional<int> equipe, membro, logradouro, bairro, municipio;
    QString textoEquipe, textoMembro, textoLogradouro, textoBairro, textoMunicipio;
};
// The address condition of a query naming the request table
// `requerimento`: the requester's street or district, or the service
// street's municipality (the operator's municipalities when none is chosen
// and the run restricts them); "" for none. At most one is chosen.
QString CondicaoEndereco(const db::Connection &req, const QString &contasOficial, std::optional<int> logradouro,
                         std::optional<int> bairro, std::optional<int> municipio, db::Binds &b);

// Conditions (each starting " AND ") and binds for the request query on
// the month's request database, and the caption of the heading. The
// address registers are read from the official accounts database.
struct Condicoes {
    QString sql;
    db::Binds binds;
    QString descricao;
};
Condicoes CondicoesTecnico(const db::Connection &req, const QString &contasOficial, const FiltroTecnico &f);

// Outcome of filling the work table for a run.
struct Trabalho {
    bool vazio = false;  // the request query found nothing
    QString excedente;   // key of a row whose count does not fit, or ""
};
// Counts the month (`mes`, the month's request database) and, when every
// count fits, writes the work table on `trab` (the live request database).
Trabalho PreparaTrabalho(db::Connection &mes, db::Connection &trab, const QString &tabela,
                         const tecnico::Opcoes &o);

} // namespace rq::avaliacao
