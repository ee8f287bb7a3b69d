// The connection window's attachments tab, the staged files a save hands to
// the new request, the self-service link's solicitation saved by the hidden
// window with its uploads, and the map calls of the save, the update, the
// load and the customer search.

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/janelas.h"
#include "consult/anexos.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao.h"
#include "harness/textos.h"
#include "janela_pedido.h"
#include "pedido_salvo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

using namespace rq;
using namespace rqtest;

namespace {

class AnexosPedido : public InsercaoPedido {
protected:
    void SetUp() override
    {
        InsercaoPedido::SetUp();
        j->vPastaArquivos = raiz.path();
        configura("CONTROLE_LINK", 6, link.path());
    }
    QString fonte(const QString &nome, bool figura = false)
    {
        const QString c = fontes.filePath(nome);
        if (figura) {
            QImage i(4, 4, QImage::Format_RGB32);
            i.fill(Qt::red);
            EXPECT_TRUE(i.save(c, "PNG"));
        } else {
            QFile f(c);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(nome.toUtf8());
        }
        return c;
    }
    void adiciona(int indice, const QString &nome, const QString &caminho)
    {
        consulta::ControlesAnexos &c = j->abaAnexos.c;
        (indice == 0 ? c.TxtCamImg : c.TxtCamDoc)->setText(caminho);
        (indice == 0 ? c.TxtNomeImg : c.TxtNomeDoc)->setText(nome);
        (indice == 0 ? c.cmd_add_0 : c.cmd_add_1)->click();
    }
    static QStringList itens(const QListWidget *l)
    {
        QStringList s;
        for (int i = 0; i < l->count(); ++i)
            s << l->item(i)->text();
        return s;
    }
    QStringList auditorias()
    {
        QStringList l;
        for (const db::Row &r : contas().query("SELECT operacao, Auditoria, NomeForm FROM auditoria "
                                               "WHERE operacao IN ('508', '509')"))
            l << r.text("operacao").trimmed() + " " + r.text("Auditoria").trimmed() + " " + r.text("NomeForm").trimmed();
        l.sort(); // byte order on both backends
        return l;
    }
    QString numeroSalvo() const { return ligacao::NumeroMostrado(4512, "202403"); }
    // As the request search hands the saved request back.
    void carrega()
    {
        j->TxtNum_Requerimento->setText(numeroSalvo());
        j->Txtnum_pedido->setText("0000701.2024-" + QString::number(Calcula_DVGuia("0007012024")));
        j->Ve_se_existe();
    }
    QTemporaryDir raiz, link, fontes;
};

} // namespace

