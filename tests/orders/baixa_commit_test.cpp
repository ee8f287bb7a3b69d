// The closing commit: its refusals in both modes, what it writes of the
// order, the request's next state, and that a refused or failed closing
// leaves nothing behind.

#include "baixa_commit_teste.h"
#include "linha_d10_teste.h"
#include "common/digitos.h"
#include "common/janelas.h"
#include "common/trabalho.h"
#include "orders/closing/baixa_commit.h"
#include "orders/closing/baixa_entrada.h"
#include "orders/registra.h"
#include "orders/collector/monitoramento_coletor.h"
#include "orders/returns/encerramento_lote.h"
#include "orders/returns/importacao_passos.h"
#include "orders/supervision/situacao_os.h"
#include "platform/db/reserva.h"
#include "registers/cadastro.h"
#include "registers/cadservico.h"
#include "registers/equipes.h"
#include "registers/frmcados_classific.h"
#include "registers/frmcadveiculo.h"
#include "registers/impedimentos.h"
#include "harness/chave_os.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/plano.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>

#include <QThread>
#include <atomic>
#include <thread>

using namespace rq;
using namespace rqtest;

TEST(MapaBaixa, TheMapTextHasSixteenCharactersInEitherLayout)
{
    EXPECT_EQ(baixa::TextoMapaCadastral("1", "A", "3", "", "", "", "", "", "42"), "A 03000000000042");
    EXPECT_EQ(baixa::TextoMapaCadastral("2", "AB", "3", "4", "5", "c", "6", "", ""), "AB030405c06 0000");
    EXPECT_EQ(baixa::TextoMapaCadastral("1", "", "", "", "", "", "", "", ""), "  00000000000000");
    EXPECT_EQ(baixa::NumeroRequerimentoImpressao(123, "202403"), "123032024");
}

// Every refusal before the transaction, asked interactively and applied
// from the remote results: the box or the critique line, the tab and the
// focus, and nothing written.
TEST_F(CommitBaixa, RefusalsShowTheirBoxOrWriteTheirCritiqueAndWriteNothing)
{
    struct Caso {
        const char *critica;      // "" when the step has no remote variant
        const char *caixa;
        std::function<void(CommitBaixa *)> prepara;
        int aba;
        const char *foco;
    };
    const std::vector<Caso> casos = {
        {"Nenhuma OS informada.", "Nenhuma OS informada. Verifique...!",
         [](CommitBaixa *t) { t->janela->vNumOS.clear(); }, 0, "MskNum_OS"},
        {"", "Informe uma data de término...!",
         [](CommitBaixa *t) {
             // Hours not required, so only the end date is missing.
             t->r("CONTROLE", 30, "NÃO");
             for (QLineEdit *c : {t->janela->MskData_OS_Termino, t->janela->mskHoraInicio, t->janela->mskHoraTermino})
                 c->clear();
         },
         -1, "MskData_OS_Termino"},
        {"É necessário informar alguma observação quando a OS for indeferida.",
         "É necessário informar alguma observação quando a OS for indeferida. Verifique...!",
         [](CommitBaixa *t) {
             t->janela->CmbDeferimento->setCurrentText(u8("NÃO"));
             t->janela->TxtObservacao->clear();
         },
         0, "TxtObservacao"},
        {"", "É necessário informar algum impedimento quando a OS for indeferida. Verifique...!",
         [](CommitBaixa *t) {
             t->janela->CmbDeferimento->setCurrentText(u8("NÃO"));
             t->janela->TxtObservacao->setText("X");
             t->janela->Cmbimpedimentos->setCurrentIndex(-1);
         },
         0, "Cmbimpedimentos"},
        {"", "É necessário informar algum impedimento quando a OS for indeferida. Verifique...!",
         [](CommitBaixa *t) {
             // Deleted on another workstation since the list was filled.
             t->janela->CmbDeferimento->setCurrentText(u8("NÃO"));
             t->janela->TxtObservacao->setText("X");
             t->janela->Cmbimpedimentos->setCurrentIndex(0);
             estado().Conexao_Requerimento->exec("DELETE FROM impedimento");
         },
         0, "Cmbimpedimentos"},
        {"É necessário informar a data da execução e quem a executou.",
         "É necessário informar a data da execução e quem a executou. Verifique...!",
         [](CommitBaixa *t) { t->janela->LstEquipeExec->clearSelection(); }, 0, "MskData_OS_Executado"},
        {"Mapa cadastral incompleto.", "Mapa cadastral incompleto. Verifique...!",
         [](CommitBaixa *t) {
             // Shown as the load shows them for a new connection.
             for (QLineEdit *c : {t->janela->Txtquadrante_zona, t->janela->Msksub_quadrante_rota, t->janela->MskSequencia})
                 c->show();
             t->janela->Txtquadrante_zona->setText("A");
             t->janela->Msksub_quadrante_rota->clear();
         },
         0, "Txtquadrante_zona"},
        {"É necessário informar alguma econômia.", "É necessário informar alguma economia. Verifique...!",
         [](CommitBaixa *t) {
             t->janela->ChkAlt_Economias->setChecked(true);
             for (QLineEdit *e : {t->janela->MskEconomia_dom2, t->janela->MskEconomia_com2})
                 e->clear();
         },
         6, "MskEconomia_dom2"},
        {"É necessário informar o serviço.", "É necessário informar o serviço. Verifique...!",
         [](CommitBaixa *t) {
             t->janela->ChkAlt_Servico->setChecked(true);
             t->janela->CmbServico->setCurrentIndex(-1);
         },
         6, "CmbServico"},
    };
    for (bool remoto : {false, true})
        for (const Caso &caso : casos) {
            SCOPED_TRACE(std::string(caso.caixa) + (remoto ? " (remote)" : ""));
            recomeca();
            basico();
            cadastros();
            caixa::Roteiro roteiro;
            abre();
            preenche(12, true);
            janela->vUsaReqRemoto = janela->vBaixaReqRemoto = remoto;
            janela->criaTabelaCritica(); // as the run of returns does first
            janela->Tabela->setCurrentIndex(1);
            caso.prepara(this);
            roteiro.limpa();
            janela->cmdAtualizar_Click();
            if (remoto && *caso.critica) {
                EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
                EXPECT_EQ(criticas(), QStringList{u8(caso.critica)}) << criticas().join("|").toStdString();
                EXPECT_TRUE(janela->vErroBaixaRemota);
            } else {
                ASSERT_EQ(roteiro.quantas(), 1);
                EXPECT_EQ(roteiro.ultima().texto, u8(caso.caixa));
                EXPECT_TRUE(criticas().isEmpty());
            }
            EXPECT_FALSE(janela->vBaixaRemotaOK);
            if (caso.aba >= 0) {
                EXPECT_EQ(janela->Tabela->currentIndex(), caso.aba);
            }
            EXPECT_EQ(situacaoOS(), "0");
            EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), 0);
            EXPECT_EQ(situacaoReq(), 3);
        }
}

