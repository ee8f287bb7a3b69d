#pragma once
// The GIS side of the map windows, apart from them: the connection to the
// utility's GIS database, a connection's point, the search of a place by
// street and house number, the saved view of a request, the map-image file
// names and the location print's work-table row.
//
// The GIS connection comes from the accounts system's settings
// CONTROLE_PELVORA: 1 the server (blank: the embedded SQLite file of that
// name beside the suite's databases), 2 the database (on PostgreSQL a
// schema of the suite's server database), 5 the user and 6 the password,
// which is given to the connection only and never shown.

#include "network/gis/canvas_mapa.h"
#include "platform/db/banco.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace rq::gis {

struct ConfigGeo {
    QString servidor, banco, usuario, senha, vista;
};

// Reads settings 1 to 6 and the view setting (7, or 12 for the map
// window); a read creates nothing. Setting 3, when not blank, must be a
// whole number (throws otherwise).
ConfigGeo LeConfigGeo(int indiceVista);
// Opens the GIS database; throws db::Error (whose text never holds the
// password) when it cannot be opened.
std::unique_ptr<db::Connection> Conecta_BancoGeo(const ConfigGeo &cfg);
// The same for a window, with the clerk asked: a blank or invalid database
// setting is said once (a retry could not mend it); a refused connection
// offers Retry, and once a retry failed the same way Cancel is the default,
// so Enter leaves. Null when nothing was opened.
std::unique_ptr<db::Connection> ConectaGeoJanela(const ConfigGeo &cfg);

// The point of a connection, when the GIS database has one.
std::optional<PontoMapa> PontoLigacao(db::Connection &geo, qint64 codLigacao);

// The house number as the search compares it: trimmed and padded on the
// left with zeros to five characters, as SQL over the column; NULL for a
// longer number, which then matches nothing.
QString NumeroImovelPadrao(const QString &coluna);
// A number written with the format "00000" (a minus sign before the
// digits when negative).
QString FormataNumeroCasa(qint64 n);
// Half of a number, halves rounded to the even number.
qint64 MetadePar(qint64 n);

struct ResultadoEndereco {
    std::optional<qint64> ligacao;  // the connection found near the number
    std::optional<PontoMapa> ponto; // where to centre
    int numero = 0;                 // the house number the search used
};
// Finds the place of a house of a street: the connection whose house
// number lies within 20 of the number (none typed: half the street's
// highest), then the one with the highest number, then the first point
// of the street's connections.
ResultadoEndereco Localiza_Endereco(db::Connection &geo, db::Connection &contas, qint32 rua, int numero);

struct VistaSalva {
    CaixaMundo caixa;
    double escala = 0;
};
std::optional<VistaSalva> VistaRequerimento(db::Connection &req, qint32 numRequerimento, const QString &dataRef);
// Saves the view as the request's one row (added or replaced).
void GravaVistaRequerimento(db::Connection &req, qint32 numRequerimento, const QString &dataRef,
                            const VistaSalva &vista);

// Canvas positioning shared by the two map windows; the canvas reads the
// GIS database it was given (none: throws db::Error).
// The box 100 around the point, the scale, the point marked, drawn.
void CentraCanvas(CanvasMapa &c, const PontoMapa &p, double escala);
void MostraVista(CanvasMapa &c, const VistaSalva &v);
// Centres on a house of a street (scale 1440); without a point found,
// redraws where it was. Returns the house number the search used.
int CentraEndereco(CanvasMapa &c, db::Connection &contas, qint32 rua, int numero);
// Centres on a request: its saved view, else its service address. False
// when the request does not exist.
bool PosicionaRequerimento(CanvasMapa &c, db::Connection &req, db::Connection &contas, qint32 numRequerimento,
                           const QString &dataRef);

// Number and reference ("yyyymm") of a request number as the request
// windows show it ("000123.032024-5"); nullopt when it is not one.
std::optional<std::pair<qint32, QString>> ChaveNumeroTexto(const QString &texto);

// The map image of a request: the requests system's folder + "ImgREQ_" +
// number as six digits + reference + extension (".bmp" / ".JPG").
QString ArquivoImagemReq(qint32 numRequerimento, const QString &dataRef, const QString &extensao);
// The location map's files in the accounts system's folder ("ImgLocUsu").
QString ArquivoImagemLocalizacao(const QString &extensao);

// Empties TEMPORARIO and writes the location map's one row (Indice
// "0000000001", valor06 the connection, campo12 the image path, Memo07
// its bytes), in one transaction on `c`.
void PreencheTemporarioMapa(db::Connection &c, qint64 codLigacao, const QString &arquivo, const QByteArray &bytes);

} // namespace rq::gis
