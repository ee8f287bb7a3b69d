/*
 * Seeds the request database on top of the base fixture and builds remittance guides in memory for
 * the tests that derive from it. SetUp stores one request type, the departments and requests 1 to
 * 3; guia lists requests by number under the same 202501 reference, so a number outside 1 to 3
 * matches no request stored here.
 */
#pragma once
// Fixture of the remittance-guide tests: a request type, three requests and
// two departments.

#include "documentos_teste.h"
#include "documents/routing/remessa.h"

namespace rqtest {

class RemessaTeste : public DocumentosTeste {
protected:
    void SetUp() override
    {
        DocumentosTeste::SetUp();
        insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 10}, {"descricao", "LIGACAO DE AGUA"}, {"tipo", 2}});
        for (const char *d : {"FINANCEIRO", "PROTOCOLO"})
            insere(req(), "Tramitacao_Departamento", {{"Descricao", d}});
        requerimento(1, 0, "MARIA DA SILVA", 1);
        requerimento(2, 1, "JOSE SANTOS", 2);
        requerimento(3, 90, "MARIANA COSTA", 3);
    }
    // The check digit is num % 10, so requests 1, 2 and 3 carry 1, 2 and 3.
    void requerimento(int num, int situacao, const QString &nome, int dia_)
    {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202501"}, {"dv_requerimento", num % 10},
                {"situacao", situacao}, {"tipo_requerimento", 10}, {"cod_ligacao", 77}, {"nome_requerente", nome},
                {"data_requerimento", dia(dia_, 1, 2025)}});
    }
    rq::documentos::NovaGuia guia(QVector<int> numeros, QChar status = 'E')
    {
        rq::documentos::NovaGuia g;
        g.data = QDate::currentDate();
        // Lower case here, while the department is stored as PROTOCOLO.
        g.origem = "protocolo";
        g.destino = "FINANCEIRO";
        g.operador = "OPERADOR01XYZ";
        g.status = status;
        for (int n : numeros)
            g.requerimentos.push_back({n, "202501"});
        return g;
    }
};

} // namespace rqtest
