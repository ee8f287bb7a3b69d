#pragma once
// The splash window: version and the edition's picture; after its timer it
// asks for the main window.

#include <QWidget>

class QLabel;
class QTimer;

namespace rq {

class frmSobre : public QWidget {
    Q_OBJECT
public:
    explicit frmSobre(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Image1;
    QLabel *Image2;
    QTimer *Timer1;
    int etapa() const { return estado_; }
    void Timer1_Timer();

signals:
    // State 1 → 2: time to load and show the main window.
    void mostraPrincipal();

private:
    int estado_ = 0;
};

} // namespace rq