// The order, its team, impediment, classifications and budget lines; a
// second closing replaces all but the impediments.
TEST_F(CommitBaixa, ClosingTwiceKeepsTheSecondClosingAndEveryImpediment)
{
    basico({}, {}, {{"numarq", 7}, {"dataprocarq", "202403"}});
    cadastros();
    insere(req(), "Os_coletor", {{"numarq", 7}, {"dataprocarq", "202403"}, {"situacao", 0}});
    insere(req(), "OS_COLETOR_OS", {{"numarq", 7}, {"dataprocarq", "202403"}, {"num_os", 12}, {"ano_os", kAno}, {"situacao", 0}});
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"situacao", "A"}});
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false, 1, {1, 2, 3});
    janela->Atualiza_Valores(u8("Inclusão"), 10, db::Dinheiro::deTexto("2"));
    janela->Atualiza_Valores(u8("Inclusão"), 11, db::Dinheiro::deTexto("2.45"));
    janela->cmdAtualizar_Click();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(situacaoOS(), "4");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = 12"), 4);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Classif WHERE num_os = 12"), 3);
    EXPECT_EQ(req().scalar("SELECT qtde FROM Orcamento WHERE cod_servico_e_outros = 11").toString().left(4), "2.45");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento WHERE num_os = 12 AND origem = 0"), 2);
    EXPECT_EQ(req().scalar("SELECT qtde FROM Orcamento WHERE cod_servico_e_outros = 10").toDouble(), 2.0);
    EXPECT_EQ(req().scalar("SELECT obs FROM Os_coletor WHERE numarq = 7").toString(), u8("O.S´s BAIXADAS MANUALMENTE"));
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS_AGENDAMENTO WHERE num_os = 12").toString(), "B");
    EXPECT_EQ(req().scalar("SELECT numarq FROM OS WHERE num_os = 12").toInt(), 0);
    // After the commit the window is ready for the next order.
    EXPECT_TRUE(janela->vNumOS.isEmpty() || janela->MskNum_OS->text().remove(QRegularExpression("\\D")).isEmpty());

    // Again, with another team, one classification, one line, another impediment.
    preenche(12, false, 2, {3});
    janela->Cmbimpedimentos->setCurrentIndex(1);
    janela->Atualiza_Valores(u8("Exclusão"), 11, db::Dinheiro::deTexto("2.45"));
    janela->cmdAtualizar_Click();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = 12 AND cod_equipe = 2"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = 12"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Classif WHERE num_os = 12"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento WHERE num_os = 12 AND origem = 0"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_IMPEDIMENTO WHERE num_os = 12"), 2);
}

