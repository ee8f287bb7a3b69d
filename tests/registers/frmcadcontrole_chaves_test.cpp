/*
 * Checks the tables and conversions behind the parameter window, with no window or database
 * fixture. A switch is described by a Chave and a column of the parameter row by its own entry;
 * each converts a stored value to the text shown and the text shown back to the value stored. The
 * tests pin down both directions, including what becomes of empty, padded and unknown values,
 * because those decide what a plain open and save writes. The audit labels, legend colours and
 * list of cities are checked the same way.
 */
#include "registers/frmcadcontrole_chaves.h"
#include "common/utf8.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace rq::controle;
using rq::u;

TEST(ChavesControle, EveryKeyIsListedOnceAndShowsItsDefaultWhenEmpty)
{
    // System, screen and index together identify a switch. insert reports false for a triple
    // already present, so a switch listed twice fails here.
    std::set<std::tuple<bool, QString, int>> vistas;
    for (const Chave &k : chaves()) {
        EXPECT_TRUE(vistas.insert({k.contas, k.tela, k.indice}).second) << k.controle.toStdString();
        EXPECT_EQ(exibe(k, ""), k.vazio) << k.controle.toStdString();
        // Indexes 17 to 24 of CONTROLE hold the eight legend colours. They stay out of chaves()
        // because a save goes through that table and must not write them.
        EXPECT_FALSE(k.indice >= 17 && k.indice <= 24 && k.tela == "CONTROLE");
    }
    // Keys 1 to 16, 25 to 36, 50, the three groups of their own and the
    // accounts system's release switch 8.
    EXPECT_EQ(chaves().size(), 16 + 12 + 1 + 3 + 1);
    EXPECT_TRUE(chave("cmbLiberaOSContaPaga").contas);
    // Index 8 is used twice, here for the accounts system and by chkImprimirOS for the other one;
    // only the contas flag tells them apart.
    EXPECT_EQ(chave("cmbLiberaOSContaPaga").indice, 8);
    EXPECT_FALSE(chave("chkImprimirOS").contas);
    // Every key is loaded and saved by the window.
    const QStringList carregadas = grupoInicial() + remotos() + grupoFinal();
    for (const Chave &k : chaves()) {
        // A count of exactly one catches both a switch left out of the three load groups and one
        // loaded twice.
        EXPECT_EQ(carregadas.count(k.controle), 1) << k.controle.toStdString();
        EXPECT_EQ(ordemGravacao().count(k.controle), 1) << k.controle.toStdString();
    }
}

