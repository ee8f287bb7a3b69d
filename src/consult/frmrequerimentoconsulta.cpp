#include "consult/frmrequerimentoconsulta.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/trabalho.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::consulta {

namespace {

const QString kNomeConsulta = QStringLiteral("FrmRequerimentoConsulta");
const QString kTituloConsulta = QStringLiteral("Controle de Dados");

QLineEdit *caixaC(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    return e;
}

QPushButton *botaoC(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

QListWidget *listaC(QWidget *pai, const char *nome)
{
    auto *l = new QListWidget(pai);
    l->setObjectName(nome);
    return l;
}

} // namespace

FrmRequerimentoConsulta *FrmRequerimentoConsulta::Abre()
{
    auto *j = janelaMantida<FrmRequerimentoConsulta>(kNomeConsulta, [] { return new FrmRequerimentoConsulta; });
    mostraJanela(j);
    return j;
}

FrmRequerimentoConsulta *FrmRequerimentoConsulta::Consulta(const QString &numeroTela)
{
    FrmRequerimentoConsulta *j = Abre();
    j->Limpar_Variaveis();
    j->TxtNum_requerimento->setText(numeroTela.trimmed());
    j->Ve_se_existe();
    return j;
}

FrmRequerimentoConsulta::FrmRequerimentoConsulta()
{
    setObjectName(kNomeConsulta);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(" Consulta de requerimentos"));
    auto *raiz = new QVBoxLayout(this);

    Painel_0 = new QGroupBox(this);
    Painel_0->setObjectName("Painel_0");
    auto *cab = new QFormLayout(Painel_0);
    TxtNum_requerimento = caixaC(Painel_0, "TxtNum_requerimento");
    TxtNum_requerimento->setReadOnly(false);
    TxtData_requerimento = caixaC(Painel_0, "TxtData_requerimento");
    TxtTipo_Requerimento = caixaC(Painel_0, "TxtTipo_Requerimento");
    TxtSituacao = caixaC(Painel_0, "TxtSituacao");
    TxtData_CadContasConsumo = caixaC(Painel_0, "TxtData_CadContasConsumo");
    TxtId_Operador = caixaC(Painel_0, "TxtId_Operador");
    TxtTempoExecucao = caixaC(Painel_0, "TxtTempoExecucao");
    Label_AlteracaoNatureza = new QLabel(Painel_0);
    Label_AlteracaoNatureza->setObjectName("Label_AlteracaoNatureza");
    cab->addRow("No. requerimento:", TxtNum_requerimento);
    cab->addRow("Data:", TxtData_requerimento);
    cab->addRow("Requerimento:", TxtTipo_Requerimento);
    cab->addRow(QString::fromUtf8("Situação:"), TxtSituacao);
    cab->addRow("Envio CC: ", TxtData_CadContasConsumo);
    cab->addRow("Op:", TxtId_Operador);
    cab->addRow("Tempo exec.:", TxtTempoExecucao);
    cab->addRow(Label_AlteracaoNatureza);
    raiz->addWidget(Painel_0);

    tabela = new QTabWidget(this);
    tabela->setObjectName("tabela");
    const char *abas[] = {"Requerente", "Dados gerais", "Pedido lig.", "Dados técnicos", "Dados cad.",
                          "Alt. cadastral", "Revisão conta", "Pagto", "OS", "Tramit.", "Arquivos"};
    QVector<QWidget *> paginas;
    for (const char *a : abas) {
        auto *p = new QWidget(tabela);
        tabela->addTab(p, QString::fromUtf8(a));
        paginas << p;
    }
    auto *f0 = new QFormLayout(paginas[0]);
    TxtNome_requerente = caixaC(paginas[0], "TxtNome_requerente");
    TxtTelefone = caixaC(paginas[0], "TxtTelefone");
    TxtDoc_RG = caixaC(paginas[0], "TxtDoc_RG");
    TxtDoc_CIC = caixaC(paginas[0], "TxtDoc_CIC");
    TxtDoc_CNPJ = caixaC(paginas[0], "TxtDoc_CNPJ");
    Txtdocumentos_apresentados = caixaC(paginas[0], "Txtdocumentos_apresentados");
    TxtEnd_requerente = caixaC(paginas[0], "TxtEnd_requerente");
    Label_50 = new QLabel("Data de agendamento da OS:", paginas[0]);
    Label_50->setObjectName("Label_50");
    Label_51 = new QLabel("Data", paginas[0]);
    Label_51->setObjectName("Label_51");
    f0->addRow("Requerente:", TxtNome_requerente);
    f0->addRow("Telefone:", TxtTelefone);
    f0->addRow("RG:", TxtDoc_RG);
    f0->addRow("CPF:", TxtDoc_CIC);
    f0->addRow("CNPJ:", TxtDoc_CNPJ);
    f0->addRow("Documentos:", Txtdocumentos_apresentados);
    f0->addRow(QString::fromUtf8("Endereço:"), TxtEnd_requerente);
    f0->addRow(Label_50, Label_51);