// A register row deleted on another workstation while a closing writes the
// order's rows, or the order's vehicle, that name it: the delete waits for
// the closing and then refuses, in use (PostgreSQL let it delete the row
// under the new ones).
// Rows of the register windows are held there since before the closing;
// that hold does not keep the closing waiting.
TEST_F(CommitBaixa, ADeleteOfWhatAClosingNamesWaitsForTheClosingAndFindsItInUse)
{
    struct Caso {
        const char *antesDe;
        const char *tabela, *onde;                   // held by the other workstation's window, if any
        std::function<bool(db::Reserva &)> recusada; // the delete refused as in use
        const char *resta;                           // the row still there afterwards
    };
    const std::vector<Caso> casos{
        {"^INSERT INTO \\S*OS_EQUIPE", nullptr, nullptr,
         [](db::Reserva &) {
             cadastros::Equipe dois;
             dois.codigo = 2;
             dois.descricao = "EQUIPE DOIS";
             dois.situacao = "A";
             dois.responsavel = 9;
             dois.membros = {9};
             return cadastros::ExcluiEquipe(*estado().Conexao_Requerimento, dois, "EQUIPE DOIS", "t") ==
                    cadastros::ExclusaoEquipe::EmUso;
         },
         "SELECT COUNT(*) FROM equipe WHERE cod_equipe = 2"},
        {"^INSERT INTO \\S*OS_IMPEDIMENTO", nullptr, nullptr,
         [](db::Reserva &) {
             db::Connection &c = *estado().Conexao_Requerimento;
             return cadastros::ExcluiImpedimento(c, *cadastros::ImpedimentoPorCodigo(c, 5), "IMPEDIMENTO 5", "t") ==
                    cadastros::ExclusaoImpedimento::EmUso;
         },
         "SELECT COUNT(*) FROM impedimento WHERE CodImpedimento = 5"},
        {"^INSERT INTO \\S*OS_Classif", "OS_CadClassif", "cod_classif = 1",
         [](db::Reserva &r) {
             return registers::exclui(r, registers::FrmCadOS_Classific::definicaoClassificacao(), {"t", "t"}) == 0;
         },
         "SELECT COUNT(*) FROM OS_CadClassif WHERE cod_classif = 1"},
        {"^INSERT INTO \\S*Orcamento", "Servico", "cod_servico = 10",
         [](db::Reserva &r) { return registers::excluiServico(r, false, "t") == "Orcamento"; },
         "SELECT COUNT(*) FROM Servico WHERE cod_servico = 10"},
        {"^UPDATE \\S*OS SET .*PorEquipeMembro", "veiculo", "cod_veiculo = 3",
         [](db::Reserva &r) { return registers::exclui(r, registers::frmcadVeiculo::definicaoVeiculo(), {"t", "t"}) == 0; },
         "SELECT COUNT(*) FROM veiculo WHERE cod_veiculo = 3"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.antesDe);
        recomeca();
        basico();
        cadastros();
        insere(req(), "veiculo", {{"cod_veiculo", 3}, {"Placa", "ABC1234"}, {"situacao", "A"}});
        caixa::Roteiro roteiro;
        abre();
        preenche(12, false, 2, {1});
        janela->CmbVeiculo->setCurrentIndex(janela->CmbVeiculo->findData(3));
        janela->Atualiza_Valores(u8("Inclusão"), 10, db::Dinheiro::deTexto("2"));
        SegundaEstacao b(params);
        db::Reserva held(b.req());
        if (k.tabela)
            ASSERT_TRUE(held.segura(k.tabela, k.onde));
        bool recusada = false;
        const Intercalado r = intercala(b, k.antesDe, [&] { janela->cmdAtualizar_Click(); },
                                        [&] { recusada = k.recusada(held); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_TRUE(recusada);
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(situacaoOS(), "4");
        EXPECT_EQ(conta(req(), k.resta), 1);
    }
}

namespace {

struct Transicao {
    const char *nome;
    std::function<void(CommitBaixa *)> prepara;
    int numOS;
    bool executada;
    int situacao;            // the request's state afterwards
    const char *situacaoOS;  // the order's
    std::vector<int> respostas = {};
};

} // namespace

TEST_F(CommitBaixa, TheRequestMovesOnAsTheClosingDecides)
{
    const auto duasOS = [](CommitBaixa *t) {
        t->basico();
        t->os(13, 100, {{"data_os_emissao", QDateTime(QDate(2024, 3, 4), QTime(0, 0))}});
    };
    const auto vistoria = [](const char *emite, int sit, int rejeitadas) {
        return [=](CommitBaixa *t) { t->vistorias(emite, sit, rejeitadas); };
    };
    const std::vector<Transicao> casos = {
        {"two orders, the first done: still 3", duasOS, 12, true, 3, "3"},
        {"the only order done: 4", [](CommitBaixa *t) { t->basico(); }, 12, true, 4, "3"},
        {"the only order not done: 3", [](CommitBaixa *t) { t->basico(); }, 12, false, 3, "4"},
        {"budget visit done: 92",
         [](CommitBaixa *t) { t->basico({}, {{"Situacao", 90}}, {{"natureza", u8("ORÇAMENTO: VISITA")}}); }, 12, true,
         92, "3"},
        {"budget visit not done: 93",
         [](CommitBaixa *t) { t->basico({}, {{"Situacao", 90}}, {{"natureza", u8("ORÇAMENTO: VISITA")}}); }, 12, false,
         93, "4"},
        {"inspection done: 96", vistoria("02N00", 95, 0), 12, true, 96, "3"},
        {"inspection not done: 97", vistoria("02N00", 95, 0), 12, false, 97, "4"},
        {"the last allowed inspection not done, cancelled", vistoria("02S00", 95, 1), 12, false, 7, "4", {caixa::Yes}},
        {"transferred with orders open, inspection done: 96",
         [](CommitBaixa *t) {
             t->basico({}, {{"Situacao", 5}, {"ArqGeradoContasConsumo", "P"}}, {{"natureza", "VISTORIA 01"}});
         },
         12, true, 96, "3"},
        {"cancelled request keeps its state", [](CommitBaixa *t) { t->basico({}, {{"Situacao", 7}}); }, 12, true, 7, "0"},
    };
    for (const Transicao &caso : casos) {
        SCOPED_TRACE(caso.nome);
        recomeca();
        cadastros();
        caso.prepara(this);
        caixa::Roteiro roteiro;
        for (int r : caso.respostas)
            roteiro.responde(r);
        abre();
        preenche(caso.numOS, caso.executada);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        EXPECT_EQ(situacaoReq(), caso.situacao) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(situacaoOS(caso.numOS), caso.situacaoOS);
    }
}

// The map position's boxes take digits only, placed in their layouts; the
// closing stores the position they mean, in either layout of the routes.
TEST_F(CommitBaixa, DigitsTypedIntoTheMapBoxesAreStoredAsTheMapPosition)
{
    struct Caso {
        const char *rota, *zona;
        QStringList digitos; // sub-route, sector, block, lot, sequence
        const char *subQuadra, *subLote, *mapa;
    };
    const Caso casos[] = {
        {"1", "A", {"3", "", "", "", "12"}, "", "", "A 03000000000012"},
        {"2", "AB", {"3", "4", "5", "6", "78"}, "B", "C", "AB030405B06C0078"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mapa);
        recomeca();
        basico();
        cadastros();
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        // Shown as the load shows them for a new connection.
        janela->vTipoRotaLeit = c.rota;
        QLineEdit *caixas[] = {janela->Msksub_quadrante_rota, janela->Msksetor, janela->Mskquadra, janela->Msklote,
                               janela->MskSequencia};
        janela->Txtquadrante_zona->show();
        janela->Txtquadrante_zona->setText(c.zona);
        janela->Txtsub_quadra->setText(c.subQuadra);
        janela->Txtsub_lote->setText(c.subLote);
        for (int i = 0; i < 5; ++i) {
            caixas[i]->show();
            caixas[i]->clear();
            caixas[i]->setCursorPosition(0);
            QTest::keyClicks(caixas[i], c.digitos[i]);
        }
        EXPECT_EQ(janela->Msksub_quadrante_rota->displayText(), "3_");
        janela->cmdAtualizar_Click();
        EXPECT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(req().scalar("SELECT mapa_cadastral FROM Requerimento WHERE num_requerimento = 100").toString(),
                  c.mapa);
    }
}

// With the map boxes hidden the closing keeps the request's map position
// as stored, a text or none, and still writes the request's state.
TEST_F(CommitBaixa, WithTheMapBoxesHiddenTheStoredMapPositionStays)
{
    for (const QVariant &mapa : {QVariant(QString("A 03000000000012")), QVariant()}) {
        SCOPED_TRACE(mapa.toString().toStdString());
        recomeca();
        basico();
        cadastros();
        req().exec("UPDATE Requerimento SET mapa_cadastral = ? WHERE num_requerimento = 100", {mapa});
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        ASSERT_TRUE(janela->Txtquadrante_zona->isHidden());
        janela->cmdAtualizar_Click();
        EXPECT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(situacaoReq(), 4);
        EXPECT_EQ(req().scalar("SELECT mapa_cadastral FROM Requerimento WHERE num_requerimento = 100"), mapa);
    }
}

// An order number issued twice (two requests with order 12/2024, the
// higher request's written first): the window loads the lowest request's
// open order, and the closing writes that order and request only; the
// other request's order keeps its state, a cancelled one stays cancelled,
// its budget lines (another service) and its row in a collector batch. The
// number's one schedule stays active while the other order is open.
TEST_F(CommitBaixa, AnOrderNumberIssuedTwiceClosesOnlyTheOrderLoaded)
{
    struct Caso {
        const char *situacaoDo100; // of request 100's order
        int fechada, intocada;     // the request whose order is closed, and the other
        const char *agenda;        // the schedule after the closing
    };
    for (const Caso &k : {Caso{"0", 100, 200, "A"}, Caso{"2", 200, 100, "B"}}) {
        SCOPED_TRACE(k.situacaoDo100);
        recomeca();
        tiraChaveOS(req());
        tipo(1);
        // The rebuilt table has no defaults.
        const auto semPadrao = [](Campos c) {
            c.insert(c.end(), {{"supervisao", "N"}, {"numarq", 0}, {"dataprocarq", ""}, {"Cod_veiculo", 0}});
            return c;
        };
        requerimento(200, 1, {{"cod_equipe", 5}});
        os(12, 200, semPadrao({{"observacao", "DA 200"}}));
        requerimento(100, 1, {{"cod_equipe", 5}});
        os(12, 100, semPadrao({{"observacao", "DA 100"}, {"situacao", k.situacaoDo100}}));
        for (int n : {100, 200})
            insere(req(), "Orcamento", {{"num_requerimento", n}, {"data_ref_requerimento", kRef},
                                        {"cod_servico_e_outros", n == 100 ? 10 : 11}, {"origem", 0}, {"num_os", 12},
                                        {"ano_os", kAno}, {"qtde", 1}, {"valor", 10}, {"Situacao", 2}});
        // The other order is out in a collector batch.
        req().exec("UPDATE OS SET numarq = 7, dataprocarq = ? WHERE num_os = 12 AND num_requerimento = ?",
                   {kRef, k.intocada});
        insere(req(), "OS_COLETOR_OS", {{"numarq", 7}, {"dataprocarq", kRef}, {"num_os", 12}, {"ano_os", kAno},
                                        {"situacao", 0}, {"baixada", 0}, {"tipo", 0}});
        insere(req(), "OS_AGENDAMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"cod_equipe", 5}, {"situacao", "A"}});
        cadastros();
        caixa::Roteiro roteiro;
        abre();
        preenche(12, false);
        janela->cmdAtualizar_Click();
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(req().scalar("SELECT situacao FROM OS_AGENDAMENTO WHERE num_os = 12").toString(), k.agenda);
        const auto ordem = [&](int numReq) {
            return req().scalar("SELECT situacao FROM OS WHERE num_os = 12 AND num_requerimento = ?", {numReq})
                       .toString()
                       .trimmed() +
                   "|" +
                   req().scalar("SELECT observacao FROM OS WHERE num_os = 12 AND num_requerimento = ?", {numReq})
                       .toString();
        };
        EXPECT_EQ(ordem(k.fechada), "4|SEM ACESSO");
        EXPECT_EQ(ordem(k.intocada), QString(k.intocada == 100 ? "2|DA 100" : "0|DA 200"));
        const auto equipe = [&](int numReq) {
            return conta(req(), "SELECT cod_equipe FROM Requerimento WHERE num_requerimento = ?", {numReq});
        };
        EXPECT_EQ(equipe(k.fechada), 0);
        EXPECT_EQ(equipe(k.intocada), 5);
        // Each order's own budget line: the closed one's written again from its list, the other's kept.
        for (int n : {100, 200}) {
            const db::Rows l = req().query("SELECT cod_servico_e_outros FROM Orcamento WHERE num_requerimento = ?", {n});
            ASSERT_EQ(l.size(), 1) << n;
            EXPECT_EQ(l.front().integer("cod_servico_e_outros"), n == 100 ? 10 : 11) << n;
        }
        EXPECT_EQ(conta(req(), "SELECT situacao FROM OS_COLETOR_OS WHERE num_os = 12"), 0);
        EXPECT_EQ(conta(req(), "SELECT numarq FROM OS WHERE num_os = 12 AND num_requerimento = ?", {k.intocada}), 7);
    }
}

// The two orders of a number issued twice closed at once: the window closes
// request 100's, another workstation request 200's as the window goes on
// after the schedule step. The schedule is held before each looks at the
// other order, so the second waits, then finds both closed and closes the
// schedule (PostgreSQL, without the hold: each saw the other's order still
// open, and the schedule stayed active).
TEST_F(CommitBaixa, TheTwoOrdersOfANumberIssuedTwiceClosedAtOnceCloseTheSchedule)
{
    tiraChaveOS(req());
    tipo(1);
    const Campos semPadrao{{"supervisao", "N"}, {"numarq", 0}, {"dataprocarq", ""}, {"Cod_veiculo", 0}};
    for (int n : {200, 100}) {
        requerimento(n, 1);
        os(12, n, semPadrao);
    }
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"cod_equipe", 5}, {"situacao", "A"}});
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "^DELETE FROM \\S*OS_Classif WHERE num_os", [&] { janela->cmdAtualizar_Click(); },
        [] {
            db::Connection &c = *estado().Conexao_Requerimento;
            db::Transaction t(c);
            c.exec("UPDATE OS SET situacao = '3' WHERE num_os = 12 AND ano_os = ? AND num_requerimento = 200 AND "
                   "data_ref_requerimento = ?",
                   {kAno, kRef});
            baixa::FechaAgendamento(c, "OS_AGENDAMENTO", "OS", {12, kAno, 200, kRef});
            t.commit();
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    for (const auto &[numReq, situacao] : {std::pair(100, "4"), std::pair(200, "3")})
        EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_requerimento = ?", {numReq}).toString(), situacao);
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS_AGENDAMENTO").toString(), "B");
}

// An order with no request (NULL key) closed while the number's other order
// is still open leaves the schedule to that order (the NULL key compared as
// unknown: the schedule was closed); alone, it closes its schedule.
TEST_F(CommitBaixa, AnOrderWithoutARequestClosesItsNumbersScheduleOnlyWhenNoOtherOrderIsOpen)
{
    struct Caso {
        const char *nome;
        QVariant fechada, outra; // the request of the order closed and of the other, if any
        const char *agenda;
    };
    const QVariant semPedido(QMetaType(QMetaType::Int)), nenhuma;
    for (const Caso &k : {Caso{"the other open", semPedido, 200, "A"}, Caso{"alone", semPedido, nenhuma, "B"},
                          Caso{"the other has none", 200, semPedido, "A"}}) {
        SCOPED_TRACE(k.nome);
        recomeca();
        tiraChaveOS(req());
        const auto ordem = [&](const QVariant &numReq) {
            insere(req(), "OS", {{"num_os", 12}, {"ano_os", kAno}, {"num_requerimento", numReq},
                                 {"data_ref_requerimento", numReq.isNull() ? QVariant() : QVariant(kRef)},
                                 {"situacao", "0"}, {"supervisao", "N"}, {"numarq", 0}, {"dataprocarq", ""}});
        };
        ordem(k.fechada);
        if (k.outra.isValid())
            ordem(k.outra);
        insere(req(), "OS_AGENDAMENTO", {{"num_os", 12}, {"ano_os", kAno}, {"cod_equipe", 5}, {"situacao", "A"}});
        db::Connection &c = req();
        db::Transaction t(c);
        baixa::FechaAgendamento(c, "OS_AGENDAMENTO", "OS",
                                {12, kAno, k.fechada, k.fechada.isNull() ? QVariant() : QVariant(kRef)});
        t.commit();
        EXPECT_EQ(req().scalar("SELECT situacao FROM OS_AGENDAMENTO").toString(), QString(k.agenda));
    }
}

TEST_F(CommitBaixa, TheNextRequestOfAnOrderedChainIsReleased)
{
    basico({}, {{"executar_ordenado", "S"}});
    requerimento(101, 1, {{"executar_ordenado", "S"}, {"num_requerimento_orig", 100}, {"data_ref_requerimento_orig", kRef},
                          {"OSconfirmada", "N"}});
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    janela->cmdAtualizar_Click();
    EXPECT_EQ(req().scalar("SELECT OSconfirmada FROM Requerimento WHERE num_requerimento = 101").toString(), "S");
}

// The dates survive a closing's reset where setting 26 (read with the hours
// setting) or the clerk's box says so. A closing that stops at its checks
// leaves the next reset to read the setting as it is then.
TEST_F(CommitBaixa, TheDatesSurviveAClosingAsSettingTwentySixSays)
{
    struct Caso {
        const char *c26;
        bool marcado, mantem;
    };
    for (const Caso &k : {Caso{"", false, false}, Caso{"NÃO", false, false}, Caso{"SIM", false, true},
                          Caso{"", true, true}}) {
        SCOPED_TRACE(std::string(k.c26) + (k.marcado ? " ticked" : ""));
        recomeca();
        basico();
        cadastros();
        r("CONTROLE", 26, u8(k.c26));
        caixa::Roteiro roteiro;
        abre();
        janela->chkManterData->setChecked(k.marcado);
        preenche(12, true);
        janela->cmdAtualizar_Click();
        ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(janela->MskData_OS_Executado->text().isEmpty(), !k.mantem);
        EXPECT_EQ(janela->MskData_OS_Termino->text().isEmpty(), !k.mantem);
    }
    // Stopped by the hours check while the setting keeps the dates; the
    // setting changed before the next reset.
    caixa::Roteiro roteiro;
    r("CONTROLE", 26, "SIM");
    janela->chkManterData->setChecked(false);
    req().exec("UPDATE OS SET situacao = '0' WHERE num_os = 12");
    preenche(12, true);
    janela->mskHoraInicio->clear();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(situacaoOS(), "0");
    ASSERT_EQ(roteiro.textos().filter(u8("hora de início e término")).size(), 1) << roteiro.textos().join("|").toStdString();
    r("CONTROLE", 26, "");
    janela->Limpar_Variaveis();
    EXPECT_TRUE(janela->MskData_OS_Executado->text().isEmpty());
}

// Answering No to the cancellation question rolls back every row the
// closing wrote, on both databases (the audit of changed columns too).
TEST_F(CommitBaixa, ARefusedClosingLeavesNoRowInEitherDatabase)
{
    vistorias("02S00", 95, 1);
    cadastros();
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::No);
    abre();
    preenche(12, false);
    janela->Atualiza_Valores(u8("Inclusão"), 10, db::Dinheiro::deTexto("1"));
    const int auditorias = conta(contas(), "SELECT COUNT(*) FROM auditoria");
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains(u8("O sistema irá cancelar o requerimento")));
    EXPECT_EQ(situacaoOS(), "0");
    EXPECT_EQ(situacaoReq(), 95);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_IMPEDIMENTO"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Classif"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento"), 0);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM auditoria"), auditorias);
    EXPECT_EQ(req().transactionDepth(), 0);
}

