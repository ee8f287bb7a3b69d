/*
 * Gives the position of an address from the first source that has one: the row the caller has
 * already read, the stored row, or one request to the geocoding service, whose XML answer is read
 * into a small tree. The helpers report failure as false or an empty optional, and
 * Busca_CoordenadasGPS turns that into "0" for both values. A position from the service is stored
 * only when the address is the connection's own. The settings are read apart and passed in, so one
 * reading can serve many addresses.
 */
#include "orders/collector/geocodificacao.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/sqltexto.h"
#include "common/validacao.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace rq::coletor {

namespace {

// An element of the service's answer with its text and child elements.
struct NoXmlGeo {
    QString nome, texto;
    // A vector of the type still being defined is allowed since C++17.
    std::vector<NoXmlGeo> filhos;
};

// The reader must stand on the element's start tag. Each child's call consumes the child's own end
// tag, so an end tag seen here closes `no`. False means the document ended or broke inside the
// element.
bool leNoXmlGeo(QXmlStreamReader &x, NoXmlGeo &no)
{
    no.nome = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            no.filhos.emplace_back();
            // The reference to the new child stays valid during the call, which adds only to the
            // child's own list.
            if (!leNoXmlGeo(x, no.filhos.back()))
                return false;
        } else if (x.isCharacters()) {
            // Text can come in several pieces, so it is appended, not assigned.
            no.texto += x.text();
        } else if (x.isEndElement()) {
            return true;
        }
    }
    return false;
}

const NoXmlGeo *filhoGeo(const NoXmlGeo &no, const QString &nome)
{
    for (const NoXmlGeo &f : no.filhos)
        if (f.nome == nome)
            return &f;
    return nullptr;
}

// A coordinate as the service writes it, a decimal number within the
// world's range, its decimals cut to what the stored column and the record's
// field hold; nothing when it is anything else (words, a line break that
// would split the record, a number off the globe).
std::optional<QString> coordenada(const QString &texto, double limite)
{
    static const QRegularExpression numero("^([+-]?)(\\d{1,3})(?:\\.(\\d+))?$");
    const QRegularExpressionMatch m = numero.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString t = m.captured(1) + m.captured(2);
    // Cut, not rounded: "-46.12345678901234" becomes "-46.123456789012".
    if (!m.captured(3).isEmpty())
        t += '.' + m.captured(3).left(12);
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The limit is tested on the cut text and is itself allowed, so with a limit of 90
    // "90.0000000000001" passes as "90.000000000000" while "90.5" is refused.
    if (!ok || std::abs(v) > limite)
        return std::nullopt;
    return t;
}

// The first result's position, or false.
bool posicaoDaResposta(const QByteArray &corpo, QString &latitude, QString &longitude)
{
    QXmlStreamReader x(corpo);
    NoXmlGeo raiz;
    while (!x.atEnd() && !x.isStartElement())
        x.readNext();
    if (!x.isStartElement() || !leNoXmlGeo(x, raiz))
        return false;
    // Reads on to the end, so an error after the root element also makes the answer refused.
    while (!x.atEnd())
        x.readNext();
    if (x.hasError())
        return false;
    const NoXmlGeo *status = filhoGeo(raiz, "status");
    if (!status || status->texto.trimmed() != "OK")
        return false;
    const NoXmlGeo *resultado = filhoGeo(raiz, "result");
    const NoXmlGeo *geometria = resultado ? filhoGeo(*resultado, "geometry") : nullptr;
    if (!geometria || geometria->filhos.empty() || geometria->filhos.front().filhos.size() < 2)
        return false;
    // The position is taken by place, as the first child of "geometry", whatever that child is
    // called; "lat" and "lng" are then found in it by name.
    const NoXmlGeo &local = geometria->filhos.front();
    const NoXmlGeo *noLat = filhoGeo(local, "lat");
    const NoXmlGeo *noLng = filhoGeo(local, "lng");
    const std::optional<QString> lat = noLat ? coordenada(noLat->texto, 90) : std::nullopt;
    const std::optional<QString> lng = noLng ? coordenada(noLng->texto, 180) : std::nullopt;
    if (!lat || !lng)
        return false;
    // Written only once both numbers are good; a false return leaves the caller's values
    // untouched.
    latitude = *lat;
    longitude = *lng;
    return true;
}

