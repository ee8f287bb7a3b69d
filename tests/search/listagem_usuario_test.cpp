// The customer list printed from the customer search, on the shared work
// table TEMPORARIO2 and its lock row.

#include "cadastro.h"
#include "search/frmlocalizar_usuario.h"
#include "search/listagem_usuario.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "platform/db/reserva.h"

#include <QCoreApplication>
#include <QPushButton>

using namespace rq;
using namespace rq::search;

namespace {

class ListagemUsuario : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rqtest::CriaCadastro(contas(), req());
        contas().exec("INSERT INTO Temporario2 (Indice, memo01) VALUES ('X', 'DA OUTRA')");
    }
    void TearDown() override
    {
        frmlocalizar_Usuario::registraImpressao({});
        frmlocalizar_Usuario::descarrega();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BancoTeste::TearDown();
    }
    // Codes 3, 1, 2 with the route items A, C, B; `criterio` heads column 3.
    static QVector<LinhaMatriz> matrizLu(const QString &criterio)
    {
        QVector<LinhaMatriz> m;
        const char *linhas[][2] = {{"00003", "A-01"}, {"00001", "C-05"}, {"00002", "B-02"}};
        for (int i = 0; i < 3; ++i) {
            LinhaMatriz l = NovaLinhaMatriz();
            l[1] = QString::number(i + 1).rightJustified(10, '0');
            l[2] = linhas[i][0];
            l[3] = criterio;
            l[10] = "1";
            l[11] = linhas[i][1];
            m << l;
        }
        return m;
    }
    QStringList temporario2Lu()
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Indice, valor06 FROM Temporario2 ORDER BY Indice"))
            out << r.text("Indice") + "|" + QString::number(r.integer("valor06"));
        return out;
    }
    // The lock row is free when another workstation can take it at once.
    bool livreLu()
    {
        auto outra = outraConexao("CONTAS", "REQUERIM");
        db::Reserva r(*outra);
        try {
            return r.segura("ctrl_temporario2", "BloqReg = 1");
        } catch (const db::Error &) {
            return false;
        }
    }
};

} // namespace

// Pressed in the dialog: the rows of the search are written and printed in
// route order for a route search, in code order otherwise; a single row
// chooses the sort alone.
TEST_F(ListagemUsuario, TheListIsWrittenAndPrintedInTheOrderOfItsSearch)
{
    frmlocalizar_Usuario::registraImpressao(
        [](frmlocalizar_Usuario &d) { ImprimeListagemUsuarios(d.vMatrizListagem(), d.RptPrint); });
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    d->Abre("FrmRequerimentosDiversos");
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::No);
    d->cmdImprimirListagem->click(); // nothing searched yet
    EXPECT_EQ(roteiro.ultima().texto, u8("Nenhum registro selecionado."));
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de dados");
    EXPECT_TRUE(temporario2Lu().isEmpty());
    EXPECT_TRUE(livreLu());

    const struct { const char *criterio; int linhas; const char *ordem; QStringList codigos; } casos[] = {
        {"Por rota de leitura: A, B, C", 3, "+{TEMPORARIO2.campo09}", {"000003", "000002", "000001"}},
        {"Por nome: SILVA", 3, "+{TEMPORARIO2.valor06}", {"000001", "000002", "000003"}},
        {"Por rota de leitura: A", 1, "+{TEMPORARIO2.campo09}", {"000003"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.criterio);
        caixa::Roteiro r;
        r.responde(caixa::No);
        rpt::Relatorio rel;
        ImprimeListagemUsuarios(matrizLu(c.criterio).mid(0, c.linhas), rel);
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Deseja enviar o arquivo de impressão direto para a impressora?"));
        EXPECT_EQ(temporario2Lu().size(), c.linhas);
        EXPECT_EQ(rel.SortFields(0), QString(c.ordem));
        EXPECT_TRUE(rel.avisos().isEmpty()) << rel.avisos().join('\n').toStdString();
        const QString t = rel.ultimoDocumento().texto();
        EXPECT_TRUE(t.contains(c.criterio)) << t.toStdString();
        EXPECT_TRUE(t.contains(u8("JOSÉ DA SILVA")) || c.linhas == 1) << t.toStdString();
        qsizetype antes = -1;
        for (const QString &cod : c.codigos) {
            const qsizetype pos = t.indexOf(cod);
            EXPECT_GT(pos, antes) << cod.toStdString() << "\n" << t.toStdString();
            antes = pos;
        }
        EXPECT_TRUE(livreLu());
    }
}

// Cancel at the printer question keeps the rows, prints nothing and frees
// the lock at once.
TEST_F(ListagemUsuario, CancelKeepsTheRowsAndFreesTheLock)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    rpt::Relatorio rel;
    ImprimeListagemUsuarios(matrizLu("Por nome: X"), rel);
    EXPECT_EQ(temporario2Lu(), (QStringList{"0000000001|3", "0000000002|1", "0000000003|2"}));
    EXPECT_TRUE(rel.ultimoDocumento().paginas.isEmpty());
    EXPECT_TRUE(livreLu());
}

// A second workstation waits for the first: while the lock row is held the
// work table is not touched; the clerk who gives up prints nothing, the one
// who retries after the other print ended prints.
TEST_F(ListagemUsuario, ASecondWorkstationWaitsForTheFirst)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    auto dela = std::make_unique<db::Reserva>(*outra);
    ASSERT_TRUE(dela->segura("ctrl_temporario2", "BloqReg = 1"));
    {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        rpt::Relatorio rel;
        ImprimeListagemUsuarios(matrizLu("Por nome: X"), rel);
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().estilo, caixa::RepetirCancelar) << r.ultima().texto.toStdString();
        EXPECT_EQ(temporario2Lu(), QStringList{"X|0"});
        EXPECT_TRUE(rel.ultimoDocumento().paginas.isEmpty());
    }
    caixa::Roteiro r;
    r.aoMostrar([&](const caixa::Registro &b) {
        if (b.estilo == caixa::RepetirCancelar) {
            dela.reset(); // the other print ends while the clerk reads
            r.responde(caixa::Retry);
        } else {
            r.responde(caixa::No);
        }
    });
    rpt::Relatorio rel;
    ImprimeListagemUsuarios(matrizLu("Por nome: X"), rel);
    EXPECT_EQ(temporario2Lu().size(), 3);
    EXPECT_FALSE(rel.ultimoDocumento().paginas.isEmpty());
    EXPECT_TRUE(livreLu());
}
