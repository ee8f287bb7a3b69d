// Layouts of the result lines: widths and the positions the dialogs read back.

#include "search/busca_usuario.h"
#include "search/linhas.h"
#include "search/padrao.h"

#include "harness/textos.h"

#include <gtest/gtest.h>

using namespace rq::search;

namespace {

// Builds rows in memory and checks, character by character, the fixed-width lines made from them,
// with no database involved. Each test feeds a row to one or more line builders, then cuts the
// result at 1-based positions with Pedaco, or at 0-based ones with mid. Widths matter because
// codes are read back by position, so a column that grows or shrinks moves what follows it. The
// last tests cover the number helpers and the LIKE patterns built from typed text.
db::Row Linha(const QVariantMap &m)
{
    QStringList nomes;
    QVector<QVariant> valores;
    // Name and value are appended in the same pass so the two lists stay paired. The map iterates
    // in key order, so columns come out sorted by name, not as written in the test.
    for (auto it = m.begin(); it != m.end(); ++it) {
        nomes << it.key();
        valores << it.value();
    }
    return db::Row(nomes, valores);
}

db::Row Usuario(const QVariantMap &extra = {})
{
    // The defaults hold edge cases on purpose: a meter with blanks around it, a district longer
    // than its 15 columns and a null sublot.
    QVariantMap m{{"cod_ligacao", 123}, {"dv_ligacao", 4}, {"nome", u8("JOSÉ DA SILVA")}, {"hidrometro", " A1 "},
                  {"num_imo", 10}, {"compl_imo", "APTO 1"}, {"tipo", "RUA"}, {"nome_logradouro", u8("SÃO JOÃO")},
                  {"nome_bairro", "JARDIM DAS FLORES DO NORTE"}, {"cadsetor", 1}, {"cadquadra", 2},
                  {"cadsubquadra", "A"}, {"cadlote", 3}, {"cadsublote", QVariant()}};
    // An entry in extra replaces the default of the same name, or adds a column the default row
    // lacks.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m[it.key()] = it.value();
    return Linha(m);
}

} // namespace

TEST(Linhas, CurtaDocumentoEHidrometroGuardamOCodigoEm29)
{
    const QString curta = LinhaCurta(Usuario());
    // The name fills 25 characters and the separator 3, so the code starts at character 29.
    EXPECT_EQ(curta, u8("JOSÉ DA SILVA").leftJustified(25) + " - 00123-4");
    // A null or blank name becomes a dot padded to the same 25 characters, which keeps the code at
    // 29.
    for (const QVariant &vazio : {QVariant(), QVariant("   ")})
        EXPECT_EQ(LinhaCurta(Usuario({{"nome", vazio}})), "." + QString(24, ' ') + " - 00123-4");

    // A document stored with blanks around it still fills characters 39 to 63.
    const QString doc = LinhaDocumento(Usuario(), "  123.456 ");
    EXPECT_EQ(Pedaco(doc, 29, 5), "00123");
    EXPECT_EQ(Pedaco(doc, 39, 25), QString("123.456").leftJustified(25));
    // mid counts from 0, so this starts at character 64, right after the document column (39 + 25
    // = 64).
    EXPECT_EQ(doc.mid(63), " - A1");

    const QString hd = LinhaHidrometro(Usuario());
    // 25 for the name, 3 + 7 for the code and its digit, 3 + 15 for the right-aligned meter: 53.
    EXPECT_EQ(hd.size(), 53);
    EXPECT_EQ(hd.right(15), QString("A1").rightJustified(15));
    EXPECT_EQ(Pedaco(hd, 29, 5), "00123");
}

TEST(Linhas, NomeEEnderecoComESemLote)
{
    const QString sem = LinhaNomeEndereco(Usuario(), u8("JOSÉ DA SILVA"), false);
    const QString com = LinhaNomeEndereco(Usuario(), u8("JOSÉ DA SILVA"), true);
    EXPECT_EQ(Pedaco(sem, 29, 39), u8("SÃO JOÃO, 10 APTO 1").leftJustified(39));
    // The lot block is 20 characters wide and goes in at 68, so type, district and meter all move
    // right by 20.
    EXPECT_EQ(com.size(), sem.size() + 20);
    EXPECT_EQ(Pedaco(com, 68, 20), "(01.002.A  .003.   )");
    // 3 + 8 for the type, 3 + 15 for the cut district, then the first blank of the next separator:
    // 30.
    EXPECT_EQ(Pedaco(sem, 68, 30), " - RUA      - JARDIM DAS FLOR ");
    EXPECT_TRUE(sem.endsWith(" - A1 - 00123-4"));
    // The lot block does not disturb the extraction, and a line without a code gives "0" rather
    // than an empty string.
    EXPECT_EQ(Extrai_CodLigacao(com), "00123");
    EXPECT_EQ(Extrai_CodLigacao("SEM CODIGO NO FIM"), "0");

    // Number 0 shows as S/N; a complement of 12 characters pushes the columns 2 to the right.
    const QString sn = LinhaNomeEndereco(Usuario({{"num_imo", 0}, {"compl_imo", "123456789012"}}), "X", false);
    EXPECT_TRUE(Pedaco(sn, 29, 41).startsWith(u8("SÃO JOÃO, S/N 123456789012")));
    EXPECT_EQ(sn.size(), sem.size() + 2);
}

