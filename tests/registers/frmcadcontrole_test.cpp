/*
 * Drives the parameter window against both databases: a test fills boxes, presses a button and
 * compares what reached the parameter row, the switches in ControleTelas, the audit and the print
 * groups per operator. A save runs its checks first, then writes everything or nothing, and
 * reloads the window, so the boxes can be compared with the stored values afterwards. Changed
 * switches are audited under 48, changed columns under 273 and printing under 274. The window is a
 * single instance and works through the shared estado(), which the fixtures set up and clear
 * around each test. The later tests add a second workstation, the printed report and the main
 * window's menus.
 */
#include "common/arquivolocal.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "common/estado/estado.h"
#include "registers/frmcadcontrole.h"
#include "registers/frmcadcontrole_chaves.h"
#include "registers/frmcadcontrole_dados.h"
#include "registers/gruposimpressao.h"
#include "shell/controle.h"
#include "shell/inicio.h"
#include "shell/mdirequerimento.h"
#include "harness/duas_estacoes.h"
#include "harness/fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QElapsedTimer>

using namespace rq;

namespace {

// The clerk enters the box, then leaves it.
void sai(QWidget *w)
{
    // Both events are sent directly to the box, so the window needs no real focus, and the
    // handlers have finished when this returns.
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(w, &entra);
    QFocusEvent ev(QEvent::FocusOut);
    QApplication::sendEvent(w, &ev);
}

} // namespace

// Uses a fresh database pair per test and reads the results straight from the tables, not from the
// window's controls.
class CadControle : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        estado().DirExe_Vandrel = dir.path();
        TabControle_Verifica();
    }
    void TearDown() override
    {
        // Abre would bring a window left open forward again, with the boxes of the test before, so
        // it is deleted here, ahead of the base class's own cleanup.
        if (FrmCadControle *f = FrmCadControle::aberta())
            delete f;
        limpaAcoes();
        BancoTeste::TearDown();
    }
    // Opening must show no message box; if one appears its text is printed with the failure. The
    // recorder lives only for this call, so a test that expects boxes sets up its own afterwards.
    FrmCadControle *abre()
    {
        caixa::Roteiro r;
        FrmCadControle *f = FrmCadControle::Abre();
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
        return f;
    }
    // Presses "A&tualizar"; the boxes shown.
    QStringList atualiza(FrmCadControle *f, caixa::Roteiro *fora = nullptr)
    {
        // A recorder is created only if the caller passed none. With the caller's own, the list
        // returned also holds the boxes recorded before this click.
        std::optional<caixa::Roteiro> r;
        if (!fora)
            r.emplace();
        f->CmdAtualizar->click();
        return (fora ? fora : &*r)->textos();
    }
    // Reads the stored switch under the system of this program. Switch 8 of the accounts system is
    // out of its reach and has to be queried directly.
    QString chave(const QString &tela, int i)
    {
        return LeGrava_ControleTelas(false, estado().Sistema_Requerimento, tela, i);
    }
    // Writes by the program's own routine and through the shared state, so that inside
    // SegundaEstacao::como it counts as a save by the other workstation.
    void grava(const QString &tela, int i, const QString &v)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, tela, i, v);
    }
    int conta(const QString &sql, const db::Binds &b = {}) { return contas().scalar(sql, b).toInt(); }
    int auditorias(int operacao) { return conta("SELECT COUNT(*) FROM auditoria WHERE Operacao = ?", {operacao}); }
    // Gives each audit row as "field:old>new", sorted by field name, so a test can compare the
    // whole audit of an operation at once.
    QStringList auditados(int operacao)
    {
        QStringList l;
        for (const db::Row &r : contas().query(
                 "SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo FROM auditoria WHERE Operacao = ? ORDER BY 1",
                 {operacao}))
            l << r.text("AltCad_CampoModif") + ":" + r.text("AltCad_Antigo") + ">" + r.text("AltCad_Novo");
        return l;
    }
    // A column name cannot be bound, so it is put into the SQL text; the callers pass literals.
    // The value is the stored one: due days shown as "07" come back as "7".
    QString controle(const char *coluna)
    {
        return contas().scalar(QString("SELECT %1 FROM Controle WHERE cod_controle = 1").arg(coluna)).toString();
    }
    // Everything a save writes, to prove a refused or failed one wrote nothing.
    QString retrato()
    {
        QStringList l;
        // The parameter row is taken column by column, the other three tables by their number of
        // rows. A switch rewritten in place therefore shows here through the audit row it adds.
        for (const db::Row &r : contas().query("SELECT * FROM Controle"))
            for (const QString &n : r.names())
                l << n + "=" + r.value(n).toString();
        l << QString::number(conta("SELECT COUNT(*) FROM ControleTelas"));
        l << QString::number(conta("SELECT COUNT(*) FROM auditoria"));
        l << req().scalar("SELECT COUNT(*) FROM GrupoImp_Operador").toString();
        return l.join("|");
    }
    // Request types, print groups, district groups and teams to give out.
    void gruposDeImpressao()
    {
        // The rows are chosen so that each filter has something to drop. Type 12 issues no orders
        // and type 13 is inactive, which leaves types 10 and 11. District group 6 has filter type
        // 1, so only group 5 is given. Team 4 has two rows but must be given once, and team 8 is
        // inactive.
        req().exec("INSERT INTO GrupoImpressao_OS (Cod_Grupo, Descricao) VALUES (3, 'LIGACOES'), (7, 'CORTES')");
        req().exec("INSERT INTO Tipo_requerimento (Cod_requerimento, origem_os, origem_os_sub, emite_os, situacao, tipo) "
                   "VALUES (10, 3, 7, 'S', 'A', 2), (11, 3, 0, 'S', 'A', 1), (12, 7, 3, 'N', 'A', 2), "
                   "(13, 7, 0, 'S', 'I', 2)");
        req().exec("INSERT INTO GrupoImpressaoFiltro_OS (Cod_grupoOSFiltro, Descricao) VALUES (5, 'CENTRO'), (6, 'SUL')");
        req().exec("INSERT INTO GrupoImpressaoFiltro_OStipo (Cod_grupoOSFiltro, Tipo, Codigo) VALUES (5, 0, 1), (6, 1, 1)");
        req().exec("INSERT INTO equipe (cod_equipe, descricao, cod_membro, cod_membro_exec, situacao) "
                   "VALUES (4, 'EQUIPE 4', 1, 1, 'A'), (4, 'EQUIPE 4', 2, 2, 'A'), (8, 'EQUIPE 8', 1, 1, 'I')");
    }
};

