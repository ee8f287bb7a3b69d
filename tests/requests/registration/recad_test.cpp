/*
 * Checks the registration rules with GoogleTest: the recadastration grid, typing into its cells,
 * detecting changes, generating pending rows, validating additional data and storing attachments.
 * The database tests run on a fixture that gives them contas(); they insert layout and customer
 * rows first, because the functions under test read their field definitions from those tables, and
 * then compare return values and stored rows. Values flow from a stored record to grid lines, and
 * from an edited grid to a list of changes and one delimited string. The attachment tests need no
 * database and work in a temporary folder.
 */
#include "common/regras_test.h"
#include "requests/registration/altcad.h"
#include "requests/registration/anexos_ligacao.h"
#include "requests/registration/dadosadicionais.h"
#include "requests/registration/recad.h"
#include "harness/textos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace rq;
using namespace rqtest;

namespace {

// Fixture for the recadastration tests. A test normally fills the layout, stores a record and then
// calls the recad functions, which find that record through connection 77.
class Recadastro : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // Deleting after the base set-up leaves the layout table empty whatever that step put
        // there, so the fields a test sees are just those it adds through campo().
        contas().exec("DELETE FROM RECAD_DADOS_LAYOUT"); // the tests write their own layout
    }
    // Adds one layout row. The defaults describe a plain field in use that belongs to the record
    // itself; a different table or a uso of "N" keeps the field out of the grid. Option texts and
    // codes are two parallel lists, paired by position.
    void campo(const char *campo, const char *titulo, const char *tipo, int tamanho, int ordem,
               const char *tabela = "RECAD_DADOS", const char *uso = "S", const char *itens = "",
               const char *valores = "")
    {
        insere(contas(), "RECAD_DADOS_LAYOUT",
               {{"Campo", campo}, {"TituloCampo", u8(titulo)}, {"TipoDados", u8(tipo)}, {"Tamanho", tamanho},
                {"OrdemVisualizacao", ordem}, {"TabelaRelacionada", tabela}, {"Utilizacao", uso},
                {"ItensCaixaOpcao", u8(itens)}, {"ValoresCaixaOpcao", valores}});
    }
    // Stores a control row and its data row under the same num_arq, ano_arq and ciclo, which must
    // agree for the two to belong together. The connection is fixed at 77, so a lookup for another
    // one finds nothing. The caller's columns are appended to the fixed ones and should not repeat
    // them.
    void registro(int num, const Campos &dados, const QDateTime &importado = dia(1, 1, 2024))
    {
        insereComBrancos(contas(), "RECAD_CONTROLE",
               {{"num_arq", num}, {"ano_arq", 2024}, {"ciclo", 1}, {"data_import", importado}, {"situacao", "1"}});
        Campos c{{"num_arq", num}, {"ano_arq", 2024}, {"ciclo", 1}, {"tipo_reg", 1}, {"cod_ligacao", 77}};
        c.insert(c.end(), dados.begin(), dados.end());
        insereComBrancos(contas(), "RECAD_DADOS", c);
    }
    void layoutPadrao()
    {
        campo("num_imovel", "Número", "TEXTO", 6, 1);
        // The first option text holds a comma on purpose: lists split at semicolons, so code 02
        // pairs with CORTADA. Splitting at commas too would pair it with LIGADA.
        campo("situacao", "Situação", "CAIXA DE OPÇÕES", 2, 2, "RECAD_DADOS", "S", "ATIVA, LIGADA; CORTADA", "01; 02");
        campo("tipo_servico", "Serviço", "CAIXA DE OPÇÕES", 2, 3, "RECAD_DADOS", "S", "ÁGUA", "01");
        // This field and the next must not reach the grid: telefone belongs to another table and
        // email is marked as not in use.
        campo("telefone", "Telefone", "TEXTO", 14, 4, "USUARIO");
        campo("email", "E-mail", "TEXTO", 50, 5, "RECAD_DADOS", "N");
        campo("complemento", "Complemento", "TEXTO", 50, 6);
        campo("area_construida", "Área", "DECIMAL", 8, 7);
    }
};

} // namespace