TEST(Linhas, EnderecoDaAbaDeLogradouro)
{
    const QString l = LinhaEndereco(Usuario({{"num_imo", 0}}), false);
    // Unlike the name layout, the number is right-aligned here, so S/N gets two extra blanks
    // before it.
    EXPECT_EQ(l.left(45), u8("SÃO JOÃO,   S/N APTO 1").leftJustified(45));
    EXPECT_EQ(Pedaco(l, 46, 29), " - RUA      - JARDIM DAS FLOR");
    EXPECT_EQ(Pedaco(l, 75, 37), u8(" - JOSÉ DA SILVA").leftJustified(37));
    EXPECT_TRUE(l.endsWith(" - A1 - 00123-4"));
    EXPECT_GT(l.trimmed().size(), 69);
}

TEST(Linhas, ALetterOutsideTheFilesPageIsAQuestionMarkAndTheColumnsStay)
{
    // "Ř" is outside the file's page; "𝔸" also takes two UTF-16 units.
    const db::Row u = Usuario({{"tipo", u8("ŘUA")}, {"nome_bairro", u8("B𝔸IRRO Ř")}, {"nome", u8("JOSÉ Ř")}});
    // The two-unit letter becomes a single question mark, and padding has to count the text after
    // that replacement. "B?IRRO ?" is 8 characters and gets 7 blanks; padding the original text
    // would leave the column one short.
    const QString meio = " - " + QString("?UA").leftJustified(8) + " - " + QString("B?IRRO ?").leftJustified(15);
    const QString nome = LinhaNomeEndereco(u, "X", false);
    EXPECT_EQ(nome.size(), LinhaNomeEndereco(Usuario(), "X", false).size());
    EXPECT_EQ(Pedaco(nome, 68, 29), meio);
    const QString rua = LinhaEndereco(u, false);
    EXPECT_EQ(Pedaco(rua, 46, 29), meio);
    EXPECT_EQ(Pedaco(rua, 75, 37), u8(" - JOSÉ ?").leftJustified(37));
}

TEST(Linhas, RotaInscricaoLoteEItemDeRota)
{
    const db::Row u = Usuario({{"quadrante_zona", "A"}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 3},
                               {"sub_quadra", "B"}, {"lote", 4}, {"sub_lote", "C"}, {"sequencia", 56}});
    // Mode "1" leaves out sector, block and lot, so the name starts at 18; mode "2" includes them
    // and the name starts at 41.
    const QString curta = LinhaRota(u, "1");
    EXPECT_EQ(curta.left(18), " A - 01 - 0056 - J");
    const QString longa = LinhaRota(u, "2");
    EXPECT_EQ(longa.left(40), " A - 01 - 02 - 03 - B - 04 - C - 0056 - ");
    EXPECT_EQ(Pedaco(longa, 41, 50), u8("JOSÉ DA SILVA").leftJustified(50));

    const QString insc = LinhaInscricao(Usuario({{"inscricaocad", "01.02.003.0004"}}));
    EXPECT_EQ(insc.size(), 58);
    EXPECT_EQ(Pedaco(insc, 52, 5), "00123");
    const QString lote = LinhaLote(Usuario());
    // The lot takes 18 characters and the code starts at 50; five digits, the dash and the check
    // digit end the line at 56.
    EXPECT_EQ(lote.size(), 56);
    EXPECT_EQ(lote.left(18), "01.002.A  .003.   ");
    EXPECT_EQ(Pedaco(lote, 50, 5), "00123");

    const db::Row rota = Linha({{"quadrante_zona", "A "}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 3}});
    EXPECT_EQ(ItemRotaLeitura(rota, "1"), " A - 01");
    EXPECT_EQ(ItemRotaLeitura(rota, "2"), " A - 01 - 02 - 03");
}