// The cancellation question comes with the closing rolled back: another
// workstation saves the same request at once while it waits. The closing
// is then done again with the answer, asked once.
TEST_F(CommitBaixa, AnotherWorkstationSavesTheRequestWhileTheCancellationQuestionWaits)
{
    for (int resposta : {caixa::Yes, caixa::No}) {
        SCOPED_TRACE(resposta);
        recomeca();
        vistorias("02S00", 95, 1);
        cadastros();
        SegundaEstacao outra(params);
        caixa::Roteiro roteiro;
        // Nothing frees a lock while the question waits on this thread: had
        // the closing kept it, the other save would run out of its lock wait.
        bool gravou = false;
        roteiro.aoMostrar([&](const caixa::Registro &b) {
            if (!b.texto.contains(u8("O sistema irá cancelar o requerimento")))
                return;
            try {
                db::Transaction tr(outra.req());
                outra.req().exec("UPDATE Requerimento SET observacaoReq = 'OUTRA' WHERE num_requerimento = 100");
                tr.commit();
                gravou = true;
            } catch (const std::exception &) {
            }
            roteiro.responde(resposta);
        });
        abre();
        preenche(12, false);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
        EXPECT_TRUE(gravou);
        EXPECT_EQ(situacaoReq(), resposta == caixa::Yes ? 7 : 95);
        EXPECT_EQ(situacaoOS(), resposta == caixa::Yes ? "4" : "0");
        EXPECT_EQ(req().scalar("SELECT observacaoReq FROM Requerimento WHERE num_requerimento = 100").toString(),
                  "OUTRA");
        EXPECT_EQ(req().transactionDepth(), 0);
    }
}