// The stored names, the replacement question, the refused names and the
// question of a removal, on the staging folder of an unsaved request; the
// save moves them to the new request, whose tab lists them once loaded.
TEST_F(AnexosPedido, StagedFilesFollowTheSavedRequestAndAreListedWhenItIsLoaded)
{
    caixa::Roteiro r;
    j->tabela->setCurrentIndex(8);
    EXPECT_EQ(r.quantas(), 0);
    const consulta::ControlesAnexos &c = j->abaAnexos.c;
    const QDir staging(QDir(raiz.path()).filePath(j->vPastaTemporaria));

    adiciona(0, "frente", fonte("frente.png", true));
    adiciona(0, "fundos", fonte("fundos.png", true));
    // A document from a path with a dot, one from a path without.
    adiciona(1, "planta", fonte("casa.pdf"));
    adiciona(1, "croqui", fonte("semponto"));
    EXPECT_TRUE(staging.exists("DOC/PLG_planta.pdf"));
    EXPECT_TRUE(staging.exists("DOC/PLG_croqui"));
    EXPECT_EQ(itens(c.List1_0), QStringList({"frente.png", "fundos.png"}));
    EXPECT_EQ(itens(c.List1_1), QStringList({"croqui", "planta.pdf"}));
    EXPECT_TRUE(c.TxtNomeImg->text().isEmpty() && c.TxtCamImg->text().isEmpty());

    // Names that would leave the folder are refused; nothing lands outside it.
    for (const char *ruim : {"../fora", "a/b", "x:y"}) {
        r.limpa();
        adiciona(1, ruim, fonte("casa.pdf"));
        EXPECT_EQ(r.quantas(), 1) << ruim;
        EXPECT_EQ(r.ultima().estilo, int(caixa::Critico)) << ruim;
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(raiz.path()).filePath("fora.pdf")));
    EXPECT_EQ(c.List1_1->count(), 2);

    // The same name again: No keeps the first, Yes replaces it.
    r.limpa();
    r.responde(caixa::No);
    adiciona(1, "planta", fonte("outra.pdf"));
    EXPECT_EQ(r.textos(), QStringList{u8("Já existe um arquivo com este nome. Deseja substituí-lo?")});
    QFile guardado(staging.filePath("DOC/PLG_planta.pdf"));
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_EQ(guardado.readAll(), "casa.pdf");
    guardado.close();
    r.responde(caixa::Yes);
    adiciona(1, "planta", fonte("outra.pdf"));
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_EQ(guardado.readAll(), "outra.pdf");
    guardado.close();

    // The preview shows a picture; a document holds none.
    c.List1_0->setCurrentRow(0);
    j->abaAnexos.List1_Click(0);
    EXPECT_FALSE(c.Image1->pixmap().isNull());
    ASSERT_TRUE(QFile::copy(staging.filePath("DOC/PLG_planta.pdf"), staging.filePath("IMG/PLG_falsa.png")));
    j->abaAnexos.Lista_Imagens();
    c.List1_0->setCurrentItem(c.List1_0->findItems("falsa.png", Qt::MatchExactly).front());
    j->abaAnexos.List1_Click(0);
    EXPECT_TRUE(c.Image1->pixmap().isNull());

    // Removing a document asks the image's question; No keeps it.
    r.limpa();
    r.responde(caixa::No);
    c.List1_1->setCurrentRow(0);
    c.cmdAddRemoveDOC->click();
    EXPECT_EQ(r.textos(), QStringList{u8("Atenção!!!\rDeseja realmente apagar a Imagem 'croqui'?")});
    r.responde(caixa::Yes);
    c.List1_0->setCurrentItem(c.List1_0->findItems("falsa.png", Qt::MatchExactly).front());
    c.cmdAddRemoveIMG->click();
    EXPECT_EQ(itens(c.List1_0), QStringList({"frente.png", "fundos.png"}));
    // No number yet: nothing audited.
    EXPECT_TRUE(auditorias().isEmpty());

    // The save hands the staged files to the new request.
    r.limpa();
    r.responde(caixa::Cancel); // the slip is not printed
    preenche();
    j->CmdDiversos_Click();
    ASSERT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 1) << r.textos().join("|").toStdString();
    const QDir pedido(QDir(raiz.path()).filePath(numeroSalvo()));
    EXPECT_TRUE(pedido.exists("IMG/PLG_frente.png"));
    EXPECT_TRUE(pedido.exists("IMG/PLG_fundos.png"));
    EXPECT_TRUE(pedido.exists("DOC/PLG_planta.pdf"));
    EXPECT_FALSE(staging.exists());

    // Loaded again: listed; from now on every change is audited.
    carrega();
    ASSERT_EQ(j->TxtNum_Requerimento->text(), numeroSalvo());
    j->tabela->setCurrentIndex(0);
    j->tabela->setCurrentIndex(8);
    EXPECT_EQ(itens(c.List1_0), QStringList({"frente.png", "fundos.png"}));
    adiciona(0, "lateral", fonte("lateral.jpg", true));
    adiciona(1, "contrato", fonte("contrato.pdf"));
    r.responde(caixa::Yes);
    c.List1_0->setCurrentRow(0);
    c.cmdAddRemoveIMG->click();
    EXPECT_EQ(auditorias(), QStringList({"508 " + numeroSalvo() + ": DOCUMENTO(CONTRATO) ADICIONADO FrmPedidoLigacao",
                                         "508 " + numeroSalvo() + ": IMAGEM(LATERAL) ADICIONADA FrmPedidoLigacao",
                                         "509 " + numeroSalvo() + ": IMAGEM(FRENTE.PNG) DELETEDA FrmPedidoLigacao"}));
}

