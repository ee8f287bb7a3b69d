// Follow-up requests of a closing: the frame's list, the clerk's
// confirmation of each line, and the requests, protocols and orders written
// with the closing (or not at all).

#include "baixa_commit_teste.h"
#include "harness/textos.h"
#include "orders/closing/baixa_seguintes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace rq;
using namespace rqtest;

class SeguintesBaixa : public CommitBaixa {
public:
    void cenario()
    {
        basico({}, {{"Cod_ligacao", 77}, {"telefone", "3333-0000"}, {"end_servico", 12}, {"dv_requerimento", 5}},
               {{"observacao", "COBRAR [&]"}});
        cadastros();
        tipo(5, {{"Descricao", "RELIGACAO"}, {"tipo", 2}, {"emite_os", "S"}, {"emite_protocolo", "N"}});
        tipo(6, {{"Descricao", "AVISO"}, {"tipo", 3}, {"emite_os", "S"}, {"emite_protocolo", "N"}});
        tipo(7, {{"Descricao", "conserto de calcada"}, {"tipo", 2}, {"emite_os", "S"}, {"emite_protocolo", "S"},
                 {"Informa_Contas_e_Consumo", "A"}, {"emite_Conta", "N"}});
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 500 WHERE indice = 1");
        req().exec("UPDATE UltNum_OrdemServico SET Num_os = 10 WHERE indice = 1");
        req().exec("DELETE FROM UltNum_Protocolo");
        insere(req(), "Orcamento", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                                    {"cod_servico_e_outros", 10}, {"origem", 0}, {"num_os", 12}, {"ano_os", kAno},
                                    {"Situacao", 2}});
    }
    void adiciona(int tipo, int membro, const QString &obs)
    {
        janela->cmbRequerimento->setCurrentIndex(janela->cmbRequerimento->findData(tipo));
        janela->CmbSolicitante->setCurrentIndex(janela->CmbSolicitante->findData(membro));
        janela->txtObservacao_OS->setText(obs);
        janela->cmdAdicionarRequerimento_Click();
    }
    int novos() { return conta(req(), "SELECT COUNT(*) FROM Requerimento WHERE num_requerimento_orig = 100"); }
};

