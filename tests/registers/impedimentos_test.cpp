/*
 * Drives the impediment form through its own widgets and checks three results: the message boxes
 * captured by caixa::Roteiro, the rows left in impedimento and the audit entries read with
 * auditoria(416). The fixture opens the form, fills and submits it, and flattens the table into
 * strings, so a whole table state is compared in one expectation. Direct SQL prepares rows or
 * plays another user's part, and its place before or after the selection in the form decides
 * whether the form holds current or stale data.
 */
#include "campo.h"
#include "harness/duas_estacoes.h"

#include "registers/frmcadimpedimentosleituraos.h"
#include "registers/impedimentos.h"
#include "registers/cadastros.h"

#include <QComboBox>
#include <QPushButton>

using namespace rqtest;
using rq::FrmCadImpedimentosLeituraOS;

class Impedimentos : public CampoTeste {
protected:
    FrmCadImpedimentosLeituraOS *abre() { return FrmCadImpedimentosLeituraOS::Abre(); }
    // Inserts by clicking the button, so the form's own checks run. The combo index is what ends
    // up in Tipo; -1 leaves no application selected.
    void insere(FrmCadImpedimentosLeituraOS *w, const QString &texto, int aplicacao)
    {
        w->CmbImpedimento->setText(texto);
        w->CmbAplicacao->setCurrentIndex(aplicacao);
        w->CmdInserir->click();
    }
    QStringList linhas()
    {
        QStringList out;
        // Ordering by code keeps the expected lists stable and puts the highest code last.
        for (const db::Row &r : req().query("SELECT * FROM impedimento ORDER BY CodImpedimento"))
            out << QString("%1|%2|%3").arg(r.integer("CodImpedimento")).arg(r.text("Descricao")).arg(r.integer("Tipo"));
        return out;
    }
};

TEST_F(Impedimentos, ANewUserAddsOneOfEachApplication)
{
    caixa::Roteiro r;
    FrmCadImpedimentosLeituraOS *w = abre();
    EXPECT_EQ(w->CmbAplicacao->itemText(0), u("ORDEM DE SERVIÇO"));
    insere(w, u("  cão bravo "), 0);
    insere(w, u("portão fechado"), 1);
    insere(w, "cliente ausente", 2);
    insere(w, "cliente ausente", 0); // no duplicate check
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // Inserting trims and uppercases the text: "  cão bravo " is stored as "CÃO BRAVO". Codes
    // follow insertion order from 1.
    EXPECT_EQ(linhas(), (QStringList{u("1|CÃO BRAVO|0"), u("2|PORTÃO FECHADO|1"), "3|CLIENTE AUSENTE|2",
                                     "4|CLIENTE AUSENTE|0"}));
    // Two rows have Tipo 0 and one has Tipo 2, hence 3.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM impedimento WHERE tipo IN (0, 2)"), 3);
    // The newest entry comes first; the oldest would name CÃO BRAVO.
    EXPECT_EQ(auditoria(416).first(), u("INCLUSÃO DO CADASTRO DE IMPEDIMENTOS: CLIENTE AUSENTE"));
    EXPECT_EQ(w->CmbImpedimento->count(), 4);
    EXPECT_TRUE(w->CmdInserir->isEnabled());
}

TEST_F(Impedimentos, ChecksAndTheThirtyCharacterLimitOnBothBackends)
{
    caixa::Roteiro r;
    FrmCadImpedimentosLeituraOS *w = abre();
    insere(w, "   ", 0);
    insere(w, "SEM APLICACAO", -1);
    insere(w, QString(31, 'X'), 0);
    w->CmbImpedimento->setText(QString(31, 'Y'));
    // Called directly, without moving the focus; it gives the fourth message expected below.
    w->CmbImpedimento_LostFocus();
    EXPECT_EQ(r.textos(), (QStringList{u("É necessário digitar a descrição para o impedimento. Verifique...!"),
                                       u("É necessário informar onde será aplicado o impedimento. Verifique...!"),
                                       u("São permitidos apenas 30 caracteres. Verifique...!"),
                                       u("São permitidos apenas 30 caracteres. Verifique...!")}));
    EXPECT_EQ(r.caixas()[0].estilo, caixa::Exclamacao);
    EXPECT_EQ(r.caixas()[2].estilo, caixa::Informacao);
    EXPECT_EQ(w->CmbImpedimento->text(), QString(31, 'Y')); // not cut
    EXPECT_TRUE(linhas().isEmpty());
    // 32 characters are typed but 30 remain after trimming, so the limit applies to the trimmed
    // text. The row gets code 1: the refused attempts used up no code.
    insere(w, " " + QString(30, 'X') + " ", 0);
    EXPECT_EQ(linhas(), QStringList{"1|" + QString(30, 'X') + "|0"});
    // The limit also holds below the form: the insert function itself throws when called without
    // it.
    EXPECT_THROW(rq::cadastros::InsereImpedimento(req(), QString(31, 'Z'), 0, "teste"), rq::cadastros::TextoLongo);
}

