// Tab 11 of the closing: the utility's own fields from the layout table,
// edited in the grid with an editor per kind, checked before the closing
// and written with it for the request (or its connection).

#include "baixa_commit_teste.h"
#include "common/janelas.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>

using namespace rq;
using namespace rqtest;

class AdicionaisBaixa : public CommitBaixa {
public:
    struct Campo {
        const char *campo, *titulo, *tipo;
        int ordem;
        const char *itens = "";
        const char *dupl = "S";
        int tamanho = 0;
    };
    void layout(const std::vector<Campo> &campos)
    {
        // The installation's own layout, without the survey fields a fresh one lists.
        contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
        int i = 0;
        for (const Campo &c : campos)
            insere(contas(), "DadosAdicionaisUsuarioLayout",
                   {{"Indice", ++i}, {"Campo", c.campo}, {"TituloCampo", u8(c.titulo)}, {"TipoDados", u8(c.tipo)},
                    {"OrdemVisualizacao", c.ordem}, {"ItensCaixaOpcao", c.itens}, {"AceitaVlrDupl", c.dupl},
                    {"Tamanho", c.tamanho}});
    }
    void padrao()
    {
        layout({{"inscricao_estadual", "Inscrição", "Texto", 1, "", "N", 20},
                {"area_terreno", "Área", "Número", 2},
                {"ligacao_clandestina", "Clandestina", "Sim/Não", 3},
                {"tipo_morador", "Morador", "Caixa Opção", 4, "P; I;X, Y"},
                {"finalidade_imo", "Vistoriado em", "Data/Hora", 5},
                {"observacao_estendida", "Notas", "Memorando", 6},
                {"possui_caixaDagua", "Caixa d'água", "Texto", 7},
                {"nao existe", "Fantasma", "Texto", 8}});
    }
    QTableWidget *grade() { return janela->MSFlexGrade; }
    QString celula(int l, int c = 1)
    {
        const QTableWidgetItem *it = grade()->item(l, c);
        return it ? it->text() : QString();
    }
    void poe(int l, const QString &v) { grade()->item(l, 1)->setText(v); }
    int linha(const QString &titulo)
    {
        for (int i = 0; i < grade()->rowCount(); ++i)
            if (celula(i, 0) == titulo)
                return i;
        return -1;
    }
    void clica(int l)
    {
        grade()->setCurrentCell(l, 1);
        janela->MSFlexGrade_Click();
    }
    void preencheValidos()
    {
        poe(linha(u8("Inscrição")), "123-A");
        poe(linha(u8("Área")), "1.234,5");
        poe(linha("Morador"), "I");
        poe(linha("Notas"), "LINHA 1");
        poe(linha(u8("Caixa d'água")), "S");
    }
    // A request of type 1 with its order 12, or another request and order.
    void pedido(int num, int numOS, qint32 ligacao)
    {
        requerimento(num, 1, {{"Cod_ligacao", ligacao}});
        os(numOS, num);
    }
    db::Rows linhas() { return contas().query("SELECT * FROM DADOSADICIONAISUSUARIO ORDER BY num_requerimento"); }
};

