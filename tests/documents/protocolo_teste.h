/*
 * Sets the same starting point before each protocol test, on top of what DocumentosTeste prepares.
 * SetUp replaces the counter row, so the first number given is 11, and installs a timer that tests
 * fire themselves. The helpers then work from both sides: protocolo stores rows directly, leaving
 * counter and audit alone, while contador and auditorias read what a real save did to them.
 */
#pragma once
// Fixture of the protocol tests: protocols of 2025, the counter at 10, a
// hand-fired idle timer, and writers of protocol rows.

#include "documentos_teste.h"
#include "documents/protocol/protocolo.h"
#include "harness/relogio_manual.h"

namespace rqtest {

class ProtocoloTeste : public DocumentosTeste {
protected:
    void SetUp() override
    {
        DocumentosTeste::SetUp();
        req().exec("DELETE FROM UltNum_Protocolo");
        insere(req(), "UltNum_Protocolo", {{"indice", 1}, {"Num_Protocolo", 10}});
        // The factory is shared by the whole program, not held by the fixture, so TearDown has to
        // clear it again.
        rq::RelogioEdicao::defineFabrica([] { return std::make_unique<RelogioManual>(); });
        rq::estado().TimeOut_Telas = 10000;
    }
    void TearDown() override
    {
        DocumentosTeste::TearDown();
        rq::RelogioEdicao::defineFabrica({});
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
    // Dates, prefix and subject differ from those protocolo() stores. A test that updates such a
    // row with one change must first set these back.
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
};

} // namespace rqtest
