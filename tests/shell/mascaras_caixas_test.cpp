// Boxes that take a fixed layout (dates, months, times, codes with a check
// digit, documents, phones) carry it as an input mask, so a clerk types the
// digits only and the box places them. Every such box is listed below with
// its window and layout; a listed box that no window shows, or one shown
// without its layout, fails. Layouts are written with "#" for a digit and
// "&" for any character, the separators as they stand.

#include "inicio_support.h"
#include "harness/janelas_registradas.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QHash>
#include <QMdiArea>
#include <QSet>
#include <QTest>

using namespace rq;

namespace {

struct Mascara {
    const char *janela; // the window's object name
    const char *caixa;
    const char *layout;
    // The layout is chosen when the clerk enters the box (a search mode).
    bool aoEntrar = false;
};

const Mascara kMascaras[] = {
    // Connection request.
    {"FrmPedidoLigacao", "MskTelefone", "(##)####-####"},
    {"FrmPedidoLigacao", "MskTelefoneComercial", "(##)####-####"},
    {"FrmPedidoLigacao", "MskTelefone_prop", "(##)####-####"},
    {"FrmPedidoLigacao", "MskTelefoneComercial_prop", "(##)####-####"},
    {"FrmPedidoLigacao", "MskDoc_CIC", "###.###.###-##"},
    {"FrmPedidoLigacao", "MskDoc_CIC_prop", "###.###.###-##"},
    {"FrmPedidoLigacao", "MskDoc_CNPJ", "AA.AAA.AAA/AAAA-##"},
    {"FrmPedidoLigacao", "MskDoc_CNPJ_prop", "AA.AAA.AAA/AAAA-##"},
    {"FrmPedidoLigacao", "MskData_Requerimento", "##/##/####"},
    {"FrmPedidoLigacao", "Mskdeferimento_data", "##/##/####"},
    {"FrmPedidoLigacao", "MskDataAgendamentoOS", "##/##/####"},
    {"FrmPedidoLigacao", "mskDataNascimento", "##/##/####"},
    {"FrmPedidoLigacao", "mskDataNascimento_prop", "##/##/####"},
    {"FrmPedidoLigacao", "MskDt_venc", "##/##/####"},
    {"FrmPedidoLigacao", "MskEnd_num_requerente", "#####"},
    {"FrmPedidoLigacao", "Mskend_num_servico", "#####"},
    {"FrmPedidoLigacao", "MskEnd_Num_Corr", "#####"},
    {"FrmPedidoLigacao", "Mskreservatorio", "#####"},
    {"FrmPedidoLigacao", "Msksub_quadrante_rota", "##"},
    {"FrmPedidoLigacao", "Msksetor", "##"},
    {"FrmPedidoLigacao", "Mskquadra", "##"},
    {"FrmPedidoLigacao", "Msklote", "##"},
    {"FrmPedidoLigacao", "MskVencimento", "##"},
    {"FrmPedidoLigacao", "MskUnidade", "####"},
    {"FrmPedidoLigacao", "MskSequencia", "####"},
    {"FrmPedidoLigacao", "MskTipo_Dom", "###"},
    {"FrmPedidoLigacao", "MskTipo_Com", "###"},
    {"FrmPedidoLigacao", "MskTipo_Ind", "###"},
    {"FrmPedidoLigacao", "MskTipo_Pub", "###"},
    {"FrmPedidoLigacao", "MskTipo_Out", "###"},
    {"FrmPedidoLigacao", "Mskeconomia_dom", "###"},
    {"FrmPedidoLigacao", "Mskeconomia_com", "###"},
    {"FrmPedidoLigacao", "Mskeconomia_ind", "###"},
    {"FrmPedidoLigacao", "Mskeconomia_pub", "###"},
    {"FrmPedidoLigacao", "Mskeconomia_out", "###"},
    {"FrmPedidoLigacao", "MskMacro", "###"},
    {"FrmPedidoLigacao", "MskNum_Protocolo", "######"},
    {"FrmPedidoLigacao", "MskCadLote", "##.###.&&&.###.&&&"},
    // Work orders without request.
    {"FrmOs_Revelia", "Msksub_quadrante_rota", "##"},
    {"FrmOs_Revelia", "Msksetor", "##"},
    {"FrmOs_Revelia", "Mskquadra", "##"},
    {"FrmOs_Revelia", "MskLote", "##"},
    {"FrmOs_Revelia", "MskUnidade", "####"},
    {"FrmOs_Revelia", "MskSequencia", "####"},
    {"FrmOs_Revelia", "MskEnd_num_requerente", "#####"},
    {"FrmOs_Revelia", "Mskend_num_servico", "#####"},
    {"FrmOs_Revelia", "MskNum_Protocolo", "######"},
    {"FrmOs_Revelia", "MskData_Requerimento", "##/##/####"},
    {"FrmOs_Revelia", "mskTelefone", "(##)####-####"},
    {"FrmOs_Revelia", "MskDoc_CIC", "###.###.###-##"},
    {"FrmOs_Revelia", "MskDoc_CNPJ", "AA.AAA.AAA/AAAA-##"},
    // The map position on the other request windows and the closing.
    {"FrmRequerimentosDiversos", "Msksub_quadrante_rota", "##"},
    {"FrmRequerimentosDiversos", "Msksetor", "##"},
    {"FrmRequerimentosDiversos", "Mskquadra", "##"},
    {"FrmRequerimentosDiversos", "MskUnidade", "####"},
    {"FrmRequerimentosDiversos", "MskSequencia", "####"},
    {"FrmAlteracaoCadastral_Integ", "Msksub_quadrante_rota", "##"},
    {"FrmAlteracaoCadastral_Integ", "Msksetor", "##"},
    {"FrmAlteracaoCadastral_Integ", "Mskquadra", "##"},
    {"FrmAlteracaoCadastral_Integ", "Msklote", "##"},
    {"FrmAlteracaoCadastral_Integ", "MskUnidade", "####"},
    {"FrmAlteracaoCadastral_Integ", "MskSequencia", "####"},
    {"FrmOS_Baixa", "Msksub_quadrante_rota", "##"},
    {"FrmOS_Baixa", "Msksetor", "##"},
    {"FrmOS_Baixa", "Mskquadra", "##"},
    {"FrmOS_Baixa", "Msklote", "##"},
    {"FrmOS_Baixa", "MskSequencia", "####"},
    // The integrated registration change's header.
    {"FrmAlteracaoCadastral_Integ", "MskNum_Protocolo", "######"},
    {"FrmAlteracaoCadastral_Integ", "MskData_Requerimento", "##/##/####"},
    {"FrmAlteracaoCadastral_Integ", "Mskdeferimento_data", "##/##/####"},
    // Simple registration change.
    {"FrmAlteracaoCadastral", "MskData_Requerimento", "##/##/####"},
    {"FrmAlteracaoCadastral", "Mskdeferimento_data", "##/##/####"},
    {"FrmAlteracaoCadastral", "MskNum_Protocolo", "######"},
    // Work-order printing.
    {"FrmOS_Impressao", "MskDataAgendamentoOS", "##/##/####"},
    {"FrmOS_Impressao", "MskNum_Requerimento", "######.######"},
    {"FrmOS_Impressao", "MskData_ref_Reimpressao", "##/####"},
    {"FrmOS_Impressao", "MskData_Reimpressao", "##/##/####"},
    {"FrmOS_Impressao", "MskOS_Inicial", "######"},
    {"FrmOS_Impressao", "MskOS_Final", "######"},
    // Closing: the box's layout follows the search mode. The first opening
    // chooses the old-number search, which is hidden without renumbered
    // orders, so entering the box chooses the search by order.
    {"FrmOS_Baixa", "MskNum_OS", "######.####-#", true},
    // Transfer screen.
    {"FrmDadosParaContaseConsumo", "MskNum_Requerimento", "######.######-#"},
    {"FrmDadosParaContaseConsumo", "MskData_Reimpressao", "##/##/####"},
    {"FrmDadosParaContaseConsumo", "MskData_ref_Reimpressao", "##/####"},
    // Monitoring panel and its notices tab.
    {"FrmTelaMonitoramento", "MskCalendarioDtinicial", "##/##/####"},
    {"FrmTelaMonitoramento", "MskCalendarioDtfinal", "##/##/####"},
    {"FrmTelaMonitoramento", "mskDataAgendamento", "##/##/####"},
    {"FrmTelaMonitoramento", "MskPeriodoInicial", "##/####"},
    {"FrmTelaMonitoramento", "MskPeriodoFinal", "##/####"},
    {"FrmTelaMonitoramento", "MskData_ref2", "##/####"},
    {"FrmTelaMonitoramento", "MskNumContas01", "##"},
    {"FrmTelaMonitoramento", "MskDiasAtraso", "#####"},
    {"FrmTelaMonitoramento", "MskNumContas02", "##"},
    {"FrmTelaMonitoramento", "MskData_RefinicDA", "##/####"},
    {"FrmTelaMonitoramento", "MskData_ReffinalDA", "##/####"},
    {"FrmTelaMonitoramento", "mskValidadeReaviso", "##/##/####"},
    {"FrmTelaMonitoramento", "mskdata_ref", "##/####"},
    // Supervision and listings of work orders.
    {"FrmImprimeDadosTecnicos", "mskPeriodo_DtInicial", "##/##/####"},
    {"FrmImprimeDadosTecnicos", "mskPeriodo_DtFinal", "##/##/####"},
    {"FrmOs_Listagem", "MskDtImp_Inic", "##/##/####"},
    {"FrmOs_Listagem", "MskDtImp_Final", "##/##/####"},
    {"FrmOs_Listagem", "mskDt_exec_inic", "##/##/####"},
    {"FrmOs_Listagem", "mskDt_exec_final", "##/##/####"},
    {"FrmOs_Listagem", "MskMacro", "###"},
    {"FrmOs_Listagem", "MsknumarqOS", "###"},
    // Registers.
    {"FrmCadTipoLigacao", "MskPrazoExpiracao", "####"},
    {"FrmCadLogradouro", "mskcep", "##.###-###"},
    {"FrmCadMembros", "mskdatacontratacao", "##/##/####"},
    {"frmcadVeiculo", "MskAnoFabricacao", "####"},
    {"frmcadVeiculo", "MskAnoModelo", "####"},
    {"frmcadVeiculo", "MskDataAquisicao", "##/##/####"},
    {"frmcadVeiculo", "MskKmAquisicao", "#######"},
    {"FrmCadControle", "mskdata_ult_fech_Requerimento", "##/####"},
    {"FrmCadControle", "mskdata_proc_Requerimento", "##/##/####"},
    {"FrmCadControle", "MskData_Implant_Requerimento", "##/##/####"},
    {"FrmCadControle", "MskDias_venc", "##"},
    {"FrmCadControle", "txtTimeOut", "#####"},
    // Correspondence.
    {"frmLstMonitoraCorresp", "MskCodLigacao", "#####-#"},
    {"frmLstMonitoraCorresp", "MskPorMes", "##/####"},
    {"frmLstMonitoraCorresp", "MskPeriodoInicial", "##/##/####"},
    {"frmLstMonitoraCorresp", "MskPeriodoFinal", "##/##/####"},
    {"frmMonitoraCorrespondencia_APP", "MskCalendarioDtinicial", "##/##/####"},
    {"frmMonitoraCorrespondencia_APP", "MskCalendarioDtfinal", "##/##/####"},
    {"frmMonitoraCorrespondencia_APP", "MskCod_Ligacao", "#####-#"},
    // Write-off, banks and reports.
    {"FrmContaLcManual", "mskDt_Pagto", "##/##/####"},
    {"FrmContaLcManual", "mskLote", "###"},
    {"FrmContaLcManual", "mskqtde_guia", "####"},
    {"FrmContaLcManual", "MskNum_Guia", "########.######-#"},
    {"frmcadbanco", "txtcod_banco", "###"},
    {"frmcadbanco", "txtcod_agencia", "####"},
    {"frmcadbanco", "mskfone", "(####) ###.####"},
    {"FrmRelatorioTecnicoReq", "mskData_Ref", "##/####"},
    {"FrmRelatorioTecnicoReq", "mskData_Ref2", "##/####"},
    {"FrmRelatorioTecnicoReq", "mskHoraInicial", "##:##:##"},
    {"FrmRelatorioTecnicoReq", "mskHoraFinal", "##:##:##"},
    {"FrmImpRequerimentos", "MskDtReq_inicial", "##/##/####"},
    {"FrmImpRequerimentos", "MskDtReq_final", "##/##/####"},
    {"FrmImpRequerimentos", "MskDtRef_Inicial", "##/####"},
    {"FrmImpRequerimentos", "MskDtRef_Final", "##/####"},
    {"FrmImpRequerimentos", "MskDtVenc_inicial", "##/##/####"},
    {"FrmImpRequerimentos", "MskDtVenc_Final", "##/##/####"},
    {"FrmImpRequerimentos", "MskDataAgOSInicial", "##/##/####"},
    {"FrmImpRequerimentos", "MskDataAgOSFinal", "##/##/####"},
    {"FrmContasAreceberReq", "mskdata_ref_Inic", "##/####"},
    {"FrmContasAreceberReq", "mskdata_ref_final", "##/####"},
    {"FrmRelatorioContabil", "MskDataInicial", "##/##/####"},
    {"FrmRelatorioContabil", "MskDataFinal", "##/##/####"},
    {"frmOS_Autorizacao", "MskCalendarioDtinicial", "##/##/####"},
    {"frmOS_Autorizacao", "MskCalendarioDtfinal", "##/##/####"},
    // Manoeuvres.
    {"FrmCadManobra", "MskDataInicial", "##/##/####"},
    {"FrmCadManobra", "MskDataFinal", "##/##/####"},
    {"FrmCadManobra", "mskDataInicialExec", "##/##/####"},
    {"FrmCadManobra", "mskDataFinalExec", "##/##/####"},
};

// The layout of a Qt input mask, in the notation above.
QString layoutDe(const QString &mascaraQt)
{
    QString r;
    const QString m = mascaraQt.section(';', 0, 0);
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == '\\' && i + 1 < m.size()) {
            r += m[++i];
            continue;
        }
        switch (c.unicode()) {
        case '9': case '0': case 'D': case 'd':
            r += '#';
            break;
        case 'N': case 'n': // a letter or a digit
            r += 'A';
            break;
        case 'A': case 'a': case 'X': case 'x':
            r += '&';
            break;
        case '>': case '<': case '!':
            break;
        default:
            r += c;
        }
    }
    return r;
}