    auto *f2 = new QVBoxLayout(paginas[2]);
    f2->addWidget(new QLabel(QString::fromUtf8("Serviço auxiliar:"), paginas[2]));
    lstservico_aux = listaC(paginas[2], "lstservico_aux");
    lstservico_aux->setSelectionMode(QAbstractItemView::MultiSelection);
    f2->addWidget(lstservico_aux);
    auto *f5 = new QVBoxLayout(paginas[5]);
    lstAltCadastral = listaC(paginas[5], "lstAltCadastral");
    f5->addWidget(lstAltCadastral);

    auto *f10 = new QGridLayout(paginas[10]);
    List1_0 = listaC(paginas[10], "List1_0");
    List1_0->setToolTip("Clique duas vezes para abrir a imagem");
    List1_1 = listaC(paginas[10], "List1_1");
    List1_1->setToolTip("Clique duas vezes para abrir o documento");
    TxtNomeImg = caixaC(paginas[10], "TxtNomeImg");
    TxtNomeImg->setReadOnly(false);
    TxtCamImg = caixaC(paginas[10], "TxtCamImg");
    TxtNomeDoc = caixaC(paginas[10], "TxtNomeDoc");
    TxtNomeDoc->setReadOnly(false);
    TxtCamDoc = caixaC(paginas[10], "TxtCamDoc");
    CmdbuscarImg = botaoC(paginas[10], "CmdbuscarImg", "Buscar");
    CmdbuscarDoc = botaoC(paginas[10], "CmdbuscarDoc", "Buscar");
    cmd_add_0 = botaoC(paginas[10], "cmd_add_0", "Adicionar");
    cmd_add_1 = botaoC(paginas[10], "cmd_add_1", "Adicionar");
    cmdAddRemoveIMG_2 = botaoC(paginas[10], "cmdAddRemoveIMG_2", "Apagar");
    cmdAddRemoveDOC_3 = botaoC(paginas[10], "cmdAddRemoveDOC_3", "Apagar");
    Image1 = new QLabel(paginas[10]);
    Image1->setObjectName("Image1");
    f10->addWidget(new QLabel("IMAGENS", paginas[10]), 0, 0);
    f10->addWidget(List1_0, 1, 0, 1, 3);
    f10->addWidget(new QLabel("Nome Imagem:", paginas[10]), 2, 0);
    f10->addWidget(TxtNomeImg, 2, 1);
    f10->addWidget(TxtCamImg, 3, 0, 1, 2);
    f10->addWidget(CmdbuscarImg, 3, 2);
    f10->addWidget(cmd_add_0, 4, 1);
    f10->addWidget(cmdAddRemoveIMG_2, 4, 2);
    f10->addWidget(new QLabel("DOCUMENTOS", paginas[10]), 5, 0);
    f10->addWidget(List1_1, 6, 0, 1, 3);
    f10->addWidget(new QLabel("Nome Documento:", paginas[10]), 7, 0);
    f10->addWidget(TxtNomeDoc, 7, 1);
    f10->addWidget(TxtCamDoc, 8, 0, 1, 2);
    f10->addWidget(CmdbuscarDoc, 8, 2);
    f10->addWidget(cmd_add_1, 9, 1);
    f10->addWidget(cmdAddRemoveDOC_3, 9, 2);
    f10->addWidget(Image1, 0, 3, 10, 1);
    raiz->addWidget(tabela);

