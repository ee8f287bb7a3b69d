#pragma once
// FrmAdicionar_Valores, " Adicionar serviços e materiais": the modeless
// pop-up in which a clerk prices one material, service or fee of table
// Servico and hands it to the window that opened it. Opened through the
// window registry ("FrmAdicionar_Valores" with the caller's vTipo as its
// value); one at a time. The line goes back through the caller registered
// for vTipo in requests/common/valores.h.
//
// For the connection request (vTipo 2), when work orders are divided by
// nature and water and sewer types are both listed, the split layout
// divides the budget between a water and a sewer list and CmdFinalizar
// hands the whole budget back with each list's connection type.
//
// The split lists show their lines as text; quantity, value and code travel
// in each item's data, so a value of 1.000,00 or more reads back whole.

#include "platform/db/dinheiro.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace rq {

class FrmAdicionar_Valores : public QWidget {
    Q_OBJECT
public:
    // Opens (or brings back) the pop-up for the caller `vTipo`.
    static FrmAdicionar_Valores *Abre(int vTipo);
    static FrmAdicionar_Valores *aberta();
    // Closes the pop-up when it is open for `vTipo` (its caller unloads).
    static void fechaDoChamador(int vTipo);
    ~FrmAdicionar_Valores() override;

    qint16 vTipo = 0;
    db::Dinheiro vValor_Alterado;
    bool vvTelaAberta = false;

    void Enche_lista();
    void Calcula_Valor(qint64 Cod_Servico);
    bool Testa_Campos(const QString &Lista);
    void fecharTela();

    // What the pop-up read when it opened.
    QString osDivideNatureza() const { return vOSDivideNatureza; }
    QString tipoLigAgua() const { return vIDtipoLig_A; }
    QString tipoLigEsgoto() const { return vIDtipoLig_E; }
    bool divisaoVisivel() const;

    QTabWidget *Tabela;
    QListWidget *LstMaterial, *LstServico, *List_agua, *List_esgoto;
    QLineEdit *TxtQtde, *MskQtde_Hora, *TxtValor;
    QLabel *LblValor;
    QPushButton *CmdAlterarValor, *CmdAdicionar, *CmdSair, *cmd_delAgua, *cmd_delEsg, *Cmd_addAgua, *Cmd_addEsg,
        *CmdFinalizar;
    QGroupBox *FrameDivNat;

public slots:
    void CmdAdicionar_Click();
    void CmdAlterarValor_Click();
    void CmdSair_Click();
    void Cmd_addAgua_Click();
    void Cmd_addEsg_Click();
    void cmd_delAgua_Click();
    void cmd_delEsg_Click();
    void CmdFinalizar_Click();
    // What leaving each box does.
    void TxtQtde_LostFocus();
    void MskQtde_Hora_LostFocus();
    void TxtValor_LostFocus();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    FrmAdicionar_Valores();
    void Form_Load();
    void Form_Unload();
    void layoutDividido(bool dividido);
    void preencheDivisao();
    void Lista_Click(QListWidget *lista);
    void Tabela_Change();
    QListWidget *listaAtual() const;
    QString itemEscolhido() const;
    db::Dinheiro quantidade() const;
    void adicionaDivisao(QListWidget *lista);

    QString vOSDivideNatureza = "N", vEnviaPreOrcBaixa = "N", vIDtipoLig_A, vIDtipoLig_E;
    bool descarregada_ = false, semFoco_ = false;
};

} // namespace rq
