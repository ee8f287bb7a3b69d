#pragma once
// frmCadEnderecoCorresp: a free address (one outside the street register)
// for the correspondence ("0"), service ("1") or requester's ("2") address
// of a request window. It writes nothing to the database: Insert hands the
// address back into the calling window's controls (three lines into its
// list, the EnderecoPersonalizado record into its hidden record box) and
// Delete removes it there. The caller is found by vNomeForm among the
// request windows open in the process state; when it closes, the dialog
// closes writing nothing.

#include "common/enderecos.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rq::registers {

class frmCadEnderecoCorresp : public QWidget {
    Q_OBJECT
public:
    // A new dialog for the caller and address kind, shown not modal.
    static frmCadEnderecoCorresp *Abre(const QString &vNomeForm, const QString &vTipo);
    frmCadEnderecoCorresp(const QString &vNomeForm, const QString &vTipo);

    QString vNomeForm;
    QString vTipo;

    QLineEdit *txtLogradouro, *txtNumImo, *txtComplemento, *txtBairro, *txtMunicipio, *mskcep;
    QComboBox *cmbTipo, *cmbUF, *CmbTipoEntregaConta;
    QLabel *lblTipoEntrega;
    QPushButton *cmdinserir, *cmdExcluir, *cmdSair;

    // The calling window, or none when vNomeForm names no open one.
    QWidget *chamador() const;

public slots:
    void cmdinserir_Click();
    void cmdExcluir_Click();
    void cmdSair_Click();
    void cmbTipo_LostFocus();
    void cmbUF_LostFocus();
    void txtNumImo_LostFocus();
    bool mskcep_LostFocus();

private:
    void Form_Load();
    QString cepDigitos() const;
    EnderecoPersonalizado endereco() const;
    // Hands the address back as kind `tipo`; false when the caller has no
    // such address.
    bool entrega(const QString &tipo);
    bool listaVazia(const QString &nomeLista) const;
    void descarrega();

    QPointer<QWidget> chamador_;
};

} // namespace rq::registers
