/*
 * Builds the accounting code of a charge from database rows and one control setting.
 * Monta_CodContabil fills in a blank service code through Busca_CategoriaUsuario, then reads the
 * municipality and the counts of economies, by connection or by request, and joins prefix, code
 * and digit. Its by-reference arguments carry results back, so the caller's service code and
 * category may change. Busca_CodContabilCateg stands apart: a single look-up run under
 * rq::Protecao.
 */
#include "suite/finance/contabil.h"

#include "common/controletelas.h"
#include "common/erros.h"
#include "common/regras.h"

namespace suite {

void Busca_CategoriaUsuario(db::Connection &contas, qint32 cod_ligacao, QString &categ, QString &sub_categ)
{
    // Set before the query, so a connection without a row, or without economies, still leaves a
    // sub-category that converts to a number.
    sub_categ = "0";
    const db::Rows r = contas.query("SELECT economia_out, tipo_out, economia_pub, tipo_pub, economia_ind, tipo_ind, "
                                    "economia_com, tipo_com, economia_dom, tipo_dom FROM " +
                                        rq::tabContas(contas, "USUARIO") + " WHERE cod_ligacao = ?",
                                    {cod_ligacao});
    if (r.isEmpty())
        return;
    // The last category with economies wins: residential over the others.
    const char *letras = "ODCBA";
    // The columns come in pairs, count then type, in the order of `letras`: i = 3 reads columns 6
    // and 7 (com) and gives "B". With both com and dom above zero, i = 4 overwrites that with "A"
    // and tipo_dom.
    for (int i = 0; i < 5; ++i)
        if (r[0].integerAt(2 * i) > 0) {
            categ = QString(QChar(letras[i]));
            sub_categ = QString::number(r[0].integerAt(2 * i + 1));
        }
}

QString Monta_CodContabil(db::Connection &contas, const QString &cod_ligacao, int cod_servico, QString &cod_contabil,
                          const std::optional<ChaveRequerimento> &requerimento, int Opcao1, int &Categoria, int Opcao2,
                          int Opcao3)
{
    bool numero = false;
    // Text that is not a number gives 0 and leaves `numero` false; both are tested further down,
    // when no place is found.
    const qint64 lig = cod_ligacao.trimmed().toLongLong(&numero);
    const bool multaOuJuros = contas
                                  .scalar("SELECT 1 FROM " + rq::tabContas(contas, "CadMultaJuros") +
                                              " WHERE CodMultaJuros = ? AND Tipo IN (0, 1) LIMIT 1",
                                          {cod_servico})
                                  .isValid();
    // The category comes from the connection even when a request is given. The code found goes
    // back through the reference, so a second call with the same variable skips this look-up.
    if (cod_contabil.trimmed().isEmpty()) {
        QString categ, sub = "0";
        Busca_CategoriaUsuario(contas, qint32(lig), categ, sub);
        const db::Rows r = contas.query("SELECT Cod_contabil FROM " + rq::tabContas(contas, "SERVICO_CONTAB") +
                                            " WHERE Categ = ? AND Sub_categ = ? AND Tipo = 0 AND Cod_servico = ?",
                                        {categ, sub.toInt(), cod_servico});
        if (r.isEmpty())
            return {};
        cod_contabil = r[0].textAt(0);
    }

    // Shared by both queries below, which must name the street table `l`. These are inner joins: a
    // street without its district, locality or municipality yields no row at all.
    const QString cadeia = " INNER JOIN " + rq::tabContas(contas, "bairro") + " b ON b.cod_bairro = l.cod_bairro" +
                           " INNER JOIN " + rq::tabContas(contas, "localidade") +
                           " lo ON lo.cod_localidade = b.cod_localidade INNER JOIN " +
                           rq::tabContas(contas, "municipio") + " m ON m.cod_municipio = lo.cod_municipio";
    db::Rows local;
    if (!requerimento) {
        local = contas.query("SELECT m.cod_municipio, u.economia_dom, u.economia_com, u.economia_ind, u.economia_pub, "
                             "u.economia_out FROM " +
                                 rq::tabContas(contas, "USUARIO") + " u INNER JOIN " +
                                 rq::tabContas(contas, "logradouro") + " l ON l.cod_logradouro = u.end_imo" + cadeia +
                                 " WHERE u.cod_ligacao = ?",
                             {lig});
    } else {
        // The request's economies count only when it names a connection.
        QStringList eco;
        // Column order here is dom, com, ind, pub, out, the same as in the connection's query,
        // because the digit rules read both results by position.
        for (const char *c : {"dom", "com", "ind", "pub", "out"})
            eco << QString("CASE WHEN r.Cod_ligacao > 0 THEN COALESCE(u.economia_%1, 0) ELSE 0 END").arg(c);
        local = contas.query("SELECT m.cod_municipio, " + eco.join(", ") + " FROM " +
                                 rq::tabReq(contas, "REQUERIMENTO") + " r INNER JOIN " +
                                 rq::tabContas(contas, "logradouro") + " l ON l.cod_logradouro = r.end_servico" +
                                 cadeia + " LEFT JOIN " + rq::tabContas(contas, "USUARIO") +
                                 " u ON u.cod_ligacao = r.Cod_ligacao WHERE r.Num_requerimento = ? "
                                 "AND r.Data_ref_requerimento = ?",
                             {requerimento->num, requerimento->dataRef});
    }

    qint64 municipio = 0;
    QString digito;
    if (local.isEmpty()) {
        // A real connection number without a place is refused; a zero or non-numeric one goes on
        // with municipality 0 and digit 1.
        if (numero && lig != 0)
            return "-1";
        digito = "1";
    } else {
        const db::Row &x = local[0];
        municipio = x.integerAt(0);
        bool pulaCategoria = false;
        if (rq::LeControle("INSTALACAO", 4).trimmed() == "S") {
            // Replaces the caller's code too, whether it was passed in or has just been looked up.
            if (Opcao1 == 1 && Opcao3 == 3 && Opcao2 == 2)
                cod_contabil = "12.14";
            // A service registered with Tipo 0 or 1 in CadMultaJuros takes digit 2 whatever the
            // economies are, and `Categoria` keeps the caller's value.
            if (Opcao2 == 3 && multaOuJuros) {
                digito = "2";
                pulaCategoria = true;
            }
        }
        if (!pulaCategoria) {
            const bool especial = Opcao1 == 1 && (cod_servico == 1 || cod_servico == 2 || cod_servico == 36) &&
                                  Opcao2 != 2;
            // The first count above zero decides, so dom comes before com and ind, then pub, then
            // out. With no count above zero the digit stays empty and `Categoria` is untouched.
            if (x.integerAt(1) > 0) {
                digito = "1";
                Categoria = 1;
            } else if (x.integerAt(2) > 0 || x.integerAt(3) > 0) {
                // In the special case com gives 2 and ind alone gives 3, unless Opcao3 is 3, which
                // brings both back to 1.
                digito = especial ? (Opcao3 == 3 ? "1" : x.integerAt(2) > 0 ? "2" : "3") : "1";
                Categoria = 1;
            } else if (x.integerAt(4) > 0) {
                digito = especial ? (Opcao3 == 3 ? "2" : "4") : "2";
                Categoria = 2;
            } else if (x.integerAt(5) > 0) {
                digito = "1";
                Categoria = 1;
            }
        }
    }
    const QVariant prefixo = contas.scalar("SELECT PrefixoContabil FROM " + rq::tabContas(contas, "MUNICIPIO_CONTABIL") +
                                               " WHERE cod_municipio = ?",
                                           {municipio});
    const QString p = prefixo.isValid() && !prefixo.isNull() ? prefixo.toString() : QString("0000");
    // The digit follows the code with no separator: no prefix, code "12.14" and digit "1" give
    // "0000.12.141".
    return p + "." + cod_contabil + digito;
}

QString Busca_CodContabilCateg(db::Connection &contas, int Cod_servico, int Tipo, int Indice, int Formato)
{
    QString codigo;
    rq::Protecao p;
    if (!p([&] {
            codigo = contas
                         .scalar("SELECT Cod_contabil FROM " + rq::tabContas(contas, "Servico_Contab_Categ") +
                                     " WHERE Cod_servico = ? AND Tipo = ? AND Indice = ?",
                                 {Cod_servico, Tipo, Indice})
                         .toString()
                         .trimmed();
        }))
        return {};
    // Blanks were trimmed first, so they do not count among the five characters; a shorter code is
    // returned whole.
    return Formato == 1 ? codigo.right(5) : codigo;
}

} // namespace suite