TEST_F(AnexosPedido, WithoutARootTheTabSaysSoAndAddingFails)
{
    caixa::Roteiro r;
    j->vPastaArquivos.clear();
    j->tabela->setCurrentIndex(8);
    EXPECT_EQ(r.textos(), QStringList{u8("Pasta para salvar Arquivos não esta configurada. Verifique...!")});
    EXPECT_EQ(j->tabela->currentIndex(), 8);
    r.limpa();
    adiciona(0, "frente", fonte("frente.png", true));
    EXPECT_EQ(r.textos(), QStringList{"Erro ao subir Arquivo. Tente novamente!"});
}

// A link solicitation saved end to end by the hidden window: its request
// type and connection type, the customer's data where the window was
// empty, the note, and its uploads (only its own pictures and PDFs).
TEST_F(AnexosPedido, ALinkSolicitationIsSavedWithItsTypeItsNoteAndItsUploads)
{
    tipo(41, "LIGACAO DE ESGOTO", {{"emite_Conta", "N"}});
    insere(req(), "Pre_Orcamento", {{"cod_Requerimento", 41}, {"cod_tipo_ligacao", 2}, {"cod_servico_e_outros", 10},
                                    {"qtde", "1"}});
    insere(contas(), "Usuario", {{"Cod_ligacao", 57}, {"Nome", "JOSE DA SILVA"}, {"nome_proprietario", " JOSE "},
                                 {"situacao", "A"}, {"end_imo", 2}, {"num_imo", 42}, {"compl_imo", " FUNDOS "},
                                 {"Doc_CIC", "123.456.789-09"}, {"economia_dom", 1}, {"Tipo_Cobranca", 1},
                                 {"obs_ligacao", ""}, {"Hidrometro", "A12345"}});
    for (const char *n : {"57_a.jpg", "57_b.PDF", "570_c.jpg", "57_d.txt"}) {
        QFile f(QDir(link.path()).filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(n);
    }
    const db::Row usu = contas().query("SELECT * FROM Usuario WHERE cod_ligacao = 57").front();
    // A name kept from an earlier request stays.
    j->TxtNome_requerente->setText("MARIA");
    j->hide();

    caixa::Roteiro r;
    const bool salvo = j->dispararRequerimentoLink(usu, "  LIGACAO DE ESGOTO ", 2, 3, "  VAZAMENTO NA RUA  ", 0, true, 57);
    ASSERT_TRUE(salvo) << r.textos().join("|").toStdString();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("|").toStdString();
    EXPECT_FALSE(j->vViaLink);
    const db::Row q = req().query("SELECT * FROM Requerimento").front();
    EXPECT_EQ(q.integer("tipo_requerimento"), 41);
    EXPECT_EQ(q.text("nome_requerente").trimmed(), "MARIA");
    EXPECT_EQ(q.text("observacaoReq").trimmed(), "REQUERIDO VIA LINK DE AUTOATENDIMENTO | VAZAMENTO NA RUA");
    EXPECT_EQ(conta(req(), "SELECT cod_tipo_ligacao FROM Pedido_ligacao_Tipo"), 2);
    // The register's meter is not the new connection's.
    const db::Row pedido0 = req().query("SELECT Hidrometro, Diametro_Hidr FROM Pedido_Ligacao").front();
    EXPECT_EQ(pedido0.text("Hidrometro").trimmed(), "");
    EXPECT_EQ(pedido0.text("Diametro_Hidr").trimmed(), "");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento WHERE cod_servico_e_outros = 10"), 1);

    const QDir pedido(QDir(raiz.path()).filePath(numeroSalvo()));
    EXPECT_TRUE(pedido.exists("IMG/PLG_57_a.jpg"));
    EXPECT_TRUE(pedido.exists("DOC/PLG_57_b.PDF"));
    EXPECT_EQ(QDir(link.path()).entryList(QDir::Files, QDir::Name), QStringList({"570_c.jpg", "57_d.txt"}));
    EXPECT_EQ(auditorias(), QStringList({"508 " + numeroSalvo() + ": DOCUMENTO(57_A.JPG) ADICIONADO FrmPedidoLigacao",
                                         "508 " + numeroSalvo() + ": DOCUMENTO(57_B.PDF) ADICIONADO FrmPedidoLigacao"}));

    // Without uploads, or with solicitation 0, no file is taken.
    QFile f(QDir(link.path()).filePath("0_e.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    r.limpa();
    // The link's type is found in any case, not taken as the first active one.
    EXPECT_TRUE(j->dispararRequerimentoLink(usu, "Ligacao de Esgoto", 2, 1, "", 0, true, 0))
        << r.textos().join("|").toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.fileName()));
    EXPECT_EQ(conta(req(), "SELECT tipo_requerimento FROM Requerimento ORDER BY num_requerimento DESC LIMIT 1"), 41);
}

// The connection's correspondence line keeps the complement at 50
// characters, padded when shorter, so the CEP always begins at 153; an
// inactive connection type adds neither the type nor its pre-budget.
TEST_F(AnexosPedido, ALinkRequestKeepsTheCorrespondenceLayoutAndIgnoresAnInactiveType)
{
    req().exec("UPDATE Tipo_ligacao SET Situacao = 'I' WHERE cod_tipo_ligacao = 4");
    insere(contas(), "Usuario", {{"Cod_ligacao", 58}, {"Nome", "ANA"}, {"situacao", "A"}, {"end_imo", 2},
                                 {"num_imo", 5}, {"economia_dom", 1}, {"Tipo_Cobranca", 1}, {"obs_ligacao", ""}});
    const struct {
        int tamanho;
        QString esperado;
    } casos[] = {{50, QString(50, 'C')}, {5, QString(5, 'C') + QString(45, ' ')}};
    for (const auto &k : casos) {
        contas().exec("DELETE FROM dadosadicionaisusuario11");
        insere(contas(), "dadosadicionaisusuario11",
               {{"Cod_ligacao", 58}, {"Num_Requerimento", 0}, {"Data_ref_requerimento", ""}, {"Tipo_reg", 0},
                {"Tipo", "RUA"}, {"Logradouro", "DAS FLORES"}, {"Numero", 10}, {"Bairro", "CENTRO"},
                {"Municipio", "SEDE"}, {"Uf", "SP"}, {"Complemento", QString(k.tamanho, 'C')}, {"Cep", "12345678"}});
        const db::Row usu = contas().query("SELECT * FROM Usuario WHERE cod_ligacao = 58").front();
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        // The save is refused (no budget): the window keeps what the link wrote.
        j->Botao_Inserir = [](FrmPedidoLigacao &) {};
        j->dispararRequerimentoLink(usu, "", 4, 1, "", 0, false, 0);
        const QString linha = j->txtArray_EndCorresp->text();
        EXPECT_EQ(linha.left(5), "00058");
        EXPECT_EQ(linha.mid(152, 8), "12345678") << k.tamanho;
        EXPECT_EQ(linha.mid(102, 50), k.esperado) << k.tamanho;
        EXPECT_EQ(j->LstTipo_de_ligacao->count(), 0);
        EXPECT_EQ(j->TxtObservacaoReq->text(), "REQUERIDO VIA LINK DE AUTOATENDIMENTO");
        j->Limpar_Variaveis(1, 0);
    }
}

// The map window, played by registry entries that record each call: the
// customer's fill positions it, the save and the update store the position,
// the load positions it with mode 1.
TEST_F(AnexosPedido, TheSaveTheLoadAndTheUpdateMoveTheMapTheyServe)
{
    QStringList chamadas;
    QString servida;
    j->vUsaPelvora = true;
    registraAcaoValores("FrmExibePelvora", [&](const QStringList &v, QWidget *) {
        servida = v.value(0);
        chamadas << "abre";
    });
    registraAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                        [&](const QStringList &v, QWidget *) { chamadas << "posiciona " + v.join('|'); });
    registraAcaoValores("FrmExibePelvora.atualizarPosicaoReq",
                        [&](const QStringList &v, QWidget *) { chamadas << "guarda " + v.join('|'); });
    registraAcao("FrmExibePelvora.recompose", [&] { chamadas << "recompose"; });
    registraAcao("FrmExibePelvora.fecharJanela", [&] { chamadas << "fecha"; });
    registraAcaoValores("FrmExibePelvora.vvFormChamada",
                        [&](const QStringList &, QWidget *quem) { quem->setProperty("vvFormChamada", servida); });
    caixa::Roteiro r;
    j->cmdFuncoesPelvora_Click();
    ASSERT_TRUE(j->vvExibirPelvora);
    // The customer search's fill positions it on the customer's address.
    insere(contas(), "Usuario", {{"Cod_ligacao", 59}, {"Nome", "ANA"}, {"situacao", "A"}, {"end_imo", 2},
                                 {"num_imo", 42}, {"obs_ligacao", ""}});
    chamadas.clear();
    ASSERT_TRUE(j->PreencheTela_PedidoLigacao(true, contas().query("SELECT * FROM Usuario").front()));
    EXPECT_EQ(chamadas, QStringList{"posiciona |2|42|2"});
    j->Limpar_Variaveis(1, 0);
    preenche();
    chamadas.clear();
    r.responde(caixa::Cancel);
    j->CmdDiversos_Click();
    EXPECT_TRUE(chamadas.contains("guarda 4512|202403")) << chamadas.join(", ").toStdString();

    chamadas.clear();
    carrega();
    EXPECT_EQ(chamadas.last(), "posiciona " + numeroSalvo() + "|2|42|1") << chamadas.join(", ").toStdString();

    chamadas.clear();
    r.responde(caixa::Cancel);
    j->CmdDiversos_Click();
    EXPECT_TRUE(chamadas.contains("guarda 4512|202403")) << chamadas.join(", ").toStdString();
    limpaAcoes();
    requests::Registra();
}

