#pragma once
// Failures kept while a writer's transaction is open, told after its
// rollback (the translator's side of "no box inside a transaction").

#include "common/erros.h"

#include <QString>

namespace rq {

// While one lives, a writer's transaction is open: a failure told to the
// translator (Trata_Erro) is kept, not shown (no box may wait on the clerk
// while the transaction holds its locks), and answered Cancel at once, so
// the steps give up and the owner rolls its transaction back. Once the
// rollback is done, relata() shows the first failure kept, with the owner's
// answer and counter; Retry there does the whole unit again.
class ErrosAdiados {
public:
    ErrosAdiados();
    ~ErrosAdiados();
    ErrosAdiados(const ErrosAdiados &) = delete;
    ErrosAdiados &operator=(const ErrosAdiados &) = delete;
    // Some scope is keeping failures now.
    static bool ativo();
    bool houve() const { return houve_; }
    // Ends the keeping (the transaction is gone); when a failure was kept,
    // shows it and leaves the answer in `resposta`. True on Retry.
    bool relata(int &resposta, int &contador);

private:
    friend void Trata_Erro(int &, int &, const QString &, int);
    void encerra();
    ErrosAdiados *anterior_;
    bool ativo_ = true, houve_ = false;
    QString descricao_;
    int linha_ = 0;
};

} // namespace rq