// The grid shows the fields in use outside the customer register, in the
// record's column order; an option shows its text and keeps its code at
// the end; a code outside the options and a null show empty.
TEST_F(Recadastro, GridLinesFollowTheLayoutAndTheLatestRecord)
{
    layoutPadrao();
    registro(1, {{"num_imovel", "10"}}, dia(1, 1, 2024));
    // The second record has the higher number and the later import date, and its values are the
    // ones expected below, not the 10 of the first.
    registro(2, {{"num_imovel", "120"}, {"situacao", "02"}, {"tipo_servico", "07"}, {"telefone", "5555"},
                 {"area_construida", 85.5}},
             dia(1, 2, 2024));
    const auto r = recad::UltimoRegistro(contas(), 77);
    ASSERT_TRUE(r);
    const auto linhas = recad::LinhasDoRegistro(*r, recad::Layout(contas()));
    QStringList vistos;
    for (const auto &l : linhas)
        vistos << l.titulo + "=" + l.valor;
    const QString cortada = recad::CelulaOpcao("CORTADA", "02");
    // An option cell is its text, exactly 100 spaces and then the code. ChecaAlteracao takes the
    // same format back and has to recover both parts, so the padding cannot change on one side
    // alone.
    EXPECT_EQ(cortada, "CORTADA" + QString(100, ' ') + "02");
    // The display orders of these lines are 1, 6, 3, 7 and 2, which shows that OrdemVisualizacao
    // does not sort the grid. Code 07 is not among the options of tipo_servico, so its line stays
    // empty, and the decimal 85.5 is shown with two places.
    EXPECT_EQ(vistos, QStringList({u8("Número=120"), u8("Complemento="), u8("Serviço="), u8("Área=85.50"),
                                   u8("Situação=") + cortada}));
    EXPECT_FALSE(recad::UltimoRegistro(contas(), 78));
}

TEST_F(Recadastro, KeyRulesOfNumberAndTextCells)
{
    // One key press: the cell before, the key, the kind and size of the field, then the expected
    // result and the cell after.
    struct Caso {
        const char *antes;
        QChar tecla;
        bool numerico;
        int tamanho;
        recad::Tecla esperado;
        const char *depois;
    };
    // A numeric cell takes one decimal separator, comma or point, so "12,5" ignores a second one
    // of either kind. A cell already at its size answers Cheia and keeps its text, while backspace
    // on an empty cell is merely ignored. Text cells refuse some punctuation but accept a
    // parenthesis and accented letters.
    const Caso casos[] = {
        {"12", ',', true, 6, recad::Tecla::Mudou, "12,"},
        {"12,5", '.', true, 6, recad::Tecla::Ignorada, "12,5"},
        {"12,5", ',', true, 6, recad::Tecla::Ignorada, "12,5"},
        {"12", 'a', true, 6, recad::Tecla::Ignorada, "12"},
        {"123456", '7', true, 6, recad::Tecla::Cheia, "123456"},
        {"12 ", '\b', true, 6, recad::Tecla::Mudou, "12"},
        {"1,5", '\b', true, 6, recad::Tecla::Mudou, "1,"},
        {"", '\b', false, 6, recad::Tecla::Ignorada, ""},
        {"RUA", ' ', false, 6, recad::Tecla::Mudou, "RUA "},
        {"RUA", '!', false, 6, recad::Tecla::Ignorada, "RUA"},
        {"RUA", '&', false, 6, recad::Tecla::Ignorada, "RUA"},
        {"RUA", '\'', false, 6, recad::Tecla::Ignorada, "RUA"},
        {"RUA", '(', false, 6, recad::Tecla::Mudou, "RUA("},
        {"RUA", QChar(0xC9), false, 6, recad::Tecla::Mudou, "RUA\xC3\x89"},
        {"ABCDEF", 'G', false, 6, recad::Tecla::Cheia, "ABCDEF"},
    };
    for (const Caso &c : casos) {
        // Digita edits the cell in place, so each case needs its own copy.
        QString celula = QString::fromUtf8(c.antes);
        // The key is printed as its character code, which keeps a backspace readable in a failure
        // message.
        EXPECT_EQ(recad::Digita(celula, c.tecla, c.numerico, c.tamanho), c.esperado) << c.antes << " " << int(c.tecla.unicode());
        EXPECT_EQ(celula, QString::fromUtf8(c.depois)) << c.antes;
    }
    // A bar and a dash between spaces are the separators altcad::Recadastro writes between values
    // and between fields, so a value holding one would blur the string. A dash without spaces does
    // no harm.
    EXPECT_TRUE(recad::TemDelimitador("A - B"));
    EXPECT_TRUE(recad::TemDelimitador("A|B"));
    EXPECT_FALSE(recad::TemDelimitador("A-B"));
}

