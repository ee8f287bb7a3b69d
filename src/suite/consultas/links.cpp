#include "suite/consultas/links.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"

namespace suite {

namespace {

CodificadorLink &codificador()
{
    static CodificadorLink c = [](const QString &texto) {
        return QString::fromLatin1(
            texto.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return c;
}


// The key's layout gives the connection 5 digits and the utility 4; the
// site reads the key by position, so a longer number would name another
// customer's bill. Such a link is not built, and the clerk is told why.
bool cabeNoLink(qint64 valor, int digitos, const char *nome)
{
    if (valor >= 0 && QString::number(valor).size() <= digitos)
        return true;
    caixa::MsgBox(QString::fromUtf8("O link da conta não foi montado: o código %1 %2 não cabe nos %3 algarismos "
                                        "da chave.")
                          .arg(QString::fromUtf8(nome))
                          .arg(valor)
                          .arg(digitos),
                      16);
    return false;
}

bool empresaCabe(const QString &empresa)
{
    return cabeNoLink(empresa.trimmed().toLongLong(), 4, "da empresa");
}

} // namespace

void defineCodificadorLink(CodificadorLink c)
{
    if (c)
        codificador() = std::move(c);
}

QString Monta_LinksContaEmail(db::Connection &contas, qint32 cod_ligacao, const QString &referencia, int modo)
{
    if ((modo != 1 && modo != 2) || !cabeNoLink(cod_ligacao, 5, "de ligação"))
        return {};
    // The address without its key, and the key of a month.
    const auto prefixo = [](const QString &base) {
        return (base.trimmed() + "/v5.0/impressoes/contas_email.php?chave=").toHtmlEscaped();
    };
    const auto chave = [&](const QString &empresa, const QString &dataRef) {
        const QString ano = dataRef.left(4).trimmed(), mes = dataRef.right(2).trimmed();
        return codificador()(ano + mes + rq::zeros(cod_ligacao, 5) + rq::zeros(empresa.trimmed().toLongLong(), 4))
            .toHtmlEscaped();
    };
    if (modo == 1) {
        const QString empresa = rq::LeControle("CONTROLE_LINK", 4);
        if (!empresaCabe(empresa))
            return {};
        const QString url = prefixo(rq::LeControle("INSTALACAO", 5)) + chave(empresa, referencia);
        return "<a href=\"" + url + "\">" + url + "</a></br>";
    }
    // The two settings ride on the bill rows: a connection without open
    // bills costs one statement, and a letter with bills no more.
    const QString ajuste = "(SELECT valor FROM " + rq::tabContas(contas, "ControleTelas") +
                           " WHERE upper(Sistema) = upper(?) AND upper(tela) = upper(?) AND Indice = ?)";
    const QString sistema = rq::estado().Sistema_Contas;
    QString sql = "SELECT data_ref, " + ajuste + ", " + ajuste + " FROM " + rq::tabContas(contas, "ESPELHO_CONTA") +
                  " WHERE situacao = '0' AND cod_ligacao = ?";
    db::Binds binds{sistema, "INSTALACAO", 5, sistema, "CONTROLE_LINK", 4, cod_ligacao};
    if (!referencia.trimmed().isEmpty()) {
        sql += " AND data_ref = ?";
        binds << referencia.trimmed();
    }
    static const QString rotulo = QString::fromUtf8("\">Conta do mês: ");
    QString out, inicio;
    for (const db::Row &r : contas.query(sql + " ORDER BY data_ref, tipo_conta, indice_conta", binds)) {
        if (inicio.isEmpty()) {
            // One setting for every bill: checked once.
            if (!empresaCabe(r.textAt(2)))
                return {};
            inicio = "<a href=\"" + prefixo(r.textAt(1));
        }
        const QString dataRef = r.textAt(0);
        out += inicio + chave(r.textAt(2), dataRef) + rotulo + dataRef.right(2).trimmed() + dataRef.left(4).trimmed() +
               "</a><br /><br />";
    }
    return out;
}

} // namespace suite
