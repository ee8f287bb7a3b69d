#include "support/convencoes.h"

#include "common/regras.h"
#include "platform/db/banco.h"

#include "common/caixa.h"

#include <QDate>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QWidget>

namespace rq::suporte {

std::optional<MesProcessamento> MesDeProcessamento(db::Connection &c)
{
    const db::Rows r = c.query("SELECT Data_ult_fech_Requerimento FROM " + tabContas(c, "Controle") +
                               " WHERE cod_controle = 1");
    if (r.isEmpty())
        return std::nullopt;
    const QString aaaamm = MesSeguinte(UltimoMesFechado(r.front().text("Data_ult_fech_Requerimento")), 35);
    const QString mm = aaaamm.mid(4, 2), aaaa = aaaamm.left(4);
    return MesProcessamento{mm + "/" + aaaa, mm + aaaa, aaaamm};
}

bool MesReferenciaValido(const QString &mmaaaa)
{
    if (mmaaaa.isEmpty())
        return true;
    if (mmaaaa.size() != 6)
        return false;
    bool okMes = false, okAno = false;
    const int mes = mmaaaa.left(2).toInt(&okMes), ano = mmaaaa.mid(2).toInt(&okAno);
    return okMes && okAno && QDate(ano, mes, 1).isValid();
}

QString ValorMesReferencia(const QLineEdit *caixaMes)
{
    QString v = caixaMes->text();
    v.remove(QRegularExpression("[^0-9]"));
    return v;
}

void SaiMesReferencia(QLineEdit *caixaMes)
{
    if (MesReferenciaValido(ValorMesReferencia(caixaMes)))
        return;
    caixa::MsgBox(QString::fromUtf8("Data inválida...!"), caixa::Critico, "Controle de Dados");
    caixaMes->clear();
}

void InstalaMesReferencia(QLineEdit *caixaMes)
{
    caixaMes->setInputMask("00/0000");
    QObject::connect(caixaMes, &QLineEdit::editingFinished, caixaMes, [caixaMes] { SaiMesReferencia(caixaMes); });
}

void PosicionaFerramenta(QWidget *janela)
{
    QWidget *quadro = qobject_cast<QMdiSubWindow *>(janela->parentWidget()) ? janela->parentWidget() : janela;
    if (QWidget *area = quadro->parentWidget())
        quadro->move((area->width() - quadro->width()) / 2, (area->height() - quadro->height()) / 4);
}

} // namespace rq::suporte