// Changed fields: a value typed where the record holds null counts; an
// option compares its code; an unchanged value does not.
TEST_F(Recadastro, ChangedFieldsAreListedWithTheirOptionText)
{
    layoutPadrao();
    registro(1, {{"num_imovel", "120"}, {"situacao", "01"}, {"area_construida", 85.5}});
    const auto r = recad::UltimoRegistro(contas(), 77);
    ASSERT_TRUE(r);
    const auto layout = recad::Layout(contas());
    // Against the stored record, Número is equal, Situação goes from 01 to 02, Complemento from
    // null to FUNDOS, and "85.50" equals the stored 85.5. The last line has no layout row, yet it
    // counts as a change with an empty field name, which makes three entries.
    QVector<recad::LinhaGrid> grade{{u8("Número"), "120"},
                                    {u8("Situação"), recad::CelulaOpcao("CORTADA", "02")},
                                    {"Complemento", "FUNDOS"},
                                    {u8("Área"), "85.50"},
                                    {u8("Sem layout"), "X"}};
    const recad::Alteracoes a = recad::ChecaAlteracao(grade, layout, *r);
    EXPECT_TRUE(a.alterado);
    ASSERT_EQ(a.campos.size(), 3);
    EXPECT_EQ(a.campos.at(0).toLower(), "situacao");
    EXPECT_EQ(a.valores.at(0), "02");
    EXPECT_EQ(a.textos.at(0), "CORTADA");
    EXPECT_EQ(a.campos.at(1).toLower(), "complemento");
    EXPECT_EQ(a.valores.at(1), "FUNDOS");
    EXPECT_EQ(a.textos.at(1), "");
    EXPECT_EQ(a.campos.at(2), "");
    QVector<altcad::CampoRecad> campos;
    for (int i = 0; i < a.campos.size(); ++i)
        campos.append({a.campos.at(i), a.titulos.at(i), a.valores.at(i), a.textos.at(i)});
    // Each field is written as name, title, value and text, closed by a bar and a dash. An empty
    // option text becomes one space, and the third entry, which has no field name, is left out.
    EXPECT_EQ(altcad::Recadastro(campos).toLower(),
              u8("situacao|situação|02|cortada| - complemento|complemento|fundos| | - "));
    // A trailing space is no change, and fields absent from the grid are not reported as changed
    // either.
    grade = {{u8("Número"), "120 "}};
    EXPECT_FALSE(recad::ChecaAlteracao(grade, layout, *r).alterado);
}

