#pragma once
// frmlocalizar_Usuario: the one customer search of the system, shared by
// every window that needs a customer. A window opens it with Abre(), giving
// its caller key; the dialog is hidden, not unloaded, between uses and keeps
// its last search. When the clerk confirms a line the dialog re-reads the
// customer and hands the dialog to what the caller registered under its key.

#include "platform/report/relatorio.h"
#include "search/busca_usuario.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace rq {

namespace search { class ComboSimples; }

class frmlocalizar_Usuario;

// What a window registers under its caller key (compared exactly, letter
// case included).
struct ChamadorUsuario {
    // The hand-back. The dialog holds the re-read customer: vSelecaoValida
    // and rsUsuario (empty when the row is not found). The branch hides the
    // dialog itself when it is done (Esconde()).
    std::function<void(frmlocalizar_Usuario &)> retorno;
    // After a cancel: the focus back to the window (its locate button).
    std::function<void()> cancelado;
};
void registraChamadorUsuario(const QString &chave, ChamadorUsuario chamador);
void removeChamadorUsuario(const QString &chave);

class frmlocalizar_Usuario : public QWidget {
    Q_OBJECT
public:
    // The dialog of the run; the first call loads it.
    static frmlocalizar_Usuario *instancia();
    static bool carregado();
    // Unloads it (closing the program, tests).
    static void descarrega();

    // What an opening window does: shows the dialog, sets its key, runs
    // InicializaForm (unless `inicializa` is false), and, unless
    // `passosCompletos` is false (the extra-requester pop-up), fills the
    // route list when it is empty, empties the code list and puts the focus
    // on a search control (on the key's first use: tab 0). A caller that
    // keeps its own first-opening flag gives it in `primeira`.
    void Abre(const QString &chave, bool inicializa = true, bool passosCompletos = true,
              std::optional<bool> primeira = std::nullopt);

    // Public variables of the dialog.
    QString Tipo_Localizar;
    search::Filtro vvSituacaoUsuario;

    // State set at load and by the hand-back.
    QString vTipoRotaLeitura = "1";
    int vTabelaLixo = 0;
    bool vExibeLote = false;
    bool vSelecaoValida = false;
    std::optional<db::Row> rsUsuario;
    QString vCodLigacaoEscolhida;
    // The listing of the last search, one row per customer (columns 1-11).
    const QVector<search::LinhaMatriz> &vMatrizListagem() const { return matriz_; }

    void InicializaForm();
    void Fecha_Tab();
    // Re-reads the customer of the line shown on the active tab.
    void LocalizaFiltro();
    // Fills the reading-route list (an opener's step).
    void PreencheRotaLeitura();
    // Hides the dialog (and its frame inside the main window).
    void Esconde();
    // The search control and the result control of a tab.
    QWidget *controleBusca(int aba) const;
    QString textoResultado(int aba) const;

    // The list printing registers here.
    static void registraImpressao(std::function<void(frmlocalizar_Usuario &)> imprime);
    // The dialog's report control (the customer list).
    rpt::Relatorio RptPrint;

    QTabWidget *Tabela;
    QCheckBox *ChkExibirCancelados;
    QPushButton *CmdAtualizar, *cmdexibir, *cmdImprimirListagem, *cmdCancelar;
    search::ComboSimples *cmbcod_ligacao, *CmbCPF, *cmbHidrometro, *cmbRotaLeitura, *CmbInscricao, *cmbNumCDA,
        *CmbNumOrdem, *CmbCadLote, *cmbRG, *cmbCEP;
    QLineEdit *txtNome, *txtNomeProp, *txtEndereco, *txtCodAntigo, *MskCadLote;
    QListWidget *lswNome, *lswProprietario, *lswEndereco, *lswCodAntigo, *lstRotaLeitura;
    QCheckBox *ChkCPF_propr, *ChkDesconsiderarPosicaoHd, *ChkRG_propr;

public slots:
    void CmdAtualizar_Click();
    void cmdexibir_Click();
    void cmdCancelar_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    frmlocalizar_Usuario();
    void montaTela();
    void Form_Load();
    void Tabela_Click(int aba);
    void trataEsc();
    void cmbcod_ligacao_GotFocus();
    search::ContextoBusca contexto() const;
    void aplica(int aba, const search::Resultado &r);
    void recusa(int aba, const QString &mensagem);
    // The box and list view of tabs 1, 2, 4 and 10.
    QLineEdit *caixaDaLista(QObject *lista) const;
    QListWidget *listaDaCaixa(QObject *caixa) const;
    void achaNaLista(QLineEdit *caixa);
    void ajustaColunasRota();

    QVector<search::LinhaMatriz> matriz_;
    bool atualizandoFoco_ = false;
    bool achando_ = false; // the list follows the box, not the other way

};

} // namespace rq
