// What reaches a bank in the remittance files: every field holds its value
// whole or the run refuses, and a written file reads back as the slips.

#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/validacao.h"
#include "finance/bank/cnab240.h"
#include "finance/bank/remessa_comum.h"
#include "remessa_teste.h"

#include <functional>

namespace rb = rq::banco;
using rq::fixo::Layout;

namespace {

using EscritorRemessa = std::function<bool(const QString &pasta, int &numArq, QString &nome, const rb::OpcoesRemessa &o)>;

struct FormatoRemessa {
    const char *nome;
    EscritorRemessa gera;
};

const FormatoRemessa kFormatos[] = {
    {"CNAB 240",
     [](const QString &p, int &n, QString &nome, const rb::OpcoesRemessa &o) {
         return rb::GeraRemessa_CNAB240(p, 0, n, nome, "FrmEnvioFichaComRegistro", 0, o);
     }},
    {"CNAB 240 756",
     [](const QString &p, int &n, QString &nome, const rb::OpcoesRemessa &o) {
         return rb::GeraRemessa_CNAB240_756(p, 0, n, nome, "FrmEnvioFichaComRegistro", false, o);
     }},
    {"CNAB 400",
     [](const QString &p, int &n, QString &nome, const rb::OpcoesRemessa &o) {
         return rb::GeraRemessa_CNAB400(p, 0, n, nome, "FrmEnvioFichaComRegistro", false, o);
     }},
};

class RemessaCampos : public rqtest::RemessaTeste {
protected:
    int pendentes() { return conta("SELECT COUNT(*) FROM GuiasComRegistro WHERE NumArqGuiasComRegistro = 0"); }
};

// The refusal of a value past its field, of the slip when `guia` is given.
QString naoCabe(const QString &campo, int de, int ate, int digitos, const QString &valor, const QString &guia = {})
{
    return QString::fromUtf8("O valor ") + valor + (guia.isEmpty() ? QString() : " da guia " + guia) +
           QString::fromUtf8(" não cabe no campo ") + campo + QString::fromUtf8(" (posições ") + QString::number(de) +
           " a " + QString::number(ate) + "), de " + QString::number(digitos) +
           QString::fromUtf8(" dígitos.\nNenhum arquivo foi gerado. Operação cancelada...");
}

} // namespace

// A negative bill went out as "00000000000-500" and a value over the field
// as its lowest digits (0,00), while the batch was committed with the true
// total. Now each writer refuses the run with the slip and the field named:
// no batch, no file (temporary or not), the slips still pending.
TEST_F(RemessaCampos, AValueItsFieldCannotHoldOrANegativeOneRefusesTheRunOfEveryWriter)
{
    struct Caso {
        const char *formato;
        const char *sql;
        QString mensagem;
    };
    const QString negativo =
        QString::fromUtf8("O valor -5,00 da guia 0000010324 é negativo e não pode ser enviado no campo valor (posições ");
    const QString fim = QString::fromUtf8(").\nNenhum arquivo foi gerado. Operação cancelada...");
    const QString agencia = QString::fromUtf8("agência");
    const Caso casos[] = {
        {"CNAB 240", "UPDATE GuiasComRegistro SET ValorGuia = -5 WHERE Tipo = 0", negativo + "86 a 100" + fim},
        {"CNAB 240 756", "UPDATE GuiasComRegistro SET ValorGuia = -5 WHERE Tipo = 0", negativo + "86 a 100" + fim},
        {"CNAB 400", "UPDATE GuiasComRegistro SET ValorGuia = -5 WHERE Tipo = 0", negativo + "127 a 139" + fim},
        {"CNAB 240", "UPDATE GuiasComRegistro SET ValorGuia = 10000000000000 WHERE Tipo = 0",
         naoCabe("valor", 86, 100, 15, "10000000000000,00", "0000010324")},
        {"CNAB 240 756", "UPDATE GuiasComRegistro SET ValorGuia = 10000000000000 WHERE Tipo = 0",
         naoCabe("valor", 86, 100, 15, "10000000000000,00", "0000010324")},
        {"CNAB 400", "UPDATE GuiasComRegistro SET ValorGuia = 100000000000 WHERE Tipo = 0",
         naoCabe("valor", 127, 139, 13, "100000000000,00", "0000010324")},
        // The header's fields belong to no slip.
        {"CNAB 240", "UPDATE Cedente SET Cod_Agencia = 123456", naoCabe(agencia, 53, 57, 5, "123456")},
        {"CNAB 400", "UPDATE Cedente SET Cod_Agencia = 123456", naoCabe(agencia, 25, 29, 5, "123456", "0000010324")},
        {"CNAB 400", "UPDATE Cedente SET conta = '12345678'", naoCabe("conta", 30, 36, 7, "12345678", "0000010324")},
        // Another bank's number of 18 digits in the 756 file's 10 went out as its lowest digits.
        {"CNAB 240 756 de outro banco", "UPDATE Cedente SET Cod_Banco = 104",
         naoCabe(QString::fromUtf8("nosso número"), 38, 47, 10, "240000000123403247", "0000010324")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.formato) + ": " + c.sql);
        // The writer whose name begins the case's, the longest.
        const FormatoRemessa *f = nullptr;
        for (const FormatoRemessa &x : kFormatos)
            if (QString(c.formato).startsWith(x.nome) && (!f || qstrlen(x.nome) > qstrlen(f->nome)))
                f = &x;
        cedente(QString(c.formato).startsWith("CNAB 240 756") ? 756 : 104);
        contas().exec("UPDATE Cedente SET Carteira = '1'"); // the 756 file's one digit
        contas().exec("UPDATE GuiasComRegistro SET ValorGuia = 150.75 WHERE Tipo = 0");
        contas().exec(c.sql);
        caixa::Roteiro r;
        int numArq = -1;
        QString nome = "x";
        EXPECT_FALSE(f->gera(pasta.path(), numArq, nome, opcoes()));
        EXPECT_EQ(r.textos(), QStringList{c.mensagem});
        if (r.quantas() == 1) {
            EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        }
        EXPECT_EQ(numArq, 0);
        EXPECT_EQ(nome, "");
        EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(" ").toStdString();
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
        EXPECT_EQ(pendentes(), 2);
    }
}