// A generation writes the three pending rows from the register (a name
// with an apostrophe, the status and meter codes, the inscription, the
// default position); a second one of the cycle writes nothing and names
// the connection whose generation is pending.
TEST_F(Recadastro, GenerationWritesThePendingRowsOnce)
{
    // Each awkward value here has its counterpart in the checks below: the name loses its outer
    // spaces, status D becomes 02, a meter starting with M becomes type 07, and the line break in
    // the notes becomes one space.
    insere(contas(), "Usuario",
           {{"Cod_ligacao", 77}, {"dv_ligacao", 3}, {"Nome", u8(" D'ÁVILA ")}, {"situacao", "D"},
            {"hidrometro", "M123"}, {"servico", 2}, {"num_imo", "12"}, {"area_construida", 70.25},
            {"obs_ligacao", "LINHA 1\r\nLINHA 2"}, {"leitura14", "1234567890123"}, {"economia_dom", 2}});
    insere(contas(), "DadosAdicionaisUsuario06", {{"Cod_ligacao", 77}, {"InscricaoCad", " 01.02 "}});
    insere(contas(), "Usuario", {{"Cod_ligacao", 78}, {"situacao", "X"}});
    // The 400 milliseconds are there to be dropped: both the returned text and the stored import
    // date stop at whole seconds.
    const QDateTime agora(QDate(2024, 3, 5), QTime(10, 20, 30, 400));
    const auto r = recad::GeraDadosRecadastramento(contas(), 77, 4, "202403", agora);
    EXPECT_EQ(r.geracao, recad::Geracao::Gravada);
    EXPECT_EQ(r.dataHora, "05/03/2024 10:20:30");
    const db::Rows ctl = contas().query("SELECT * FROM RECAD_CONTROLE");
    ASSERT_EQ(ctl.size(), 1);
    EXPECT_EQ(ctl[0].integer("ciclo"), 4);
    EXPECT_EQ(ctl[0].text("data_ref"), "202403");
    EXPECT_EQ(ctl[0].dateTime("data_import"), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM RECAD_USUARIOS WHERE cod_ligacao = 77 AND ciclo = 4").toInt(), 1);
    const auto d = recad::UltimoRegistro(contas(), 77);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->integer("tipo_reg"), 3);
    EXPECT_EQ(d->integer("dv_ligacao"), 3);
    EXPECT_EQ(d->text("nome_usuario"), u8("D'ÁVILA"));
    EXPECT_EQ(d->text("situacao"), "02");
    EXPECT_EQ(d->text("tipo_hidrometro"), "07");
    EXPECT_EQ(d->text("tipo_servico"), "02");
    EXPECT_EQ(d->text("inscricao_cadastral"), "01.02");
    EXPECT_EQ(d->text("gps_latitude"), "+000.000000");
    EXPECT_EQ(d->text("observacoes"), "LINHA 1 LINHA 2");
    // The thirteen-digit reading is cut to its first nine digits, which fit a 32-bit integer; the
    // full number would not.
    EXPECT_EQ(d->integer("leitura_hidrom"), 123456789);
    EXPECT_EQ(recad::TextoValor(*d, "area_construida"), "70.25");
    EXPECT_EQ(d->text("possui_fossa"), "2");
    EXPECT_EQ(d->text("capturou_foto"), "N");
    EXPECT_EQ(d->integer("num_econo_res"), 2);

    // The pending check goes by cycle, not by connection: 78 has no rows of its own, but 77
    // already holds cycle 4, so the call is refused and reports 77.
    const auto outra = recad::GeraDadosRecadastramento(contas(), 78, 4, "202403", agora);
    EXPECT_EQ(outra.geracao, recad::Geracao::Pendente);
    EXPECT_EQ(outra.ligacaoPendente, 77);
    EXPECT_FALSE(recad::UltimoRegistro(contas(), 78));
    // Another cycle; a status letter outside the table is stored empty.
    EXPECT_EQ(recad::GeraDadosRecadastramento(contas(), 78, 5, "202403", agora).geracao, recad::Geracao::Gravada);
    EXPECT_EQ(recad::UltimoRegistro(contas(), 78)->text("situacao"), "");
    // Cycle 6 is still unused, so the refusal can only come from the missing customer row and not
    // from a pending generation.
    EXPECT_EQ(recad::GeraDadosRecadastramento(contas(), 79, 6, "202403", agora).geracao, recad::Geracao::SemUsuario);
}

TEST_F(Recadastro, StatusLettersAndMeterTypes)
{
    // The three arrays run in parallel and the loop counts to six, so a new case has to extend all
    // of them and the limit. The meter type follows the first letter of the meter number; an empty
    // number gives 99, as Z1 does.
    const char *letras[] = {"A", "D", "P", "T", "F", "C"};
    const char *hidrometros[] = {"Y1", "A1", "X1", "Z1", "", "M1"};
    const char *tipos[] = {"00", "01", "12", "99", "99", "07"};
    for (int i = 0; i < 6; ++i) {
        insere(contas(), "Usuario", {{"Cod_ligacao", 100 + i}, {"situacao", letras[i]}, {"hidrometro", hidrometros[i]}});
        // Each pass uses its own cycle, since a second generation in one cycle would be answered
        // with Pendente. The assertion stops the test before the record below is dereferenced
        // without a check.
        ASSERT_EQ(recad::GeraDadosRecadastramento(contas(), 100 + i, 10 + i, "202403", QDateTime::currentDateTime())
                      .geracao,
                  recad::Geracao::Gravada);
        const auto d = recad::UltimoRegistro(contas(), 100 + i);
        // The status code is the letter's position in the array, counted from one and padded to
        // two digits: A gives 01 and C gives 06.
        EXPECT_EQ(d->text("situacao"), QString("%1").arg(i + 1, 2, 10, QChar('0'))) << letras[i];
        EXPECT_EQ(d->text("tipo_hidrometro"), tipos[i]) << hidrometros[i];
    }
}

// ---- additional data ----

