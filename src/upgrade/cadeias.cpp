// The two version chains as tables. A row of the standard form is
// `padrao`: a transaction with its steps, the version write, the commit and
// the validation of its version number. `bloco` starts a row that writes no
// version and validates nothing unless it says so (V among its items marks
// where the version is written).
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/conversao.h"
#include "upgrade/sondas.h"

#include <QSet>

namespace upgrade {

namespace {

// Collects one LinhaCadeia through chained calls and hands it over by conversion when the row
// lands in a table. The setters write straight into l_ and return the same object, so they can
// follow one another in a row's expression; the assigning ones replace an earlier value, while
// comVersao appends. Nothing runs here: the version test and the conditions are merely stored for
// whoever walks the table. The returned references point into the temporary of that expression, so
// they must not be kept beyond it.
class Montagem {
public:
    // Takes what a row has to state: the version test, the version text, its number and the steps
    // in order. Text and number are separate inputs and need not agree: the first rows pair
    // "2.9.10" with 298 and the closing rows pair "6.0.31" with 0, so code that needs one must not
    // derive it from the other. What is not passed here keeps the defaults of LinhaCadeia until a
    // setter changes it.
    Montagem(TesteVersao teste, const QString &versao, int valor, QVector<Item> passos)
    {
        l_.teste = teste;
        l_.versao = versao;
        l_.valor = valor;
        // The list arrives by value, so the row owns its copy: a marker appended later by
        // comVersao cannot reach a list that another row was built from.
        l_.passos = std::move(passos);
    }
    // Puts the version marker at the end of the steps given so far, which is why a row that needs
    // the version written earlier must place V in its list instead. A list that already holds V
    // should not go through here as well, or the row would carry two markers.
    Montagem &comVersao()
    {
        // The marker is an ordinary Item told apart by its name alone; gravaVersao finds it again
        // by comparing with kVersao.
        l_.passos << Item(kVersao);
        return *this;
    }
    // Sets the number the version is checked against, independent of the row's own valor. In the
    // contas chain the 6.0.13 == row carries valor 6013 and validates 6012. Called after padrao,
    // it replaces the number padrao derived from the text.
    Montagem &valida(int numero)
    {
        l_.validacao = numero;
        return *this;
    }
    // Holds the steps that run once the row has committed. When the row writes a version, that
    // version is already recorded by then, so a run stopped in between no longer matches a "<" row
    // and the step is lost unless a later row repeats it. The five steps placed here by the contas
    // row 5.0.06 < all return in the 5.0.06 == row for that reason; put a step here only if it has
    // such a second chance or its row also matches at its own version.
    Montagem &depois(QVector<Item> itens)
    {
        l_.aposCommit = std::move(itens);
        return *this;
    }
    // Holds steps that go ahead of the row's own list, apart from passos. The 6.0.16 < row of the
    // contas chain uses it for the step that the 6.0.15 rows leave for after their commit, so a
    // database that stopped before that step gets it on the way to the next version.
    Montagem &primeiro(QVector<Item> itens)
    {
        l_.antes = std::move(itens);
        return *this;
    }
    // Adds a condition on top of the version test, for the row as a whole; a condition on one step
    // belongs in that Item instead. The function is kept and not called here, so it sees the
    // database as it stands when the row comes up and not when the table was built. What it
    // captures must therefore be held by value, as the probes below do.
    Montagem &se(std::function<bool()> condicao)
    {
        l_.condicao = std::move(condicao);
        return *this;
    }
    // Gives the upper end of a Faixa row, whose lower end is valor. The contas row built with 5004
    // and ate(5006) covers 5004 to 5006. The other tests compare with one version, and rotulo
    // prints this bound just for ranges, so setting it on such rows has no use.
    Montagem &ate(int valor)
    {
        l_.valorAte = valor;
        return *this;
    }
    // Takes the row out of the single transaction, so its steps are not undone together when one
    // of them fails. The two contas rows that use it write no version and validate nothing, so no
    // recorded version claims a row that ended halfway, and their steps have to bear being run
    // again.
    Montagem &semTransacao()
    {
        l_.transacao = false;
        return *this;
    }
    // Turns off the status window at row level. The request chain needs it row by row; the contas
    // chain gets the same effect from the loop at the end of montaContas, so calling it on a
    // contas row from 3.5.04 on changes nothing.
    Montagem &semJanela()
    {
        l_.janela = false;
        return *this;
    }
    // Left implicit on purpose of use: the braces of the tables expect LinhaCadeia values, and
    // this conversion lets a row written as bloco(...).valida(...) stand there with no closing
    // call. It copies l_, so the builder may go away right after.
    operator LinhaCadeia() const { return l_; }

private:
    LinhaCadeia l_;
};

// The same marker comVersao appends, as a ready value for lists where its position matters. In the
// contas row 5.0.06 < it stands before cc5006_AlteraCampo_Cod_apresentante, so the version is
// written ahead of that last step yet still inside the block. It is created with this unit's other
// globals and copied when a table is built, so the tables must not be asked for from another
// unit's static initialisation.
const Item V(kVersao);

// Adds nothing to what the caller lists. A bloco without V leaves the recorded version alone, and
// without valida it leaves the validation at its default. Listing V last and calling valida with
// the version's own number, as the request row 5.0.03 < does, gives in effect a padrao row.
Montagem bloco(TesteVersao teste, const QString &versao, int valor, QVector<Item> passos)
{
    return Montagem(teste, versao, valor, std::move(passos));
}

// Builds on the same constructor as bloco and then appends the marker and sets the validation.
// Since it returns a builder and not a finished row, a caller can still chain primeiro, depois or
// semJanela; none of these moves the marker from the end of the steps.
Montagem padrao(TesteVersao teste, const QString &versao, int valor, QVector<Item> passos)
{
    Montagem m(teste, versao, valor, std::move(passos));
    // The number to validate comes from the version text and not from valor, because the two can
    // differ: the 2.9.10 rows are built with valor 298. A misspelt version text would therefore
    // shift the validation even where valor is right.
    m.comVersao().valida(numeroConversao(versao));
    // Returning the local by name lets it be moved or built in place; returning the result of the
    // chain above, which is a reference, would copy the whole row.
    return m;
}

// One-time work n: the work runs while CONTROLE_INDEX n is blank.
Item unica(int n, const QString &nome) { return Item(nome, {}, n); }

// Builds a test that holds while the column is missing, used both for rows, through se, and for
// single items. For example semCampoCC("Usuario", "telemetria") lets the contas row 5.0.04 == run
// its one step just on databases that reached 5.0.04 without that column.
std::function<bool()> semCampoCC(const QString &tabela, const QString &coluna)
{
    // Both names are captured by value because the function outlives this call and sits in the
    // table; a reference capture would dangle by the time the test runs. The lookup is inside the
    // body, so a column made by an earlier row is seen.
    return [=] { return !rq::Existe_CampoCC(tabela, coluna, "U"); };
}

// The opposite of semCampoCC in sense: it holds while the column is there, for steps that change a
// column and not for those that create one. In the request row 5.0.06 < it guards a single item,
// so the other steps of that row go ahead even when the column is absent.
std::function<bool()> comCampoReq(const QString &tabela, const QString &coluna)
{
    return [=] { return rq::Existe_CampoReq(tabela, coluna); };
}

// No object of the name (of any kind) in the request database.
std::function<bool()> semObjetoReq(const QString &nome)
{
    // Nothing is looked up while the table is being built, so the table can be made before the
    // request connection exists. The name is copied into the function.
    return [=] {
        // The connection is fetched at each call and dereferenced without a check, so it must
        // already be set when the condition is asked.
        db::Connection &c = *rq::estado().Conexao_Requerimento;
        // A name taken by an object of another kind counts as present too. For vwOSemAberto, a
        // table of that name is enough to make the condition false, and the row that would create
        // the view is then passed over. The checks stop at the first kind found.
        return !c.tableExists(nome) && !c.viewExists(nome) && !c.functionExists(nome) && !c.triggerExists(nome);
    };
}

// A report formula not yet written.
std::function<bool()> formulaVazia(int indice)
{
    // The setting is read when the test is called, and the system code comes from the shared state
    // at that same moment. This lets two guarded uses of one step in a row work together: in the
    // 5.0.06 rows cc5003_CriaFormulas_RPT is listed under index 65 and again under 71, and the
    // second test can already see what the first use wrote.
    return [=] {
        // Text of blanks alone is trimmed to nothing and counts as not written, so the step that
        // writes the formulas still gets its turn.
        return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, "FORMULAS_RPT", indice).trimmed().isEmpty();
    };
}

// Whether the repeat of 5.0.06 found the readings without their consumption
// columns (so its fill follows the columns' step).
bool &consumoNovo()
{
    // A local static gives the two tests of the 5.0.06 == row a place to share a result: the items
    // live in a constant table and their lambdas capture nothing, so they cannot pass it on
    // themselves. It starts false, which means that a fill asked about before any probe has run is
    // skipped. Each probe overwrites the earlier answer.
    static bool novo = false;
    return novo;
}

// Shared by two request rows, so a change to the list affects both. Below 6.0.14 it goes into a
// bloco with no marker, which writes no version but validates 6014; at exactly 6.0.14 it goes into
// a padrao, which appends the marker. Each call returns a fresh list, so that marker stays out of
// the other row. The req6000_ name among the req6014_ ones shows that a step's prefix need not
// match the version of its row.
QVector<Item> passos6014()
{
    return {"req6014_CriaTabela_Tramitacao_Departamento", "req6014_CriaTabela_Tramitacao_Remessa",
            "req6014_CriaTabela_Tramitacao_GuiaRemessa", "req6014_CriaTabela_Tramitacao_HistoricoRemessa",
            "req6000_CriaCampo_COD_CONTABIL_cod_reduzido", "req6014_AlteraCampo_Requerimento_mapa_cadastral",
            "req6014_AjustaOrcamento_cod_tipo_ligacao"};
}

// Builds the contas chain in rising version order, with the closing Faixa rows as the exceptions
// to one row per test. Up to 5.0.02 each version has one "<" row; from 5.0.03 on many also have an
// "==" row that brings databases already at that version the steps they may lack. So a step may
// run more than once: cc6000_CriaTabela_OrdemCorteMotivo stands in the rows 6.0.00 <, 6.0.00 ==,
// 6.0.12 <= and 6.0.13 ==. A step added to several rows must tolerate finding its work already
// done.
TabelaCadeia montaContas()
{
    // The rows are gathered in a named, changeable table and not returned at once, because the
    // window flags are corrected after the list. Within a row the order of the names is the order
    // of work, so a step that fills or alters a column belongs after the one that creates it. A
    // "<=" row also matches a database standing at its own version: one at 6.0.31 still meets the
    // 6.0.31 <= row, so its steps have to be repeatable without harm to existing data.
    TabelaCadeia t{
    padrao(TesteVersao::Abaixo, "2.9.10", 298, {"cc2910_CriaTabela_CEDENTE", "cc2910_CriaTabela_DadosAdicionaisUsuario09",
            "cc2910_CriaCampos_dt_credito", "cc2910_AlteraCampos_USUARIO_leituras", "cc2910_CriaCampos_Banco_Mascaras",
            "cc2910_CriaTabela_TipoHidrometro", "cc2910_CriaCampo_Espelho_conta_ContaAntecipada",
            "cc2910_CriaCampo_ControleImpressao_Cabec_Tipo", Item("@Controle33")}),
    padrao(TesteVersao::Abaixo, "2.9.11", 2911, {"cc2911_CriaCampos_NumGuia_Conversao"}),
    padrao(TesteVersao::Abaixo, "2.9.13", 2913, {"cc2913_CriaTabela_TempAdvanced", Item("@MenusVersao2913")}),
    padrao(TesteVersao::Abaixo, "2.9.14", 2914, {"cc2914_CriaCampos_DA_Livro_LivroAno", "cc2914_CriaTabela_ControleParc",
            "cc2914_AlteraChave_NumGuia_Conversao"}),
    padrao(TesteVersao::Abaixo, "2.9.15", 2915, {"cc2915_CriaCampo_Tipo_cobranca_TipoDesconto", "cc2915_CriaTabela_DadosAdicionaisUsuario10"}),
    padrao(TesteVersao::Abaixo, "2.9.16", 2916, {"cc2916_CriaTabela_Contas_BancoProblDCO", "cc2916_CriaCampo_Servico_aux_ServicoAgregadoConta",
            "cc2916_CriaCampos_Temporario_Conta_MensagemDesconto",
            "cc2916_CriaCampos_Temporario_Reaviso_MensagemDesconto", "cc2916_AtualizaDividaJudicial",
            "cc2916_CriaTabela_DA_Negociacao", "cc2916_CriaTabela_LayoutColetorPersonalizado",
            "cc2916_CriaTabela_Restituicao"}),
    padrao(TesteVersao::Abaixo, "2.9.17", 2917, {"cc2917_CriaTabela_SERVICO_CONTAB", "cc2917_CriaCampo_ESPELHO_CONTA_TermoQuitacao",
            "cc2917_CriaTabela_ESPELHO_CONTATQ", "cc2917_CriaTabela_BANCO_REPASSE"}),
    padrao(TesteVersao::Abaixo, "2.9.25", 2925, {"cc2925_CriaTabela_DadosAdicionaisUsuario11", "cc2925_CriaCampos_TEMPORARIO_CONTA_End_Corr_Pers",
            "cc2925_CriaCampos_TEMPORARIO_REAVISO_End_Corr_Pers", "cc2925_AjustaEnderecoCorrespondencia",
            "cc2925_CriaTabela_ContasPagas", "cc2925_ConverteUltimas12ContasPagas",
            "cc2925_CriaCampos_GuiaCodBarras", "cc2925_CriaTabela_Motivo", "cc2925_CriaCampo_Banco_Dia_RepasseDCO"}),
    padrao(TesteVersao::Abaixo, "2.9.30", 2930, {"cc2930_CriaCampos_DA_PARCELA_tipo_negociacao"}),
    padrao(TesteVersao::Abaixo, "2.9.31", 2931, {"cc2931_CriaTabela_ContasBanco_VrPago", "cc2931_CriaCampos_Banco_CodReduzido_VrTarifa"}),
    padrao(TesteVersao::Abaixo, "2.9.35", 2935, {"cc2935_CriaTabela_DA_CERTIDAO", "cc2935_CriaCampos_DA_DIVIDAATIVA_num_cda", "cc2935_NumeraCDA",
            "cc2935_CriaCampo_RESERVATORIOLCMENSAL_amostras", "cc2935_CriaCampos_TEMPORARIO_valores"}),
    padrao(TesteVersao::Abaixo, "2.9.40", 2940, {"cc2940_AlteraCampos_temporario_reaviso", "cc2940_AjustaMenus_DividaAtiva",
            "cc2940_AjustaValores_DA_ESPELHO_CONTA", "cc2940_CriaCampos_CEDENTE"}),
    padrao(TesteVersao::Abaixo, "3.0.00", 3000, {"cc3000_CriaTabelas_TEMPORARIO3_4", "cc3000_ChecaDA_Inscritos", "cc3000_AjustaMenus"}),
    padrao(TesteVersao::Abaixo, "3.1.00", 3100, {"cc3100_AjustaMenus", "cc3100_CriaCampos_DA_DIVIDAATIVA_Notif",
            "cc3100_CriaTabela_DadosAdicionaisUsuario12", "cc3100_CriaCampo_CONTROLEPARC_ParcelaFinal",
            "cc3100_AtualizaConfiguracoes"}),
    padrao(TesteVersao::Abaixo, "3.2.00", 3200, {"cc3200_CriaTabela_AnexoFaixa"}),
    padrao(TesteVersao::Abaixo, "3.3.00", 3300, {"cc3300_CriaCampos_DA_DIVIDAATIVA_Forum"}),
    padrao(TesteVersao::Abaixo, "3.3.01", 3301, {"cc3301_CriaCampo_ContaArraste_natureza", "cc3301_CriaCampos_ContaArraste_Guias"}),
    padrao(TesteVersao::Abaixo, "3.4.00", 3400, {"cc3400_CriaCampos_Usuario"}),
    padrao(TesteVersao::Abaixo, "3.4.01", 3401, {"cc3401_CriaCampos_DA_Estorno_DA_Inclusao"}),
    padrao(TesteVersao::Abaixo, "3.4.02", 3402, {"cc3402_AtualizaControleTelas"}),
    padrao(TesteVersao::Abaixo, "3.4.04", 3404, {"cc3404_AtualizaLivroDA"}),
    padrao(TesteVersao::Abaixo, "3.4.05", 3405, {"cc3405_AtualizaDataInscricaoDA"}),
    padrao(TesteVersao::Abaixo, "3.4.07", 3407, {"cc3407_AtualizaConfiguracaoDA"}),
    padrao(TesteVersao::Abaixo, "3.5.00", 3500, {"cc3500_CriaTabela_DadosAdicionaisUsuario13", "cc3500_CriaCampos_ROTA_LEITURA_Coletor",
            "cc3500_CriaMenu_MnuRecolhimento", "cc3500_CriaTrigger_AtualizaDadosDA"}),
    padrao(TesteVersao::Abaixo, "3.5.01", 3501, {"cc3501_CriaTabela_DadosAdicionaisUsuario14", "cc3501_ConverteTransferenciasTitularidade",
            "cc3501_AjustaNumeroImovel"}),
    padrao(TesteVersao::Abaixo, "3.5.02", 3502, {"cc3502_CriaTabelas_TEMPORARIO5_6", "cc3502_CriaCampos_contaarraste_Notificacao",
            "cc3502_CriaMenu_mnuTermoVerificacao", "cc3502_AjustaValores"}),
    padrao(TesteVersao::Abaixo, "3.5.03", 3503, {"cc3503_AjustaMotivosRevisao"}),
    padrao(TesteVersao::Abaixo, "3.5.04", 3504, {"cc3504_CriaCampos_Convenio_ClausulaSQL", "cc3504_CriaTabela_INSTRUCAO_SQL"}),
    padrao(TesteVersao::Abaixo, "3.5.05", 3505, {"cc3505_AjustaCobrancaCorrecao"}),
    padrao(TesteVersao::Abaixo, "3.5.06", 3506, {"cc3506_AjustaTabela_Contas_BancoDCO"}),
    padrao(TesteVersao::Abaixo, "3.5.08", 3508, {"cc3508_AjustaDataProc"}),
    padrao(TesteVersao::Abaixo, "3.5.09", 3509, {"cc3509_AjustaControleTelas"}),
    padrao(TesteVersao::Abaixo, "3.5.11", 3511, {"cc3511_CriaCampos_PARCELAMENTO_ContaInc"}),
    padrao(TesteVersao::Abaixo, "3.5.12", 3512, {"cc3512_AjustaDuplicados_ContasPagas"}),
    padrao(TesteVersao::Abaixo, "3.5.13", 3513, {"cc3513_CriaCampos_temporario_conta", "cc3513_AjustaNulos_faturamento",
            "cc3513_CriaRegistroZero_leituristas"}),
    padrao(TesteVersao::Abaixo, "3.5.14", 3514, {"cc3514_AjustaNulos_usuario_cons_medio"}),
    padrao(TesteVersao::Abaixo, "3.5.17", 3517, {"cc3517_AjustaConfiguracaoDA"}),
    padrao(TesteVersao::Abaixo, "4.0.00", 4000, {"cc4000_CriaMenus", "cc4000_CriaCampos_USUARIO", "cc4000_CriaCampos_DA_CONTROLE",
            "cc4000_CriaCampos_DadosAdicionaisUsuario08", "cc4000_CriaTabela_DadosAdicionaisUsuario15",
            "cc4000_CriaTabela_RELATORIOS", "cc4000_CriaCampos_Temporario", "cc4000_CriaCampos_Espelho_ContaTQ",
            "cc4000_CriaCampos_temporario_reaviso", "cc4000_AjustaDataRefTQ",
            "cc4000_CriaCampo_leitura_e_outros_leitura_orig", "cc4000_CriaTabela_HIDROMETRO",
            "cc4000_CriaTabela_FabricanteHD", "cc4000_CriaTabela_FornecedorHD", "cc4000_CriaTabela_NotaFiscalHD",
            "cc4000_CriaCampos_ESPELHO_CONTA_DA_DIVIDAATIVA", "cc4000_CriaCampo_BANCO_Mascara_ContaCorrente",
            "cc4000_CriaCampo_Motivo_Tipo", "cc4000_CriaCampo_OCORRENCIAS_leituraValorZero"}),
    padrao(TesteVersao::Abaixo, "4.0.01", 4001, {"cc4001_CriaCampo_DA_DividaAtiva_Obs_Notif", "cc4001_CriaCampo_ContaArraste_Obs_Notif",
            "cc4001_CriaTabelas_Notas_Usuario", "cc4001_CriaTabela_LEITURAS", "cc4001_AjustaMenus",
            "cc4001_CriaCampo_Taxa_Ref_MensagemRef", "cc4001_CriaCampos_Leiturista_Temporario_Conta",
            "cc4001_CriaTabela_TIPO_CORTE", "cc4001_CriaCampo_Leitura_e_Outros_cons_real_modif",
            "cc4001_CriaCampos_DescricaoValor_Temporario_Conta", "cc4001_AjustaControleTelas_144_145",
            "cc4001_CriaCampo_BaixaConta_probl_Situacao_restituicao", "cc4001_AlteraCampos_coletor",
            "cc4001_CriaCampo_espelho_conta_DescrRotaEntrega",
            "cc4001_CriaCampo_DadosAdicionaisUsuario08_IdentificadorCliente_sisAnt"}),
    padrao(TesteVersao::Abaixo, "4.0.02", 4002, {"cc4002_AjustaMenus", "cc4002_CriaTabela_LayoutBDAPersonalizado",
            "cc4002_CriaCampo_FabricanteHD_Garantia", "cc4002_CriaTabela_hidrometro_movimentacao",
            "cc4002_RemoveCampo_HIDROMETRO_Situacao", "cc4002_CriaCampos_Servico_AUX",
            "cc4002_CriaCampo_DadosAdicionaisUsuario03_Data_Ref"}),
    padrao(TesteVersao::Abaixo, "4.0.04", 4004, {"cc4004_CriaCampo_DadosAdicionaisUsuarioLayout_Editavel"}),
    padrao(TesteVersao::Abaixo, "4.0.07", 4007, {"cc4007_CriaTabela_RECAD_FISCAL", "cc4007_CriaTabela_RECAD_CONTROLE", "cc4007_CriaTabela_RECAD_ROTA",
            "cc4007_CriaTabela_RECAD_DADOS", "cc4007_CriaTabela_RECAD_DADOS_PROBL",
            "cc4007_CriaTabela_DADOSADICIONAISUSUARIO16", "cc4007_CriaMenu_mnuGeraArq_Recad",
            "cc4007_CriaCampo_notas_usuario_DtValidade_Nota", "cc4007_AjustaIndiceControleTelasLixo",
            "cc4007_AlteraCampo_LEITURA_PROBL_DescricaoProbl", "cc4007_CriaCampo_leituristas_situacao",
            "cc4007_CriaCampo_coletor_coletorOS", "cc4007_CriaCampo_Temporarios_campo12"}),
    padrao(TesteVersao::Abaixo, "4.0.08", 4008, {"cc4008_CriaTabela_FATURAMENTO_ACUMULADO"}),
    padrao(TesteVersao::Abaixo, "4.0.09", 4009, {"cc4009_CriaCampos_DA_Controle"}),
    padrao(TesteVersao::Abaixo, "4.0.10", 4010, {"cc4010_CriaCampo_DadosAdicionaisUsuarioLayout_EnviaColetor", "cc4010_AjustaConfigDadosAdicionais",
            "cc4010_CriaCampos_RECAD_DADOS"}),
    padrao(TesteVersao::Abaixo, "4.0.11", 4011, {"cc4011_CriaCampos_RECAD_DADOS"}),
    padrao(TesteVersao::Abaixo, "4.2.00", 4200, {"cc4011_CriaCampos_RECAD_DADOS", "cc4200_CriaMenu_mnuSupervisaoOS"}),
    padrao(TesteVersao::Abaixo, "4.2.01", 4201, {"cc4201_CriaCampos_Notas_Usuario_Notas_Assunto", "cc4201_CriaMenu_mnuNotasGerais",
            "cc4201_CriaTabela_LeiturasLog", "cc4201_CriaMenu_mnuCadImpedimentos"}),
    padrao(TesteVersao::Abaixo, "4.2.02", 4202, {"cc4202_CriaTabelas_DUPLICIDADE"}),
    padrao(TesteVersao::Abaixo, "5.0.00", 5000, {"cc5000_CriaTabela_MENSAGEMLOG", "cc5000_CriaTabela_MENSAGEMCONTEUDO",
            "cc5000_CriaTabela_MENSAGEMLOGPROBL", "cc5000_CriaTabela_MENSAGEMLOG_CTRL_PROBL",
            "cc5000_ValidaCelulares", "cc5000_CriaMenus_EnviarSmsEmail", "cc5000_AjustaMenus",
            "cc5000_CriaCampos_Relatorios", "cc5000_ValidaEmails", "cc5000_AlteraCampos_email",
            "cc5000_CriaCampos_Leituras"}),
    padrao(TesteVersao::Abaixo, "5.0.01", 5001, {"cc5001_CriaTabelas_Protesto", "cc5001_AjustaMenus", "cc5001_CriaCampos_Ocorrencias",
            "cc5001_CriaCampos_Cedente", "cc5001_CriaRegistro_ARQUIVO_REQNET"}),
    padrao(TesteVersao::Abaixo, "5.0.02", 5002, {"cc5002_CriaCampos_DUPLICIDADE_DUPLICIDADEDEV", "cc5002_CriaCampos_TempAdvanced",
            "cc5002_CriaTabela_DadosAdicionaisUsuario06b", "cc5002_CriaCampo_DadosAdicionaisUsuario06B_Cobranca",
            "cc5002_LiberaShellSQL"}),
    padrao(TesteVersao::Abaixo, "5.0.03", 5003, {"cc5002_CriaTabela_DadosAdicionaisUsuario06b", "cc5002_CriaCampo_DadosAdicionaisUsuario06B_Cobranca",
            "cc5003_CriaCampo_ContaArraste_vr_inicial_guia", "cc5003_AjustaCamposLeitura_Usuario",
            "cc5003_CriaMenu_mnuAutorizacaoOS", "cc5003_AlteraCampo_Espelho_Conta_Cons_medio",
            "cc5003_CriaFormulas_RPT", "cc5002_CriaCampo_Duplicidade_data_cancelamento", "cc5002_LiberaShellSQL"}),
    bloco(TesteVersao::Exato, "5.0.03", 5003, {"cc5002_CriaCampo_Duplicidade_data_cancelamento"})
        .se(semCampoCC("Duplicidade", "data_cancelamento")),
    padrao(TesteVersao::Abaixo, "5.0.04", 5004, {"cc5004_CriaMenu_mnuRelatorioPerdas", "cc5004_CriaCampo_Rota_Leitura_telemetria",
            "cc5004_CriaIndice_Auditoria", "cc5003_CriaRegistros_MATERIALREDERAMAL",
            "cc5004_AjustaQtdeDigitos_Hidrometro", "cc5004_CriaTabela_LEITURA_TEMP", "cc5004_CriaMenu_mnuTelemetria",
            "cc5004_CriaTabelas_TEMPORARIO7_TEMPORARIO8", "cc5004_CriaCampo_Hidrometro_movimentacao_motivo",
            "cc5004_CriaCampo_Leitura_probl_DescricaoProblOrderTemp", "cc5004_CriaCampos_RECAD_DADOS",
            "cc5004_CriaCampo_Usuario_telemetria", "cc5002_CriaTabela_Faturamento_lixo07", "cc5002_LiberaShellSQL"}),
    bloco(TesteVersao::Exato, "5.0.04", 5004, {"cc5004_CriaCampo_Usuario_telemetria"}).se(semCampoCC("Usuario", "telemetria")),
    padrao(TesteVersao::Abaixo, "5.0.05", 5005, {"cc5005_CriaCampos_ocorrencia_aux", "cc5005_AlteraCampo_FATURAMENTO_ACUMULADO_complemento",
            "cc5005_AlteraCampo_ReservatorioLcMensal_data_ref", "cc5005_AjustaFormula7_RPT", "cc5005_CriaCampos_Espelho_conta",
            "cc5005_RecriaCampo_telemetria", "cc5005_AjustaMenus", "cc5005_CriaTabela_Faturamento_antecipado",
            "cc5002_LiberaShellSQL", "cc5005_CriaTabelas_DA_Certidao_TJ", Item("@ReparoTelemetria")}),
    bloco(TesteVersao::Exato, "5.0.05", 5005, {"cc5005_CriaTabela_Faturamento_antecipado",
            Item("cc5003_CriaFormulas_RPT", formulaVazia(64)), "cc5005_CriaTabelas_DA_Certidao_TJ",
            Item("@ReparoTelemetria")}).semTransacao(),
    // cc5006_CriaCampos_Leituras with its switch off, its fill in the block: after the commit it would be
    // lost to a stopped run, as the repeat below fills only columns it has just made.
    bloco(TesteVersao::Abaixo, "5.0.06", 5006, {"cc5006_AlteraCampo_USUARIO_COD_SERVICO_AUX",
            "cc5006_CriaTabelas_ESPELHO_CONTA_RESTRICAO", "cc5006_CriaTabelas_CadSecretarias",
            Item("cc5003_CriaFormulas_RPT", formulaVazia(65)), "cc5006_CriaCampos_Leituras",
            Item("cc5003_CriaFormulas_RPT", formulaVazia(71)), "cc5005_CriaTabela_Faturamento_antecipado",
            "cc5006_CriaIndice_ContasPagas01", "cc5002_LiberaShellSQL", "cc5006_CriaTabelas_BackupVandrel",
            "cc5006_AlteraCampos_DADOSADICIONAISUSUARIO02", "cc5006_CriaTabela_DadosAdicionaisUsuario06c",
            "cc5006_AtualizaTabela_Leituras", V, "cc5006_AlteraCampo_Cod_apresentante"})
        .depois({"cc5006_AjustaSituacaoFatAntecipado", "cc5006_CriaMenu_mnuCadCliente",
                 "cc5006_CriaView_VW_GUIASEMATRASO", "cc5006_CriaMenu_mnuRelatorio_HistogramaDebitos",
                 "cc5006_CriaCampo_CONTROLEPARC_cod_requerimento"})
        .valida(5006),
    // Its switch on: cc5006_CriaCampos_Leituras is followed by cc5006_AtualizaTabela_Leituras at once,
    // only where it has just made the columns.
    bloco(TesteVersao::Exato, "5.0.06", 5006, {"cc5006_AlteraCampo_USUARIO_COD_SERVICO_AUX",
            "cc5006_CriaTabelas_ESPELHO_CONTA_RESTRICAO", "cc5006_CriaTabelas_CadSecretarias",
            Item("cc5003_CriaFormulas_RPT", formulaVazia(65)),
            Item("cc5006_CriaCampos_Leituras", [] {
                // The question has to be asked before cc5006_CriaCampos_Leituras runs, since
                // afterwards the column would exist either way. If Consumo_faturado is missing,
                // the flag becomes true, the step makes the columns and the next item fills them.
                // If it is there, the flag becomes false and cc5006_AtualizaTabela_Leituras is
                // skipped, so readings that already have their consumption are not filled again.
                // This one column stands for the whole group, and the two items must keep their
                // order.
                consumoNovo() = semCampoCC("Leituras", "Consumo_faturado")();
                // The test is used for its side effect; it lets the columns step go ahead in both
                // cases, and only the fill depends on the flag.
                return true;
            }),
            Item("cc5006_AtualizaTabela_Leituras", [] { return consumoNovo(); }), "cc5005_CriaTabelas_DA_Certidao_TJ",
            Item("cc5003_CriaFormulas_RPT", formulaVazia(71)), "cc5005_CriaTabela_Faturamento_antecipado",
            "cc5006_CriaMenu_mnuCadCliente", "cc5006_CriaIndice_ContasPagas01", "cc5002_LiberaShellSQL",
            "cc5006_CriaTabelas_BackupVandrel", "cc5006_AlteraCampos_DADOSADICIONAISUSUARIO02",
            "cc5006_CriaTabela_DadosAdicionaisUsuario06c", "cc5006_CriaView_VW_GUIASEMATRASO",
            "cc5006_CriaMenu_mnuRelatorio_HistogramaDebitos"})
        .depois({"cc5006_AlteraCampo_Cod_apresentante", "cc5006_AjustaSituacaoFatAntecipado",
                 "cc5006_CriaCampo_CONTROLEPARC_cod_requerimento"}),
    bloco(TesteVersao::Faixa, "5.0.04", 5004, {Item("@Conversao189")}).ate(5006).semTransacao(),
    padrao(TesteVersao::Abaixo, "6.0.00", 6000, {"cc6000_CriaTabela_CedenteRegistros", "cc6000_CriaTabela_ArqGuiasComRegistro",
            "cc6000_CriaTabelas_GuiasComRegistro", "cc6000_CriaCampo_DA_FATURAMENTO_Servico_PrimeiraParc",
            "cc6000_CriaCampo_DA_FATURAMENTO_num_requerimento", "cc6000_CriaMenus",
            "cc5006_AjustaSituacaoFatAntecipado", "cc6000_CriaTabelas_sequencial_contas",
            "cc6000_CriaTabela_temp_GuiaCodBarras", "cc6000_SubstituiTriggers_TGR_SEQCONTA",
            "cc6000_CriaTabelas_GradeMista", "cc6000_AjustaChave_ContaArraste", "cc6000_CriaTabela_LEITURA_IMP",
            unica(3, "cc5003_CriaFormulas_RPT"), unica(4, "cc6000_VerificaCompatibilidadeBD"),
            "cc6000_CriaTabela_histArrecadacao", "cc6000_CriaCampo_VENCIMENTO_DiaUtil",
            "cc6000_CriaCampo_OCORRENCIAS_Situacao", "cc6000_CriaCampos_USUARIO_DA_ESPELHO_CONTA",
            "cc6000_CriaCampos_RECAD_DADOS", "cc6000_CriaCampos_RECAD_DADOS_PROBL",
            unica(6, "cc6000_AjustaInscricaoMesAMes"), "cc6000_CriaCampos_NomeMaePai",
            "cc6000_RecriaTriggers_TGR_SEQCONTA_2", unica(8, {}), "cc6000_CriaFuncoes_CPF_CNPJ_VALIDO",
            "cc6000_CriaCampos_dt_prev_corte", "cc6000_CriaCampo_CONTASPAGAS_dt_credito",
            "cc6000_CriaCampo_DA_CONTROLE_CobrAmigavel_cabec",
            "cc6000_CriaCampo_GuiasComRegistro_CodGuiasComRegistro", "cc6000_CriaTabela_RECAD_USUARIOS",
            "cc6000_CriaCampo_RECAD_CONTROLE_ciclo", "cc6000_CriaTabela_RECAD_CICLOS",
            "cc6000_CriaCampo_RECAD_FISCAL_situacao", "cc6000_AjustaParcelamento_guias",
            "cc6000_CriaTabela_OrdemCorteMotivo"}),
    bloco(TesteVersao::Exato, "6.0.00", 6000, {"cc6000_CriaMenus", "cc6000_CriaTabela_CedenteRegistros",
            "cc6000_CriaTabela_ArqGuiasComRegistro", "cc6000_CriaTabelas_GuiasComRegistro",
            "cc6000_CriaTabelas_sequencial_contas", "cc6000_CriaTabela_temp_GuiaCodBarras",
            "cc6000_SubstituiTriggers_TGR_SEQCONTA", "cc5006_AlteraCampo_Cod_apresentante",
            "cc6000_CriaTabela_LEITURA_IMP",
            Item("cc6000_CriaCampo_DA_FATURAMENTO_Servico_PrimeiraParc", semCampoCC("DA_FATURAMENTO", "Servico_PrimeiraParc")),
            Item("cc6000_CriaCampo_DA_FATURAMENTO_num_requerimento", semCampoCC("DA_FATURAMENTO", "num_requerimento")),
            "cc6000_CriaTabelas_GradeMista", "cc6000_AjustaChave_ContaArraste", unica(3, "cc5003_CriaFormulas_RPT"),
            unica(4, "cc6000_VerificaCompatibilidadeBD"), "cc5006_CriaView_VW_GUIASEMATRASO",
            "cc5006_CriaMenu_mnuRelatorio_HistogramaDebitos", "cc6000_CriaTabela_histArrecadacao",
            "cc6000_CriaCampo_VENCIMENTO_DiaUtil", "cc6000_CriaCampo_OCORRENCIAS_Situacao",
            "cc6000_CriaCampos_USUARIO_DA_ESPELHO_CONTA", "cc6000_CriaCampos_RECAD_DADOS",
            "cc6000_CriaCampos_RECAD_DADOS_PROBL", unica(5, "cc5003_CriaFormulas_RPT"),
            unica(6, "cc6000_AjustaInscricaoMesAMes"), Item("@IndiceAuditoria04"), "cc6000_CriaCampos_NomeMaePai",
            "cc6000_CriaFuncoes_CPF_CNPJ_VALIDO", unica(8, "@Gatilhos8"), "cc6000_CriaCampos_dt_prev_corte",
            "cc6000_CriaCampo_CONTASPAGAS_dt_credito", "cc6000_CriaCampo_DA_CONTROLE_CobrAmigavel_cabec",
            "cc5006_CriaCampo_CONTROLEPARC_cod_requerimento", "cc6000_CriaTabela_RECAD_USUARIOS",
            "cc6000_CriaCampo_RECAD_CONTROLE_ciclo", "cc6000_CriaTabela_RECAD_CICLOS",
            "cc6000_CriaCampo_RECAD_FISCAL_situacao", "cc6000_AjustaParcelamento_guias",
            "cc6000_CriaTabela_OrdemCorteMotivo", unica(10, "@Controle212"),
            "cc6000_CriaCampo_GuiasComRegistro_CodGuiasComRegistro"})
        .valida(6000),
    bloco(TesteVersao::AteInclusive, "6.0.12", 6012, {"cc6000_CriaTabela_OrdemCorteMotivo"}).valida(6012),
    padrao(TesteVersao::Abaixo, "6.0.13", 6013, {"cc6013_AlteraCampos_Hidrometro", "cc6013_CriaTabela_GET_WEBAPI_SERQUIA",
            "cc6013_CriaCampo_ANEXO_Social", "cc6013_CriaFuncao_Func_anexoSocial",
            "cc6013_CriaCampo_ESPELHO_CONTA_msg_prev_corte", "cc6013_CriaCampos_temporario_conta",
            "cc6013_CriaCampos_GET_WEBAPI_SERQUIA", Item("@Controles6013")}),
    // Validated as 6.0.12: it writes no version.
    bloco(TesteVersao::Exato, "6.0.13", 6013, {"cc6000_CriaTabela_OrdemCorteMotivo", "cc6013_CriaCampo_ANEXO_Social",
            "cc6013_CriaFuncao_Func_anexoSocial", "cc6013_CriaCampo_ESPELHO_CONTA_msg_prev_corte",
            "cc6013_CriaCampos_temporario_conta", "cc6013_CriaCampos_GET_WEBAPI_SERQUIA"})
        .valida(6012),
    padrao(TesteVersao::Abaixo, "6.0.14", 6014, {"cc6014_CriaCampo_DA_CERTIDAO_Origem", "cc6014_CriaTabela_DA_Certidao_Detalhe",
            "cc6014_CriaCampo_leituras_situacao_usuario", "cc6014_AtualizaTabela_DA_CERTIDAO",
            "cc6014_CriaMenu_mnuTramitacao", Item("@PreencheLixo6014"), "cc6014_CriaCampos_DA_CERTIDAO_TJ_ENVIO",
            "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacao", "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEvento",
            "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEventoLeg", "cc6014_CriaMenus_TJSP",
            "cc6014_CriaCampo_DA_CERTIDAO_PROTESTO_indRegistroProtesto", "cc6000_CriaTabelas_sequencial_contas",
            "cc6000_CriaTabela_CedenteRegistros", "cc6000_CriaTabela_ArqGuiasComRegistro",
            "cc6000_CriaTabelas_GuiasComRegistro", "cc6015_CriaCampo_ContasPagas_lote",
            "cc6014_CriaTabela_DA_CERTIDAO_PROTESTO_ARQUIVO", "cc6015_CriaCampo_banco_layoutDCO",
            "cc6014_CriaCampo_histArrecadacao_xmlEnvio", "cc6014_AlteraCampo_FabricanteHD_Sigla"}),
    padrao(TesteVersao::Exato, "6.0.14", 6014, {"cc6014_CriaCampos_DA_CERTIDAO_TJ_ENVIO", "cc6014_CriaMenus_TJSP",
            "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacao",
            "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEvento",
            "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEventoLeg",
            "cc6014_CriaCampo_DA_CERTIDAO_PROTESTO_indRegistroProtesto", "cc6000_CriaTabelas_sequencial_contas",
            "cc6000_CriaTabela_CedenteRegistros", "cc6000_CriaTabela_ArqGuiasComRegistro",
            "cc6000_CriaTabelas_GuiasComRegistro", "cc6015_CriaCampo_ContasPagas_lote",
            "cc6014_CriaMenu_mnusimulacaoAnexo", "cc6014_CriaTabela_DA_CERTIDAO_PROTESTO_ARQUIVO",
            "cc6015_CriaCampo_banco_layoutDCO", "cc6014_CriaCampo_histArrecadacao_xmlEnvio",
            "cc6014_AlteraCampo_FabricanteHD_Sigla"}),
    bloco(TesteVersao::Abaixo, "6.0.15", 6015, {"cc6015_AumentaCampos_Complemento", "cc6015_AlteraView_VW_DIAGNOSTICOSYS",
            "cc6015_CriaTabela_TIPO_ENTREGA", "cc6015_CriaCampo_da_negociacao_num_requerimento",
            "cc6015_CriaCampo_banco_layoutDCO", "cc6015_AlteraCampo_Recad_Dados_num_hidrometro",
            "cc6015_CriaTabela_RECAD_DADOS_LAYOUT", "cc6015_AtualizaTabela_Recad_Dados_Layout",
            "cc6015_RenomeiaCampos_DadosAdicionaisUsuario", "cc6015_CriaCampos_RECAD_DADOS",
            "cc6015_CriaCamposCodBarras_Espelho_conta", "cc6015_CriaCampos_Temporario", "cc6015_CriaCampos_temporario_conta",
            "cc6015_CriaCampos_temporario_reaviso", "cc6015_CriaTabela_GuiasComRegistroDePara",
            "cc6015_CriaMenu_mnuTJSPAssinaPDF", "cc6015_AjustaPastasTJSP", "cc6015_CriaTabela_Usuario_macro",
            "cc6016_CriaTabelas_ContaAgrupada", "cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant",
            Item("@Controle230"), "cc6015_ConfiguraServicosNegociacao", V})
        .depois({"cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq"})
        .valida(6015),
    bloco(TesteVersao::Exato, "6.0.15", 6015, {"cc6015_CriaCamposCodBarras_Espelho_conta", "cc6015_CriaCampos_Temporario",
            "cc6015_CriaCampos_temporario_conta", "cc6015_CriaCampos_temporario_reaviso",
            "cc6015_CriaTabela_GuiasComRegistroDePara", "cc6015_CriaMenu_mnuTJSPAssinaPDF", "cc6015_AjustaPastasTJSP",
            "cc6015_CriaTabela_Usuario_macro", "cc6014_AlteraCampo_FabricanteHD_Sigla", "cc6016_CriaTabelas_ContaAgrupada",
            "cc6016_AjustaMenus", "cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant", Item("@Controle230"),
            "cc6015_ConfiguraServicosNegociacao", V})
        .depois({"cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq"})
        .valida(6015),
    padrao(TesteVersao::Abaixo, "6.0.16", 6016, {"cc6016_CriaCampo_Convenio_Tipo",
            "cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant", "cc6016_CriaTabelas_ContaAgrupada",
            "cc6016_CriaCampo_Servico_ExibirRedutor", "cc6015_ConfiguraServicosNegociacao",
            "cc6016_CriaCampo_controleparc_PercJurosParcela", "cc6016_AjustaMenus", "cc6016_AjustaControleTelas",
            "cc6016_AlteraCampos_MATERIALREDERAMAL", "cc6016_CriaCampo_DadosAdicionaisUsuarioLayout_AceitaVlrDupl"})
        .primeiro({"cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq"}),
    bloco(TesteVersao::Exato, "6.0.16", 6016, {"cc6016_CriaCampo_Convenio_Tipo", "cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant",
            "cc6016_CriaTabelas_ContaAgrupada", "cc6016_CriaCampo_Servico_ExibirRedutor",
            "cc6015_ConfiguraServicosNegociacao", "cc6016_CriaCampo_controleparc_PercJurosParcela", "cc6016_AjustaMenus",
            "cc6016_AjustaControleTelas", "cc6016_AlteraCampos_MATERIALREDERAMAL",
            "cc6016_CriaCampo_DadosAdicionaisUsuarioLayout_AceitaVlrDupl"}),
    padrao(TesteVersao::AteInclusive, "6.0.18", 6018, {"cc6018_CriaTabelas_cielo", "cc6018_CriaMenus_Cielo",
            "cc6018_CriaCampo_DA_CONTROLE_AnoPrescreve_Tributario", "cc6018_CriaCampo_Tipo_cobranca_ObsConta_Esgoto",
            "cc6018_AjustaFormula73_RPT", "cc6018_CriaCampo_Leitura_imp_email_prop",
            "cc6018_CriaCampo_Faturamento_compl_conta_esgoto", "cc6018_CriaCampos_DA_CERTIDAO_PROTESTO"})
        .depois({"cc6018_AjustaServicoDescontoREFIS"}),
    // The meters in the block: after the commit a stopped run would leave them out for good.
    padrao(TesteVersao::Abaixo, "6.0.19", 6019, {"cc6019_IncluiHidrometrosNaoCadastrados"}),
    padrao(TesteVersao::Abaixo, "6.0.20", 6020, {"cc6020_CriaDiretorioLogs"}),
    padrao(TesteVersao::AteInclusive, "6.0.21", 6021, {"cc6021_CriaTabela_tbProtocoloAtendimento", "cc6021_CriaTabela_DadosAdicionaisUsuario17",
            "cc6021_AlteraTrigger_AtualizaDadosDA", "cc6021_CriaCampo_RECAD_DADOS_possui_caixaEsgCalcada",
            "cc6021_CriaCampos_ControleParc", "cc6021_CriaCampo_ROTA_LEITURA_Cod_municipio",
            "cc6021_CriaTabela_Leituristas_Municipio", "cc6021_CriaCampo_Reservatorio_Cod_municipio",
            "cc6021_CriaMenu_mnuEstudoArrecadacao", "cc6021_CriaTabela_Municipio_operador",
            "cc6021_CriaMenu_mnucadMunicipioOperador"}),
    padrao(TesteVersao::AteInclusive, "6.0.25", 6025, {"cc6025_CriaMenu_mnuCompFat", "cc6025_CriaTabelas_DA_CONTROLEREFIS",
            "cc6025_CriaCampo_DA_Negociacao_Cod_Refis"}),
    padrao(TesteVersao::AteInclusive, "6.0.27", 6027, {"cc6027_CriaTabelas_tbModeloHD", "cc6027_CriaCampo_DA_DividaAtiva_Num_Processo"}),
    padrao(TesteVersao::AteInclusive, "6.0.28", 6028, {"cc6028_CriaTabelas_MUNICIPIO_CONTABIL",
            "cc6028_AtualizaTabela_Recad_Dados_Layout"})
        .depois({"cc6028_AlteraCampos_logradouro"}),
    padrao(TesteVersao::AteInclusive, "6.0.29", 6029, {"cc6029_CriaTabela_DadosAdicionaisUsuario18", "cc6029_CriaTabelas_DescontoServico",
            "cc6018_CriaCampos_DA_CERTIDAO_PROTESTO", "cc6029_CriaCampos_CEDENTE"}),
    padrao(TesteVersao::AteInclusive, "6.0.30", 6030, {"cc6030_CriaTabelas_GradeLeit", "cc6030_CriaMenu_MnuleituraComImpContaMonitoramento",
            "cc6030_CriaTabela_tbConsultaStatusAPP", "cc6030_CriaMenu_mnuCadGrupoPorOp", "cc6029_CriaCampos_CEDENTE",
            "cc6031_CriaCampos_MaquinaCartao", "cc6031_CriaTabela_cieloBaixa", "cc6030_AjustaChave_GradeLeit_A15",
            "cc6018_CriaMenus_Cielo", "cc6030_AjustaTabela_Leitura_probl", "cc6030_CriaTabelas_Critica_leitura",
            "cc6030_AlteraView_VW_USUARIO", "cc6030_RemoveProc_ExportaFotos",
            "cc6030_CriaFuncao_func_CategoriaLigacao"}),
    padrao(TesteVersao::AteInclusive, "6.0.31", 6031, {"cc6031_CriaCampo_DA_Controle_LimiteDevedores", "cc6031_CriaCampos_CodLocal_arrecadPagto",
            "cc6031_CriaCampos_TipoIndiceGuias", "cc6031_CriaView_VW_FATURAMENTO_IMP", "cc6029_CriaCampos_CEDENTE",
            "cc6031_CriaCampos_MaquinaCartao", "cc6031_CriaTabela_cieloBaixa", "cc6018_CriaMenus_Cielo",
            "cc6030_CriaTabelas_GradeLeit", "cc6030_CriaMenu_MnuleituraComImpContaMonitoramento",
            "cc6030_AjustaChave_GradeLeit_A15", "cc6030_AjustaTabela_Leitura_probl",
            "cc6030_CriaTabelas_Critica_leitura", "cc6000_RecriaTriggers_TGR_SEQCONTA_2", "cc6031_CriaTabelas_CNJ",
            "cc6030_RemoveProc_ExportaFotos", "cc6031_AlteraCampo_GradeLeit_A11_localizacaoHidrometro",
            "cc6031_CriaCampo_Usuario_obs_conta2", "cc6031_ConfiguraControleTelas281",
            "cc6030_CriaFuncao_func_CategoriaLigacao", "cc6031_CriaTabela_TabelaLixoModelo10",
            "cc6031_CriaMenu_mnuDARevisaoServicos", "cc6031_VerificaCampo_Msg_Febraban",
            "cc6031_VerificaCampo_Contas_bancoDCO", "cc6031_VerificaCampo_AUDITORIA_AltCad_CampoModif",
            "cc6030_CriaViews_TOTALBI", "cc6031_VerificaTabela_tbProgSuporteVandrelFilaSQL",
            "cc7000_CriaCampos_GradeLeit_A11", "cc7000_CriaTabela_GradeLeit_A27",
            "cc6031_CriaCampo_Espelho_Conta_qrCode", "cc6035_CriaCampos_GradeLeit_A11", "cc6031_CriaViews_NOVO_BI",
            "cc6031_CriaCampo_situacao_Bairro_Logradouro", "cc6031_CriaTabela_Lixo12",
            "cc7001_Cria_imgQRCode_ESPELHO_CONTA", "cc7001_Cria_InfoAdicPIX_ESPELHO_CONTA",
            "cc7001_Cria_TxIDEstatico_ESPELHO_CONTA", "cc7001_Cria_imgQRCode_CONTAARRASTE",
            "cc7001_Cria_InfoAdicPIX_CONTAARRASTE", "cc7001_Cria_TxIDEstatico_CONTAARRASTE",
            "cc7001_Cria_imgQRCode_DA_ESPELHO_CONTA", "cc7001_Cria_InfoAdicPIX_DA_ESPELHO_CONTA",
            "cc7001_Cria_TxIDEstatico_DA_ESPELHO_CONTA", "cc7001_Cria_qrCode_ContaArraste",
            "cc7001_Cria_imgImage1_TEMPORARIO2", "cc7001_Cria_imgImage1_TEMPORARIO6",
            "cc7001_Cria_qrCode_DA_ESPELHO_CONTA", "cc7001_Cria_InfoAdicPIX_TEMPORARIO_CONTA",
            "cc7001_Cria_InfoAdicPIX_TEMPORARIO_CONTA", "cc7001_Cria_TxIDEstatico_TEMPORARIO_CONTA", "cc7001_Cria_qrCode_TEMPORARIO_CONTA",
            "cc7001_Cria_imgQRCode_TEMPORARIO_CONTA", "cc7001_CriaTabela_tbLOG_progSuporteVandrel",
            "cc6031_CriaTabela_GradeLeit_D08", "cc7001_AlteraTabela_TEMPORARIO_FILAENVIO",
            "cc6031_CriaCampoDtNascimento", "cc6031_CriaCampoEnvia_Conta_Por_Email",
            "cc6031_AlterarTabela_CONTAARRASTE_CodLocal_arrecadPagto", "cc6031_CriaServRestemParc",
            "cc7007_config_QtdeMinFatReligacao", "cc7001_CriaCampo_Banco_CodBancoBDA",
            "cc6031_AlterarTabela_Banco_CamposBDA1", "cc7007_CriandoMenu_LacreHidrometro",
            "cc7007_CriandoCmpoLacreHD", "cc6031_CriaCampoCapturarFotos", "cc7009_SIAFIC_BDA_API",
            "cc7001_CriandoMenu_mnuDebSemLig", "cc6031_CriaTabelaCodigoBarrasTorvey",
            "cc7008_AlteraCampo_Notas_Usuario_Descricao", "cc7008_CriaView_VW_Grade_Monitor_01"}),
    // Our own last block, whatever the version: what the program declares
    // beyond the steps above, each piece guarded. Later versions go after it.
    bloco(TesteVersao::Faixa, "6.0.31", 0, {"rq0001_CriaIndicesBusca", "rq0002_AjustaObjetosContas"}).ate(32767),
    };
    // Up to 3.5.03 the driver shows the status window at each block; from
    // 3.5.04 on the block's first step does.
    for (LinhaCadeia &l : t)
        if (numeroConversao(l.versao) >= 3504)
            l.janela = false;
    // The loop above works from the version text and not from valor, because the closing row has
    // valor 0 and would otherwise keep its window although it belongs to the newest version. It
    // runs after the whole list is in place, so it also covers rows added later and overrides what
    // a row chose for itself. The limit includes 3.5.04 itself, while 3.5.03 keeps the default.
    return t;
}

// Builds the request chain by the same rules as the contas chain but as a list of its own: it has
// rows just for versions that change the request database, so 2.9.11 or 6.0.20, present in the
// other chain, have none here. A version added to one chain does not appear in the other by
// itself.
TabelaCadeia montaRequerimento()
{
    // No correction follows the list, so the window is chosen by each row. A version limit would
    // not do here: the 5.0.03 == and 5.0.06 == rows turn it off, while later ones such as 6.0.18
    // <= leave it on. Those two repeat rows also stand after 5.0.06 < and not next to their own
    // versions, so position and not version number gives the order. From 6.0.19 on the rows call
    // semJanela, and a new row at the end should state its choice too.
    return {
    padrao(TesteVersao::Abaixo, "2.9.10", 298, {"req2910_CriaCampos_Pedido_Ligacao", "req2910_CriaCampos_dt_credito",
            "req2910_AlteraCamposLeitura_OS_Adicional"}),
    padrao(TesteVersao::Abaixo, "2.9.13", 2913, {"req2913_AlteraCampo_Pedido_ligacao_Economias", "req2913_ConverteAltCadTipo5",
            "req2913_AlteraCampo_OS_Adicional07_Economias"}),
    padrao(TesteVersao::Abaixo, "2.9.15", 2915, {"req2915_CriaTabela_TempReqRemoto", "req2915_CriaTabela_ctrl_tempreqremoto"}),
    padrao(TesteVersao::Abaixo, "2.9.25", 2925, {"req2925_ConverteEnderecosCorrespondencia", "req2925_ConverteContasPagas",
            "req2925_CriaCampo_ESPELHO_CONTA_GuiaCodBarras"}),
    padrao(TesteVersao::Abaixo, "2.9.31", 2931, {"req2931_CriaCampo_COD_CONTABIL_CodCateg"}),
    padrao(TesteVersao::Abaixo, "2.9.35", 2935, {"req2935_CriaCampo_Requerimento_AltCad_Inf_anterior", "req2935_CriaCampos_TEMPORARIOREQ"}),
    padrao(TesteVersao::Abaixo, "2.9.40", 2940, {"req2940_CriaCampo_TIPO_REQUERIMENTO_GrupoReq"}),
    padrao(TesteVersao::Abaixo, "3.4.00", 3400, {"req3400_CriaCampos_Pedido_ligacao"}),
    padrao(TesteVersao::Abaixo, "3.5.00", 3500, {"req3500_CriaTabela_DetalhamentoReq_Guias"}),
    padrao(TesteVersao::Abaixo, "3.5.03", 3503, {"req3502_CriaTabelas_TEMPORARIOREQ3"}),
    padrao(TesteVersao::Abaixo, "4.0.00", 4000, {"req4000_CriaTabela_TIPO_REQUERIMENTO_MATERIAL_OS", "req4000_CriaTabela_REQUERIMENTO_OS",
            "req4000_CriaCampos_REQUERIMENTO", "req4000_AlteraCampo_TIPO_REQUERIMENTO_AltCad_Permissao",
            "req4000_CriaTabela_EQUIPE_MEMBRO", "req4000_CriaTabela_EQUIPE", "req4000_CriaCampos_OS",
            "req4000_CriaTabela_OS_EQUIPE", "req4000_CriaTabela_VEICULO", "req4000_CriaTabela_IMPEDIMENTO"}),
    padrao(TesteVersao::Abaixo, "4.0.01", 4001, {"req4001_CriaCampos_OS", "req4001_CriaTabela_GrupoImpressao_OS",
            "req4001_CriaCampo_ORCAMENTO_Valor_PrimeiraParc", "req4001_CriaCampo_OS_cadvistoria_grupo",
            "req4001_CriaTabela_NUMOS_CONVERSAO"}),
    padrao(TesteVersao::Abaixo, "4.0.07", 4007, {"req4007_CriaTabela_Os_coletor", "req4007_CriaTabela_OS_COLETOR_OS", "req4007_CriaCampos_OS",
            "req4007_CriaTabela_OS_COLETORBAIXA_PROBL"}),
    padrao(TesteVersao::Abaixo, "4.0.09", 4009, {"req4009_CriaCampo_tipo_requerimento_validacampos_coletor"}),
    padrao(TesteVersao::Abaixo, "4.0.10", 4010, {"req4010_CriaTabelas_TEMPORARIOREQ4", "req4010_CriaTabelas_TEMPORARIOREQ5"}),
    padrao(TesteVersao::Abaixo, "4.0.11", 4011, {"req4011_AjustaTabela_Orcamento"}),
    padrao(TesteVersao::Abaixo, "4.2.00", 4200, {"req4010_CriaTabelas_TEMPORARIOREQ4", "req4010_CriaTabelas_TEMPORARIOREQ5",
            "req4200_CriaTabelas_SupervisaoOS", "req4011_AjustaTabela_Orcamento"}),
    padrao(TesteVersao::Abaixo, "4.2.01", 4201, {"req4201_CriaCampo_IMPEDIMENTO_Tipo", "req4201_CriaTabela_OS_IMPEDIMENTO"}),
    padrao(TesteVersao::Abaixo, "5.0.00", 5000, {"req4011_AjustaTabela_Orcamento", "req5000_CriaTabela_TIPO_REQUERIMENTOSMSEMAIL",
            "req5000_CriaCampos_Requerimento_EmailCelular", "req5000_CriaCampos_Requerimento_Execucao"}),
    padrao(TesteVersao::Abaixo, "5.0.01", 5001, {"req5001_AtualizaTabela_os"}),
    padrao(TesteVersao::Abaixo, "5.0.02", 5002, {"req5002_CriaTabela_Pedido_LigacaoDadosAdic06b", "req5002_CriaCampo_Pedido_LigacaoDadosAdic06b_Cobranca"}),
    bloco(TesteVersao::Abaixo, "5.0.03", 5003, {"req5002_CriaTabela_Pedido_LigacaoDadosAdic06b",
            "req5002_CriaCampo_Pedido_LigacaoDadosAdic06b_Cobranca", "req5003_CriaTabela_OS_ORDEMEXEC",
            "req5003_AjustaCampos_OS_Adicional", "req5003_CriaCampo_tipo_requerimento_validacampos_coletor",
            "req5003_CriaCampo_Tipo_Requerimento_verificaReqLograd", "req5003_CriaCampos_PEDIDO_LIGACAO",
            "req5002_CriaView_vwOSemAberto", "req4010_CriaTabelas_TEMPORARIOREQ4",
            // In the block: after the commit a stopped run would leave the old types for good.
            "req5003_AlteraCampos_OS_COLETOR_OS", V})
        .valida(5003),
    padrao(TesteVersao::Abaixo, "5.0.04", 5004, {"req5004_CriaCampos_REQUERIMENTO", "req5004_CriaCampo_TIPO_REQUERIMENTO_ObsCanhotoReq",
            "req5004_CriaIndice_Requerimento", "req5004_CriaTabelas_TEMPORARIOREQ6_7",
            "req5004_AlteraCampo_OS_ADICIONAL05_LeituraOcorCons"}),
    padrao(TesteVersao::Abaixo, "5.0.05", 5005, {"req5005_CriaTabelas_GrupoImpressaoFiltro"}),
    // The widening of leituraUltima needs the column: it runs where the column is.
    padrao(TesteVersao::Abaixo, "5.0.06", 5006, {"req5006_AlteraCampo_PEDIDO_LIGACAO_COD_SERVICO_AUX",
            Item("req5005_AlteraCampo_OS_Adicional01_LeituraUltima", comCampoReq("OS_ADICIONAL01", "leituraUltima")),
            "req5006_CriaTabela_OS_AGENDAMENTO", "req5006_CriaTabela_Requerimento_posicionamento",
            "req5006_CriaTabela_OS_TIPO_CORTE"}),
    bloco(TesteVersao::Exato, "5.0.03", 5003, {"req5002_CriaView_vwOSemAberto"}).se(semObjetoReq("vwOSemAberto")).semJanela(),
    bloco(TesteVersao::Exato, "5.0.06", 5006, {"req5006_CriaTabela_OS_AGENDAMENTO", "req5006_CriaTabela_Requerimento_posicionamento",
            "req5006_CriaTabela_OS_TIPO_CORTE"})
        .semJanela(),
    bloco(TesteVersao::Abaixo, "6.0.00", 6000, {"req5006_CriaTabela_OS_TIPO_CORTE", "req6000_CriaTriggers_GuiaCodBarras",
            "req6000_CriaTabelas_Manobra", "req6000_AjustaTabela_GrupoImpressao_OS",
            "req6000_CriaTabela_REQUERIMENTO_TRAMITACAO", "req6000_CriaCampo_Tipo_requerimento_conta_dados_ligacao",
            "req6000_CriaCampos_PEDIDO_LIGACAO", "req6000_CriaCampo_Tipo_requerimento_bloqueia_com_debito", V})
        .depois({"req6000_AlteraCampo_TIPO_REQUERIMENTO_UsoObrigDocRequerido", "req6000_CriaCampos_TIPO_REQUERIMENTO",
                 "req6000_CriaCampo_REQUERIMENTO_tipo_requerimentoAnt", Item("@ChavesContas"),
                 "req6000_CriaCampo_ORCAMENTO_cod_tipo_ligacao"})
        .valida(6000),
    bloco(TesteVersao::Exato, "6.0.00", 6000, {"req5006_CriaTabela_OS_TIPO_CORTE", "req6000_CriaTriggers_GuiaCodBarras",
            "req6000_CriaTabelas_Manobra", "req6000_AjustaTabela_GrupoImpressao_OS",
            "req6000_CriaTabela_REQUERIMENTO_TRAMITACAO", Item("@GatilhoSeqConta"),
            "req6000_CriaCampo_Tipo_requerimento_conta_dados_ligacao", "req6000_CriaCampos_PEDIDO_LIGACAO",
            "req6000_CriaCampo_Tipo_requerimento_bloqueia_com_debito",
            "req6000_AlteraCampo_TIPO_REQUERIMENTO_UsoObrigDocRequerido", "req6000_CriaCampos_TIPO_REQUERIMENTO",
            "req6000_CriaCampo_REQUERIMENTO_tipo_requerimentoAnt", Item("@ChavesContas"),
            "req6000_CriaCampo_ORCAMENTO_cod_tipo_ligacao"})
        .valida(6000),
    bloco(TesteVersao::Abaixo, "6.0.12", 6012, {"req6000_CriaTabela_REQUERIMENTO_RequerenteAdicional"}).valida(6012),
    padrao(TesteVersao::Abaixo, "6.0.13", 6013, {"req6013_AlteraCampos_hidrometro"}),
    bloco(TesteVersao::Abaixo, "6.0.14", 6014, passos6014()).valida(6014),
    padrao(TesteVersao::Exato, "6.0.14", 6014, passos6014()),
    padrao(TesteVersao::AteInclusive, "6.0.15", 6015, {"req6015_AlteraCampos_Complemento", "req6014_AlteraCampo_Requerimento_mapa_cadastral",
            "req6015_AlteraCampo_Tipo_requerimento_Tipo_OS", "req6015_CriaCamposCodBarras_Espelho_conta",
            "req6015_CriaCampos_TemporariosReq", "req6015_CriaTabela_Pedido_LigacaoMacro",
            "req6015_CriaCampo_OS_COLETOR_OS_baixada", "req6015_AlteraCampo_OS_ADICIONAL01_LeituraUltima"}),
    padrao(TesteVersao::AteInclusive, "6.0.16", 6016, {"req6015_CriaCampo_OS_COLETOR_OS_baixada", "req6016_CriaCampo_requerimento_Obs_conta_usuario"}),
    padrao(TesteVersao::AteInclusive, "6.0.18", 6018, {"req6018_CriaCampo_Tipo_requerimento_Bloqueia_NovaVistoria",
            "req6018_CriaCampo_requerimento_Bloqueia_NovaVistoria"}),
    padrao(TesteVersao::AteInclusive, "6.0.19", 6019, {"req6019_CriaCampo_OS_data_os_termino", "req6019_CriaTabelas_ReqLink",
            "req6019_AlteraCampo_protocolo_remetente", "req6019_CriaTabelas_CategoriaServico"}).semJanela(),
    padrao(TesteVersao::AteInclusive, "6.0.21", 6021, {"req6021_CriaCampos_TIPO_LIGACAO", "req6021_CriaCampo_TIPO_REQUERIMENTO_avisa_reqVizinho",
            "req6021_CriaCampo_TIPO_REQUERIMENTO_PermiteTrocaHD"}).semJanela(),
    padrao(TesteVersao::AteInclusive, "6.0.25", 6025, {"req6025_CriaCampo_TIPO_REQUERIMENTO_IndefereReq_AoIndeferirOS", "req6025_CriaCampos_ORCAMENTO"}).semJanela(),
    padrao(TesteVersao::AteInclusive, "6.0.26", 6026, {"req6026_AlteraCampo_REQUERIMENTO_RequerenteAdicional_data_solicitacao"}).semJanela(),
    padrao(TesteVersao::AteInclusive, "6.0.27", 6027, {"req6027_CriaCampo_TIPO_REQUERIMENTO_TrataHD_Dif", "req6027_AjustaControleTelas_CONTROLE28",
            "req6027_CriaCampos_REQUERIMENTO_RequerenteAdicional", "req6027_CriaTabela_OS_ADICIONAL09",
            "req6027_CriaCampos_OS_COLETORBAIXA_PROBL"}).semJanela(),
    padrao(TesteVersao::AteInclusive, "6.0.28", 6028, {"req6028_CriaCampo_Servico_descricao_especificada", "req6028_AjustaTabela_OS_INTEGRA_COLETOR_EXECUCAO"}).semJanela(),
    padrao(TesteVersao::AteInclusive, "6.0.29", 6029, {"req6029_CriaCampo_tipo_requerimento_impedeCorteRelig", "req6029_CriaCampo_os_coletor_os_emexec",
            "req6029_CriaCampos_TIPO_REQUERIMENTO", "req6029_CriaCampo_Tipo_requerimento_Libera_NovaVistoria",
            "req6029_CriaCampo_TIPO_REQUERIMENTO_intervaloViz"}).semJanela(),
    padrao(TesteVersao::AteInclusive, "6.0.30", 6030, {"req6030_CriaTabela_GrupoImp_Operador", "req6029_CriaCampos_TIPO_REQUERIMENTO",
            "req6030_CriaCampo_TIPO_REQUERIMENTO_Servico_Triagem",
            "req6030_CriaCampo_TIPO_REQUERIMENTO_origem_os_vist", "req6030_CriaCampo_EQUIPE_MEMBRO_moduloCriLei"}).semJanela(),
    padrao(TesteVersao::AteInclusive, "6.0.31", 6031, {"req6031_CriaCampo_espelho_conta_CodLocal_arrecadPagto", "req6031_CriaCampos_equipe_membro",
            "req6031_CriaCampos_ReqLink_requerimentos",
            "req6031_CriaCampo_TIPO_REQUERIMENTO_Altera_Economia_BaixaOS", "req6031_CriaTabela_OS_ADICIONAL10",
            "req6031_CriaCampos_ReqLink_upload", "req6031_CriaTabela_LogTransfDados",
            "req6030_CriaCampo_TIPO_REQUERIMENTO_Servico_Triagem", "req6031_CriaFuncao_func_DtEmissaoRequerimento",
            "req6031_AlteraCampo_OS_ADICIONAL01_NumPessoas", "req6031_ExcluiReqContasQuitadas",
            "req7001_Cria_imgQRCode_ESPELHO_CONTA", "req7001_Cria_InfoAdicPIX_ESPELHO_CONTA",
            "req7001_Cria_TxIDEstatico_ESPELHO_CONTA", "req7001_Cria_QRCode_EspelhoConta",
            "req6031_CriaCampos_Data_Nascimento", "req6031_CriaCampo_COD_CONTABIL_CodFonteRecurso",
            "req6031_CriaCampo_OS_COLETORBAIXA_PROBL_Tipo", "req7008_CriaCampo_COD_CONTABIL_dsBDA_Cod_Deducao",
            "req7008_CriaCampo_COD_CONTABIL_tipo_receita", "req6032_CriaTabela_REQUERIMENTO_OPERADOR"}).semJanela(),
    // Our own last block, whatever the version: what the program declares
    // beyond the steps above, each piece guarded. Later versions go after it.
    bloco(TesteVersao::Faixa, "6.0.31", 0, {"rq0003_AlargaLigacoesManobra", "rq0004_CriaIndicesBuscaReq", "rq0005_AlargaCodigosReq",
                                              "rq0006_ColunasNaoNulasReq", "rq0007_AjustaTabelasColetor",
                                              "rq0008_AgendamentoZeroReq"})
        .ate(32767)
        .semJanela(),
    };
}

} // namespace

