#pragma once
// Fixture of the protocol tests: a closing of December 2024 (protocols of
// 2025), the counter at 10, a hand-fired idle timer, an MDI area, printing
// into a file, and writers of protocol rows.

#include "common/regras_test.h"
#include "documents/protocol/protocolo.h"
#include "support/relogio_manual.h"
#include "support/textos.h"

#include "common/janelas.h"
#include "common/estado/estado.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <memory>

namespace rqtest {

class ProtocoloTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202005", "202412");
        req().exec("DELETE FROM UltNum_Protocolo");
        insere(req(), "UltNum_Protocolo", {{"indice", 1}, {"Num_Protocolo", 10}});
        rq::RelogioEdicao::defineFabrica([] { return std::make_unique<RelogioManual>(); });
        rq::Estado &e = rq::estado();
        e.TimeOut_Telas = 10000;
        e.DirExe_Requerimento = dir.path();
        e.ImpressoraArquivo = dir.path() + "/impresso.pdf";
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 700);
        area->show();
        rq::defineAreaMdi(area.get());
    }
    void TearDown() override
    {
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rq::defineAreaMdi(nullptr);
        area.reset();
        rq::RelogioEdicao::defineFabrica({});
        RegrasTeste::TearDown();
    }
    int contador() { return req().scalar("SELECT Num_Protocolo FROM UltNum_Protocolo WHERE indice = 1").toInt(); }
    int auditorias(int operacao)
    {
        return contas().scalar("SELECT COUNT(*) FROM Auditoria WHERE operacao = ?", {operacao}).toInt();
    }
    void protocolo(int num, int ano, const QString &remetente, const QDateTime &recebido,
                   const QString &especie = "OFICIO", const QString &prefixo = "P1")
    {
        insere(req(), "Protocolo",
               {{"num_protocolo", num}, {"ano_protocolo", ano}, {"Remetente", remetente}, {"data_recebimento", recebido},
                {"Localidade", "CENTRO"}, {"Especie", especie}, {"roteiro", "R1"}, {"Prefixo_num", prefixo},
                {"data_correspondencia", dia(2, 1, 2025)}, {"Assunto", "PEDIDO DE INFORMACAO"}});
    }
    static rq::documentos::DadosProtocolo dados(const QString &remetente = "CAMARA MUNICIPAL")
    {
        rq::documentos::DadosProtocolo d;
        d.recebimento = QDate(2025, 1, 10);
        d.localidade = "CENTRO";
        d.remetente = remetente;
        d.especie = "OFICIO";
        d.roteiro = "R1";
        d.prefixo = "OF-1";
        d.correspondencia = QDate(2025, 1, 8);
        d.assunto = "PEDIDO DE LIGACAO";
        return d;
    }
    static rq::documentos::AutorProtocolo autor() { return {"OPERADOR01", "requerimento", "FrmProtocolo"}; }

    std::unique_ptr<QMdiArea> area;
};

} // namespace rqtest
