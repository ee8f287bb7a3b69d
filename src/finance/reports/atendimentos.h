#pragma once
// The daily attendance report apart from its window: a month's requests and
// counter services of the audit trail counted per day and grouped by
// service, attendant, team member or team; per day the first and the last
// attendance within the business hours and the average interval between
// attendances; the rows of the work table (groups, TOTAL, days, chart) and,
// per attendant, the average times. Every list choice is a bound value; the
// day figures come from one grouped query per source and call series.

#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <array>
#include <functional>
#include <optional>

namespace rq::atendimentos {

enum class Modo { Servico, Atendente, MembroEquipe, Equipe };
Modo ModoDe(const QString &textoExibirPor);

// The label of an audit operation in the report; "" for one not counted.
QString RetornaDescrOperacaoRelat(int operacao);
// The extra operations of the window's list (", 28, 382" ...).
QVector<int> OperacoesExtras(const QString &lista);

struct Filtros {
    QDate mes; // any day of the month
    Modo modo = Modo::Servico;
    bool agrupaOrigem = false;
    QTime inicio{8, 0}, fim{17, 0};
    QVector<int> tipos;
    QStringList textosTipos;
    std::optional<int> grupoReq, grupoOS, subgrupoOS, origem;
    QString textoGrupoReq, textoGrupoOS, textoSubgrupoOS;
    std::optional<int> logradouro, bairro, municipio;
    QString textoLogradouro, textoBairro, textoMunicipio;
    bool porAtendente = false; // "Atendente:" ticked
    QStringList atendentes;
    QVector<int> operacoesExtras;
    QString contasOficial; // the accounts database holding the address registers

    // A filter that keeps the audit trail out of the report.
    bool semAuditoria() const;
};

// Heading texts of a run.
QString DescricaoFiltro(const Filtros &f);
QString DescricaoAtendente(const Filtros &f);

// One day of the figures (the Part's MatrizReq / MatrizAtend column).
struct Dia {
    QString primeiro, ultimo, media; // "hh:mm:ss", media "0" when none
    int dia = 0;
    qint64 total = 0;
    bool preenchido = false;
};

struct Grupo {
    QString rotulo; // as written, with its trailing blank
    std::array<qint64, 31> dias{};
    qint64 total = 0;
    // Per-attendant stage.
    bool medido = false;
    QString media, mediaComercial;
    int diasComercial = 0;
};

struct Relatorio {
    bool vazio = true;
    QVector<Grupo> grupos;
    std::array<qint64, 31> totaisDia{};
    qint64 total = 0;
    std::array<Dia, 31> dias, diasComercial; // report-wide figures
    std::array<bool, 31> naoUtil{};          // weekend, holiday or outside the month
    QString mediaGeral = "-", mediaComercialGeral; // campo07 and campo04 of the rows
    QString geral1 = "00:00:00", geral2 = "00:00:00"; // per-attendant overall averages
    QString descrFiltro, descrAtendente;
    QString excedente; // what does not fit the day-count layout, or ""
};

// Runs the passes, the calendar, the day figures and, unless attendants
// were chosen or the mode is by service, the per-attendant stage. `req` is
// the live request database, `auditoria` the month's accounts database (or
// the live one), `contas` the live accounts database (holidays). Failures
// reach the caller.
// `avanca` (may be empty) hears each row of a pass and each group of the
// per-attendant stage, with the count of that step.
using Avanca = std::function<void(int feitos, int total)>;
Relatorio Prepara(db::Connection &req, db::Connection &auditoria, db::Connection &contas, const Filtros &f,
                  const Avanca &avanca = {});

// Empties the work table and writes the group, TOTAL, day and chart rows in
// one transaction on `trab`.
void Grava(db::Connection &trab, const QString &tabela, const Relatorio &r);

// Seconds as "hh:mm:ss", hours past 24 kept whole.
QString Hms(qint64 segundos);

} // namespace rq::atendimentos
