#pragma once
// Register windows under test: a hand-fired idle timer, an MDI area, a
// folder for the accounts system, and helpers that type and pick names.

#include "registers/janelacadastro.h"
#include "harness/fixture.h"
#include "harness/relogio_manual.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <memory>

namespace rqtest {

class CadastroTeste : public BancoTeste {
protected:
    void SetUp() override;
    void TearDown() override;

    // Types a name into the name box and leaves it.
    static void digita(rq::registers::JanelaCadastro *j, const QString &nome);
    // Picks a listed name.
    static void escolhe(rq::registers::JanelaCadastro *j, const QString &nome);
    static RelogioManual *relogio(rq::registers::JanelaCadastro *j)
    {
        return static_cast<RelogioManual *>(j->TimeOut);
    }
    // Audit rows of an operation: "campo|antigo|novo|auditoria".
    QStringList auditoria(int operacao);
    QString texto(const QString &sql, const db::Binds &b = {});

    std::unique_ptr<QMdiArea> area;
    QTemporaryDir pasta;
};

} // namespace rqtest
