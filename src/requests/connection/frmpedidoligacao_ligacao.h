#pragma once
// The two small dialogs of the connection types on FrmPedidoLigacao:
// FrmPedidoLigacao_AdicionarLigacao (" Adicionar tipo de ligação", opened by
// CmdAdicionar_Ligacao) appends a type to LstTipo_de_ligacao and brings its
// pre-budget lines; FrmPedidoLigacao_RelacionaServicoLigacao, opened by the
// values pop-up for an hour service, asks which listed type the line belongs
// to and hands it to AjustaExibe_Orcamento. Both are modeless, one at a
// time, and unload themselves when the clerk activates another window.

#include "platform/db/dinheiro.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rq {

class FrmPedidoLigacao;

// The texts of a list's lines, in order.
QStringList textosDaLista(const QListWidget *lista);

class FrmPedidoLigacao_AdicionarLigacao : public QWidget {
    Q_OBJECT
public:
    static FrmPedidoLigacao_AdicionarLigacao *Abre(FrmPedidoLigacao *janela);
    static FrmPedidoLigacao_AdicionarLigacao *aberta();
    static void fecha();

    void Enche_lista();

    QListWidget *LstTipo_ligacao;
    QLineEdit *MskDataExpiracao;
    QLabel *LblDataExpiracao;
    QPushButton *CmdAdicionar, *CmdSair;

public slots:
    void CmdAdicionar_Click();
    void LstTipo_ligacao_Click();
    void LstTipo_ligacao_DblClick();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    explicit FrmPedidoLigacao_AdicionarLigacao(FrmPedidoLigacao *janela);
    void mostraExpiracao(bool mostra);
    QPointer<FrmPedidoLigacao> janela_;
};

class FrmPedidoLigacao_RelacionaServicoLigacao : public QWidget {
    Q_OBJECT
public:
    static FrmPedidoLigacao_RelacionaServicoLigacao *Abre(FrmPedidoLigacao *janela, const QString &servico,
                                                           qint64 codigo, db::Dinheiro qtde, db::Dinheiro valor);
    static FrmPedidoLigacao_RelacionaServicoLigacao *aberta();
    static void fecha();

    QString vServico;
    qint16 vvCod_Servico = 0;
    db::Dinheiro vvQtde, vvValor_Alterado;

    QLineEdit *txtServicoLancado;
    QComboBox *CmbTipoLigacao;
    QPushButton *cmdAtualizar;

public slots:
    void cmdAtualizar_Click();

private:
    explicit FrmPedidoLigacao_RelacionaServicoLigacao(FrmPedidoLigacao *janela);
    void Form_Load();
    QPointer<FrmPedidoLigacao> janela_;
};

} // namespace rq
