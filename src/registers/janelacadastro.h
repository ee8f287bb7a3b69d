#pragma once
// The frame of every register window: a name box (editable list of the
// table's keys) with an overlay that shows the found key and takes a new
// one, the code label, the register's own boxes, the buttons Inserir,
// Alterar, Excluir, Consulta, Imprimir and Sair, and an idle time-out.
//
// Three states: consultation (nothing held), new key (look-up found no
// row: Inserir), row held (look-up found one: Alterar, Excluir, the idle
// timer running). A found row is held with db::Reserva and every write of
// it goes through the holder's connection; Consulta, the time-out and
// closing give it up unchanged.
//
// A register derives from JanelaCadastro, fills a Definicao (table,
// columns, W, audit codes and labels, references) and Textos, builds its
// boxes in montaAtributos() and overrides the hooks it needs. Windows open
// from menu entries through rq::registraAcao (registra.cpp).

#include "registers/cadastro.h"
#include "common/relogioedicao.h"
#include "platform/report/relatorio.h"
#include "common/janelas.h"

#include "common/janelas.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace rq::registers {

// Texts of a register (its Part's messages). Empty: the step does not apply.
struct Textos {
    QString nomeInvalido;        // Insert with an empty key (critical)
    QString jaCadastrado;        // rename to a key in use
    int iconeJaCadastrado = 16;
    QString selecioneExcluir;    // Delete with an empty name box
    int iconeSelecioneExcluir = 16;
    QString naoCadastrado;       // Delete with no row held (critical)
    // Registers keyed by a description they rename through an input box.
    int iconeNomeInvalido = 16;
    QString nomeVazioAlterar = {};    // Change with an empty key (information); empty: no box
    QString naoEncontrado = {};       // Change with no row held (critical)
    QString jaCadastradoInsere = {};  // Insert of a key another row took meanwhile (exclamation)
    QString semCodigo = {};           // Insert past the register's highest code (critical)
    QString tabelaVazia = {};         // Print of an empty table ("Controle de Dados"); empty: no check
    QString renomeiaPergunta = {};    // the rename's input box; set: the window has the rename button
    QString renomeiaTitulo = {};
    QString renomeiaJaCadastrado = {}; // the new key is another row's (critical, "Controle de Dados")
    QString renomeiaNaoCadastrado = {}; // the key is no longer found (critical, "Controle de Dados")
};

// A parent list (Lstmunicipio, Lstlocalidade): one line per parent row,
// the name padded to `largura`, "  - ", the code as "0000"; the code also
// travels as the line's item data.
struct ListaPai {
    QString objeto, rotulo;
    QString tabela, colCodigo, colNome;
    int largura = 0;
    QString colFilho; // the column of the register's row naming the parent
};

class JanelaCadastro : public QWidget {
    Q_OBJECT
public:
    ~JanelaCadastro() override;

    QComboBox *cmbNome = nullptr;   // the name box
    QLineEdit *txtNome = nullptr;   // its overlay
    QLabel *lblcod = nullptr;
    QListWidget *lstPai = nullptr;  // the parent list, when the register has one
    QPushButton *cmdinserir, *cmdalterar, *cmdexcluir, *cmdconsulta, *Cmdimprimir, *cmdfinalizar;
    QPushButton *cmdAlt_descricao = nullptr; // the rename button, when the register renames
    RelogioEdicao *TimeOut = nullptr;
    rpt::Relatorio RptPrint;

    const Definicao &definicao() const { return def_; }
    bool editando() const { return editando_; }
    // The row held now (tests: another workstation may try it).
    db::Reserva *reserva() const { return reserva_.get(); }

    // The pattern's procedures.
    void Enche_combo();
    // The name box's list read again, what the clerk typed kept: rows
    // other workstations added show up.
    void recarregaNomes();
    void Ve_se_existe();
    void Consulta();
    void Liga_relogio();
    void Desliga_Relogio();
    void Reseta_Relogio();
    // Focus to the name box with its GotFocus actions.
    void focaNome();

public slots:
    void cmdinserir_Click();
    void cmdalterar_Click();
    void cmdexcluir_Click();
    void cmdconsulta_Click() { Consulta(); }
    void Cmdimprimir_Click();
    void cmdfinalizar_Click();
    void cmdAlt_descricao_Click();
    void TimeOut_Timer();
    void cmbNome_GotFocus();
    void cmbNome_LostFocus();
    void cmbNome_Click();
    void cmbNome_Change(const QString &texto);
    void aoAtivar();

protected:
    JanelaCadastro(const QString &nome, const QString &titulo, const Definicao &def, const Textos &textos,
                   const QString &nomeCombo, const QString &nomeOverlay, const QString &rotuloNome);
    // Builds the boxes, fills the lists and lays the window out; the
    // derived constructor calls it once its own members exist.
    void Form_Load(const ListaPai *pai = nullptr);