// Inside a batch's own transaction the commit is a savepoint: the caller's
// rollback takes the closing with it.
TEST_F(CommitBaixa, InsideACallersTransactionTheCallerDecides)
{
    basico();
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    for (bool confirma : {false, true}) {
        preenche(12, true);
        {
            db::Transaction chamador(req());
            janela->cmdAtualizar_Click();
            EXPECT_EQ(req().transactionDepth(), 1);
            EXPECT_EQ(situacaoOS(), "3");
            if (confirma)
                chamador.commit();
        }
        EXPECT_EQ(situacaoOS(), confirma ? "3" : "0");
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), confirma ? 4 : 0);
    }
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
}

// A remote result applied: the critique says so and the flags tell the
// reader it was applied.
TEST_F(CommitBaixa, ARemoteResultAppliedIsReportedAsSuch)
{
    basico();
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->vUsaReqRemoto = janela->vBaixaReqRemoto = true;
    janela->criaTabelaCritica(); // as the run of returns does first
    janela->vOSRemota = "00001220243";
    // The reading critique tied to the order is closed with it.
    insereComBrancos(contas(), "Critica_leitura", {{"Cod_ligacao", 0}, {"Situacao", 0}});
    const int critica = contas().scalar("SELECT MAX(Cod_critica) FROM Critica_leitura").toInt();
    insere(contas(), "Critica_leitura_OS", {{"Cod_critica", critica}, {"Num_OS", 12}, {"Ano_OS", kAno}});
    janela->cmdAtualizar_Click();
    EXPECT_EQ(contas().scalar("SELECT Situacao FROM Critica_leitura WHERE Cod_critica = ?", {critica}).toInt(), 2);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(criticas(), QStringList{"O.S. baixada com sucesso."});
    EXPECT_EQ(req().scalar("SELECT campo01 FROM " + janela->vTabelaTemporaria).toString(), "000012.2024-3");
    EXPECT_TRUE(janela->vBaixaRemotaOK);
    EXPECT_FALSE(janela->vErroBaixaRemota);
    EXPECT_EQ(situacaoOS(), "3");
}

// A database failure in the middle, given up by the clerk: nothing stays,
// the clerk is told, and the window is ready again.
TEST_F(CommitBaixa, AFailedClosingLeavesNoRowInEitherDatabase)
{
    basico({}, {}, {{"observacao", "ANTES"}});
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    // The other tabs' step fails: its first table is gone.
    req().exec("DROP TABLE OS_Adicional01");
    const int auditorias = conta(contas(), "SELECT COUNT(*) FROM auditoria");
    roteiro.responde(caixa::Cancel);
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(roteiro.quantas(), 2) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(roteiro.ultima().texto, "Processo interrompido...!");
    EXPECT_TRUE(janela->vvRetornoBaixaOSErro);
    EXPECT_EQ(situacaoOS(), "0");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_IMPEDIMENTO"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_Classif"), 0);
    EXPECT_EQ(req().scalar("SELECT cod_equipe FROM Requerimento WHERE num_requerimento = 100").toInt(), 0);
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM auditoria"), auditorias);
    EXPECT_EQ(req().transactionDepth(), 0);
}

