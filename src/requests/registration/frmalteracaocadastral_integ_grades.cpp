// The re-registration grid, the additional-data grid and the attachments
// of FrmAlteracaoCadastral_Integ.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/registration/altcad.h"
#include "requests/registration/anexos_ligacao.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace rq {

namespace {

// Connects the window's events to three helpers, gradeRecad, gradeDados and anexos_, which do the
// grid and attachment work. ligaGrades hands them the form's controls, so it has to run after
// setupUi and before the other methods. Most methods then just forward an event, adding the
// connection code read from TxtCod_Ligacao at that moment where the helper needs it. Data comes
// back two ways: Checa_AlteracaoRecad copies the re-registration changes into the vRecad members,
// and the two Texto methods turn grid contents into text for the record being saved.
const char *kTituloGrades = "Controle de Dados";

} // namespace

// ---- wiring ----

void FrmAlteracaoCadastral_Integ::ligaGrades()
{
    gradeRecad.Liga(gridRecad, cmbRecad, cmdGerarDadosRecad);
    gradeDados.Liga(gradeDadosAdicionais, Text1, Combo2, txtMemorando);
    // The braces fill the structure by position. Several neighbours have the same type, so
    // swapping two of them, such as ListImg_0 and ListImg_1, would still compile and send files to
    // the wrong list.
    anexos_.c = {ListImg_0, ListImg_1, TxtCamImg, TxtCamDoc, Txt_nomeImg, TxtNomeDoc, Image1,
                 cmd_add_0, cmd_add_1, cmdAddRemoveIMG, cmdAddRemoveDOC, CmdBuscarImg, CmdBuscarArq};
    // These lambdas read the folder and the connection code when they are called, not now, so
    // later changes to either are seen. They capture the window, which must outlive any call made
    // through them.
    anexos_.raiz = [this] { return config.pastaArquivos; };
    anexos_.ligacao = [this] { return TxtCod_Ligacao->text(); };
    anexos_.audita = [this](bool imagem, bool adicionado, const QString &nome) {
        return auditaAnexo(imagem, adicionado, nome);
    };
    // With edit triggers off, Qt opens no editor of its own in a cell; values are entered through
    // the controls given to Liga above.
    for (QTableWidget *g : {gridRecad, gradeDadosAdicionais}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    connect(gridRecad, &QTableWidget::cellClicked, this, &FrmAlteracaoCadastral_Integ::gridRecad_Click);
    // Qt passes the new cell first and the previous one after it, with -1 where there is no cell.
    connect(gridRecad, &QTableWidget::currentCellChanged, this, [this](int linha, int coluna, int antes, int colAntes) {
        gradeRecad.MudaCelula(linha, coluna, antes, colAntes);
    });
    connect(cmdGerarDadosRecad, &QPushButton::clicked, this, &FrmAlteracaoCadastral_Integ::cmdGerarDadosRecad_Click);
    connect(gradeDadosAdicionais, &QTableWidget::cellClicked, this,
            &FrmAlteracaoCadastral_Integ::gradeDadosAdicionais_Click);
    // activated fires only when the user picks an entry, so filling Combo2 from code does not run
    // Combo2_Click.
    connect(Combo2, &QComboBox::activated, this, &FrmAlteracaoCadastral_Integ::Combo2_Click);
    anexos_.conecta(this);
}

// Returning true swallows the event. Whatever the first two tests don't take, including other
// events of cmbRecad, goes on to gradeDados.
bool FrmAlteracaoCadastral_Integ::filtraGrades(QObject *obj, QEvent *ev)
{
    if (obj == gridRecad)
        return gradeRecad.Filtra(obj, ev);
    if (obj == cmbRecad && ev->type() == QEvent::FocusOut && cmbRecad->isVisible()) {
        // Opening the list's own popup, or switching to another window, also takes the focus away.
        // Neither means the clerk has left the field, so SaiLista is not called for them. The cast
        // is valid because the type was tested just before.
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason)
            cmbRecad_LostFocus();
        return false;
    }
    return gradeDados.Filtra(obj, ev);
}

// ---- re-registration grid ----

