// Block 6.0.00, the small schema and settings steps: menus, mixed reading
// grids, collection history, cut-order motives, new columns and two settings.
#include "upgrade/etapas_contas_60_interna.h"
#include "upgrade/atalhos_etapa.h"
#include "upgrade/etapas_contas_603.h"
#include "upgrade/menus_declarados.h"
#include "common/sqltexto.h"
#include "upgrade/sondas.h"

#include <QRegularExpression>

namespace upgrade {

namespace {

// The trailing space is part of the text. Some steps below pass "6.0.00" without it, so swapping
// one form for the other changes what those steps hold.
const QString kVEsquema = "6.0.00 ";

Op colunaEsquema(const char *tabela, const char *nome, const Preenchimento &p = Preenchimento::padrao())
{
    // As the step made it: a column our own last block widens goes in narrower.
    return adicionaColuna(tabela, colunaRegistradaAnterior(tabela, nome), p);
}

// A step that adds columns when its probe column is missing.
void colunas(const Passo &p, const char *tabelaSonda, const char *colunaSonda, const QVector<Op> &ops, int &flag, int modo,
             const QString &banco)
{
    // The context is local to this call, so the instructions built from it are meant to run inside
    // executaPasso below and not to be kept for later.
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // A null table leaves the probe unset, as the two DA_FATURAMENTO steps do. Otherwise one
    // column answers for the whole list: with usuario.nome_mae present, the other five name
    // columns are not looked at by this probe.
    if (tabelaSonda)
        corpo.sondaAntes = [=] { return rq::Existe_CampoCC(tabelaSonda, colunaSonda, "U"); };
    for (const Op &op : ops)
        corpo.instrucoes << instrucao(op, ctx);
    executaPasso(p, corpo, flag, modo, banco, cc());
}

using atalhos::passo;

// Two steps share this list: 0 gives Servico_PrimeiraParc and any other value gives
// num_requerimento. opsEsquema6000 asks for both, so a change here reaches the steps and that list
// together.
QVector<Op> opsFaturamento(int qual)
{
    return {colunaEsquema("DA_FATURAMENTO", qual == 0 ? "Servico_PrimeiraParc" : "num_requerimento")};
}
QVector<Op> opsUsuarioReligacao() { return {colunaEsquema("USUARIO", "sai_ordem_religacao")}; }
QVector<Op> opsBaseCorrecao() { return {colunaEsquema("DA_ESPELHO_CONTA", "dt_base_correcao")}; }
QVector<Op> opsNomeMaePai()
{
    // The four USUARIO columns are among those visaoUsuario waits for. The two in DA_DIVIDAATIVA
    // play no part in that test. nome_mae is also the probe of the step that adds them all.
    return {colunaEsquema("USUARIO", "nome_mae"),         colunaEsquema("USUARIO", "nome_pai"),
            colunaEsquema("USUARIO", "nome_mae_prop"),    colunaEsquema("USUARIO", "nome_pai_prop"),
            colunaEsquema("DA_DIVIDAATIVA", "usuario_nome_mae"), colunaEsquema("DA_DIVIDAATIVA", "usuario_nome_pai")};
}
// The step probes only rota_leitura for this pair, so the answer found there stands for
// espelho_conta too.
QVector<Op> opsPrevCorte() { return {colunaEsquema("rota_leitura", "dt_prev_corte"), colunaEsquema("espelho_conta", "dt_prev_corte")}; }
QVector<Op> opsCobrAmigavel()
{
    // The heading has accents, so it is decoded from UTF-8 and handed over as the value for the
    // "?" rather than written into the SQL text.
    return {colunaEsquema("DA_CONTROLE", "CobrAmigavel_cabec",
                          Preenchimento::atualiza("?", {QString::fromUtf8("Cobrança Amigável")}))};
}

// ------------------------------------------------ reading print view

// The customer view reads this block's customer columns: it is made once
// they are all there (the reading-print step comes before them in a first pass).
void visaoUsuario(Contexto &ctx)
{
    // Two steps call this, the one for LEITURA_IMP and the one for the parents' names. Whichever
    // comes second finds the view already made, or finds at last what was lacking, so each return
    // here is a normal outcome and not an error.
    if (cc().viewExists("VW_USUARIO"))
        return;
    // These columns come from two different steps: sai_ordem_religacao from its own, the four
    // names from cc6000_CriaCampos_NomeMaePai. With one missing, creating the view would fail, so
    // the call leaves without doing anything.
    for (const char *c : {"sai_ordem_religacao", "nome_mae", "nome_pai", "nome_mae_prop", "nome_pai_prop"})
        if (!cc().columnExists("USUARIO", c))
            return;
    // The table is tested as well as the columns, because the parents' names step may run while
    // LEITURA_IMP does not exist yet.
    if (!cc().tableExists("LEITURA_IMP"))
        return;
    criaVisao(schema::Banco::Contas, "VW_USUARIO")->executa(ctx);
}

// The owner's e-mail comes with 6.0.18.
schema::Tabela leituraImp6000() { return tabelaInicial("LEITURA_IMP", {"email_prop"}); }

void leituraImp(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // There is no probe for the whole step, so an existing table does not keep the later
    // instructions from their turn. Each of the first two has its own probe: the email one serves
    // a table that was there before without that column. The view has an empty probe because
    // visaoUsuario makes its own tests. The lambdas hold ctx by reference and must run before this
    // function returns.
    corpo.instrucoes << Instrucao{[&] { criaTabela(leituraImp6000())->executa(ctx); },
                                  [] { return rq::Existe_ObjetoBD_NoLock("LEITURA_IMP", "U"); }}
                     << Instrucao{[&] { colunaEsquema("LEITURA_IMP", "email")->executa(ctx); },
                                  [] { return rq::Existe_CampoCC("Leitura_Imp", "email", "U"); }}
                     << Instrucao{[&] { visaoUsuario(ctx); }, {}};
    executaPasso(passo("cc6000_CriaTabela_LEITURA_IMP", {}, "", "Erro na criação da tabela LEITURA_IMP (Versão 6.0.00). "), corpo,
                 flag, modo, banco, cc());
}

// ------------------------------------------------------------ menus

struct Menu {
    const char *sistema, *nome;
};

// A group is probed once and its menus are created together, so the row tested has to be one that
// shows the whole group is in place.
struct GrupoMenus {
    const char *sistema;
    QVector<int> teste; // the row whose presence passes over the group
    QVector<Menu> menus;
};

const QVector<GrupoMenus> &gruposMenus()
{
    // The list is static because the probe in menus keeps a reference to a group and the menus
    // keep bare pointers to their texts. Positions read from the outer level inwards: {30, 90,
    // 120} is item 30, subitem1 90, subitem2 120.
    static const QVector<GrupoMenus> g{
        {"Contas", {30, 90, 120},
         {{"Contas", "mnuEnvioFichaComRegistro"}}},
        {"Requerimento", {30, 70}, {{"Requerimento", "mnuCadManobra"}, {"Requerimento", "mnuManobraListagem"}}},
        {"Contas", {30, 110, 10}, {{"Contas", "mnuOrdemdeReligacao_Imprimir"}, {"Contas", "mnuOrdemdeReligacao_enviaospalm"}}}};
    return g;
}

// Takes at most four positions, one for each name in colunas; a fifth would read past the array.
bool menuExiste(const char *sistema, const QVector<int> &posicoes)
{
    static const char *const colunas[] = {"item", "subitem1", "subitem2", "subitem3"};
    QString sql = "SELECT 1 FROM menus WHERE sistema = ?";
    db::Binds b{QString(sistema)};
    // Column names come from the fixed array and values are bound, in the same order. {30, 70} for
    // Requerimento gives "sistema = ? AND item = ? AND subitem1 = ?". Levels not given are not
    // restricted, so a row deeper under 30/70 also counts as present.
    for (int i = 0; i < posicoes.size(); ++i) {
        sql += QString(" AND %1 = ?").arg(colunas[i]);
        b << posicoes[i];
    }
    // Only whether a row came back matters, not its value: an invalid variant means that none
    // matched.
    return cc().scalar(sql, b).isValid();
}

void menus(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    // Each group is a separate run under the same step name, with its own probe, so a database
    // that already has one group still receives the others.
    for (const GrupoMenus &g : gruposMenus()) {
        Corpo corpo;
        corpo.sondaAntes = [&g] { return menuExiste(g.sistema, g.teste); };
        // The menu is captured by value, which copies just two pointers to literals. ctx is
        // captured by reference and outlives the run.
        for (const Menu &m : g.menus)
            corpo.instrucoes << Instrucao{[&ctx, m] { linhaMenuDeclarada(m.sistema, m.nome)->executa(ctx); }, {}};
        executaPasso(passo("cc6000_CriaMenus", kVEsquema, " - Criando menus", "Erro na criação de menus (Versão 6.0.0). "), corpo,
                     flag, modo, banco, cc());
        // A group that fails ends the loop, and the nonzero flag goes back to the caller with the
        // remaining groups untouched.
        if (flag != 0)
            return;
    }
}

// ------------------------------------------------------- grids

// The table made again as the registry has it, its rows kept; a column it
// lacked takes its default (0 when it has none).
Op refeita(const QString &nome)
{
    // The real table is read here, at the moment of the call. That is why grades calls this inside
    // its instructions: built earlier, the map could describe a table that a previous part has
    // since created or changed.
    const schema::Tabela nova = registrada(nome);
    schema::Tabela anterior = nova;
    MapaCopia mapa;
    // The copy keeps everything the registry says about the table except its columns, which are
    // then put back only where the database really has them.
    anterior.colunas.clear();
    for (const schema::Coluna &c : nova.colunas) {
        if (cc().columnExists(nome, c.nome)) {
            // Each pair is the target column and what fills it. For a grid without Situacao, an
            // existing column maps to itself, while Situacao maps to its default or to 0. A column
            // the registry does not know gets no pair, so its content is not carried over.
            mapa << qMakePair(c.nome, c.nome);
            anterior.colunas << c;
        } else {
            mapa << qMakePair(c.nome, c.padrao.isEmpty() ? QString("0") : c.padrao);
        }
    }
    return reconstroi(nova, anterior, mapa);
}

void grades(int &flag, int modo, const QString &banco)
{
    const char *L = "Erro na criação da tabela GradeMista (Versão 6.0.00). ";
    Contexto ctx = contexto(banco);
    // Runs one part of the step with its own probe and does nothing once an earlier part has left
    // a nonzero flag. The order of the calls below therefore matters. A null label also drops the
    // version text, so the rebuilding parts carry neither.
    auto parte = [&](const char *rotulo, std::function<bool()> sonda, QVector<Instrucao> ins) {
        if (flag != 0)
            return;
        Corpo corpo;
        corpo.sondaAntes = std::move(sonda);
        corpo.instrucoes = std::move(ins);
        executaPasso(passo("cc6000_CriaTabelas_GradeMista", rotulo ? kVEsquema : QString(), rotulo ? rotulo : "", L), corpo,
                     flag, modo, banco, cc());
    };
    // The probe looks at GradeMista alone. GradeMista_Grade has a second test of its own, so it is
    // not created over a table that is already there.
    parte(" - Criando tab. GradeMista", [] { return rq::Existe_ObjetoBD_NoLock("GradeMista", "U"); },
          {instrucao(criaTabela(registrada("GradeMista")), ctx),
           Instrucao{[&] { criaTabela(registrada("GradeMista_Grade"))->executa(ctx); },
                     [] { return cc().tableExists("GradeMista_Grade"); }}});
    // An older grid table without its situation is made again with its rows.
    parte(nullptr, [] { return rq::Existe_CampoCC("GradeMista_Grade", "Situacao", "U"); },
          {Instrucao{[&] { refeita("GradeMista_Grade")->executa(ctx); }, {}}});
    // For the DROP, the probe is turned round: the instruction counts as done when
    // GradeMista_Operacao is absent, which keeps the statement from failing on a database that
    // never had it.
    parte(" - Criando tab. GradeMista_Usuario", [] { return rq::Existe_ObjetoBD_NoLock("GradeMista_Usuario", "U"); },
          {Instrucao{[] { cc().exec("DROP TABLE GradeMista_Operacao"); }, [] { return !cc().tableExists("GradeMista_Operacao"); }},
           instrucao(criaTabela(registrada("GradeMista_Usuario")), ctx)});
    // Comes after the creation on purpose: a table just made from the registry is complete, and
    // only one that existed before without Grade needs rebuilding.
    parte(nullptr, [] { return rq::Existe_CampoCC("GradeMista_Usuario", "Grade", "U"); },
          {Instrucao{[&] { refeita("GradeMista_Usuario")->executa(ctx); }, {}}});
}

// -------------------------------------------------------- the rest

void criaTabelaSeFalta(const char *nome, const char *rotulo, const char *L, const char *tabela, int &flag, int modo,
                       const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // The pointer is captured, not the text, so the table name must outlive the run; a literal, as
    // the caller passes, does.
    corpo.sondaAntes = [tabela] { return rq::Existe_ObjetoBD_NoLock(tabela, "U"); };
    corpo.instrucoes << instrucao(criaTabela(registrada(tabela)), ctx);
    executaPasso(passo(nome, kVEsquema, rotulo, L), corpo, flag, modo, banco, cc());
}

// The key of ContaArraste already is (Cod_Ligacao, data_proc, tipo, indice)
// over a six-character month on our backends: only the mark remains.
void chaveContaArraste(int &flag, int modo, const QString &banco)
{
    // Any mark other than blanks ends the function before executaPasso, so on later runs the step
    // is not even started.
    if (!le("CONTROLE_INDEX", 2).trimmed().isEmpty())
        return;
    Corpo corpo;
    corpo.instrucoes << Instrucao{[] { grava("CONTROLE_INDEX", 2, "S"); }, {}};
    executaPasso(passo("cc6000_AjustaChave_ContaArraste", kVEsquema, " - Ajustando tab. ContaArraste",
                       "Erro na alteração da tabela ContaArraste (Versão 6.0.00). "),
                 corpo, flag, modo, banco, cc());
}

void inscricaoMesAMes(int &flag, int modo, const QString &banco)
{
    Corpo corpo;
    corpo.instrucoes << Instrucao{[] {
        // A blank setting stays blank; any other content becomes "S". Running it again changes
        // nothing, which is why the instruction needs no probe.
        if (!le("CONTROLE", 80).trimmed().isEmpty())
            grava("CONTROLE", 80, "S");
    }, {}};
    executaPasso({"cc6000_AjustaInscricaoMesAMes", "6.0.00", QString::fromUtf8(" - Ajustando opção de inscrição Mês-a-mês"),
                  QString::fromUtf8("Erro ao ajustar opção de inscrição Mês-a-mês. BD Contas (Versão 6.0.00). "),
                  QString::fromUtf8("Erro ao ajustar opção de inscrição Mês-a-mês (Versão 6.0.00). ")},
                 corpo, flag, modo, banco, cc());
}

// A step of block 5.0.06 that block 6.0.00 runs again: its column belongs to
// that block's schema work. Setting CONTROLE 18 becomes every instalment's request code: a number,
// bound; anything else stops the step at its box.
void controleParcRequerimento(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    // The probe covers the filling as well as the column: once cod_requerimento exists, a later
    // change to setting 18 is not spread over the rows by this step.
    corpo.sondaAntes = [] { return rq::Existe_CampoCC("CONTROLEPARC", "cod_requerimento", "U"); };
    corpo.instrucoes << instrucao(colunaEsquema("CONTROLEPARC", "cod_requerimento"), ctx)
                     << Instrucao{[] {
                            const QString v = le("CONTROLE", 18).trimmed();
                            // With the setting blank the column is still added, and its rows keep
                            // whatever the creation gave them.
                            if (v.isEmpty())
                                return;
                            // At most five digits with an optional minus sign, so the later toInt
                            // cannot overflow: "-12345" passes, while "123456" and "12a" raise the
                            // error.
                            static const QRegularExpression numero(R"(^-?\d{1,5}$)");
                            if (!numero.match(v).hasMatch())
                                throw db::Error(db::ErrorKind::Other,
                                                QString::fromUtf8("O código de requerimento da configuração CONTROLE 18 (%1) "
                                                                  "não é um número").arg(v));
                            // There is no WHERE: all rows take the same code. The column has to
                            // exist by now, so this instruction stays after the one that adds it.
                            cc().exec("UPDATE CONTROLEPARC SET cod_requerimento = ?", {v.toInt()});
                        }, {}};
    executaPasso(passo("cc5006_CriaCampo_CONTROLEPARC_cod_requerimento", "5.0.06 ", " - Criando campo na tab. controleparc",
                       "Erro na criação do campo cod_requerimento na tabela ControleParc (Versão 5.0.06). "),
                 corpo, flag, modo, banco, cc());
}

// A second insertion under the same name replaces the first, so names must stay distinct.
void etapa(QHash<QString, Etapa> &r, const char *nome, Etapa e) { r.insert(nome, std::move(e)); }

} // namespace

// The hash keeps no order, so the sequence of the calls here says nothing about when the steps
// run. Functions with the right signature go in directly; the rest are wrapped in lambdas that
// build their operations when the step is called, not at registration.
void etapasEsquema6000(QHash<QString, Etapa> &r)
{
    etapa(r, "cc6000_CriaMenus", menus);
    etapa(r, "cc6000_CriaCampo_DA_FATURAMENTO_Servico_PrimeiraParc", [](int &f, int m, const QString &b) {
        colunas(passo("cc6000_CriaCampo_DA_FATURAMENTO_Servico_PrimeiraParc", kVEsquema, " - Criando campo na tabela DA_FATURAMENTO",
                      "Erro ao criar campo na tabela DA_FATURAMENTO. BD Contas (Versão 6.0.00). "),
                nullptr, nullptr, opsFaturamento(0), f, m, b);
    });
    etapa(r, "cc6000_CriaCampo_DA_FATURAMENTO_num_requerimento", [](int &f, int m, const QString &b) {
        colunas(passo("cc6000_CriaCampo_DA_FATURAMENTO_num_requerimento", kVEsquema, " - Criando campo na tabela DA_FATURAMENTO",
                      "Erro ao criar campo na tabela DA_FATURAMENTO. BD Contas (Versão 6.0.00). "),
                nullptr, nullptr, opsFaturamento(1), f, m, b);
    });
    etapa(r, "cc6000_CriaTabelas_GradeMista", grades);
    etapa(r, "cc6000_AjustaChave_ContaArraste", chaveContaArraste);
    etapa(r, "cc6000_CriaTabela_histArrecadacao", criaHistArrecadacao6000);
    etapa(r, "cc6000_CriaTabela_OrdemCorteMotivo", [](int &f, int m, const QString &b) {
        criaTabelaSeFalta("cc6000_CriaTabela_OrdemCorteMotivo", " - Criando tab. OrdemCorteMotivo",
                          "Erro na criação da tabela OrdemCorteMotivo (Versão 6.0.00). ", "OrdemCorteMotivo", f, m, b);
    });
    etapa(r, "cc6000_CriaCampo_VENCIMENTO_DiaUtil", [](int &f, int m, const QString &b) {
        colunas(passo("cc6000_CriaCampo_VENCIMENTO_DiaUtil", {}, "", "Erro na criação do campo vencimento.DiaUtil (Versão 6.0.00). "),
                "VENCIMENTO", "DiaUtil", {colunaEsquema("VENCIMENTO", "DiaUtil")}, f, m, b);
    });
    etapa(r, "cc6000_CriaCampo_OCORRENCIAS_Situacao", [](int &f, int m, const QString &b) {
        colunas(passo("cc6000_CriaCampo_OCORRENCIAS_Situacao", "6.0.00", " - Criando campo na tabela Ocorrencias",
                      "Erro ao criar campo na tabela OCORRENCIAS. BD Contas (Versão 6.0.00). "),
                "Ocorrencias", "Situacao", {colunaEsquema("OCORRENCIAS", "Situacao")}, f, m, b);
    });
    // Two tables need two probes, hence two runs under one step name. The second starts only with
    // the flag still 0, and a database that has just one of the columns receives the other.
    etapa(r, "cc6000_CriaCampos_USUARIO_DA_ESPELHO_CONTA", [](int &f, int m, const QString &b) {
        const char *L = "Erro ao criar campo na tabela USUARIO e DA_ESPELHO_CONTA. BD Contas (Versão 6.0.00). ";
        colunas(passo("cc6000_CriaCampos_USUARIO_DA_ESPELHO_CONTA", "6.0.00", " - Criando campo na tabela USUARIO", L), "usuario",
                "sai_ordem_religacao", opsUsuarioReligacao(), f, m, b);
        if (f == 0)
            colunas(passo("cc6000_CriaCampos_USUARIO_DA_ESPELHO_CONTA", "6.0.00", " - Criando campo na tabela DA_ESPELHO_CONTA", L),
                    "DA_ESPELHO_CONTA", "dt_base_correcao", opsBaseCorrecao(), f, m, b);
    });
    etapa(r, "cc6000_AjustaInscricaoMesAMes", inscricaoMesAMes);
    etapa(r, "cc6000_CriaCampos_NomeMaePai", [](int &f, int m, const QString &b) {
        const Passo p = passo("cc6000_CriaCampos_NomeMaePai", "6.0.00", " - Criando campo na tabela USUARIO",
                              "Erro ao criar campo na tabela USUARIO/DA_DIVIDAATIVA (Nome mãe e pai). BD Contas (Versão 6.0.00). ");
        // The columns go first because the view reads them. The view part below is tried even when
        // the probe finds nome_mae already there, which lets a later run make a view that is still
        // missing.
        colunas(p, "usuario", "nome_mae", opsNomeMaePai(), f, m, b);
        if (f != 0)
            return;
        Contexto ctx = contexto(b);
        Corpo visao;
        visao.instrucoes << Instrucao{[&] { visaoUsuario(ctx); }, {}};
        // Same name and error text as the first part, but with version and label empty, as this
        // part announces nothing new.
        executaPasso({p.nome, {}, {}, p.L}, visao, f, m, b, cc());
    });
    etapa(r, "cc6000_CriaTabela_LEITURA_IMP", leituraImp);
    etapa(r, "cc6000_CriaCampos_dt_prev_corte", [](int &f, int m, const QString &b) {
        colunas(passo("cc6000_CriaCampos_dt_prev_corte", "6.0.00", " - Criando campo na tabela ROTA_LEITURA/ESPELHO_CONTA",
                      "Erro ao criar campo dt_prev_corte na tabela ROTA_LEITURA/ESPELHO_CONTA. BD Contas (Versão 6.0.00). "),
                "rota_leitura", "dt_prev_corte", opsPrevCorte(), f, m, b);
    });
    etapa(r, "cc6000_CriaCampo_CONTASPAGAS_dt_credito", [](int &f, int m, const QString &b) {
        colunas(passo("cc6000_CriaCampo_CONTASPAGAS_dt_credito", "6.0.00", " - Criando campo na tabela ContasPagas",
                      "Erro ao criar campo na tabela CONTASPAGAS. BD Contas (Versão 6.0.00). "),
                "ContasPagas", "dt_credito", {colunaEsquema("CONTASPAGAS", "dt_credito")}, f, m, b);
    });
    etapa(r, "cc5006_CriaCampo_CONTROLEPARC_cod_requerimento", controleParcRequerimento);
    etapa(r, "cc6000_CriaCampo_DA_CONTROLE_CobrAmigavel_cabec", [](int &f, int m, const QString &b) {
        colunas(passo("cc6000_CriaCampo_DA_CONTROLE_CobrAmigavel_cabec", "6.0.00", " - Criando campo na tabela DA_CONTROLE",
                      "Erro ao criar campo na tabela DA_CONTROLE. BD Contas (Versão 6.0.00). "),
                "DA_CONTROLE", "CobrAmigavel_cabec", opsCobrAmigavel(), f, m, b);
    });
}

QVector<Op> opsEsquema6000()
{
    // Holds structure only: the operations carry no probes, and menus, settings marks and grid
    // rebuilding are left out. VW_USUARIO stays last because it needs the USUARIO columns and
    // LEITURA_IMP listed before it.
    QVector<Op> o;
    o << opsFaturamento(0) << opsFaturamento(1) << criaTabela(registrada("GradeMista"))
      << criaTabela(registrada("GradeMista_Grade")) << criaTabela(registrada("GradeMista_Usuario"))
      << criaTabela(histArrecadacao6000()) << colunaEsquema("VENCIMENTO", "DiaUtil")
      << colunaEsquema("OCORRENCIAS", "Situacao") << opsUsuarioReligacao() << opsBaseCorrecao() << opsNomeMaePai()
      << opsPrevCorte() << colunaEsquema("CONTASPAGAS", "dt_credito")
      << opsCobrAmigavel() << criaTabela(registrada("OrdemCorteMotivo")) << criaTabela(leituraImp6000())
      << criaVisao(schema::Banco::Contas, "VW_USUARIO");
    return o;
}

} // namespace upgrade