// Loaded, edited, committed, loaded again: values stored by kind, a blank
// date as the zero date shown blank, the ghost field left out.
TEST_F(AdicionaisBaixa, TheGridIsWrittenByKindAndLoadsBack)
{
    tipo(1, {{"Tipo_OS", "13"}});
    cadastros();
    padrao();
    pedido(100, 12, 0);
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    ASSERT_TRUE(janela->Tabela->isTabVisible(11));
    ASSERT_EQ(grade()->rowCount(), 7); // the field that is no column is left out
    EXPECT_EQ(celula(0, 0), u8("Inscrição"));
    EXPECT_EQ(celula(2), "q");
    EXPECT_EQ(celula(0), " ");
    EXPECT_TRUE(grade()->isColumnHidden(2));
    EXPECT_EQ(celula(6, 2), "possui_caixaDagua");
    EXPECT_TRUE(janela->vIncluiDadosAdic);
    preencheValidos();
    clica(2); // toggles the tick
    EXPECT_EQ(celula(2), u8("þ"));

    roteiro.limpa();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(situacaoOS(), "3") << roteiro.textos().join("|").toStdString();
    const db::Rows r = linhas();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].integer("cod_ligacao"), 0);
    EXPECT_EQ(r[0].integer("num_requerimento"), 100);
    EXPECT_EQ(r[0].text("inscricao_estadual"), "123-A");
    EXPECT_EQ(db::Dinheiro::deVariant(r[0].value("area_terreno")).texto(2), "1234.50");
    EXPECT_EQ(r[0].integer("ligacao_clandestina"), 1);
    EXPECT_EQ(r[0].text("tipo_morador"), "I");
    EXPECT_EQ(r[0].text("finalidade_imo"), "1900-01-01 00:00:00");
    EXPECT_EQ(r[0].text("observacao_estendida"), "LINHA 1");
    EXPECT_EQ(r[0].text("possui_caixaDagua"), "S"); // title with an apostrophe

    req().exec("UPDATE OS SET situacao = '0' WHERE num_os = 12");
    buscaOS("00001220243");
    EXPECT_FALSE(janela->vIncluiDadosAdic);
    EXPECT_EQ(celula(linha(u8("Inscrição"))), "123-A");
    EXPECT_EQ(celula(linha("Clandestina")), u8("þ"));
    EXPECT_EQ(celula(linha("Vistoriado em")), "");
    EXPECT_EQ(celula(linha("Morador")), "I");
}

// Whatever changed in a laid-out grid since the last reset, the next one
// blanks every row by its kind: an unticked box centred, a blank text.
TEST_F(AdicionaisBaixa, EveryKindOfChangeToTheGridIsUndoneByTheNextReset)
{
    padrao();
    caixa::Roteiro roteiro;
    abre();
    ASSERT_EQ(grade()->rowCount(), 7);
    const int texto = linha(u8("Inscrição")), tique = linha("Clandestina");
    const std::pair<const char *, std::function<void()>> mudancas[] = {
        {"text typed", [&] { poe(texto, "123-A"); }},
        {"box ticked", [&] { poe(tique, u8("þ")); }},
        {"alignment", [&] { grade()->item(texto, 1)->setTextAlignment(Qt::AlignRight); }},
        {"cell taken", [&] { delete grade()->takeItem(tique, 1); }},
    };
    for (const auto &[nome, muda] : mudancas) {
        SCOPED_TRACE(nome);
        janela->Limpar_Variaveis();
        muda();
        janela->Limpar_Variaveis();
        for (int i = 0; i < grade()->rowCount(); ++i) {
            const QTableWidgetItem *it = grade()->item(i, 1);
            ASSERT_TRUE(it) << i;
            const bool simNao = i == tique;
            EXPECT_EQ(it->text(), simNao ? "q" : " ") << i;
            EXPECT_EQ(it->textAlignment(), int(simNao ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter)) << i;
        }
    }
}