void FrmAlteracaoCadastral_Integ::MontaGrid_Recad()
{
    gradeRecad.Monta();
}

void FrmAlteracaoCadastral_Integ::PreencheGrid_Recad()
{
    // Text that is empty or not a number converts to 0, while " 123 " gives 123.
    gradeRecad.Preenche(TxtCod_Ligacao->text().trimmed().toLongLong());
}

void FrmAlteracaoCadastral_Integ::gridRecad_Click(int linha, int coluna)
{
    gradeRecad.Clique(linha, coluna);
}

void FrmAlteracaoCadastral_Integ::gridRecad_KeyPress(QChar tecla)
{
    gradeRecad.Tecla(tecla);
}

void FrmAlteracaoCadastral_Integ::cmbRecad_LostFocus()
{
    gradeRecad.SaiLista();
}

bool FrmAlteracaoCadastral_Integ::Checa_AlteracaoRecad()
{
    recad::Alteracoes a;
    // If the guarded call fails before assigning, these one-element lists remain, so the four
    // vRecad lists still have equal lengths.
    a.campos = a.titulos = a.valores = a.textos = QStringList{QString()};
    Protecao p;
    p([&] { a = gradeRecad.Alteracoes(ConexaoContas()); });
    // The result is kept in members because pedidoGravado and TextoRecadastro read it later
    // without comparing the grid again. Run this check after the last edit and before saving.
    vRecadAlterado = a.alterado;
    vRecadCampos = a.campos;
    vRecadTitulos = a.titulos;
    vRecadValores = a.valores;
    vRecadTextos = a.textos;
    return vRecadAlterado;
}

QString FrmAlteracaoCadastral_Integ::TextoRecadastro() const
{
    QVector<altcad::CampoRecad> campos;
    // vRecadCampos sets the number of entries. value(i) returns an empty string when one of the
    // other lists is shorter, where at(i) would go out of range.
    for (int i = 0; i < vRecadCampos.size(); ++i)
        campos.append({vRecadCampos.at(i), vRecadTitulos.value(i), vRecadValores.value(i), vRecadTextos.value(i)});
    return altcad::Recadastro(campos);
}

void FrmAlteracaoCadastral_Integ::GeraDadosRecadastramento(const QString &codLigacao)
{
    Protecao p;
    recad::ResultadoGeracao r;
    // A failed call leaves here, with vDataHoraRecad unchanged and no further message from this
    // method.
    if (!p([&] {
            r = recad::GeraDadosRecadastramento(ConexaoContas(), codLigacao.trimmed().toLongLong(), config.cicloRecad,
                                                vMesReferencia, QDateTime::currentDateTime());
        }))
        return;
    // The pending generation may belong to another connection, so the message shows
    // r.ligacaoPendente and not the code on screen.
    if (r.geracao == recad::Geracao::Pendente) {
        caixa::MsgBox(u("Já existe um recadastramento gerado e ainda não gravado neste ciclo, para a ligação ") +
                          QString::number(r.ligacaoPendente) +
                          u(". Grave ou cancele o requerimento dessa ligação antes de gerar outro."),
                      caixa::Exclamacao, kTituloGrades);
        return;
    }
    // Only a stored generation changes the time stamp; after other results the earlier value
    // stays.
    if (r.geracao == recad::Geracao::Gravada)
        vDataHoraRecad = r.dataHora;
}

void FrmAlteracaoCadastral_Integ::cmdGerarDadosRecad_Click()
{
    // Generation comes first so that the refill can pick up the new data. It returns nothing, so
    // the grid is rebuilt and refilled even when it failed or found a pending one.
    GeraDadosRecadastramento(TxtCod_Ligacao->text());
    MontaGrid_Recad();
    PreencheGrid_Recad();
    // The button stays while nothing was generated.
    if (gradeRecad.atual)
        cmdGerarDadosRecad->hide();
}

// ---- additional-data grid ----

void FrmAlteracaoCadastral_Integ::PreencheGradeDadosAdicionais()
{
    gradeDados.Preenche();
}

void FrmAlteracaoCadastral_Integ::gradeDadosAdicionais_Click()
{
    gradeDados.Clique();
}

