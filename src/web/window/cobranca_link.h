#pragma once
// The billing side's two windows that the web-request window hands work to:
// the debt-instalment window (a customer's deal) and the single-bill window
// (an advance bill from the customer's own reading). This program holds
// neither: a billing module registers its window in the window registry
// under the name below (rq::registraJanela), the window class deriving from
// the interface too. The members are exactly what the hand-overs set and
// call, named as the billing windows name them.

#include "platform/db/banco.h"

#include <QString>

namespace rq::web {

inline constexpr const char *kJanelaParcelamentoDebito = "FrmParcelamentoDebito";
inline constexpr const char *kJanelaGuiaAntecipada = "FrmGuiaAntecipada";

class JanelaParcelamentoDebito {
public:
    virtual ~JanelaParcelamentoDebito() = default;
    virtual void setCaption(const QString &t) = 0;
    virtual void setTxtNome_requerente(const QString &t) = 0;
    virtual QString CmbEnd_requerente() const = 0;
    virtual void Busca_Logradouro(qint32 codLogradouro) = 0;
    virtual void setMskEnd_num_requerente(const QString &t) = 0;
    virtual void setTxtend_compl_requerente(const QString &t) = 0;
    virtual QString TxtTelefone() const = 0;
    virtual void setTxtTelefone(const QString &t) = 0;
    virtual QString TxtDoc_RG() const = 0;
    virtual void setTxtDoc_RG(const QString &t) = 0;
    virtual QString MskDoc_CIC() const = 0;
    virtual void setMskDoc_CIC(const QString &t) = 0;
    virtual QString MskDoc_CNPJ() const = 0;
    virtual void setMskDoc_CNPJ(const QString &t) = 0;
    virtual void setChkAgregarCorrecao(bool v) = 0;
    virtual void setChkAgregarJurosMora(bool v) = 0;
    virtual void setChkAgregarJurosNasParc(bool v) = 0;
    virtual void setChkAgregarMulta(bool v) = 0;
    // Lists the customer's debts in LstDebitos.
    virtual void Debitos_Preenche_Campos(int modo) = 0;
    virtual int LstDebitos_ListCount() const = 0;
    virtual QString LstDebitos_List(int i) const = 0;
    virtual void LstDebitos_setSelected(int i, bool v) = 0;
    virtual void setTxtCorrecao(const QString &t) = 0;
    virtual void setTxtJurosMora(const QString &t) = 0;
    virtual void setTxtMulta(const QString &t) = 0;
    virtual void settxtTotal(const QString &t) = 0;
    virtual void settxtValorTotal(const QString &t) = 0;
    virtual void setmskParcelas(const QString &t) = 0;
    virtual void setTxtVrParcelas1(const QString &t) = 0;
    virtual void TxtVrParcelas1_LostFocus() = 0;
    virtual void setLink_autoAtendimento(bool v) = 0;
    virtual void setLink_emailRetorno(const QString &t) = 0;
    virtual void Limpar_Variaveis(int modo) = 0;
};

class JanelaGuiaAntecipada {
public:
    virtual ~JanelaGuiaAntecipada() = default;
    virtual void setvCod_Ligacao(qint32 cod) = 0;
    virtual void setvDv_ligacao(const QString &dv) = 0;
    virtual void setvvDataRefAplic(const QString &anoMes) = 0;
    virtual void setvvDataRefSis(const QString &anoMes) = 0;
    virtual void setTxtLeituraAnterior(const QString &t) = 0;
    virtual void setmskleitura(const QString &t) = 0;
    virtual void setmskdata_leitura(const QString &t) = 0;
    virtual void setvFaturaReq(bool v) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void setCaption(const QString &t) = 0;
    virtual void ajustaLeitura() = 0;
    // Issues and sends the bill through `c`, inside the caller's open
    // transaction (the delivery switch is undone with it on a failure);
    // throws on a failure.
    virtual void FaturarViaLink(db::Connection &c) = 0;
};

// The billing window registered under its name, opened (or the one
// already open); nullptr when no billing module registered one.
JanelaParcelamentoDebito *janelaParcelamentoDebito();
JanelaGuiaAntecipada *janelaGuiaAntecipada();
// The instalment window when one is open already; nullptr otherwise.
JanelaParcelamentoDebito *janelaParcelamentoDebitoAberta();

} // namespace rq::web