// Lets the tables list steps as plain string literals. Without it a literal would need two
// conversions, first to QString and then to Item, which a braced list does not do by itself. The
// item's own test and one-time number stay at their declared defaults.
Item::Item(const char *n) : nome(QString::fromUtf8(n)) {}
// The full form, for items with a test, a one-time number or both. An empty function means the
// item has no test of its own, as in the items made by unica; calling an empty std::function
// throws, so it must be checked before use. The number, not the name, identifies one-time work:
// cc5003_CriaFormulas_RPT is used under 3 and again under 5, and these count as two separate jobs.
// The name may be blank, as in unica(8, {}), where the item carries the number and no step.
Item::Item(QString n, std::function<bool()> q, int u) : nome(std::move(n)), quando(std::move(q)), unica(u) {}

// Tells whether the row records a version, worked out from the steps themselves so that no
// separate flag can disagree with the list. The answer is true for the contas row 5.0.06 <, whose
// marker stands before the last step, and false for 5.0.06 ==, which merely repeats steps.
bool LinhaCadeia::gravaVersao() const
{
    // Looks in passos alone: a marker put into primeiro or depois would not be noticed here. An
    // empty list gives false.
    return std::any_of(passos.begin(), passos.end(), [](const Item &i) { return i.nome == kVersao; });
}

