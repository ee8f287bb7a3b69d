// Block 6.0.15, the schema steps: address complements of 50 places, the
// delivery-type register, the negotiation's request, the re-registration
// meter of 15 places, the bar-code columns of the slips and the printing
// work tables, and the table pairing registered slips with short numbers.
#include "upgrade/etapas_contas_6013_apoio.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/sqltexto.h"
#include "schema/funcoes_contas.h"
#include "schema/layout_recad.h"
#include "upgrade/etapas_contas_603.h"
#include "upgrade/menus_declarados.h"
#include "upgrade/sondas.h"

#include <QSet>

namespace upgrade {

using namespace b6013;

namespace {

const QString kV = "6.0.15 ";

// -------------------------------------------------------- complements

// The customers' former widths are not known: thirty places, the narrowest
// the complements of the oldest databases hold; table 11's is the ten places
// of 2.9.25, the meter suppliers' the ten NOT NULL places of 4.0.00 and the
// survey's the fifteen NOT NULL of 4.0.07 (the change gives no NULL clause:
// the column becomes nullable).
QVector<Op> opsComplemento()
{
    return {retipa("USUARIO", "compl_imo", schema::VarChar(30), false, true),
            retipa("USUARIO", "compl_corr", schema::VarChar(30), false, true),
            retipa("USUARIO", "Compl_prop", schema::VarChar(30), false, true),
            retipa("dadosadicionaisusuario11", "Complemento", schema::VarChar(10)),
            retipa("FornecedorHD", "Complemento", schema::VarChar(10), true),
            retipa("RECAD_DADOS", "complemento", schema::VarChar(15), true)};
}

Op opRecadHidrometro() { return retipa("RECAD_DADOS", "num_hidrometro", schema::VarChar(12), true); }

// A column already as the program has it is left alone: these steps have
// no probe and run again in full.
QVector<Op> soDiferentes(const QVector<Op> &ops, const QVector<QPair<QString, QString>> &colunas)
{
    QVector<Op> out;
    for (int i = 0; i < ops.size(); ++i) {
        const auto a = colunaAtual(cc(), colunas[i].first, colunas[i].second);
        if (!a || !(a->coluna.tipo == b6013::colunaRegistrada(colunas[i].first, colunas[i].second).tipo))
            out << ops[i];
    }
    return out;
}

const QVector<QPair<QString, QString>> kComplementos{{"USUARIO", "compl_imo"}, {"USUARIO", "compl_corr"},
                                                     {"USUARIO", "Compl_prop"}, {"dadosadicionaisusuario11", "Complemento"},
                                                     {"FornecedorHD", "Complemento"}, {"RECAD_DADOS", "complemento"}};

void recadHidrometro(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    Corpo corpo;
    corpo.instrucoes << Instrucao{[] {
        if (le("CONTROLE", 224).isEmpty())
            grava("CONTROLE", 224, "1");
    }, {}};
    for (const Op &op : soDiferentes({opRecadHidrometro()}, {{"RECAD_DADOS", "num_hidrometro"}}))
        corpo.instrucoes << instrucao(op, ctx);
    executaPasso(passo("cc6015_AlteraCampo_Recad_Dados_num_hidrometro", kV, " - Ajuste tamanho na tabela Recad_Dados.",
                       "Erro ao ajustar campo na tabela Recad_Dados. BD Contas (Versão 6.0.15). "),
                 corpo, flag, modo, banco, cc());
}

void tipoEntrega(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    QVector<Op> ops{criaTabela(registrada("TIPO_ENTREGA"))};
    ops << linhaMenuDeclarada("Contas", "mnuTipodeEntrega");
    roda(passo("cc6015_CriaTabela_TIPO_ENTREGA", kV, " - Criando tabela Tipo_Entrega",
               "Erro na criação da tabela Tipo de Entrega (Versão 6.0.15). "),
         [] { return rq::Existe_ObjetoBD_NoLock("TIPO_ENTREGA", "U"); }, ops, flag, modo, banco);
}

// ------------------------------------------------ re-registration layout

// The layout rows a database's own RECAD_DADOS calls for, in its column order.
QVector<schema::Linha> layoutDoBanco()
{
    const auto t = leTabela(cc(), "RECAD_DADOS");
    QVector<schema::Coluna> colunas;
    if (t)
        for (const ColunaLida &c : t->colunas)
            colunas << schema::Coluna{c.nome, c.tipoModelo.value_or(schema::Binary()), c.notNull, c.padrao};
    return schema::linhasLayoutRecad(colunas);
}

// The layout rows as a fresh database holds them (from the registry's
// RECAD_DADOS); undone, they go with their table.
class LinhasLayout final : public Operacao {
public:
    LinhasLayout(Op faz, bool desfaz) : faz_(std::move(faz)), desfaz_(desfaz) {}
    QString descricao() const override { return faz_->descricao(); }
    void executa(Contexto &ctx) const override { faz_->executa(ctx); }
    void noModelo(Modelo &m) const override { faz_->noModelo(m); }
    Op inversa() const override { return std::make_shared<LinhasLayout>(faz_->inversa(), !desfaz_); }
    bool jaFeita(Contexto &ctx) const override { return desfaz_ && !ctx.c.tableExists("RECAD_DADOS_LAYOUT"); }

private:
    Op faz_;
    bool desfaz_;
};

// The rows of the first fill: those of the fields added later come with them.
Op semeiaLayout()
{
    QVector<schema::Linha> linhas;
    const QVector<schema::Linha> posteriores = schema::linhasLayoutRecadPosteriores();
    for (const schema::Linha &l : linhasDeclaradas("RECAD_DADOS_LAYOUT"))
        if (std::none_of(posteriores.begin(), posteriores.end(), [&](const schema::Linha &p) { return p.chave == l.chave; }))
            linhas << l;
    return std::make_shared<LinhasLayout>(semeiaDeclaradas(linhas), false);
}

void criaLayout(int &flag, int modo, const QString &banco)
{
    roda(passo("cc6015_CriaTabela_RECAD_DADOS_LAYOUT", kV, " - Criando tab. Recad_Dados_Layout",
               "Erro na criação da tabela Recad_Dados_Layout (Versão 6.0.15). "),
         [] { return rq::Existe_ObjetoBD_NoLock("Recad_Dados_Layout", "U"); }, {criaTabela(registrada("RECAD_DADOS_LAYOUT"))}, flag,
         modo, banco);
}

// Filled once: a table with the 'end_imo' row has its rows; one without
// it gets a whole set (the server numbers them).
void preencheLayout(int &flag, int modo, const QString &banco)
{
    rodaObra(passo("cc6015_AtualizaTabela_Recad_Dados_Layout", kV, " - Atualizando tab. Recad_Dados_Layout",
                   "Erro na atualização da tabela Recad_Dados_Layout (Versão 6.0.15). "),
             [] { return cc().scalar("SELECT 1 FROM Recad_Dados_Layout WHERE campo = 'end_imo'").isValid(); },
             {[] {
                 for (const schema::Linha &l : layoutDoBanco()) {
                     QStringList colunas, marcas;
                     db::Binds valores;
                     for (const schema::Pares *p : {&l.chave, &l.valores})
                         for (const auto &v : *p) {
                             colunas << v.first;
                             marcas << "?";
                             valores << v.second;
                         }
                     cc().exec("INSERT INTO RECAD_DADOS_LAYOUT (" + colunas.join(", ") + ") VALUES (" + marcas.join(", ") + ")",
                               valores);
                 }
             }},
             flag, modo, banco);
}

bool recadLigado() { return le("CONTROLE", 152) == "S"; }

// The additional-data columns the layout names otherwise, by their layout name.
const QPair<const char *, const char *> kRenomeadas[] = {
    {"tipo_situacao_hid", "sit_hidrom"}, {"tipo_paviment_leito", "tipo_pav_leito"}, {"tipo_paviment_passeio", "tipo_pav_passeio"}};

// A column already under its new name keeps it (the old one, if any, is
// left alone); the block's transaction keeps the rows, no copy is made.
void renomeiaAdicionais(int &flag, int modo, const QString &banco)
{
    if (!recadLigado())
        return;
    Contexto ctx = contexto(banco);
    Corpo corpo;
    for (const db::Row &r : cc().query("SELECT campo FROM RECAD_DADOS_LAYOUT WHERE tabelarelacionada = 'DADOSADICIONAISUSUARIO'"))
        for (const auto &[novo, antigo] : kRenomeadas)
            if (r.textAt(0).trimmed() == QLatin1String(novo) && rq::Existe_CampoCC("DADOSADICIONAISUSUARIO", antigo, "U") &&
                !rq::Existe_CampoCC("DADOSADICIONAISUSUARIO", novo, "U"))
                corpo.instrucoes << instrucao(renomeiaColuna("DADOSADICIONAISUSUARIO", antigo, novo), ctx)
                                 << instrucao(cc(), "UPDATE DADOSADICIONAISUSUARIOLAYOUT SET campo = ? WHERE campo = ?",
                                              {QString(novo), QString(antigo)});
    executaPasso(passo("cc6015_RenomeiaCampos_DadosAdicionaisUsuario", {}, "",
                       "Erro na atualização de campos da tabela DadosAdicionaisUsuario (Versão 6.0.15). "),
                 corpo, flag, modo, banco, cc());
}

// ------------------------------------------------------------ bar codes

const char *const kCodBarras[] = {"numCodBarras",          "numCodBarrasImpressao", "nossoNumero",
                                  "linhaDigitavelBloco01", "linhaDigitavelBloco02", "linhaDigitavelBloco03",
                                  "linhaDigitavelBloco04", "linhaDigitavelBloco05"};

struct TabelaGuia {
    const char *nome;    // as the registry has it
    const char *rotulo;  // as the error label names it
    const char *status;
};
const TabelaGuia kGuias[] = {{"ESPELHO_CONTA", "Espelho_Conta", "Espelho_conta"},
                             {"DA_ESPELHO_CONTA", "DA_Espelho_Conta", "DA_Espelho_conta"},
                             {"ContaArraste", "ContaArraste", "ContaArraste"},
                             {"CONTASPAGAS", "ContasPagas", "ContasPagas"}};

QVector<Op> opsCodBarras(const char *tabela)
{
    QVector<Op> o;
    for (const char *c : kCodBarras)
        o << coluna(tabela, c, soPrincipal());
    return o;
}

// PostgreSQL gives the live database's slips the eight columns in one
// statement (the old rows take the default without being rewritten); a
// copy, whose old rows stay NULL, and SQLite take them one by one.
void adicionaCodBarras(const char *tabela, Contexto &ctx)
{
    if (ctx.c.backend() != db::Backend::PostgreSQL || !ctx.principal) {
        for (const Op &op : opsCodBarras(tabela))
            op->aplica(ctx);
        return;
    }
    QStringList partes;
    for (const char *c : kCodBarras) {
        const schema::Coluna col = b6013::colunaRegistrada(tabela, c);
        partes << "ADD COLUMN " + col.nome + " " + schema::tipoSql(col.tipo, db::Backend::PostgreSQL) + " DEFAULT " + col.padrao;
    }
    ctx.c.exec("ALTER TABLE " + registrada(tabela).nome + " " + partes.join(", "));
}

// The slip tables that already have the bar code: on PostgreSQL one
// catalogue read for the four (the information schema is slow to ask four times).
std::function<bool(const char *)> temCodBarras()
{
    db::Connection &c = cc();
    if (c.backend() != db::Backend::PostgreSQL)
        return [](const char *t) { return rq::Existe_CampoCC(t, "numCodBarras", "U"); };
    QSet<QString> com;
    for (const db::Row &r : c.query("SELECT lower(c.relname) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relkind = 'r' "
                                    "AND a.attname = 'numcodbarras' AND NOT a.attisdropped"))
        com.insert(r.textAt(0));
    return [com](const char *t) { return com.contains(QString(t).toLower()); };
}

void codBarras(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    const auto tem = temCodBarras();
    for (const TabelaGuia &t : kGuias) {
        const QByteArray rotulo = QString::fromUtf8(" - Criar campos de código de barras na Tabela '%1'").arg(t.status).toUtf8();
        const QByteArray L = QString::fromUtf8("Erro na criação de campos do código de barras na Tabela '%1' (Versão 6.0.15). ")
                                 .arg(t.rotulo).toUtf8();
        Corpo corpo;
        corpo.sondaAntes = [&tem, n = t.nome] { return tem(n); };
        corpo.instrucoes << Instrucao{[&ctx, n = t.nome] { adicionaCodBarras(n, ctx); }, {}};
        executaPasso(passo("cc6015_CriaCamposCodBarras_Espelho_conta", kV, rotulo.constData(), L.constData()), corpo, flag, modo,
                     banco, cc());
        if (flag != 0)
            return;
    }
}

QVector<Op> opsTemporarioSlips(const char *tabela)
{
    QVector<Op> o;
    for (const char *sufixo : {"_01", "_02"})
        for (const char *c : kCodBarras)
            o << coluna(tabela, QString(c) + sufixo);
    return o;
}

QString temporario(int n) { return n == 1 ? QString("TEMPORARIO") : QString("TEMPORARIO%1").arg(n); }

QVector<Op> opsTemporario(int n)
{
    QVector<Op> o;
    for (int c = 13; c <= 20; ++c)
        o << coluna(temporario(n), QString("campo%1").arg(c));
    return o;
}

void temporarios(int &flag, int modo, const QString &banco)
{
    if (rq::Existe_CampoCC("Temporario", "Campo13", "U"))
        return;
    mostraStatus(kV + banco + QString::fromUtf8(" - Criando campo em tabela Temporario(CC)"));
    for (int n = 1; n <= 8 && flag == 0; ++n) {
        const QByteArray rotulo = QString(" - Criando campo em tabela Temporario(CC) [%1/08]").arg(n, 2, 10, QChar('0')).toUtf8();
        roda(passo("cc6015_CriaCampos_Temporario", kV, rotulo.constData(), "Erro ao criar campo em tabela temporario (Versão 6.0.15). "),
             {}, opsTemporario(n), flag, modo, banco);
    }
}

// ---------------------------------------------------- diagnostics view

// The diagnostics view's two rows more: reading problems of a value
// difference, and the database's own version as a number.
Op opVisaoDiagnostico() { return trocaVisao("VW_DIAGNOSTICOSYS", schema::sqlDiagnosticoAnterior()); }

void visaoDiagnostico(int &flag, int modo, const QString &banco)
{
    Contexto ctx = contexto(banco);
    rodaObra(passo("cc6015_AlteraView_VW_DIAGNOSTICOSYS", "6.0.15", " - Alterando Visão em BD - VW_DiagnosticoSys",
                   "Erro ao alterar a visão VW_DIAGNOSTICOSYS. BD Contas (Versão 6.0.15). "),
             [] { return !(rq::Existe_ObjetoBD_NoLock("VW_DIAGNOSTICOSYS", "V") && rq::Existe_FuncaoCC("func_RetornaDataProc")); },
             {[&] { opVisaoDiagnostico()->executa(ctx); },
              [] { grava("CONTROLE_INDEX", 13, "3"); }},
             flag, modo, banco);
}

// ------------------------------------------- menus, folders and keys

// The court-filing settings live under their own system key.
QString leTJ(int indice) { return rq::LeGrava_ControleTelas(false, "EnvioExecTJ", "EnvioExecTJ", indice); }

// The signed documents' folder beside the court-filing files, with the
// separator the suite's other programs read.
void pastasTJSP(int &flag, int modo, const QString &banco)
{
    const QString modoTJ = leTJ(10);
    if (modoTJ.trimmed().isEmpty() || !(modoTJ == "S" || modoTJ == "H" || modoTJ == "C") || !leTJ(11).trimmed().isEmpty())
        return;
    rodaObra(passo("cc6015_AjustaPastasTJSP", kV, " - ajusta pastas de arqs. TJSP", "Erro ao ajusta pastas de arqs. TJSP (Versão 6.0.15). "),
             {},
             {[] {
                 const db::Rows r = cc().query("SELECT valor FROM ControleTelas WHERE Tela = 'EnvioExecTJ' AND Indice = 4 ORDER BY sistema");
                 if (!r.isEmpty())
                     rq::LeGrava_ControleTelas(true, "EnvioExecTJ", "EnvioExecTJ", 11, r.front().textAt(0).trimmed() + "\\Assinadas");
             }},
             flag, modo, banco);
}

Op opIndiceReq() { return retipa("ContaArraste_Guias", "IndiceReq", schema::SmallInt(), true); }

// Only a SMALLINT IndiceReq changes; the table keeps its key, index and defaults.
void indiceReq(int &flag, int modo, const QString &banco)
{
    roda(passo("cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq", kV, " - Altera campo tab. ContaArraste_Guias",
               "Erro na alteração de campo na tab. ContaArraste_Guias (Versão 6.0.15). "),
         [] {
             const auto a = colunaAtual(cc(), "ContaArraste_Guias", "IndiceReq");
             return !a || a->coluna.tipo.kind != schema::Kind::SmallInt;
         },
         {opIndiceReq()}, flag, modo, banco);
}

// ------------------------------------------- negotiation services

// Two places of the old text as three digits; a text that is not a number
// fails as the conversion would.
QString tresDigitos(const QString &t, int pos)
{
    bool ok = false;
    const QString parte = t.mid(pos - 1, 2).trimmed();
    const int n = parte.toInt(&ok);
    if (!ok || n < 0)
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("O serviço de negociação \"%1\" não tem número nas posições %2 e %3").arg(t).arg(pos).arg(pos + 1));
    return QString("%1").arg(n, 3, 10, QChar('0'));
}

} // namespace

