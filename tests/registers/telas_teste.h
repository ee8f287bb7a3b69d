/*
 * Builds a visible widget filled with named Qt controls, so code that looks controls up by object
 * name can run without the real window. The constructor creates the controls, then stores the
 * widget's own pointer in one field of the shared rq::Estado, picked by the window name. Tests
 * afterwards reach the controls through typed findChild wrappers and read from a counter how often
 * the delivery slot ran.
 */
#pragma once
// Stand-ins for the request windows: a widget bearing the controls the
// street register and the free-address dialog reach by name, registered as
// open in the process state like the real windows.

#include "common/estado/estado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

namespace rqtest {

class TelaPedidoTeste : public QWidget {
    Q_OBJECT
public:
    // `nome` as the window's class name: "FrmPedidoLigacao", "FrmAlteracaoCadastral_Integ",
    // "FrmRequerimentosDiversos" or "FrmOs_Revelia".
    explicit TelaPedidoTeste(const QString &nome)
    {
        setObjectName(nome);
        // Object names are compared with case, so CmbEnd_corr and CmbEnd_Corr are two separate
        // boxes and a lookup finds just the spelling it asks for.
        for (const char *n : {"CmbEnd_requerente", "Cmbend_servico", "Cmbend_servico_lado_direito",
                              "Cmbend_servico_lado_esquerdo", "CmbEnd_corr", "CmbEnd_Corr", "CmbEnd_imo", "CmbTipoEntregaConta"}) {
            auto *c = new QComboBox(this);
            c->setObjectName(n);
            c->setEditable(true);
        }
        // Takes back the editable flag set in the loop: this box holds one of its four listed
        // texts, and setCurrentText with another text leaves it unchanged.
        combo("CmbTipoEntregaConta")->setEditable(false);
        combo("CmbTipoEntregaConta")->addItems({QString::fromUtf8("Normal (na própria rota)"), "Retida (em outra rota)",
                                                "via Correio", "via Internet"});
        for (const char *n : {"txtArray_EndCorresp", "txtArray_EndRequerente", "txtArray_EndServico",
                              "TxtEnd_Compl_corr", "MskEnd_Num_Corr", "Txtend_compl_requerente",
                              "MskEnd_num_requerente", "TxtCompl_Corr", "MskNum_Corr", "Txtend_compl_servico",
                              "Mskend_num_servico"}) {
            auto *e = new QLineEdit(this);
            e->setObjectName(n);
        }
        for (const char *n : {"lstEndCorresp_Personalizado", "lstEndRequerente_Personalizado",
                              "lstEndServico_Personalizado"}) {
            auto *l = new QListWidget(this);
            l->setObjectName(n);
            // An explicit hide() outlasts the show() of the parent at the end of the constructor,
            // so the lists start hidden until code shows them.
            l->hide();
        }
        for (const char *n : {"Label_7", "Label_9", "Label_52"}) {
            auto *l = new QLabel(n, this);
            l->setObjectName(n);
        }
        for (const char *n : {"cmdCadastraLogradouro_direito_0", "cmdCadastraLogradouro_direito_1",
                              "cmdCadastraLogradouro_esquerdo_0", "cmdCadastraLogradouro_esquerdo_1"}) {
            auto *b = new QPushButton(n, this);
            b->setObjectName(n);
        }
        for (const char *n : {"ChkAlt_EndCorr", "ChkAlt_TipoEntregaConta"}) {
            auto *b = new QCheckBox(n, this);
            b->setObjectName(n);
        }
        // FrmOs_Revelia is not compared: a name other than the first three, a misspelt one
        // included, ends in TelaAbertaOsRevelia.
        rq::Estado &e = rq::estado();
        if (nome == "FrmPedidoLigacao")
            e.TelaAbertaPedidoLigacao = this;
        else if (nome == "FrmAlteracaoCadastral_Integ")
            e.TelaAbertaAlteracaoCadastral = this;
        else if (nome == "FrmRequerimentosDiversos")
            e.TelaAbertaReqDiversos = this;
        else
            e.TelaAbertaOsRevelia = this;
        show();
    }
    // These lookups return null when no child has both the name and the type, so combo("Label_7")
    // is null while controle("Label_7") finds the label.
    QComboBox *combo(const QString &n) const { return findChild<QComboBox *>(n); }
    QLineEdit *texto(const QString &n) const { return findChild<QLineEdit *>(n); }
    QListWidget *lista(const QString &n) const { return findChild<QListWidget *>(n); }
    QWidget *controle(const QString &n) const { return findChild<QWidget *>(n); }
    QCheckBox *marca(const QString &n) const { return findChild<QCheckBox *>(n); }
    QStringList itens(const QString &n) const
    {
        QStringList out;
        // The name must belong to a combo box, since the result of combo() is used without a null
        // test.
        for (int i = 0; i < combo(n)->count(); ++i)
            out << combo(n)->itemText(i);
        return out;
    }

    int alteracoesEntrega = 0;

public slots:
    // Being a slot, it can also be invoked by name through the meta-object, which is why the class
    // carries Q_OBJECT.
    void AlteraTipoEntregaConta() { ++alteracoesEntrega; }
};

} // namespace rqtest