TEST_F(CadControle, FreshPairShowsEveryDefaultAndTheFirstSaveCreatesEveryKeyButTheLegend)
{
    FrmCadControle *f = abre();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), u("Parametrização do sistema"));
    // Every page fits the window whole.
    for (int i = 0; i < f->SSTab1->count(); ++i) {
        // Pages not yet shown have no size of their own, so each page's wanted size is held
        // against the page on display, which fills the same area.
        const QSize falta = f->SSTab1->widget(i)->sizeHint() - f->SSTab1->currentWidget()->size();
        EXPECT_LE(falta.height(), 0) << i;
    }
    ASSERT_EQ(f->SSTab1->count(), 4);
    EXPECT_FALSE(f->SSTab1->isTabVisible(2));
    EXPECT_EQ(f->SSTab1->tabText(2), u("3a. página - Desativado"));
    // A fresh pair holds the switches the upgrade writes on every database.
    const QHash<QString, QString> declarados{{"cmbModifEndReqEndServ", "SIM"}};
    for (const controle::Chave &k : controle::chaves()) {
        // The remote settings are skipped because they include edit boxes and a check box, which
        // lista() does not stand for; some of them are checked just below.
        if (controle::remotos().contains(k.controle))
            continue;
        EXPECT_EQ(f->lista(k.controle)->currentText(), declarados.value(k.controle, k.vazio)) << k.controle.toStdString();
    }
    EXPECT_EQ(f->cmbReqRemoto->currentText(), u("Não"));
    EXPECT_FALSE(f->txtPWD_ReqRemoto->isEnabled());
    // Nothing is stored yet for the kind of connection, so no line is chosen, while the yes/no
    // lists fall back to a value.
    EXPECT_EQ(f->CmbTrusted_conn->currentIndex(), -1);
    // This switch depends on how orders are divided by nature and can be changed only under the
    // one-order division.
    EXPECT_FALSE(f->lista("cmbEnvioOrcamentoDivideNatureza")->isEnabled());
    EXPECT_EQ(f->txtTimeOut->text(), "00000");
    EXPECT_EQ(f->txttipo_rota_leit->text(), "1");
    EXPECT_EQ(f->cmbImp_Cod_barra->currentText(), u("Não"));
    // The eight boxes show the default colour texts, and the name beside each is found by looking
    // that text up in the palette.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f->TextCor[i]->text(), controle::legenda()[i].padrao);
        EXPECT_EQ(f->cmbCorLegenda[i]->currentText(),
                  controle::paleta()[controle::indicePaleta(controle::legenda()[i].padrao)].nome);
    }

    f->mskdata_ult_fech_Requerimento->setText("05/2024");
    // An empty processing date asks for today, as the stored date shows further down.
    f->mskdata_proc_Requerimento->setText("//");
    EXPECT_EQ(atualiza(f), QStringList{u("Atualização realizada com sucesso.")});
    for (const controle::Chave &k : controle::chaves())
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ControleTelas WHERE sistema = ? AND tela = ? AND Indice = ?",
                        {k.contas ? estado().Sistema_Contas : estado().Sistema_Requerimento, k.tela, k.indice}),
                  1)
            << k.controle.toStdString();
    // Rows seeded at creation belong to screens of their own; the release
    // switch 8 is the accounts system's.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ControleTelas WHERE sistema = ? AND tela <> 'GEOCODIFICACAO'",
                    {estado().Sistema_Requerimento}),
              controle::chaves().size() - 1);
    // One switch belongs to the accounts system, which is why the count above is one short of the
    // table.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ControleTelas WHERE sistema = ? AND tela = 'CONTROLE' AND Indice = 8",
                    {estado().Sistema_Contas}),
              1);
    EXPECT_EQ(controle("Data_ult_fech_Requerimento"), "202405");
    EXPECT_EQ(contas().query("SELECT data_proc_requerimento FROM Controle").front().dateTime("data_proc_requerimento").date(),
              QDate::currentDate());
    // Three defaults in three forms: a full word, a letter and an empty remote setting. The empty
    // one is stored as a row too.
    EXPECT_EQ(chave("CONTROLE", 30), "SIM");
    EXPECT_EQ(chave("CONTROLE", 11), "N");
    EXPECT_EQ(chave("CONTROLE", 7), "");
    // The window goes on showing what was stored.
    EXPECT_EQ(f->mskdata_proc_Requerimento->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // The closing month was a single blank, hence the blank before ">", and the date starts at
    // 01/01/1900. Columns left alone add no row.
    EXPECT_EQ(auditados(273), (QStringList{"data_proc_requerimento:01/01/1900>" +
                                               QDate::currentDate().toString("dd/MM/yyyy"),
                                           "data_ult_fech_Requerimento: >202405"}));
}

TEST_F(CadControle, EveryKeyShowsAndStoresItsOwnFormAuditingOnlyAChange)
{
    FrmCadControle *f = abre();
    // This first save creates all the switches. Without it the first case would also audit the
    // ones created along with it.
    atualiza(f);
    struct Caso {
        const char *controle;
        const char *armazenado;
        const char *exibido;
        const char *gravado;
    };
    // cmbEnvioOrcamentoDivideNatureza is stored as "SIM" but shows "NÃO" because the one-order
    // division is not chosen here, and the save then writes "NÃO".
    const Caso casos[] = {
        {"cmbReqAgrupadoCobrarNoPrincipal", "S", "Sim", "S"},
        {"cmbReqAgrupadoCobrarNoPrincipal", "", "Não", "N"},
        {"cmbReqAgrupadoExecutarOrdem", "S", "Sim", "S"},
        {"CmbExcluirReqPermissao", "S", "SIM", "S"},
        {"cmdAguardaAutorizacaoOrdemExec", "x", "Não", "N"},
        {"cmbObsContaOS", "S", "SIM", "S"},
        {"CmbAlteraNaturezaReqOS", "N", "Não", "N"},
        {"cmbExibeTextoVistoriaReq", "S", "SIM", "S"},
        {"cmb_conhotoVist", "SIM", "SIM", "SIM"},
        {"cmb_conhotoVist", "S", "NÃO", "NÃO"},
        {"cmbModifEndReqEndServ", " SIM ", "SIM", "SIM"},
        {"cmbBaixaOSComEnter", "SIM", "SIM", "SIM"},
        {"cmbDesativarBuscaLatLong", "", "NÃO", "NÃO"},
        {"cmbLiberarOSVistoriaBaixa", "SIM", "SIM", "SIM"},
        {"cmbLiberarOSPrimeiraVia", "talvez", "talvez", "talvez"},
        {"cmbLiberarOSPrimeiraVia", "", "NÃO", "NÃO"},
        {"cmbEnvioOrcamentoDivideNatureza", "SIM", "NÃO", "NÃO"},
        {"cmbOSForaPrazo", "O.S", "O.S", "O.S"},
        {"cmbOSForaPrazo", "", "PADRÃO", "PADRÃO"},
        {"cmbManterData", "SIM", "SIM", "SIM"},
        {"cmbLiberarVistoria", "", "NÃO", "NÃO"},
        {"cmbTempOS", " sim ", "SIM", "SIM"},
        {"cmbBloqueiaAlteracaoHD", "SIM", "SIM", "SIM"},
        {"cmbObrigarHora", "", "SIM", "SIM"},
        {"cmbObrigarHora", "NÃO", "NÃO", "NÃO"},
        {"cmb_foraPrazo_aposPag", "Sim", "NÃO", "NÃO"},
        {"cmbIgnoraResiduoHD", "SIM", "SIM", "SIM"},
        {"cmbExibLigAnt", "Não", "Não", "Não"},
        {"cmbExibLigAnt", "SIM", "Sim", "Sim"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.controle) + " " + c.armazenado);
        const controle::Chave &k = controle::chave(c.controle);
        grava(k.tela, k.indice, u(c.armazenado));
        // Cleared before each case so that the audit read below belongs to this save alone.
        contas().exec("DELETE FROM auditoria");
        ASSERT_TRUE(f->Carrega());
        EXPECT_EQ(f->lista(c.controle)->currentText(), u(c.exibido));
        atualiza(f);
        EXPECT_EQ(chave(k.tela, k.indice), u(c.gravado));
        // The raw texts are compared, so tidying counts as a change: " SIM " saved as "SIM" is
        // audited, and so is an empty value saved as "NÃO".
        const bool mudou = u(c.armazenado) != u(c.gravado);
        EXPECT_EQ(auditados(48), mudou ? QStringList{k.rotulo + ":" + u(c.armazenado) + ">" + u(c.gravado)}
                                       : QStringList{});
        EXPECT_EQ(auditorias(273), 0);
    }
    // These two lines read the row left by the last case, where "SIM" becomes "Sim". A case
    // without a change put at the end would leave no row to read.
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria").toString(), "001");
    EXPECT_EQ(contas().scalar("SELECT NomeForm FROM auditoria").toString(), "FrmCadControle");
}

