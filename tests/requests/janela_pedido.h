/*
 * Prepares a database test so that a request window can be opened through the action registry and
 * dismantled without leaving widgets behind. SetUp publishes the MDI area and registers the
 * actions; a test then stores its types, settings and streets through the helpers. Opening comes
 * last, since abre counts the types already stored to pick the action it runs.
 */
#pragma once
// The connection-request window's test fixture: an MDI area, the request
// actions registered, a Controle row, and helpers to add connection types,
// write settings and open the window as the menu does.

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras_test.h"
#include "common/janelas.h"
#include "requests/connection/frmpedidoligacao.h"
#include "requests/registra.h"
#include "harness/fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>

#include <memory>

namespace rqtest {

using namespace rq;

class PedidoLigacaoJanela : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        Estado &e = estado();
        e.TimeOut_Telas = 10000;
        e.DadosOperador = "OPERADOR01XYZ";
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 700);
        area->show();
        defineAreaMdi(area.get());
        requests::Registra();
        insere(contas(), "Controle",
               {{"cod_controle", 1}, {"Data_ult_fech_Requerimento", "202312"}, {"dias_venc", 10},
                {"nivel_integ_sist", "0"}, {"Tipo_Rota_Leit", "1"}});
    }
    // Windows go first, while the area and the base fixture still exist. The area is withdrawn
    // through defineAreaMdi before it is freed, because only a raw pointer was handed over.
    void TearDown() override
    {
        area->closeAllSubWindows();
        // No event loop runs here, so widgets queued with deleteLater would linger; this destroys
        // them before their area goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        area.reset();
        BancoTeste::TearDown();
    }
    void tipo(int cod, const QString &descricao, const Campos &mais = {})
    {
        Campos c{{"Cod_requerimento", cod}, {"tipo", 1},          {"situacao", "A"},           {"Descricao", descricao},
                 {"emite_protocolo", "N"},  {"emite_orcamento", "N"}, {"emite_requerimento", "N"}, {"emite_Conta", "S"},
                 {"emite_os", "S"},         {"emite_vistoria", "00NNN"}, {"Informa_Contas_e_Consumo", "S"},
                 {"UsoObrigDocRequerido", "NNNNNN"}, {"UsoObrigCodLig", "N"}, {"TipoCobrPadrao", 1},
                 {"TempoExecucao", "D005"}, {"verificaReqLograd", "S"}};
        // Overrides only replace columns already listed in c; an unknown name is dropped silently.
        // Passing "situacao" as "I" stores a type that abre does not count.
        for (const auto &[k, v] : mais)
            for (auto &par : c)
                if (par.first == k)
                    par.second = v;
        insere(req(), "Tipo_Requerimento", c);
    }
    void configura(const QString &tela, int indice, const QString &valor, bool requerimentos = false)
    {
        LeGrava_ControleTelas(true, requerimentos ? estado().Sistema_Requerimento : estado().Sistema_Contas, tela,
                              indice, valor);
    }
    // Two streets of one district: 1 "SÃO JOÃO" and 2 "BRASIL".
    void duasRuas()
    {
        db::Connection &c = contas();
        insere(c, "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 1}});
        insere(c, "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(c, "logradouro", {{"cod_logradouro", 1}, {"tipo", "RUA"}, {"nome_logradouro", QString::fromUtf8("SÃO JOÃO")},
                                 {"cod_bairro", 1}, {"situacao", "A"}});
        insere(c, "logradouro", {{"cod_logradouro", 2}, {"tipo", "AVENIDA"}, {"nome_logradouro", "BRASIL"},
                                 {"cod_bairro", 1}, {"situacao", "A"}});
    }
    // May return null, as EXPECT_TRUE does not stop the test, so callers check the result. After a
    // single tipo(40, ...) n is 1 and mnupedidodeligacao runs; with none or several the other name
    // does.
    FrmPedidoLigacao *abre()
    {
        // The menu counts the types and runs one of its two names.
        const int n = req().scalar("SELECT COUNT(*) FROM Tipo_Requerimento WHERE tipo = 1 AND situacao = 'A'").toInt();
        EXPECT_TRUE(executaAcao(n == 1 ? "mnupedidodeligacao" : "FrmPedidoLigacao_Tipo"));
        return FrmPedidoLigacao::aberta();
    }
    std::unique_ptr<QMdiArea> area;
};

} // namespace rqtest
