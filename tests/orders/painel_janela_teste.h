#pragma once
// The monitoring panel opened over the small period of painel_teste.h: the
// counter at 150, due requests of the panel's type, rows found and marked by
// request, and what a refused action must leave as it was.

#include "common/estado/estado.h"
#include "orders/painel_teste.h"
#include "orders/panel/frmtelamonitoramento.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>

namespace rqtest {

using rq::estado;
using rq::painel::FrmTelaMonitoramento;
using rq::painel::kPrimeiraLinha;

class LiberacaoJanelaPainel : public PainelTeste {
protected:
    void SetUp() override
    {
        PainelTeste::SetUp();
        estado().Sistema_Requerimento = "REQUERIMENTO";
        estado().Sistema_Contas = "CONTAS";
        estado().Identificador_Operador = "JOAO";
        estado().DirExe_Requerimento = dir.path();
        req().exec("UPDATE UltNum_OrdemServico SET num_os = 150 WHERE indice = 1");
        if (req().scalar("SELECT COUNT(*) FROM UltNum_OrdemServico").toInt() == 0)
            insere(req(), "UltNum_OrdemServico", {{"indice", 1}, {"num_os", 150}});
    }
    void TearDown() override
    {
        if (f)
            f->close();
        delete f.data();
        PainelTeste::TearDown();
    }
    // Print groups 4 (the panel's type) and 5 (another type); selects 5 only.
    void soGrupoCinco()
    {
        tipo(8, "OUTRO SERVICO", "T", "D002", {{"origem_os", 5}});
        insere(req(), "GrupoImpressao_OS", {{"Cod_grupo", 4}, {"Descricao", "LESTE"}});
        insere(req(), "GrupoImpressao_OS", {{"Cod_grupo", 5}, {"Descricao", "OESTE"}});
        f->EncheList();
        // Without the reload a selection asks for: the rows stay as loaded.
        const QSignalBlocker quieto(f->LstOrigem_OS);
        ASSERT_EQ(f->LstOrigem_OS->count(), 2);
        for (int i = 0; i < f->LstOrigem_OS->count(); ++i)
            f->LstOrigem_OS->item(i)->setSelected(f->LstOrigem_OS->item(i)->text().left(2).toInt() == 5);
    }
    // A due request of the panel's type (state 0, scheduled yesterday).
    void pedido(qint32 num, const Campos &mais = {})
    {
        Campos c{{"data_agendamentoOS", antes(1)}, {"observacaoReq", ""}, {"cod_ligacao", 0}};
        junta(c, mais);
        requerimento(num, 0, antes(2), c);
    }
    FrmTelaMonitoramento *abreCarregado()
    {
        f = FrmTelaMonitoramento::Abre();
        f->relogio = agoraPainel;
        f->MskCalendarioDtinicial->setText("01/03/2024");
        f->MskCalendarioDtfinal->setText("20/03/2024");
        f->CmdAtualizar_Click();
        return f;
    }
    // The grid row of a request, made current.
    int linhaDe(qint32 num)
    {
        for (int r = kPrimeiraLinha; r < f->modeloGrade->rowCount(); ++r)
            if (f->modeloGrade->celula(r, 11).left(6).toInt() == num) {
                f->defineAtual(r, 5);
                return r;
            }
        return -1;
    }
    void marca(std::initializer_list<qint32> nums)
    {
        for (qint32 n : nums)
            f->modeloGrade->defineCelula(linhaDe(n), 0, "x");
    }
    int auditorias(const QString &operacao)
    {
        return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = ?", {operacao}).toInt();
    }
    // Marks the grid row of a work order (number), or the request row
    // without one (numOS 0).
    void marcaOS(qint32 numReq, qint32 numOS, int ano = 2024)
    {
        for (int r = kPrimeiraLinha; r < f->modeloGrade->rowCount(); ++r) {
            const QString o = f->modeloGrade->celula(r, 5).trimmed();
            if (f->modeloGrade->celula(r, 11).left(6).toInt() != numReq)
                continue;
            if (numOS == 0 ? o.isEmpty() : (o.left(6).toInt() == numOS && o.mid(7, 4).toInt() == ano)) {
                f->modeloGrade->defineCelula(r, 0, "x");
                return;
            }
        }
        FAIL() << "no row for " << numReq << "/" << numOS;
    }
    int contador() { return req().scalar("SELECT num_os FROM UltNum_OrdemServico WHERE indice = 1").toInt(); }
    QList<int> ordensDe(qint32 num)
    {
        QList<int> l;
        for (const db::Row &o :
             req().query("SELECT num_os FROM OS WHERE num_requerimento = ? ORDER BY num_os", {num}))
            l << int(o.integer("num_os"));
        return l;
    }
    int situacaoDe(qint32 num)
    {
        return req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {num}).toInt();
    }
    // Everything a refused liberation must leave as it was.
    QString retrato()
    {
        QStringList l;
        l << QString::number(contador());
        for (const db::Row &r :
             req().query("SELECT num_requerimento, situacao, OSconfirmada, observacaoReq FROM Requerimento ORDER BY 1"))
            l << r.text("num_requerimento") + "|" + r.text("situacao") + "|" + r.text("OSconfirmada") + "|" +
                     r.text("observacaoReq");
        for (const db::Row &o : req().query("SELECT num_os, ano_os, situacao FROM OS ORDER BY 1, 2"))
            l << o.text("num_os") + "/" + o.text("ano_os") + "|" + o.text("situacao");
        return l.join("\n");
    }
    QPointer<FrmTelaMonitoramento> f;
};

} // namespace rqtest