TEST_F(CadControle, ASecondSaveWritesNoAuditRow)
{
    FrmCadControle *f = abre();
    f->mskdata_ult_fech_Requerimento->setText("05/2024");
    f->MskData_Implant_Requerimento->setText("//");
    f->txtTimeOut->setText("10000");
    // The outer blanks are dropped on saving. The window then shows the stored text, so the second
    // save finds the same value and has nothing to audit; the emptied list, saved as "NÃO", works
    // alike.
    f->txtobs_PedidoLig->setText(u("  Ligação só com vistoria  "));
    f->lista("cmbGrupoPorOp")->setCurrentText("SIM");
    f->lista("cmbLiberarOSPrimeiraVia")->setEditText("");
    atualiza(f);
    const int antes = conta("SELECT COUNT(*) FROM auditoria");
    // Without this check the equality below would also hold if no save ever wrote an audit row.
    EXPECT_GT(antes, 0);
    EXPECT_EQ(atualiza(f), QStringList{u("Atualização realizada com sucesso.")});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM auditoria"), antes);
    EXPECT_EQ(controle("obs_pedidoLig"), u("Ligação só com vistoria"));
    EXPECT_EQ(chave("LiberaOSPrimeiraVia", 1), u("NÃO"));
}

TEST_F(CadControle, BarCodesWithoutSegmentOrCompanyCodeWriteNothing)
{
    FrmCadControle *f = abre();
    const QString antes = retrato();
    // Either half missing is enough. A company code of "0000" counts as not given, and with
    // segment 8 the message is still the one about missing data, so this check comes before the
    // one on the segment itself.
    for (const auto &[segmento, codigo] : {std::pair{"8", "0000"}, std::pair{"", "1234"}}) {
        f->cmbImp_Cod_barra->setCurrentText("Sim");
        f->txttipo_autarquia->setText(segmento);
        f->txtident_empresa->setText(codigo);
        caixa::Roteiro r;
        f->CmdAtualizar->click();
        EXPECT_EQ(r.textos(), QStringList{u("Atenção...! Para imprimir código de barra na conta, é necessário informar o "
                                           "segmento e o cód. Febraban. Verifique...!")});
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        EXPECT_EQ(r.beeps(), 1);
        EXPECT_EQ(retrato(), antes);
    }
    f->txttipo_autarquia->setText("2");
    f->txtident_empresa->setText("12");
    // Leaving the box fills the code with zeros to four digits: "12" becomes "0012".
    sai(f->txtident_empresa);
    EXPECT_EQ(f->txtident_empresa->text(), "0012");
    atualiza(f);
    EXPECT_EQ(controle("imp_cod_barra"), "S");
    EXPECT_EQ(controle("ident_empresa"), "0012");
}

// A segment FEBRABAN does not define (0, 8), or segment 6, whose codes
// carry the CNPJ where these carry the company code, is refused on save,
// bar codes wanted or not; the others are saved.
TEST_F(CadControle, ASegmentFebrabanDoesNotDefineIsRefusedOnSave)
{
    FrmCadControle *f = abre();
    // With the company code filled in, the refusal can come from the segment alone.
    f->txtident_empresa->setText("0012");
    for (const QString &imprime : {QString("Sim"), u("Não")}) {
        for (const char *segmento : {"8", "0", "6"}) {
            SCOPED_TRACE(imprime.toStdString() + " " + segmento);
            f->cmbImp_Cod_barra->setCurrentText(imprime);
            f->txttipo_autarquia->setText(segmento);
            const QString antes = retrato();
            caixa::Roteiro r;
            f->CmdAtualizar->click();
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_EQ(r.ultima().estilo, caixa::Critico);
            EXPECT_EQ(retrato(), antes);
            // The wording is checked for 8 and 6, which have different reasons; for 0 the refusal
            // itself is enough.
            if (QString(segmento) == "8") {
                EXPECT_EQ(r.ultima().texto, u("Atenção...! O segmento Febraban 8 não existe: os segmentos são de 1 a 7 "
                                              "e 9. Verifique...!"));
            }
            if (QString(segmento) == "6") {
                EXPECT_EQ(r.ultima().texto, u("Atenção...! O segmento Febraban 6 identifica a empresa pelos oito primeiros "
                                              "dígitos do CNPJ (posições 16 a 23), onde este código de barras leva o cód. "
                                              "Febraban e o vencimento: use o segmento que a Febraban atribuiu com o cód. "
                                              "Febraban (1 a 5, 7 ou 9). Verifique...!"));
            }
        }
    }
    // The same steps with valid segments, so that the refusals above cannot come from a check that
    // rejects everything.
    for (const char *segmento : {"1", "7", "9"}) {
        SCOPED_TRACE(segmento);
        f->cmbImp_Cod_barra->setCurrentText("Sim");
        f->txttipo_autarquia->setText(segmento);
        atualiza(f);
        EXPECT_EQ(controle("tipo_autarquia"), segmento);
    }
}

TEST_F(CadControle, WithoutTheParameterRowNothingIsSaved)
{
    // The window must still open without the row and show usable values; only saving is refused.
    contas().exec("DELETE FROM Controle");
    FrmCadControle *f = abre();
    EXPECT_EQ(f->txttipo_rota_leit->text(), "1");
    EXPECT_EQ(f->TxtNivel_Integ_Sist->text(), "0");
    // Without the row the list stands at "Sim", where a fresh row gives "Não".
    EXPECT_EQ(f->cmbImp_Cod_barra->currentText(), "Sim");
    EXPECT_EQ(f->cmbReqRemoto->currentText(), u("Não"));
    EXPECT_FALSE(f->txtServidor_reqRemoto->isEnabled());
    EXPECT_EQ(f->lista("cmbObrigarHora")->currentText(), "SIM"); // the late group is loaded
    EXPECT_EQ(f->lista("CmbExcluirReqPermissao")->currentIndex(), -1); // the early group is not
    // Bar codes are on here, so segment and company code must be filled in; otherwise the save
    // would stop at that check and never get to the missing row.
    f->txttipo_autarquia->setText("2");
    f->txtident_empresa->setText("0012");
    const QString antes = retrato();
    caixa::Roteiro r;
    f->CmdAtualizar->click();
    EXPECT_EQ(r.textos(), QStringList{u("Registro de controle não encontrado. Verifique...!")});
    EXPECT_EQ(retrato(), antes);
}