TEST(ChavesControle, EachKeyKeepsItsOwnSpelling)
{
    // armazenado is read and must show as exibido; exibido is then saved and must give gravado.
    // Where the first and last differ, opening and saving the window rewrites the value: "X" in
    // chkImprimirOS becomes "N".
    struct Caso {
        const char *controle;
        const char *armazenado;
        const char *exibido;
        const char *gravado;
    };
    // The forms are not interchangeable. "SIM" means no to a switch stored as "S", and "S" means
    // no to one stored as "SIM". cmbLiberarOSPrimeiraVia keeps free text such as "talvez", and the
    // password keeps its outer blanks, which other switches drop.
    const Caso casos[] = {
        {"cmbReqRemoto", "S", "Sim", "S"},
        {"cmbReqRemoto", "N", "Não", "N"},
        {"CmbTrusted_conn", "False", "SQL Server Authentication", "False"},
        {"CmbTrusted_conn", "True", "Windows Authentication", "True"},
        {"CmbTrusted_conn", "qualquer", "Windows Authentication", "True"},
        {"chkImprimirOS", "S", "S", "S"},
        {"chkImprimirOS", "X", "N", "N"},
        {"txtPWD_ReqRemoto", " s3nh@ ", " s3nh@ ", " s3nh@ "},
        {"cmbReqAgrupadoCobrarNoPrincipal", "S", "Sim", "S"},
        {"cmbReqAgrupadoCobrarNoPrincipal", "x", "Não", "N"},
        {"CmbExcluirReqPermissao", "S", "SIM", "S"},
        {"CmbExcluirReqPermissao", "SIM", "NÃO", "N"},
        {"cmbObsContaOS", "S", "SIM", "S"},
        {"cmbExibeTextoVistoriaReq", "S", "SIM", "S"},
        {"cmb_conhotoVist", "SIM", "SIM", "SIM"},
        {"cmb_conhotoVist", "S", "NÃO", "NÃO"},
        {"cmb_foraPrazo_aposPag", "Sim", "NÃO", "NÃO"},
        {"cmbModifEndReqEndServ", " SIM ", "SIM", "SIM"},
        {"cmbGrupoPorOp", "SIM", "SIM", "SIM"},
        {"cmbLiberarOSPrimeiraVia", "talvez", "talvez", "talvez"},
        {"cmbLiberarOSPrimeiraVia", "  ", "NÃO", "NÃO"},
        {"cmbOSForaPrazo", "O.S", "O.S", "O.S"},
        {"cmbOSForaPrazo", "", "PADRÃO", "PADRÃO"},
        {"cmbObrigarHora", "", "SIM", "SIM"},
        {"cmbObrigarHora", "NÃO", "NÃO", "NÃO"},
        {"cmbTempOS", " sim ", "SIM", "SIM"},
        {"cmbManterData", "SIM", "SIM", "SIM"},
        {"cmbExibLigAnt", "Não", "Não", "Não"},
        {"cmbExibLigAnt", "sim", "Sim", "Sim"},
        {"cmbExibLigAnt", "NÃO", "Não", "Não"},
        {"cmbLiberaOSContaPaga", "SIM", "SIM", "SIM"},
        {"cmbLiberaOSContaPaga", "S", "NÃO", "NÃO"},
    };
    for (const Caso &c : casos) {
        const Chave &k = chave(c.controle);
        EXPECT_EQ(exibe(k, u(c.armazenado)), u(c.exibido)) << c.controle << " " << c.armazenado;
        EXPECT_EQ(armazena(k, u(c.exibido)), u(c.gravado)) << c.controle << " " << c.exibido;
    }
    // An emptied list that takes typed text is stored as "NÃO".
    EXPECT_EQ(armazena(chave("cmbLiberarOSPrimeiraVia"), ""), u("NÃO"));
    EXPECT_EQ(armazena(chave("cmbBaixaOSComEnter"), ""), u("NÃO"));
}

TEST(ChavesControle, AuditLabelsAreTheKeysOwnAndTheRemoteSettingsHaveNone)
{
    EXPECT_EQ(chave("cmbGrupoPorOp").rotulo, "Operador por Grupo");
    EXPECT_EQ(chave("cmbBaixaOSComEnter").rotulo, u("Transição de campos na baixa de OS pela tecla ENTER"));
    for (const QString &n : remotos())
        EXPECT_TRUE(chave(n).rotulo.isEmpty()) << n.toStdString();
    // Checked in both directions: a remote setting must have no label, and any other switch must
    // have one for its audit row to name.
    for (const Chave &k : chaves())
        EXPECT_EQ(k.rotulo.isEmpty(), remotos().contains(k.controle)) << k.controle.toStdString();
}

TEST(ChavesControle, LegendColoursReadAsHexOrDecimalBlueGreenRed)
{
    // The high byte is blue and the low byte red: FF C0 C0 is blue FF, green C0, red C0, which
    // QColor takes in the opposite order.
    EXPECT_EQ(corDeTexto("&HFFC0C0"), QColor(0xC0, 0xC0, 0xFF));
    // A small h and a closing & are accepted too.
    EXPECT_EQ(corDeTexto("&h80&"), QColor(0x80, 0, 0));
    EXPECT_EQ(corDeTexto("255"), QColor(255, 0, 0));
    // 65280 is FF00 in hexadecimal, so only the green byte is set.
    EXPECT_EQ(corDeTexto("65280"), QColor(0, 255, 0));
    // Text that is no number, or a prefix without digits, gives no colour rather than black.
    EXPECT_FALSE(corDeTexto("verde"));
    EXPECT_FALSE(corDeTexto("&H"));
    EXPECT_EQ(paleta()[indicePaleta("&H80")].nome, "Marron Escuro");
    EXPECT_EQ(paleta()[indicePaleta("&H8080FF")].nome, u("Salmão"));
    // Matched by exact text: the same colour written otherwise is not found.
    EXPECT_EQ(indicePaleta("128"), 0);
    // An unknown text gives 0 and not -1, so it can always be used as an index; the window then
    // shows the first colour's name.
    EXPECT_EQ(indicePaleta("&H123456"), 0);
    for (const LinhaLegenda &l : legenda())
        EXPECT_TRUE(corDeTexto(l.padrao)) << l.rotulo.toStdString();
}

