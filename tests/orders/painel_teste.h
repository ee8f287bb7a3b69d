/*
 * Builds a small fixed data set around one clock value, so that a test can load the panel and
 * compare rows without depending on the day it runs. SetUp writes the shared street and request
 * type, then a test adds rows with the writer methods and finally calls carrega, which passes the
 * current cfg and filtro to Preenche_Grid. The rows are tied together by repeated values: request
 * number plus kRefPainel, order number plus 2024, and street code 10. Changes to cfg or filtro
 * must come before carrega.
 */
#pragma once
// A small period of requests and work orders for the monitoring panel's
// tests: one street, a monitored request type, and writers for requests,
// work orders, schedules, open payments and collector items.

#include "common/regras_test.h"
#include "orders/panel/carga_painel.h"
#include "harness/textos.h"

#include <algorithm>

namespace rqtest {

// The panel's clock in these tests.
inline QDateTime agoraPainel() { return QDateTime(QDate(2024, 3, 20), QTime(12, 0)); }
// Counts back from the fixed clock: antes(2, 3) is 18 March 2024 at 09:00.
inline QDateTime antes(int dias, int horas = 0) { return agoraPainel().addDays(-dias).addSecs(-horas * 3600); }

class PainelTeste : public RegrasTeste {
protected:
    static constexpr int kTipoPainel = 7;
    static inline const QString kRefPainel = "202403";

    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202402", "202402");
        insere(contas(), "Bairro", {{"cod_bairro", 3}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        // cod_bairro 3 points to the row just inserted, and requerimento uses code 10 as its
        // default end_servico.
        insere(contas(), "Logradouro",
               {{"cod_logradouro", 10}, {"nome_logradouro", "DAS FLORES "}, {"tipo", "RUA"}, {"cod_bairro", 3}});
        tipo(kTipoPainel, "CONSERTO DE RAMAL", "T", "D002");
        cfg.vDataRefAtual = kRefPainel;
    }
    // A field given by the test replaces the default of the same name.
    static void junta(Campos &c, const Campos &mais)
    {
        for (const auto &m : mais) {
            auto it = std::find_if(c.begin(), c.end(),
                                   [&](const auto &p) { return p.first.compare(m.first, Qt::CaseInsensitive) == 0; });
            if (it != c.end())
                it->second = m.second;
            else
                c.push_back(m);
        }
    }
    void tipo(int cod, const QString &descricao, const QString &emite, const QString &tempo, const Campos &mais = {})
    {
        Campos c{{"Cod_requerimento", cod}, {"tipo", 2},          {"Descricao", descricao}, {"emite_os", emite},
                 {"TempoExecucao", tempo}, {"situacao", "A"},     {"origem_os", 4},         {"origem_os_sub", 0},
                 {"origem_os_vist", 9}};
        junta(c, mais);
        insere(req(), "Tipo_requerimento", c);
    }
    // dv_requerimento is the last digit of num, so 1234 gets 4.
    void requerimento(qint32 num, int situacao, const QDateTime &data, const Campos &mais = {})
    {
        Campos c{{"num_requerimento", num}, {"data_ref_requerimento", kRefPainel}, {"situacao", situacao},
                 {"tipo_requerimento", kTipoPainel}, {"OSconfirmada", "S"}, {"data_requerimento", data},
                 {"end_servico", 10}, {"end_num_servico", 120}, {"end_compl_servico", ""}, {"dv_requerimento", num % 10},
                 {"cod_equipe", 0}, {"deferimento", ""}};
        junta(c, mais);
        insere(req(), "Requerimento", c);
    }
    // numReq should be a number already given to requerimento, since nothing here creates the
    // request. Overriding ano_os through mais breaks the match with agenda, which writes 2024.
    void os(qint32 numReq, qint32 numOS, const QString &situacao, const QString &natureza, const Campos &mais = {})
    {
        Campos c{{"num_os", numOS}, {"ano_os", 2024}, {"dv_os", numOS % 10}, {"num_requerimento", numReq},
                 {"data_ref_requerimento", kRefPainel}, {"natureza", natureza}, {"situacao", situacao}, {"tipo", 0},
                 {"numarq", 0}, {"tipo_requerimento", kTipoPainel}, {"observacao", ""},
                 {"data_os_emissao", antes(1)}};
        junta(c, mais);
        insere(req(), "OS", c);
    }
    void agenda(qint32 numOS, const QString &situacao, int equipe)
    {
        insere(req(), "OS_AGENDAMENTO",
               {{"num_os", numOS}, {"ano_os", 2024}, {"situacao", situacao}, {"cod_equipe", equipe},
                {"data_agendamento", agoraPainel()}});
    }
    void contaAberta(qint32 numReq)
    {
        insere(req(), "espelho_conta",
               {{"Num_requerimento", numReq}, {"Data_ref_requerimento", kRefPainel}, {"Tipo", 1}, {"Indice", 1},
                {"valor", "35.50"}, {"situacao", "0"}});
    }
    rq::painel::ResultadoCarga carrega(bool completa = true, qint32 ultNum = 0)
    {
        return rq::painel::Preenche_Grid(req(), cfg, filtro, completa, ultNum, agoraPainel());
    }
    // Column `col` of every row, in load order.
    static QStringList coluna(const rq::painel::ResultadoCarga &r, int col)
    {
        // col must be a valid index in every row's celulas; a load with no rows gives an empty
        // list.
        QStringList l;
        for (const auto &linha : r.linhas)
            l << linha.celulas[col];
        return l;
    }
    rq::painel::ConfigPainel cfg;
    static rq::painel::FiltroPainel filtroMarco()
    {
        rq::painel::FiltroPainel f;
        // With these limits antes(19) falls on the first day, 1 March, while antes(20) is 29
        // February and lies before the period.
        f.inicial = QDate(2024, 3, 1);
        f.final = QDate(2024, 3, 20);
        return f;
    }
    rq::painel::FiltroPainel filtro = filtroMarco();
};

} // namespace rqtest
