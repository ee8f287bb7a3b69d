#pragma once
// The debt-renegotiation programme loaded last: the renegotiation routines
// and the upgrade step that rebuilds its discount lines read it. Loaded by
// suite::Carrega_ControleRefis, partly reset by suite::Limpa_ControleRefis.

#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

namespace rq {

struct ControleRefis {
    QString vDecretoRefis;
    QString vTextoCancelamentoRefis;
    bool vRenegociarRefis = false;
    QDate vDataInicioVigenciaRefis; // null: the programme has no such date
    QDate vDataFimVigenciaRefis;
    db::Dinheiro vValorMinimoParcRefis;
    qint16 vQntdMaxParcRefis = 0;
    qint16 vCarenciaRefis = 0;
    bool vUtilizaMultaRefis = false;
    bool vTipoMultaRefis = false;
    db::Dinheiro vValorMultaRefis;
    quint8 vTipoAplicacaoMultaRefis = 0; // 0 "R", 1 "C", 2 other
    quint8 vTipoDividaRefis = 0;         // 0 not filed in court, 1 filed, 2 both
    // Derived band texts, element i is band i + 1.
    QStringList vFaixaParcelaRefis{QString()};
    QStringList vFaixaValorRefis{QString()};
    qint16 vQntdFaixaParcelasRefis = 0;
    qint16 vCodServDescMultaRefis = 0;
    qint16 vServicoMultaRefis = 0;
    bool vTipoDescontoRefis = false;
    QString vServMultaRefis, vServJurosRefis, vServCorrecaoRefis;
    qint16 vQntdParcelasAtrasoRefis = 0;
    bool vDesconsideraVrMinParcRefis = false;
    QString vDataInicioAplicacaoRefis, vDataFimAplicacaoRefis; // dd/mm/yyyy or empty
    QString vTipoParcelasRefis;
    qint16 vConfigHonorariosRefis = 0;
    qint16 vQteLimiteParcelaRefis = 0;
    QStringList vLimiteParcelaRefis{QString()};
    bool vUtilizaFaixaLimiteRefis = false;
    // Interest discount service, then monetary-correction discount service.
    std::array<qint16, 2> vServDescontoRefis{0, 0};
    QString vAlteraDescontoRefis;
    qint16 vServOutrosDescontosRefis = 0;
};

} // namespace rq
