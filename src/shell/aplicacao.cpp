#include "shell/aplicacao.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "platform/db/banco.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace rq {

Aplicacao::Aplicacao(int &argc, char **argv) : QApplication(argc, argv) {}

bool Aplicacao::notify(QObject *receptor, QEvent *evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception &e) {
        TrataFalhaEscapada(receptor, &e);
    } catch (...) {
        TrataFalhaEscapada(receptor, nullptr);
    }
    return true;
}

QString TituloDaJanela(QObject *receptor)
{
    auto *w = qobject_cast<QWidget *>(receptor);
    if (!w)
        w = QApplication::activeWindow();
    for (; w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
            if (!w->windowTitle().trimmed().isEmpty())
                return w->windowTitle().trimmed();
        }
    }
    return "Controle de Dados";
}

void TrataFalhaEscapada(QObject *receptor, const std::exception *falha)
{
    // Whatever the handler left open is undone first: no box waits on the
    // clerk while its locks are held, and nothing half written stays.
    int desfeitas = 0;
    for (const auto *c : {&estado().Conexao_Requerimento, &estado().Conexao_Contas})
        if (*c && (*c)->isOpen() && (*c)->transactionDepth() > 0) {
            try {
                desfeitas += (*c)->rollbackAll();
            } catch (...) {
                // The session is gone with what it held.
            }
        }
    const QString titulo = TituloDaJanela(receptor);
    const QString descricao = falha ? DescricaoFalha(*falha) : QString("Unexpected error");
    QString onde = receptor ? QString::fromLatin1(receptor->metaObject()->className()) : QString("?");
    if (receptor && !receptor->objectName().isEmpty())
        onde += " " + receptor->objectName();
    onde += QString::fromUtf8(", janela \"%1\"").arg(titulo);
    if (desfeitas)
        onde += QString::fromUtf8(", %1 nível(is) de transação desfeito(s)").arg(desfeitas);
    qCritical("Falha que deixou o tratamento de um evento (%s): %s", qPrintable(onde), qPrintable(descricao));
    // The event is gone: nothing is left to retry, so the box offers OK.
    if (falha && MostraRecusa(*falha, caixa::Critico, titulo))
        return;
    caixa::Beep();
    caixa::MsgBox(MensagemErro(descricao, 0), caixa::Critico, titulo);
}

} // namespace rq
