#pragma once
// FrmLocalizar_Protocolo, " Localizar protocolo": finds protocols by the
// first letters of the sender, the kind or the prefix, and hands the chosen
// one to the protocol register (its number box and Ve_se_existe). Opened by
// the register's "&Localizar"; kept by the window registry and hidden, not
// closed, after Exibir and Cancelar, so its lists survive.

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTabWidget;

namespace rq::search { class ComboSimples; }

namespace rq::documentos {

class FrmProtocolo;
enum class CampoBusca;

class FrmLocalizar_Protocolo : public QWidget {
    Q_OBJECT
public:
    // Shows the window kept for `registro` (a new one when none is alive).
    static FrmLocalizar_Protocolo *Abre(FrmProtocolo *registro);
    static FrmLocalizar_Protocolo *aberta();

    QTabWidget *tabela;
    search::ComboSimples *CmbRemetente, *CmbEspecie, *CmbPrefixo;
    QPushButton *cmdatualizar, *cmdexibir, *cmdcancelar;

    search::ComboSimples *comboAtual() const;

public slots:
    void CmdAtualizar_Click();
    void cmdexibir_Click();
    void cmdCancelar_Click();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    FrmLocalizar_Protocolo();
    void Form_Load();
    void escondeJanela();

    QPointer<FrmProtocolo> registro_;
};

} // namespace rq::documentos
