/*
 * Holds the rules the tool windows share: finding the processing month, padding and checking typed
 * fields, and placing or closing a window. The field helpers come in pairs, where an Instala
 * function sets the limits of a box and hooks the matching Sai function to the moment the clerk
 * leaves it. They keep no state; the text in the box is the only value.
 */
#include "support/convencoes.h"

#include "common/mascaras.h"
#include "common/regras.h"
#include "platform/db/banco.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/limites.h"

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
    // MesSeguinte gives "yyyymm", which the next lines cut up: "202403" becomes "03/2024",
    // "032024" and "202403".
    const QString aaaamm = MesSeguinte(UltimoMesFechado(r.front().text("Data_ult_fech_Requerimento")), 35);
    const QString mm = aaaamm.mid(4, 2), aaaa = aaaamm.left(4);
    return MesProcessamento{mm + "/" + aaaa, mm + aaaa, aaaamm};
}

QString MesDaFerramenta(QLineEdit *caixaMes, QWidget *atualizar)
{
    std::optional<MesProcessamento> mes;
    Protecao p;
    if (!p([&] { mes = MesDeProcessamento(*estado().Conexao_Contas); }) || !mes) {
        caixaMes->clear();
        atualizar->setEnabled(false);
        return {};
    }
    caixaMes->setText(mes->mmaaaa);
    return mes->mmaaaa;
}

bool MesReferenciaValido(const QString &mmaaaa)
{
    if (mmaaaa.isEmpty())
        return true;
    if (mmaaaa.size() != 6)
        return false;
    // Day 1 exists in every real month, so QDate only judges month and year: "132024" fails on
    // month 13.
    bool okMes = false, okAno = false;
    const int mes = mmaaaa.left(2).toInt(&okMes), ano = mmaaaa.mid(2).toInt(&okAno);
    return okMes && okAno && QDate(ano, mes, 1).isValid();
}

QString ValorMesReferencia(const QLineEdit *caixaMes)
{
    // The mask leaves its slash in the text: "03/2024" gives "032024", and an untouched box gives
    // "", which counts as valid.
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
    ConfereAoSair(caixaMes, [caixaMes] { SaiMesReferencia(caixaMes); });
}

namespace {

int larguraC(Campo campo)
{
    switch (campo) {
    case Campo::Banco:
        return 3;
    case Campo::Agencia:
        return 4;
    case Campo::DataPagamento:
        return 8;
    default:
        return 2;
    }
}

} // namespace

QDate DataDoCampo(const QLineEdit *caixa) { return QDate::fromString(caixa->text().trimmed(), "ddMMyyyy"); }

void SaiCampo(QLineEdit *caixa, Campo campo)
{
    const QString t = caixa->text().trimmed();
    if (t.isEmpty())
        return;
    // Pads without ever cutting: bank "1" becomes "001", batch "7" becomes "07" while "123" stays.
    // A date typed as "1022024" becomes "01022024", which is why padding comes before the date
    // check, which reads the box again.
    caixa->setText(t.rightJustified(larguraC(campo), '0'));
    if (campo == Campo::DataPagamento && !DataDoCampo(caixa).isValid()) {
        caixa::MsgBox(QString::fromUtf8("Data inválida...!"), caixa::Critico, "Controle de Dados");
        caixa->clear();
    }
}

void InstalaCampo(QLineEdit *caixa, Campo campo)
{
    // A batch number or a slip count of up to four digits; the others their width.
    limitaDigitos(caixa, campo == Campo::Lote ? 4 : larguraC(campo));
    QObject::connect(caixa, &QLineEdit::editingFinished, caixa, [caixa, campo] { SaiCampo(caixa, campo); });
}

// Inside the main window the visible frame is the QMdiSubWindow, so that is what moves, not the
// tool within it. A window with no parent stays where it is.
void PosicionaFerramenta(QWidget *janela)
{
    QWidget *quadro = qobject_cast<QMdiSubWindow *>(janela->parentWidget()) ? janela->parentWidget() : janela;
    if (QWidget *area = quadro->parentWidget())
        quadro->move((area->width() - quadro->width()) / 2, (area->height() - quadro->height()) / 4);
}

void FechaFerramenta(QWidget *janela)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(janela->parentWidget()))
        sub->close();
    else
        janela->close();
}

} // namespace rq::suporte