// The editors: typing opens the text editor with the key in front (digits
// only for a number), Enter moves on without toggling a tick, Esc writes
// nothing, Enter on the last row writes and stays.
TEST_F(AdicionaisBaixa, EditorKeysMoveWriteAndToggleAsTheClerkExpects)
{
    tipo(1, {{"Tipo_OS", "13"}});
    cadastros();
    padrao();
    pedido(100, 12, 0);
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    grade()->setCurrentCell(0, 0);
    janela->MSFlexGrade_KeyDown(Qt::Key_A);
    ASSERT_TRUE(!janela->Text1->isHidden());
    EXPECT_EQ(janela->Text1->text(), "A ");
    EXPECT_EQ(janela->Text1->maxLength(), 20);
    janela->Text1->setText("AB");
    janela->Text1_KeyDown(Qt::Key_Return); // writes and moves to the number
    EXPECT_EQ(celula(0), "AB");
    EXPECT_EQ(grade()->currentRow(), 1);
    EXPECT_TRUE(!janela->Text1->isHidden());
    janela->Text1_KeyDown(Qt::Key_Escape);
    EXPECT_FALSE(!janela->Text1->isHidden());
    EXPECT_EQ(celula(1), " ");
    for (const auto &[tecla, texto] : std::vector<std::pair<int, QString>>{{Qt::Key_X, " "}, {Qt::Key_7, "7 "}}) {
        grade()->setCurrentCell(1, 1);
        janela->MSFlexGrade_KeyDown(tecla);
        EXPECT_EQ(janela->Text1->text(), texto) << tecla;
        janela->Text1_KeyDown(Qt::Key_Escape);
    }
    // Enter from the number reaches the tick without toggling it; a click toggles.
    grade()->setCurrentCell(1, 1);
    janela->MSFlexGrade_KeyDown(Qt::Key_5);
    janela->Text1_KeyDown(Qt::Key_Down);
    EXPECT_EQ(grade()->currentRow(), 2);
    EXPECT_EQ(celula(2), "q");
    clica(2);
    clica(2);
    clica(2);
    EXPECT_EQ(celula(2), u8("þ"));
    // The option list: its items split at ";" with one blank skipped, a
    // comma inside an item.
    clica(3);
    ASSERT_EQ(janela->Combo2->count(), 3);
    EXPECT_EQ(janela->Combo2->itemText(1), "I");
    EXPECT_TRUE(!janela->Combo2->isHidden());
    janela->Combo2->setCurrentIndex(2);
    janela->Combo2_Click();
    EXPECT_EQ(celula(3), "X, Y");
    // Moving up to an option row keeps its list closed.
    grade()->setCurrentCell(4, 1);
    janela->MSFlexGrade_KeyDown(Qt::Key_1);
    janela->Text1_KeyDown(Qt::Key_Up);
    EXPECT_EQ(grade()->currentRow(), 3);
    EXPECT_FALSE(!janela->Combo2->isHidden());
    // Enter on the last row writes and stays.
    clica(6);
    janela->Text1->setText("N");
    janela->Text1_KeyDown(Qt::Key_Return);
    EXPECT_EQ(celula(6), "N");
    EXPECT_EQ(grade()->currentRow(), 6);
    EXPECT_FALSE(!janela->Text1->isHidden());
    // Keys and blanks.
    EXPECT_FALSE(FrmOS_Baixa::Verifica_TeclaDigitavel(46));
    EXPECT_TRUE(FrmOS_Baixa::Verifica_TeclaDigitavel(65));
    EXPECT_EQ(FrmOS_Baixa::Retira_Espacos(" 1 2 "), "12");
}

// A malformed value and a repeated one: the box lists both; the kind found
// last decides (a repeat stops, a malformed value asks).
TEST_F(AdicionaisBaixa, TheCheckListsEveryProblemAndTheLastKindDecides)
{
    struct Caso {
        int ordemNumero, ordemInscricao;
        bool pergunta;
    };
    for (const Caso &k : {Caso{1, 2, false}, Caso{2, 1, true}}) {
        SCOPED_TRACE(k.pergunta);
        recomeca();
        tipo(1, {{"Tipo_OS", "13"}});
        cadastros();
        layout({{"area_terreno", "Área", "Número", k.ordemNumero},
                {"inscricao_estadual", "Inscrição", "Texto", k.ordemInscricao, "", "N"}});
        pedido(100, 12, 0);
        insere(contas(), "DADOSADICIONAISUSUARIO",
               {{"cod_ligacao", 0}, {"num_requerimento", 99}, {"data_ref_requerimento", kRef},
                {"inscricao_estadual", "abc"}});
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::OK).responde(caixa::No);
        abre();
        preenche(12, true);
        poe(linha(u8("Área")), "12x");
        poe(linha(u8("Inscrição")), " ABC ");
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        ASSERT_GE(roteiro.quantas(), 1);
        const caixa::Registro &b = roteiro.caixas()[0];
        EXPECT_EQ(b.titulo, "Problemas ao validar dados");
        EXPECT_EQ(b.estilo, caixa::Critico);
        const QString numero = u8("- Valor inserido não é um número válido. Verifique em: Área\r\n");
        const QString repetido = u8("- Valor inserido no campo Inscrição já existe no cadastro de usuários!\r\n");
        EXPECT_EQ(b.texto, u8("Problemas em validar dados adicionais:\r\n\r\n") +
                               (k.ordemNumero == 1 ? numero + repetido : repetido + numero) + u8("\r\nOperação cancelada!"));
        ASSERT_EQ(roteiro.quantas(), k.pergunta ? 2 : 1);
        if (k.pergunta) {
            EXPECT_EQ(roteiro.caixas()[1].texto, "Deseja continuar a baixa deste requerimento?");
        }
        EXPECT_EQ(situacaoOS(), "0");
        EXPECT_EQ(linhas().size(), 1);
    }
}