TEST_F(Impedimentos, AChangeFindsTheRowByItsCodeAndKeepsTheBlanks)
{
    // Equal descriptions leave only the code to tell the rows apart, so a change located by text
    // could hit row 5 instead of 9.
    req().exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (5, 'IGUAL', 0), (9, 'IGUAL', 1)");
    caixa::Roteiro r;
    FrmCadImpedimentosLeituraOS *w = abre();
    w->CmbImpedimento->setCurrentIndex(1);
    EXPECT_EQ(w->CmbAplicacao->currentIndex(), 1);
    EXPECT_TRUE(w->CmdAlterar->isEnabled());
    w->CmbImpedimento->setText(" muro alto ");
    w->CmbAplicacao->setCurrentIndex(2);
    w->CmdAlterar->click();
    EXPECT_EQ(r.quantas(), 0);
    // Unlike an insert, a change uppercases the text but keeps its outer blanks; the audit entry
    // is expected without them.
    EXPECT_EQ(linhas(), (QStringList{"5|IGUAL|0", "9| MURO ALTO |2"}));
    EXPECT_EQ(auditoria(416), QStringList{u("ALTERAÇÃO DO CADASTRO DE IMPEDIMENTOS: MURO ALTO")});
}

TEST_F(Impedimentos, AnImpedimentRecordedByWorkOrdersIsNotDeleted)
{
    req().exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (1, 'USADO', 0), (2, 'LIVRE', 2)");
    req().exec("INSERT INTO os_impedimento (num_os, ano_os, cod_impedimento) VALUES (10, 2024, 1)");
    caixa::Roteiro r;
    FrmCadImpedimentosLeituraOS *w = abre();
    escolhe(w->CmbImpedimento, "USADO");
    w->CmdExcluir->click();
    // Stops here if no box was shown, since the next lines read the last one.
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_TRUE(r.ultima().texto.endsWith("Verifique...!"));
    EXPECT_EQ(linhas().size(), 2);

    r.limpa();
    escolhe(w->CmbImpedimento, "LIVRE");
    // Runs after the selection, so the form still points at code 2 when the delete is clicked.
    req().exec("DELETE FROM impedimento WHERE CodImpedimento = 2"); // gone meanwhile
    w->CmdExcluir->click();
    EXPECT_EQ(r.textos(), QStringList{"Nenhum registro encontrado...!"});
    req().exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (2, 'LIVRE', 2)");
    w->cmdLimpar->click();
    escolhe(w->CmbImpedimento, "LIVRE");
    w->CmdExcluir->click();
    EXPECT_EQ(linhas(), QStringList{"1|USADO|0"});
    // A single entry: neither the refused delete nor the one that found no row was audited.
    EXPECT_EQ(auditoria(416), QStringList{u("EXCLUSÃO DO CADASTRO DE IMPEDIMENTOS: LIVRE")});
    // The freed highest code is given again.
    insere(w, "NOVO", 0);
    // With only code 1 left, the next code is 1 + 1 = 2.
    EXPECT_EQ(linhas().last(), "2|NOVO|0");
}

// An impediment shown, then changed or deleted on another workstation, then
// saved here: only what the clerk changed is written, a field changed on
// both is refused naming it, a row gone is not found.
TEST_F(Impedimentos, ASaveFromAStaleScreenKeepsTheOtherWorkstationsWork)
{
    struct Caso {
        const char *nome;
        const char *outra;   // the other workstation's statement on impediment 5
        const char *texto;   // what the clerk types
        const char *gravada; // the row after the save ("" when gone)
        // Empty means the save must succeed; it also decides the expected audit count.
        QString aviso;
    };
    const QVector<Caso> casos = {
        {"other field", "UPDATE impedimento SET Tipo = 2 WHERE CodImpedimento = 5", "PORTAO FECHADO",
         "5|PORTAO FECHADO|2", {}},
        {"same field", "UPDATE impedimento SET Descricao = 'CAO BRAVO' WHERE CodImpedimento = 5", "PORTAO FECHADO",
         "5|CAO BRAVO|0",
         u("O campo \"Descrição\" foi alterado em outra estação depois de carregado nesta tela. Nada foi gravado e a "
           "tela foi recarregada com o que está gravado agora: confira e refaça a alteração.")},
        {"gone", "DELETE FROM impedimento WHERE CodImpedimento = 5", "PORTAO FECHADO", "",
         u("Registro não encontrado: foi excluído em outra estação depois de carregado nesta tela. Nada foi gravado e "
           "a tela foi recarregada.")},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        // The cases share the databases, so each starts from one known row and an empty audit
        // table.
        req().exec("DELETE FROM impedimento");
        contas().exec("DELETE FROM auditoria");
        req().exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (5, 'MURO', 0)");
        caixa::Roteiro r;
        FrmCadImpedimentosLeituraOS *w = abre();
        w->CmbImpedimento->setCurrentIndex(0);
        ASSERT_TRUE(w->CmdAlterar->isEnabled());
        {
            // The other workstation writes after the form has loaded impediment 5 and before the
            // clerk saves. The inner block ends b before that save.
            SegundaEstacao b(params);
            b.req().exec(k.outra);
        }
        w->CmbImpedimento->setText(k.texto);
        w->CmdAlterar->click();
        EXPECT_EQ(r.textos(), k.aviso.isEmpty() ? QStringList{} : QStringList{k.aviso});
        // An empty gravada must become an empty list, not a list holding one empty string.
        EXPECT_EQ(linhas(), QString(k.gravada).isEmpty() ? QStringList{} : QStringList{k.gravada});
        EXPECT_EQ(auditoria(416).size(), k.aviso.isEmpty() ? 1 : 0);
        w->close();
        // Lets events pending from the close run before the next case opens the form.
        QApplication::processEvents();
    }
}
