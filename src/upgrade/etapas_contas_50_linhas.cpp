// The declared rows of the accounts blocks 5.0.00 to 6.0.16 in the chain's
// fold: each block seeds what its steps write, so a database undone to an
// older version loses them and the steps find their work to do again.
#include "upgrade/etapas_contas_50_dobra.h"
#include "upgrade/etapas_contas_50_apoio.h"
#include "upgrade/etapas_contas_603.h"
#include "upgrade/menus_declarados.h"
#include "schema/layout_adicionais.h"

namespace upgrade {

namespace {

struct LinhasBloco {
    const char *versao;
    QVector<QPair<const char *, const char *>> menus; // system, name
    QVector<QPair<const char *, int>> marcas;         // tela, Indice
};

const char *const kRequerimento = "SysKVTRequerimento";

const LinhasBloco kLinhas[] = {
    {"5.0.00",
     {{"Contas", "mnuEnviarCorresp"}, {"Requerimento", "mnuEnviarSmsEmail"}, {"Contas", "mnuFaturamentoContaAgrupada"},
      {"Requerimento", "mnuLancamentoReqViaLink"}},
     {{"CONTROLE", 177}}},
    {"5.0.01",
     {{"DividaAtiva", "mnuProtesto"}, {"DividaAtiva", "mnuEnviarProtesto"}, {"DividaAtiva", "mnuReceberProtesto"}},
     {{"ARQUIVO_REQNET", 1}, {"ARQUIVO_REQNET", 2}}},
    {"5.0.03", {{"Requerimento", "mnuAutorizacaoOS"}}, {}},
    {"5.0.04", {{"Contas", "mnuRelatorioPerdas"}, {"Contas", "mnuTelemetria"}}, {}},
    {"5.0.06", {{"Contas", "mnuCadCliente"}, {"Contas", "mnuRelatorio_HistogramaDebitos"}}, {{"AJUSTE_FATANTECIPADO", 1}}},
    {"6.0.00",
     {{"Contas", "mnuEnvioFichaComRegistro"}, {"Requerimento", "mnuCadManobra"}, {"Requerimento", "mnuManobraListagem"},
      {"Contas", "mnuOrdemdeReligacao_Imprimir"}, {"Contas", "mnuOrdemdeReligacao_enviaospalm"}},
     {{"CONTROLE_INDEX", 1}, {"CONTROLE_INDEX", 2}, {"CONTROLE_INDEX", 3}, {"CONTROLE_INDEX", 4}, {"CONTROLE_INDEX", 6},
      {"CONTROLE_INDEX", 8}, {"CONTROLE_INDEX", 11}, {"CONTROLE_INDEX", 12}, {"CONTROLE_INDEX", 13}, {"Recadastramento", 1}}},
    {"6.0.13", {}, {{"CONTROLE", 220}}},
    {"6.0.14",
     {{"Requerimento", "mnuTramitacao"}, {"DividaAtiva", "mnuTJSP"}, {"DividaAtiva", "mnuTJSPAjuizarProcesso"},
      {"DividaAtiva", "mnuTJSPSituacaoTransmissao"}, {"DividaAtiva", "mnuTJSPDadosProcesso"}, {"DividaAtiva", "mnuTJSPMonitoramento"}},
     {{"CONTROLE_INDEX", 14}}},
    {"6.0.15", {{"Contas", "mnuTipodeEntrega"}, {"DividaAtiva", "mnuTJSPAssinaPDF"}},
     {{"CONTROLE", 224}, {"CONTROLE", 230}, {"CONTROLE_INDEX", 15}}},
    {"6.0.16", {{"Contas", "Mnu_relConsumoTrocaHD"}, {"Contas", "MnuEstudoConsumo"}, {"Contas", "MnuEstudoLeituras"}},
     {{"CONTROLE_INDEX", 17}}},
};

const QPair<const char *, int> kDoRequerimento[] = {{"CONTROLE", 15}, {"CONTROLE", 16}, {"CONTROLE", 28}};

schema::Linha marca(const QString &sistema, const char *tela, int indice)
{
    return linhaDeclarada("ControleTelas", {{"Sistema", sistema}, {"tela", QString(tela)}, {"Indice", indice}});
}

} // namespace

MenuDeclarado declaracaoMenu(const QString &sistema, const QString &nome)
{
    const schema::Linha &l = linhaDeclarada("menus", {{"Sistema", sistema}, {"NomeMenu", nome}});
    const auto valor = [&](const QString &coluna) {
        for (const auto &p : l.valores)
            if (p.first.compare(coluna, Qt::CaseInsensitive) == 0)
                return p.second;
        return QVariant();
    };
    MenuDeclarado m{{}, valor("NomeForm").toString(), valor("DescricaoMenu").toString()};
    for (const char *n : {"Item", "SubItem1", "SubItem2", "SubItem3", "SubItem4", "SubItem5", "SubItem6"})
        m.posicoes << valor(n).toInt();
    return m;
}

Op linhaMenuDeclarada(const QString &sistema, const QString &nome)
{
    const MenuDeclarado m = declaracaoMenu(sistema, nome);
    return linhaMenu(sistema, m.posicoes, nome, m.form, m.descricao);
}

Instrucao contas50::menuDeclarado(Contexto &x, const char *sistema, const char *nome)
{
    const MenuDeclarado m = declaracaoMenu(sistema, nome);
    return contas40::menu(x, sistema, m.posicoes, nome, m.form, m.descricao);
}

qint64 numeroLivre(db::Connection &c, const QString &tabela, const QString &numero, qint64 declarado)
{
    if (!c.scalar("SELECT 1 FROM " + tabela + " WHERE " + numero + " = ?", {declarado}).isValid())
        return declarado;
    return c.scalar("SELECT COALESCE(MAX(" + numero + "), 0) + 1 FROM " + tabela).toLongLong();
}

bool escreveLinhaNumerada(db::Connection &c, const schema::Linha &l, const QString &numero)
{
    schema::Linha livre = l;
    for (auto &p : livre.iniciais)
        if (p.first.compare(numero, Qt::CaseInsensitive) == 0)
            p.second = numeroLivre(c, l.tabela, numero, p.second.toLongLong());
    return escreveLinha(c, livre);
}

QVector<Op> linhasDoBloco50(const QString &versao)
{
    QVector<schema::Linha> menus, marcas;
    for (const LinhasBloco &b : kLinhas) {
        if (versao != b.versao)
            continue;
        for (const auto &[sistema, nome] : b.menus)
            menus << linhaDeclarada("menus", {{"Sistema", QString(sistema)}, {"NomeMenu", QString(nome)}});
        for (const auto &[tela, indice] : b.marcas)
            marcas << marca("SysKVTContas", tela, indice);
    }
    // The request chain keeps some switches in this database, which no
    // accounts step writes: they go with block 6.0.00, so a pair undone below
    // it loses them and one undone above keeps what the request chain left.
    if (versao == "6.0.00")
        for (const auto &[tela, indice] : kDoRequerimento)
            marcas << marca(kRequerimento, tela, indice);
    // The survey fields' layout rows come where the field re-registration is in use.
    if (versao == "6.0.00")
        marcas << schema::linhasLayoutAdicionais();
    if (versao == "6.0.28")
        marcas << schema::linhasLayoutAdicionaisPosteriores();
    // The steps add a menu row only where its place is free: none is held by the check.
    QVector<Op> ops;
    if (!menus.isEmpty())
        ops << semeiaMarcas(menus);
    if (!marcas.isEmpty())
        ops << semeiaMarcas(marcas);
    return ops;
}

} // namespace upgrade