// A declined situation warning and a debt-titling connection end the
// solicitation with no request, each after its own box; without any active
// connection request type it is refused with its message.
TEST_F(AnexosPedido, ARefusedSolicitationSavesNothingAndSaysSo)
{
    insere(contas(), "Usuario", {{"Cod_ligacao", 60}, {"Nome", "ANA"}, {"situacao", "C"}, {"end_imo", 2},
                                 {"num_imo", 5}, {"economia_dom", 1}, {"Tipo_Cobranca", 1}, {"obs_ligacao", ""}});
    const db::Row usu = contas().query("SELECT * FROM Usuario WHERE cod_ligacao = 60").front();
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString caixa;
    };
    const Caso casos[] = {
        {"situation declined", [] {}, u8("Atenção...! Este usuário está Cancelado. Deseja Prosseguir ?")},
        {"debt titling",
         [this] { insere(contas(), "DadosAdicionaisUsuario14", {{"Cod_Ligacao", 60}, {"Cod_Ligacao_Orig", 1}}); },
         u8("Essa ligação é um cadastro de TITULAÇÃO DE DÉBITOS!\rNão será possível realizar essa operação.")},
        {"no active type", [this] { req().exec("UPDATE Tipo_Requerimento SET situacao = 'I'"); },
         u8("Nenhum tipo de requerimento de ligação ativo. Verifique...!")},
    };
    for (const Caso &k : casos) {
        k.prepara();
        caixa::Roteiro r;
        r.responde(caixa::No);
        EXPECT_FALSE(j->dispararRequerimentoLink(usu, "LIGACAO DE AGUA", 2, 1, "", 0, false, 9)) << k.nome;
        EXPECT_TRUE(r.textos().contains(k.caixa)) << k.nome << " " << r.textos().join("|").toStdString();
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 0) << k.nome;
        EXPECT_FALSE(j->vViaLink) << k.nome;
    }
}
