#pragma once
// FrmMapaPelvora, the second "Geolocalização": the map window of the
// monitoring panel. The panel sets vWidthScreen (its width, twips) and
// vForm, shows the window and calls buscarLocalizacao with a grid row's
// request and work order. One window per run (Abre gives the one alive).
// On unload, when opened by the panel, it runs the action
// "vvTelaMapaAberto.FRMTELAMONITORAMENTO" that the panel registers to clear
// its flag.

#include "network/gis/canvas_mapa.h"

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace db { class Connection; }

namespace rq::gis {

class FrmMapaPelvora : public QWidget {
    Q_OBJECT
public:
    static FrmMapaPelvora *Abre(qint32 vWidthScreen, const QString &vForm);
    static FrmMapaPelvora *aberta();
    ~FrmMapaPelvora() override;

    qint32 vWidthScreen = 0;
    QString vForm;

    QLabel *pnlStatus;
    QGroupBox *frmPelvora;
    CanvasMapa *TeCanvas1;
    QVector<QPushButton *> cmdFuncoesPelvora; // 0 zoom in, 1 previous view, 2 whole map,
                                              // 3 zoom out, 4 refresh, 5 close

    // numOS/anoOS 0: the row has no work order; servico replaces the type's
    // description when not blank.
    void buscarLocalizacao(qint32 numRequerimento, const QString &dataRef, qint32 &numOS, qint16 &anoOS,
                           QString &servico);
    void fecharTelaMapa();
    bool conectado() const { return cnGeo_ != nullptr; }

public slots:
    void cmdFuncoesPelvora_Click(int indice);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    FrmMapaPelvora();
    void Form_Load();
    void Posiciona_Requerimento();
    void descarrega();

    std::unique_ptr<db::Connection> cnGeo_;
    // The request found last, for the refresh button.
    std::optional<std::pair<qint32, QString>> reqMapa_;
    bool descarregado_ = false;
};

} // namespace rq::gis
