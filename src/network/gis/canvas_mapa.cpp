/*
 * Draws the customer connections of a map area as points, on screen or into an image. The view is
 * a box in world coordinates: moving or zooming changes caixa_, desenha reads the points inside
 * it, and pinta scales them to the target. paintEvent and imagem both go through pinta, so they
 * share one drawing and never query the database. Changing the box or the marked connection alone
 * does not refresh the view; desenha has to follow.
 */
#include "network/gis/canvas_mapa.h"

#include <QPainter>
#include <QPainterPath>
#include <QDir>
#include <QFileInfo>

namespace rq::gis {

namespace {

// The join that gives each connection its point.
const char *const kPontosCanvas =
    "SELECT COM.NRO_LIGACAO_SEM_DV, PT.X, PT.Y FROM ZUKA_V_LIG_COMERCIAL COM "
    "INNER JOIN RAMAIS_AGUA_LIGACAO RAL ON COM.NRO_LIGACAO = RAL.NRO_LIGACAO "
    "INNER JOIN Points7 PT ON RAL.OBJECT_ID_ = PT.OBJECT_ID ";

// More points than a clerk can tell apart are not drawn.
constexpr int kMaxPontosCanvas = 20000;

} // namespace

CanvasMapa::CanvasMapa(QWidget *parent) : QWidget(parent)
{
    setObjectName("TeCanvas1");
    setMinimumSize(400, 300);
    setAutoFillBackground(false);
}

// The pointer is kept for later queries, so the connection must stay valid while it is set. The
// old points are dropped because they came from the former connection.
void CanvasMapa::defineConexao(db::Connection *geo)
{
    geo_ = geo;
    pontos_.clear();
}

void CanvasMapa::defineCaixa(const CaixaMundo &c) { mudaCaixa(c); }

void CanvasMapa::mudaCaixa(const CaixaMundo &c)
{
    // An unchanged box is not recorded, otherwise going back would seem to do nothing. The history
    // holds at most 50 views and loses the oldest first.
    if (c == caixa_)
        return;
    anteriores_.push_back(caixa_);
    if (anteriores_.size() > 50)
        anteriores_.removeFirst();
    caixa_ = c;
}

void CanvasMapa::marcaLigacao(std::optional<qint64> ligacao) { marcada_ = ligacao; }

void CanvasMapa::desenha()
{
    pontos_.clear();
    if (geo_ && caixa_.maxX > caixa_.minX && caixa_.maxY > caixa_.minY) {
        // When the limit cuts the result, the order by connection number decides which points
        // stay: those with the lowest numbers.
        const db::Rows r = geo_->query(QString(kPontosCanvas) +
                                           "WHERE PT.X BETWEEN ? AND ? AND PT.Y BETWEEN ? AND ? "
                                           "ORDER BY COM.NRO_LIGACAO_SEM_DV LIMIT " +
                                           QString::number(kMaxPontosCanvas),
                                       {caixa_.minX, caixa_.maxX, caixa_.minY, caixa_.maxY});
        for (const db::Row &l : r)
            pontos_.push_back({l.at(0).toLongLong(), l.at(1).toDouble(), l.at(2).toDouble()});
    }
    update();
}

void CanvasMapa::recompoe() { desenha(); }

void CanvasMapa::aproxima(double fator)
{
    if (fator <= 0)
        return;
    // The centre stays fixed and the sides shrink by the factor: a width from 0 to 100 with factor
    // 2 becomes 25 to 75. A factor below 1 widens the box, which is how afasta works.
    const double cx = (caixa_.minX + caixa_.maxX) / 2, cy = (caixa_.minY + caixa_.maxY) / 2;
    const double l = (caixa_.maxX - caixa_.minX) / fator / 2, a = (caixa_.maxY - caixa_.minY) / fator / 2;
    mudaCaixa({cx - l, cy - a, cx + l, cy + a});
    escala_ /= fator;
    desenha();
}

void CanvasMapa::afasta(double fator)
{
    if (fator > 0)
        aproxima(1 / fator);
}

void CanvasMapa::vistaAnterior()
{
    if (anteriores_.isEmpty())
        return;
    // The box is set directly, not through mudaCaixa, which would record the view being left and
    // make the next step back return to it.
    caixa_ = anteriores_.takeLast();
    desenha();
}

void CanvasMapa::vistaCompleta()
{
    if (!geo_)
        return;
    const db::Rows r = geo_->query("SELECT MIN(PT.X), MIN(PT.Y), MAX(PT.X), MAX(PT.Y) FROM Points7 PT");
    // MIN and MAX over an empty table still give one row, with nulls, so the row count alone is
    // not enough.
    if (r.isEmpty() || r.front().at(0).isNull())
        return;
    const db::Row &l = r.front();
    // The margin also gives a single point a box of 200 by 200; without it the box would have no
    // area and nothing would be drawn.
    const double margem = 100;
    mudaCaixa({l.at(0).toDouble() - margem, l.at(1).toDouble() - margem, l.at(2).toDouble() + margem,
               l.at(3).toDouble() + margem});
    desenha();
}

QImage CanvasMapa::imagem() const
{
    // A hidden canvas (images for printed forms) draws at a fixed size.
    const QSize t = isVisible() ? size() : QSize(600, 450);
    QImage img(t, QImage::Format_RGB32);
    QPainter p(&img);
    pinta(p, t);
    return img;
}

bool CanvasMapa::gravaImagem(const QString &arquivo)
{
    // The folder must already exist. The format is BMP whatever the file's extension.
    if (arquivo.isEmpty() || !QFileInfo(arquivo).absoluteDir().exists())
        return false;
    return imagem().save(arquivo, "BMP");
}

void CanvasMapa::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    pinta(p, size());
}