QString LinhaCadeia::rotulo() const
{
    switch (teste) {
    case TesteVersao::Abaixo:
        return versao + " <";
    case TesteVersao::AteInclusive:
        return versao + " <=";
    case TesteVersao::Exato:
        return versao + " ==";
    // A range has no single sign to show, so it leaves the switch for the format below. That final
    // return also gives the function a result on its remaining path.
    case TesteVersao::Faixa:
        break;
    }
    // Both ends are printed because the version text alone does not show what a range covers. The
    // contas row for 5004 to 5006 reads "5.0.04 5004-5006", and the closing rows read "6.0.31
    // 0-32767", which keeps them distinct from the "6.0.31 <=" rows before them.
    return QString("%1 %2-%3").arg(versao).arg(valor).arg(valorAte);
}

// Gives access to one shared table, constant for its callers, so no caller can alter the chain for
// another. The reference stays valid until the program shuts down, and conditions kept in the rows
// may be called at any time after the table is built.
const TabelaCadeia &cadeiaContas()
{
    // The table is built on the first call and not at program start, by which time the global V
    // that its rows copy is ready. The language lets just one thread do the building while others
    // wait. Later calls cost nothing more than the return.
    static const TabelaCadeia t = montaContas();
    return t;
}

// Works like cadeiaContas but with its own table, so asking for one chain does not build the
// other.
const TabelaCadeia &cadeiaRequerimento()
{
    // Building it touches no database: the probes in its rows are stored as functions, and the
    // request connection is needed just when one of them is called.
    static const TabelaCadeia t = montaRequerimento();
    return t;
}

