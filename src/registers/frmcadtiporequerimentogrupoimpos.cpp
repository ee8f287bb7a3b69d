/*
 * Supplies what the base window JanelaCadastro needs to keep the filter groups: the table
 * definition, the messages and a multiple-choice list of districts. The list is filled from the
 * accounts database, each item carrying its district code in Qt::UserRole. Showing a group selects
 * the items whose codes it holds, and saving gathers the selected codes again. The extras hooks
 * return functions that write or delete the district rows on the connection they are given.
 */
#include "registers/frmcadtiporequerimentogrupoimpos.h"
#include "registers/gruposimpressao.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "common/estado/estado.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

namespace rq::registers {

// Built once, on the first call, and returned by reference after that, so the constructor and the
// hooks work from one definition.
const Definicao &FrmcadTipoRequerimentoGrupoImpOS::definicaoGrupoFiltro()
{
    static const Definicao d = [] {
        Definicao d;
        d.tabela = "GrupoImpressaoFiltro_OS";
        d.requerim = true;
        d.colCodigo = "Cod_grupoOSFiltro";
        d.colNome = "Descricao";
        d.largura = 20; // the column's width
        d.digitos = 4;
        d.chaveUnica = true;
        d.maiorCodigo = kMaiorCodigoGrupo;
        d.limiteTecla = 20;
        d.auditados = {{"Descricao", "descricao"}};
        d.opInsere = 468;
        d.opAltera = 469;
        d.opExclui = 470;
        d.opImprime = 471;
        return d;
    }();
    return d;
}

// The number is spelled out in the text and not taken from kMaiorCodigoGrupo, so a change of that
// limit needs a change here too.
static QString limiteGrupos()
{
    return u("Limite de 99 grupos atingido: não é possível cadastrar um novo grupo. Verifique...!");
}

static Textos textosGrupoFiltro()
{
    const QString indicar = u("É necessário indicar a descrição do grupo...!");
    const QString ja = u("Grupo já cadastrado. Verifique...!");
    Textos t;
    t.nomeInvalido = indicar;
    t.iconeNomeInvalido = caixa::Informacao;
    t.jaCadastrado = ja;
    t.iconeJaCadastrado = caixa::Exclamacao;
    t.selecioneExcluir = indicar;
    t.iconeSelecioneExcluir = caixa::Informacao;
    t.naoCadastrado = u("Grupo não cadastrado...!");
    t.nomeVazioAlterar = indicar;
    t.naoEncontrado = u("Grupo não encontrado, verifique...!");
    t.jaCadastradoInsere = ja;
    t.semCodigo = limiteGrupos();
    t.tabelaVazia = u("Nenhum registro para impressão...!");
    t.renomeiaPergunta = u("Digite a nova descrição:");
    t.renomeiaTitulo = u("Alteração da descrição");
    t.renomeiaJaCadastrado = ja;
    return t;
}

FrmcadTipoRequerimentoGrupoImpOS::FrmcadTipoRequerimentoGrupoImpOS()
    : JanelaCadastro("FrmcadTipoRequerimentoGrupoImpOS", u("Filtro para impressão da OS"), definicaoGrupoFiltro(),
                     textosGrupoFiltro(), "Cmbdescricao", {}, u("Descrição:"))
{
    lblcod->setObjectName("lblCod_grupoOSFiltro");
    // Called from this constructor because virtual calls made while the base constructor runs
    // would not yet reach the overrides below.
    Form_Load();
    resize(qMax(width(), 620), qMax(height(), 460));
}

QString FrmcadTipoRequerimentoGrupoImpOS::pastaRelatorio() const { return estado().DirExe_Requerimento; }

// LstBairro is null until this hook has run, and the other hooks use it without a test, so it has
// to come first.
void FrmcadTipoRequerimentoGrupoImpOS::montaAtributos(QGridLayout *grade, int linha)
{
    LstBairro = new QListWidget(this);
    LstBairro->setObjectName("LstBairro");
    LstBairro->setSelectionMode(QAbstractItemView::MultiSelection);
    LstBairro->setMinimumHeight(260);
    grade->addWidget(new QLabel("Bairro:", this), linha, 0, Qt::AlignTop);
    grade->addWidget(LstBairro, linha, 1, 1, 2);
}

void FrmcadTipoRequerimentoGrupoImpOS::encheListas()
{
    LstBairro->clear();
    for (const Linha &l : linhasBairrosFiltro(*estado().Conexao_Contas)) {
        // Passing the list as parent both appends the item and gives the list its ownership.
        auto *it = new QListWidgetItem(l.texto, LstBairro);
        it->setData(Qt::UserRole, l.codigo);
    }
}

void FrmcadTipoRequerimentoGrupoImpOS::limpaAtributos(bool mudanca)
{
    Q_UNUSED(mudanca)
    LstBairro->clearSelection();
}

// Each item is set either way, so no clearing is needed first: with members 3 and 7, items 3 and 7
// become selected and item 1 is deselected.
void FrmcadTipoRequerimentoGrupoImpOS::mostraLinha(const db::Row &r)
{
    const QVector<qint64> membros = bairrosGrupoFiltro(conexao(definicao()), r.integer("Cod_grupoOSFiltro"));
    for (int i = 0; i < LstBairro->count(); ++i)
        LstBairro->item(i)->setSelected(membros.contains(LstBairro->item(i)->data(Qt::UserRole).toLongLong()));
}

QVector<qint64> FrmcadTipoRequerimentoGrupoImpOS::bairrosEscolhidos() const
{
    QVector<qint64> out;
    for (int i = 0; i < LstBairro->count(); ++i)
        if (LstBairro->item(i)->isSelected())
            out << LstBairro->item(i)->data(Qt::UserRole).toLongLong();
    return out;
}

bool FrmcadTipoRequerimentoGrupoImpOS::confereEscolhas(bool inserindo)
{
    if (!inserindo)
        return true;
    qint64 maior = 0;
    Protecao p;
    // A failed read must stop the insert, since maior would still be 0 and would pass the test
    // below.
    if (!p([&] {
            db::Connection &c = conexao(definicao());
            maior = c.scalar("SELECT COALESCE(MAX(Cod_grupoOSFiltro), 0) FROM " + tabReq(c, "GrupoImpressaoFiltro_OS"),
                             {}, 0)
                        .toLongLong();
        }))
        return false;
    // The largest code is tested, not the number of groups: 98 lets the insert go on, 99 stops it.
    if (maior >= kMaiorCodigoGrupo) {
        caixa::MsgBox(limiteGrupos(),
                      caixa::Critico, u("Controle de Cadastro"));
        focaNome();
        return false;
    }
    return true;
}

QString FrmcadTipoRequerimentoGrupoImpOS::textoAuditoria(qint64 codigo) const
{
    // The insert's row gives the code in three digits, the others in four.
    const int digitos = temLinha() ? 4 : 3;
    // Code 7 becomes "007 - name" without a current row and "0007 - name" with one.
    return QString::number(codigo).rightJustified(digitos, '0') + " - " + nomeGravado();
}

Extras FrmcadTipoRequerimentoGrupoImpOS::extrasInsere()
{
    const QVector<qint64> bairros = bairrosEscolhidos();
    // The chosen codes are copied into the function, so it does not read the widgets when it runs
    // later.
    return [bairros](db::Connection &c, qint64 codigo) { gravaBairrosGrupoFiltro(c, codigo, bairros); };
}

Extras FrmcadTipoRequerimentoGrupoImpOS::extrasAltera()
{
    const QVector<qint64> bairros = bairrosEscolhidos();
    return [bairros](db::Connection &c, qint64 codigo) { gravaBairrosGrupoFiltro(c, codigo, bairros); };
}

Extras FrmcadTipoRequerimentoGrupoImpOS::extrasExclui()
{
    return [](db::Connection &c, qint64 codigo) {
        excluiBairrosGrupoFiltro(c, codigo);
        esqueceItemOperadores(c, ItFiltro, codigo);
    };
}

void FrmcadTipoRequerimentoGrupoImpOS::subRelatorios()
{
    const Estado &e = estado();
    // Data files 0 and 1 are set while AnexoBairro is selected; the empty name afterwards ends
    // that selection, so later settings do not land in the subreport.
    RptPrint.setSubreportToChange("AnexoBairro");
    RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "BAIRRO"));
    RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "GrupoImpressaoFiltro_OStipo"));
    RptPrint.setSubreportToChange({});
}

} // namespace rq::registers
