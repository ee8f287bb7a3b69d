/*
 * Extends the database fixture with a local settings file and offers short writers for operators,
 * members and teams, along with readers for counts and audit texts. SetUp fills the shared state
 * before creating the local file, and operador() later opens that file.
 */
#pragma once
// A fresh pair with the local settings file, and small writers for the
// field-resource register tests.

#include "common/arquivolocal.h"
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "search/combosimples.h"
#include "common/utf8.h"
#include "harness/textos.h"
#include "harness/fixture.h"

#include <QApplication>
#include <QDate>
#include <QListWidget>
#include <QWidget>
#include <memory>

namespace rqtest {

using rq::u;

class CampoTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::estado().DirExe_Vandrel = dir.path();
        rq::estado().NomeExecutavel = "requerimento";
        // A failure stops the set-up here, as operador() has nothing to write to without this
        // file.
        ASSERT_TRUE(rq::CriaArquivoLocal());
    }
    void TearDown() override
    {
        // Only windows marked to delete themselves on close are closed; others are left to whoever
        // owns them. topLevelWidgets() returns its own list, so closing a window does not disturb
        // the loop.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->testAttribute(Qt::WA_DeleteOnClose))
                w->close();
        QApplication::processEvents();
        BancoTeste::TearDown();
    }
    void operador(int cod, const QString &nome)
    {
        auto local = rq::AbreArquivoLocal();
        local->exec("INSERT INTO Operador (codoperador, nomeoperador, identificador, administrador, Senha, datacadastral) "
                    "VALUES (?, ?, ?, 'N', '', ?)",
                    {cod, nome, QString("OP%1").arg(cod), QDate(2020, 1, 10)});
    }
    void membro(int cod, const QString &nome, const char *sit = "A", const char *supervisor = "N")
    {
        req().exec("INSERT INTO equipe_membro (cod_membro, nome, data_contratacao, situacao, motivo_suspenso, "
                   "supervisor_os, supervisor_espelhar, cod_supervisor_espelhar) VALUES (?, ?, ?, ?, '', ?, 'N', 0)",
                   {cod, nome, QDate(2020, 3, 1).startOfDay(), sit, supervisor});
    }
    // A team is one row per member: team 3 with members 4 and 5 gives two rows that differ only in
    // cod_membro_exec. An empty member list writes nothing.
    void equipe(int cod, const QString &desc, int responsavel, const QVector<int> &membros, const char *sit = "A")
    {
        for (int m : membros)
            req().exec("INSERT INTO equipe (cod_equipe, descricao, cod_membro, cod_membro_exec, situacao) "
                       "VALUES (?, ?, ?, ?, ?)",
                       {cod, desc, responsavel, m, sit});
    }
    int conta(db::Connection &c, const QString &sql, const db::Binds &b = {}) { return c.scalar(sql, b).toInt(); }
    // Audit texts of an operation, sorted.
    QStringList auditoria(int operacao)
    {
        QStringList out;
        for (const db::Row &r : contas().query("SELECT Auditoria FROM auditoria WHERE Operacao = ?",
                                               {operacao}))
            out << r.text("Auditoria");
        // The query sets no order, so sorting makes comparisons repeatable.
        out.sort();
        return out;
    }
    // Picks the entry of a name list that starts with this text.
    static void escolhe(rq::search::ComboSimples *c, const QString &inicio)
    {
        // The first match wins. Without one the test is marked as failed but goes on, with the
        // selection unchanged.
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(inicio)) {
                c->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no entry " << inicio.toStdString();
    }
};

} // namespace rqtest
