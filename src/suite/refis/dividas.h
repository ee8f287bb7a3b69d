#pragma once
// A customer's active debts before a REFIS renegotiation: balances of a
// debt split by kind, whether REFIS discounts or agreements are already
// there, and small look-ups that go with them. The REFIS service lists come
// from every programme; the debt kind and fine service from the one loaded.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <optional>

namespace suite {

struct ValoresDividaRefis {
    db::Dinheiro vAcrescimos, vDescontoAberto, vDescontoPago, vMultaRefisPaga, vMultaRefis, vTotValor, vOutros;
};

// `NumDA` a debt number, or "#" for the open bill lines of `cod_ligacao` in
// `data_ref` (yyyymm) of services subject to active debt (only vTotValor).
// `ServExcluidos`: service codes separated by commas. False, with a box, when
// a debt number or a service code is not a number (the values stay 0).
bool Calcula_ValoresDividaRefis(db::Connection &contas, const QString &NumDA, bool IncluiDesconto,
                                const QString &ServExcluidos, qint32 cod_ligacao, const QString &data_ref,
                                ValoresDividaRefis &valores);

// Whether the connection's debts of the programme's kind hold open REFIS
// instalments (mode 0 discount services, 1 the REFIS fine, 2 both), or,
// failing that, an agreement marked "@REFIS" whose observation holds
// `Observacao`.
bool Verifica_DividasRefis(db::Connection &contas, int modo, const QString &NumDA, bool ParaNoPrimeiro,
                           qint32 cod_ligacao, bool NaoAjuizada, bool Ajuizada, const QString &Observacao);

// The paid instalments of one debt line; `tipo` counts only for service 0.
db::Dinheiro Soma_ParcelasPagasDA(db::Connection &contas, qint64 NumDA, const QVariant &Cod_ServicoDA,
                                  const QVariant &data_ref, const QVariant &tipo, const QVariant &Origem,
                                  const QVariant &IndiceReq);
// Paid lines of a service in `tabela`, an instalment table of the accounts
// database; 0 for "da_espelho_conta" (exactly) or no table. Throws
// db::Error for a name that is no table there.
db::Dinheiro Soma_ValorPagoDA(db::Connection &contas, const QString &tabela, qint64 NumDA, int Cod_ServicoDA,
                              int tipo);

// Which debt lines Soma_ValorFaturamentoDA sums: one debt, one connection's,
// or both conditions.
struct FiltroFaturamentoDA {
    std::optional<qint64> NumDA;
    std::optional<qint32> cod_ligacao;
};
// Lines not excluded, of `Cod_ServicoDA`, or of `tipo` when the service is
// below 1.
db::Dinheiro Soma_ValorFaturamentoDA(db::Connection &contas, const FiltroFaturamentoDA &filtro, int tipo,
                                     int Cod_ServicoDA);

// "dd/mm/yyyy": the due date of an open principal line of the debt, today
// when there is none.
QString Busca_VencimentoDividaAtiva(db::Connection &contas, qint64 NumDA, qint32 cod_ligacao);
bool Verifica_DividaAtualizadaHoje(db::Connection &contas, qint64 NumDA);
QString Busca_NomeServicoDA(db::Connection &contas, int Cod_ServicoDA);
// The last day of a reference month "yyyymm"; null when it is not one.
QDate Ultimo_DiaMes(const QString &referencia);

} // namespace suite