// Two workstations close one order: the second waits for the first's row
// and works on its result (its impediment stays, the audit sees its text).
// The window holds nothing while an order is shown. The second clerk's
// commit waits for the first one's, finds the order closed since its load
// and is told, writing nothing; loaded again, the order may be closed over.
TEST_F(CommitBaixa, TheSecondClerkIsToldOfAClosingCommittedSinceTheLoadAndWritesNothing)
{
    basico({}, {}, {{"observacao", "ANTES"}});
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    std::atomic<bool> segura{false};
    std::thread estacao([&] {
        db::Params p = params;
        p.applicationTag = "ESTACAO2";
        db::Connection c(p, "REQUERIM", "CONTAS");
        c.open();
        db::Transaction t(c);
        c.query("SELECT * FROM OS WHERE num_os = 12 AND ano_os = 2024" + c.dialect().forUpdate());
        c.exec("UPDATE OS SET observacao = 'PRIMEIRA', situacao = '4' WHERE num_os = 12 AND ano_os = 2024");
        c.exec("INSERT INTO OS_IMPEDIMENTO (num_os, ano_os, cod_impedimento) VALUES (12, 2024, 6)");
        segura = true;
        QThread::msleep(400);
        t.commit();
    });
    while (!segura)
        QThread::msleep(5);
    janela->cmdAtualizar_Click();
    estacao.join();
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("Esta OS foi baixada ou alterada em outra estação")))
        << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_IMPEDIMENTO WHERE num_os = 12"), 1);
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString(), "PRIMEIRA");
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM auditoria WHERE Operacao = 312"), 0);

    roteiro.limpa();
    preenche(12, false);
    janela->cmdAtualizar_Click();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_IMPEDIMENTO WHERE num_os = 12"), 2);
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString(), "SEM ACESSO");
    EXPECT_EQ(contas().scalar("SELECT AltCad_Antigo FROM auditoria WHERE Operacao = 312 AND AltCad_CampoModif = "
                              "'observacao'").toString(),
              "PRIMEIRA");
}

// The order's request concluded, cancelled or transferred on another
// workstation after the order was loaded here: the closing is refused from
// the request held, telling the clerk that a correction would now only be
// filed; nothing is written. Loaded again, the load's own warning is shown.
// A request moved on to another state elsewhere (its closing rules decided
// from the state loaded) is refused naming what it is now.
TEST_F(CommitBaixa, ARequestConcludedElsewhereSinceTheLoadRefusesTheClosing)
{
    const char *arquivada = "ATENÇÃO...! O requerimento desta OS foi concluído";
    const struct {
        const char *nome, *outra, *aviso;
    } casos[] = {
        {"transferred", "UPDATE Requerimento SET Situacao = 5, ArqGeradoContasConsumo = 'S' WHERE num_requerimento = 100",
         arquivada},
        {"cancelled", "UPDATE Requerimento SET Situacao = 7 WHERE num_requerimento = 100", arquivada},
        {"moved on", "UPDATE Requerimento SET Situacao = 4 WHERE num_requerimento = 100",
         "O requerimento 000100.03/2024 foi alterado em outra estação: agora está com O.S executada. Nada foi feito."},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        basico({}, {}, {{"observacao", "ANTES"}});
        cadastros();
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        const QString antes = situacaoOS();
        const int req0 = situacaoReq();
        {
            SegundaEstacao b(params);
            b.req().exec(k.outra);
        }
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
        EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8(k.aviso))) << roteiro.ultima().texto.toStdString();
        EXPECT_EQ(situacaoOS(), antes);
        EXPECT_NE(situacaoReq(), req0);
        EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString(), "ANTES");
        EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM auditoria WHERE Operacao = 312"), 0);
    }
}

// A clerk of another workstation has the order's request open for change
// (its hold, a lease on SQLite): the closing is refused as a locked row
// naming that workstation, its box shown with nothing written and nothing
// held; Retry once the hold is let go closes the order.
TEST_F(CommitBaixa, AClosingHonoursAnotherWorkstationsHoldOnTheRequest)
{
    basico({}, {}, {{"observacao", "ANTES"}});
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    SegundaEstacao outra(params);
    auto dela = std::make_unique<db::Reserva>(outra.req());
    ASSERT_TRUE(dela->segura("Requerimento", "num_requerimento = 100"));
    bool livre = false;
    roteiro.aoMostrar([&](const caixa::Registro &b) {
        if (!dela || !b.texto.contains(u8("bloqueado")))
            return;
        livre = req().transactionDepth() == 0 &&
                req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString() == "ANTES";
        dela->libera();
        dela.reset();
        roteiro.responde(caixa::Retry);
    });
    janela->cmdAtualizar_Click();
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.contains("ESTACAO2")) << roteiro.ultima().texto.toStdString();
    EXPECT_TRUE(livre);
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString(), "SEM ACESSO");
    EXPECT_EQ(req().transactionDepth(), 0);
}

// Follow-up requests are confirmed one by one before anything is written;
// after the commit the next inspection and then the follow-up are printed.
TEST_F(CommitBaixa, FollowUpsAreConfirmedFirstAndPrintedAfterTheNextInspection)
{
    basico();
    cadastros();
    r("CONTROLE", 50, "SIM");
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    for (const char *l : {"LIGAR#JOSE$OBS UM@007", "CORTAR#ANA$OBS DOIS@008", "RELIGAR#RUI$@009"})
        janela->lstTipo_RequerimentoOS->addItem(l);
    janela->lstTipo_RequerimentoOS->setEnabled(true);
    QStringList criados, impressos;
    janela->ganchosCommit.CriaRequerimento_OS = [&](db::Connection &c, int tipo, const QString &descricao,
                                                    const QString &solicitante, const QString &obs) {
        EXPECT_GT(c.transactionDepth(), 0);
        criados << QString("%1 %2 %3 %4").arg(tipo).arg(descricao, solicitante, obs);
        janela->vNumReqNovo = 555;
        janela->vDataRefNovo = "202403";
        return true;
    };
    registraAcaoValor("FrmOS_Impressao", [&](const QString &n) { impressos << n; });
    // Emission, next inspection, then Yes / No + "confirmado" / No + nothing.
    roteiro.responde(caixa::Yes).responde(caixa::Yes).responde(caixa::Yes).responde(caixa::No).responde(caixa::No);
    roteiro.respondeTexto("confirmado").respondeTexto("");
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    orders::Registra();
    EXPECT_EQ(roteiro.quantas(), 7) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(criados, (QStringList{"7 LIGAR JOSE OBS UM", "9 RELIGAR RUI "}));
    EXPECT_EQ(impressos, (QStringList{"100032024", "555032024"}));
    EXPECT_EQ(situacaoOS(), "3");

    // Answering No to the emission question ends before anything is written.
    recomeca();
    basico();
    cadastros();
    abre();
    preenche(12, true);
    janela->lstTipo_RequerimentoOS->addItem("LIGAR#JOSE$OBS UM@007");
    janela->lstTipo_RequerimentoOS->setEnabled(true);
    roteiro.limpa();
    roteiro.responde(caixa::No);
    janela->cmdAtualizar_Click();
    EXPECT_EQ(roteiro.ultima().texto, "Processo interrompido!");
    EXPECT_EQ(situacaoOS(), "0");
}