    auto *botoes = new QHBoxLayout;
    CmdLocalizar = botaoC(this, "CmdLocalizar", "&Localizar");
    CmdAddRequerinte = botaoC(this, "CmdAddRequerinte", "&Add Requerente");
    CmdEtiqueta = botaoC(this, "CmdEtiqueta", "Imprimir &Etiqueta");
    CmdFinalizar = botaoC(this, "CmdFinalizar", "&Finalizar");
    for (QPushButton *b : {CmdLocalizar, CmdAddRequerinte, CmdEtiqueta, CmdFinalizar})
        botoes->addWidget(b);
    raiz->addLayout(botoes);

    connect(tabela, &QTabWidget::currentChanged, this, &FrmRequerimentoConsulta::Tabela_Click);
    connect(cmd_add_0, &QPushButton::clicked, this, [this] { cmd_add_Click(0); });
    connect(cmd_add_1, &QPushButton::clicked, this, [this] { cmd_add_Click(1); });
    connect(cmdAddRemoveIMG_2, &QPushButton::clicked, this, [this] { cmdAddRemove_Click(0); });
    connect(cmdAddRemoveDOC_3, &QPushButton::clicked, this, [this] { cmdAddRemove_Click(1); });
    connect(CmdbuscarImg, &QPushButton::clicked, this, [this] { Busca_Arquivo(1); });
    connect(CmdbuscarDoc, &QPushButton::clicked, this, [this] { Busca_Arquivo(2); });
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmRequerimentoConsulta::CmdFinalizar_Click);
    connect(TxtNum_requerimento, &QLineEdit::textChanged, this,
            [this](const QString &t) { CmdAddRequerinte->setVisible(!t.isEmpty()); });
    Form_Load();
}

void FrmRequerimentoConsulta::Form_Load()
{
    controle_ = LeControleConsulta(ConexaoContas());
    vDirArquivos = LeControle("ARQUIVO", 1);
    vNomeTemp = ChaveTemporaria(QDateTime::currentDateTime(), NumeroEstacao(), QCoreApplication::applicationPid());
    servicos_ = Enche_List(ConexaoContas(), controle_.vNivelIntegSist);
    for (const ServicoAux &s : servicos_)
        lstservico_aux->addItem(s.linha);
    Limpar_Variaveis();
}

void FrmRequerimentoConsulta::Limpar_Variaveis()
{
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    lstAltCadastral->clear();
    lstservico_aux->clearSelection();
    Label_AlteracaoNatureza->hide();
    Label_50->hide();
    Label_51->hide();
    Label_51->setText("Data");
    CmdEtiqueta->hide();
    CmdAddRequerinte->hide();
    for (int aba = 2; aba <= 6; ++aba)
        tabela->setTabVisible(aba, false);
    comRequerimento_ = false;
}

