/*
 * Checks the audit left by a change to a stored request. One row is inserted, read before and
 * after an UPDATE, and both images go to Checa_Modificacoes, which returns the number of changed
 * columns and leaves one auditoria row for each. The comparison runs inside a transaction on
 * req(), while the audit is read back through contas(), so the commit or the give-up decides
 * whether those rows stay.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "requests/misc/auditoria_alteracao.h"
#include "harness/textos.h"

#include <QDateTime>

using namespace rq;
using namespace rqtest;

// One stored request, changed inside a transaction as an update would.
class AuditoriaDiversos : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // The telephone is stored with two trailing blanks and the deferment date is filled, so
        // that the test can write the same number unpadded and clear the date.
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, cod_ligacao, "
                   "situacao, nome_requerente, doc_CIC, parcelas, desconto, data_requerimento, deferimento_data, "
                   "telefone) VALUES (12, '202401', 3, 0, 1, 'MARIA', '123.456.789-09', 3, 10, ?, ?, '1133334444  ')",
                   {QDateTime(QDate(2024, 1, 5), QTime(9, 30, 0)), QDateTime(QDate(2024, 1, 6), QTime(0, 0))});
    }
    db::Row linhaAud() { return req().query("SELECT * FROM Requerimento WHERE num_requerimento = 12").front(); }
    diversos::AuditoriaAlteracao quem()
    {
        // The operator has thirteen characters and the service text has small letters: the audit
        // is expected to hold "OPERADOR01" and the text in capitals.
        return {u8("Servico 70 - LIGAÇÃO"), "OPERADOR01XYZ", "Requerimento", "FrmRequerimentosDiversos"};
    }
    QStringList linhasAud()
    {
        QStringList l;
        // The rows share one operation and one time stamp: no order tells them apart.
        for (const db::Row &r : contas().query("SELECT * FROM auditoria WHERE operacao = '9'"))
            l << r.text("AltCad_CampoModif").trimmed() + "|" + r.text("AltCad_Antigo").trimmed() + "|" +
                     r.text("AltCad_Novo").trimmed();
        l.sort();
        return l;
    }
};

TEST_F(AuditoriaDiversos, EveryChangedColumnIsOneRowWithOneTimeStampInTheUpdatesTransaction)
{
    caixa::Roteiro r;
    {
        db::Transaction t(req());
        const db::Row antes = linhaAud();
        EXPECT_EQ(diversos::Checa_Modificacoes(req(), antes, linhaAud(), quem()), 0) << "nothing changed";
        // Trailing blanks are no change; an e-mail given for the first time
        // and a cleared date are.
        req().exec("UPDATE Requerimento SET nome_requerente = 'MARIA JOSE', doc_CIC = '987.654.321-00', parcelas = 5, "
                   "telefone = '1133334444', EmailRequerente = 'maria@exemplo.com.br', deferimento_data = NULL "
                   "WHERE num_requerimento = 12");
        // Six columns are written, but telefone differs only in its blanks, so five count.
        EXPECT_EQ(diversos::Checa_Modificacoes(req(), antes, linhaAud(), quem()), 5);
        t.commit();
    }
    // The column doc_CIC is audited as doc_CPF, and an empty side of the bar means no value before
    // or after.
    QStringList esperadas{"nome_requerente|MARIA|MARIA JOSE", "doc_CPF|123.456.789-09|987.654.321-00",
                          "EmailRequerente||maria@exemplo.com.br", "deferimento_data|06/01/2024|", "parcelas|3|5"};
    esperadas.sort();
    EXPECT_EQ(linhasAud(), esperadas)
        << linhasAud().join("\n").toStdString();
    const db::Rows a = contas().query("SELECT * FROM auditoria WHERE operacao = '9'");
    QSet<QString> quando;
    for (const db::Row &l : a) {
        quando << l.text("Data_operacao");
        // Number 12, month 202401 and digit 3 become "000012.012024-3", with the month before the
        // year.
        EXPECT_EQ(l.text("Auditoria").trimmed(), u8("000012.012024-3: SERVICO 70 - LIGAÇÃO"));
        EXPECT_EQ(l.text("Id_operador").trimmed(), "OPERADOR01");
        EXPECT_EQ(l.integer("Cod_Ligacao"), 0);
        EXPECT_EQ(l.text("SujeitoCobr").trimmed(), "N");
    }
    EXPECT_EQ(quando.size(), 1);

    // An update given up leaves no audit of it.
    {
        db::Transaction t(req());
        const db::Row antes = linhaAud();
        req().exec("UPDATE Requerimento SET desconto = 12.5 WHERE num_requerimento = 12");
        EXPECT_EQ(diversos::Checa_Modificacoes(req(), antes, linhaAud(), quem()), 1);
    }
    // The rows in a were read before the second update, so only the new COUNT below shows that its
    // audit was dropped.
    EXPECT_EQ(a.size(), 5);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = '9'").toInt(), 5);
}