// A closing and the supervisor's change of the same order at once, the
// change run as the closing goes for the request: the closing holds the
// request before the order, as the change does, so both end (PostgreSQL:
// each held one and waited for the other).
TEST_F(CommitBaixa, AClosingAndAVerdictChangeOfItsOrderAtOnceBothEnd)
{
    basico();
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    rqtest::SegundaEstacao b(params);
    const rqtest::Intercalado r = rqtest::intercala(
        b, "rq_rowid, \\* FROM Requerimento WHERE|FROM \\S*Requerimento WHERE .* FOR UPDATE",
        [&] { janela->cmdAtualizar_Click(); },
        [] {
            EXPECT_EQ(supervisao::MudaSituacaoOS(*estado().Conexao_Requerimento, 12, kAno,
                                                 supervisao::OpcaoSituacaoOS::Nenhuma, "x"),
                      supervisao::ResultadoSituacaoOS::Alterada);
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString(), "SEM ACESSO");
    EXPECT_EQ(req().transactionDepth(), 0);
}

namespace {

// Orders 12 and 13 (of requests 100 and 200) open in collector batch 7.
class BaixaNoLote : public CommitBaixa {
public:
    void SetUp() override
    {
        CommitBaixa::SetUp();
        basico();
        cadastros();
        requerimento(200, 1);
        os(13, 200);
        for (int n : {12, 13}) {
            req().exec("UPDATE OS SET numarq = 7, dataprocarq = ? WHERE num_os = ?", {kRef, n});
            insere(req(), "OS_COLETOR_OS", {{"numarq", 7}, {"dataprocarq", kRef}, {"num_os", n}, {"ano_os", kAno},
                                            {"situacao", 0}, {"baixada", 0}, {"tipo", 0}});
        }
        insere(req(), "Os_coletor", {{"numarq", 7}, {"dataprocarq", kRef}, {"os_exec", 0}, {"os_nexec", 0},
                                     {"os_indeferida", 0}, {"situacao", 0}, {"os_qtde", 2}, {"num_coletor", 1},
                                     {"os_emexec", 0}});
    }
    int abertasNoLote() { return conta(req(), "SELECT COUNT(*) FROM OS_COLETOR_OS WHERE situacao <> 2"); }
    int situacaoLote() { return conta(req(), "SELECT situacao FROM Os_coletor"); }
};

} // namespace

// The closing marks its order's collector items by the order alone: years
// of other batches' items are not read for it (the statement as the
// window sends it).
TEST_F(BaixaNoLote, TheClosingFindsItsOrdersCollectorItemsByTheOrderNotAmongEveryBatchs)
{
    req().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "INSERT INTO OS_COLETOR_OS (numarq, dataprocarq, num_os, ano_os, situacao, baixada, tipo) "
               "SELECT 100 + i / 50, ?, 1000 + i, ?, 2, 1, 0 FROM n",
               {kRef, kAno});
    req().exec("ANALYZE");
    struct Guarda : db::Observer {
        QString sql;
        void before(db::Connection &, const QString &s) override
        {
            static const QRegularExpression re("^UPDATE \\S*os_coletor_os SET situacao = 2 WHERE num_os",
                                               QRegularExpression::CaseInsensitiveOption);
            if (re.match(s).hasMatch())
                sql = s;
        }
        void after(db::Connection &) override {}
        void waiting(db::Connection &) override {}
    } guarda;
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    db::setObserver(&guarda);
    const auto solta = qScopeGuard([] { db::setObserver(nullptr); });
    janela->cmdAtualizar_Click();
    db::setObserver(nullptr);
    ASSERT_FALSE(guarda.sql.isEmpty());
    EXPECT_EQ(abertasNoLote(), 1); // order 13's, the other order of the batch
    const QString plano = planoDe(req(), guarda.sql, {12, kAno, 100, kRef}, LeituraInteira::Livre);
    EXPECT_FALSE(plano.contains(QRegularExpression(R"(Seq Scan on os_coletor_os|(^|\n)SCAN os_coletor_os(\n|$))")))
        << plano.toStdString();
}

