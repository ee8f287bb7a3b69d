// Tabs 5 and 10 of the closing: the connection's network and branch data
// (shown as words, stored as codes, audited when the returns change them)
// and the inspection questionnaire with its summaries.

#include "baixa_commit_teste.h"
#include "harness/textos.h"
#include "orders/closing/baixa_tecnicos.h"
#include "orders/closing/baixa_vistoria.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <optional>

using namespace rq;
using namespace rqtest;

// Fixture for tabs 5 and 10. It adds to the commit fixture a questionnaire set-up, helpers that
// read and drive the inspection grid, and an insert for the material register. The tests call the
// window's handlers directly and then read the database to see what the commit stored.
class TecnicosBaixa : public CommitBaixa {
public:
    // Two questions: two tick options and a caption-less tick slot, then a
    // text option.
    void questionario(const char *obsOS, const char *obsReq)
    {
        // The two flags belong to the order's type and work separately: the first asks for the
        // answers' summary in the order's observation, the second for the one in the request's.
        basico({{"resposta_vistoria", obsOS}, {"Resposta_Vistoria_ObsReq", obsReq}}, {}, {});
        cadastros();
        questoesVistoria();
    }
    QString celula(int l, int c)
    {
        // A cell without an item is normal in this grid, since a reset leaves the body rows with
        // none. It reads as an empty string here, so the tests can compare it with a cleared
        // answer.
        const QTableWidgetItem *it = janela->GradeVistoria->item(l, c);
        return it ? it->text() : QString();
    }
    void tecla(int l, int c, int key, const QString &texto)
    {
        // The key acts on the current cell, so the cell is chosen first. The event is sent
        // straight to the grid, which handles it before sendEvent returns and needs no keyboard
        // focus.
        janela->GradeVistoria->setCurrentCell(l, c);
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier, texto);
        QApplication::sendEvent(janela->GradeVistoria, &ev);
    }
    void material(int codigo, int tipo, const QString &descricao)
    {
        // Tipo decides which lists of tab 5 offer the entry: in these tests 1 feeds the network
        // material, 2 the branch material and 4 the network location.
        insere(contas(), "MaterialRedeRamal", {{"codigo", codigo}, {"Tipo", tipo}, {"Descricao", descricao}});
    }
};

