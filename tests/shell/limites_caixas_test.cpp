// Every editable text box of every window the registry opens has an explicit
// limit (a length, a validator or a mask), so nothing a clerk types reaches a
// column it does not fit. Boxes whose text goes nowhere near a column are
// listed below with the reason.

#include "inicio_support.h"
#include "support/janelas_registradas.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

using namespace rq;

namespace {

struct TextoLivre {
    const char *caixa; // object name
    const char *motivo;
};

const TextoLivre kTextoLivre[] = {
    {"qt_spinbox_lineedit", "the line of a spin or date box: its range is the limit"},
};

// Boxes of windows built before this check that have not yet been given
// their column's limit, by window. Named one by one so that any new box
// without a limit fails; the list only shrinks.
struct Pendentes {
    const char *janela;
    const char *caixas;
};

const Pendentes kPendentes[] = {
    {"FrmAlteracaoCadastral",
         "TxtParcelas TxtValorEntrada TxtVr_parcelas Txtdesconto Txtobservacao"},
    {"FrmAlteracaoCadastral_Integ",
         "CmbEnd_requerente Cmbend_servico MskDataAgendamentoOS Text1 TxtAlt_Nome "
         "TxtAlt_Nome_Proprietario TxtAreaConstruida TxtCamDoc TxtCamImg TxtCod_Ligacao TxtCompl_Corr "
         "TxtCompl_imo TxtDiametro_Hidr TxtDoc_RG TxtDoc_RG_Alt TxtDoc_RG_Alt_prop TxtHidrometro "
         "TxtNomeDoc TxtNome_requerente TxtObsConta TxtObs_Conta TxtObs_Leitura TxtObservacaoReq "
         "TxtParcelas TxtValorEntrada Txt_nomeImg Txtdesconto Txtdocumentos_apresentados "
         "Txtend_compl_requerente Txtend_compl_servico Txtnum_Requerimento Txtobservacao "
         "Txtquadrante_zona Txtsub_lote Txtsub_quadra txtArray_EndCorresp txtArray_EndRequerente "
         "txtContaCorrente txtDvContaCorrente txtEmail txtEmailRequerente txtEmail_prop txtMemorando "
         "txtNomeMae txtNomeMaeProp txtNomePai txtNomePaiProp"},
    {"FrmCadControle",
         "cmbExibLigAnt cmbLiberarOSPrimeiraVia"},
    {"FrmCadEquipeOS",
         "Cmbnomequipe_caixa"},
    {"FrmCadImpedimentosLeituraOS",
         "CmbImpedimento_caixa"},
    {"FrmCadLogradouro",
         "cmbBairro cmbLogradouro"},
    {"FrmCadOS_Classific",
         "Cmbdescricao"},
    {"FrmCadOS_Vistoria",
         "CmbPergunta cmbGrupo"},
    {"FrmCadPre_orcamento",
         "CmbTipoRequerimento cmbTipoLigacao"},
    {"FrmCadTipoLigacao",
         "Cmbdescricao"},
    {"FrmCadTipoRequerimento",
         "Cmbdescricao TxtMensagem_OS TxtMensagem_Req TxtMsgSMS_Email rtb1 txtComunicadoTexto "
         "txtObsCanhotoReq"},
    {"FrmOS_Baixa",
         "MskData_OS_Executado MskData_OS_Termino MskLeitura_hidrometro MskLeitura_hidrometroAnt "
         "MskNum_OS MskSegundoVazao Mskreservatorio Text1 TxtArea_construida TxtDiametro_Ramal_Agua "
         "TxtDiametro_Ramal_Esgoto TxtDiametro_Rede_Agua TxtDiametro_Rede_Esgoto TxtDimensao01 "
         "TxtDimensao02 TxtExtensao_Ramal_Agua TxtExtensao_Ramal_Esgoto TxtExtensao_Rede_Agua "
         "TxtExtensao_Rede_Esgoto TxtProfundidade_Ramal_Esgoto TxtProfundidade_Rede_Agua "
         "TxtProfundidade_Rede_Esgoto TxtQminimoFinal TxtQminimoInic TxtQminimoPerc TxtQnominalFinal "
         "TxtQnominalInic TxtQnominalPerc TxtQtransicaoFinal TxtQtransicaoInic TxtQtransicaoPerc "
         "TxtResultado TxtResultado2 TxtTestada TxtTestada2 TxtTotalCalcada TxtTotalRua "
         "TxtVLc_LeituraFinal TxtVLc_LeituraInicial TxtVLp_LeituraFinal TxtVLp_LeituraInicial "
         "Txt_OsEmExec Txtquadrante_zona Txtsub_lote Txtsub_quadra mskCodLigacao_HidromMestre "
         "mskHoraInicio mskHoraTermino txtFabricante txtMemorando txtObservacao txtObservacao_OS "
         "txtProfundidade_Ramal_Agua"},
    {"FrmOS_Impressao",
         "TxtCopias"},
    {"FrmOs_Revelia",
         "MskData_Requerimento MskDoc_CIC MskDoc_CNPJ TxtCod_Ligacao TxtCopias TxtNum_requerimento "
         "TxtSituacao TxtValorEntrada Txtdesconto TxtobservacaoReq mskCelRequerente mskTelefone "
         "txtArray_EndRequerente txtArray_EndServico txtObs_conta_usuario"},
    {"FrmRequerimentoConsulta",
         "TxtNomeDoc TxtNomeImg TxtNum_requerimento cmbDepartamentoTramite txtObservacaoTramite"},
    {"FrmRequerimentosDiversos",
         "MskDataAgendamentoOS MskData_Requerimento MskDoc_CIC MskDoc_CNPJ MskDt_venc Mskdeferimento_data "
         "TxtCamDoc TxtCamImg TxtCod_Ligacao TxtNomeDoc TxtNomeImg TxtNum_requerimento TxtObsConta "
         "TxtParcelas TxtValorEntrada Txtdesconto TxtobservacaoReq Txtquadrante_zona Txtsub_lote "
         "Txtsub_quadra txtArray_EndRequerente txtArray_EndServico txtObservacao"},
    {"FrmSupervisao_OS",
         "txtBusca_endereco txtBusca_os txtBusca_servico txtBusca_setor txtParecer"},
    {"FrmTelaMonitoramento",
         "mskDataAgendamento mskdata_ref txtDiasReaviso txtPesquisa txtPesquisaOS"},
    {"FrmcadTipoRequerimentoGrupoImpOS",
         "Cmbdescricao"},
    {"frmCadServTaxMat",
         "Cmbdescricao Txtperc_agua Txtperc_esgo Txtvl_fixo"},
    {"frmcadVeiculo",
         "cmbPlaca"},
    {"frmcadbairro",
         "cmbBairro"},
    {"frmcadlocalidade",
         "cmblocalidade"},
    {"frmcadmunicipio",
         "cmbMunicipio"},
};

bool livre(const QString &nome)
{
    for (const TextoLivre &l : kTextoLivre)
        if (nome == QLatin1String(l.caixa))
            return true;
    return false;
}

bool pendente(const QString &janela, const QString &nome)
{
    for (const Pendentes &p : kPendentes)
        if (janela == QLatin1String(p.janela))
            return QString::fromLatin1(p.caixas).split(' ').contains(nome);
    return false;
}

bool temLimite(const QWidget *w)
{
    if (w->property("rqLimiteTexto").isValid())
        return true;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->maxLength() < 32767 || e->validator() || !e->inputMask().isEmpty();
    return false;
}

bool editavel(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly() && !qobject_cast<const QAbstractSpinBox *>(e->parentWidget());
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

// "file:line window box" of each editable text box without a limit.
QStringList caixasSemLimite(QWidget *janela)
{
    QStringList out;
    // A plain widget is known by its object name.
    const QString classe = QLatin1String(janela->metaObject()->className()) == "QWidget"
                               ? janela->objectName()
                               : QString(janela->metaObject()->className());
    for (QWidget *w : janela->findChildren<QWidget *>()) {
        if (!editavel(w) || temLimite(w) || livre(w->objectName()))
            continue;
        // An editable list's line is named by its list.
        QString nome = w->objectName();
        if (nome.isEmpty() && w->parentWidget())
            nome = w->parentWidget()->objectName();
        if (livre(nome) || pendente(classe.section("::", -1), nome))
            continue;
        out << QString("%1 %2 %3").arg(rqtest::ondeNomeado(nome, classe), classe, nome);
    }
    return out;
}

class LimitesCaixas : public rqtest::EstacaoTeste {
protected:
    void abre()
    {
        ASSERT_FALSE(rqtest::dirFontes().isEmpty()) << "RQ_SOURCE_DIR names the source tree";
        ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
        w->resize(1440, 900);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
};

} // namespace

TEST_F(LimitesCaixas, EveryEditableBoxOfEveryRegisteredWindowHasALimit)
{
    abre();
    QStringList faltas;
    int janelas = 0;
    rqtest::percorreJanelasRegistradas(w->area(), [&](const QString &, QWidget *j) {
        ++janelas;
        for (const QString &f : caixasSemLimite(j))
            if (!faltas.contains(f))
                faltas << f;
    });
    EXPECT_GT(janelas, 10);
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " boxes without a limit:\n"
                                  << faltas.join("\n").toStdString();
}

TEST_F(LimitesCaixas, ABoxPlantedWithoutALimitIsFoundWithItsFileAndLine)
{
    abre();
    registraAcao("mnuCaixaPlantada", [] {
        auto *j = new QWidget;
        j->setObjectName("FrmPlantada");
        auto *e = new QLineEdit(j);
        e->setObjectName("MskVeiculoKm");
        auto *limitada = new QLineEdit(j);
        limitada->setObjectName("limitada");
        limitada->setMaxLength(10);
        mostraJanela(j);
    });
    QStringList achadas;
    rqtest::percorreJanelasRegistradas(w->area(), [&](const QString &entrada, QWidget *j) {
        if (entrada == "mnucaixaplantada")
            achadas << caixasSemLimite(j);
    });
    ASSERT_EQ(achadas.size(), 1) << achadas.join("\n").toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression("^(src/[^ ]+\\.(?:cpp|h)):(\\d+) FrmPlantada MskVeiculoKm$").match(achadas[0]);
    ASSERT_TRUE(m.hasMatch()) << achadas[0].toStdString();
    QFile f(rqtest::dirFontes() + '/' + m.captured(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    EXPECT_TRUE(linhas.value(m.captured(2).toInt() - 1).contains("\"MskVeiculoKm\"")) << achadas[0].toStdString();
}