// The old service text (up to 17 places) in the 20-place layout; a text of
// 18 places or more is already there.
QString servicoNegociacao20(QString t)
{
    if (t.trimmed().size() >= 18)
        return t;
    if (t.size() < 16)
        t += "NN";
    if (t.size() < 18)
        t += "N";
    return t.mid(0, 2) + tresDigitos(t, 3) + t.mid(4, 1) + t.mid(5, 1) + tresDigitos(t, 7) + t.mid(8, 3) + t.mid(11, 2) +
           t.mid(13, 1) + t.mid(14, 1) + t.mid(15, 1) + t.mid(16, 1) + "N";
}

namespace {

void servicosNegociacao(int &flag, int modo, const QString &banco)
{
    if (le("CONTROLE_SERV_NEG", 1) != "S" || le("CONTROLE_INDEX", 15).trimmed() == "S")
        return;
    Corpo corpo;
    bool ok = false;
    const int total = le("CONTROLE_SERV_NEG", 3).trimmed().toInt(&ok);
    for (int n = 1; ok && n <= total; ++n)
        corpo.instrucoes << Instrucao{[n] {
            const QString t = le("CONTROLE_SERV_NEG", 50 + n);
            const QString novo = servicoNegociacao20(t);
            if (novo != t)
                grava("CONTROLE_SERV_NEG", 50 + n, novo);
        }, {}};
    corpo.instrucoes << Instrucao{[] { grava("CONTROLE_INDEX", 15, "S"); }, {}};
    executaPasso(passo("cc6015_ConfiguraServicosNegociacao", {}, "", "Ajuste em Serviços de Negociação (Versão 6.0.15). "), corpo, flag,
                 modo, banco, cc());
}

} // namespace