// The grid: ticks toggle, typed answers grow and shrink, answers are
// stored per option kind, and the two summaries are appended exactly.
TEST_F(TecnicosBaixa, InspectionAnswersAreStoredAndSummarised)
{
    // With both flags on, one closing must extend both observations, each behind the text it
    // already had.
    questionario("S", "S");
    // The text is 52 characters long and must come back whole in front of the summary, so neither
    // the apostrophe nor the length may cost any of it.
    const QString antiga = QString("OBS D'AGUA: ") + QString(40, 'X'); // apostrophe, beyond 30 characters
    req().exec("UPDATE Requerimento SET ObservacaoReq = ?", {antiga});
    req().exec("UPDATE OS SET observacao = 'PORTAO FECHADO'");
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    ASSERT_TRUE(janela->Tabela->isTabVisible(10));
    EXPECT_EQ(celula(0, 0), "Pergunta");
    EXPECT_EQ(celula(0, 1), "-");
    EXPECT_EQ(celula(0, 20), "Resp.");
    // Ordered by display position: the text question first.
    ASSERT_EQ(celula(1, 0), "MARCA DO REGISTRO");
    // Row 0 holds the headings, so questions start at row 1. After the question in column 0,
    // captions stand in odd columns and answers in the even column to their right: option 1 is
    // columns 1 and 2, option 10 columns 19 and 20.
    ASSERT_EQ(celula(2, 0), "HA VAZAMENTO?");
    EXPECT_EQ(celula(2, 1), "SIM :");
    EXPECT_EQ(celula(1, 1), "MARCA:");

    // Tick option: a click toggles, any key toggles.
    janela->GradeVistoria_Click(2, 2);
    EXPECT_EQ(celula(2, 2), "x");
    janela->GradeVistoria_Click(2, 2);
    EXPECT_EQ(celula(2, 2), "");
    tecla(2, 2, Qt::Key_A, "a");
    EXPECT_EQ(celula(2, 2), "x");
    // Caption column and caption-less answers do not react.
    janela->GradeVistoria_Click(2, 1);
    // Column 6 is the answer of the third option, the tick slot that has no caption.
    janela->GradeVistoria_Click(2, 6);
    tecla(2, 6, Qt::Key_A, "a");
    EXPECT_EQ(celula(2, 1), "SIM :");
    EXPECT_EQ(celula(2, 6), "");
    // Text option: typing appends, Backspace drops the last character.
    for (const char *t : {"b", "o", "x"})
        tecla(1, 2, 0, t);
    // The cell goes "box", "bo", "bos". The letters are sent with key code 0, so it is the event's
    // text that counts.
    tecla(1, 2, Qt::Key_Backspace, "\b");
    tecla(1, 2, 0, "s");
    janela->GradeVistoria_Click(1, 2); // a click leaves a text answer alone
    EXPECT_EQ(celula(1, 2), "bos");

    roteiro.limpa();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
    // Rows come back by question code, not by display position: r[0] is the tick question shown on
    // grid row 2, and r[1] the text question shown on row 1.
    const db::Rows r = req().query("SELECT * FROM OS_Adicional08 ORDER BY cod_CadVistoria");
    ASSERT_EQ(r.size(), 2);
    // A tick slot stores "S" or "N", and an option the question does not have stores a single
    // blank. The typed "bos" is stored in capitals.
    EXPECT_EQ(r[0].text("resp01"), "S");
    EXPECT_EQ(r[0].text("resp02"), "N");
    EXPECT_EQ(r[0].text("resp03"), "N"); // tick slot without caption
    EXPECT_EQ(r[0].text("resp04"), " ");
    EXPECT_EQ(r[1].text("resp01"), "BOS");
    EXPECT_EQ(r[1].text("resp10"), " ");
    // Only the ticked option enters the summary; the typed BOS does not. The caption "SIM :"
    // appears there without its colon, and " | " parts the summary from the older text.
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString(),
              "PORTAO FECHADO | Resp. Vistoria: HA VAZAMENTO?: SIM -");
    EXPECT_EQ(req().scalar("SELECT ObservacaoReq FROM Requerimento").toString(),
              antiga + " | Resp. Vistoria (OS 00012.2024-3): HA VAZAMENTO?: SIM -");

    // Loaded again, the grid shows the stored answers.
    req().exec("UPDATE OS SET situacao = '0' WHERE num_os = 12");
    // The search key runs number, year and final digit together: 000012, 2024 and 3, the order
    // written as 00012.2024-3 in the request's summary.
    buscaOS("00001220243");
    // The stored "S" comes back as "x" and the "N" as an empty cell, while the typed answer
    // returns in the capitals it was saved with.
    EXPECT_EQ(celula(2, 2), "x");
    EXPECT_EQ(celula(2, 4), "");
    EXPECT_EQ(celula(1, 2), "BOS");
}

// The reset leaves the grid blank and laid out: laid out again after a
// questionnaire or a changed heading, left alone when already blank.
TEST_F(TecnicosBaixa, TheResetLeavesTheInspectionGridBlankAndLaidOut)
{
    questionario("N", "N");
    caixa::Roteiro roteiro;
    abre();
    // A reset straight after the opening must already find or leave the grid blank; only then is
    // the questionnaire loaded to dirty it.
    janela->Limpar_Variaveis();
    EXPECT_TRUE(janela->gradeVistoriaEmBranco());
    preenche(12, true);
    ASSERT_EQ(celula(1, 0), "MARCA DO REGISTRO");
    EXPECT_FALSE(janela->gradeVistoriaEmBranco());
    // Round 0 clears the loaded questionnaire, round 1 the heading spoilt just below, and round 2
    // resets a grid that is already blank. All three must end in the same layout.
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        if (vez == 1)
            janela->GradeVistoria->item(0, 3)->setText("?");
        janela->Limpar_Variaveis();
        EXPECT_TRUE(janela->gradeVistoriaEmBranco());
        EXPECT_EQ(janela->GradeVistoria->rowCount(), 6);
        EXPECT_EQ(celula(0, 0), "Pergunta");
        EXPECT_EQ(celula(0, 3), "-");
        EXPECT_EQ(celula(0, 20), "Resp.");
        // Blank means that body cells hold no item at all, not items with empty text.
        EXPECT_EQ(janela->GradeVistoria->item(1, 0), nullptr);
        // The reset also parks the current cell at the last of the six rows, in the question
        // column.
        EXPECT_EQ(janela->GradeVistoria->currentRow(), 5);
        EXPECT_EQ(janela->GradeVistoria->currentColumn(), 0);
    }
}

