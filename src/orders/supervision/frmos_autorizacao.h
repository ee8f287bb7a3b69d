#pragma once
// frmOS_Autorizacao, "Controle de Execuções de Ordens de Serviço": the
// supervisor lists the groups of requests to be executed in a set order,
// reorders a group's requests, sets their states and saves. Opened from the
// menu entry `mnuAutorizacaoOS`, one window at a time. The lines are kept in
// `linhas` (the grid only shows them): moving a line moves its request, its
// state and its unpaid-slip mark; the date, address and order number stay
// with the position.

#include "orders/supervision/ordem_execucao.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace rq::supervisao {

class FrmOS_Autorizacao : public QWidget {
    Q_OBJECT
public:
    static FrmOS_Autorizacao *Abre();

    // One grid line; a group's lines are followed by an empty separator.
    struct Linha {
        bool preenchida = false;
        // Stay with the position.
        QDateTime data;
        QString endereco;
        int ordem = 0;
        // Move with the request.
        LinhaOrdemExec pedido;
        QString estadoCarregado;
        int ordemCarregada = 0;
    };

    QListWidget *lstTipoRequerimento;
    QLineEdit *MskCalendarioDtinicial, *MskCalendarioDtfinal;
    QPushButton *CmdAtualizar, *cmdUp, *cmdDown, *cmdGravar, *cmdSair;
    QTableWidget *Grid;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    QVector<Linha> linhas;

    void Monta_Grid();
    void CmdAtualizar_Click();
    void cmdGravar_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void MoveLinha(int vDeslocamento);
    bool VerificaModificacao() const;
    void Grid_Click(int linha, int coluna);
    void Grid_DblClick(int linha, int coluna);
    void cmdSair_Click();
    // Opens the state editor over a line's state cell, when it may change.
    bool Exibe_ComboSituacao(int linha);
    // The state editor while it is open.
    QComboBox *cmbSituacao() const;

private:
    FrmOS_Autorizacao();
    void EncheTipos();
    void mostraLinha(int i);
    void mesclaCelulas();
    void fecha();
    bool preenchendo_ = false;
};

} // namespace rq::supervisao
