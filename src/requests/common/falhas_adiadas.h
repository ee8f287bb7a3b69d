#pragma once
// A save whose writes run in one transaction keeps, rather than shows, what
// goes wrong inside it: no box may wait on the clerk while the transaction
// holds its locks (on SQLite the whole database, on PostgreSQL the rows and
// counters it wrote). The save rolls back first; then relata() shows what
// was kept (the error translator's box, or the save's own message), and on
// Retry the save is done again whole (GravaSemCaixa).

#include "common/erros.h"

#include <QList>
#include <QString>
#include <exception>

namespace rq::requests {

class FalhasAdiadas {
public:
    // A step under the translator: its failure is kept (the first of the
    // try) and false returned.
    template <class F>
    bool operator()(F &&passo, int linha = 0)
    {
        try {
            passo();
            return true;
        } catch (const std::exception &e) {
            guarda(DescricaoFalha(e), linha);
            return false;
        }
    }
    // A message of the save itself (after a beep when `beep`), shown once
    // the transaction is gone; other messages that follow it are shown
    // after it, in their order.
    void aviso(const QString &texto, int estilo, const QString &titulo, bool beep = false);
    bool falhou() const { return tipo_ != Tipo::Nada; }
    // After the rollback: shows what was kept and forgets it; true when the
    // clerk answered Retry to the translator's box.
    bool relata();

private:
    enum class Tipo { Nada, Erro, Aviso };
    struct Aviso {
        QString texto, titulo;
        int estilo = 0;
        bool beep = false;
    };
    void guarda(const QString &descricao, int linha);
    Tipo tipo_ = Tipo::Nada;
    QString texto_;
    int linha_ = 0;
    QList<Aviso> avisos_;
    int resposta_ = 0, contador_ = 0; // the translator's answer and retries
};

// Runs `grava` (it opens its transaction, writes and commits; false when it
// gave up, its transaction rolled back) until it succeeds or the clerk
// gives up; between tries the kept failure is shown.
template <class G>
bool GravaSemCaixa(FalhasAdiadas &f, G &&grava)
{
    for (;;) {
        if (grava())
            return true;
        if (!f.relata())
            return false;
    }
}

} // namespace rq::requests