// Whatever changed in the grid since the last reset, the next one finds it
// and lays the grid out again.
TEST_F(TecnicosBaixa, EveryKindOfChangeToTheInspectionGridIsUndoneByTheNextReset)
{
    caixa::Roteiro roteiro;
    abre();
    // The same grid pointer is used after every reset, so a reset has to rebuild the contents and
    // keep the widget; the lambdas below hold a copy of this pointer.
    QTableWidget *g = janela->GradeVistoria;
    // Each entry spoils the blank layout of 6 rows and 21 columns in one way. Indexes follow from
    // that size: row 5 and column 20 are the last ones, and inserting at 21 appends a column.
    // takeItem hands the heading over to the caller, hence the delete.
    const std::pair<const char *, std::function<void()>> mudancas[] = {
        {"answer typed", [g] { g->setItem(2, 4, new QTableWidgetItem("x")); }},
        {"heading changed", [g] { g->item(0, 3)->setText("?"); }},
        {"heading taken", [g] { delete g->takeItem(0, 5); }},
        {"row dropped", [g] { g->removeRow(5); }},
        {"row added", [g] { g->setRowCount(7); }},
        {"column added", [g] { g->insertColumn(21); }},
        {"column dropped", [g] { g->removeColumn(20); }},
        {"emptied", [g] { g->clearContents(); }},
    };
    for (const auto &[nome, muda] : mudancas) {
        SCOPED_TRACE(nome);
        // Resetting first makes sure each change is judged alone, on a clean layout.
        janela->Limpar_Variaveis();
        muda();
        // This is the check the reset relies on to tell whether there is work to do. A change it
        // missed would stay in the grid for the next order.
        ASSERT_FALSE(janela->gradeVistoriaEmBranco());
        janela->Limpar_Variaveis();
        EXPECT_TRUE(janela->gradeVistoriaEmBranco());
    }
}

// Every list and box of tab 5, whatever it shows, is blank after a reset.
TEST_F(TecnicosBaixa, TheResetBlanksEveryListAndBoxOfTheTechnicalTab)
{
    // One entry for each type from 0 to 5, so no material list is empty. Codes run from 1 to 6
    // because code 0 is not offered in the lists.
    for (int tipo = 0; tipo <= 5; ++tipo)
        material(tipo + 1, tipo, "PVC");
    caixa::Roteiro roteiro;
    abre();
    const auto listas = janela->tabDadosTecnicos->findChildren<QComboBox *>();
    const auto caixas = janela->tabDadosTecnicos->findChildren<QLineEdit *>();
    // The counts guard the test itself: a control moved out of the tab would otherwise drop out of
    // the loops unnoticed. A control added to the tab has to be counted here too.
    ASSERT_EQ(listas.size(), 20);
    ASSERT_EQ(caixas.size(), 13); // the macro's masked, the others free
    for (QComboBox *c : listas) {
        c->setCurrentIndex(c->count() - 1);
        // An empty list would stay at -1 and pass the check after the reset without proving
        // anything.
        ASSERT_NE(c->currentIndex(), -1) << c->objectName().toStdString();
    }
    for (QLineEdit *e : caixas)
        e->setText("12");
    janela->Limpar_Variaveis();
    for (QComboBox *c : listas)
        EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
    for (QLineEdit *e : caixas)
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
}

// Only the request summary asked for: a blank request observation takes the
// heading with the empty summary; the order's observation is left alone.
TEST_F(TecnicosBaixa, OnlyTheRequestSummaryGivesItsHeadingEvenWhenEmpty)
{
    // The first flag is off and the second on, so only the request's observation may change.
    questionario("N", "S");
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->GradeVistoria_Click(2, 2);
    janela->cmdAtualizar_Click();
    ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
    // With no older text in front, the heading starts without the " | " separator, and here it is
    // worded "OS :" with a space before the colon.
    EXPECT_EQ(req().scalar("SELECT ObservacaoReq FROM Requerimento").toString(), "Resp. Vistoria (OS : 00012.2024-3): ");
    // The tick is stored in the answers table whichever summaries the type asks for.
    EXPECT_EQ(req().scalar("SELECT resp01 FROM OS_Adicional08 WHERE cod_CadVistoria = 1").toString(), "S");
    EXPECT_FALSE(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString().contains("Vistoria"));
}