    // Hooks of a register.
    // Adds the register's boxes below the name (grid rows from `linha`).
    virtual void montaAtributos(QGridLayout *grade, int linha) { Q_UNUSED(grade) Q_UNUSED(linha) }
    // Empties the register's boxes (GotFocus, and Change to one character
    // when `mudanca`).
    virtual void limpaAtributos(bool mudanca) { Q_UNUSED(mudanca) }
    // Shows the held row's values.
    virtual void mostraLinha(const db::Row &linha) { Q_UNUSED(linha) }
    // The look-up found no row: shows what a new row starts with.
    virtual void mostraNovo() {}
    // The key a rename stores for the clerk's answer; none refuses it (the
    // register tells why).
    virtual std::optional<QString> nomeRenomeado(const QString &resposta) { return def_.chave(resposta, true); }
    // The required choices, in the register's order; shows the message and
    // moves the focus on a missing one.
    virtual bool confereEscolhas(bool inserindo) { Q_UNUSED(inserindo) return true; }
    // The columns written besides the code and the key.
    virtual Valores atributos() const { return {}; }
    // The key as stored on insert and change.
    virtual QString nomeGravado() const;
    // The `Auditoria` text of an insert (new code), change and delete.
    virtual QString textoAuditoria(qint64 codigo) const { return def_.codigoTexto(codigo); }
    // Extra writes in the operation's transaction.
    virtual Extras extrasInsere() { return {}; }
    virtual Extras extrasAltera() { return {}; }
    virtual Extras extrasExclui() { return {}; }
    // A delete refused by a reference leaves the row shown (else back to the name box).
    virtual bool mantemRecusada() const { return false; }
    // Last word before a change is saved (a refusal shows its own messages).
    virtual bool podeAlterar(qint64 codigo) { Q_UNUSED(codigo) return true; }
    // After an insert or a change attempt.
    virtual void aposGravar() {}
    // The register's listing: template and data files (the pattern's print),
    // or a window of its own.
    virtual void imprime();
    virtual QString modeloRelatorio() const { return {}; }
    virtual QStringList arquivosRelatorio() const { return {}; }
    // Data file `i` is a table of the request database (else the accounts one).
    virtual bool arquivoRequerim(int i) const { Q_UNUSED(i) return false; }
    // Points the template's sub-reports at their data files (after the main ones).
    virtual void subRelatorios() {}
    // The folder of the register's template.
    virtual QString pastaRelatorio() const;
    // Set: the print asks "Deseja imprimir somente os ativos?" and Yes uses it.
    virtual QString formulaSomenteAtivos() const { return {}; }
    // Fixed SQL condition of the keys listed (as "situacao = 'A'").
    virtual QString filtroChaves() const { return {}; }
    // Fills the register's own lists (opening, and each time the keys are listed again).
    virtual void encheListas() {}
    // The "Código" caption beside the shown code.
    QLabel *rotuloCodigo() const { return rotuloCod_; }

    // The parent code of the chosen line, or -1 when none is chosen.
    qint64 codigoPai() const;
    void escolhePai(qint64 codigo);
    void preenchePai();
    QString linhaPai(const QString &nome, qint64 codigo) const;

    qint64 codigoMostrado() const;
    const db::Row &linhaLida() const;
    bool temLinha() const;

    QVBoxLayout *botoes() const { return botoes_; }
    QGridLayout *grade() const { return grade_; }
    bool eventFilter(QObject *o, QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    Definicao def_;
    Textos textos_;

private:
    void modoNovo();
    void modoLinha();
    void Fecha_Tab();
    void posicionaOverlay();
    void descarrega();
    void removeDaLista(const QString &nome);
    void adicionaNaLista(const QString &nome);

    QGridLayout *grade_ = nullptr;
    QVBoxLayout *botoes_ = nullptr;
    QWidget *recuo_ = nullptr;
    QLabel *rotuloCod_ = nullptr;
    bool overlay_ = true;
    bool teclando_ = false;
    std::unique_ptr<db::Reserva> reserva_;
    std::unique_ptr<RelogioEdicao> relogio_;
    ListaPai pai_;
    bool temPai_ = false;
    bool editando_ = false;
    bool escolhido_ = false;
    bool nomeComFoco_ = false;
    bool fechando_ = false;
    int resposta_ = 0, contador_ = 0;
};

// Shows a register window in the MDI area, focus in its name box.
void mostraCadastro(JanelaCadastro *janela);

// Opens the single window of a register (kept by the window registry under
// its name), or brings the open one forward.
template <class J>
J *abreUnica(const QString &nome)
{
    QWidget *w = janelaMantida(nome, [] { return static_cast<QWidget *>(new J); });
    auto *j = static_cast<J *>(w);
    mostraCadastro(j);
    return j;
}

} // namespace rq::registers