void FrmAlteracaoCadastral_Integ::gradeDadosAdicionais_KeyDown()
{
    gradeDados.TeclaGrade();
}

void FrmAlteracaoCadastral_Integ::EditaCelulaDadosAdicionais()
{
    gradeDados.Edita();
}

void FrmAlteracaoCadastral_Integ::Text1_KeyPress(int tecla)
{
    gradeDados.TeclaLinha(tecla);
}

void FrmAlteracaoCadastral_Integ::Text1_LostFocus()
{
    gradeDados.SaiLinha();
}

void FrmAlteracaoCadastral_Integ::Combo2_Click()
{
    gradeDados.EscolheLista();
}

void FrmAlteracaoCadastral_Integ::Combo2_LostFocus()
{
    gradeDados.SaiLista();
}

void FrmAlteracaoCadastral_Integ::txtMemorando_LostFocus()
{
    gradeDados.SaiMemo();
}

bool FrmAlteracaoCadastral_Integ::ValidaDadoAdicional(int linha)
{
    // The row's check also receives the connection number, which is 0 when the box is empty.
    return gradeDados.Valida(linha, TxtCod_Ligacao->text().trimmed().toLongLong());
}

void FrmAlteracaoCadastral_Integ::marcaSimNaoDA(int linha, const QString &glifo)
{
    gradeDados.MarcaSimNao(linha, glifo);
}

QString FrmAlteracaoCadastral_Integ::TextoDadosAdicionais() const
{
    // Reads the grid's rows as they stand at the call, so edits made after it are not in the text.
    return altcad::DadosAdicionais(gradeDados.Linhas());
}

// ---- attachments ----

QString FrmAlteracaoCadastral_Integ::pegatipo(const QString &arquivo) const
{
    return anexolig::pegatipo(arquivo);
}

void FrmAlteracaoCadastral_Integ::DeleteFile(const QString &caminho)
{
    anexos_.DeleteFile(caminho);
}

void FrmAlteracaoCadastral_Integ::Lista_Imagens()
{
    anexos_.Lista_Imagens();
}

void FrmAlteracaoCadastral_Integ::Lista_Documentos()
{
    anexos_.Lista_Documentos();
}

void FrmAlteracaoCadastral_Integ::CmdbuscarImg_Click()
{
    // Busca_Arquivo takes 1 for images and 2 for documents, unlike Apaga, which takes true for
    // images and false for documents.
    anexos_.Busca_Arquivo(1);
}

void FrmAlteracaoCadastral_Integ::CmdBuscarArq_Click()
{
    anexos_.Busca_Arquivo(2);
}

// Reached from anexos_ through the audita function set in ligaGrades; the result of the audit
// write goes back to that caller.
bool FrmAlteracaoCadastral_Integ::auditaAnexo(bool imagem, bool adicionado, const QString &nome)
{
    const QString ligacao = TxtCod_Ligacao->text().trimmed();
    // An added file is logged under "508" and a removed one under "509". In the format, MM is the
    // month and mm the minute, and hh runs from 00 to 23 as there is no AM/PM marker.
    return Grava_Auditoria(ligacao, adicionado ? "508" : "509", {}, {}, {},
                           QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                           anexolig::TextoAuditoria(imagem, adicionado, nome, ligacao, vNumRequerimento,
                                                    vRefRequerimento));
}

void FrmAlteracaoCadastral_Integ::cmd_add_Click(int indice)
{
    anexos_.cmd_add_Click(indice);
}

void FrmAlteracaoCadastral_Integ::cmdAddRemoveIMG_Click()
{
    anexos_.Apaga(true);
}

void FrmAlteracaoCadastral_Integ::cmdAddRemoveDOC_Click()
{
    anexos_.Apaga(false);
}

void FrmAlteracaoCadastral_Integ::ListImg_Click(int indice)
{
    anexos_.ListImg_Click(indice);
}

void FrmAlteracaoCadastral_Integ::ListImg_DblClick(int indice)
{
    anexos_.ListImg_DblClick(indice);
}

} // namespace rq
