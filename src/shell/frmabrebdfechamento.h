#pragma once
// "Abrir banco de dados de fechamento": lists the month-closing copies of
// the request database and reopens the program on the chosen pair (or on
// the official pair again).

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace rq {

class MdiRequerimento;

class FrmAbreBdFechamento : public QWidget {
    Q_OBJECT
public:
    // The one window of the main window (created on first use).
    static FrmAbreBdFechamento *instancia(MdiRequerimento *mdi);
    explicit FrmAbreBdFechamento(MdiRequerimento *mdi);
    ~FrmAbreBdFechamento() override;

    int vSistema = 1;
    bool vAcessoCompleto = false;

    QLabel *Label1;
    QListWidget *LstBancos;
    QPushButton *CmdAbrir;
    QPushButton *CmdFinalizar;

    void EncheList();
    // True when the chosen pair was opened (the window then closes).
    bool CmdAbrir_Click();
    void LstBancos_DblClick();
    void fecha();

    // Which of these server databases the list offers, oldest copy first.
    static QStringList BancosOferecidos(const QStringList &nomes, const QString &emUso, bool desenvolvimento);
    // The accounts twin of a request database: "CC" + month and year, else "CONTAS".
    static QString BancoContasDe(const QString &requerim);

private:
    MdiRequerimento *mdi_;
};

} // namespace rq
