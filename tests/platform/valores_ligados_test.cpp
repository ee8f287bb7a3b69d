// Values bound to a statement come back as they went in, on both backends,
// whatever their mix: more of them than a statement usually binds, nulls of
// every kind between them, texts empty, very long or not plain ASCII, bytes
// with zeros inside.
#include "harness/fixture.h"

#include <QDateTime>

using namespace rqtest;

namespace {

class ValoresLigados : public BancoTeste {};

} // namespace

TEST_F(ValoresLigados, AWideRowOfMixedValuesComesBackAsItWentIn)
{
    const QString longo = QString::fromUtf8("ção").repeated(40000) + "fim";
    const QByteArray bytes("\x00\x01'\xff\x00z", 6);
    const QList<QVariant> valores{
        QString("a"),         QVariant(),           QString::fromUtf8("Conceição"), QString(""), QString(),
        longo,                bytes,                QByteArray(""),                 QByteArray(), 7,
        QVariant(QMetaType(QMetaType::Int), nullptr), qint64(-9000000000LL),         QString("o'neil"),
        QString::fromUtf8("€"), QString("x"),        QVariant(QMetaType(QMetaType::QString), nullptr),
        QString::fromUtf8("日本"), QString("b"),      QString(" "),                   QString("c"),
        QString("d"),         QString("e"),         QString("f"),                   QString("g"),
        QString("h"),         QString("i"),         QString::fromUtf8("ü"),         QString("j"),
        QString("k"),         QString::fromUtf8("último")};
    QStringList colunas, marcas;
    for (int i = 0; i < valores.size(); ++i) {
        const int t = valores[i].typeId();
        const char *tipo = t == QMetaType::QByteArray ? "BYTEA_OR_BLOB"
                           : t == QMetaType::Int || t == QMetaType::LongLong ? "BIGINT"
                                                                             : "TEXT";
        colunas << QString("c%1 %2").arg(i).arg(tipo);
        marcas << "?";
    }
    const QString blob = usaPostgres() ? "BYTEA" : "BLOB";
    contas().exec("CREATE TABLE ligados (" + colunas.join(", ").replace("BYTEA_OR_BLOB", blob) + ")");
    contas().exec("INSERT INTO ligados VALUES (" + marcas.join(", ") + ")", valores);
    // Read back through a statement whose values are bound too, so both
    // directions cross the same path.
    const db::Rows r = contas().query("SELECT * FROM ligados WHERE c0 = ? AND c17 = ?", {QString("a"), QString("b")});
    ASSERT_EQ(r.size(), 1);
    for (int i = 0; i < valores.size(); ++i) {
        const QVariant &v = valores[i];
        const QVariant lido = r[0].at(i);
        const bool nulo = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()) ||
                          (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull());
        ASSERT_EQ(lido.isNull(), nulo) << "column " << i;
        if (nulo)
            continue;
        if (v.typeId() == QMetaType::QByteArray)
            EXPECT_EQ(lido.toByteArray(), v.toByteArray()) << "column " << i;
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            EXPECT_EQ(lido.toLongLong(), v.toLongLong()) << "column " << i;
        else
            EXPECT_EQ(lido.toString(), v.toString()) << "column " << i;
    }
}

// A text with a zero character inside is stored whole or refused: never cut
// at it (a value in PostgreSQL's text form ends at its first zero).
TEST_F(ValoresLigados, ATextWithAZeroInsideIsNeverCutAtIt)
{
    contas().exec("CREATE TABLE zeros (t TEXT)");
    const QString texto = QString("antes") + QChar(0) + QString("depois");
    try {
        contas().exec("INSERT INTO zeros (t) VALUES (?)", {texto});
    } catch (const db::Error &) {
        SUCCEED() << "refused";
        return;
    }
    EXPECT_EQ(contas().scalar("SELECT t FROM zeros").toString(), texto);
}

// Kept statements are found by their text: texts of one length that differ
// only in their last characters, or past the first eight, each run as
// themselves when asked again (bound and not), in any order.
TEST_F(ValoresLigados, StatementsDifferingOnlyAtTheirEndKeepTheirOwnAnswers)
{
    QStringList textos;
    for (int i = 0; i < 10; ++i)
        textos << QString("SELECT %1 AS n, CAST(? AS VARCHAR(10)) AS t").arg(i);
    for (const QString &fim : {QString("a"), QString("b"), QString::fromUtf8("é")})
        textos << "SELECT 100 AS n, CAST(? AS VARCHAR(10)) AS t" + QString(" ").repeated(7) + "-- " + fim;
    for (int volta = 0; volta < 3; ++volta)
        for (int k = 0; k < textos.size(); ++k) {
            const int i = volta == 1 ? int(textos.size()) - 1 - k : k;
            const db::Rows r = contas().query(textos[i], {QString::number(i)});
            ASSERT_EQ(r.size(), 1);
            EXPECT_EQ(r[0].integer("n"), i < 10 ? i : 100) << textos[i].toStdString();
            EXPECT_EQ(r[0].text("t"), QString::number(i)) << textos[i].toStdString();
        }
}