// A batch number or a count past its field refuses the run instead of
// wrapping (the lot trailer held the batch's lowest five digits).
TEST(RegistroRemessa, ABatchNumberOrCountPastItsFieldIsRefused)
{
    const rb::CabecalhoCNAB240 h{"104", "", "01234", "5", "000000005678", "9", "11222333000181", "", ""};
    const QDateTime m(QDate(2024, 3, 15), QTime(10, 20, 30));
    EXPECT_NO_THROW(rb::TrailerLoteCNAB240(h, 1, 4, 2, db::Dinheiro::deTexto("10"), 99999, false));
    EXPECT_THROW(rb::TrailerLoteCNAB240(h, 1, 4, 2, db::Dinheiro::deTexto("10"), 100000, false), rb::CampoRecusado);
    EXPECT_THROW(rb::TrailerLoteCNAB240(h, 1, 1000000, 2, db::Dinheiro::deTexto("10"), 1, false), rb::CampoRecusado);
    EXPECT_THROW(rb::HeaderArquivoCNAB240(h, m, 1000000), rb::CampoRecusado);
    try {
        rb::TrailerLoteCNAB240(h, 1, 4, 2, db::Dinheiro::deTexto("10"), 100000, true);
        ADD_FAILURE();
    } catch (const rb::CampoRecusado &e) {
        EXPECT_EQ(e.mensagem(), naoCabe("lote", 119, 123, 5, "100000"));
    }
}

namespace {

// The queue's slips as the test set them up, in the order of the file.
struct GuiaLida {
    QString numero; // GuiaCodBarras
    QString valor;  // centavos
    QDate vencimento, emissao;
    QString tipoDoc, doc; // payer inscription
    QString nome;
};

QString reaisDe(const QString &centavos)
{
    return QString::number(centavos.toLongLong() / 100) + "." + centavos.right(2);
}

} // namespace