// Two workstations close two orders carrying one value the layout keeps
// unique, each checked before either wrote: the second waits for the
// first's transaction, finds its value and is refused, writing nothing.
TEST_F(AdicionaisBaixa, TwoClosingsOfOneUniqueValueStoreItOnce)
{
    tipo(1, {{"Tipo_OS", "13"}});
    cadastros();
    layout({{"inscricao_estadual", "Inscrição", "Texto", 1, "", "N"}});
    pedido(100, 12, 0);
    pedido(101, 13, 0);
    caixa::Roteiro roteiro;
    SegundaEstacao b(params);
    // The second workstation's window, loaded and filled by its clerk.
    const QPointer<FrmOS_Baixa> dela = b.como([&] {
        abre();
        preenche(13, true);
        poe(0, "77-x");
        return janela;
    });
    esqueceJanela(dela);
    abre();
    ASSERT_NE(janela, dela);
    preenche(12, true);
    poe(0, " 77-X");
    roteiro.limpa();
    const Intercalado r = intercala(b, "INSERT INTO \\S*DADOSADICIONAISUSUARIO\\b", [&] { janela->cmdAtualizar_Click(); },
                                    [&] { dela->cmdAtualizar_Click(); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(situacaoOS(12), "3");
    EXPECT_EQ(situacaoOS(13), "0");
    const db::Rows l = linhas();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].integer("num_requerimento"), 100);
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Valor inserido no campo Inscrição já existe no cadastro de usuários!")});
    EXPECT_EQ(req().transactionDepth(), 0);
    delete dela.data();
}

// Two requests of one connection share its row; two pending connection
// requests (code 0) each keep their own.
TEST_F(AdicionaisBaixa, RowsAreFoundByRequestThenByConnection)
{
    struct Caso {
        qint32 ligacao;
        int linhas;
    };
    for (const Caso &k : {Caso{7, 1}, Caso{0, 2}}) {
        SCOPED_TRACE(k.ligacao);
        recomeca();
        tipo(1, {{"Tipo_OS", "13"}});
        cadastros();
        layout({{"inscricao_estadual", "Inscrição", "Texto", 1}});
        if (k.ligacao)
            ligacao(k.ligacao);
        pedido(100, 12, k.ligacao);
        pedido(101, 13, k.ligacao);
        caixa::Roteiro roteiro;
        abre();
        for (int os : {12, 13}) {
            preenche(os, true);
            EXPECT_EQ(celula(0), os == 13 && k.ligacao ? "PRIMEIRO" : " ");
            poe(0, os == 12 ? "PRIMEIRO" : "SEGUNDO");
            roteiro.limpa();
            janela->cmdAtualizar_Click();
            ASSERT_EQ(situacaoOS(os), "3") << roteiro.textos().join("|").toStdString();
        }
        const db::Rows r = linhas();
        ASSERT_EQ(r.size(), k.linhas);
        EXPECT_EQ(r.back().text("inscricao_estadual"), "SEGUNDO");
        EXPECT_EQ(r.front().text("inscricao_estadual"), k.linhas == 2 ? "PRIMEIRO" : "SEGUNDO");
        // Each pending request reads its own row back.
        req().exec("UPDATE OS SET situacao = '0'");
        preenche(12, true);
        EXPECT_EQ(celula(0), k.linhas == 2 ? "PRIMEIRO" : "SEGUNDO");
    }
}

