// Rows of the accounts database that a fresh installation holds and the
// upgrade writes where they are missing: menu entries, reference codes and
// settings. Declared here once; `criaBancos` and the upgrade steps both
// write them from this list.

#include "schema/formulas_rpt.h"
#include "schema/layout_adicionais.h"
#include "schema/layout_recad.h"
#include "schema/tabelas.h"

#include <QDate>

namespace schema {

namespace {

const QString kSistema = "SysKVTContas";
const QString kSistemaRequerimento = "SysKVTRequerimento";

// A menu row; with `textoPosterior` its text is a later version's, which the
// model does not hold for the versions between.
void menu(Registro &r, const char *sistema, QVector<int> pos, const char *nome, const char *form, const char *descricao,
          bool textoPosterior = false)
{
    pos.resize(7);
    static const char *const niveis[] = {"Item", "SubItem1", "SubItem2", "SubItem3", "SubItem4", "SubItem5", "SubItem6"};
    Pares valores{{"NomeForm", QString(form)}}, iniciais;
    (textoPosterior ? iniciais : valores) << qMakePair(QString("DescricaoMenu"), QVariant(QString::fromUtf8(descricao)));
    for (int i = 0; i < 7; ++i)
        valores << qMakePair(QString(niveis[i]), QVariant(pos[i]));
    r.linha(Banco::Contas, "menus", {{"Sistema", QString(sistema)}, {"NomeMenu", QString(nome)}}, valores, iniciais);
}

void configuracao(Registro &r, const char *tela, int indice, const QString &valor, bool fixo, const QString &sistema = kSistema)
{
    const Pares chave{{"Sistema", sistema}, {"tela", QString(tela)}, {"Indice", indice}};
    if (fixo)
        r.linha(Banco::Contas, "ControleTelas", chave, {{"valor", valor}});
    else
        r.linha(Banco::Contas, "ControleTelas", chave, {}, {{"valor", valor}});
}

// A setting of another system or edition kept in the accounts database.
void configuracaoDe(Registro &r, const char *sistema, const char *tela, int indice, const QString &valor)
{
    r.linha(Banco::Contas, "ControleTelas", {{"Sistema", QString(sistema)}, {"tela", QString(tela)}, {"Indice", indice}}, {},
            {{"valor", valor}});
}

// Menu entries of versions 2.9.10 to 5.0.05, as the last of those steps
// leaves them (the fold seeds each in the block of that step).
void menusAntigos(Registro &r)
{
    menu(r, "DividaAtiva", {40, 40}, "mnuDivAtivaDivRecebida", "FrmDA_DividaRecebida", "Dívida recebida");
    menu(r, "DividaAtiva", {10, 30}, "mnuindex_diario", "frmcadindex_diario", "Índice de correção monetária");
    menu(r, "DividaAtiva", {20, 30, 45}, "mnuDesmembrar", "frmDA_DesmembrarInscricao", "Desmembrar");
    // The management reports, made again whole by 3.1.00 (the reading
    // errors moved under the readings report by 4.0.02).
    menu(r, "Contas", {70}, "mnuRelatoriosGerenciais", " ", "Relatórios gerenciais");
    menu(r, "Contas", {70, 5}, "mnuMapaDeFaturamento", "FrmMapaFaturamento", "Mapa de faturamento");
    menu(r, "Contas", {70, 10}, "mnumapadeestornos", "FrmMapaEstorno", "Mapa de estorno");
    menu(r, "Contas", {70, 15}, "mnumapadeinclusoes", "FrmMapaInclusao", "Mapa de inclusão");
    menu(r, "Contas", {70, 20}, "mnuContasAreceber", "FrmContasAreceber", "Contas e receber");
    menu(r, "Contas", {70, 25}, "mnuContasRecebidas", "FrmContasRecebidas", "Contas recebidas");
    menu(r, "Contas", {70, 30}, "mnuRelatorioTecnico", "FrmRelatorioTecnico", "Relatório técnico");
    menu(r, "Contas", {70, 35}, "mnuhistograma", "FrmHistograma", "Histograma de consumo");
    menu(r, "Contas", {70, 40}, "mnuBalanco", "FrmBalanco", "Balanço");
    menu(r, "Contas", {70, 45}, "mnuRelatorio_OrdemCorteAnual", "FrmRelatGerencial_CorteAnual", "Relatório anual de corte");
    menu(r, "Contas", {70, 50}, "mnuRelatorio_Contasrevisadas", "FrmMapaContasRevisadas", "Relatório de contas revisadas");
    menu(r, "Contas", {70, 55}, "mnuRelatorio_Faturamento", "frmRelatGerencial_FatMensal", "Relatório comparativo do faturamento mensal");
    menu(r, "Contas", {70, 65}, "mnuRelatorio_Req", "FrmRelatorioTecnicoReq", "Relatório de avaliação dos atendimentos");
    menu(r, "Contas", {70, 70}, "Mnurelatorio_DA_avaliacao", "FrmDA_Avaliacao", "Dívida Ativa - avaliação");
    menu(r, "Contas", {70, 75}, "Mnurelatorio_DA_inscrita", "FrmDA_DividaInscrita", "Dívida Ativa - inscrita");
    menu(r, "Contas", {70, 80}, "Mnurelatorio_DA_aReceber", "FrmDA_DividaAreceber", "Dívida Ativa - a receber");
    menu(r, "Contas", {70, 85}, "Mnurelatorio_DA_recebida", "FrmDA_DividaRecebida", "Dívida Ativa - recebida");
    menu(r, "AtendimentoPub", {20, 25}, "MnuRecolhimento", "FrmContaRevisao", "Recolhimento");
    menu(r, "Contas", {30, 90, 75}, "MnuRecolhimento", "FrmContaRevisao", "Recolhimento");
    menu(r, "Contas", {30, 90, 30, 30}, "mnuBaixaNotificacaoReaviso", "FrmReavisoConta_baixa", "Baixa");
    menu(r, "Contas", {30, 90, 86}, "MnuTitulacaoDebito", "FrmContaTitulacaoDebitos", "Titulação de débitos");
    menu(r, "AtendimentoPub", {20, 37}, "MnuTitulacaoDebito", "FrmContaTitulacaoDebitos", "Titulação de débitos");
    menu(r, "Contas", {70, 43}, "mnuTermoVerificacao", "FrmRelatGerencial_TermoVerif", "Termo de Verificação");
    // 4.0.00
    menu(r, "Contas", {70, 68}, "mnuRelatorio_PrevisaoReceb", "frmRelatGerencial_PrevisaoReceb", "Relatório de previsão de recebimentos");
    menu(r, "Contas", {70, 90}, "MnuDA_listagem", "FrmDA_CobrAmigJudListagem", "Dívida Ativa - Listagem das inscrições");
    menu(r, "Requerimento", {20, 85}, "mnuRelacionamentoOS", "frmRequerimento_OS", "Relacionamento de OS");
    menu(r, "Requerimento", {20, 65}, "mnuCadVeiculo", "frmCadVeiculo", "Cadastro de veículos");
    menu(r, "Requerimento", {20, 140}, "mnuCadEquipe", "", "Equipe");
    menu(r, "Requerimento", {20, 140, 10}, "mnuMembros", "FrmCadMembros", "Membros");
    menu(r, "Requerimento", {20, 140, 20}, "mnuEquipe", "FrmCadEquipeOS", "Equipe");
    menu(r, "Requerimento", {20, 150}, "mnuimpedimento", "FrmCadImpedimentosLeituraOS", "Impedimento");
    menu(r, "Requerimento", {30, 40, 30}, "mnumonitoramentoOS", "FrmTelaMonitoramento", "Monitoramento de OS");
    menu(r, "DividaAtiva", {40, 60}, "MnuDA_listagem", "FrmDA_CobrAmigJudListagem", "Listagem das inscrições");
    menu(r, "Contas", {10, 75}, "mnuCadHidrometro", "", "Hidrômetro");
    menu(r, "Contas", {10, 75, 10}, "mnuFabricanteHD", "frmCad_FabricanteHD", "Fabricante");
    menu(r, "Contas", {10, 75, 20}, "mnuFornecedor", "frmCadFornecedor", "Fornecedor");
    menu(r, "Contas", {10, 75, 30}, "mnuNotaFiscal", "frmCadNotaFiscal", "Nota Fiscal");
    menu(r, "Contas", {10, 75, 40}, "mnuHidrometro", "frmCadHidrometro", "Hidrômetro");
    menu(r, "Contas", {30, 90, 110}, "mnuTermoQuitacaoDebitos", "FrmTermoQuitacao", "Termo anual de quitação de débitos");
    menu(r, "Contas", {30, 100, 10}, "mnuOrdemdeCorte_Imprimir", "FrmOrdemCorte", "Imprimir");
    menu(r, "Contas", {20, 150}, "MnuMotivo", "FrmCadMotivoAlteracaoConta", "Motivos da CND");
    menu(r, "Contas", {30, 150}, "mnuImpOsDiversas", "FrmImpUsuario", "Impressão de OS diversas");
    // 4.0.01
    menu(r, "Contas", {30, 10, 40}, "mnuGradeCriticaLeitura", "FrmLcLeituraRelCritica", "Crítica de Leitura");
    menu(r, "Contas", {20, 160}, "mnuTipodeCorte", "frmCadTipo_Corte", "Tipo de corte");
    // 4.0.02
    menu(r, "Requerimento", {50, 40}, "mnuListagemOS", "FrmOs_Listagem", "Listagem das ordens de serviço");
    menu(r, "Contas", {70, 60}, "mnuRelatorio_Leituras", "", "Relatório de avaliação de leituras");
    menu(r, "Contas", {70, 60, 1}, "mnuRelatorio_Erros_Leitura", "FrmRelatGerencial_ErroLeitura", "Relatório de avaliação dos erros de leitura");
    menu(r, "Contas", {70, 60, 2}, "mnuRelatorio_Avaliacao_Leituristas", "FrmRelatGerencial_ErroLeituristas", "Relatório de avaliação de leituristas");
    // 4.0.07 to 4.2.01
    menu(r, "Contas", {30, 160}, "mnuGeraArq_Recad", "FrmExpImp_Recadastramento", "Exportar/Importar arquivo de recadastramento");
    menu(r, "Requerimento", {30, 40, 40}, "mnuSupervisaoOS", "frmSupervisao_OS", "Supervisão de O.S");
    menu(r, "Contas", {30, 170}, "mnuNotasGerais", "FrmCadUsuario_Notas", "Criar notas gerais no sistema");
    menu(r, "Contas", {20, 170}, "mnuCadImpedimentos", "FrmCadImpedimentosLeituraOS", "Cadastro de impedimentos");
    // 4.0.00, its text as 5.0.05 leaves it (which drops the receiving entry).
    menu(r, "Contas", {30, 100, 20}, "mnuOrdemdeCorte_enviaospalm", "FrmOrdemCorte", "Gera O.S", true);
}

struct Local {
    int codigo;
    const char *descricao, *forma;
};

const Local kLocais[] = {
    {1, "Guichê de Caixa com guia de arrecadação", "1"},
    {2, "Arrecadação Eletrônica com guia de arrecadação", "2"},
    {3, "Internet com guia de arrecadação", "3"},
    {4, "Outros meios com guia de arrecadação", "4"},
    {5, "Correspondentes bancários com guia de arrecadação", "5"},
    {6, "Telefone com guia de arrecadação", "6"},
    {7, "Casas lotéricas com guia de arrecadação", "7"},
    {8, "Cartão/Multibanco com fatura/guia de arrecadação", "8"},
    {9, "PIX com fatura/guia de arrecadação", "9"},
    {10, "Guichê de Caixa sem fatura/guia de arrecadação", "a"},
    {11, "Arrecadação Eletrônica sem fatura/guia de arrecadação", "b"},
    {12, "Internet/mobile sem fatura/guia de arrecadação", "c"},
    {13, "Correspondentes bancários sem fatura/guia de arrecadação", "d"},
    {14, "Telefone sem fatura/guia de arrecadação", "e"},
    {15, "Outros meios sem fatura/guia de arrecadação", "f"},
    {16, "Casas lotéricas sem fatura/guia de arrecadação", "g"},
    {17, "Cartão/Multibanco sem fatura/guia de arrecadação", "h"},
    {18, "PIX sem fatura/guia de arrecadação", "i"},
};

// Rows the upgrade blocks 5.0.00 to 6.0.16 and the request chain write: a
// fresh installation starts where a database those blocks raised stands.
void linhasContas50(Registro &r)
{
    // Menu entries of the screens those versions brought.
    menu(r, "Contas", {30, 171}, "mnuEnviarCorresp", "FrmEnviarCorresp", "Enviar correspondência (Impressa/SMS/Email)");
    menu(r, "Requerimento", {30, 50}, "mnuEnviarSmsEmail", "frmMonitoraCorrespondencia", "Enviar SMS/Email");
    menu(r, "Contas", {30, 180}, "mnuFaturamentoContaAgrupada", "frmFaturamentoContaAgrupada",
         "Faturamento de conta agrupada - modelo Varzelim");
    menu(r, "Requerimento", {30, 60}, "mnuLancamentoReqViaLink", "FrmLancamentoReqViaLink",
         "Lançamento de requerimento por arquivo via Link de Autoatendimento");
    menu(r, "DividaAtiva", {20, 50, 30}, "mnuProtesto", "", "Protesto");
    menu(r, "DividaAtiva", {20, 50, 30, 10}, "mnuEnviarProtesto", "FrmEnvioRecebimentoProtesto",
         "Envio/Recebimento de arquivo para Protesto");
    menu(r, "DividaAtiva", {20, 50, 30, 20}, "mnuReceberProtesto", "FrmEnvioRecebimentoProtesto", "Recebimento de arquivo de Protesto");
    menu(r, "Requerimento", {30, 40, 50}, "mnuAutorizacaoOS", "frmOS_Autorizacao", "Controle de execuções de O.S");
    menu(r, "Contas", {70, 33}, "mnuRelatorioPerdas", "FrmRelatorioPerdas", "Relatório de perdas");
    menu(r, "Contas", {30, 40, 25}, "mnuTelemetria", "frmLcLeituraTelemetria", "Telemetria");
    menu(r, "Contas", {10, 120}, "mnuCadCliente", "FrmCadUsuarioOutros", "Cadastro de clientes");
    menu(r, "Contas", {70, 69}, "mnuRelatorio_HistogramaDebitos", "FrmRelatGerencial_HistogramaDebito", "Histograma de débitos");
    menu(r, "Contas", {30, 90, 120}, "mnuEnvioFichaComRegistro", "FrmEnvioFichaComRegistro",
         "Envio de dados da ficha de compensação com registro");
    menu(r, "Requerimento", {30, 70}, "mnuCadManobra", "FrmCadManobra", "Cadastramento de manobras");
    menu(r, "Requerimento", {50, 50}, "mnuManobraListagem", "FrmCadManobra_listagem", "Listagem de manobras cadastradas");
    menu(r, "Contas", {30, 110, 10}, "mnuOrdemdeReligacao_Imprimir", "FrmOrdemReligacao", "Imprimir");
    menu(r, "Contas", {30, 110, 20}, "mnuOrdemdeReligacao_enviaospalm", "FrmOrdemReligacao", "Gerar O.S para coletor de dados");
    menu(r, "Requerimento", {30, 80}, "mnuTramitacao", "FrmTramitacao_GuiadeRemessa", "Tramitação de documentos");
    menu(r, "DividaAtiva", {20, 50, 40}, "mnuTJSP", "", "TJSP");
    menu(r, "DividaAtiva", {20, 50, 40, 10}, "mnuTJSPAjuizarProcesso", "FrmDA_CobrJudicial_AjuizarTJ",
         "Ajuizamento de processos no TJSP WebService");
    menu(r, "DividaAtiva", {20, 50, 40, 20}, "mnuTJSPSituacaoTransmissao", "FrmDA_CobrJudicial_AjuizarTJInfo",
         "Rotinas para buscar dados no TJSP WebService");
    menu(r, "DividaAtiva", {20, 50, 40, 30}, "mnuTJSPDadosProcesso", "FrmDA_CobrJudicial_AjuizarTJInfoProc", "Dados do processo");
    menu(r, "DividaAtiva", {20, 50, 40, 40}, "mnuTJSPMonitoramento", "FrmDA_CobrJudicial_AjuizarTJMonitoramento",
         "Monitoramento de processo");
    menu(r, "DividaAtiva", {20, 50, 40, 50}, "mnuTJSPAssinaPDF", "FrmDA_TJassinarPDF", "Assinar documentos para peticionamento");
    menu(r, "Contas", {20, 180}, "mnuTipodeEntrega", "frmCadTipo_Entrega", "Tipo de entrega");
    menu(r, "Contas", {70, 31}, "Mnu_relConsumoTrocaHD", "FrmRelConsumoTrocaHD", "Relatório de consumo por troca de hidrômetro");
    menu(r, "Contas", {70, 37}, "MnuEstudoConsumo", "FrmEstudoConsumo", "Estudo de Consumo");
    menu(r, "Contas", {70, 38}, "MnuEstudoLeituras", "FrmEstudoLeituras", "Estudo de Leituras");

    // One-time marks: on a fresh database there is nothing to mend, so each
    // work stands done. The diagnostics objects stand made ("3").
    for (int i : {1, 2, 3, 6, 8, 11, 12, 14, 15, 17})
        configuracao(r, "CONTROLE_INDEX", i, "S", true);
    configuracao(r, "CONTROLE_INDEX", 13, "3", false);
    // The compatibility check passed: a database that failed it holds "N".
    configuracao(r, "CONTROLE_INDEX", 4, "S", false);
    configuracao(r, "AJUSTE_FATANTECIPADO", 1, "S", true);
    configuracao(r, "Recadastramento", 1, "1", true);
    // Settings an operator may change afterwards. The last request file
    // taken from the self-service link: none yet, of the installation's year.
    configuracao(r, "ARQUIVO_REQNET", 1, "0", false);
    configuracao(r, "ARQUIVO_REQNET", 2, QString::number(QDate::currentDate().year()), false);
    configuracao(r, "CONTROLE", 177, "10", false);
    // The debt-inscription text of 6.0.13: a fresh installation has none.
    configuracao(r, "CONTROLE", 220, "", false);
    configuracao(r, "CONTROLE", 224, "1", false);
    configuracao(r, "CONTROLE", 230, "SIM", false);
    // The request system's switches kept here: addresses by the request's
    // own, no pre-budget, and no listed installation (a fresh one has no city).
    configuracao(r, "CONTROLE", 15, "SIM", false, kSistemaRequerimento);
    configuracao(r, "CONTROLE", 16, "NÃO", false, kSistemaRequerimento);
    configuracao(r, "CONTROLE", 28, "NÃO", false, kSistemaRequerimento);
}

} // namespace

void linhasContas(Registro &r)
{
    linhasContas50(r);

    // The card-payment reports: their block entry, then the two screens under it.
    menu(r, "Contas", {30, 75}, "MnuCieloBloco", "FrmCieloBloco", "Cartão de Credito Cielo");
    menu(r, "Contas", {30, 75, 10}, "mnuCieloConsult", "FrmCielo", "Cartão de Credito Cielo");
    menu(r, "Contas", {30, 75, 20}, "mnuCieloEnviarGuia", "FrmCielo", "Cartão de Credito Cielo");
    menusAntigos(r);
    // Reader 0 stands for no reader; 3.5.13 adds it with empty texts.
    r.linha(Banco::Contas, "leituristas", {{"cod_leiturista", 0}}, {}, {{"situacao", QString("")}, {"nome", QString("")}});
    // Menu entries of the screens versions 6.0.21 to 6.0.27 brought. The
    // billing comparison of 6.0.25 is not among them: its place (70/33)
    // holds the losses report of 5.0.04 on every database that version
    // went through, and the step adds nothing at a place taken.
    menu(r, "Contas", {70, 32}, "mnuRelProtocolo", "FrmImpLcProtocoloAt", "Relatório de protocolos de atendimentos");
    menu(r, "Contas", {70, 61}, "mnuEstudoArrecadacao", "FrmRelatGerencial_EstudoArrecadacao", "Relatório para estudo de arrecadação");
    menu(r, "Contas", {10, 35}, "mnucadMunicipioOperador", "FrmCadMunicipioOperador", "Cadastro de município por Operador");
    menu(r, "Contas", {10, 75, 50}, "mnuModeloHD", "FrmCad_ModeloHD", "Modelo");
    menu(r, "Contas", {10, 75, 60}, "mnuTpInstalacaoHD", "FrmCad_TipoInstalacaoHD", "Tipo de Instalação");
    menu(r, "Contas", {10, 75, 70}, "mnuSituacaoHD", "FrmCad_SituacaoHD", "Situação");
    menu(r, "Contas", {10, 75, 80}, "mnuRelatHD", "FrmRelatGerencial_Hidrometros", "Relatório de Hidrômetros");
    // Menu entries of the screens the 6.0.30 and 6.0.31 versions brought.
    menu(r, "Contas", {30, 70, 40}, "MnuleituraComImpContaMonitoramento", "FrmGradeEnviar_LeitComImp_Monit",
         "Monitoramento de Grades de leitura");
    menu(r, "Requerimento", {20, 67}, "mnuCadGrupoPorOp", "FrmCadGrupoPorOp", "Cadastramento de operadores por grupo de impressão");
    menu(r, "DividaAtiva", {20, 30, 46}, "mnuDARevisaoServicos", "FrmDA_RevisaoServicosInscricao", "Revisão de serviços inscritos em DA");
    menu(r, "Contas", {10, 76}, "mnuLacreHd", "FrmCad_LacreHd", "Cadastro de Lacre de Hidrômetro");
    menu(r, "Contas", {30, 90, 87}, "mnuGerarGuiaAvulsa", "FrmContaGeraGuiaAvulsa", "Gerar Guia Avulsa");
    menu(r, "AtendimentoPub", {20, 38}, "mnuGerarGuiaAvulsa", "FrmContaGeraGuiaAvulsa", "Gerar Guia Avulsa");

    // Automatic-debit return codes that are letters or outside the old list.
    const QString travessao = QString(QChar(0x2013));
    const QPair<const char *, QString> codigos[] = {
        {"AA", QString::fromUtf8("Inclusão de optante não efetuada ") + travessao + " cadastro rejeitado pelo cliente"},
        {"AB", QString::fromUtf8("Inclusão de optante não efetuada ") + travessao + " prazo expirado"},
        {"BD", QString::fromUtf8("Inclusão efetuada com sucesso (confirmação de agendamento)")},
        {"78", QString::fromUtf8("Cadastro de Optantes Inexistente, rejeitado, bloqueado, cancelado ou pendente de autorização")},
    };
    for (const auto &c : codigos)
        r.linha(Banco::Contas, "Msg_Febraban", {{"cod_msg_febraban", QString(c.first)}}, {}, {{"mensagem", c.second}});

    // Payment places and their FEBRABAN collection channel.
    for (const Local &l : kLocais)
        r.linha(Banco::Contas, "Local_ArrecadPagto", {{"CodLocal_arrecadPagto", l.codigo}}, {},
                {{"DescLocal_arrecadPagto", QString::fromUtf8(l.descricao)}, {"FormaArrecadacaoFebraban", QString(l.forma)}});

    // One-time marks: the debt-data trigger set, the grid key rebuilt, the
    // critique tables in place.
    configuracao(r, "CONTROLE_INDEX", 21, "S", true);
    configuracao(r, "CONTROLE_INDEX", 22, "S", true);
    configuracao(r, "CONTROLE_INDEX", 23, "S", true);
    // Settings an operator may change afterwards: those of versions 2.9.10
    // to 4.0.01 (the fiscal nature of the services, 93, follows the services
    // a database holds: none here), then later ones.
    configuracao(r, "CONTROLE", 33, "0", false);
    configuracao(r, "CONTROLE", 52,
                 QString::fromUtf8("Senhor(a) consumidor(a). Conforme Lei Federal no. 12.007/2009, declaramos a quitação de "
                                   "débitos deste código de ligação, do(s) ano(s) anterior(es)"),
                 false);
    configuracao(r, "CONTROLE", 82, "S", false);
    configuracao(r, "CONTROLE", 102, "N", false);
    configuracao(r, "CONTROLE", 118, "S", false);
    configuracao(r, "CONTROLE", 144, "08", false);
    configuracao(r, "CONTROLE", 145, QString::fromUtf8("NÃO"), false);
    // The geocoding service's key of the collector files, for both editions'
    // request systems, and the web API's account of the collector returns
    // (4 user, 5 password, as the service expects them), for both editions'
    // accounts systems; each installation may replace them.
    for (const char *sistema : {"SysKVTRequerimento", "SysQVNRequerimento"})
        configuracaoDe(r, sistema, "GEOCODIFICACAO", 3, "Qw7RtY2uIo9PaS4dFg6HjK1lZx3CvB8nM5q-LeT");
    for (const char *sistema : {"SysKVTContas", "SysQVNFaturamento"}) {
        configuracaoDe(r, sistema, "WEBAPISERQUIA", 4, "Tm9ydGhlcm5MaWdodHM=");
        configuracaoDe(r, sistema, "WEBAPISERQUIA", 5, "Qm9yZWFsaXNUaGVNZWFkb3dz");
    }
    configuracao(r, "GradeFaturamento", 1, "95", false);
    configuracao(r, "CONTROLE", 281, QString::fromUtf8("NÃO"), false);
    configuracao(r, "QtdeMinFatReligacao", 1, "00", false);

    // The bill reports' formulas.
    for (int i = 1; i <= kFormulasRPT; ++i)
        configuracao(r, "FORMULAS_RPT", i, RetornaFormulaRPT(i), false);

    // The field re-registration layout, one row per known column of the
    // records, and the two fields added later.
    for (const Linha &l : linhasLayoutRecad(r.busca(Banco::Contas, "RECAD_DADOS")->colunas) + linhasLayoutRecadPosteriores())
        r.linha(Banco::Contas, l.tabela, l.chave, l.valores);
    // The additional-data layout's rows of the survey columns.
    for (const Linha &l : linhasLayoutAdicionais() + linhasLayoutAdicionaisPosteriores())
        r.linha(Banco::Contas, l.tabela, l.chave, l.valores, l.iniciais);
}

// Every declared row, with its first values; the counters and lock rows of
// the tables are written apart (they follow from the tables themselves).
void linhasDeclaradas(db::Connection &contas, db::Connection &requerim)
{
    for (const Linha &l : registro().linhas()) {
        db::Connection &c = l.banco == Banco::Requerim ? requerim : contas;
        QStringList colunas, marcas;
        db::Binds valores;
        for (const Pares *p : {&l.chave, &l.valores, &l.iniciais})
            for (const auto &v : *p) {
                colunas << v.first;
                marcas << "?";
                valores << v.second;
            }
        c.exec(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(l.tabela, colunas.join(", "), marcas.join(", ")), valores);
    }
}

} // namespace schema