// One GET, waited for up to the time-out; an empty answer on any failure.
bool perguntaServico(const ConfigGeocodificacao &cfg, const QString &endereco, QByteArray &corpo)
{
    QString base = cfg.endereco.trimmed();
    // The path added below begins with "/", so slashes at the end of the setting are dropped to
    // avoid doubling it.
    while (base.endsWith('/'))
        base.chop(1);
    // The address is outside input: encoded, so "&" or "#" in a street
    // name stays inside the parameter.
    const QString pedido = base + "/maps/api/geocode/xml?address=" + Codifica_URL(endereco) +
                           "&key=" + Codifica_URL(cfg.chave);
    const QUrl url = QUrl::fromEncoded(pedido.toLatin1(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    QNetworkAccessManager rede;
    QNetworkRequest req(url);
    // Qt takes 0 as no time-out at all, which could leave the wait below without an end, so
    // anything not positive becomes 10 seconds.
    req.setTransferTimeout(cfg.limiteMs > 0 ? cfg.limiteMs : 10000);
    // Declared after the manager, so the reply is destroyed first; the manager would otherwise
    // delete it as its child.
    std::unique_ptr<QNetworkReply> resp(rede.get(req));
    QEventLoop laco;
    QObject::connect(resp.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A reply already finished would not signal again, and the loop would never quit. User input
    // is held back while it runs, so no click starts another action in the middle of a send.
    if (!resp->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    // Without an HTTP answer the attribute is empty and converts to 0, which the range test
    // refuses.
    const int status = resp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (resp->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        return false;
    corpo = resp->readAll();
    return true;
}

} // namespace

ConfigGeocodificacao Le_ConfigGeocodificacao(db::Connection &c)
{
    const QString s = estado().Sistema_Requerimento;
    auto le = [&](const QString &tela, int indice) {
        return c.scalar("SELECT valor FROM " + tabContas(c, "ControleTelas") +
                            " WHERE Sistema = ? AND tela = ? AND Indice = ?",
                        {s, tela, indice}, QString())
            .toString()
            .trimmed();
    };
    ConfigGeocodificacao g;
    g.endereco = le(kTelaGeocodificacao, 1);
    if (g.endereco.isEmpty())
        g.endereco = "https://maps.googleapis.com";
    bool ok = false;
    // A missing, non-numeric or non-positive value keeps the 10000 of the struct.
    const int ms = le(kTelaGeocodificacao, 2).toInt(&ok);
    if (ok && ms > 0)
        g.limiteMs = ms;
    g.chave = le(kTelaGeocodificacao, 3);
    g.semCoordenadas = le("CONTROLE", 34).toUpper() == "SIM";
    return g;
}

QString retiraCaracteresEspeciais(const QString &texto)
{
    // Paired by position with the string below, so both must keep the same length and order. "São
    // José" becomes "Sao Jose"; a letter not listed, such as "Ç", stays.
    static const QString de = QString::fromUtf8("áàãâÁÀçéèêÉÈÊíìÍÌóòõôÓÒúùÚÙ");
    static const QString para = QString::fromUtf8("aaaaAAceeeEEEiiIIooooOOuuUU");
    QString out = texto;
    for (QChar &ch : out) {
        const qsizetype i = de.indexOf(ch);
        if (i >= 0)
            ch = para[i];
    }
    return out;
}

QString Busca_CoordenadasGPS(db::Connection &c, const ConfigGeocodificacao &cfg, const QString &codLigacao,
                             QString &endereco, QString &longitude, bool mesmoEndereco,
                             const PosicaoGuardada &guardada)
{
    // Set first, so each early return of "0" already has its matching longitude.
    longitude = "0";
    const qint64 ligacao = codLigacao.trimmed().toLongLong();
    const QString tabela = tabContas(c, "DADOSADICIONAISUSUARIO16");
    bool temLinha = false;
    if (mesmoEndereco && guardada.lida) {
        // Remembered apart from the position: a row holding a blank or "0" latitude is no answer,
        // but it decides that the store below is an UPDATE and not an INSERT.
        temLinha = guardada.existe;
        if (temLinha && !guardada.latitude.trimmed().isEmpty() && guardada.latitude.trimmed() != "0") {
            longitude = guardada.longitude;
            return guardada.latitude;
        }
    } else if (mesmoEndereco) {
        try {
            db::Transaction ponto(c); // a failed read leaves the send's transaction usable
            const db::Rows r = c.query("SELECT gps_latitude, gps_longitude FROM " + tabela + " WHERE Cod_ligacao = ?",
                                       {ligacao});
            ponto.commit();
            if (!r.isEmpty()) {
                temLinha = true;
                const QString lat = r.front().text("gps_latitude");
                if (!lat.trimmed().isEmpty() && lat.trimmed() != "0") {
                    longitude = r.front().text("gps_longitude");
                    return lat;
                }
            }
        } catch (const std::exception &) {
            // After a failed read the service is not asked.
            return "0";
        }
    }
    // Tested after the stored position, so the switch stops only requests to the service.
    if (cfg.semCoordenadas)
        return "0";
    if (Conta_Acentos(endereco))
        endereco = retiraCaracteresEspeciais(endereco);
    QByteArray corpo;
    QString lat, lng;
    if (!perguntaServico(cfg, endereco, corpo) || !posicaoDaResposta(corpo, lat, lng))
        return "0";
    if (mesmoEndereco) {
        try {
            // A savepoint: a failed store leaves the send's transaction usable.
            db::Transaction ponto(c);
            if (temLinha)
                c.exec("UPDATE " + tabela + " SET gps_latitude = ?, gps_longitude = ? WHERE Cod_ligacao = ?",
                       {lat, lng, ligacao});
            else
                c.exec("INSERT INTO " + tabela + " (Cod_ligacao, gps_latitude, gps_longitude) VALUES (?, ?, ?)",
                       {ligacao, lat, lng});
            ponto.commit();
        } catch (const std::exception &) {
            // The position is still good for this file.
        }
    }
    longitude = lng;
    return lat;
}

} // namespace rq::coletor