// An order of a collector batch closed by hand through the window while
// another workstation closes the batch for good, the batch's closing run as
// the window marks the order's batch row: the batch's closing takes the
// batch's orders before the batch, as the window holds its order before the
// batch's rows, so one waits for the other (PostgreSQL: each held what the
// other went for). The order keeps its closing and is not written off; the
// batch's other open order is, once.
TEST_F(BaixaNoLote, AnOrderClosedByHandWhileItsBatchIsClosedForGoodBothEnd)
{
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    SegundaEstacao b(params);
    retorno::LoteEncerramento lote;
    lote.numarq = 7;
    lote.dataprocarq = kRef;
    int baixadas = -1;
    const Intercalado r = intercala(
        b, "^UPDATE \\S*os_coletor_os SET situacao = 2 WHERE num_os", [&] { janela->cmdAtualizar_Click(); },
        [&] { baixadas = retorno::EncerraLote(*estado().Conexao_Requerimento, lote, "07/03/2024 10:00:00"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(situacaoOS(), "4");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = 12"), 4); // the team's four members, once
    EXPECT_EQ(baixadas, 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_COLETORBAIXA_PROBL WHERE num_os = 12"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_COLETORBAIXA_PROBL WHERE num_os = 13"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS WHERE numarq <> 0"), 0);
    EXPECT_EQ(abertasNoLote(), 0);
    EXPECT_EQ(situacaoLote(), 1);
    EXPECT_EQ(req().transactionDepth(), 0);
}

// The hand closing of a batch's last open order marks the batch closed by
// hand only while the batch is open (0): one being processed (3) or
// received (1) keeps its state and note, and so its place in the list of
// batches to receive.
TEST_F(BaixaNoLote, TheLastOpenOrderClosedByHandMarksTheBatchOnlyWhileItIsOpen)
{
    const struct {
        int antes;
        const char *obs;
        int depois;
        const char *obsDepois;
    } casos[] = {{0, "", 2, "O.S´s BAIXADAS MANUALMENTE"}, {3, "EM PROCESSO", 3, "EM PROCESSO"}, {1, "RECEBIDO", 1, "RECEBIDO"}};
    for (const auto &k : casos) {
        SCOPED_TRACE(k.antes);
        recomeca();
        req().exec("UPDATE OS_COLETOR_OS SET situacao = 2 WHERE num_os = 13");
        req().exec("UPDATE Os_coletor SET situacao = ?, obs = ?", {k.antes, QString(k.obs)});
        caixa::Roteiro roteiro;
        abre();
        preenche(12, false);
        janela->cmdAtualizar_Click();
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(situacaoOS(), "4");
        EXPECT_EQ(abertasNoLote(), 0);
        EXPECT_EQ(situacaoLote(), k.depois);
        EXPECT_EQ(req().scalar("SELECT obs FROM Os_coletor").toString(), u8(k.obsDepois));
    }
}

// The batch's last two open orders, one closed by hand through the window
// and one cancelled from the collector monitoring on another workstation
// at once: the window holds the batch before it looks for open orders, so
// the one that commits last finds none and marks the batch (PostgreSQL:
// each looked while the other's order was still uncommitted, and neither
// marked it).
TEST_F(BaixaNoLote, TheLastTwoOrdersOfABatchEndedAtOnceLeaveTheBatchMarked)
{
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    SegundaEstacao b(params);
    bool cancelou = false;
    const Intercalado r =
        intercala(b, "^SELECT 1 FROM \\S*os_coletor_os WHERE situacao IN", [&] { janela->cmdAtualizar_Click(); },
                  [&] { cancelou = coletor::Cancela_OSColetor("000013.2024-3", false); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(cancelou);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(situacaoOS(), "4");
    EXPECT_EQ(abertasNoLote(), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS WHERE numarq <> 0"), 0);
    EXPECT_EQ(situacaoLote(), 2);
    EXPECT_EQ(req().transactionDepth(), 0);
}

// An order closed by hand while another workstation cancels it from the
// collector monitoring, the cancelling run once the closing holds the
// order's request: the cancelling holds the request before the order too,
// so it waits for the closing and then finds the order no longer at the
// collector (PostgreSQL, the cancelling holding the order first: it waited
// for the request, the closing for the order, a deadlock).
TEST_F(BaixaNoLote, AnOrderCancelledFromTheCollectorWhileItIsClosedByHandWaitsAndFindsItClosed)
{
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    SegundaEstacao b(params);
    bool cancelou = true;
    const Intercalado r = intercala(
        b, "\\* FROM \\S*OS WHERE num_os = \\? AND ano_os = \\? AND num_requerimento",
        [&] { janela->cmdAtualizar_Click(); }, [&] { cancelou = coletor::Cancela_OSColetor("000012.2024-3", false); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_FALSE(cancelou);
    ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("Não foi encontrado nenhum registro de envio")));
    EXPECT_EQ(situacaoOS(), "4");
    EXPECT_EQ(conta(req(), "SELECT situacao FROM OS_COLETOR_OS WHERE num_os = 12"), 2);
    EXPECT_EQ(conta(req(), "SELECT situacao FROM OS_COLETOR_OS WHERE num_os = 13"), 0);
    EXPECT_EQ(situacaoLote(), 0);
    EXPECT_EQ(req().transactionDepth(), 0);
}

namespace {

// One order of batch 7's return file applied as a run applies each order
// on PostgreSQL: a unit of its own transaction, the order's request, the
// order and its rows, then the batch's row held last and the order's
// counters added to it. `e` is the run's model on the second workstation
// (its critique table made there).
void aplicaDoArquivo(EstadoBaixa &e, int numOS)
{
    retorno::JanelaImportacao j;
    retorno::imp::Execucao x(e, *estado().Conexao_Requerimento, j);
    x.lote = 7;
    x.mes = BaixaTeste::kRef;
    retorno::ArquivoRetorno arquivo;
    x.fonte = retorno::FonteLinhas{&arquivo, 0, {}, {}};
    if (!retorno::imp::Comeca(x, false, "24030007.SOS"))
        throw std::runtime_error("Comeca");
    CamposD10 d;
    d.chave = zeros(numOS, 6) + "20243";
    db::Transaction t(x.c);
    const retorno::imp::Contadores antes = x.n;
    retorno::imp::AplicaOSNoLote(x, retorno::LeLinhaD10(linhaD10(d), "0007"), 1, 1);
    retorno::imp::SomaContadoresLote(x, antes, x.n);
    t.commit();
}

} // namespace

// An order closed by hand while another workstation's return file applies
// the next order of its execution chain, of the same batch: the closing
// releases that order's request before it holds the batch's row, as the
// return's unit holds that request before the batch's row, so neither waits
// for the other (PostgreSQL: a closing holding the batch's row first went
// for the request the return held, which waited for the batch's row). The
// batch is marked only when the closing found no open order left in it;
// the return's counters are added to it either way.
TEST_F(BaixaNoLote, AnOrderClosedByHandWhileAReturnAppliesTheNextOfItsChainBothEnd)
{
    req().exec("UPDATE Requerimento SET executar_ordenado = 'S' WHERE num_requerimento = 100");
    req().exec("UPDATE Requerimento SET num_requerimento = 101, executar_ordenado = 'S', OSconfirmada = 'N', "
               "num_requerimento_orig = 100, data_ref_requerimento_orig = ? WHERE num_requerimento = 200",
               {kRef});
    req().exec("UPDATE OS SET num_requerimento = 101 WHERE num_os = 13");
    caixa::Roteiro roteiro;
    abre();
    preenche(12, false);
    SegundaEstacao b(params);
    EstadoBaixa e;
    e.vData_RefProc = "202404";
    e.vOSDivideNatureza = "N";
    e.vTabelaTemporaria = b.como([] { return Trata_TabelaTemp(false, true, {}); });
    const Intercalado r = intercala(b, "^UPDATE \\S*Requerimento SET OSconfirmada", [&] { janela->cmdAtualizar_Click(); },
                                    [&] { aplicaDoArquivo(e, 13); });
    EXPECT_TRUE(r.parou);
    // SQLite: the return waits for the closing's transaction and applies its order after it.
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(situacaoOS(12), "4");
    EXPECT_EQ(situacaoOS(13), "3");
    EXPECT_EQ(req().scalar("SELECT OSconfirmada FROM Requerimento WHERE num_requerimento = 101").toString(), "S");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_COLETOR_OS WHERE situacao IN (0, 3, 4)"), 0);
    // PostgreSQL: the return's order was in when the closing looked.
    EXPECT_EQ(situacaoLote(), usaPostgres() ? 2 : 0);
    EXPECT_EQ(conta(req(), "SELECT os_exec FROM Os_coletor"), 1);
    EXPECT_EQ(req().transactionDepth(), 0);
    b.como([&] { Trata_TabelaTemp(false, false, e.vTabelaTemporaria); });
}
