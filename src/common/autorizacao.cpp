/*
 * Connects windows that guard an operation with the window that authorises it, without either
 * knowing the other. A guarding window registers a callback under its name and calls
 * pedeAutorizacao, which runs the installed opener; liberaOperacao later looks up that name and
 * runs the callback. The callbacks and the opener live in function-local statics, created on first
 * use.
 */
#include "common/autorizacao.h"

#include <QHash>
#include <QStringList>

namespace rq {

namespace {

QHash<QString, Liberacao> &liberacoes()
{
    static QHash<QString, Liberacao> l;
    return l;
}

std::function<void(const QString &)> &janela()
{
    static std::function<void(const QString &)> j;
    return j;
}

bool conhecido(const QString &formulario)
{
    static const QStringList nomes{"FrmRequerimentosDiversos", "FrmAlteracaoCadastral_Integ", "FrmPedidoLigacao",
                                   "FrmOs_Revelia", "FrmcadusDadosAdicionais06", "FrmTelaAtendimento",
                                   "FrmOs_Impressao"};
    return nomes.contains(formulario);
}

} // namespace

bool registraLiberacao(const QString &formulario, Liberacao liberacao)
{
    // An empty callback is refused here because calling it in liberaOperacao would throw.
    // Registering a name again replaces its earlier callback.
    if (!conhecido(formulario) || !liberacao)
        return false;
    liberacoes().insert(formulario, std::move(liberacao));
    return true;
}

void removeLiberacao(const QString &formulario) { liberacoes().remove(formulario); }

bool liberaOperacao(const QString &formulario, const QString &identificador)
{
    auto it = liberacoes().find(formulario);
    if (it == liberacoes().end())
        return false;
    const Liberacao l = it.value(); // the callback may re-register itself
    l(identificador);
    return true;
}

void defineJanelaAutorizacao(std::function<void(const QString &)> abre) { janela() = std::move(abre); }

bool pedeAutorizacao(const QString &formulario)
{
    if (!janela())
        return false;
    janela()(formulario);
    return true;
}

} // namespace rq