TEST(Linhas, LinhasDeRequerimento)
{
    const db::Row req = Linha({{"nome_requerente", u8("JOSÉ")}, {"num_requerimento", 123},
                               {"data_ref_requerimento", "202401"}, {"dv_requerimento", 7},
                               {"descricao", u8("LIGAÇÃO DE ÁGUA E ESGOTO NOVA")}, {"end_num_requerente", 10},
                               {"end_compl_requerente", QString(30, 'X')}, {"end_num_servico", 0},
                               {"end_compl_servico", ""}});
    const QString l = LinhaRequerimento(req);
    EXPECT_EQ(l.size(), 42);
    // The six-digit number is followed by the reference with its month first, so "202401" is
    // written 012024, then the check digit.
    EXPECT_EQ(Pedaco(l, 29, 14), "000123012024-7");
    EXPECT_EQ(LinhaPedido(req, Linha({{"num_pedido", 77}, {"ano_pedido", 2024}, {"dv_pedido", 5}})).mid(28),
              "0000772024-5");
    // 28 characters come before the number, then six digits and the year: 28 + 10 = 38.
    EXPECT_EQ(LinhaOS(req, Linha({{"num_os", 45}, {"ano_os", 2024}})).size(), 38);

    const db::Row rua = Linha({{"nome_logradouro", "AVENIDA DOS EXPEDICIONARIOS"}, {"tipo", "AVENIDA"},
                               {"nome_bairro", "JARDIM DAS FLORES"}});
    // A long requester address is cut to its column: the line stays 85 and the number at 72.
    const QString end = LinhaEnderecoRequerimento(rua, req, true);
    EXPECT_EQ(end.size(), 85);
    EXPECT_EQ(Pedaco(end, 72, 12), "000123012024");
    EXPECT_TRUE(end.startsWith("AVENIDA DOS EXPEDICIO, 10 XXXX"));
    // The flag picks the address: true takes the requester's number 10, false the service's 0.
    // Here 0 is printed as it is, not as S/N. The street is cut at 21 characters in both.
    EXPECT_EQ(LinhaEnderecoRequerimento(rua, req, false).left(42), QString("AVENIDA DOS EXPEDICIO, 0").leftJustified(39) + " - ");

    const QString hd = LinhaHidrometroRequerimento(req);
    EXPECT_EQ(hd.size(), 65);
    // The description is cut to 20 characters before the bar.
    EXPECT_EQ(hd.left(23), u8("LIGAÇÃO DE ÁGUA E ES | "));
    EXPECT_EQ(Pedaco(hd, 52, 6), "000123");
}

TEST(Linhas, BancoEValores)
{
    EXPECT_EQ(LinhaBanco(Linha({{"cod_banco", 1}, {"cod_agencia", 0}, {"nome_banco", " BANCO "},
                                {"nome_agencia", " SEDE "}})),
              "001-0000  BANCO / SEDE");
    EXPECT_EQ(ValorNumerico("    1"), 1);
    // Blanks between digits are skipped and reading stops at the first other character, so the 9
    // after the x is lost. Numerico is stricter: it accepts blanks around the digits but not
    // between them.
    EXPECT_EQ(ValorNumerico("12 3x9"), 123);
    EXPECT_EQ(ValorNumerico("abc"), 0);
    EXPECT_TRUE(Numerico(" 0012 "));
    EXPECT_FALSE(Numerico("12 3"));
    EXPECT_FALSE(Numerico("1.5"));
    // A length past the end is clipped, and a start past the end gives an empty string.
    EXPECT_EQ(Pedaco("abc", 3, 5), "c");
    EXPECT_EQ(Pedaco("abc", 4, 1), "");
}

TEST(Padroes, CuringasDigitadosSaoLiterais)
{
    struct Caso {
        QString texto;
        bool qualquer;
        QString like, prefixo;
    };
    // With qualquer false a typed % matches exactly one character, as _; with true it stays %.
    // Typed _ and backslash are escaped. The text stops at the first blank and at 15 characters.
    // prefixo is the unescaped text before the first wildcard, so "A%1 resto" gives "A_1%" and
    // "A".
    const Caso casos[] = {
        {"A%%N000001", false, "A__N000001%", "A"},
        {"A%1 resto", false, "A_1%", "A"},
        {"A_1\\", false, "A\\_1\\\\%", "A_1\\"},
        {"A%001", true, "A%001%", "A"},
        {"0123456789ABCDEFG", false, "0123456789ABCDE%", "0123456789ABCDE"},
    };
    for (const Caso &c : casos) {
        const Padrao p = PadraoHidrometro(c.texto, c.qualquer);
        EXPECT_EQ(p.like, c.like) << c.texto.toStdString();
        EXPECT_EQ(p.prefixo, c.prefixo) << c.texto.toStdString();
    }
    // Here a typed % is escaped instead of becoming a wildcard, and blanks and apostrophes are
    // kept.
    EXPECT_EQ(PadraoPrefixo("100% D'ARC_").like, "100\\% D'ARC\\_%");
    EXPECT_EQ(PadraoSufixo("77").like, "%77");
    EXPECT_EQ(CodigosMunicipio("1, 22,'3'"), (QList<qint64>{1, 22, 3}));
}