class DadosAdicionais : public BancoTeste {
protected:
    // Adds a layout row whose title repeats the field name. With the default "N" the field refuses
    // duplicates; "S" lets them through.
    void campo(int indice, const char *campo, const char *tipo, const char *aceita = "N")
    {
        insere(contas(), "DadosAdicionaisUsuarioLayout",
               {{"Indice", indice}, {"Campo", campo}, {"TituloCampo", campo}, {"TipoDados", u8(tipo)},
                {"AceitaVlrDupl", aceita}, {"OrdemVisualizacao", indice}});
    }
};

TEST_F(DadosAdicionais, OptionListsSplitAtSemicolons)
{
    // One space after a semicolon belongs to the separator and goes away; a second one stays, as
    // in " B". A list without a semicolon comes back whole, even when it is a single space, and
    // commas never split.
    EXPECT_EQ(dadosadic::ItensOpcao("A; B;C"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(dadosadic::ItensOpcao(" "), QStringList({" "}));
    EXPECT_EQ(dadosadic::ItensOpcao("A;  B"), QStringList({"A", " B"}));
    EXPECT_EQ(dadosadic::ItensOpcao("SIM, COM LAUDO; NAO,SEM"), QStringList({"SIM, COM LAUDO", "NAO,SEM"}));
    EXPECT_TRUE(dadosadic::TemDelimitador("R$ 10"));
    // The delimiters here are not those of the recad check: a closing brace counts, while a hash
    // and an opening brace do not.
    EXPECT_TRUE(dadosadic::TemDelimitador("a}b"));
    EXPECT_FALSE(dadosadic::TemDelimitador("a#b{"));
}

// The duplicate check: the own row is not counted, texts fold case and
// accents, a quote is only a character, numbers compare as numbers, a
// blank number is not checked, a field the table lacks is refused.
TEST_F(DadosAdicionais, DuplicateValuesOfOtherConnectionsAreRefused)
{
    campo(1, "inscricao_estadual", "Texto");
    campo(2, "periodicidade_manutCaixaSepar", "Número");
    campo(3, "tipo_morador_outros", "Texto", "S");
    // This field has a layout row but no column in the table, while sem_layout below has no layout
    // row at all. Both must end as semCampo.
    campo(4, "nao_existe", "Texto");
    campo(5, "ligacao_clandestina", "Sim/Não");
    insere(contas(), "DADOSADICIONAISUSUARIO",
           {{"cod_ligacao", 77}, {"inscricao_estadual", u8("D'ÁVILA")}, {"periodicidade_manutCaixaSepar", 12},
            {"ligacao_clandestina", 1}});
    insere(contas(), "DADOSADICIONAISUSUARIO",
           {{"cod_ligacao", 78}, {"inscricao_estadual", "OUTRA"}, {"ligacao_clandestina", 0}});
    struct Caso {
        const char *campo;
        const char *valor;
        qint64 ligacao;
        bool semCampo, naoNumerico, duplicado;
    };
    // The field name is matched without regard to case or outer spaces. "12,0" equals the stored
    // 12 because the comma is read as the decimal separator. The last two cases cover the yes/no
    // field: the character given for 78 meets the 1 in the row of 77, and "q" given for 77 meets
    // the 0 in the row of 78.
    const Caso casos[] = {
        {"inscricao_estadual", " d'ávila ", 78, false, false, true},
        {"inscricao_estadual", "D'ÁVILA", 77, false, false, false},
        {"INSCRICAO_ESTADUAL ", "NOVA", 78, false, false, false},
        {"inscricao_estadual", "", 78, false, false, false},
        {"periodicidade_manutCaixaSepar", "12", 78, false, false, true},
        {"periodicidade_manutCaixaSepar", "12,0", 78, false, false, true},
        {"periodicidade_manutCaixaSepar", "0", 78, false, false, false},
        {"periodicidade_manutCaixaSepar", "1a", 78, false, true, false},
        {"tipo_morador_outros", "X", 78, false, false, false},
        {"nao_existe", "X", 78, true, false, false},
        {"sem_layout", "X", 78, true, false, false},
        {"ligacao_clandestina", "\xC3\xBE", 78, false, false, true},
        {"ligacao_clandestina", "q", 77, false, false, true},
    };
    for (const Caso &c : casos) {
        const dadosadic::Validacao v = dadosadic::ValidaDadoAdicional(contas(), c.campo, u8(c.valor), c.ligacao);
        EXPECT_EQ(v.semCampo, c.semCampo) << c.campo << " " << c.valor;
        EXPECT_EQ(v.naoNumerico, c.naoNumerico) << c.campo << " " << c.valor;
        EXPECT_EQ(v.duplicado, c.duplicado) << c.campo << " " << c.valor;
    }
}

// ---- attachments ----

TEST(AnexosLigacao, ExtensionAndNames)
{
    // The extension starts at the last dot, keeps that dot and its case, and is empty when the
    // only dot opens the name.
    const std::pair<const char *, const char *> tipos[] = {
        {"/tmp/foto.jpg", ".jpg"}, {"a.b.PNG", ".PNG"}, {".profile", ""}, {"semponto", ""}, {"C:/x/y.tar.gz", ".gz"}};
    for (const auto &[nome, tipo] : tipos)
        EXPECT_EQ(anexolig::pegatipo(nome), tipo) << nome;
    // Names become part of a path, so separators, a colon, control characters such as a tab and
    // the parent folder are refused, as is an empty name. Spaces and accents are fine.
    for (const char *ruim : {"", "../x", "a/b", "a\\b", "x\ty", "a:b", ".."})
        EXPECT_FALSE(anexolig::NomeValido(ruim)) << ruim;
    EXPECT_TRUE(anexolig::NomeValido(u8("planta baixa ação")));
    // The extension is compared without regard to case.
    EXPECT_TRUE(anexolig::Executavel("/x/USU_a.EXE"));
    EXPECT_TRUE(anexolig::Executavel("/x/USU_a.sh"));
    EXPECT_FALSE(anexolig::Executavel("/x/USU_a.pdf"));
}

// A copy lands whole under "USU_"; the same name replaces it; a refused
// audit leaves nothing; a bad name writes nothing; a missing kind folder
// is created.
TEST(AnexosLigacao, AddReplaceAndUndoOnAFailedAudit)
{
    QTemporaryDir t;
    const QString raiz = t.path() + "/arq";
    // Writes a source file and returns its path. The file closes as the lambda returns, so the
    // content is on disk before Adiciona reads it. EXPECT is used because ASSERT cannot return
    // from a function that yields a value.
    auto origem = [&](const QString &nome, const QByteArray &conteudo) {
        QFile f(t.path() + "/" + nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return f.fileName();
    };
    const auto sim = [] { return true; };
    EXPECT_EQ(anexolig::Adiciona(raiz, "12345678", true, "frente", origem("f.jpg", "um"), sim), anexolig::Adicao::Gravado);
    // Connection 12345678 is stored in folder 12345, images under IMG and other files under DOC.
    // The name comes from the caller and the extension from the source file.
    const QString gravado = raiz + "/12345/IMG/USU_frente.jpg";
    EXPECT_TRUE(QFile::exists(gravado));
    EXPECT_EQ(anexolig::Adiciona(raiz, "12345678", true, "frente", origem("g.jpg", "dois"), sim),
              anexolig::Adicao::Gravado);
    QFile f(gravado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "dois");
    // Closed before the deletion further down, since Windows does not remove a file that is still
    // open.
    f.close();
    EXPECT_EQ(anexolig::Lista(raiz, "12345678", true), QStringList({"frente.jpg"}));
    EXPECT_EQ(anexolig::Adiciona(raiz, "12345678", true, "../fora", origem("h.jpg", "x"), sim),
              anexolig::Adicao::NomeRecusado);
    EXPECT_FALSE(QFile::exists(raiz + "/12345/fora.jpg"));
    EXPECT_EQ(anexolig::Adiciona(raiz, "12345678", false, "contrato", origem("c.pdf", "x"), [] { return false; }),
              anexolig::Adicao::Falhou);
    EXPECT_FALSE(QFile::exists(raiz + "/12345/DOC/USU_contrato.pdf"));
    // An empty folder shows that the failed audit leaves no partial copy under another name
    // either.
    EXPECT_TRUE(QDir(raiz + "/12345/DOC").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(anexolig::Adiciona(raiz, "12345678", false, "x", t.path() + "/nao_existe.pdf", sim),
              anexolig::Adicao::Falhou);
    // Files not named by this window are not listed.
    origem("arq/12345/IMG/outro.jpg", "x");
    EXPECT_EQ(anexolig::Lista(raiz, "12345678", true), QStringList({"frente.jpg"}));
    EXPECT_TRUE(anexolig::DeleteFile(gravado));
    EXPECT_FALSE(QFile::exists(gravado));
    // Deleting a file that is already gone counts as success, so the call can be repeated.
    EXPECT_TRUE(anexolig::DeleteFile(gravado));
}
