/*
 * Builds a frameless splash window whose two edition pictures are drawn in memory, shows the one
 * that matches the executable's name, and then steps through two timer ticks. The constructor
 * copies the names and version from the shared state, centres the window, sets state 1 and starts
 * the timer. The first tick moves to state 2 and emits mostraPrincipal; the next one closes the
 * window, which deletes itself.
 */
#include "shell/frmsobre.h"
#include "common/caixa.h"
#include "shell/estacao.h"
#include "common/estado/estado.h"
#include "shell/parametros.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace rq {

namespace {

// The edition's picture: its colours and the request system's name.
QPixmap figura(int edicao)
{
    QPixmap p(480, 280);
    QPainter g(&p);
    QLinearGradient fundo(0, 0, 480, 280);
    fundo.setColorAt(0, edicao == 1 ? QColor(0, 96, 88) : QColor(240, 244, 250));
    fundo.setColorAt(1, edicao == 1 ? QColor(0, 48, 44) : QColor(176, 196, 228));
    g.fillRect(p.rect(), fundo);
    QFont f = g.font();
    f.setPointSize(28);
    f.setBold(true);
    g.setFont(f);
    g.setPen(edicao == 1 ? Qt::white : QColor(16, 48, 112));
    g.drawText(QRect(0, 60, 480, 100), Qt::AlignCenter, estado().NomeSistemaRequerimento);
    return p;
}

} // namespace

frmSobre::frmSobre(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("frmSobre");
    setWindowTitle(" Sobre");
    setAttribute(Qt::WA_DeleteOnClose);
    // Runs before the pictures and the version label are made, because both copy their texts from
    // the shared state at that moment.
    Define_NomesSistema();
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(figura(0));
    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setPixmap(figura(1));
    Label1 = new QLabel(QString::fromUtf8("Versão ") + estado().VersaoSistema, this);
    Label1->setObjectName("Label1");
    const bool qvn = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper().startsWith("QVN");
    QLabel *visivel = qvn ? Image2 : Image1;
    (qvn ? Image1 : Image2)->hide();
    visivel->move(0, 0);
    // Both pictures measure 480 by 280, so Image1's size hint serves even when Image2 is the one
    // shown.
    visivel->resize(Image1->sizeHint());
    setFixedSize(Image1->sizeHint());
    Label1->setStyleSheet(qvn ? "color: white;" : "color: black;");
    Label1->move(16, height() - 32);
    Label1->adjustSize();
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    caixa::Beep();
    caixa::Beep();
    QString v;
    Acessa_Registro(0, {}, v);
    estado_ = 1;
    Timer1 = new QTimer(this);
    Timer1->setInterval(3500);
    // The timer repeats: the main window is asked for after 3.5 seconds and the next tick closes
    // the splash.
    connect(Timer1, &QTimer::timeout, this, &frmSobre::Timer1_Timer);
    Timer1->start();
}

void frmSobre::Timer1_Timer()
{
    if (estado_ == 1) {
        estado_ = 2;
        emit mostraPrincipal();
        return;
    }
    close();
}

} // namespace rq
