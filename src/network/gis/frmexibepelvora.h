#pragma once
// FrmExibePelvora, "Geolocalização": the GIS map of a connection or of a
// request's service address, beside the window that opened it. Request
// windows show it and centre it on the address being typed, and save the
// view with the request; the printing, panel and supervision windows keep
// it hidden and ask it for a request's map image. One window per run
// (Abre gives the one alive). Other areas reach it through the window
// registry (see network/registra.cpp); on unload it clears the opener's
// flag through the action "vvExibirPelvora." + the opener's name in upper
// case, which the opener registers.

#include "network/gis/canvas_mapa.h"
#include "platform/report/relatorio.h"

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;

namespace db { class Connection; class Reserva; }

namespace rq::gis {

class FrmExibePelvora : public QWidget {
    Q_OBJECT
    // Read by the request windows to see whether another window took it over.
    Q_PROPERTY(QString vvFormChamada MEMBER vvFormChamada)
public:
    // The window alive, loaded now when there is none (not shown).
    static FrmExibePelvora *Abre();
    static FrmExibePelvora *aberta();
    ~FrmExibePelvora() override;

    // Filled by the opener before the first call.
    QString vvFormChamada, vvStatus;
    qint32 vvCodLigacaoAtiva = 0;
    qint32 vvLeftTelaOrigem = 0, vvTopTelaOrigem = 0; // twips; below 1: centred

    QLabel *pnlStatus;
    QGroupBox *Frame6;
    CanvasMapa *TeCanvas1;
    QVector<QPushButton *> cmdFuncoesPelvora; // 0 zoom in, 1 zoom out, 2 previous view,
                                              // 3 whole map, 4 print, 5 refresh, 6 close
    rpt::Relatorio RptPrint;

    void exibirLigacaoPelvora();
    // numero gets the house number the search used; modo 1 uses the
    // request's saved view when it has one.
    void exibirLigacaoPelvora_Req(const QString &numeroTexto, qint32 rua, int &numero, int &modo);
    void recompose();
    void atualizarPosicaoReq(qint32 numRequerimento, const QString &dataRef);
    QString retornaImagemImpressaoReq(qint32 numRequerimento, const QString &dataRef);
    void fecharJanela();
    void ImprimeLocalizacao_Pelvora();
    // Takes (true) or gives up the ctrl_temporario lock on a connection of
    // its own; false when it could not be taken.
    bool BloqTemporario(bool toma);
    bool segurando() const;
    bool conectado() const { return cnGeo_ != nullptr; }

public slots:
    void cmdFuncoesPelvora_Click(int indice);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    FrmExibePelvora();
    void Form_Load();
    void Conecta_BancoGeo();
    void Ajusta_Botoes();
    void posiciona();
    bool Posiciona_Requerimento(qint32 numRequerimento, const QString &dataRef);
    void localizaEndereco(qint32 rua, int &numero);
    void descarrega();

    std::unique_ptr<db::Connection> cnGeo_;
    std::unique_ptr<db::Reserva> bloqueio_;
    // The last request call, for the refresh button.
    QString ultNumero_;
    qint32 ultRua_ = 0;
    int ultCasa_ = 0, ultModo_ = 0;
    bool descarregado_ = false;
};

} // namespace rq::gis