// How many receivers a signal of a box has (QObject::receivers is protected:
// reached through a class of our own, as the language allows).
struct Ligacoes : QObject {
    static int de(const QObject *o, const char *sinal)
    {
        using Receptores = int (QObject::*)(const char *) const;
        const Receptores receptores = &Ligacoes::receivers;
        return (o->*receptores)(sinal);
    }
};

// The window a box sits in, by the object name the checks use.
QString nomeJanela(QWidget *janela)
{
    return janela->objectName().isEmpty() ? QString(janela->metaObject()->className()).section("::", -1)
                                          : janela->objectName();
}

class MascarasCaixas : public rqtest::EstacaoMostrada {
protected:
    // Every window the registry and the pop-up openers show.
    void percorre(const std::function<void(QWidget *)> &visita)
    {
        rqtest::percorreJanelasRegistradas(w->area(), [&](const QString &, QWidget *j) { visita(j); });
        rqtest::percorreJanelasAvulsas(w->area(), [&](const QString &, QWidget *j) { visita(j); });
    }
    // The connection request opens from its menu entry only once a request
    // type of its kind exists.
    void tipoPedidoLigacao()
    {
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_Conta, emite_os, "
                   "Informa_Contas_e_Consumo, Tipo_OS, TempoExecucao, TipoCobrPadrao, emite_protocolo, "
                   "UsoObrigDocRequerido, UsoObrigCodLig, corte_relig, avisa_reqVizinho, intervaloViz, "
                   "emite_requerimento) VALUES (1, 1, 'A', 'LIGACAO', 'S', 'N', 'N', '00', 'D001', 1, 'N', 'NNNNNN', "
                   "'N', 'N', 0, 0, 'N')");
    }
};

} // namespace

