/*
 * Builds the surroundings a register window needs, which are shared state, a manual edit clock and
 * an MDI area, and takes them down with the windows first and the database last. Other helpers
 * imitate the name box being used, or read audit rows and single values back as text.
 */
#include "cadastro_teste.h"

#include "common/janelas.h"
#include "common/estado/estado.h"
#include "platform/report/relatorio.h"

#include <QCoreApplication>
#include <QEvent>

namespace rqtest {

void CadastroTeste::SetUp()
{
    BancoTeste::SetUp();
    // Set before a window opens, because relogio() casts the window's TimeOut to RelogioManual
    // without a check.
    rq::RelogioEdicao::defineFabrica([] { return std::make_unique<RelogioManual>(); });
    rq::Estado &e = rq::estado();
    e.TimeOut_Telas = 10000;
    e.DadosOperador = "OPERADOR01XYZ";
    e.DirExe_Contas = pasta.path();
    e.DirExe_Requerimento = pasta.path();
    area = std::make_unique<QMdiArea>();
    area->resize(1000, 700);
    area->show();
    rq::defineAreaMdi(area.get());
}

void CadastroTeste::TearDown()
{
    area->closeAllSubWindows();
    // Closing may only schedule a deletion. Running it here destroys the windows while the area
    // and database still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rq::defineAreaMdi(nullptr);
    area.reset();
    rq::RelogioEdicao::defineFabrica({});
    BancoTeste::TearDown();
}

void CadastroTeste::digita(rq::registers::JanelaCadastro *j, const QString &nome)
{
    j->focaNome();
    j->cmbNome->setEditText(nome);
    j->cmbNome_LostFocus();
}

void CadastroTeste::escolhe(rq::registers::JanelaCadastro *j, const QString &nome)
{
    j->focaNome();
    const int i = j->cmbNome->findText(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    j->cmbNome->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is sent
    // by hand.
    emit j->cmbNome->activated(i);
}

QStringList CadastroTeste::auditoria(int operacao)
{
    QStringList out;
    for (const db::Row &r : contas().query("SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Auditoria, NomeForm, "
                                           "Id_operador FROM auditoria WHERE operacao = ? ORDER BY AltCad_CampoModif",
                                           {operacao}))
        out << QStringList{r.text("AltCad_CampoModif"), r.text("AltCad_Antigo"), r.text("AltCad_Novo"),
                           r.text("Auditoria")}
                   .join("|");
    return out;
}

QString CadastroTeste::texto(const QString &sql, const db::Binds &b)
{
    return contas().scalar(sql, b, QString()).toString();
}

} // namespace rqtest
