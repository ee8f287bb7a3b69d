/*
 * Tests write their rows first and then open the window on them. The row writers start from a
 * complete default row, lay the caller's fields over it and insert the result in the requests
 * database. The window sits in a guarded pointer, which the lookup uses without a check, so a test
 * must open the window before it looks an order up. Teardown disposes of the window before the
 * base fixture goes.
 */
#pragma once
// Fixture of the closing window's tests: a request type, a request and its
// work orders written row by row, and the window opened on them.

#include "common/regras_test.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "orders/closing/frmos_baixa.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

namespace rqtest {

class BaixaTeste : public RegrasTeste {
public:
    static constexpr int kAno = 2024;
    inline static const QString kRef = "202403";

    void TearDown() override
    {
        fecha();
        RegrasTeste::TearDown();
    }
    // Fresh databases for the next case of a table.
    void recomeca()
    {
        // The calls are virtual, so a derived fixture's own teardown and setup run for each case
        // as well. The SQLite files go between the two, so the next setup does not find the last
        // case's rows.
        TearDown();
        if (!usaPostgres())
            for (const char *n : {"CONTAS", "REQUERIM"})
                QFile::remove(params.sqliteFile(n));
        SetUp();
    }
    void ligacao(qint32 cod, const Campos &mais = {}) { usuario(cod, mais); }
    void tipo(int cod, const Campos &mais = {})
    {
        Campos c{{"Cod_requerimento", cod}, {"Descricao", QString("TIPO %1").arg(cod)}, {"emite_os", "S"},
                 {"emite_vistoria", "00N00"}, {"emite_orcamento", "N"}, {"Tipo_OS", "00"}, {"origem_os", 0}};
        substitui(c, mais);
        insere(req(), "Tipo_Requerimento", c);
    }
    void requerimento(int num, int tipoReq, const Campos &mais = {})
    {
        Campos c{{"Num_requerimento", num}, {"Data_ref_requerimento", kRef}, {"dv_requerimento", 5},
                 {"tipo_requerimento", tipoReq}, {"Situacao", 3}, {"Cod_ligacao", 0},
                 {"nome_requerente", QString::fromUtf8("JOSÉ DA SILVA")}};
        substitui(c, mais);
        insere(req(), "Requerimento", c);
    }
    // The row os() writes, for a twin of it (support/gemeas.h).
    static Campos linhaOS(int numOS, int numReq, const Campos &mais = {})
    {
        // The request's number and month together tie the order to its request, so both writers
        // take the month from kRef.
        Campos c{{"num_os", numOS}, {"ano_os", kAno}, {"dv_os", 3}, {"num_requerimento", numReq},
                 {"data_ref_requerimento", kRef}, {"situacao", "0"}, {"tipo", 0}, {"natureza", "SERVICO"},
                 {"data_os_emissao", dia(5, 3, 2024)}};
        substitui(c, mais);
        return c;
    }
    void os(int numOS, int numReq, const Campos &mais = {}) { insere(req(), "OS", linhaOS(numOS, numReq, mais)); }
    // A request of type 1 with work order 12/2024-3.
    void basico(const Campos &maisTipo = {}, const Campos &maisReq = {}, const Campos &maisOS = {})
    {
        tipo(1, maisTipo);
        requerimento(100, 1, maisReq);
        os(12, 100, maisOS);
    }
    void r(const QString &tela, int indice, const QString &valor)
    {
        // The leading true writes the value; lido passes false to read from the same system.
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Requerimento, tela, indice, valor);
    }
    void c(const QString &tela, int indice, const QString &valor)
    {
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
    }
    QString lido(const QString &tela, int indice)
    {
        return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Requerimento, tela, indice);
    }

    rq::FrmOS_Baixa *abre(bool eletronica = false)
    {
        janela = rq::FrmOS_Baixa::Abre(eletronica);
        return janela;
    }
    void fecha()
    {
        if (janela)
            janela->close();
        // Closing may only schedule the deletion, so pending deletions are carried out here. The
        // QPointer is null if that destroyed the window, and deleting null does nothing; otherwise
        // the next line deletes it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
    }
    // Looks the order up by its number as a clerk leaving the box would.
    void buscaOS(const QString &digitos)
    {
        if (!janela->OptPorOS->isChecked())
            janela->OptPorOS_Click();
        janela->MskNum_OS->setText(digitos);
        // Setting the text moves no focus, so the handler is called by hand. For order 12/2024-3
        // the digits are 00001220243.
        janela->MskNum_OS_LostFocus();
    }

    QPointer<rq::FrmOS_Baixa> janela;

private:
    static void substitui(Campos &c, const Campos &mais)
    {
        // Names match in any case, so an override of "Situacao" replaces the default "situacao"
        // instead of listing the column twice. A name with no default is appended.
        for (const auto &[nome, valor] : mais) {
            bool achou = false;
            for (auto &par : c)
                if (par.first.compare(nome, Qt::CaseInsensitive) == 0) {
                    par.second = valor;
                    achou = true;
                }
            if (!achou)
                c.emplace_back(nome, valor);
        }
    }
};

} // namespace rqtest