void CanvasMapa::pinta(QPainter &p, const QSize &t) const
{
    p.fillRect(QRect(QPoint(0, 0), t), QColor(250, 250, 245));
    p.setRenderHint(QPainter::Antialiasing);
    const double lx = caixa_.maxX - caixa_.minX, ly = caixa_.maxY - caixa_.minY;
    if (lx > 0 && ly > 0) {
        // One scale for both axes, so the map keeps its proportions.
        const double f = std::min(t.width() / lx, t.height() / ly);
        // The spare room is split evenly: a 100 by 100 box on 600 by 450 has scale 4.5 and 75
        // pixels free on each side. World y grows upwards and screen y downwards, hence the
        // subtraction from the height below.
        const double ox = (t.width() - lx * f) / 2, oy = (t.height() - ly * f) / 2;
        auto tela = [&](double x, double y) {
            return QPointF(ox + (x - caixa_.minX) * f, t.height() - oy - (y - caixa_.minY) * f);
        };
        p.setPen(QPen(QColor(30, 90, 160), 1));
        p.setBrush(QColor(80, 150, 220));
        for (const PontoMapa &pt : pontos_) {
            if (marcada_ && pt.ligacao == *marcada_)
                continue;
            p.drawEllipse(tela(pt.x, pt.y), 3, 3);
        }
        // The marked connection is drawn in a second pass so that no other point covers it.
        for (const PontoMapa &pt : pontos_) {
            if (!marcada_ || pt.ligacao != *marcada_)
                continue;
            const QPointF c = tela(pt.x, pt.y);
            p.setPen(QPen(QColor(200, 20, 20), 2));
            p.setBrush(QColor(240, 60, 60));
            p.drawEllipse(c, 6, 6);
            p.drawLine(c + QPointF(-12, 0), c + QPointF(12, 0));
            p.drawLine(c + QPointF(0, -12), c + QPointF(0, 12));
            p.setPen(Qt::black);
            p.drawText(c + QPointF(10, -8), QString::number(pt.ligacao));
        }
    }
    p.setPen(QColor(120, 120, 120));
    // Without this the frame would be filled with the last point's colour and hide the map.
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so the size is reduced to
    // keep the right and bottom edges visible.
    p.drawRect(QRect(QPoint(0, 0), t - QSize(1, 1)));
}

} // namespace rq::gis
