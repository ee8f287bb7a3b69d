#pragma once
// The customer tab of the integrated registration change as values, without
// its window: what the load shows of the connection's register row, the
// change rows' previous values built from it, the direct debit's place in
// the bank list and an additional-data cell's text. The window moves these
// into its boxes; the street lists and the lists the register reads stay its
// own.

#include "common/estado/dados_adicionais.h"
#include "platform/db/banco.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::altcadinteg {

struct UsuarioNaTela {
    QString nome, nomeProprietario;
    qint64 endImo = 0, endCorr = 0;
    // Number boxes: empty leaves the box as it was (no number registered).
    QString numImo, numCorr;
    QString complImo, complCorr, obsConta, obsLeitura;
    // dom, com, ind, pub, out: three digits each, empty without economies
    // of the category; and the previous value ("DOM: 001-002, ...").
    QString economias[5], tiposEconomia[5];
    QString economiasAnteriores;
    // The due day (empty: none registered) and its month: 0 previous,
    // 1 current, 2 next.
    QString vencimentoDia;
    int vencimentoRef = 1;
    QString telefone, celular, comercial, telefoneProp, celularProp, comercialProp;
    QString docRG, docCIC, docCNPJ, docRGProp, docCICProp, docCNPJProp, email, emailProp;
    QString areaConstruida;
    // Upper case, as the boxes take them.
    QString nomeMae, nomePai, nomeMaeProp, nomePaiProp;
    // The charge type's two digits, as the charge list's lines start.
    QString tipoCobranca;
    // 0 water, 1 water and sewage, 2 sewage.
    int servico = 2;
    QString hidrometro, diametroHidr;
    // The bill delivery's line (-1: none registered, the box left).
    int tipoEntrega = -1;
    QStringList servicosAux;
    // "00007-4", and the meter as stored (the form prints both).
    QString codLigacaoDv, hidrometroAnterior;
};

// The tab's values of one register row (LeUsuario).
UsuarioNaTela MontaUsuarioNaTela(const db::Row &usuario);

// A change row's previous address: "<bairro> <rua>, <número><complemento> -
// <município>" of a street list's line (empty line: no street).
QString EnderecoAnterior(const QString &linhaRua, const QString &numero, const QString &complemento);

// The direct-debit row on the tab: a cancelled debit names its reason, an
// active one its bank line and account.
struct DebitoNaTela {
    // Lines to choose (-1: leave the list as it is).
    int motivo = -1, banco = -1;
    // The account without and with its last digit; empty leaves the boxes.
    QString conta, dvConta;
};
DebitoNaTela MontaDebitoNaTela(const db::Row &debito, const QStringList &bancos, const QStringList &motivos);
// The bank list's line of a bank ("001") and agency ("0123"); -1 without one.
int LinhaBancoAgencia(const QStringList &bancos, const QString &banco, const QString &agencia);

// The temporary connection's line in the connection list ("P" 1, "T" 2;
// -1 leaves it).
int LinhaLigacaoTemporaria(const QString &ligacao);

// The fixed-consumption box's text from the dialog's hand-over and the
// occurrence's description.
QString TextoConsumoFixo(const ConsumoFixo &f, const QString &descricaoOcorrencia);

// An additional-data cell read from the register: a yes/no field its glyph,
// any other field its text (a blank value one space, a bare midnight none).
struct CelulaDadoAdicional {
    bool simNao = false;
    QString texto;
};
CelulaDadoAdicional CelulaDoDadoAdicional(const db::Row &r, int coluna, const QString &tipo);

// A row of the additional-data grid: its field and the field's type.
struct CampoDaGrade {
    int linha = 0;
    QString campo, tipo;
};
struct CelulaDaGrade {
    int linha = 0;
    CelulaDadoAdicional celula;
};
// The connection's register values of the grid's fields, a cell for each
// row. A field the register lacks, or named again by a later row, fills
// nothing. Each field is probed in the catalogue once: `validas` keeps the
// answers by upper-case name between calls. Failures reach the caller.
QVector<CelulaDaGrade> LeDadosAdicionaisDaGrade(db::Connection &k, qint64 codLigacao,
                                                const QVector<CampoDaGrade> &campos, QHash<QString, bool> &validas);

} // namespace rq::altcadinteg