// Each slip's fields read back from the file at their positions equal the
// slip: value, due and issue dates (the issue date moved back to an earlier
// due date), number, payer and its document; the totals are the slips' own.
TEST_F(RemessaCampos, TheWrittenFileReadsBackFieldByFieldAsTheSlips)
{
    contas().exec("UPDATE GuiasComRegistro SET ValorGuia = 1234567890123.45 WHERE Tipo = 0");
    // An alphanumeric CNPJ goes with its letters, not cut to its digits.
    req().exec("UPDATE Requerimento SET Doc_CNPJ = '12.ABC.345/01DE-35'");
    const QVector<GuiaLida> guias = {
        {"0000010324", "123456789012345", QDate(2024, 3, 20), QDate(2024, 3, 1), "1", "12345678909",
         QString::fromUtf8("José D'Ávila")},
        {"0000020324", "8000", QDate(2024, 3, 22), QDate(2024, 3, 22), "2", "12ABC34501DE35",
         QString::fromUtf8("Maria \"Zé\" Conceição")},
    };
    {
        SCOPED_TRACE("CNAB 240");
        caixa::Roteiro r;
        int numArq = 0;
        QString nome;
        ASSERT_TRUE(kFormatos[0].gera(pasta.path(), numArq, nome, opcoes())) << r.textos().join("|").toStdString();
        const QList<QByteArray> regs = registros(arquivo(nome));
        ASSERT_EQ(regs.size(), 8);
        const Layout p = {{14, 1}, {63, 15}, {78, 8}, {86, 15}, {110, 8}};
        const Layout q = {{14, 1}, {18, 1}, {19, 15}, {34, 40}};
        for (int i = 0; i < guias.size(); ++i) {
            const GuiaLida &g = guias[i];
            const QStringList sp = rq::fixo::le(p, QString::fromLatin1(regs[2 + 2 * i]));
            EXPECT_EQ(sp, (QStringList{"P", g.numero.leftJustified(15), g.vencimento.toString("ddMMyyyy"),
                                       g.valor.rightJustified(15, '0'), g.emissao.toString("ddMMyyyy")}));
            const QStringList sq = rq::fixo::le(q, QString::fromLatin1(regs[3 + 2 * i]));
            EXPECT_EQ(sq[0], "Q");
            EXPECT_EQ(sq[1], g.tipoDoc);
            EXPECT_EQ(sq[2], g.doc.rightJustified(15, '0'));
            EXPECT_EQ(sq[3].trimmed(), rq::Remove_Acentos(g.nome, true, true));
        }
        const QStringList tl = rq::fixo::le({{24, 6}, {30, 17}}, QString::fromLatin1(regs[6]));
        EXPECT_EQ(tl, (QStringList{"000002", QString("123456789020345").rightJustified(17, '0')}));
        EXPECT_EQ(db::Dinheiro::deVariant(contas().scalar("SELECT ValorTotal FROM ArqGuiasComRegistro")),
                  db::Dinheiro::deTexto(reaisDe("123456789020345")));
    }
    contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 0");
    contas().exec("DELETE FROM ArqGuiasComRegistro");
    contas().exec("UPDATE GuiasComRegistro SET ValorGuia = 12345678901.23 WHERE Tipo = 0");
    {
        SCOPED_TRACE("CNAB 400");
        caixa::Roteiro r;
        int numArq = 0;
        QString nome;
        ASSERT_TRUE(kFormatos[2].gera(pasta.path(), numArq, nome, opcoes())) << r.textos().join("|").toStdString();
        const QList<QByteArray> regs = registros(arquivo(nome));
        ASSERT_EQ(regs.size(), 4);
        const Layout d = {{1, 1}, {111, 10}, {121, 6}, {127, 13}, {151, 6}, {219, 2}, {221, 14}, {395, 6}};
        const QString valores[] = {"1234567890123", "8000"};
        for (int i = 0; i < guias.size(); ++i) {
            const GuiaLida &g = guias[i];
            const QStringList s = rq::fixo::le(d, QString::fromLatin1(regs[1 + i]));
            EXPECT_EQ(s, (QStringList{"1", g.numero, g.vencimento.toString("ddMMyy"), valores[i].rightJustified(13, '0'),
                                      g.emissao.toString("ddMMyy"), "0" + g.tipoDoc, g.doc.rightJustified(14, '0'),
                                      rq::zeros(i + 2, 6)}));
            EXPECT_EQ(QString::fromLatin1(regs[1 + i].mid(234, 40)).trimmed(), g.nome);
        }
        EXPECT_EQ(regs[3].mid(394, 6), "000004");
    }
}

// The payer's CEP as a street register really holds it: each half goes
// only when it is digits ("SEM CEP" put "CEP" in the numeric suffix and
// "13560-9A" a sign that refused the batch), the printed punctuation is no
// part of it, and one with more digits than a CEP goes as none.
TEST_F(RemessaCampos, ThePayersCepGoesOnlyAsDigitsWhateverTheStreetRegisterHolds)
{
    const struct {
        const char *cep, *enviado;
    } casos[] = {
        {"37418-000", "37418000"}, {"37418000", "37418000"}, {"37.418-000", "37418000"}, {" 37418 000 ", "37418000"},
        {"", "00000000"},          {"   ", "00000000"},     {"SEM CEP", "00000000"},    {"13560-9A", "13560000"},
        {"1356A-900", "00000900"}, {"374180000", "00000000"}, {"37418-0000", "00000000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string("\"") + c.cep + "\"");
        contas().exec("UPDATE logradouro SET cep = ? WHERE cod_logradouro = 1", {QString(c.cep)});
        for (const auto &[f, registro, posicao] : {std::tuple{&kFormatos[0], 3, 128}, std::tuple{&kFormatos[2], 1, 326}}) {
            SCOPED_TRACE(f->nome);
            contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 0");
            contas().exec("DELETE FROM ArqGuiasComRegistro");
            caixa::Roteiro r;
            int numArq = 0;
            QString nome;
            ASSERT_TRUE(f->gera(pasta.path(), numArq, nome, opcoes())) << r.textos().join("|").toStdString();
            const QList<QByteArray> regs = registros(arquivo(nome));
            ASSERT_GT(regs.size(), registro);
            EXPECT_EQ(regs[registro].mid(posicao, 8), c.enviado);
            QFile::remove(QDir(pasta.path()).filePath(nome));
        }
    }
}