TEST_F(MascarasCaixas, EveryListedBoxCarriesItsLayoutAndTakesDigitsOnly)
{
    tipoPedidoLigacao();
    abre();
    QStringList faltas;
    QSet<QString> vistas;
    QHash<QString, QStringList> ondeHa; // box name: the windows that hold one
    percorre([&](QWidget *j) {
        const QString janela = nomeJanela(j);
        for (QLineEdit *e : j->findChildren<QLineEdit *>())
            if (!e->objectName().isEmpty() && !ondeHa[e->objectName()].contains(janela))
                ondeHa[e->objectName()] << janela;
        for (const Mascara &m : kMascaras) {
            if (janela != QLatin1String(m.janela))
                continue;
            auto *e = j->findChild<QLineEdit *>(QLatin1String(m.caixa));
            if (!e)
                continue;
            const QString chave = janela + ' ' + m.caixa;
            if (vistas.contains(chave))
                continue;
            vistas << chave;
            if (m.aoEntrar) {
                QFocusEvent entra(QEvent::FocusIn, Qt::MouseFocusReason);
                QCoreApplication::sendEvent(e, &entra);
            }
            const QString layout = layoutDe(e->inputMask());
            if (layout != QLatin1String(m.layout)) {
                faltas << QString("%1 %2: \"%3\", not \"%4\"")
                              .arg(rqtest::ondeNomeado(m.caixa, janela), chave, layout, m.layout);
                continue;
            }
            // Digits typed one after the other into the box land in the
            // layout's places.
            if (!e->isEnabled() || e->isReadOnly() || QString(m.layout).contains('&'))
                continue;
            e->clear();
            e->setCursorPosition(0);
            // (A CNPJ's places take letters too; digits land in them alike.)
            const int digitos = int(QString(m.layout).count('#') + QString(m.layout).count('A'));
            QTest::keyClicks(e, QString(digitos, '1'));
            if (e->text() != QString(m.layout).replace('#', '1').replace('A', '1'))
                faltas << chave + ": typed digits give \"" + e->text() + "\"";
        }
    });
    for (const Mascara &m : kMascaras)
        if (!vistas.contains(QString(m.janela) + ' ' + m.caixa))
            faltas << QString(m.janela) + ' ' + m.caixa + ": no window showed it (held by: " +
                          ondeHa.value(m.caixa).join(", ") + ")";
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " boxes:\n" << faltas.join("\n").toStdString();
}