TEST_F(CadControle, BoxesLeftAreCheckedAndRewritten)
{
    FrmCadControle *f = abre();
    caixa::Roteiro r;
    f->mskdata_ult_fech_Requerimento->setText("13/2024");
    sai(f->mskdata_ult_fech_Requerimento);
    // semMascara takes the separators out, so a box that shows only its mask compares as empty.
    EXPECT_EQ(controle::semMascara(f->mskdata_ult_fech_Requerimento->text()), "");
    f->mskdata_proc_Requerimento->setText("30/02/2024");
    sai(f->mskdata_proc_Requerimento);
    EXPECT_EQ(controle::semMascara(f->mskdata_proc_Requerimento->text()), "");
    EXPECT_EQ(r.textos(), (QStringList{u("Data inválida...!"), u("Data inválida...!")}));
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    r.limpa();
    // The two boxes fall back differently: an invalid route type is emptied, while an invalid
    // integration level returns to "0".
    f->txttipo_rota_leit->setText("4");
    sai(f->txttipo_rota_leit);
    EXPECT_EQ(f->txttipo_rota_leit->text(), "");
    f->TxtNivel_Integ_Sist->setText("2");
    sai(f->TxtNivel_Integ_Sist);
    EXPECT_EQ(f->TxtNivel_Integ_Sist->text(), "0");
    EXPECT_EQ(r.textos(), (QStringList{u("Tipo de rota leitura inválida. Verifique...!"),
                                       u("O nível de integração permite apenas 0 ou 1. Verifique...!")}));
    // A letter as segment is cleared and letters as company code become "0000", both without a
    // message.
    f->txttipo_autarquia->setText("a");
    sai(f->txttipo_autarquia);
    EXPECT_EQ(f->txttipo_autarquia->text(), "");
    f->txtident_empresa->setText("ab");
    sai(f->txtident_empresa);
    EXPECT_EQ(f->txtident_empresa->text(), "0000");
    f->MskDias_venc->setText("7");
    sai(f->MskDias_venc);
    EXPECT_EQ(f->MskDias_venc->text(), "07");
    // Still the two boxes from before, so the last three fields were rewritten silently.
    EXPECT_EQ(r.quantas(), 2);

    // A new installation sets its last closing month, dates, due days and time-out.
    f->mskdata_ult_fech_Requerimento->setText("05/2024");
    f->mskdata_proc_Requerimento->setText("31/05/2024");
    f->MskData_Implant_Requerimento->setText("01/01/2020");
    f->txtTimeOut->setText("1500");
    sai(f->txtTimeOut);
    EXPECT_EQ(f->txtTimeOut->text(), "01500");
    contas().exec("DELETE FROM auditoria");
    atualiza(f);
    EXPECT_EQ(controle("Data_ult_fech_Requerimento"), "202405");
    // The padding exists only on the screen: "07" is stored as 7 and "01500" as 1500.
    EXPECT_EQ(controle("dias_venc"), "7");
    EXPECT_EQ(controle("TimeOut"), "1500");
    // The reference month is the one after the last closing: 202405 gives 202406.
    EXPECT_EQ(MesReferencia(controle("Data_ult_fech_Requerimento")), "202406");
    const QStringList a = auditados(273);
    // Audit texts carry the plain numbers as well, without the zeros shown in the box.
    EXPECT_TRUE(a.contains("TimeOut:0>1500")) << a.join("|").toStdString();
    EXPECT_TRUE(a.contains("dias_venc:0>7")) << a.join("|").toStdString();
    EXPECT_TRUE(a.contains("data_implant_Requerimento:01/01/1900>01/01/2020")) << a.join("|").toStdString();
}

// A clerk who leaves a digit of a masked box unfilled: the box is refused on
// leaving, and a save that never left it stores no broken month or date.
TEST_F(CadControle, AMaskedBoxTypedHalfIsRefusedAndNeverStoredBroken)
{
    FrmCadControle *f = abre();
    // Types each part at its own cursor position, so that a digit can be left out: "5" at 0 and
    // "2024" at 3, after the slash, leave the second digit of the month blank. Putting in a
    // finished text would not produce such a gap in the same way.
    auto tecla = [](QLineEdit *e, const QList<QPair<int, QString>> &partes) {
        e->clear();
        for (const auto &[pos, t] : partes) {
            e->setCursorPosition(pos);
            QTest::keyClicks(e, t);
        }
    };
    caixa::Roteiro r;
    tecla(f->mskdata_ult_fech_Requerimento, {{0, "5"}, {3, "2024"}});
    sai(f->mskdata_ult_fech_Requerimento);
    EXPECT_EQ(controle::semMascara(f->mskdata_ult_fech_Requerimento->text()), "");
    tecla(f->mskdata_proc_Requerimento, {{0, "3"}, {3, "05"}, {6, "2024"}});
    sai(f->mskdata_proc_Requerimento);
    EXPECT_EQ(controle::semMascara(f->mskdata_proc_Requerimento->text()), "");
    EXPECT_EQ(r.textos(), (QStringList{u("Data inválida...!"), u("Data inválida...!")}));

    // Pressed without leaving the box: nothing broken reaches the row.
    tecla(f->mskdata_ult_fech_Requerimento, {{0, "5"}, {3, "2024"}});
    atualiza(f);
    // An empty month is stored as a blank, so it is trimmed before the check.
    const QString mes = controle("Data_ult_fech_Requerimento").trimmed();
    // Two results are accepted: no month at all, or one that forms a real date with day 01 added.
    // The test does not settle which of them a half-typed box gives.
    EXPECT_TRUE(mes.isEmpty() || QDate::fromString(mes + "01", "yyyyMMdd").isValid()) << mes.toStdString();
}

TEST_F(CadControle, SwitchSixteenFollowsTheOneOrderDivision)
{
    FrmCadControle *f = abre();
    QComboBox *s16 = f->lista("cmbEnvioOrcamentoDivideNatureza");
    f->CmbOS_divide_natureza->setCurrentText(controle::divideNaturezaUmaOS());
    // The switch is enabled or disabled when the division box is left, so changing the text alone
    // would not be enough.
    sai(f->CmbOS_divide_natureza);
    EXPECT_TRUE(s16->isEnabled());
    s16->setCurrentText("SIM");
    atualiza(f);
    EXPECT_EQ(controle("OS_divide_natureza"), "X");
    EXPECT_EQ(chave("CONTROLE", 16), "SIM");
    // Checked again after the save because the reload sets the boxes anew and must come to the
    // same state.
    EXPECT_TRUE(s16->isEnabled());
    EXPECT_EQ(s16->currentText(), "SIM");

    f->CmbOS_divide_natureza->setCurrentText(u("Não"));
    sai(f->CmbOS_divide_natureza);
    EXPECT_FALSE(s16->isEnabled());
    // Leaving the one-order division also takes the switch back to "NÃO"; a "SIM" kept in a
    // disabled box would be stored again by the next save.
    EXPECT_EQ(s16->currentText(), u("NÃO"));
    atualiza(f);
    EXPECT_EQ(chave("CONTROLE", 16), u("NÃO"));
}

