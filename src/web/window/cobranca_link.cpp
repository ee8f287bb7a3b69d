#include "web/window/cobranca_link.h"

#include "common/janelas.h"

#include <QWidget>

namespace rq::web {

namespace {

// A billing window is a kept window of the registry: opening its entry
// shows the one alive (or makes it), which is then found by the key the
// registry keeps entries' windows under.
template <class I> I *aberta(const QString &nome)
{
    return dynamic_cast<I *>(janelaAberta("janela:" + nome.toLower()));
}

template <class I> I *janelaCobranca(const QString &nome)
{
    if (!acaoRegistrada(nome) || !executaAcao(nome))
        return nullptr;
    return aberta<I>(nome);
}

} // namespace

JanelaParcelamentoDebito *janelaParcelamentoDebito()
{
    return janelaCobranca<JanelaParcelamentoDebito>(kJanelaParcelamentoDebito);
}

JanelaParcelamentoDebito *janelaParcelamentoDebitoAberta()
{
    return aberta<JanelaParcelamentoDebito>(kJanelaParcelamentoDebito);
}

JanelaGuiaAntecipada *janelaGuiaAntecipada() { return janelaCobranca<JanelaGuiaAntecipada>(kJanelaGuiaAntecipada); }

} // namespace rq::web
