/*
 * Turns rows of the remote ORDEM_SERVICO table into what the closing of a local work order needs.
 * The request code of a row splits into number and reference, which find the local order, and that
 * order gives the 11-character closing key. The result columns are read into plain structures, and
 * the same request code later deletes the row. The integer, measure and date readers keep NULL
 * apart from unreadable: NULL gives an empty result, while a value of the wrong kind throws an
 * exception that CriticaRemota turns into text for the user.
 */
#include "orders/returns/retorno_remoto.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "platform/db/erro.h"

#include <QRegularExpression>

namespace rq::retorno {

namespace {

// Needed beside toInt, which also takes a sign: "+12" would otherwise pass as a request number or
// a month.
bool rrSoDigitos(const QString &t)
{
    static const QRegularExpression digitos("^[0-9]+$");
    return digitos.match(t).hasMatch();
}

} // namespace

ChaveRemota ChaveCodRequerimento(const QString &codigo)
{
    ChaveRemota k;
    const QString t = codigo.trimmed();
    const qsizetype n = t.size();
    // Seven characters are fixed at the end (month 2, year 4, check 1), so a shorter code has no
    // digit left for the number.
    if (n < 8)
        return k;
    // Cut from the right, because the number has no fixed width: "1230320247" gives number "123",
    // month "03", year "2024" and the unused "7", hence dataRef "202403".
    const QString numero = t.left(n - 7), mes = t.mid(n - 7, 2), ano = t.mid(n - 5, 4);
    bool ok = false;
    // Held in 32 bits: request numbers go beyond 32,767.
    const qint32 num = numero.toInt(&ok);
    // A number too large for 32 bits leaves ok false and is refused here, as are zero and months
    // outside 1 to 12. The key then keeps valida false and its other fields at their defaults.
    if (!ok || !rrSoDigitos(numero) || num <= 0 || !rrSoDigitos(mes) || !rrSoDigitos(ano) || mes.toInt() < 1 ||
        mes.toInt() > 12)
        return k;
    k.numRequerimento = num;
    k.dataRef = ano + mes;
    k.valida = true;
    return k;
}

bool LinhaRemotaConcluida(const db::Row &r)
{
    // NULL is ruled out for all three columns first; the two completion dates must also not be
    // blank text.
    if (r.isNull("dt_exportacao") || r.isNull("dt_conclusao") || r.isNull("dt_leitura_velq"))
        return false;
    if (r.text("dt_exportacao").trimmed().isEmpty() || r.text("dt_conclusao").trimmed().isEmpty())
        return false;
    const QDateTime lida = ParaDataHora(r.value("dt_leitura_velq"));
    // Only the date part is compared, so a time beside the zero date makes no difference. Any real
    // date means the row was already read back.
    return lida.isValid() && lida.date() == kDataZeroServidor.date();
}

db::Rows LinhasRemotas(db::Connection &remoto)
{
    return remoto.query("SELECT * FROM ORDEM_SERVICO ORDER BY Cod_requerimento");
}

db::Row OSDoRequerimento(db::Connection &req, qint32 numRequerimento, const QString &dataRef)
{
    // The order of the result decides which order is closed when a request has several: the lowest
    // year, then the lowest number. State 2 is left out, so a cancelled order is never picked.
    const db::Rows r = req.query("SELECT * FROM " + tabReq(req, "OS") +
                                     " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao <> '2'"
                                     " ORDER BY ano_os, num_os LIMIT 1",
                                 {numRequerimento, dataRef});
    return r.isEmpty() ? db::Row() : r.front();
}

QString ChaveOSRemota(const db::Row &os)
{
    // The fixed widths make the key: order 123 of 2024 with check digit 5 gives "00012320245".
    return zeros(os.integer("num_os"), 6) + zeros(os.integer("ano_os"), 4) + zeros(os.integer("dv_os"), 1);
}

bool ApagaLinhaRemota(db::Connection &remoto, const QString &codRequerimento)
{
    // The affected-row count tells a real deletion from a row that was already gone.
    return remoto.exec("DELETE FROM ORDEM_SERVICO WHERE Cod_requerimento = ?", {codRequerimento}) > 0;
}

MaterialRemoto VerificaMaterialRemoto(int tipo, const QString &descricao)
{
    MaterialRemoto m;
    m.descricao = descricao;
    db::Connection &c = ConexaoContas();
    // The first pass wants the description exactly as written, capitals and blanks included, and
    // returns it unchanged. The comparison is made here and not in the SQL, so the database's
    // collation has no say in it.
    for (const db::Row &r : c.query("SELECT Descricao FROM " + tabContas(c, "materialrederamal") +
                                        " WHERE codigo <> 0 AND tipo = ?",
                                    {tipo}))
        if (r.text("Descricao") == descricao) {
            m.encontrado = true;
            return m;
        }
    // A blank description must stop here, otherwise the search below could store a blank material.
    if (descricao.trimmed().isEmpty())
        return m;
    // Found again without regard to case, or added with the next free code.
    const MaterialRamal achado = Busca_CodMaterialRamal(tipo, descricao.trimmed().left(20).trimmed().toUpper(), "0");
    m.encontrado = true;
    m.descricao = achado.descricao;
    return m;
}

std::optional<QString> TextoNumericoRemoto(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return std::nullopt;
    // Digits are required before the separator and only one separator may appear: "2.5" becomes
    // "2,5", while ".5" and "1.234,5" give nothing. Unlike the checked readers, this one does not
    // throw.
    static const QRegularExpression numero(R"(^[+-]?\d+([.,]\d+)?$)");
    QString t = valor.toString().trimmed();
    if (!numero.match(t).hasMatch())
        return std::nullopt;
    return t.replace('.', ',');
}

ValorRemotoInvalido::ValorRemotoInvalido(QString coluna_, QString esperado_, QString veio_)
    : std::runtime_error("Type mismatch"), coluna(std::move(coluna_)), esperado(std::move(esperado_)),
      veio(std::move(veio_))
{
}

namespace {
[[noreturn]] void invalido(const QString &coluna, const char *esperado, const QVariant &v)
{
    // The offending value is cut to 40 characters to keep the critique line short.
    throw ValorRemotoInvalido(coluna, QString::fromUtf8(esperado), v.toString().left(40));
}

bool ehTexto(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}
} // namespace

std::optional<qint64> InteiroRemoto(const db::Row &l, const QString &coluna)
{
    const QVariant v = l.value(coluna);
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    // Text is converted whole after trimming: " 12 " gives 12, but a blank or "12,5" throws. Only
    // NULL counts as no value.
    const qint64 n = ehTexto(v) ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    if (!ok)
        invalido(coluna, "era esperado um número inteiro", v);
    return n;
}

std::optional<db::Dinheiro> MedidaRemota(const db::Row &l, const QString &coluna)
{
    const QVariant v = l.value(coluna);
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (!ehTexto(v))
        return db::Dinheiro::deVariant(v);
    bool ok = false;
    const db::Dinheiro d = db::Dinheiro::deTexto(v.toString(), &ok);
    if (!ok)
        invalido(coluna, "era esperada uma medida (número)", v);
    return d;
}

QDateTime DataRemota(const db::Row &l, const QString &coluna)
{
    const QVariant v = l.value(coluna);
    if (v.isNull() || !v.isValid())
        return {};
    const QDateTime d = ParaDataHora(v);
    if (!d.isValid())
        invalido(coluna, "era esperada uma data", v);
    return d;
}

QString CriticaRemota(const std::exception &e, const QString &cod)
{
    const QString quem = cod.trimmed().isEmpty()
                             ? QString::fromUtf8("Banco do requerimento remoto")
                             : QString::fromUtf8("Requerimento remoto ") + cod.trimmed();
    // The three texts go into one arg call, so a "%1" inside the remote value is printed as it
    // came and not replaced.
    if (const auto *v = dynamic_cast<const ValorRemotoInvalido *>(&e))
        return quem + QString::fromUtf8(", coluna %1: %2, veio \"%3\".").arg(v->coluna, v->esperado, v->veio);
    if (const auto *d = dynamic_cast<const db::Error *>(&e); d && d->kind() == db::ErrorKind::Column)
        return quem + QString::fromUtf8(": era esperada a coluna %1 na tabela ORDEM_SERVICO, que não existe.")
                          .arg(d->column());
    return {};
}

QString LadoRemoto(const QString &valor)
{
    const QString t = valor.trimmed();
    // Matched with capitals as written; "Lado Par" becomes "DESCONHECIDO".
    if (t == "LADO PAR" || t == "LADO IMPAR")
        return t;
    return "DESCONHECIDO";
}

ResultadosRemotos LeResultadosRemotos(const db::Row &l, const PartesRemotas &partes)
{
    ResultadosRemotos r;
    r.execucao = DataRemota(l, "Dt_execucao");
    r.hidrometro = l.text("NUM_HD");
    r.leitura = InteiroRemoto(l, "leitura");
    r.duracao = l.text("duracao");
    r.observacao = l.text("Observacao_os");
    if (partes.pavimento) {
        auto pares = [&](const QString &tipo, const QString &colunaPiso, const QString &prefixo) {
            const QString piso = l.text(colunaPiso);
            // Without a pavement type the measures of that surface are not read, so a bad measure
            // there cannot fail the row.
            if (piso.trimmed().isEmpty())
                return;
            for (int n = 1; n <= 4; ++n) {
                const std::optional<db::Dinheiro> c = MedidaRemota(l, prefixo + "comp" + QString::number(n)),
                                                  w = MedidaRemota(l, prefixo + "larg" + QString::number(n));
                // Both measures are read before this test. A pair with one NULL is dropped, but an
                // unreadable value throws even when its partner is NULL.
                if (c && w)
                    r.pavimentos.push_back({tipo, piso, *c, *w});
            }
        };
        pares("RUA", "Rua_tipo_piso", "rua_dimens_");
        pares(QString::fromUtf8("CALÇADA"), "cal_tipo_piso", "cal_dimens_");
    }
    // Question, column of the row, and the answer that marks column 2 (else column 4).
    struct Pergunta {
        const char *texto, *coluna;
        qint64 marcaColuna2;
    };
    static const Pergunta perguntas[] = {
        {"ENCONTROU VAZAMENTO ?", "ind_vazamento", 0},
        {"LOCAL VAZAMENTO ESGOTO:", "ind_local_vazamento_esgoto", 0},
        {"LOCAL POSSUI CAIXA DE ESGOTO ?", "ind_caixa_esgoto", 1},
        {"COBRAR DESENTUPIMENTO ?", "ind_cob_desentup", 1},
    };
    QStringList vistas;
    for (const QString &q : partes.perguntas) {
        // A question shown more than once is answered once, or its answers would be doubled.
        if (vistas.contains(q))
            continue;
        vistas << q;
        // This question takes two texts on one row, the diameter in column 2 and the material in
        // column 4, instead of a mark.
        if (q == QString::fromUtf8("DADOS LIGAÇÃO")) {
            r.vistoria.push_back({q, 2, l.text("diametro_ligacao")});
            r.vistoria.push_back({q, 4, l.text("Material_ligacao")});
            continue;
        }
        for (const Pergunta &p : perguntas)
            if (q == QLatin1String(p.texto))
                if (const std::optional<qint64> v = InteiroRemoto(l, p.coluna))
                    r.vistoria.push_back({q, *v == p.marcaColuna2 ? 2 : 4, "x"});
    }
    if (!partes.rede)
        return r;
    // The order of the prefixes must match that of the blocos array, which is filled by index.
    const char *prefixos[] = {"exec_rd_agua_", "exec_rm_agua_", "exec_rd_esg_", "exec_rm_esg_"};
    for (int b = 0; b < 4; ++b) {
        const QString p = prefixos[b];
        BlocoRemoto &k = r.blocos[b];
        // Only NULL leaves the side unset; a blank text is read and becomes "DESCONHECIDO".
        if (!l.isNull(p + "lado"))
            k.lado = LadoRemoto(l.text(p + "lado"));
        if (!l.isNull(p + "local"))
            k.local = l.text(p + "local");
        k.distancia = TextoNumericoRemoto(l.value(p + "dist"));
        k.profundidade = TextoNumericoRemoto(l.value(p + "profund"));
        k.diametro = TextoNumericoRemoto(l.value(p + "diam"));
        if (!l.isNull(p + "material"))
            k.material = l.text(p + "material");
    }
    return r;
}

} // namespace rq::retorno