TEST_F(CadControle, RemoteSettingsArePasswordMaskedNeverAuditedAndEmptiedWhenOff)
{
    FrmCadControle *f = abre();
    EXPECT_EQ(f->txtPWD_ReqRemoto->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->txtConfirmePWD_ReqManual->echoMode(), QLineEdit::Password);
    f->cmbReqRemoto->setCurrentText("Sim");
    // The boxes open as soon as "Sim" is chosen, without leaving the list.
    EXPECT_TRUE(f->txtPWD_ReqRemoto->isEnabled());
    f->txtServidor_reqRemoto->setText("srv");
    f->txtNomeBase_ReqRemoto->setText("base");
    f->txtUID_reqRemoto->setText("sa");
    // The quote checks that the password is stored as typed and does not break the statement.
    f->txtPWD_ReqRemoto->setText("segr'edo");
    f->txtConfirmePWD_ReqManual->setText("outra");
    f->CmbTrusted_conn->setCurrentText("Windows Authentication");
    f->chkImprimirOS->setChecked(true);
    const QString antes = retrato();
    {
        caixa::Roteiro r;
        f->CmdAtualizar->click();
        EXPECT_EQ(r.textos(), QStringList{u("Operação cancelada.") + "\r\n" +
                                          u("A senha com sua confirmação não batem. Verifique.")});
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    }
    EXPECT_EQ(retrato(), antes);

    f->txtConfirmePWD_ReqManual->setText("segr'edo");
    {
        caixa::Roteiro r;
        f->CmdAtualizar->click();
        // No box shown during the save may repeat the password.
        for (const caixa::Registro &c : r.caixas())
            EXPECT_FALSE(c.texto.contains("segr'edo"));
    }
    // Position i - 1 holds switch i. The password takes two places because its confirmation is
    // stored too; the connection kind is stored as "True" and the check box as "S".
    const QStringList esperado{"S", "srv", "base", "sa", "segr'edo", "segr'edo", "True", "S"};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(chave("CONTROLE", i), esperado[i - 1]) << i;
    // The pattern uses the part after the quote, so it would also find the password if the quote
    // had been doubled or dropped.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM auditoria WHERE AltCad_Novo LIKE '%edo%' OR AltCad_Antigo LIKE '%edo%'"), 0);
    // Loaded again as stored.
    EXPECT_EQ(f->txtPWD_ReqRemoto->text(), "segr'edo");
    EXPECT_TRUE(f->chkImprimirOS->isChecked());

    f->cmbReqRemoto->setCurrentText(u("Não"));
    EXPECT_FALSE(f->txtPWD_ReqRemoto->isEnabled());
    atualiza(f);
    EXPECT_EQ(chave("CONTROLE", 1), "N");
    // Turning the remote requests off erases the other seven settings, password included; they do
    // not come back when it is turned on again.
    for (int i = 2; i <= 8; ++i)
        EXPECT_EQ(chave("CONTROLE", i), "") << i;
    EXPECT_EQ(f->txtPWD_ReqRemoto->text(), "");
}

TEST_F(CadControle, GroupsPerOperatorAreGivenOnceWhenTurnedOnAndEmptiedWhenOff)
{
    ASSERT_TRUE(CriaArquivoLocal());
    {
        auto local = AbreArquivoLocal();
        // Outer blanks, small letters, an accent and a quote in one name: the groups must hold it
        // trimmed and in capitals, as "JOÃO D'ÁVILA".
        local->exec("INSERT INTO Operador (CodOperador, Identificador, nomeoperador) VALUES (7, ' joao ', ' joão d''ávila ')");
    }
    gruposDeImpressao();
    FrmCadControle *f = abre();
    f->lista("cmbGrupoPorOp")->setCurrentText("SIM");
    EXPECT_EQ(atualiza(f), QStringList{u("Atualização realizada com sucesso.")});
    // Types 10 and 11; group 3; subgroup 7 (type 11 has none and is a connection request); district 5; team 4.
    const QStringList linhas = [&] {
        QStringList l;
        for (const db::Row &r : req().query("SELECT * FROM GrupoImp_Operador ORDER BY Cod_operador, cod_requerimento, "
                                            "origem_os, origem_os_sub, cod_grupoOSBairro, cod_equipe"))
            l << QString("%1/%2/%3/%4/%5 %6 %7 %8")
                     .arg(r.integer("cod_requerimento"))
                     .arg(r.integer("origem_os"))
                     .arg(r.integer("origem_os_sub"))
                     .arg(r.integer("cod_grupoOSBairro"))
                     .arg(r.integer("cod_equipe"))
                     .arg(r.integer("Cod_operador"))
                     .arg(r.text("nome_operador"), r.text("identificador"));
        return l;
    }();
    QStringList esperado;
    // Each operator gets six rows, and each row gives one thing with the other columns at zero.
    // "0/3/0/0/0" is group 3 and "0/0/0/0/4" is team 4.
    for (const QString &op : {QString("1 ADMINISTRADOR ADMIN"), u("7 JOÃO D'ÁVILA JOAO")}) {
        const int cod = op.section(' ', 0, 0).toInt();
        const QString resto = op.section(' ', 1);
        for (const char *l : {"0/0/0/0/4", "0/0/0/5/0", "0/0/7/0/0", "0/3/0/0/0", "10/0/0/0/0", "11/0/0/0/0"})
            esperado << QString("%1 %2 %3").arg(l).arg(cod).arg(resto);
    }
    EXPECT_EQ(linhas.size(), 12);
    // The administrator's name comes from the local file, so it is read from there and put in
    // place of the word used in the list.
    const QString admin = AbreArquivoLocal()->scalar("SELECT nomeoperador FROM Operador WHERE CodOperador = 1").toString();
    esperado.replaceInStrings("ADMINISTRADOR", admin.trimmed().toUpper());
    // Sorted by operator code as a number, then by the text of the row, which for these values is
    // the order the query returns.
    std::sort(esperado.begin(), esperado.end(), [](const QString &a, const QString &b) {
        return a.section(' ', 1, 1).toInt() != b.section(' ', 1, 1).toInt()
                   ? a.section(' ', 1, 1).toInt() < b.section(' ', 1, 1).toInt()
                   : a < b;
    });
    EXPECT_EQ(linhas, esperado);

    // "SIM" again gives nothing more, not even rows the register removed.
    req().exec("DELETE FROM GrupoImp_Operador WHERE Cod_operador = 7");
    atualiza(f);
    // What is left is the six rows of operator 1. Groups are given when the switch goes from "NÃO"
    // to "SIM", not on each save that finds it at "SIM".
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM GrupoImp_Operador").toInt(), 6);

    f->lista("cmbGrupoPorOp")->setCurrentText(u("NÃO"));
    atualiza(f);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM GrupoImp_Operador").toInt(), 0);
}

