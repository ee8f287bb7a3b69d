#pragma once
// The map canvas of the GIS windows: a small widget of ours in place of the
// GIS vendor's control. It keeps a world box and a scale, draws the
// connection points of the GIS database that fall inside the box (no base
// layers) and marks the one the window centred on. It draws into an image
// as well as on screen, so map images are made without a display.

#include "platform/db/banco.h"

#include <QImage>
#include <QVector>
#include <QWidget>
#include <optional>

namespace rq::gis {

struct CaixaMundo {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool operator==(const CaixaMundo &) const = default;
};

// A connection's point on the map.
struct PontoMapa {
    qint64 ligacao = 0; // NRO_LIGACAO_SEM_DV
    double x = 0, y = 0;
};

class CanvasMapa : public QWidget {
    Q_OBJECT
public:
    explicit CanvasMapa(QWidget *parent = nullptr);

    // The GIS database the canvas draws from (nullptr: none; draws nothing).
    void defineConexao(db::Connection *geo);
    db::Connection *conexao() const { return geo_; }
    // The installation's view setting; kept and shown in the corner.
    void defineVista(const QString &vista) { vista_ = vista; }
    const QString &vista() const { return vista_; }

    void defineCaixa(const CaixaMundo &c);
    CaixaMundo caixa() const { return caixa_; }
    void defineEscala(double e) { escala_ = e; }
    double escala() const { return escala_; }
    // The connection marked as the centred one.
    void marcaLigacao(std::optional<qint64> ligacao);
    std::optional<qint64> ligacaoMarcada() const { return marcada_; }

    // Reads the points inside the box and draws them.
    void desenha();
    // Draws the current view again (points read anew).
    void recompoe();
    // Zoom steps about the centre: the box divided (aproxima) or
    // multiplied (afasta) by the factor.
    void aproxima(double fator);
    void afasta(double fator);
    // Navigation: back to the view before the last change, and the view
    // of every point of the GIS database.
    void vistaAnterior();
    void vistaCompleta();

    // Writes the view as a bitmap file; false when it cannot be written.
    bool gravaImagem(const QString &arquivo);
    // The view drawn into an image of the canvas's size.
    QImage imagem() const;

    const QVector<PontoMapa> &pontos() const { return pontos_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void pinta(QPainter &p, const QSize &tamanho) const;
    void mudaCaixa(const CaixaMundo &c);

    db::Connection *geo_ = nullptr;
    QString vista_;
    CaixaMundo caixa_;
    QVector<CaixaMundo> anteriores_;
    double escala_ = 0;
    std::optional<qint64> marcada_;
    QVector<PontoMapa> pontos_;
};

} // namespace rq::gis