// A unique value already stored: on the row the closing writes (its
// connection's, stored by an earlier request) it is no repeat, as the
// transfer holds; on another connection's row it is, whatever request
// number that row carries.
TEST_F(AdicionaisBaixa, AUniqueValueRepeatsOnlyWhenAnotherConnectionHoldsIt)
{
    struct Caso {
        const char *nome;
        qint32 ligacao;       // of the row that holds the value
        int numReq;           // the row's request
        const char *ref;
        bool recusa;
    };
    const Caso casos[] = {
        {"the connection's own row", 7, 99, "202403", false},
        {"another connection, same request number of another month", 9, 100, "202303", true},
        {"another connection", 9, 99, "202403", true},
        {"a pending request", 0, 99, "202403", true},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        tipo(1, {{"Tipo_OS", "13"}});
        cadastros();
        layout({{"inscricao_estadual", "Inscrição", "Texto", 1, "", "N"}});
        ligacao(7);
        pedido(100, 12, 7);
        insere(contas(), "DADOSADICIONAISUSUARIO", {{"cod_ligacao", k.ligacao}, {"num_requerimento", k.numReq},
                                                    {"data_ref_requerimento", k.ref}, {"inscricao_estadual", "77-X"}});
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        poe(0, "77-x");
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        EXPECT_EQ(situacaoOS(), k.recusa ? "0" : "3") << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(roteiro.quantas(), k.recusa ? 1 : 0) << roteiro.textos().join("|").toStdString();
        const db::Rows l = linhas();
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l.front().text("inscricao_estadual"), k.recusa ? "77-X" : "77-x");
    }
}

// The request's row changed by another workstation after the load: the
// closing writes only the cells the clerk changed, leaving that
// workstation's field; a field changed on both sides refuses the closing
// naming it, nothing written.
TEST_F(AdicionaisBaixa, OnlyTheCellsTheClerkChangedAreWrittenAndAFieldChangedOnBothSidesRefuses)
{
    const struct {
        const char *nome, *titulo, *digita;
        bool recusa;
        const char *inscricao, *area;
    } casos[] = {
        {"another field", "Inscrição", "222", false, "222", "20.00"},
        {"the same field", "Área", "30", true, "111", "20.00"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        tipo(1, {{"Tipo_OS", "13"}});
        cadastros();
        padrao();
        pedido(100, 12, 0);
        insere(contas(), "DADOSADICIONAISUSUARIO",
               {{"cod_ligacao", 0}, {"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                {"inscricao_estadual", "111"}, {"area_terreno", "10"}, {"tipo_morador", "P"}});
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        ASSERT_FALSE(janela->vIncluiDadosAdic);
        {
            SegundaEstacao b(params);
            b.contas().exec("UPDATE DADOSADICIONAISUSUARIO SET area_terreno = 20 WHERE num_requerimento = 100");
        }
        poe(linha(u8(k.titulo)), k.digita);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        const db::Rows r = linhas();
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].text("inscricao_estadual").trimmed(), k.inscricao);
        EXPECT_EQ(db::Dinheiro::deVariant(r[0].value("area_terreno")).texto(2), k.area);
        EXPECT_EQ(situacaoOS(), k.recusa ? "0" : "3") << roteiro.textos().join("|").toStdString();
        if (k.recusa) {
            ASSERT_GE(roteiro.quantas(), 1);
            EXPECT_TRUE(roteiro.caixas().front().texto.startsWith(u8("O campo \"Área\" foi alterado em outra estação")))
                << roteiro.caixas().front().texto.toStdString();
        }
    }
}