// An operator of the local file without name or identifier gets his groups
// with empty texts, from the setting and from the per-operator register.
TEST_F(CadControle, AnOperatorWithoutNameOrIdentifierGetsGroupsWithEmptyTexts)
{
    ASSERT_TRUE(CriaArquivoLocal());
    // Name and identifier are left out, so both columns are null in the local file.
    AbreArquivoLocal()->exec("INSERT INTO Operador (CodOperador) VALUES (8)");
    gruposDeImpressao();
    FrmCadControle *f = abre();
    f->lista("cmbGrupoPorOp")->setCurrentText("SIM");
    EXPECT_EQ(atualiza(f), QStringList{u("Atualização realizada com sucesso.")});
    // Comparing with '' counts empty texts only; a null in either column would not match and the
    // count would fall short.
    const auto vazios = [&] {
        return req()
            .scalar("SELECT COUNT(*) FROM GrupoImp_Operador WHERE Cod_operador = 8 AND nome_operador = '' AND "
                    "identificador = ''")
            .toInt();
    };
    EXPECT_EQ(vazios(), 6);
    // The call names type 10 and team 4, and the operator's six rows become two: it replaces what
    // he had and does not add to it.
    for (const registers::OperadorLocal &o : registers::operadoresLocais(*AbreArquivoLocal()))
        if (o.codigo == 8)
            registers::atualizaGruposOperador(req(), o, {{10}, {}, {}, {}, {4}}, "grupos");
    EXPECT_EQ(vazios(), 2);
}

TEST_F(CadControle, TurningGroupsOnWithoutRequestTypesSaves)
{
    ASSERT_TRUE(CriaArquivoLocal());
    FrmCadControle *f = abre();
    f->lista("cmbGrupoPorOp")->setCurrentText("SIM");
    EXPECT_EQ(atualiza(f), QStringList{u("Atualização realizada com sucesso.")});
    // There is nothing to give out, but the switch must still be stored and the save must not fail
    // over the empty tables.
    EXPECT_EQ(chave("CONTROLE", 35), "SIM");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM GrupoImp_Operador").toInt(), 0);
}

TEST_F(CadControle, AFailureMidSaveLeavesNothingWritten)
{
    ASSERT_TRUE(CriaArquivoLocal());
    gruposDeImpressao();
    FrmCadControle *f = abre();
    f->mskdata_ult_fech_Requerimento->setText("05/2024");
    f->lista("cmbGrupoPorOp")->setCurrentText("SIM");
    f->lista("cmbObrigarHora")->setCurrentText(u("NÃO"));
    // The parameter row is the last write: switches, audit and groups come before it.
    if (rqtest::usaPostgres()) {
        // Here the trigger needs a function that raises the error; the other database raises it
        // inside the trigger. Both stop the update of the parameter row, after the rest has been
        // written.
        contas().exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; END $$ "
                      "LANGUAGE plpgsql");
        contas().exec("CREATE TRIGGER falha_controle BEFORE UPDATE ON Controle FOR EACH ROW EXECUTE FUNCTION falha_teste()");
    } else {
        contas().exec("CREATE TRIGGER falha_controle BEFORE UPDATE ON Controle BEGIN SELECT RAISE(ABORT, 'falha de teste'); END");
    }
    const QString antes = retrato();
    // The shared time-out is set to a known value so that the last check can show that a failed
    // save does not change it.
    const int timeOut = estado().TimeOut_Telas = 10000;
    caixa::Roteiro r;
    // The first box is answered with Retry and the second with Cancel. The trigger fails both
    // attempts, which makes two boxes.
    r.responde(caixa::Retry).responde(caixa::Cancel);
    // Each failure is told with the save rolled back: the row is free.
    bool preso = false;
    // Runs while a box is on the screen. A transaction open on either connection at that moment
    // would keep the row locked for as long as the clerk takes to answer.
    r.aoMostrar([&](const caixa::Registro &) {
        preso = preso || contas().transactionDepth() > 0 || req().transactionDepth() > 0;
    });
    f->CmdAtualizar->click();
    ASSERT_EQ(r.quantas(), 2) << r.textos().join("|").toStdString();
    EXPECT_TRUE(r.ultima().texto.contains("falha de teste"));
    EXPECT_FALSE(preso);
    // Switches, audit and groups live in two databases, and both must be back to where they were.
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(estado().TimeOut_Telas, timeOut);
}

// Another workstation holding the parameter row: the save waits for it as long
// as the lock time-out on both servers before it reports the row locked.
TEST_F(CadControle, ASaveWaitsForTheRowAnotherWorkstationHolds)
{
    FrmCadControle *f = abre();
    auto outra = outraConexao("CONTAS", "REQUERIM");
    // Stays open until the end of the test, so the save cannot get the row however long it waits.
    db::Transaction t(*outra);
    outra->exec("UPDATE Controle SET dias_venc = 9 WHERE cod_controle = 1");
    caixa::Roteiro r;
    // Cancel ends the attempt at the first box, which is why exactly one is expected.
    r.responde(caixa::Cancel);
    QElapsedTimer relogio;
    relogio.start();
    f->CmdAtualizar->click();
    // Half the time-out leaves room for imprecise timing and still fails a save that gives up at
    // once.
    EXPECT_GE(relogio.elapsed(), params.lockTimeoutMs / 2);
    EXPECT_EQ(r.quantas(), 1) << r.textos().join("|").toStdString();
    EXPECT_FALSE(r.textos().contains(u("Atualização realizada com sucesso.")));
}

// A save writes what its clerk changed: the time-out, switch 26 and the
// groups per operator another workstation saved while the window was open
// stand, and nothing of theirs is audited as this clerk's change.
TEST_F(CadControle, ASaveKeepsWhatAnotherWorkstationSavedMeanwhile)
{
    ASSERT_TRUE(CriaArquivoLocal());
    gruposDeImpressao();
    FrmCadControle *f = abre();
    atualiza(f); // every key stored
    contas().exec("DELETE FROM auditoria");
    ASSERT_EQ(f->lista("cmbManterData")->currentText(), u("NÃO"));
    ASSERT_EQ(f->lista("cmbGrupoPorOp")->currentText(), u("NÃO"));
    rqtest::SegundaEstacao outra(params);
    outra.contas().exec("UPDATE Controle SET TimeOut = 9000 WHERE cod_controle = 1");
    // The lambda runs as the other workstation, so these writes reach the database without passing
    // through the open window.
    outra.como([&] {
        grava("CONTROLE", 26, "SIM");
        grava("CONTROLE", 35, "SIM");
        controle::Atualiza_GrupoImpOperador(*estado().Conexao_Requerimento, "SIM", true);
    });
    const int grupos = req().scalar("SELECT COUNT(*) FROM GrupoImp_Operador").toInt();
    // With no groups given, the later comparison of the two counts would prove nothing.
    ASSERT_GT(grupos, 0);
    // The only change made in this window, which still shows switch 35 as "NÃO" and the old
    // time-out. A save that wrote everything on display would undo the other station's work and
    // empty the groups.
    f->txtobs_PedidoLig->setText(u("só com vistoria"));
    EXPECT_EQ(atualiza(f), QStringList{u("Atualização realizada com sucesso.")});
    EXPECT_EQ(controle("TimeOut"), "9000");
    EXPECT_EQ(controle("obs_pedidoLig"), u("só com vistoria"));
    EXPECT_EQ(chave("CONTROLE", 26), "SIM");
    EXPECT_EQ(chave("CONTROLE", 35), "SIM");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM GrupoImp_Operador").toInt(), grupos);
    // One row for the clerk's own change; values that merely differ from what the window showed
    // are not put down to him.
    EXPECT_EQ(auditados(273), QStringList{u("obs_pedidoLig: >só com vistoria")});
    EXPECT_EQ(auditorias(48), 0);
    // The save also brings the shared time-out up to the stored value, although another station
    // set it.
    EXPECT_EQ(estado().TimeOut_Telas, 9000);
    // Reloaded: the window shows the other workstation's values.
    EXPECT_EQ(f->txtTimeOut->text(), "09000");
    EXPECT_EQ(f->lista("cmbManterData")->currentText(), "SIM");
}