// Tab 5 of an existing connection: codes shown as words, boxes formatted
// on leaving, keys, and the row written back by connection.
TEST_F(TecnicosBaixa, TechnicalDataLoadsAsWordsAndCommitsAsCodes)
{
    basico({{"Tipo_OS", "02"}}, {{"Cod_ligacao", 7}}, {});
    cadastros();
    ligacao(7);
    // The register holds two network materials, one location, one branch material and a code 0.
    // The stored row below points at some of these and, with branch material 9, at a code that is
    // not registered.
    material(3, 1, "PVC");
    material(4, 1, "FERRO FUNDIDO");
    material(5, 4, "PASSEIO");
    material(6, 2, "PEAD");
    material(0, 1, "NENHUM");
    // The row mixes codes the lists know with codes they do not (side X, conservation 3, paving 5)
    // and leaves several columns out, so that each fallback of the display is met once.
    insere(contas(), "DadosAdicionaisUsuario02",
           {{"cod_ligacao", 7}, {"lado_rede_agua", "P"}, {"lado_ramal_agua", "X"}, {"ref_ramal_agua", "M"},
            {"lado_ramal_esgoto", "M"}, {"Cod_RedeMat_Agua", 4}, {"Cod_RamalMat_Esgo", 9}, {"Loc_Rede_Agua", 5},
            {"extensao_ramal_agua", "1234.5"}, {"Diametro_rede_agua", "0"}, {"macro", 7},
            {"conservacao_rede_agua", 2}, {"conservacao_ramal_agua", 3}, {"pavimentacao_ramal_esgoto", 4},
            {"pavimentacao_rede_agua", 5}});
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    ASSERT_TRUE(janela->Tabela->isTabVisible(5));
    // Three entries of type 1 are registered, codes 0, 3 and 4, and two are listed.
    EXPECT_EQ(janela->CmbCod_RedeMat_agua->count(), 2); // code 0 never listed
    EXPECT_EQ(janela->CmbLado_Rede_Agua->currentText(), "LADO PAR");
    EXPECT_EQ(janela->CmbLado_Ramal_Agua->currentText(), "DESCONHECIDO");
    EXPECT_EQ(janela->CmbRef_Ramal_Agua->currentText(), "DESCONHECIDO"); // no "MEIO" for the reference
    EXPECT_EQ(janela->CmbLado_Ramal_Esgoto->currentText(), "MEIO");
    EXPECT_EQ(janela->CmbLado_Rede_Esgoto->currentText(), "DESCONHECIDO"); // missing
    // A material entry is its description padded with blanks and followed by its code in two
    // digits.
    EXPECT_EQ(janela->CmbCod_RedeMat_agua->currentText(), "FERRO FUNDIDO                 04");
    EXPECT_EQ(janela->CmbCod_RamalMat_esgo->currentIndex(), -1); // code no longer registered
    EXPECT_EQ(janela->CmbLoc_Rede_Agua->currentText(), "PASSEIO                       05");
    // Lengths are shown with a point for thousands and a comma for decimals: 1234.5 reads
    // 1.234,50. The value kept beside the box, checked further down, holds the plain 1234.50.
    EXPECT_EQ(janela->TxtExtensao_Ramal_Agua->text(), "1.234,50");
    // A stored zero shows as an empty box, and an empty box is saved as zero again, as the check
    // after the commit confirms.
    EXPECT_EQ(janela->TxtDiametro_Rede_Agua->text(), "");
    EXPECT_EQ(janela->MskMacro->text(), "007");
    EXPECT_EQ(janela->CmbConservacao_rede_agua->currentText(), "RUIM");
    EXPECT_EQ(janela->CmbConservacao_ramal_agua->currentText(), "-");
    EXPECT_EQ(janela->CmbPavimentacao_ramal_esgoto->currentText(), "PEDRA");
    EXPECT_EQ(janela->CmbPavimentacao_rede_agua->currentText(), "-");
    EXPECT_EQ(janela->vExtensaoRamalAgua.texto(2), "1234.50");

    // Leaving the boxes.
    struct Caso {
        const char *digitado, *mostrado;
    };
    // A number is completed to two decimals and text that is no number is wiped, but a box of
    // blanks keeps them.
    for (const Caso &k : {Caso{"12,5", "12,50"}, Caso{"abc", ""}, Caso{"  ", "  "}}) {
        janela->TxtProfundidade_Rede_Agua->setText(k.digitado);
        janela->DadosTecnicos_LostFocus(janela->TxtProfundidade_Rede_Agua);
        EXPECT_EQ(janela->TxtProfundidade_Rede_Agua->text(), k.mostrado) << k.digitado;
    }
    janela->TxtExtensao_Ramal_Agua->setText("15");
    janela->DadosTecnicos_LostFocus(janela->TxtExtensao_Ramal_Agua);
    janela->TxtExtensao_Ramal_Agua->setText("x");
    janela->DadosTecnicos_LostFocus(janela->TxtExtensao_Ramal_Agua);
    // Leaving the box with "x" does not touch the value kept from the last valid number, 15.
    EXPECT_EQ(janela->vExtensaoRamalAgua.texto(2), "15.00");
    // The number is typed again without leaving the box, and the commit must still store 15.00.
    janela->TxtExtensao_Ramal_Agua->setText("15");

    // Keys: Backspace clears only a conservation or paving list.
    struct Tecla {
        QComboBox *lista;
        int tecla;
        bool limpa;
    };
    // Each case gives a list, a key and whether the key clears it. The choice is put back
    // afterwards, because the commit further down saves these same lists.
    for (const Tecla &t : {Tecla{janela->CmbLado_Rede_Agua, Qt::Key_Backspace, false},
                           Tecla{janela->CmbConservacao_rede_agua, Qt::Key_Escape, true},
                           Tecla{janela->CmbPavimentacao_ramal_esgoto, Qt::Key_Backspace, true}}) {
        const int antes = t.lista->currentIndex();
        janela->DadosTecnicos_KeyUp(t.lista, t.tecla);
        EXPECT_EQ(t.lista->currentIndex(), t.limpa ? -1 : antes) << t.lista->objectName().toStdString();
        t.lista->setCurrentIndex(antes);
    }
    // Delete does clear a side list. It stays cleared on purpose: the commit must store "0" for a
    // side with nothing chosen.
    janela->DadosTecnicos_KeyUp(janela->CmbLado_Rede_Agua, Qt::Key_Delete);
    EXPECT_EQ(janela->CmbLado_Rede_Agua->currentIndex(), -1);

    janela->CmbLado_Ramal_Esgoto->setCurrentText("ESQUERDO");
    // PEAD, code 6, is the only branch material registered so far, so the first entry must be
    // saved as 6.
    janela->CmbCod_RamalMat_esgo->setCurrentIndex(0);
    janela->CmbPavimentacao_rede_esgoto->setCurrentText("BLOQUETE");
    janela->MskMacro->setText("012");
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
    const db::Rows d = contas().query("SELECT * FROM DadosAdicionaisUsuario02");
    // The connection already had a row, so the closing must update it and not add a second one.
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].text("lado_rede_agua"), "0");
    // The stored X was shown as DESCONHECIDO and is saved as "0": a code outside its list does not
    // survive the closing. The paving 5 goes the same way and ends as 0.
    EXPECT_EQ(d[0].text("lado_ramal_agua"), "0");
    EXPECT_EQ(d[0].text("lado_ramal_esgoto"), "E");
    EXPECT_EQ(d[0].integer("Cod_RedeMat_Agua"), 4);
    EXPECT_EQ(d[0].integer("Cod_RamalMat_Esgo"), 6);
    EXPECT_EQ(d[0].integer("Loc_Rede_Agua"), 5);
    EXPECT_EQ(db::Dinheiro::deVariant(d[0].value("extensao_ramal_agua")).texto(2), "15.00");
    EXPECT_EQ(db::Dinheiro::deVariant(d[0].value("Diametro_rede_agua")).texto(2), "0.00");
    EXPECT_EQ(d[0].integer("macro"), 12);
    EXPECT_EQ(d[0].integer("conservacao_rede_agua"), 2);
    EXPECT_EQ(d[0].integer("pavimentacao_rede_esgoto"), 2);
    EXPECT_EQ(d[0].integer("pavimentacao_rede_agua"), 0);

    // The register's hand-over by a bare description chooses it in its list.
    material(8, 2, "COBRE");
    janela->CmbCod_RedeMat_agua->setCurrentIndex(1);
    // COBRE was registered after the lists were filled, so the call has to refill the lists of
    // type 2 before it can choose the entry. Lists of another type keep their choice.
    janela->EncheCombo_MaterialRedeRamal(2, "COBRE");
    EXPECT_EQ(janela->CmbCod_RamalMat_esgo->currentText(), "COBRE                         08");
    EXPECT_EQ(janela->CmbCod_RedeMat_agua->currentText(), "FERRO FUNDIDO                 04"); // kept
}