TEST(ChavesControle, CityVariantComparesTrimmedNamesIgnoringCase)
{
    EXPECT_TRUE(cidadeTemporariaOriginal("SÃO JOSÉ", u(" Itu ; são josé ")));
    EXPECT_FALSE(cidadeTemporariaOriginal("ITU", ""));
    // A lone separator yields empty names, and an empty city must not match one of them.
    EXPECT_FALSE(cidadeTemporariaOriginal("", ";"));
}

TEST(ColunasControle, BoxesAndStoredForms)
{
    // The date is passed in so that "today" is fixed for the test; an empty date mask is stored as
    // this day.
    const QDate hoje(2026, 3, 9);
    EXPECT_EQ(exibeColuna(coluna("Data_ult_fech_Requerimento"), "202405"), "05/2024");
    EXPECT_EQ(exibeColuna(coluna("Data_ult_fech_Requerimento"), " "), "");
    EXPECT_EQ(armazenaColuna(coluna("Data_ult_fech_Requerimento"), "05/2024"), "202405");
    // An empty month is stored as one blank, which is read back as an empty box above.
    EXPECT_EQ(armazenaColuna(coluna("Data_ult_fech_Requerimento"), "/"), " ");
    EXPECT_EQ(armazenaColuna(coluna("data_proc_requerimento"), "//", hoje), QDateTime(hoje, QTime(0, 0)));
    EXPECT_EQ(armazenaColuna(coluna("data_proc_requerimento"), "28/02/2024", hoje),
              QDateTime(QDate(2024, 2, 28), QTime(0, 0)));
    EXPECT_EQ(exibeColuna(coluna("dias_venc"), 7), "07");
    EXPECT_EQ(exibeColuna(coluna("TimeOut"), 0), "00000");
    EXPECT_EQ(armazenaColuna(coluna("TimeOut"), ""), 0);
    // A number above the limit is cut to kMaxTimeOut instead of being refused.
    EXPECT_EQ(armazenaColuna(coluna("TimeOut"), "99999"), kMaxTimeOut);
    EXPECT_EQ(armazenaColuna(coluna("Tipo_Rota_Leit"), ""), "1");
    EXPECT_EQ(armazenaColuna(coluna("nivel_integ_sist"), ""), "0");
    EXPECT_EQ(exibeColuna(coluna("OS_divide_natureza"), "X"), divideNaturezaUmaOS());
    EXPECT_EQ(exibeColuna(coluna("OS_divide_natureza"), "3"), u("Não"));
    EXPECT_EQ(exibeColuna(coluna("os_form_grande"), "3"), "Sim - 3");
    // Only the digit at the end of the shown text is stored.
    EXPECT_EQ(armazenaColuna(coluna("os_form_grande"), "Sim - 3"), "3");
    EXPECT_EQ(armazenaColuna(coluna("SugestaoMapaCad"), ""), "N");
    // Text of blanks alone becomes a single blank, while real text loses its outer blanks.
    EXPECT_EQ(armazenaColuna(coluna("obs_pedidoLig"), "   "), " ");
    EXPECT_EQ(armazenaColuna(coluna("obs_pedidoLig"), "  ligar antes  "), "ligar antes");
    EXPECT_TRUE(mesAnoValido("12/2024"));
    EXPECT_FALSE(mesAnoValido("13/2024"));
    EXPECT_FALSE(dataValida("31/02/2024"));
    // A padded fixed-width text is the same value.
    EXPECT_TRUE(mesmoValor("0001  ", "0001"));
    EXPECT_FALSE(mesmoValor(QDateTime(hoje, QTime(0, 0)), QDateTime(hoje.addDays(1), QTime(0, 0))));
}
