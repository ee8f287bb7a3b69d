#pragma once
// frmTramitacao_CadDepartamento, "Cadastro departamento": adds, deletes and
// prints the departments guides travel between. Opened from its menu entry
// and from the guide window's CmdNovoDepartamento; after each change the
// guide window, when open, reloads its department lists.

#include "platform/report/relatorio.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace rq::documentos {

class frmTramitacao_CadDepartamento : public QWidget {
    Q_OBJECT
public:
    frmTramitacao_CadDepartamento();

    QComboBox *Cmbdescricao;
    QPushButton *cmdinserir, *cmdexcluir, *cmdImprimir, *cmdfinalizar;
    rpt::Relatorio RptPrint;

public slots:
    void Enche_combo_listas_departamento();
    void cmdinserir_Click();
    void cmdExcluir_Click();
    void CmdImprimir_Click();

private:
    // This list and the guide window's.
    void atualizaListas();
};

} // namespace rq::documentos