// A connection request with nothing typed on tab 5 writes no row; typing
// one length writes the pending row by order.
TEST_F(TecnicosBaixa, AnEmptyTabWritesNoRowForAConnectionRequest)
{
    basico();
    cadastros();
    // The request is tied to connection order 55 and has no connection yet, so a row of technical
    // data can only be identified by that order.
    insere(req(), "Pedido_Ligacao", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef}, {"num_pedido", 55},
                                      {"ano_pedido", kAno}, {"Condominio", 0}, {"Economias", ""}});
    caixa::Roteiro roteiro;
    abre();
    for (bool digita : {false, true}) {
        SCOPED_TRACE(digita);
        // The first pass closes the order, so it is put back to open before each pass.
        req().exec("UPDATE OS SET situacao = '0' WHERE num_os = 12");
        preenche(12, true);
        ASSERT_TRUE(janela->Tabela->isTabVisible(5));
        if (digita)
            janela->TxtExtensao_Rede_Esgoto->setText("3,5");
        janela->cmdAtualizar_Click();
        ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
        const db::Rows d = contas().query("SELECT * FROM DadosAdicionaisUsuario02");
        // Lists left at "unknown" are not enough to create a row; one typed length is.
        ASSERT_EQ(d.size(), digita ? 1 : 0);
        if (digita) {
            // The row carries connection 0 and the order's number 55, and the untouched side is
            // stored as "0".
            EXPECT_EQ(d[0].integer("cod_ligacao"), 0);
            EXPECT_EQ(d[0].integer("num_pedido"), 55);
            EXPECT_EQ(db::Dinheiro::deVariant(d[0].value("extensao_rede_esgoto")).texto(2), "3.50");
            EXPECT_EQ(d[0].text("lado_rede_esgoto"), "0");
        }
    }
}