// Lists the distinct step names of a chain in the order they first appear, whatever version a row
// is for and whatever conditions it or its items carry. The result therefore says which steps the
// chain can call, not which will run on a given database. Blank names and names starting with '@'
// are left out, so items such as "@Controle33" or the nameless unica(8, {}) do not show up.
QStringList nomesEtapas(const TabelaCadeia &t)
{
    QStringList out;
    // The set is there for quick lookup and has no order of its own; the order of the result comes
    // from the list filled beside it, so both have to be updated together.
    QSet<QString> vistos;
    auto junta = [&](const QVector<Item> &itens) {
        for (const Item &i : itens)
            if (!i.nome.isEmpty() && !i.nome.startsWith('@') && !vistos.contains(i.nome)) {
                // The name is marked as seen at its first appearance, so repeats are dropped,
                // whether in the same row or a later one.
                // cc5002_CriaCampo_Duplicidade_data_cancelamento stands in the contas rows 5.0.03
                // < and 5.0.03 ==, and it is listed once, at the place of the first.
                vistos.insert(i.nome);
                out << i.nome;
            }
    };
    // All three lists of a row have to be visited, since some steps appear outside passos alone:
    // cc6018_AjustaServicoDescontoREFIS stands just among the steps after a commit. A new list
    // added to LinhaCadeia would have to be added here as well.
    for (const LinhaCadeia &l : t) {
        // The lists are taken in their running order, so the result follows the chain.
        // cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq first comes up after the commit of
        // 6.0.15 < and so lands behind the steps of that row, even though 6.0.16 < later puts it
        // ahead of its own steps.
        junta(l.antes);
        junta(l.passos);
        junta(l.aposCommit);
    }
    return out;
}

} // namespace upgrade