// A value this clerk changed that another workstation changed too refuses
// the whole save, names the field and reloads the window.
TEST_F(CadControle, AValueChangedHereAndElsewhereIsRefusedByNameAndReloaded)
{
    FrmCadControle *f = abre();
    // Stores the switches first, so that in the cases below both stations change values that
    // already exist.
    atualiza(f);
    const struct {
        // rotulo is the field's name as the clerk knows it, and the refusal has to contain it. One
        // case covers a column of the parameter row, the other a switch.
        const char *controle, *rotulo;
        std::function<void(rqtest::SegundaEstacao &)> outra;
        std::function<void(FrmCadControle *)> aqui;
    } casos[] = {
        {"txtTimeOut", "Time out",
         [](rqtest::SegundaEstacao &o) { o.contas().exec("UPDATE Controle SET TimeOut = 9000 WHERE cod_controle = 1"); },
         [](FrmCadControle *f) { f->txtTimeOut->setText("12000"); }},
        {"cmbLiberarOSPrimeiraVia", "Libera 1ª Via de OS",
         [this](rqtest::SegundaEstacao &o) { o.como([&] { grava("LiberaOSPrimeiraVia", 1, "SIM"); }); },
         [](FrmCadControle *f) { f->lista("cmbLiberarOSPrimeiraVia")->setEditText("talvez"); }},
    };
    rqtest::SegundaEstacao outra(params);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.controle);
        // The load fixes the values that later changes are compared with, so it must come before
        // the other station writes.
        ASSERT_TRUE(f->Carrega());
        c.outra(outra);
        c.aqui(f);
        // This second change conflicts with nothing, yet it must be dropped along with the rest of
        // the save.
        f->txtobs_PedidoLig->setText("mais uma");
        // Taken after the other station's write, so the comparison shows that nothing was added to
        // it.
        const QString antes = retrato();
        const QStringList caixas = atualiza(f);
        ASSERT_EQ(caixas.size(), 1);
        EXPECT_TRUE(caixas[0].contains(u("outra estação")) && caixas[0].contains(u(c.rotulo)))
            << caixas[0].toStdString();
        EXPECT_EQ(retrato(), antes);
        EXPECT_NE(f->txtobs_PedidoLig->text(), "mais uma"); // reloaded
    }
    // The window ends with the other station's values from both cases, not with those typed here.
    EXPECT_EQ(f->txtTimeOut->text(), "09000");
    EXPECT_EQ(f->lista("cmbLiberarOSPrimeiraVia")->currentText(), "SIM");
}

TEST_F(CadControle, ATimeOutOfZeroReachesRegistersOpenedAfterwards)
{
    estado().TimeOut_Telas = 10000;
    FrmCadControle *f = abre();
    f->txtTimeOut->setText("2500");
    atualiza(f);
    EXPECT_EQ(estado().TimeOut_Telas, 2500);
    // Zero is a value like any other and must replace the 2500 in the shared state; taken for "not
    // set", it would leave the old time-out in force.
    f->txtTimeOut->setText("0");
    atualiza(f);
    EXPECT_EQ(estado().TimeOut_Telas, 0);
    EXPECT_EQ(controle("TimeOut"), "0");
}