void FrmRequerimentoConsulta::Ve_se_existe()
{
    const auto chave = ChaveDoNumero(TxtNum_requerimento->text());
    if (!chave)
        return;
    db::Connection &req = ConexaoRequerimento();
    db::Connection &contas = ConexaoContas();
    const db::Rows r = req.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                 {chave->num, chave->dataRef});
    if (!r.isEmpty()) {
        const db::Row &q = r.front();
        AuditaConsulta(contas, TxtNum_requerimento->text(), kNomeConsulta);
        const int anterior = int(q.integer("tipo_requerimentoAnt"));
        if (anterior != 0) {
            const db::Rows t = req.query("SELECT Descricao FROM Tipo_Requerimento WHERE cod_requerimento = ?", {anterior});
            if (!t.isEmpty()) {
                Label_AlteracaoNatureza->setText(QString::fromUtf8("* Com alteração de natureza.  Anterior: ") +
                                                 t.front().text("Descricao"));
                Label_AlteracaoNatureza->show();
            }
        } else {
            Label_AlteracaoNatureza->hide();
        }
        TxtData_requerimento->setText(TextoDataRequerimento(q.dateTime("data_requerimento")));
        const QString envio = TextoDataCadContas(q.dateTime("Data_CadContasConsumo"));
        if (!envio.isEmpty())
            TxtData_CadContasConsumo->setText(envio);
        TxtId_Operador->setText(q.text("id_operador").toUpper().trimmed());
        TxtNome_requerente->setText(q.text("nome_requerente").trimmed());
        QString fone = q.text("telefone").trimmed();
        if (!q.text("telefone_celular_requerente").trimmed().isEmpty())
            fone += " CELULAR: " + q.text("telefone_celular_requerente").trimmed();
        TxtTelefone->setText(fone);
        TxtDoc_RG->setText(q.text("doc_Rg").trimmed());
        TxtDoc_CIC->setText(q.text("Doc_CIC").trimmed());
        TxtDoc_CNPJ->setText(q.text("Doc_CNPJ").trimmed());
        Txtdocumentos_apresentados->setText(q.text("documentos_apresentados").trimmed());
        const bool agenda = MostraAgendamento(q.dateTime("data_agendamentoOS"), QDate::currentDate());
        Label_50->setVisible(agenda);
        Label_51->setVisible(agenda);
        Label_51->setText(agenda ? q.dateTime("data_agendamentoOS").toString("dd/MM/yyyy") : QString("Data"));
        const db::Rows tipo = req.query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ?",
                                        {q.integer("Tipo_requerimento")});
        if (tipo.isEmpty()) {
            caixa::Beep();
            caixa::MsgBox("Erro na procura do tipo de requerimento. Verifique...!", caixa::Critico, kTituloConsulta);
            Limpar_Variaveis();
            return;
        }
        TxtTipo_Requerimento->setText(tipo.front().text("Descricao").trimmed());
        TxtTempoExecucao->setText(TextoTempoExecucao(tipo.front().text("TempoExecucao")));
        const QString endereco = TextoEnderecoRequerente(contas, q);
        if (!endereco.isEmpty())
            TxtEnd_requerente->setText(endereco);
        const int situacao = int(q.integer("Situacao"));
        if (const auto texto = TextoSituacao(situacao, LeEstadoConsulta(req, chave->num, chave->dataRef, situacao)))
            TxtSituacao->setText(*texto);
        if (tipo.front().integer("tipo") == 0) {
            const QStringList linhas = LinhasAltCadastral(contas, LeItensAltCad(req, chave->num, chave->dataRef),
                                                          servicos_, estado().ParamControle148);
            if (!linhas.isEmpty()) {
                tabela->setTabVisible(5, true);
                lstAltCadastral->addItems(linhas);
            }
        }
        if (!q.text("cod_ligacao").trimmed().isEmpty() && q.integer("cod_ligacao") != 0)
            CmdEtiqueta->show();
        comRequerimento_ = true;
    }
    tabela->setCurrentIndex(1);
    tabela->setCurrentIndex(0);
}

QString FrmRequerimentoConsulta::chaveAnexos() const
{
    const QString n = TxtNum_requerimento->text();
    return n.trimmed().isEmpty() ? vNomeTemp : n;
}

void FrmRequerimentoConsulta::Tabela_Click(int aba)
{
    if (aba != 10)
        return;
    if (vDirArquivos.isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Pasta para salvar Arquivos não esta configurada. Verifique...!"),
                      caixa::Informacao, kTituloConsulta);
        tabela->setCurrentIndex(0);
        return;
    }
    Image1->clear();
    TxtCamImg->clear();
    TxtCamDoc->clear();
    listaAnexos();
}

void FrmRequerimentoConsulta::listaAnexos()
{
    List1_0->clear();
    List1_1->clear();
    List1_0->addItems(ListaAnexos(vDirArquivos, chaveAnexos(), TipoAnexo::Imagem));
    List1_1->addItems(ListaAnexos(vDirArquivos, chaveAnexos(), TipoAnexo::Documento));
}