// Three lines: confirmed, refused by typing "confirmado", and an empty box
// (which creates). No closed month refuses the first, a failure of the last
// rolls everything back; given again, two requests with their order and
// protocol are written.
TEST_F(SeguintesBaixa, FollowUpsAreWrittenWithTheClosingOrNotAtAll)
{
    cenario();
    caixa::Roteiro roteiro;
    abre();
    for (const QString recusa : {u8("Data do último fechamento não cadastrado"),
                                 u8("Erro na busca do último número do protocolo"), QString()}) {
        SCOPED_TRACE(recusa.toStdString());
        const bool falha = !recusa.isEmpty();
        if (!falha)
            insere(req(), "UltNum_Protocolo", {{"indice", 1}, {"Num_Protocolo", 40}});
        roteiro.limpa();
        preenche(12, true);
        janela->ChkHabilitarOSrelacionada->setChecked(true);
        janela->ChkHabilitarOSrelacionada_Click();
        janela->vData_RefProc = recusa.startsWith("Data") ? QString() : QString("202404");
        ASSERT_GE(janela->cmbRequerimento->findData(7), 0);
        EXPECT_EQ(janela->cmbRequerimento->itemText(janela->cmbRequerimento->findData(7)).right(3), "007");
        janela->lstTipo_RequerimentoOS->clear();
        adiciona(5, 1, "trocar cavalete");
        adiciona(6, 2, "");
        roteiro.limpa();
        adiciona(6, 2, "DE NOVO"); // the same type again is refused
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_EQ(roteiro.ultima().texto,
                  u8("Atenção!!!\r\nEste requerimento já está inserido na listagem para lançamento. Verifique!"));
        // A line as the register pre-fills it: no solicitor.
        janela->lstTipo_RequerimentoOS->addItem("conserto de calcada" + QString(200, ' ') + "#-$-@007");
        ASSERT_EQ(janela->lstTipo_RequerimentoOS->count(), 3);
        EXPECT_TRUE(janela->lstTipo_RequerimentoOS->item(1)->text().contains("$-@006"));

        roteiro.limpa();
        // The emission question, then one confirmation per line.
        roteiro.responde(caixa::Yes).responde(caixa::Yes).responde(caixa::No).respondeTexto("confirmado").responde(caixa::No).respondeTexto("");
        janela->cmdAtualizar_Click();
        if (falha) {
            EXPECT_TRUE(roteiro.textos().join("|").contains(recusa))
                << roteiro.textos().join("|").toStdString();
            EXPECT_EQ(situacaoOS(), "0");
            EXPECT_EQ(novos(), 0);
            EXPECT_EQ(conta(req(), "SELECT Num_requerimento FROM UltNum_requerimento"), 500);
            EXPECT_EQ(conta(req(), "SELECT Num_os FROM UltNum_OrdemServico"), 10);
            continue;
        }
        ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
    }
    const db::Rows r = req().query("SELECT * FROM Requerimento WHERE num_requerimento_orig = 100 ORDER BY "
                                   "num_requerimento");
    ASSERT_EQ(r.size(), 2);
    // First line: its own solicitor, an order numbered past the year's highest.
    EXPECT_EQ(r[0].integer("num_requerimento"), 501);
    EXPECT_EQ(r[0].text("data_ref_requerimento"), "202404");
    EXPECT_EQ(r[0].integer("Tipo_requerimento"), 5);
    EXPECT_EQ(r[0].text("nome_requerente"), "MEMBRO 1 (VIA BAIXA OS)");
    EXPECT_EQ(r[0].text("telefone"), "3333-0000");
    EXPECT_EQ(r[0].text("Observacao"), "trocar cavalete");
    EXPECT_EQ(r[0].integer("Situacao"), 3);
    EXPECT_EQ(r[0].integer("Num_Protocolo"), 0); // no protocol for this type
    EXPECT_EQ(r[0].text("observacaoReq"),
              u8("REQUERIMENTO DISPARADO AUTOMATICAMENTE PELO SISTEMA NA BAIXA DA OS. DO REQUERIMENTO DE NÚMERO: "
                 "00100/032024-5"));
    // Third line: "-" takes the source's requester and no documents.
    EXPECT_EQ(r[1].integer("Tipo_requerimento"), 7);
    EXPECT_EQ(r[1].text("nome_requerente"), u8("JOSÉ DA SILVA"));
    EXPECT_EQ(r[1].text("telefone"), "");
    EXPECT_EQ(r[1].text("documentos_apresentados"), "-");
    EXPECT_EQ(r[1].integer("Num_Protocolo"), 41);
    const db::Rows os = req().query("SELECT num_os, natureza, situacao, num_requerimento FROM OS WHERE ano_os = 2024 "
                                    "AND num_requerimento > 100 ORDER BY num_os");
    ASSERT_EQ(os.size(), 2);
    EXPECT_EQ(os[0].integer("num_os"), 14); // the counter (10) lagged behind 12
    EXPECT_EQ(os[0].text("natureza"), "RELIGACAO");
    EXPECT_EQ(os[1].integer("num_os"), 15);
    EXPECT_EQ(os[1].text("situacao").trimmed(), "0");
    const db::Rows p = req().query("SELECT * FROM Protocolo");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].integer("num_protocolo"), 41);
    EXPECT_EQ(p[0].text("Assunto"), "CONSERTO DE CALCADA");
    EXPECT_EQ(p[0].text("Prefixo_num"), "00502-2024");
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM auditoria WHERE operacao = 8"), 2);
    // The "A" follow-up was judged on itself: the closed order keeps its marks.
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString().trimmed(), "COBRAR [&]");
    EXPECT_EQ(conta(req(), "SELECT Situacao FROM Orcamento"), 2);
}

// The frame's remove and detail boxes.
TEST_F(SeguintesBaixa, LinesAreRemovedOnConfirmationAndShowTheirDetails)
{
    cenario();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->lstTipo_RequerimentoOS->clear();
    janela->cmdExcluirRequerimento_Click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(roteiro.ultima().texto, u8("Nenhum requerimento adicionado. Verifique...!"));
    adiciona(5, 3, "");
    janela->lstTipo_RequerimentoOS->setCurrentRow(0);
    roteiro.limpa();
    janela->lstTipo_RequerimentoOS_DblClick();
    EXPECT_EQ(roteiro.ultima().texto,
              u8("Nova OS solicitada:\r\n\r\nRequerimento: RELIGACAO\r\nSolicitante: MEMBRO 3\r\nObs.: -"));
    roteiro.responde(caixa::No);
    janela->cmdExcluirRequerimento_Click();
    EXPECT_EQ(janela->lstTipo_RequerimentoOS->count(), 1);
    roteiro.responde(caixa::Yes);
    janela->cmdExcluirRequerimento_Click();
    EXPECT_EQ(janela->lstTipo_RequerimentoOS->count(), 0);
}