// Two runs writing one batch's file again at once each write a file of
// their own: one never renames or removes the other's.
TEST_F(RemessaCampos, EachRunWritesATemporaryFileOfItsOwn)
{
    rb::Desfecho a, b;
    QFile fa, fb;
    rb::AbreTemporario(a, fa, pasta.path(), "CB150301.REM");
    rb::AbreTemporario(b, fb, pasta.path(), "CB150301.REM");
    EXPECT_NE(a.temporario, b.temporario);
    EXPECT_EQ(a.nome, "CB150301.REM");
    for (const QString &t : {a.temporario, b.temporario}) {
        EXPECT_TRUE(QFileInfo(t).fileName().startsWith("CB150301.REM."));
        EXPECT_TRUE(t.endsWith(".tmp"));
    }
    fa.write("a");
    fb.write("b");
    rb::FechaTemporario(fa);
    rb::FechaTemporario(fb);

    // A run that ends leaves the other's half-written file where it is.
    const QString alheio = b.temporario;
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(kFormatos[2].gera(pasta.path(), numArq, nome, opcoes())) << r.textos().join("|").toStdString();
    EXPECT_EQ(nome, "CB150301.REM");
    QFile f(alheio);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "b");
    EXPECT_EQ(arquivos().size(), 3);
}

// The record writer refuses what its field cannot hold instead of cutting
// it; what fits is written as before.
TEST(RegistroRemessa, RefusesANumberWiderThanItsFieldOrSigned)
{
    struct Caso {
        int largura;
        QString texto;  // given as digits when not empty
        qint64 numero;  // else as a number
        bool aceito;
        QString escrito;
    };
    const Caso casos[] = {
        {3, "123", 0, true, "123"},   {3, " 12 ", 0, true, "012"},  {3, "1234", 0, false, {}},
        {3, "-5", 0, false, {}},      {4, {}, 9999, true, "9999"},  {4, {}, 10000, false, {}},
        {4, {}, -1, false, {}},       {1, {}, 0, true, "0"},        {2, {}, 10, true, "10"},
        {18, {}, 999999999999999999LL, true, "999999999999999999"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.isEmpty() ? std::to_string(c.numero) : c.texto.toStdString());
        rb::Registro r(c.largura);
        bool recusado = false;
        try {
            if (c.texto.isEmpty())
                r.num(1, c.largura, c.numero);
            else
                r.num(1, c.largura, c.texto);
        } catch (const rb::CampoRecusado &) {
            recusado = true;
        }
        EXPECT_EQ(recusado, !c.aceito);
        if (c.aceito) {
            EXPECT_EQ(r.texto(), c.escrito);
        }
    }
    // An amount: centavos, refused when negative.
    rb::Registro v(5);
    EXPECT_EQ(v.valor(1, 5, db::Dinheiro::deTexto("123.45")).texto(), "12345");
    EXPECT_THROW(rb::Registro(5).valor(1, 5, db::Dinheiro::deTexto("-0.01")), rb::CampoRecusado);
    EXPECT_THROW(rb::Registro(5).valor(1, 5, db::Dinheiro::deTexto("1000.00")), rb::CampoRecusado);
}

// A remittance file that cannot be created or written names the file and
// its folder, in Portuguese, not the device's own text.
TEST_F(RemessaCampos, AFileThatCannotBeWrittenNamesTheFileAndFolderInPortuguese)
{
    const QString semPasta = QDir(pasta.path()).filePath("nao_existe");
    rb::Desfecho d;
    QFile f;
    try {
        rb::AbreTemporario(d, f, semPasta, "CB150301.REM");
        ADD_FAILURE() << "a folder that does not exist was written";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Não foi possível criar o arquivo de remessa CB150301.REM na pasta %1. Verifique "
                                    "se a pasta existe e se pode ser gravada.")
                      .arg(QDir::toNativeSeparators(semPasta)));
    }
    rb::AbreTemporario(d, f, pasta.path(), "CB150301.REM");
    f.close(); // a file the disk no longer takes
    try {
        rb::FechaTemporario(f);
        ADD_FAILURE() << "a closed file was taken as written";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Não foi possível gravar o arquivo de remessa CB150301.REM na pasta %1. Verifique "
                                    "se há espaço em disco e se a pasta pode ser gravada.")
                      .arg(QDir::toNativeSeparators(QFileInfo(d.temporario).absolutePath())));
    }
}