// The returns' audit: one row per changed column, null old values read
// "0" (or "" for a side), setting 186 "N" clears the flag only.
TEST_F(TecnicosBaixa, TheReturnsAuditEachChangedTechnicalColumn)
{
    basico({{"Tipo_OS", "02"}}, {{"Cod_ligacao", 7}}, {});
    cadastros();
    ligacao(7);
    // Columns left out here are the null old values of the cases below.
    insere(contas(), "DadosAdicionaisUsuario02",
           {{"cod_ligacao", 7}, {"lado_rede_agua", "P"}, {"pavimentacao_rede_agua", 1}, {"extensao_rede_agua", "2.5"}});
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    // atribuidos holds the columns and values about to be saved and c186 the setting. The rest is
    // what to expect: the audit rows, the changed flag, and the column and old value of the one
    // row.
    struct Caso {
        QMap<QString, QVariant> atribuidos;
        QString c186;
        int linhas;
        bool alterados;
        QString campo, antigo;
    };
    // In the first case only the paving differs: the side is still P, and 2.50 equals the stored
    // 2.5 because lengths are compared as numbers. In the fourth the paving is already 1, and the
    // macro adds no row.
    const Caso casos[] = {
        {{{"pavimentacao_rede_agua", 3}, {"lado_rede_agua", "P"}, {"extensao_rede_agua", "2.50"}}, "", 1, true,
         "pavimentacao_rede_agua", "1"},
        {{{"conservacao_ramal_esgoto", 3}}, "", 1, true, "conservacao_ramal_esgoto", "0"},
        {{{"lado_ramal_agua", "E"}}, "", 1, true, "lado_ramal_agua", ""},
        {{{"pavimentacao_rede_agua", 1}, {"macro", 5}}, "", 0, false, "", ""},
        {{{"lado_rede_agua", "I"}}, "N", 1, false, "lado_rede_agua", "P"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.campo.toStdString());
        c("CONTROLE", 186, k.c186);
        // The audit is emptied so that a[0] belongs to the case at hand.
        contas().exec("DELETE FROM auditoria");
        // One window serves all the cases, so a flag left true by an earlier one would spoil the
        // cases that expect false.
        janela->vAlterouDadosTecnicos = false;
        janela->vTextoDadosTecnicos.clear();
        // The audit takes the new value from these words, not from the code being saved, so a
        // paving of 3 must be recorded as "NOVO 3".
        for (auto it = k.atribuidos.begin(); it != k.atribuidos.end(); ++it)
            janela->vTextoDadosTecnicos[it.key()] = "NOVO " + it.value().toString();
        // The call compares and audits but does not save the values: the fourth case still finds
        // paving 1 after the first one assigned 3.
        EXPECT_EQ(janela->Checa_ModificacoesDadosTecnicos(contas(), k.atribuidos), k.linhas);
        EXPECT_EQ(janela->vAlterouDadosTecnicos, k.alterados);
        const db::Rows a = contas().query("SELECT * FROM auditoria");
        ASSERT_EQ(a.size(), k.linhas);
        if (k.linhas) {
            EXPECT_EQ(a[0].integer("operacao"), 450);
            EXPECT_EQ(a[0].text("AltCad_CampoModif").trimmed(), k.campo);
            EXPECT_EQ(a[0].text("AltCad_Antigo").trimmed(), k.antigo);
            EXPECT_EQ(a[0].text("AltCad_Novo").trimmed(), "NOVO " + k.atribuidos.value(k.campo).toString());
            EXPECT_EQ(a[0].integer("Cod_Ligacao"), 7);
        }
    }
}

