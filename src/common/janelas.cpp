#include "common/janelas.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace rq {

namespace {
QHash<QString, std::function<void()>> &acoes()
{
    static QHash<QString, std::function<void()>> a;
    return a;
}
QHash<QString, std::function<void(const QString &)>> &acoesValor()
{
    static QHash<QString, std::function<void(const QString &)>> a;
    return a;
}
QPointer<QMdiArea> gArea;
std::function<void()> gAtualizaMenus;
} // namespace

void registraAcao(const QString &nomeMenu, std::function<void()> abre)
{
    acoes().insert(nomeMenu.toLower(), std::move(abre));
}

bool executaAcao(const QString &nomeMenu)
{
    auto it = acoes().find(nomeMenu.toLower());
    if (it == acoes().end())
        return false;
    it.value()();
    return true;
}

bool acaoRegistrada(const QString &nomeMenu) { return acoes().contains(nomeMenu.toLower()); }
void limpaAcoes()
{
    acoes().clear();
    acoesValor().clear();
}

void registraAcaoValor(const QString &nome, std::function<void(const QString &)> abre)
{
    acoesValor().insert(nome.toLower(), std::move(abre));
}

bool executaAcaoValor(const QString &nome, const QString &valor)
{
    auto it = acoesValor().find(nome.toLower());
    if (it == acoesValor().end())
        return false;
    it.value()(valor);
    return true;
}

void defineAreaMdi(QMdiArea *area) { gArea = area; }
QMdiArea *areaMdi() { return gArea; }

QWidget *mostraJanela(QWidget *janela)
{
    if (gArea) {
        QMdiSubWindow *sub = nullptr;
        for (QMdiSubWindow *s : gArea->subWindowList())
            if (s->widget() == janela)
                sub = s;
        if (!sub)
            sub = gArea->addSubWindow(janela);
        sub->show();
        janela->show();
        gArea->setActiveSubWindow(sub);
        return sub;
    }
    janela->show();
    return janela;
}

void defineAtualizaMenus(std::function<void()> atualiza) { gAtualizaMenus = std::move(atualiza); }

void atualizaMenus()
{
    if (gAtualizaMenus)
        gAtualizaMenus();
}

} // namespace rq