// A masked box with a place left blank emits neither editingFinished nor
// returnPressed, so a check hung on them lets a box typed in part through:
// every masked box is checked on leaving it (ConfereAoSair) instead.
TEST_F(MascarasCaixas, NoMaskedBoxIsCheckedOnlyOnceItsLayoutIsFull)
{
    // The probe sees a check hung on the signal.
    QLineEdit sonda;
    QObject::connect(&sonda, &QLineEdit::editingFinished, &sonda, [] {});
    ASSERT_EQ(Ligacoes::de(&sonda, SIGNAL(editingFinished())), 1);
    ASSERT_EQ(Ligacoes::de(&sonda, SIGNAL(returnPressed())), 0);

    tipoPedidoLigacao();
    abre();
    QStringList faltas;
    int vistas = 0;
    percorre([&](QWidget *j) {
        for (QLineEdit *e : j->findChildren<QLineEdit *>()) {
            if (e->inputMask().isEmpty())
                continue;
            ++vistas;
            for (const char *sinal : {SIGNAL(editingFinished()), SIGNAL(returnPressed())})
                if (Ligacoes::de(e, sinal) > 0)
                    faltas << QString("%1 %2 %3: %4")
                                  .arg(rqtest::ondeNomeado(e->objectName(), nomeJanela(j)), nomeJanela(j),
                                       e->objectName(), QString(sinal).mid(1).section('(', 0, 0));
        }
    });
    EXPECT_GT(vistas, 100);
    faltas.removeDuplicates();
    faltas.sort();
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " boxes:\n" << faltas.join("\n").toStdString();
}

TEST(MascarasCaixasLeitura, AQtMaskReadsAsItsLayout)
{
    EXPECT_EQ(layoutDe("99/99/9999;_"), "##/##/####");
    EXPECT_EQ(layoutDe("99.999.xxx.999.xxx; "), "##.###.&&&.###.&&&");
    EXPECT_EQ(layoutDe("(0000) 000.0000"), "(####) ###.####");
    EXPECT_EQ(layoutDe(""), "");
}