TEST(RespostasVistoria, AnOptionTogglesItsTickAndATypedAnswerTakesTheKey)
{
    // An empty tecla stands for a mouse click. In depois, nullopt means the cell is left as it is,
    // while an empty string means the answer is cleared.
    const struct {
        const char *rotulo, *resposta, *tecla;
        std::optional<QString> depois;
    } casos[] = {
        {"SIM :", "", "", QString("x")},
        {"SIM :", "x", "", QString()},
        {"SIM :", "", "a", QString("x")},
        {"SIM :", "x", "\b", QString()},
        {"MARCA:", "AB", "C", QString("ABC")},
        {"MARCA:", "AB ", "\b", QString("A")},
        {"MARCA:", "", "\b", QString()},
        // A click on a typed answer, and any key beside no label, leave the cell.
        {"MARCA:", "AB", "", std::nullopt},
        {"", "", "a", std::nullopt},
        {"-", "", "", std::nullopt},
    };
    // Trailing blanks go before Backspace takes its character: "AB " is cut to "AB" and then to
    // "A". A caption of "-" counts as no caption.
    for (const auto &c : casos)
        EXPECT_EQ(baixa::RespostaVistoria(c.rotulo, c.resposta, c.tecla), c.depois)
            << c.rotulo << "|" << c.resposta << "|" << c.tecla;
    EXPECT_EQ(QStringList({baixa::TituloVistoria(0), baixa::TituloVistoria(1), baixa::TituloVistoria(2),
                           baixa::TituloVistoria(19), baixa::TituloVistoria(20)}),
              QStringList({"Pergunta", "-", "Resp.", "-", "Resp."}));
}

