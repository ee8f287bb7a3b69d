#pragma once
// The main window: the frame every other window opens in, its menus and
// toolbar (shown according to the operator's rights), its status bar, and
// the opening of the two databases for the whole run.
//
// An entry opens what its area registered under the entry's name
// (registraAcao in common/janelas.h). Entries that choose between windows
// run one of these names instead: "FrmPedidoLigacao_Tipo" (several active
// connection-request types), "FrmAlteracaoCadastral" and
// "FrmAlteracaoCadastral_Integ" (by integration level), and
// "FrmOS_Baixa_Eletronica" (the closing button's electronic returns).

#include <QMainWindow>
#include <QString>
#include <QVector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace rq {

// Pieces of the start the upgrade entry shares with the main window: the
// workstation's folders, local settings file, operator and database place,
// or the developer start file's (each false after its box), and the pair
// opened as the process-wide connections.
bool PreparaEstacao();
bool PreparaDesenvolvimento(const QString &arquivo);
void AbreConexoesPar(const QString &contas, const QString &requerim);

// --converte: the workstation's pair upgraded (under the developer start
// file, its pair), no window shown. The program's exit status.
int ConverteBancosNoArranque();

class MdiRequerimento : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiRequerimento(QWidget *parent = nullptr);
    ~MdiRequerimento() override;

    // The load: hand-off, workstation settings, databases, closing lock,
    // audit of the start, parameters. False when the program must end.
    bool Carrega();

    // Opens both databases: "Início do Sistema" the official pair at start,
    // any other mode a month-closing pair for consultation (or the official
    // pair again). True when both are open; false too, the pair kept as it
    // was, when an open window refused to close (see fechaJanelas).
    bool AbreBancodeDados(const QString &vModo, const QString &vDiretorioBancodeDados, const QString &vNomeBancodeDados,
                          bool vSuporteTecnico, const QString &vvNomeBancodeDados_Contas);

    // Asks every inner window to close, in the order opened, each with its
    // own unload; the month-closing window stays when `ficaFechamento`. A
    // window in the middle of a run is brought to the front first and
    // nothing is closed; one that refuses stops the rest. False then.
    bool fechaJanelas(bool ficaFechamento);

    // The developer start from the given file, in place of AbreBancodeDados.
    bool Comando_Provisorio(const QString &arquivo);

    // Menu rights.
    void Habilita_Traco();
    void Desabilita_Menus();
    void Habilita_Menus();
    void Habilita_Menus_Controle();
    void Habilita_Menus_Consulta();
    void Habilita_Botoes();
    // "Grupo por Operador" only where (CONTROLE, 35) is "SIM", and then only
    // to whom the rights gave it.
    void aplicaGrupoPorOp();

    // Click of a menu entry or a toolbar button (by key).
    void executaMenu(const QString &nome);
    void executaBotao(const QString &chave);

    // Controls by name (case-insensitive) for the rights and for tests.
    QAction *menu(const QString &nome) const;
    QAction *botao(const QString &chave) const;
    const QVector<QAction *> &menus() const { return menus_; }
    QLabel *painel(int n) const; // 1 to 8
    QMdiArea *area() const { return area_; }
    QToolBar *barra() const { return toolbar_; }
    QString arquivoAjuda() const { return arquivoAjuda_; }

    // After the unload the program ends.
    void defineEncerraAoFechar(bool sim) { encerraAoFechar_ = sim; }

protected:
    void closeEvent(QCloseEvent *ev) override;

private:
    void montaMenus();
    void montaBarra();
    void montaStatus();
    void atualizaRelogio();
    void defineFundo();
    QAction *novoMenu(QMenu *pai, const QString &nome, const QString &texto);
    QAction *novoTraco(QMenu *pai, const QString &nome);
    QMenu *novoSubmenu(QMenu *pai, const QString &nome, const QString &texto);
    void vis(const QString &nome, bool visivel);
    bool vis(const QString &nome) const;
    bool algumVisivel(const QStringList &nomes) const;
    void preencheStatus(bool desenvolvimento);
    void menuEnviarSmsEmail();
    bool abreConexoes(const QString &contas, const QString &requerim);
    // `entrada`: the menu entry that asked for the window (its caption names
    // a window that is not there); empty: the window's own name is an entry.
    void abreJanela(const QString &nome, bool ampulheta = false, const QString &entrada = {});
    void naoDisponivel(const QString &entrada);
    void pedidoLigacao();
    void alteracaoCadastral();
    void configuraImpressora();
    // Full access opens the chosen pair with the operator's own menus (support).
    void abreBdFechamento(bool acessoCompleto = false);
    // The redo-work mode's marks: status line, black background, the
    // transfer and utilities menus hidden (kept so by every menu refresh).
    void marcaRefazTrabalho();
    void ajuda();
    void Descarrega();

    QMdiArea *area_ = nullptr;
    QToolBar *toolbar_ = nullptr;
    QVector<QAction *> menus_;
    QVector<QAction *> botoes_;
    QLabel *paineis_[8] = {};
    QTimer *relogio_ = nullptr;
    QString arquivoAjuda_;
    bool descarregado_ = false;
    bool encerraAoFechar_ = false;
};

} // namespace rq
