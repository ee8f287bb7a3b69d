#pragma once
// frmlocalizar_Requerente: the request search of the request windows. The
// caller opens it with Abre() under its name; the dialog lists the matching
// requests of the caller's request family and hands the chosen line to what
// the caller registered under that name.

#include "search/busca_requerimento.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace rq {

namespace search { class ComboSimples; }

class frmlocalizar_Requerente;

struct ChamadorRequerente {
    // The hand-back: reads the chosen line of the current tab
    // (LinhaEscolhida) and writes the request into the caller.
    std::function<void(frmlocalizar_Requerente &)> retorno;
    // After a cancel: the focus and refresh of the caller.
    std::function<void()> cancelado;
};
void registraChamadorRequerente(const QString &chave, ChamadorRequerente chamador);

// The hand-back of a caller that takes the request number alone: the
// caller open now (none: nothing is handed back), the object names of its
// number box and of the control focused after a cancel, and its loading
// (Ve_se_existe), run after the number is written. A line that names no
// request focuses the caller's CmdFinalizar; a work-order line whose
// numbers are no numbers is refused and the dialog stays open.
struct RetornoPorNumero {
    std::function<QWidget *()> janela;
    QString caixaNumero, focoCancelar;
    std::function<void(QWidget *)> carrega;
};
void registraRetornoPorNumero(const QString &chave, RetornoPorNumero retorno);
void removeChamadorRequerente(const QString &chave);

class frmlocalizar_Requerente : public QWidget {
    Q_OBJECT
public:
    static frmlocalizar_Requerente *instancia(const QString &tipoRotaLeit = "1");
    static bool carregado();
    static void descarrega();

    // What a caller does to open it: its key, family and map layout, the
    // tabs and check box of its row of the caller table, cleared number
    // lists; shown modeless, with the focus on the current tab's input (on
    // the caller's first use, tab 0). A caller that keeps its own
    // first-opening flag gives it in `primeira`.
    static frmlocalizar_Requerente *Abre(const QString &chave, const QString &tipoRotaLeit,
                                         std::optional<bool> primeira = std::nullopt);

    QString Tipo_Localizar;
    int Tipo_Loc = 0;
    QString vTipo_Rota_Leit;
    int tipoReservado() const { return tipoReservado_; }

    // The text of the current tab's input or, on the map tab, of the chosen
    // line of the map list.
    QString LinhaEscolhida() const;
    void Esconde();
    search::CamposMapa camposMapa() const;

    QTabWidget *Tabela;
    search::ComboSimples *cmbnum_requerimento, *cmbpedido_ligacao, *CmbOS, *cmbnome, *cmbendereco,
        *Cmbendereco_Servico, *cmbHidrometro;
    QLineEdit *Txtquadrante_zona, *Msksub_quadrante_rota, *Msksetor, *Mskquadra, *Txtsub_quadra, *Msklote,
        *Txtsub_lote, *MskUnidade, *MskSequencia;
    QListWidget *LstMapa_Cadastral;
    QPushButton *cmdatualizar, *cmdexibir, *cmdcancelar;
    QCheckBox *ChkReqConcluidos;

public slots:
    void CmdAtualizar_Click();
    void cmdexibir_Click();
    void cmdCancelar_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    explicit frmlocalizar_Requerente(const QString &tipoRotaLeit);
    void montaTela();
    void Form_Load();
    QWidget *entrada(int aba) const;
    search::ComboSimples *listaDaAba(int aba) const;

    int tipoReservado_ = 0;
};

} // namespace rq