// The stored row as the tab shows it, and the codes the same boxes give the
// save, read from the real database.
TEST_F(TecnicosBaixa, TheStoredRowShowsAsWordsAndItsBoxesGiveItsCodesBack)
{
    // No window is opened here: the row is read back and passed directly to the conversion
    // functions.
    insere(contas(), "DadosAdicionaisUsuario02",
           {{"cod_ligacao", 7}, {"lado_rede_agua", "I"}, {"lado_ramal_agua", "X"}, {"ref_ramal_agua", "E"},
            {"Cod_RedeMat_Agua", 4}, {"Loc_Rede_Esgo", 0}, {"extensao_ramal_agua", "12.5"}, {"Diametro_rede_agua", "0"},
            {"macro", 7}, {"conservacao_rede_agua", 2}, {"pavimentacao_ramal_esgoto", 4}});
    const db::Rows r = contas().query("SELECT * FROM DadosAdicionaisUsuario02 WHERE cod_ligacao = ?", {7});
    ASSERT_EQ(r.size(), 1);
    const baixa::CaixasTecnicas c = baixa::CaixasDosTecnicos(r[0]);
    // The four lines are, in order, water network, water branch, sewer network and sewer branch.
    EXPECT_EQ(c.linhas[0].lado, "LADO IMPAR");
    EXPECT_EQ(c.linhas[1].lado, "DESCONHECIDO"); // a code outside its list
    EXPECT_EQ(c.linhas[2].lado, "DESCONHECIDO"); // none stored
    EXPECT_EQ(c.linhas[1].local, "ESQUERDO");
    EXPECT_EQ(c.linhas[0].material, 4);
    // The material fields are optional values, so a registered 0 and a missing code stay apart
    // here, although both are saved as 0.
    EXPECT_EQ(c.linhas[2].localMaterial, 0); // a stored 0 is a code; nothing stored is no entry
    EXPECT_FALSE(c.linhas[0].localMaterial);
    EXPECT_EQ(c.linhas[1].extensao, "12,50");
    EXPECT_EQ(c.linhas[0].diametro, ""); // 0 leaves the box
    EXPECT_EQ(c.macro, "007");
    EXPECT_EQ(c.linhas[0].conservacao, "RUIM");
    EXPECT_EQ(c.linhas[1].conservacao, "-");
    EXPECT_EQ(c.linhas[3].pavimentacao, "PEDRA");

    QMap<QString, QVariant> v;
    for (const db::Alteracao &a : baixa::ValoresTecnicos(c))
        v[a.coluna] = a.valor;
    // Collecting into a map folds repeated columns together, so 33 counts distinct columns; it
    // equals the tab's 20 lists plus its 13 boxes.
    EXPECT_EQ(v.size(), 33);
    EXPECT_EQ(v["lado_rede_agua"].toString(), "I");
    // The words are turned back into codes, not the stored row copied: X became DESCONHECIDO and
    // returns as "0".
    EXPECT_EQ(v["lado_ramal_agua"].toString(), "0");
    EXPECT_EQ(v["ref_ramal_agua"].toString(), "E");
    EXPECT_EQ(v["Cod_RedeMat_Agua"].toLongLong(), 4);
    EXPECT_EQ(v["Cod_RamalMat_Agua"].toLongLong(), 0);
    EXPECT_EQ(v["Loc_Rede_Esgo"].toLongLong(), 0);
    EXPECT_EQ(db::Dinheiro::deVariant(v["extensao_ramal_agua"]).texto(2), "12.50");
    EXPECT_EQ(v["macro"].toLongLong(), 7);
    EXPECT_EQ(v["conservacao_rede_agua"].toInt(), 2);
    EXPECT_EQ(v["pavimentacao_ramal_esgoto"].toInt(), 4);
    EXPECT_FALSE(baixa::TecnicosVazios(c));
}

TEST(CaixasTecnicas, OnlyAMacroCodeANumberOrAMaterialMakeTheTabTyped)
{
    // Builds blank boxes whose side and conservation lists show DESCONHECIDO, applies one change
    // and tells whether the tab still counts as empty. The result decides whether a connection
    // request gets a row.
    const auto com = [](const std::function<void(baixa::CaixasTecnicas &)> &muda) {
        baixa::CaixasTecnicas c;
        for (baixa::LinhaCaixasTecnicas &l : c.linhas)
            l.lado = l.conservacao = "DESCONHECIDO";
        muda(c);
        return baixa::TecnicosVazios(c);
    };
    EXPECT_TRUE(com([](baixa::CaixasTecnicas &) {}));
    EXPECT_TRUE(com([](baixa::CaixasTecnicas &c) { c.macro = "000"; }));
    EXPECT_TRUE(com([](baixa::CaixasTecnicas &c) { c.linhas[3].profundidade = "  "; }));
    // A location chosen from the register does not count as typed, unlike a pipe material.
    EXPECT_TRUE(com([](baixa::CaixasTecnicas &c) { c.linhas[0].localMaterial = 5; }));
    EXPECT_FALSE(com([](baixa::CaixasTecnicas &c) { c.macro = "7"; }));
    EXPECT_FALSE(com([](baixa::CaixasTecnicas &c) { c.linhas[3].profundidade = "1,5"; }));
    // A typed "0" counts, though a macro of "000" does not: a number box only has to hold
    // something other than blanks.
    EXPECT_FALSE(com([](baixa::CaixasTecnicas &c) { c.linhas[2].diametro = "0"; }));
    // For a material it is the presence of a code that counts, so even code 0 makes the tab typed.
    EXPECT_FALSE(com([](baixa::CaixasTecnicas &c) { c.linhas[1].material = 0; }));
}