// The reset leaves the type list as it was; the clerk reaching it (its box
// focused, or the frame ticked on) finds a type added since the load.
TEST_F(SeguintesBaixa, ATypeAddedAfterTheLoadIsOfferedWhenTheClerkReachesTheList)
{
    for (const bool marca : {false, true}) {
        SCOPED_TRACE(marca);
        cenario();
        caixa::Roteiro roteiro;
        abre();
        tipo(8, {{"Descricao", "VAZAMENTO"}, {"tipo", 2}, {"emite_os", "S"}, {"emite_protocolo", "N"}});
        preenche(12, true);
        QComboBox *tipos = janela->cmbRequerimento;
        EXPECT_LT(tipos->findData(8), 0);
        if (marca) {
            janela->ChkHabilitarOSrelacionada->setChecked(true);
            janela->ChkHabilitarOSrelacionada_Click();
        } else {
            QFocusEvent foco(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(tipos, &foco);
        }
        EXPECT_GE(tipos->findData(8), 0);
        EXPECT_EQ(tipos->currentIndex(), -1);
        recomeca();
    }
}

// The box as the last closing of the window left it acts at the opening as
// a click on it would: ticked, the frame shows and its controls are on;
// unticked, the frame is hidden and its controls off. The box itself stays
// in reach either way, so the clerk can tick it again.
TEST_F(SeguintesBaixa, TheOpeningLeavesTheFrameAsAClickOnTheBoxWould)
{
    const auto quadro = [this] {
        std::vector<bool> v{!janela->FrameOS->isHidden()};
        for (QWidget *w : std::initializer_list<QWidget *>{janela->lstTipo_RequerimentoOS, janela->CmbSolicitante,
                                                           janela->txtObservacao_OS, janela->cmdMaximizar,
                                                           janela->cmdMinimizar})
            v.push_back(w->isEnabled());
        return std::make_pair(v, janela->LstOS_Classif->maximumHeight());
    };
    for (const bool ticado : {true, false}) {
        SCOPED_TRACE(ticado);
        r("OSBAIXA", 4, ticado ? "S" : "N");
        abre();
        EXPECT_EQ(janela->ChkHabilitarOSrelacionada->isChecked(), ticado);
        const auto aberta = quadro();
        EXPECT_EQ(aberta.first, std::vector<bool>(6, ticado));
        EXPECT_TRUE(janela->ChkHabilitarOSrelacionada->isVisibleTo(janela));
        // Off and on again, or on and off again: back where the opening left it.
        janela->ChkHabilitarOSrelacionada->click();
        EXPECT_EQ(quadro().first, std::vector<bool>(6, !ticado));
        EXPECT_TRUE(janela->ChkHabilitarOSrelacionada->isVisibleTo(janela));
        janela->ChkHabilitarOSrelacionada->click();
        EXPECT_EQ(quadro(), aberta);
        fecha();
    }
}

TEST(LinhaSeguinte, ALineNeedsATypeAndARequesterAndATypeNotListedYet)
{
    const QVector<qint64> naLista{7, 1012};
    const struct {
        bool tipo, solicitante;
        qint64 codigo;
        const char *recusa; // its start
        bool focoSolicitante;
    } casos[] = {
        {false, true, 0, "Campo de requerimento em branco", false},
        {false, false, 0, "Campo de requerimento em branco", false},
        {true, false, 5, "Campo de solicitante em branco", true},
        {true, true, 1012, "Atenção!!!", false},
        // Another type whose code ends alike is not the same one.
        {true, true, 12, "", false},
        {true, true, 5, "", false},
    };
    for (const auto &c : casos) {
        const baixa::ConferenciaSeguinte r = baixa::ConfereSeguinte(c.tipo, c.solicitante, c.codigo, naLista);
        EXPECT_EQ(r.aviso.vazio(), !*c.recusa) << c.codigo;
        EXPECT_TRUE(r.aviso.texto.startsWith(u8(c.recusa)) || !*c.recusa) << r.aviso.texto.toStdString();
        EXPECT_EQ(r.focoSolicitante, c.focoSolicitante) << c.codigo;
    }
}

TEST(LinhaSeguinte, TheDetailsBoxShowsTheLineWithoutTheRequestersCode)
{
    const QString linha =
        baixa::EscreveLinhaSeguinte("RELIGACAO" + QString(200, ' ') + "012", 12, "JOSE DA SILVA  031", "");
    EXPECT_EQ(baixa::TextoSeguinte(baixa::LeLinhaSeguinte(linha)),
              u8("Nova OS solicitada:\r\n\r\nRequerimento: RELIGACAO\r\nSolicitante: JOSE DA SILVA\r\nObs.: -"));
}