void FrmRequerimentoConsulta::Busca_Arquivo(int tipo)
{
    const QString caminho = caixa::ArquivoAbrir(QString(), "Todos Arquivos (*.*)");
    if (caminho.isEmpty())
        return;
    (tipo == 1 ? TxtCamImg : TxtCamDoc)->setText(caminho);
}

void FrmRequerimentoConsulta::auditaAnexo(TipoAnexo tipo, bool adicionado, const QString &nome)
{
    if (!comRequerimento_)
        return;
    Grava_AuditoriaEm(ConexaoContas(), "0", adicionado ? "508" : "509", " ", " ", " ",
                      QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                      TextoAuditoriaAnexo(TxtNum_requerimento->text(), tipo, adicionado, nome), "0", "N",
                      estado().DadosOperador.left(10), QCoreApplication::applicationName(), kNomeConsulta);
}

void FrmRequerimentoConsulta::cmd_add_Click(int indice)
{
    const TipoAnexo tipo = indice == 0 ? TipoAnexo::Imagem : TipoAnexo::Documento;
    QLineEdit *nome = indice == 0 ? TxtNomeImg : TxtNomeDoc;
    QLineEdit *caminho = indice == 0 ? TxtCamImg : TxtCamDoc;
    const QString nomeDigitado = nome->text();
    const ResultadoAnexo r = AdicionaAnexo(vDirArquivos, chaveAnexos(), tipo, nomeDigitado, caminho->text(), [&] {
        return caixa::MsgBox(QString::fromUtf8("Já existe um arquivo com este nome. Deseja substituí-lo?"),
                             caixa::SimNao, kTituloConsulta) == caixa::Yes;
    });
    switch (r) {
    case ResultadoAnexo::SemNome:
        caixa::MsgBox(indice == 0 ? "Favor, preencha o nome da imagem" : "Favor, preencha o nome do documento",
                      caixa::Critico, kTituloConsulta);
        return;
    case ResultadoAnexo::SemOrigem:
    case ResultadoAnexo::Mantido:
        return;
    case ResultadoAnexo::NomeRecusado:
        caixa::MsgBox(QString::fromUtf8("Nome de arquivo inválido: use apenas letras, números e espaços."),
                      caixa::Critico, kTituloConsulta);
        return;
    case ResultadoAnexo::Falhou:
        caixa::Beep();
        caixa::MsgBox("Erro ao subir Arquivo. Tente novamente!", caixa::Critico, kTituloConsulta);
        return;
    case ResultadoAnexo::Gravado:
        break;
    }
    listaAnexos();
    if (indice == 0)
        Image1->clear();
    nome->clear();
    caminho->clear();
    auditaAnexo(tipo, true, nomeDigitado);
}

void FrmRequerimentoConsulta::cmdAddRemove_Click(int indice)
{
    const TipoAnexo tipo = indice == 0 ? TipoAnexo::Imagem : TipoAnexo::Documento;
    QListWidget *lista = indice == 0 ? List1_0 : List1_1;
    const QString nome = lista->currentItem() ? lista->currentItem()->text() : QString();
    if (nome.trimmed().isEmpty())
        return;
    caixa::Beep();
    const QString pergunta = indice == 0 ? "Deseja realmente apagar a Imagem '" : "Deseja realmente apagar o documento '";
    if (caixa::MsgBox(QString::fromUtf8("Atenção!!!\r") + pergunta + nome + "'?", caixa::SimNao, kTituloConsulta) !=
        caixa::Yes)
        return;
    ApagaAnexo(vDirArquivos, chaveAnexos(), tipo, nome);
    listaAnexos();
    if (indice == 0)
        Image1->clear();
    (indice == 0 ? TxtNomeImg : TxtNomeDoc)->clear();
    (indice == 0 ? TxtCamImg : TxtCamDoc)->clear();
    auditaAnexo(tipo, false, nome);
}

void FrmRequerimentoConsulta::CmdFinalizar_Click()
{
    caixa::Beep();
    if (QWidget *quadro = parentWidget())
        quadro->close();
    close();
}

} // namespace rq::consulta