TEST_F(CadControle, CityVariantAndLegendLoad)
{
    // The city has outer blanks and small letters, and the list below has it in capitals. It must
    // match all the same, and the match makes cmbTempOS show "SIM" although "NÃO" is stored.
    contas().exec("UPDATE Controle SET Cidade = ?", {u(" São José ")});
    grava(controle::kChaveCidades, 1, u("Itu;SÃO JOSÉ"));
    grava("CONTROLE", 28, u("NÃO"));
    // Legend box i is switch 17 + i, so 20 belongs to box 3 and 23 to box 6.
    grava("CONTROLE", 20, "&H123456");
    grava("CONTROLE", 23, "&H80");
    FrmCadControle *f = abre();
    EXPECT_EQ(f->lista("cmbTempOS")->currentText(), "SIM");
    EXPECT_EQ(f->TextCor[3]->text(), "&H123456");
    // The colour is not in the palette, so its name falls back to the first entry, while the box
    // itself is painted in the stored colour: blue 12, green 34, red 56.
    EXPECT_EQ(f->cmbCorLegenda[3]->currentText(), "Azul");
    EXPECT_EQ(f->TextCor[3]->palette().color(QPalette::Base), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(f->cmbCorLegenda[6]->currentText(), "Marron Escuro");
    f->cmbCorLegenda[3]->setCurrentText("Verde Escuro");
    // Setting the text in code is not a click, so the handler that repaints the box is called by
    // hand.
    f->cmbCorLegenda_Click(3);
    EXPECT_EQ(f->TextCor[3]->palette().color(QPalette::Base), QColor(0, 0xC0, 0));
    atualiza(f);
    // The value derived from the city is what the save stores, in place of the "NÃO" put there
    // above.
    EXPECT_EQ(chave("CONTROLE", 28), "SIM");
    EXPECT_EQ(chave("CONTROLE", 20), "&H123456"); // the legend is never written
}

TEST_F(CadControle, HelpButtonsShowTheirText)
{
    FrmCadControle *f = abre();
    caixa::Roteiro r;
    // Despite its prefix this is a push button; the list for the same setting is named
    // cmdAguardaAutorizacaoOrdemExec.
    f->findChild<QPushButton *>("cmbAguardaAutorizacaoOrdemExec")->click();
    f->findChild<QPushButton *>("cmd_duvida")->click();
    f->cmdHelp[8]->click();
    ASSERT_EQ(r.quantas(), 3);
    EXPECT_TRUE(r.caixas()[0].texto.startsWith(u("Quando o operador solicitar a execução dos serviços de forma "
                                                 "ordenada.\rSIM - O supervisor")));
    // The titles differ by a capital letter from button to button, and each is checked as it
    // stands.
    EXPECT_EQ(r.caixas()[0].titulo, "Controle de dados");
    EXPECT_EQ(r.caixas()[1].titulo, "Controle de Dados");
    EXPECT_EQ(r.caixas()[2].texto, u("Desabilita a impressão da primeira via de OS - Será Habilitado somente com senha de "
                                     "algum ADMINISTRADOR"));
    EXPECT_EQ(r.beeps(), 2); // cmd_duvida does not beep
    EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
}

TEST_F(CadControle, PrintListsTheStoredParametersAndIsAudited)
{
    // Sets columns whose printed form differs from the stored one: 5 prints as "05", 300 as
    // "00300", "3" as "Sim - 3" and 202405 as "05/2024".
    contas().exec("UPDATE Controle SET nome_empresa = 'SAAE', Cidade = 'ITU', Data_ult_fech_Requerimento = '202405', "
                  "dias_venc = 5, TimeOut = 300, OS_divide_natureza = 'X', os_form_grande = '3', "
                  "obs_pedidoLig = 'Vistoria antes'");
    contas().exec("UPDATE CONTROLEIMPRESSAO SET Cabec_linha01 = 'SAAE DE ITU'");
    rpt::Relatorio r;
    // The report is built here without the window, so its text depends on the stored parameters
    // alone.
    controle::preparaImpressao(r);
    QStringList avisos;
    const rpt::Documento d = r.gera(&avisos);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
    // Compared as a whole, so the order of the lines counts too. A field without a value prints
    // its label with no "|" after it.
    EXPECT_EQ(d.texto(), u("=== Página 1/1 ===\n"
                           "SAAE DE ITU\n"
                           "Parametrização do sistema\n"
                           "Empresa: | SAAE - ITU\n"
                           "Data último fechamento: | 05/2024\n"
                           "Data último processamento: | 01/01/1900\n"
                           "Data da implantação: | 01/01/1900\n"
                           "Dias de vencimento: | 05\n"
                           "Time out: | 00300\n"
                           "Tipo segmento (Febraban):\n"
                           "Cód. Febraban: | 0000\n"
                           "Tipo de rota de leitura: | 1\n"
                           "Nivel integração do sistema: | 0\n"
                           "Sugestão de mapa cad.: | Não\n"
                           "Imp. da OS automática: | Não\n"
                           "Imprime cód. de barras: | Não\n"
                           "Divide a natureza da OS: | Sim 2 - atualiza CC após UMA OS baixada\n"
                           "Formulário grande na OS: | Sim - 3\n"
                           "Obs. do pedido ligação: | Vistoria antes\n"
                           "Obs. da conta:\n"
                           "Página 1 de 1\n"));

    FrmCadControle *f = abre();
    {
        caixa::Roteiro c;
        // Cancel gives up the printing altogether, so no audit row may appear.
        c.responde(caixa::Cancel);
        f->CmdImprimir->click();
        EXPECT_EQ(c.textos(), QStringList{u("Deseja enviar o arquivo de impressão direto para a impressora?")});
    }
    EXPECT_EQ(auditorias(274), 0);
    {
        caixa::Roteiro c;
        // "No" leads to a preview instead of the printer, and this does count as printing for the
        // audit.
        c.responde(caixa::No);
        f->CmdImprimir->click();
        EXPECT_EQ(c.quantas(), 1);
    }
    // The preview is a window of its own that the test holds no pointer to, so it is found by its
    // object name and closed before it can reach into later tests.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "PreviaRelatorio")
            w->close();
    // Printing changes no field, so the three audit columns hold one blank each.
    EXPECT_EQ(auditados(274), QStringList{" : > "});
    EXPECT_EQ(f->RptPrint.DataFiles(0), Monta_NomeTabela("CONTAS", "CONTROLE"));
    EXPECT_EQ(f->RptPrint.DataFiles(1), Monta_NomeTabela("CONTAS", "CONTROLEIMPRESSAO"));
}

// Runs the parameter window inside the main window, to see how a save changes the menus an
// operator is shown.
class CadControleMenus : public CadControle {
protected:
    // The menu calls take no arguments, so the operator has to be in estado() before they run.
    // Disabling comes before enabling; the other way round, the entries just granted would be
    // switched off again.
    void entra(const QString &identificador, const QStringList &menus)
    {
        estado().DadosOperador = MontaEntregaOperador("OPERADOR", identificador, menus);
        w.Habilita_Traco();
        w.Desabilita_Menus();
        w.Habilita_Menus();
        w.Habilita_Menus_Controle();
        w.Habilita_Botoes();
    }
    // Goes through the menu entry, so the window is framed in the main window's area. Returns null
    // if nothing opened.
    FrmCadControle *abreDoMenu()
    {
        caixa::Roteiro r;
        w.executaMenu("mnucontrole");
        return FrmCadControle::aberta();
    }
    bool v(const char *nome) const { return w.menu(nome)->isVisible(); }
    // Destroyed with the fixture object, after TearDown, so the parameter window is deleted while
    // the main window that frames it still exists.
    MdiRequerimento w;
};

TEST_F(CadControleMenus, AfterASaveAnAdministratorSeesSupportOnlyAtIntegrationLevelOne)
{
    entra("admin", {});
    FrmCadControle *f = abreDoMenu();
    ASSERT_TRUE(f);
    // Opened from the menu, the window's parent must be a subwindow of the main window's own area.
    auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->mdiArea(), w.area());
    EXPECT_FALSE(v("MnuRotinasDeSuporte"));
    f->TxtNivel_Integ_Sist->setText("1");
    atualiza(f);
    EXPECT_TRUE(v("mnuUtilitarios"));
    EXPECT_TRUE(v("MnuRotinasDeSuporte"));
    // Going back to 0 checks that the save also takes the entry away, and not just that it grants
    // it.
    f->TxtNivel_Integ_Sist->setText("0");
    atualiza(f);
    EXPECT_TRUE(v("mnuUtilitarios"));
    EXPECT_FALSE(v("MnuRotinasDeSuporte"));
    // Opening it again brings the same window forward.
    EXPECT_EQ(abreDoMenu(), f);
    // Closed by its frame's ×, it opens afresh.
    sub->close();
    QApplication::processEvents();
    // Closing only schedules the deletion, and processEvents can leave it pending. Sending the
    // deferred deletions makes sure the window is gone before aberta() is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmCadControle::aberta());
    FrmCadControle *outra = abreDoMenu();
    ASSERT_TRUE(outra);
    // The new window shows the level saved last, so it was read from the database and not carried
    // over.
    EXPECT_EQ(outra->TxtNivel_Integ_Sist->text(), "0");
    {
        caixa::Roteiro r;
        outra->CmdFinalizar->click();
        EXPECT_EQ(r.beeps(), 1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmCadControle::aberta());
}

TEST_F(CadControleMenus, AfterASaveARightsLimitedOperatorKeepsOnlyHisEntries)
{
    // At this level an administrator sees the support entry, so its absence below comes from the
    // operator's rights and not from the level.
    contas().exec("UPDATE Controle SET nivel_integ_sist = '1'");
    entra("OPER1", {"mnucontrole", "mnucadbairro"});
    FrmCadControle *f = abreDoMenu();
    ASSERT_TRUE(f);
    // The save sets the menus up again, and this must keep to the two entries the operator was
    // given.
    atualiza(f);
    EXPECT_TRUE(v("mnucontrole"));
    EXPECT_TRUE(v("mnucadbairro"));
    EXPECT_FALSE(v("mnuUtilitarios"));
    EXPECT_FALSE(v("MnuRotinasDeSuporte"));
    EXPECT_FALSE(v("mnuAbrirbancodeDados"));
}