void etapas6015(QHash<QString, Etapa> &r)
{
    r.insert("cc6015_AumentaCampos_Complemento", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_AumentaCampos_Complemento", kV, " - Aumentando tamanho campo 'Complemento' dos endereços.",
                   "Erro ao aumentar campo complemento. BD Contas (Versão 6.0.14). "),
             {}, soDiferentes(opsComplemento(), kComplementos), f, m, b);
    });
    r.insert("cc6015_AlteraView_VW_DIAGNOSTICOSYS", visaoDiagnostico);
    r.insert("cc6015_CriaTabela_TIPO_ENTREGA", tipoEntrega);
    r.insert("cc6015_CriaCampo_da_negociacao_num_requerimento", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_CriaCampo_da_negociacao_num_requerimento", kV,
                   " - Criando campo 'num_requerimento' na Tabela 'DA_negociacao'",
                   "Erro na criação do campo 'num_requerimento' na Tabela 'DA_negociacao' (Versão 6.0.15). "),
             [] { return rq::Existe_CampoCC("DA_negociacao", "num_requerimento", "U"); },
             {coluna("DA_NEGOCIACAO", "num_requerimento")}, f, m, b);
    });
    r.insert("cc6015_AlteraCampo_Recad_Dados_num_hidrometro", recadHidrometro);
    r.insert("cc6015_CriaCamposCodBarras_Espelho_conta", codBarras);
    r.insert("cc6015_CriaCampos_Temporario", temporarios);
    r.insert("cc6015_CriaCampos_temporario_conta", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_CriaCampos_temporario_conta", kV, " - Cria campos na tab. temporario_conta",
                   "Erro na criação de campos na tab. temporario_conta (Versão 6.0.15). "),
             [] { return rq::Existe_CampoCC("TEMPORARIO_CONTA", "numCodBarras_01", "U"); }, opsTemporarioSlips("TEMPORARIO_CONTA"),
             f, m, b);
    });
    r.insert("cc6015_CriaCampos_temporario_reaviso", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_CriaCampos_temporario_reaviso", kV, " - Cria campos na tab. temporario_reaviso",
                   "Erro na criação de campos na tab. temporario_reaviso (Versão 6.0.15). "),
             [] { return rq::Existe_CampoCC("TEMPORARIO_REAVISO", "numCodBarras_01", "U"); },
             opsTemporarioSlips("temporario_reaviso"), f, m, b);
    });
    r.insert("cc6015_ConfiguraServicosNegociacao", servicosNegociacao);
    r.insert("cc6015_CriaMenu_mnuTJSPAssinaPDF", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_CriaMenu_mnuTJSPAssinaPDF", kV, " - ajusta menus TJSP", "Erro no ajustar menus (Versão 6.0.15). "),
             [] {
                 return cc().scalar("SELECT 1 FROM menus WHERE Sistema = 'DividaAtiva' AND NomeMenu = 'mnuTJSPAssinaPDF'").isValid();
             },
             {linhaMenuDeclarada("DividaAtiva", "mnuTJSPAssinaPDF")},
             f, m, b);
    });
    r.insert("cc6015_AjustaPastasTJSP", pastasTJSP);
    r.insert("cc6015_CriaTabela_Usuario_macro", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_CriaTabela_Usuario_macro", kV, " - cria tabela Usuario_macro", "Erro ao criar tabela USUARIO_MACRO (Versão 6.0.15). "),
             [] { return rq::Existe_ObjetoBD_NoLock("Usuario_macro", "U"); }, {criaTabela(registrada("Usuario_macro"))}, f, m, b);
    });
    r.insert("cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq", indiceReq);
    r.insert("cc6015_CriaTabela_RECAD_DADOS_LAYOUT", criaLayout);
    r.insert("cc6015_AtualizaTabela_Recad_Dados_Layout", preencheLayout);
    r.insert("cc6015_RenomeiaCampos_DadosAdicionaisUsuario", renomeiaAdicionais);
    etapas6015Recad(r);
    r.insert("cc6015_CriaTabela_GuiasComRegistroDePara", [](int &f, int m, const QString &b) {
        roda(passo("cc6015_CriaTabela_GuiasComRegistroDePara", kV, " - Criando tab. GuiasComRegistroDePara",
                   "Erro na criação da tabela GuiasComRegistroDePara(Versão 6.0.15). ",
                   "Erro na criação de campos na tabela GuiasComRegistroDePara (Versão 6.0.15). "),
             [] { return rq::Existe_ObjetoBD_NoLock("GuiasComRegistroDePara", "U"); },
             {criaTabela(registrada("GuiasComRegistroDePara"))}, f, m, b);
    });
}

Bloco blocoContas6015()
{
    Bloco b{"6.0.15", {}};
    b.ops << opsComplemento() << criaTabela(registrada("TIPO_ENTREGA")) << coluna("DA_NEGOCIACAO", "num_requerimento")
          << opRecadHidrometro();
    for (const TabelaGuia &t : kGuias)
        b.ops << opsCodBarras(t.nome);
    for (int n = 1; n <= 8; ++n)
        b.ops << opsTemporario(n);
    b.ops << opsTemporarioSlips("TEMPORARIO_CONTA") << opsTemporarioSlips("temporario_reaviso")
          << criaTabela(registrada("GuiasComRegistroDePara")) << criaTabela(registrada("Usuario_macro")) << opIndiceReq()
          << criaTabela(registrada("RECAD_DADOS_LAYOUT")) << semeiaLayout() << opsOpcoes6015() << opVisaoDiagnostico();
    return b;
}

} // namespace upgrade
