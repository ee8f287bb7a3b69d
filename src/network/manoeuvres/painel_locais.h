#pragma once
// The place lists of the manoeuvre windows: a tab control `Tabela` with the
// zone, route, neighbourhood and street lists (several rows each), the
// route level options and the type-ahead of the two named lists. The zone
// and route tabs are hidden, yet their lists are filled and take part in
// saving, loading and filtering. The register window turns on the
// zone/route question (`exclusaoZonaRota`); the listing empties a search box
// on Esc (`limpaBuscaNoEsc`).

#include "network/manoeuvres/locais.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace rq::manobras {

class PainelLocais : public QWidget {
    Q_OBJECT
public:
    explicit PainelLocais(QWidget *parent = nullptr);

    QTabWidget *Tabela;
    QListWidget *lstQuadranteZona, *lstRotaleitura, *lstBairros, *lstLogradouro;
    QLineEdit *txtBuscaBairro, *txtBuscaLogradouro;
    QPushButton *cmdBuscaBairro, *cmdBuscaLogradouro;
    QGroupBox *PnlOpcoes;
    QRadioButton *OptSetor, *OptQuadra, *OptSubQuadrante;
    QLabel *lblAviso;

    bool exclusaoZonaRota = false;
    bool limpaBuscaNoEsc = false;

    // Reads Tipo_Rota_Leit and the installation's name; level QUADRA, panel
    // hidden. False when the clerk gave up a failing read.
    bool inicia();
    // Refills the four lists; every selection dropped.
    bool Carrega_ListasLocais();

    const QString &nivel() const { return nivel_; }
    int tipoRotaLeit() const { return tipoRotaLeit_; }
    bool guarda() const { return guarda_; }
    int indiceBusca() const { return indiceBusca_; }

    bool algumSelecionado() const;
    void limpaSelecao();
    // The selected rows as links, in list order.
    Ligacoes ligacoesSelecionadas() const;
    // The selected rows of each list with their values, in list order.
    ListasLocais selecionados() const;
    // Selects the rows of stored links; the first link naming a level sets it.
    void selecionaLigacoes(const Ligacoes &l);

public slots:
    void OptSetor_Click();
    void OptQuadra_Click();
    void OptSubQuadrante_Click();
    void cmdBuscaBairro_Click();
    void cmdBuscaLogradouro_Click();
    void Tabela_Click(int indice);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void mudaNivel(const QString &nivel);
    void preenche(QListWidget *lst, const QVector<ItemLocal> &itens, bool roteiro);
    void abreBusca(QLineEdit *caixa);
    // Scans from `inicio`; the row found becomes current.
    void procura(QListWidget *lst, const QString &texto, int inicio, bool primeiraSemAchado);
    bool teclaBusca(QLineEdit *caixa, QListWidget *lst, int tecla);
    void limpaBuscas();

    QString nivel_ = kNivelQuadra;
    int tipoRotaLeit_ = 1;
    int indiceBusca_ = 0;
    bool guarda_ = false;
};

// The values behind a list row.
Roteiro RoteiroDoItem(const QListWidget *lst, int linha);
qint64 CodigoDoItem(const QListWidget *lst, int linha);

} // namespace rq::manobras
