#pragma once
// frmlocalizar_Banco: the bank-agency picker of the bank register. Opened
// afresh by the register (every way out unloads it); "Exibir" writes the
// chosen bank and agency into the register's boxes txtcod_banco and
// txtcod_agencia and runs its public Ve_se_existe; an unusable choice runs
// its Limpar_Variaveis instead. The register declares those two as slots or
// Q_INVOKABLE.

#include <QPointer>
#include <QWidget>

class QPushButton;
class QMdiSubWindow;

namespace rq {

namespace search { class ComboSimples; }

class frmlocalizar_Banco : public QWidget {
    Q_OBJECT
public:
    static frmlocalizar_Banco *Abre(QWidget *cadastro);
    // The picker open now, if any.
    static frmlocalizar_Banco *aberto();

    search::ComboSimples *cmbBancoAgencia;
    QPushButton *cmdexibir, *cmdcancelar;

public slots:
    void cmdexibir_Click();
    void cmdCancelar_Click();

protected:
    void changeEvent(QEvent *e) override;

private:
    explicit frmlocalizar_Banco(QWidget *cadastro);
    void Form_Load();
    void Form_Deactivate();
    void descarrega();
    void focaNoCadastro(const char *nome);

    QPointer<QWidget> cadastro_;
    bool fechando_ = false;
};

} // namespace rq
