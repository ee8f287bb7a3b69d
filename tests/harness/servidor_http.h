#pragma once
// A small HTTP server on 127.0.0.1 for tests of the program's web calls:
// every request gets the current answer (status, reason, body) after the
// current delay (or the answer set for its path), and its request line is
// kept. An answer can stop after part of its body (`corte` bytes), the
// connection then closed or left open with nothing more sent (`trava`).

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace rqtest {

class ServidorHttp : public QObject {
public:
    ServidorHttp()
    {
        servidor_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = servidor_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { le(s); });
        });
    }
    // "http://127.0.0.1:port/"
    QString endereco() const { return QString("http://127.0.0.1:%1/").arg(servidor_.serverPort()); }
    void responde(int st, const QByteArray &texto, const QByteArray &motivo = "OK")
    {
        status = st;
        razao = motivo;
        corpo = texto;
    }

    // An answer for one path (without the query), e.g. a redirect with
    // "Location: /other\r\n" in its extra header lines.
    struct Resposta {
        int status = 200;
        QByteArray razao = "OK";
        QByteArray corpo;
        QByteArray cabecalhos;
        qsizetype corte = -1;
        bool trava = false;
    };
    QHash<QString, Resposta> porCaminho;

    QStringList pedidos; // "GET /path HTTP/1.1"
    int status = 200;
    QByteArray razao = "OK";
    QByteArray corpo;
    int atrasoMs = 0;
    qsizetype corte = -1;
    bool trava = false;

private:
    void le(QTcpSocket *s)
    {
        QByteArray &b = buffers_[s];
        b += s->readAll();
        if (!b.contains("\r\n\r\n"))
            return;
        const QString linha = QString::fromLatin1(b.left(b.indexOf("\r\n")));
        pedidos << linha;
        b.clear();
        Resposta r{status, razao, corpo, {}, corte, trava};
        const QString caminho = linha.section(' ', 1, 1).section('?', 0, 0);
        if (porCaminho.contains(caminho))
            r = porCaminho.value(caminho);
        const QByteArray resposta = "HTTP/1.1 " + QByteArray::number(r.status) + " " + r.razao +
                                    "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                    QByteArray::number(r.corpo.size()) + "\r\n" + r.cabecalhos +
                                    "Connection: close\r\n\r\n" +
                                    (r.corte < 0 ? r.corpo : r.corpo.left(r.corte));
        QPointer<QTcpSocket> p(s);
        const bool trava = r.corte >= 0 && r.trava;
        QTimer::singleShot(atrasoMs, this, [p, resposta, trava] {
            if (p) {
                p->write(resposta);
                if (!trava)
                    p->disconnectFromHost();
            }
        });
    }
    QTcpServer servidor_;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

} // namespace rqtest
